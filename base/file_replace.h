#pragma once
// Puts a new file in place of any older one in one step, for every file the engine saves.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "kalo/stream.h"

namespace kalo {

// aWrite fills a new file under a hidden name beside aPath (in the same folder, so the rename stays
// within one file system). The file is then flushed to the disk, renamed over aPath, and the folder
// flushed after it: readers see the older file or the complete new one, and neither a failure nor a
// power cut leaves a partial file where the older one stood. On failure the temporary file is removed
// and an older file is untouched. An error of aWrite passes unchanged; the writer's own steps, writes
// into the new file included, fail with "Cannot create file \"<aPath>\". <reason>".
void ReplaceFile(const std::filesystem::path& aPath, const std::function<void(TStream&)>& aWrite);
void ReplaceFile(const std::filesystem::path& aPath, std::span<const std::uint8_t> aBytes);

}  // namespace kalo
