#pragma once
// Assembles the empty workbook resource from the tables in empty_workbook.cpp.

#include <cstdint>
#include <vector>

namespace kalo::resources {

std::vector<std::uint8_t> BuildEmptyWorkbook();

}  // namespace kalo::resources
