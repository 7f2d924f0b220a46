// Safe writes: the order of the file calls, failures that keep the old file, stale temporaries, two-step copies.
#include "SafeWriteFixture.h"

#include "platform/system/FileLayer.h"
#include "platform/system/SafeWrite.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST_F(SafeWriteTest, SyncsTheFileBeforeTheRenameAndTheFolderAfterIt)
{
    Put("ZR.ini", "old");
    platform::CRecordingFileLayer layer;
    platform::CFileLayerScope scope(layer);
    ASSERT_TRUE(platform::WriteFileSafely(Path("ZR.ini"), std::string("new")));
    const std::vector<std::string> calls = layer.Calls();
    ASSERT_EQ(calls.size(), 5u);
    const std::string temporary = calls[0].substr(std::string("create ").size());
    EXPECT_TRUE(platform::IsTemporaryOf(fs::path(temporary).filename().string(), "ZR.ini")) << temporary;
    EXPECT_EQ(fs::path(temporary).parent_path(), m_dir);
    EXPECT_EQ(calls[1], "sync " + temporary);
    EXPECT_EQ(calls[2], "close " + temporary);
    EXPECT_EQ(calls[3], "rename " + temporary + " " + Path("ZR.ini"));
    EXPECT_EQ(calls[4], "syncdir " + m_dir.string());
    EXPECT_EQ(Text("ZR.ini"), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"ZR.ini"});
}

TEST_F(SafeWriteTest, AFailedStepKeepsTheOldFileAndLeavesNoTemporary)
{
    for (const char* step : {"create", "sync", "close", "rename"}) {
        SCOPED_TRACE(step);
        Put("Score-Log.txt", "old");
        platform::CRecordingFileLayer layer;
        layer.FailCallsStartingWith(step);
        platform::CFileLayerScope scope(layer);
        std::string error;
        EXPECT_FALSE(platform::WriteFileSafely(Path("Score-Log.txt"), std::string("new"), &error));
        EXPECT_NE(error.find("Score-Log.txt"), std::string::npos) << error;
        EXPECT_EQ(Text("Score-Log.txt"), "old");
        EXPECT_EQ(Names(), std::vector<std::string>{"Score-Log.txt"});
    }
}

// A folder that may be written but not read cannot be opened to sync it: the file is in place all the same, so the
// write succeeds and only tells it.
TEST_F(SafeWriteTest, AFolderThatCannotBeSyncedFailsNoWriteThatIsInPlace)
{
    platform::CRecordingFileLayer layer;
    platform::CFileLayerScope scope(layer);
    layer.FailCallsStartingWith("syncdir ", EACCES);
    const std::string told = "Cannot sync the folder of " + Path("L3_XY_FILE") + ": " + std::strerror(EACCES);

    Put("L3_XY_FILE", "old");
    std::string error, warning;
    EXPECT_TRUE(platform::WriteFileAsNamed(Path("L3_XY_FILE"), "1.0,2.0", &error, &warning)) << error;
    EXPECT_EQ(warning, told);
    EXPECT_EQ(Text("L3_XY_FILE"), "1.0,2.0");
    EXPECT_EQ(Names(), std::vector<std::string>{"L3_XY_FILE"});

    platform::CSafeFile file(Path("L3_XY_FILE"));
    ASSERT_TRUE(file.Open() && file.Write("3", 1));
    EXPECT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(file.Warning(), told);
    EXPECT_EQ(file.Error(), "");
    EXPECT_EQ(Text("L3_XY_FILE"), "3");

    Put("from.bmp", "picture");
    std::string temporary;
    ASSERT_TRUE(platform::PrepareFileCopy(Path("from.bmp"), Path("to.bmp"), &temporary));
    warning.clear();
    EXPECT_TRUE(platform::InstallTemporary(temporary, Path("to.bmp"), &error, &warning)) << error;
    EXPECT_EQ(warning, "Cannot sync the folder of " + Path("to.bmp") + ": " + std::strerror(EACCES));
    EXPECT_EQ(Text("to.bmp"), "picture");

    // A rename that fails still fails the write: the file is not in place.
    layer.FailCallsStartingWith("rename ", EACCES);
    EXPECT_FALSE(platform::WriteFileAsNamed(Path("L3_XY_FILE"), "4", &error, &warning));
    EXPECT_EQ(Text("L3_XY_FILE"), "3");
    ASSERT_TRUE(platform::PrepareFileCopy(Path("from.bmp"), Path("to.bmp"), &temporary));
    EXPECT_FALSE(platform::InstallTemporary(temporary, Path("to.bmp"), &error, &warning));
    platform::DiscardTemporary(temporary);
    EXPECT_EQ(Names(), (std::vector<std::string>{"L3_XY_FILE", "from.bmp", "to.bmp"}));
}

