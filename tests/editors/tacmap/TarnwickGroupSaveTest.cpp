// Tarnwick's Save As over another scenario through its windows: a list in the way is named with the reason and
// nothing changes; a save a crash cut short is finished when the scenario is next opened, and the box says so.
#include "TarnwickFixture.h"

#include "editors/common/ui/Prompts.h"
#include "platform/system/FileLayer.h"
#include "platform/system/GroupJournal.h"
#include "platform/system/SafeFileGroup.h"
#include "platform/system/SafeWrite.h"
#include "tests/support/KillAtStep.h"

#include <QMenu>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tarnwicktest;

class TarnwickGroupSave : public TarnwickTest {
protected:
    void OpenAndEdit(const std::string& caseName)
    {
        OpenDemo(caseName);
        ClickRow(Sprites()->Tiles(), TileRow(kWoods));
        Click(At(4, 70));
        Key(Qt::Key_Escape);
    }
    // Another scenario, "Quay", with its own two lists.
    void PutQuay()
    {
        fs::remove(folder / "Quay.zri");
        fs::copy_file(folder / "Millbrook.zri", folder / "Quay.zri");
        WriteFile(folder / "Quay.zri", ReadFile(folder / "Quay.zri") + "their scenario");
        WriteFile(folder / "Quay.csv", "their agencies\n");
        WriteFile(folder / "Quay Scores.csv", "their scores\n");
    }
    // The three files' bytes ("<folder>" for a folder in the way).
    std::vector<std::string> Quay() const
    {
        std::vector<std::string> out;
        for (const char* name : {"Quay.zri", "Quay.csv", "Quay Scores.csv"})
            out.push_back(fs::is_directory(folder / name) ? "<folder>" : ReadFile(folder / name));
        return out;
    }
};

// Each list of the scenario replaced is held to the rule of the scenario file: a folder in its place or a read-only
// list refuses the save, the box naming that list and why, and all three files stay theirs.
TEST_F(TarnwickGroupSave, AListInTheWayIsNamedWithTheReasonAndNothingChanges)
{
    OpenAndEdit("group_blocked_list");
    struct Case {
        const char* list;
        bool folder; // else read-only
        const char* reason;
    };
    std::vector<Case> cases = {{"Quay.csv", true, "A folder of that name is in the way."},
                               {"Quay Scores.csv", true, "A folder of that name is in the way."}};
    if (geteuid() != 0) { // root writes over read-only files
        cases.push_back({"Quay.csv", false, "The file or its folder is read-only."});
        cases.push_back({"Quay Scores.csv", false, "The file or its folder is read-only."});
        cases.push_back({"Quay.zri", false, "The file or its folder is read-only."});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + (c.folder ? " a folder" : " read-only"));
        PutQuay();
        const fs::path blocked = folder / c.list;
        if (c.folder) {
            fs::remove(blocked);
            fs::create_directory(blocked);
        } else {
            fs::permissions(blocked, fs::perms::owner_read);
        }
        const std::vector<std::string> before = Quay();
        const size_t boxes = prompts.Messages().size();
        prompts.ExpectSaveFile((folder / "Quay.zri").string())
            .ExpectMessage("already exists", IDYES)
            .ExpectMessage(" Couldn't save " + blocked.string() + "\n" + c.reason, IDOK, "Save As Failed");
        ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
        EXPECT_EQ(prompts.Pending(), 0u);
        EXPECT_EQ(prompts.Messages().size(), boxes + 2);
        EXPECT_EQ(Quay(), before);
        if (c.folder)
            fs::remove(blocked);
        else
            fs::permissions(blocked, fs::perms::owner_all);
        EXPECT_EQ(Caption(), "Millbrook - Tarnwick");
        EXPECT_TRUE(app->Model().IsModified());
        EXPECT_TRUE(Temporaries(folder).empty());
    }
}

bool HasJournal(const fs::path& folder)
{
    for (const auto& e : fs::directory_iterator(folder))
        if (platform::IsJournalName(e.path().filename().string()))
            return true;
    return false;
}

// The writer of a save over "Quay" killed before each of its renames, links and removals: opening "Quay" again
// finishes a save that had begun to put its files in place, whole, and the box says so; one killed before that left
// the old files and has nothing to tell. The scenario opened is the one the three files now make, and nothing of the
// save is left.
TEST_F(TarnwickGroupSave, ASaveCutShortIsFinishedWhenTheScenarioIsOpenedAgain)
{
    OpenAndEdit("group_cut_short");
    prompts.ExpectSaveFile((folder / "Edited.zri").string());
    ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
    // Lists the scenario can be read with, old and new told apart by a last empty line.
    const std::string agencies = ReadFile(folder / "Millbrook.csv"), scores = ReadFile(folder / "Millbrook Scores.csv");
    const std::vector<std::string> fresh = {ReadFile(folder / "Edited.zri"), agencies + "\n", scores + "\n"};
    bool told = false, completed = false;
    for (int step = 1; !completed && step < 50; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        fs::remove(folder / "Quay.zri");
        fs::copy_file(folder / "Millbrook.zri", folder / "Quay.zri");
        WriteFile(folder / "Quay.csv", agencies);
        WriteFile(folder / "Quay Scores.csv", scores);
        const std::vector<std::string> theirs = Quay();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            fixtures::CKillAtStep layer(step);
            platform::CFileLayerScope scope(layer);
            platform::CSafeFileGroup group;
            const char* names[] = {"Quay.csv", "Quay Scores.csv", "Quay.zri"};
            const std::string texts[] = {fresh[1], fresh[2], fresh[0]};
            for (int i = 0; i < 3; ++i) {
                platform::CSafeFile file((folder / names[i]).string());
                if (!file.Open() || !file.Write(texts[i].data(), texts[i].size()))
                    ::_exit(2);
                group.Replace(file.Release(), (folder / names[i]).string());
            }
            ::_exit(group.Commit() ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(completed || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << status;
        const bool journal = HasJournal(folder);
        prompts.ExpectOpenFile((folder / "Quay.zri").string());
        if (journal)
            prompts.ExpectMessage("A save was cut short before all its files were in place. It has now been "
                                  "finished:\n    " +
                                      (folder / "Quay.csv").string() + "\n    " +
                                      (folder / "Quay Scores.csv").string() + "\n    " +
                                      (folder / "Quay.zri").string() + "\nare the files as they were saved.",
                                  IDOK, "Interrupted Save");
        ASSERT_TRUE(Trigger(frame->FileMenu(), "&Open"));
        EXPECT_EQ(prompts.Pending(), 0u);
        told = told || journal;
        const std::vector<std::string> after = Quay();
        EXPECT_TRUE(after == theirs || after == fresh);
        if (journal) {
            EXPECT_EQ(after, fresh);
        }
        EXPECT_FALSE(HasJournal(folder));
        // Nor what a kill while the journal itself was written left of it, nor any temporary of the dead writer.
        for (const auto& e : fs::directory_iterator(folder)) {
            EXPECT_EQ(e.path().filename().string().find(".journal"), std::string::npos) << e.path();
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
        }
        EXPECT_EQ(Caption(), "Quay - Tarnwick");
        EXPECT_EQ(app->World().GetMap()->GetTileIndex(70, 4) == kWoods, after == fresh);
    }
    EXPECT_TRUE(completed);
    EXPECT_TRUE(told);
}

} // namespace
