// Opening a file to read takes plain files only: a pipe, a folder or a device in a file's place is refused at once.
#include "platform/system/Paths.h"
#include "support/PipeInTheWay.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class OpenFileToRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("zr_open_file_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
};

TEST_F(OpenFileToRead, APipeInTheFilesPlaceIsRefusedWithoutWaitingForAWriter)
{
    const std::string path = (m_folder / "Trap.zri").string();
    fixtures::PipeInTheWay pipe(path);
    ASSERT_TRUE(pipe.Made());
    for (const char* mode : {"rb", "r", "rt"}) {
        SCOPED_TRACE(mode);
        errno = 0;
        FILE* file = platform::OpenFile(path, mode);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(errno, EINVAL);
        if (file)
            std::fclose(file);
    }
    EXPECT_FALSE(pipe.Released());
}

TEST_F(OpenFileToRead, AFolderOrADeviceIsNoFileToRead)
{
    fs::create_directory(m_folder / "Folder.zri");
    errno = 0;
    EXPECT_EQ(platform::OpenFile((m_folder / "Folder.zri").string(), "rb"), nullptr);
    EXPECT_EQ(errno, EISDIR);
    if (fs::exists("/dev/zero")) {
        fs::create_symlink("/dev/zero", m_folder / "Endless.zri");
        FILE* file = platform::OpenFile((m_folder / "Endless.zri").string(), "rb");
        EXPECT_EQ(file, nullptr);
        if (file)
            std::fclose(file);
    }
}

// A plain file, or a link to one, opens in every read mode, found in any letter case; a write mode still makes a file.
TEST_F(OpenFileToRead, PlainFilesStillOpen)
{
    std::ofstream(m_folder / "Millbrook.zri", std::ios::binary) << "bytes";
    fs::create_symlink(m_folder / "Millbrook.zri", m_folder / "Link.zri");
    for (const char* name : {"Millbrook.zri", "MILLBROOK.ZRI", "Link.zri"})
        for (const char* mode : {"rb", "r", "rt"}) {
            SCOPED_TRACE(std::string(name) + " " + mode);
            FILE* file = platform::OpenFile((m_folder / name).string(), mode);
            ASSERT_NE(file, nullptr);
            char bytes[8] = {};
            EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 5u);
            EXPECT_EQ(std::string(bytes), "bytes");
            std::fclose(file);
        }
    FILE* made = platform::OpenFile((m_folder / "New.txt").string(), "wb");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    EXPECT_TRUE(fs::is_regular_file(m_folder / "New.txt"));
}

} // namespace
