#pragma once
// Puts new file contents in place of a file in one step.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kalo::gridexport {

// Writes `bytes` to a new file beside `path` and renames it over `path`. Readers see the older
// file or the complete new one, never a partial file; on failure the older file is untouched and
// nothing new is left behind. Raises EEngineError with "Cannot create file \"<path>\". <reason>".
void ReplaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace kalo::gridexport
