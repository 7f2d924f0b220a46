// Shared pieces of the relay tests: captured console output, a scratch folder, datagrams and file reads.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

// Captures the relay's console text and gives each test its own empty folder.
class RelayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The console is printed to by the receive loop and the position writer's thread.
    std::string Console() const
    {
        std::lock_guard<std::mutex> lock(m_consoleLock);
        return m_console;
    }
    void ClearConsole()
    {
        std::lock_guard<std::mutex> lock(m_consoleLock);
        m_console.clear();
    }
    std::string Folder() const { return m_folder.string(); }
    std::string PathIn(const std::string& name) const { return (m_folder / name).string(); }
    void WriteText(const std::string& name, const std::string& text) const;

private:
    mutable std::mutex m_consoleLock;
    std::string m_console;
    std::filesystem::path m_folder;
};

// A datagram of `length` bytes with X and Y at bytes 528 and 532 (when it is long enough) and filler elsewhere.
std::vector<char> MakeDatagram(int length, float x, float y);

// The whole content of a file, or "<missing>".
std::string ReadFileText(const std::string& path);
