#include <gtest/gtest.h>

#include "export/square_file_export.h"

namespace kalo::gridexport {
namespace {

TEST(SquareFileName, OrderInAtLeastThreeDigits) {
    const std::pair<int, const char*> cases[] = {{3, "Kalo_003.XLS"},  {9, "Kalo_009.XLS"},  {10, "Kalo_010.XLS"},
                                                 {99, "Kalo_099.XLS"}, {100, "Kalo_100.XLS"}, {250, "Kalo_250.XLS"},
                                                 {1000, "Kalo_1000.XLS"}};
    for (const auto& [order, name] : cases) EXPECT_EQ(SquareFileName(order), name);
}

}  // namespace
}  // namespace kalo::gridexport
