// Files put in place as one change: all of them, or, when any step fails, none, with no temporary left.
#include "SafeWriteFixture.h"

#include "platform/system/FileLayer.h"
#include "platform/system/SafeFileGroup.h"
#include "platform/system/SafeWrite.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Passes every call on, but makes no links: a file system without them.
class CNoLinkLayer : public platform::CRecordingFileLayer {
public:
    bool Link(const std::string&, const std::string&) override
    {
        errno = EPERM;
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
    // A scenario and its two lists replaced: "Quay.zri" and "Quay.csv" are there (the list in other letter case),
    // "Quay Scores.csv" is new; a removal of a file that is not there changes nothing.
    void Stage(platform::CSafeFileGroup& group) const
    {
        group.Replace(Staged("Quay.csv", "new agencies"), Path("QUAY.csv"));
        group.Replace(Staged("Quay Scores.csv", "new scores"), Path("Quay Scores.csv"));
        group.Remove(Path("Absent.txt"));
        group.Replace(Staged("Quay.zri", "new scenario"), Path("Quay.zri"));
    }
    const std::map<std::string, std::string> m_before = {{"Quay.zri", "old scenario"}, {"Quay.csv", "old agencies"}};
    void PutBefore() const
    {
        for (const auto& e : fs::directory_iterator(m_dir))
            fs::remove_all(e.path());
        for (const auto& [name, text] : m_before)
            Put(name, text);
    }
};

TEST_F(SafeFileGroupTest, EveryFileTakesItsPlaceAndTheOldOnesGo)
{
    const std::map<std::string, std::string> after = {
        {"Quay.zri", "new scenario"}, {"Quay.csv", "new agencies"}, {"Quay Scores.csv", "new scores"}};
    for (bool links : {true, false}) {
        SCOPED_TRACE(links ? "with links" : "without links");
        PutBefore();
        platform::CRecordingFileLayer recording;
        CNoLinkLayer noLinks;
        platform::CRecordingFileLayer& layer = links ? recording : noLinks;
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
        // The journal is on the disk before any file takes its place, and goes only after the folder holding the
        // new files was forced onto the disk, as do the old files.
        const std::vector<std::string> calls = layer.Calls();
        const auto first = [&](const std::string& prefix, size_t from = 0) {
            for (size_t i = from; i < calls.size(); ++i)
                if (calls[i].rfind(prefix, 0) == 0)
                    return i;
            return calls.size();
        };
        const size_t journal = first("rename " + Path("Quay.zri.~"));
        ASSERT_LT(journal, calls.size());
        EXPECT_NE(calls[journal].find(".journal.~"), std::string::npos) << calls[journal];
        const size_t journalSynced = first("syncdir ", journal);
        const size_t firstPut = first("rename " + Path("Quay.csv.~"));
        const size_t lastPut = first("rename " + Path("Quay.zri.~"), journal + 1);
        ASSERT_LT(lastPut, calls.size());
        EXPECT_LT(journalSynced, firstPut);
        EXPECT_LT(first("link ") == calls.size() ? first("create ") : first("link "), journal);
        EXPECT_LT(lastPut, first("syncdir ", lastPut));
        EXPECT_LT(first("syncdir ", lastPut), first("remove ", lastPut));
        EXPECT_EQ(first("remove " + Path("Quay.zri.~"), lastPut) < calls.size(), true); // the journal goes
        fs::remove(m_dir / "Quay Scores.csv");
    }
}

TEST_F(SafeFileGroupTest, AFailedStepPutsEveryFileBackAndLeavesNoTemporary)
{
    const struct {
        const char* call; // the call that fails
        const char* failed;
        bool links;
    } cases[] = {
        {"rename %s/Quay.csv.~", "Quay.csv", true},               // the first file
        {"rename %s/Quay Scores.csv.~", "Quay Scores.csv", true}, // a new file
        {"rename %s/Quay.zri.~", "Quay.zri", true},               // the journal
        {"syncdir ", "Quay.zri", true},                           // the journal's folder
        {"create %s/Quay.zri.~", "Quay.zri", false},              // the copy of the old file kept aside
    };
    for (const auto& c : cases) {
        char call[600];
        std::snprintf(call, sizeof call, c.call, m_dir.c_str());
        SCOPED_TRACE(call);
        PutBefore();
        platform::CRecordingFileLayer recording;
        CNoLinkLayer noLinks;
        platform::CRecordingFileLayer& layer = c.links ? recording : noLinks;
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

// Renames onto the scenario fail, and onto the agency list after the first: the scenario cannot be put in place,
// nor the old list back.
class CStuckLayer : public platform::CRecordingFileLayer {
public:
    CStuckLayer(std::string scenario, std::string list) : m_strScenario(std::move(scenario)), m_strList(std::move(list))
    {
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        if (to == m_strScenario || (to == m_strList && m_nList++ > 0)) {
            errno = EIO;
            return false;
        }
        return CRecordingFileLayer::Rename(from, to);
    }

private:
    std::string m_strScenario, m_strList;
    int m_nList = 0;
};

// A failed step whose undo fails as well keeps the journal and every file it names: the next recovery puts the old
// files back.
TEST_F(SafeFileGroupTest, AnUndoThatFailsLeavesTheJournalForTheRecovery)
{
    PutBefore();
    {
        CStuckLayer layer(Path("Quay.zri"), Path("Quay.csv"));
        platform::CFileLayerScope scope(layer);
        platform::CSafeFileGroup group;
        Stage(group);
        EXPECT_FALSE(group.Commit());
        EXPECT_EQ(group.FailedTarget(), Path("Quay.zri"));
    }
    // Some files were put back, some not: the recovery undoes the rest.
    EXPECT_NE(Files(), m_before);
    const std::vector<platform::SGroupRecovery> results = platform::RecoverFileGroups(m_dir.string());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, platform::SGroupRecovery::EOutcome::Undone) << results[0].error;
    EXPECT_EQ(Files(), m_before);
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
