// Files put in place as one change: all of them, or, when any step fails, none, with no temporary left.
#include "SafeWriteFixture.h"

#include "platform/system/FileLayer.h"
#include "platform/system/SafeFileGroup.h"
#include "platform/system/SafeWrite.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Passes every call on, but swaps no names: a file system without an exchange.
class CNoSwapLayer : public platform::CRecordingFileLayer {
public:
    bool Exchange(const std::string&, const std::string&) override
    {
        errno = EINVAL;
        return false;
    }
};

class SafeFileGroupTest : public SafeWriteTest {
protected:
    // Every file of the folder with its text.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(m_dir)) {
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>()};
        }
        return files;
    }
    // A finished temporary beside `target` holding `text`.
    std::string Staged(const std::string& target, const std::string& text) const
    {
        platform::CSafeFile file(Path(target));
        EXPECT_TRUE(file.Open() && file.Write(text.data(), text.size()));
        return file.Release();
    }
    // A scenario and its two lists replaced, an old note removed: "Quay.zri" and "Quay.csv" are there (the list in
    // other letter case), "Quay Scores.csv" is new.
    void Stage(platform::CSafeFileGroup& group) const
    {
        group.Replace(Staged("Quay.csv", "new agencies"), Path("QUAY.csv"));
        group.Replace(Staged("Quay Scores.csv", "new scores"), Path("Quay Scores.csv"));
        group.Remove(Path("Quay.txt"));
        group.Remove(Path("Absent.txt"));
        group.Replace(Staged("Quay.zri", "new scenario"), Path("Quay.zri"));
    }
    const std::map<std::string, std::string> m_before = {
        {"Quay.zri", "old scenario"}, {"Quay.csv", "old agencies"}, {"Quay.txt", "old note"}};
    void PutBefore() const
    {
        for (const auto& [name, text] : m_before)
            Put(name, text);
    }
};

TEST_F(SafeFileGroupTest, EveryFileTakesItsPlaceAndTheOldOnesGo)
{
    const std::map<std::string, std::string> after = {
        {"Quay.zri", "new scenario"}, {"Quay.csv", "new agencies"}, {"Quay Scores.csv", "new scores"}};
    for (bool swaps : {true, false}) {
        SCOPED_TRACE(swaps ? "swapping" : "without a swap");
        PutBefore();
        platform::CRecordingFileLayer recording;
        CNoSwapLayer noSwap;
        platform::CRecordingFileLayer& layer = swaps ? recording : noSwap;
        {
            platform::CFileLayerScope scope(layer);
            platform::CSafeFileGroup group;
            Stage(group);
            layer.Clear();
            std::string error;
            ASSERT_TRUE(group.Commit(&error)) << error;
            EXPECT_EQ(group.FailedTarget(), "");
        }
        EXPECT_EQ(Files(), after);
        // Each replaced file is swapped (or copied aside) and the folder forced onto the disk before any old file
        // goes.
        const std::vector<std::string> calls = layer.Calls();
        const auto firstStarting = [&](const std::string& prefix) {
            return std::find_if(calls.begin(), calls.end(),
                                [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }) -
                   calls.begin();
        };
        if (swaps) {
            EXPECT_LT(firstStarting("exchange "), firstStarting("syncdir "));
        }
        EXPECT_LT(firstStarting("syncdir "), firstStarting("remove "));
        EXPECT_LT(firstStarting("remove "), static_cast<long>(calls.size()));
        fs::remove(m_dir / "Quay Scores.csv");
    }
}

TEST_F(SafeFileGroupTest, AFailedStepPutsEveryFileBackAndLeavesNoTemporary)
{
    const struct {
        const char* call; // the call that fails
        const char* failed;
        bool swaps;
    } cases[] = {
        {"exchange %s/Quay.csv.~", "Quay.csv", true},             // the first file
        {"rename %s/Quay Scores.csv.~", "Quay Scores.csv", true}, // a new file
        {"rename %s/Quay.txt ", "Quay.txt", true},                // a removal
        {"exchange %s/Quay.zri.~", "Quay.zri", true},             // the last file
        {"syncdir ", "Quay.csv", true},                           // the folder at the end
        {"create %s/Quay.zri.~", "Quay.zri", false},              // the copy of the old file kept aside
        {"rename %s/Quay.zri.~", "Quay.zri", false},              // the new file after that copy
    };
    for (const auto& c : cases) {
        char call[600];
        std::snprintf(call, sizeof call, c.call, m_dir.c_str());
        SCOPED_TRACE(call);
        PutBefore();
        platform::CRecordingFileLayer recording;
        CNoSwapLayer noSwap;
        platform::CRecordingFileLayer& layer = c.swaps ? recording : noSwap;
        platform::CFileLayerScope scope(layer);
        platform::CSafeFileGroup group;
        Stage(group);
        layer.FailCallsStartingWith(call, ENOSPC);
        std::string error;
        errno = 0;
        EXPECT_FALSE(group.Commit(&error));
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_EQ(group.FailedTarget(), Path(c.failed));
        EXPECT_NE(error.find(c.failed), std::string::npos) << error;
        layer.FailCallsStartingWith("");
        EXPECT_EQ(Files(), m_before);
    }
}

TEST_F(SafeFileGroupTest, AFolderInTheWayIsLeftAlone)
{
    PutBefore();
    fs::create_directories(m_dir / "Quay Scores.csv");
    {
        platform::CSafeFileGroup group;
        Stage(group);
        EXPECT_FALSE(group.Commit());
        EXPECT_EQ(group.FailedTarget(), Path("Quay Scores.csv"));
    }
    EXPECT_TRUE(fs::is_directory(m_dir / "Quay Scores.csv"));
    fs::remove(m_dir / "Quay Scores.csv");
    EXPECT_EQ(Files(), m_before);
}

TEST_F(SafeFileGroupTest, AGroupNeverCommittedLeavesNoTemporary)
{
    PutBefore();
    {
        platform::CSafeFileGroup group;
        Stage(group);
    }
    EXPECT_EQ(Files(), m_before);
}

} // namespace
