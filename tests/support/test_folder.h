#pragma once
// A fresh, empty folder for each test that writes files, named after the test and removed afterwards.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kalo::testing {

class TestFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps apart two runs of the suite at once (two build trees on one machine).
        FFolder = std::filesystem::temp_directory_path() / ("kalo_" + std::string(test->test_suite_name()) + "_" +
                                                            test->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(FFolder);
        std::filesystem::create_directories(FFolder);
    }
    void TearDown() override { std::filesystem::remove_all(FFolder); }

    // The names in the folder, hidden ones (a temporary left behind) included.
    std::vector<std::filesystem::path> Entries() const {
        std::vector<std::filesystem::path> entries;
        for (const auto& entry : std::filesystem::directory_iterator(FFolder)) entries.push_back(entry.path().filename());
        return entries;
    }

    static std::string ReadBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path FFolder;
};

}  // namespace kalo::testing
