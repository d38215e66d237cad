#pragma once
// A source of workbook file objects with preset options.

#include <filesystem>
#include <memory>

#include "kalo/workbook_file.h"

namespace kalo::xls {

// Makes workbook file objects that share a folder to open from and the formats to save.
class KALO_API TWorkbookProvider {
public:
    virtual ~TWorkbookProvider() = default;
    // A new file object, owned by the caller.
    virtual std::unique_ptr<TWorkbookFile> GetWorkbook() = 0;

    // The folder OpenFileAndSearch looks in.
    const std::filesystem::path& GetBasePathToOpen() const { return FBasePathToOpen; }
    void SetBasePathToOpen(const std::filesystem::path& Value) { FBasePathToOpen = Value; }
    // The formats Save writes for files handed out here (a mask of SaveFormatBit values).
    TSaveFormats GetSaveFormat() const { return FSaveFormat; }
    void SetSaveFormat(TSaveFormats Value) { FSaveFormat = Value; }

private:
    std::filesystem::path FBasePathToOpen;
    TSaveFormats FSaveFormat = SaveFormatBit(TSaveFormat::sfXls);
};

}  // namespace kalo::xls