TEST_F(SafeWriteTest, StaleTemporariesOfTheTargetGoBeforeTheWrite)
{
    // A child that has ended leaves a process id that no process holds.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string own = std::to_string(::getpid());
    // The image library's former numbered leftovers, all hundred of them.
    for (int n = 0; n < 100; ++n)
        Put("map.bmp.~" + std::to_string(n) + ".tmp", "x");
    Put("map.bmp.~" + std::to_string(child) + "-3.tmp", "dead writer");
    Put("map.bmp.~" + own + "-999999.tmp", "this process, no write holds it");
    Put("map.bmp.~1-0.tmp", "a writer at work, holding its lock");
    const int held = platform::HoldFileLock(Path("map.bmp.~1-0.tmp"));
    ASSERT_GE(held, 0);
    // Process 1 runs, but the writer that once had its id is gone: it holds no lock.
    Put("map.bmp.~1-1.tmp", "a writer of an earlier boot");
    Put("other.bmp.~5.tmp", "another target's");
    Put("map.bmp.~x.tmp", "not the pattern");
    ASSERT_TRUE(platform::WriteFileSafely(Path("map.bmp"), std::string("picture")));
    platform::ReleaseFileLock(held);
    EXPECT_EQ(Names(), (std::vector<std::string>{"map.bmp", "map.bmp.~1-0.tmp", "map.bmp.~x.tmp", "other.bmp.~5.tmp"}));
    EXPECT_EQ(Text("map.bmp"), "picture");
}

TEST_F(SafeWriteTest, APreparedCopyTakesItsNameOnlyWhenInstalled)
{
    Put("from.bmp", "new picture");
    Put("to.bmp", "old picture");
    platform::CRecordingFileLayer layer;
    platform::CFileLayerScope scope(layer);
    std::string temporary;
    ASSERT_TRUE(platform::PrepareFileCopy(Path("from.bmp"), Path("to.bmp"), &temporary));
    EXPECT_EQ(Text("to.bmp"), "old picture");
    // Another write of the same target meanwhile leaves the prepared copy alone.
    ASSERT_TRUE(platform::WriteFileSafely(Path("to.bmp"), std::string("other")));
    ASSERT_TRUE(fs::exists(temporary));
    layer.Clear();
    ASSERT_TRUE(platform::InstallTemporary(temporary, Path("to.bmp")));
    EXPECT_EQ(layer.Calls(),
              (std::vector<std::string>{"rename " + temporary + " " + Path("to.bmp"), "syncdir " + m_dir.string()}));
    EXPECT_EQ(Text("to.bmp"), "new picture");
    EXPECT_EQ(Names(), (std::vector<std::string>{"from.bmp", "to.bmp"}));
    // A missing source prepares nothing.
    EXPECT_FALSE(platform::PrepareFileCopy(Path("none.bmp"), Path("to.bmp"), &temporary));
    EXPECT_TRUE(temporary.empty());
    EXPECT_EQ(Names(), (std::vector<std::string>{"from.bmp", "to.bmp"}));
}

TEST_F(SafeWriteTest, AnExactNameIsWrittenBesideAFileInOtherCase)
{
    // A file another program opens by its name: the one in other letter case is neither reused nor removed.
    Put("L3_xy_File", "another one");
    ASSERT_TRUE(platform::WriteFileAsNamed(Path("L3_XY_FILE"), "1.0,2.0"));
    ASSERT_TRUE(platform::WriteFileAsNamed(Path("L3_XY_FILE"), "3.0,4.0"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"L3_XY_FILE", "L3_xy_File"}));
    EXPECT_EQ(Text("L3_XY_FILE"), "3.0,4.0");
    EXPECT_EQ(Text("L3_xy_File"), "another one");
}

TEST_F(SafeWriteTest, CopyStreamsTheWholeFile)
{
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 1000);
    std::ofstream(m_dir / "big.bin", std::ios::binary) << big;
    ASSERT_TRUE(platform::CopyFileSafely(Path("big.bin"), Path("copy.bin")));
    EXPECT_EQ(Text("copy.bin"), big);
    std::string error;
    EXPECT_FALSE(platform::CopyFileSafely(Path("none.bin"), Path("copy.bin"), &error));
    EXPECT_NE(error.find("none.bin"), std::string::npos);
    EXPECT_EQ(Text("copy.bin"), big);
    EXPECT_EQ(Names(), (std::vector<std::string>{"big.bin", "copy.bin"}));
}

} // namespace
