// A fresh folder for each safe-write test, with small helpers to put, read and list its files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Gives each test its own empty folder under the system temporary directory, made in SetUp and
// removed with everything inside in TearDown, plus helpers that write, read and list files there
// by plain name.
class SafeWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        // Two random numbers make the name, so tests running at once are unlikely to share a
        // folder.
        m_dir = fs::temp_directory_path() / ("zr-safewrite-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // This remove_all overload reports failure in ec instead of throwing.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    void Put(const std::string& name, const std::string& text) const { std::ofstream(m_dir / name) << text; }
    std::string Text(const std::string& name) const
    {
        std::ifstream in(m_dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified; sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path m_dir;
};
