// Saving and the events files: failed saves change nothing and leave no temporary, the lists that go beside a
// scenario, events imported and exported, and removed.
#include "EditorFixture.h"

#include "core/events/ZREventsData.h"
#include "platform/system/FileLayer.h"
#include "tests/support/FileSizeLimit.h"

#include <map>

#include <unistd.h>

namespace {

using namespace tacmaptest;

struct SaveState {
    std::string title, path, file;
    bool modified;
    bool operator==(const SaveState&) const = default;
};
SaveState TakeSaveState(Editor& e)
{
    return {e.model.GetFileTitle(), e.model.GetPathName(), e.World().GetScenarioFileName(), e.model.IsModified()};
}

// One " Couldn't save <path>" box with the reason under it, titled "Save As Failed", nothing changed, no file and
// no temporary left.
void ExpectFailedSave(Editor& e, const fs::path& folder, const fs::path& target, const char* what,
                      const std::string& reason)
{
    platform::ClearRecordedMessages();
    const SaveState before = TakeSaveState(e);
    const std::string demo = ReadFile(folder / "Millbrook.zri");
    EXPECT_FALSE(e.model.SaveAs(target.string())) << what;
    EXPECT_FALSE(e.model.LastSaveOK()) << what;
    EXPECT_TRUE(TakeSaveState(e) == before) << what;
    const auto boxes = platform::RecordedMessages();
    ASSERT_EQ(boxes.size(), 1u) << what;
    EXPECT_EQ(boxes[0].title, "Save As Failed") << what;
    EXPECT_EQ(boxes[0].text, " Couldn't save " + target.string() + "\n" + reason) << what;
    EXPECT_TRUE(Temporaries(target.parent_path()).empty()) << what;
    EXPECT_FALSE(fs::exists(fs::path(target).replace_extension(".csv"))) << what;
    EXPECT_EQ(ReadFile(folder / "Millbrook.zri"), demo) << what;
}

TEST_F(TacMapDemoTest, FailedSavesChangeNothingAndLeaveNoTemporary)
{
    OpenDemo("failed_saves");
    editor->View().SetModified(true);
    fs::create_directories(folder / "Dir.zri");
    ExpectFailedSave(*editor, folder, folder / "Dir.zri", "a folder of that name",
                     "A folder of that name is in the way.");
    EXPECT_TRUE(fs::is_directory(folder / "Dir.zri"));

    // A full disk: the file grows past the limit, the write fails and the temporary goes (the system then says the
    // file is too large).
    {
        fixtures::FileSizeLimit full(20000);
        ExpectFailedSave(*editor, folder, folder / "Full.zri", "a full disk", "File too large.");
    }

    if (geteuid() != 0) { // root writes anywhere
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        ExpectFailedSave(*editor, folder, folder / "In.zri", "a read-only data folder",
                         "The file or its folder is read-only.");
        fs::permissions(folder, fs::perms::owner_all);
    }

    // Then a save that can be done is done.
    ASSERT_TRUE(editor->model.SaveAs((folder / "Saved.zri").string()));
    EXPECT_FALSE(editor->model.IsModified());
    EXPECT_EQ(editor->model.GetFileTitle(), "Saved");
    EXPECT_TRUE(Temporaries(folder).empty());
}

TEST_F(TacMapDemoTest, SaveWritesTheCurrentFileOrAsksForAName)
{
    folder = CaseFolder("save_current");
    Editor fresh(folder);
    EXPECT_EQ(fresh.model.Save(), tacmap::CTarnwickModel::SaveResult::NeedsName);
    // A new scenario takes the common lists.
    ASSERT_TRUE(fresh.model.SaveAs((folder / "Fresh.zri").string()));
    EXPECT_EQ(ReadFile(folder / "Fresh.csv"), ReadFile(folder / "Agency.csv"));
    EXPECT_EQ(ReadFile(folder / "Fresh Scores.csv"), ReadFile(folder / "_Scores.csv"));
    fresh.View().SetModified(true);
    EXPECT_EQ(fresh.model.Save(), tacmap::CTarnwickModel::SaveResult::Saved);
    EXPECT_FALSE(fresh.model.IsModified());
    // Lists already there are never written over.
    WriteFile(folder / "Kept.csv", "mine\n");
    ASSERT_TRUE(fresh.model.SaveAs((folder / "Kept.zri").string()));
    EXPECT_EQ(ReadFile(folder / "Kept.csv"), "mine\n");
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

// A Save As over another scenario (the user said Yes) replaces its two lists with the scenario's own, all three in
// place together: a failure part-way leaves all three as they were; a scenario with no score list takes the other's
// away.
TEST_F(TacMapDemoTest, SaveAsOverAScenarioReplacesItsListsWithItOrNothing)
{
    OpenDemo("replace_lists");
    editor->View().SetModified(true);
    const std::map<std::string, std::string> theirs = {{"Quay.zri", ReadFile(folder / "Millbrook.zri") + "theirs"},
                                                       {"Quay.csv", "their agencies\n"},
                                                       {"Quay Scores.csv", "their scores\n"}};
    for (const auto& [name, bytes] : theirs)
        WriteFile(folder / name, bytes);
    auto expectTheirs = [&](const std::string& what) {
        for (const auto& [name, bytes] : theirs)
            EXPECT_EQ(ReadFile(folder / name), bytes) << what << ": " << name;
        EXPECT_TRUE(Temporaries(folder).empty()) << what;
    };
    const std::string target = (folder / "Quay.zri").string();
    // Each list put in place, the journal of the three (beside the scenario) and the folder: the box names the file
    // that failed.
    for (const char* call : {"rename Quay.csv", "rename Quay Scores.csv", "rename Quay.zri", "syncdir Quay.zri"}) {
        const std::string name = std::string(call).substr(std::string(call).find(' ') + 1);
        platform::CRecordingFileLayer layer;
        layer.FailCallsStartingWith(
            std::string(call).rfind("syncdir", 0) == 0 ? "syncdir " : "rename " + (folder / name).string() + ".~",
            ENOSPC);
        platform::ClearRecordedMessages();
        {
            platform::CFileLayerScope scope(layer);
            EXPECT_FALSE(editor->model.SaveAs(target)) << call;
        }
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Save As Failed:  Couldn't save " + (folder / name).string() +
                                                        "\nThe disk is full."}))
            << call;
        EXPECT_EQ(editor->model.GetPathName(), (folder / "Millbrook.zri").string());
        EXPECT_TRUE(editor->model.IsModified());
        expectTheirs(call);
    }
    // The scenario too large for the disk: nothing of it is put in place.
    {
        fixtures::FileSizeLimit full(20000);
        EXPECT_FALSE(editor->model.SaveAs(target));
    }
    expectTheirs("a full disk");

    ASSERT_TRUE(editor->model.SaveAs(target));
    EXPECT_NE(ReadFile(folder / "Quay.zri"), theirs.at("Quay.zri"));
    EXPECT_EQ(ReadFile(folder / "Quay.csv"), ReadFile(folder / "Millbrook.csv"));
    EXPECT_EQ(ReadFile(folder / "Quay Scores.csv"), ReadFile(folder / "Millbrook Scores.csv"));
    EXPECT_TRUE(Temporaries(folder).empty());

    // Quay now has no score list of its own nor a common one to take: Pier's goes with the scenario it scored.
    fs::remove(folder / "Quay Scores.csv");
    fs::remove(folder / "_Scores.csv");
    WriteFile(folder / "Pier.zri", "their scenario");
    WriteFile(folder / "Pier Scores.csv", "their scores\n");
    ASSERT_TRUE(editor->model.SaveAs((folder / "Pier.zri").string()));
    EXPECT_EQ(ReadFile(folder / "Pier.csv"), ReadFile(folder / "Millbrook.csv"));
    EXPECT_FALSE(fs::exists(folder / "Pier Scores.csv"));
    EXPECT_TRUE(Temporaries(folder).empty());
}

