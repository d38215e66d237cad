#pragma once
// Puts new file contents in place of a file in one step.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace kalo::ole2 {
class TStream;
}

namespace kalo::gridexport {

// Writes `bytes` to a new file beside `path` and renames it over `path`. Readers see the older
// file or the complete new one, never a partial file; on failure the older file is untouched and
// nothing new is left behind. Raises EEngineError with "Cannot create file \"<path>\". <reason>".
void ReplaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// The same for contents too large to hold in memory first: `write` writes them into the new file
// (a stream that can seek back, as a compound file's writer needs). An error `write` raises leaves
// as it is, after the new file is gone.
void ReplaceFile(const std::filesystem::path& path, const std::function<void(ole2::TStream& out)>& write);

}  // namespace kalo::gridexport
