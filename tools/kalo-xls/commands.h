#pragma once
// The subcommands of kalo-xls. Each returns the exit code, or fails with EToolError (its line and
// exit code) or the engine's error; their arguments are checked before any file is read.

#include <string>
#include <vector>

#include "kalo/stream.h"

namespace kalo::xlstool {

int ListSheets(const std::string& path);

struct TCsvOptions {
    std::string Path;
    std::vector<std::string> Sheets;
    bool All = false;
    std::string Separator = ",";
    std::string OutFolder;  // empty: standard output
};
int WriteCsv(const TCsvOptions& options);
// The same reading the workbook from `in`, the file options.Path (the name messages give).
int WriteCsv(const TCsvOptions& options, TStream& in);

int GetCells(const std::string& path, const std::vector<std::string>& cells);

struct TSetOptions {
    std::string Path;
    std::vector<std::string> Assignments;  // CELL=VALUE
    std::string Output;                    // empty: the file is replaced
    bool Text = false;
};
int SetCells(const TSetOptions& options);

int ListRecords(const std::string& path, bool hex, bool container);

int CheckFiles(const std::vector<std::string>& paths);

}  // namespace kalo::xlstool