TEST_F(TacMapDemoTest, EventsExportedAsZreImportIntoAnotherScenario)
{
    OpenDemo("events");
    const size_t events = editor->World().GetScenario()->m_pEvents->m_lstEvents.size();
    ASSERT_GT(events, 5u);
    ASSERT_TRUE(editor->model.ExportEvents((folder / "Exported.zre").string()));
    ASSERT_TRUE(editor->model.ExportEventsAsText((folder / "Exported.xml").string()));
    EXPECT_EQ(ReadFile(folder / "Exported.xml").rfind("<", 0), 0u);
    EXPECT_NE(ReadFile(folder / "Exported.xml").find("CScenarioData"), std::string::npos);

    editor->model.RemoveAllEvents();
    EXPECT_TRUE(editor->World().GetScenario()->m_pEvents->m_lstEvents.empty());
    EXPECT_TRUE(editor->model.IsModified());
    editor->View().SetModified(false);

    platform::ClearRecordedMessages();
    ASSERT_TRUE(editor->model.ImportEvents((folder / "Exported.zre").string()));
    EXPECT_EQ(editor->World().GetScenario()->m_pEvents->m_lstEvents.size(), events);
    EXPECT_TRUE(editor->model.IsModified());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Tarnwick: Import OK"}));

    // The demo's own ".zre" holds the same events the exported one does.
    EXPECT_EQ(ReadFile(folder / "Exported.zre"), ReadFile(folder / "Millbrook.zre"));
}

TEST_F(TacMapDemoTest, ABadImportOrExportSaysSoAndChangesNothing)
{
    OpenDemo("bad_events");
    const size_t events = editor->World().GetScenario()->m_pEvents->m_lstEvents.size();
    const std::string good = ReadFile(folder / "Millbrook.zre");
    WriteFile(folder / "Cut.zre", good.substr(0, good.size() / 2));
    for (const fs::path& path : {folder / "Cut.zre", folder / "Missing.zre", folder / "Millbrook.zri"}) {
        platform::ClearRecordedMessages();
        EXPECT_FALSE(editor->model.ImportEvents(path.string()));
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Import Failed: Could not import " + path.string()}));
        EXPECT_FALSE(editor->model.IsModified());
        EXPECT_EQ(editor->World().GetScenario()->m_pEvents->m_lstEvents.size(), events);
    }
    fs::create_directories(folder / "Dir.zre");
    platform::ClearRecordedMessages();
    EXPECT_FALSE(editor->model.ExportEvents((folder / "Dir.zre").string()));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Export Failed:  Couldn't save " + (folder / "Dir.zre").string() +
                                                    "\nA folder of that name is in the way."}));
    EXPECT_TRUE(Temporaries(folder).empty());
}

} // namespace
