// Tarnwick's files through its windows: Open, Save As and Save with reopening to the byte, bad files and targets
// (one box, nothing changed), the close prompt, the events commands, and a scenario edited here played in the game.
#include "TarnwickFixture.h"

#include "editors/common/MenuInput.h"
#include "editors/common/ui/Prompts.h"

#include "core/events/ZREventsData.h"
#include "core/world/PathData.h"
#include "platform/system/FileLayer.h"
#include "tests/game/app/DemoGame.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>

#include <cerrno>
#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace tarnwicktest;

class TarnwickFiles : public TarnwickTest {
protected:
    // File > Save As with the name typed in the dialog.
    void SaveAs(const std::string& name)
    {
        prompts.ExpectSaveFile((folder / name).string());
        ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
    }
    void Open(const fs::path& path)
    {
        prompts.ExpectOpenFile(path.string());
        ASSERT_TRUE(Trigger(frame->FileMenu(), "&Open"));
    }
};

TEST_F(TarnwickFiles, SaveAsThenReopenAndSaveAgainIsIdentical)
{
    OpenDemo("files_identity");
    ClickRow(Sprites()->Tiles(), TileRow(kWoods));
    Click(At(4, 70));
    Key(Qt::Key_Escape);
    SaveAs("Edited");
    EXPECT_EQ(Caption(), "Edited - Tarnwick");
    EXPECT_FALSE(app->Model().IsModified());
    ASSERT_TRUE(fs::exists(folder / "Edited.zri"));
    EXPECT_TRUE(fs::exists(folder / "Edited.csv")); // the scenario's own agency list goes with it
    EXPECT_TRUE(Temporaries(folder).empty());

    Open(folder / "Edited.zri");
    EXPECT_EQ(app->World().GetMap()->GetTileIndex(70, 4), kWoods);
    SaveAs("Again");
    EXPECT_EQ(ReadFile(folder / "Again.zri"), ReadFile(folder / "Edited.zri"));

    // Save writes the current file without asking.
    Click(At(4, 70)); // Idle: nothing to place, nothing changes but the flag
    app->View().SetModified(true);
    ASSERT_TRUE(Trigger(frame->FileMenu(), "&Save"));
    EXPECT_FALSE(app->Model().IsModified());
    EXPECT_EQ(ReadFile(folder / "Again.zri"), ReadFile(folder / "Edited.zri"));
}

TEST_F(TarnwickFiles, ADamagedScenarioShowsOneBoxAndChangesNothing)
{
    OpenDemo("files_damaged");
    const std::string demo = ReadFile(folder / "Millbrook.zri");
    ClickRow(Sprites()->Tiles(), TileRow(kWoods));
    Click(At(4, 70));
    Key(Qt::Key_Escape);
    CSpriteManager* sprites = app->World().GetSprites();
    const std::string path = app->Model().GetPathName();
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {{"Empty", ""},
                          {"Head", demo.substr(0, 40)},
                          {"Half", demo.substr(0, demo.size() / 2)},
                          {"Tail", demo.substr(0, demo.size() - 3)},
                          {"Garbage", std::string(3000, '\x7f')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path broken = folder / (std::string(c.name) + ".zri");
        WriteFile(broken, c.bytes);
        prompts.ExpectMessage("Do you wish to save?", IDNO, "ZR Editor")
            .ExpectOpenFile(broken.string())
            .ExpectMessage("Failed to open file:");
        ASSERT_TRUE(Trigger(frame->FileMenu(), "&Open"));
        EXPECT_NE(prompts.Messages().back().text.find(broken.string()), std::string::npos);
        EXPECT_EQ(Caption(), "Millbrook - Tarnwick");
        EXPECT_EQ(app->Model().GetPathName(), path);
        EXPECT_TRUE(app->Model().IsModified());
        EXPECT_EQ(app->World().GetSprites(), sprites);
        EXPECT_EQ(app->World().GetMap()->GetTileIndex(70, 4), kWoods);
    }
    // A file outside the data folder is refused before it is read.
    const fs::path outside = TempFolder("outside") / "Far.zri";
    fs::copy_file(folder / "Millbrook.zri", outside);
    prompts.ExpectMessage("Do you wish to save?", IDNO, "ZR Editor")
        .ExpectOpenFile(outside.string())
        .ExpectMessage("Scenarios are kept in the data folder");
    ASSERT_TRUE(Trigger(frame->FileMenu(), "&Open"));
    EXPECT_EQ(Caption(), "Millbrook - Tarnwick");
    fs::remove_all(outside.parent_path());
}

TEST_F(TarnwickFiles, AnUnwritableTargetShowsOneBoxAndKeepsEverything)
{
    OpenDemo("files_unwritable");
    ClickRow(Sprites()->Tiles(), TileRow(kWoods));
    Click(At(4, 70));
    Key(Qt::Key_Escape);
    fs::create_directory(folder / "Folder.zri");
    // The box says why under its own text.
    struct Case {
        const char* what;
        fs::path target;
        const char* reason;
    };
    std::vector<Case> cases = {{"a folder in its place", folder / "Folder.zri", "A folder of that name is in the way."},
                               {"a full disk", folder / "Full.zri", "File too large."}};
    if (geteuid() != 0) // root writes into read-only folders
        cases.push_back({"a read-only data folder", folder / "New.zri", "The file or its folder is read-only."});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool locked = std::string(c.what) == "a read-only data folder";
        if (locked)
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        const size_t boxes = prompts.Messages().size();
        prompts.ExpectSaveFile(c.target.string());
        prompts.ExpectMessage(" Couldn't save " + c.target.string() + "\n" + c.reason, IDOK, "Save As Failed");
        // A full disk: the file may not grow past 20,000 bytes (and the signal is ignored, so the write fails).
        struct rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 20000;
        if (std::string(c.what) == "a full disk") {
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const bool ran = Trigger(frame->FileMenu(), "Save &As");
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        if (locked)
            fs::permissions(folder, fs::perms::owner_all);
        ASSERT_TRUE(ran);
        EXPECT_EQ(prompts.Messages().size(), boxes + 1);
        EXPECT_EQ(Caption(), "Millbrook - Tarnwick");
        EXPECT_EQ(app->Model().GetPathName(), (folder / "Millbrook.zri").string());
        EXPECT_TRUE(app->Model().IsModified());
        EXPECT_FALSE(app->Model().LastSaveOK());
        EXPECT_EQ(app->World().GetMap()->GetTileIndex(70, 4), kWoods);
        EXPECT_TRUE(Temporaries(c.target.parent_path()).empty());
    }
    EXPECT_FALSE(fs::exists(folder / "New.zri"));
    EXPECT_TRUE(fs::is_directory(folder / "Folder.zri"));
    EXPECT_FALSE(fs::exists(folder / "Full.zri"));
}

// The folder's entries, sorted.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Save As through the real file dialog and message box: a name the game's lobby cannot list (longer than 49
// characters without ".zri") is refused in a box before anything is written; the scenario keeps its file, caption and
// unsaved edit. A name with a dot of its own is an ordinary name: it gets ".zri" and is saved.
TEST_F(TarnwickFiles, SaveAsRefusesANameTheGameCannotListBeforeWriting)
{
    OpenDemo("files_unlisted");
    ClickRow(Sprites()->Tiles(), TileRow(kWoods));
    Click(At(4, 70));
    Key(Qt::Key_Escape);
    const std::vector<std::string> before = Entries(folder);
    const std::string harbor = "A Harbor exercise scenario for the county drill team 2026";
    const struct {
        std::string typed;
        std::string box;
        const char* picture;
    } cases[] = {
        {harbor,
         "The game lists a scenario only when its name has at most 49 characters; \"" + harbor +
             "\" has 57.\n\nSave the scenario under a shorter name.",
         "Box-SaveAsTooLong.png"},
    };
    CQtPromptService qt;
    CPromptService* previous = SetPromptService(&qt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CModalAnswers answers;
        std::string shown, title;
        answers
            .Then([&](QDialog& d) {
                auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(edit, nullptr);
                QTest::keyClicks(edit, QString::fromStdString(c.typed));
                QTest::keyClick(edit, Qt::Key_Return);
            })
            .Then([&](QDialog& d) {
                shown = FromQString(static_cast<QMessageBox&>(d).text());
                title = FromQString(d.windowTitle());
                const fs::path out(ZR_TARNWICK_OUTPUT);
                fs::create_directories(out);
                EXPECT_TRUE(d.grab().save(QString::fromStdString((out / c.picture).string())));
                d.accept();
            });
        ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
        EXPECT_EQ(answers.Answered().size(), 2u);
        EXPECT_EQ(shown, c.box);
        EXPECT_EQ(title, "Tarnwick");
        EXPECT_EQ(Entries(folder), before); // nothing written, not even a temporary
        EXPECT_EQ(Caption(), "Millbrook - Tarnwick");
        EXPECT_EQ(app->Model().GetPathName(), (folder / "Millbrook.zri").string());
        EXPECT_TRUE(app->Model().IsModified());
        EXPECT_FALSE(app->Model().LastSaveOK());
    }
    {
        CModalAnswers answers;
        answers.Then([](QDialog& d) {
            auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            QTest::keyClicks(edit, "Harbor.v2");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
        EXPECT_EQ(answers.Answered().size(), 1u);
    }
    EXPECT_EQ(app->Model().GetPathName(), (folder / "Harbor.v2.zri").string());
    EXPECT_EQ(Caption(), "Harbor.v2 - Tarnwick");
    EXPECT_TRUE(app->Model().LastSaveOK());
    EXPECT_TRUE(fs::is_regular_file(folder / "Harbor.v2.zri"));
    SetPromptService(previous);
}

// A name with a folder or drive mark, or of dots alone before the ".zri", is refused with the reason before anything
// is written; the scenario keeps its file and its unsaved edit.
TEST_F(TarnwickFiles, SaveAsRefusesANameThatNamesAFolder)
{
    OpenDemo("files_folder_names");
    ClickRow(Sprites()->Tiles(), TileRow(kWoods));
    Click(At(4, 70));
    Key(Qt::Key_Escape);
    const std::vector<std::string> before = Entries(folder);
    const std::string marks = "holds a \\, / or :, which mark folders and drives, so the game would not list the "
                              "scenario.\n\nSave the scenario under a name without them.";
    const std::string dots = "A name of only dots names a folder, not a file: the game would not list the scenario.\n\n"
                             "Save the scenario under a name with letters or digits.";
    const struct {
        std::string name;
        std::string box;
    } cases[] = {
        {"Lage: Nord.zri", "\"Lage: Nord\" " + marks},
        {"Lage\\Nord.zri", "\"Lage\\Nord\" " + marks},
        {"...zri", dots},
        {"..zri", dots},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.ExpectSaveFile((folder / c.name).string()).ExpectMessage(c.box);
        ASSERT_TRUE(Trigger(frame->FileMenu(), "Save &As"));
        EXPECT_EQ(Entries(folder), before);
        EXPECT_EQ(app->Model().GetPathName(), (folder / "Millbrook.zri").string());
        EXPECT_TRUE(app->Model().IsModified());
        EXPECT_FALSE(app->Model().LastSaveOK());
    }
}

// A name that begins with dots is a file in the data folder, not a way out of it: saved, and opened again.
TEST_F(TarnwickFiles, ANameBeginningWithDotsIsInTheDataFolder)
{
    OpenDemo("files_leading_dots");
    SaveAs("...dann Brand.zri");
    EXPECT_TRUE(app->Model().LastSaveOK());
    EXPECT_EQ(Caption(), "...dann Brand - Tarnwick");
    EXPECT_TRUE(fs::exists(folder / "...dann Brand.csv"));
    Open(folder / "Millbrook.zri");
    Open(folder / "...dann Brand.zri");
    EXPECT_EQ(app->Model().GetPathName(), (folder / "...dann Brand.zri").string());
}

// Closing a modified scenario that has no file: Yes asks for one, and a name the game cannot list is refused, so
// the program stays open with the edit.
TEST_F(TarnwickFiles, SavingAnUntitledScenarioRefusesANameTheGameCannotList)
{
    Start("files_untitled_unlisted");
    ClickRow(Sprites()->Tiles(), TileRow(kWoods));
    Click(At(4, 70));
    ASSERT_TRUE(app->Model().IsModified());
    const std::string name = std::string(50, 'h') + ".zri";
    prompts.ExpectMessage("Do you wish to save?", IDYES, "ZR Editor")
        .ExpectSaveFile((folder / name).string())
        .ExpectMessage("The game lists a scenario only when its name has at most 49 characters");
    frame->close();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(fs::exists(folder / name));
    EXPECT_EQ(Caption(), "Untitled - Tarnwick");
    EXPECT_TRUE(app->Model().IsModified());
    // Nothing before the extension: the box says the name is missing.
    prompts.ExpectMessage("Do you wish to save?", IDYES, "ZR Editor")
        .ExpectSaveFile((folder / ".zri").string())
        .ExpectMessage("A scenario file needs a name before its \".zri\".");
    frame->close();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(fs::exists(folder / ".zri"));
    prompts.ExpectMessage("Do you wish to save?", IDNO, "ZR Editor");
    frame->close();
}

TEST_F(TarnwickFiles, ClosingAModifiedScenarioAsksFirst)
{
    Start("files_close");
    frame->close(); // unmodified: closes at once
    EXPECT_FALSE(frame->isVisible());
    frame->show();
    ClickRow(Sprites()->Tiles(), TileRow(kWoods));
    Click(At(4, 70));
    ASSERT_TRUE(app->Model().IsModified());
    prompts.ExpectMessage("Do you wish to save?", IDCANCEL, "ZR Editor");
    frame->close();
    EXPECT_TRUE(frame->isVisible());
    // Yes on a scenario without a file asks for one; cancelling that keeps the program open.
    prompts.ExpectMessage("Do you wish to save?", IDYES, "ZR Editor").ExpectSaveFile("");
    ASSERT_TRUE(Trigger(frame->FileMenu(), "E&xit"));
    EXPECT_TRUE(frame->isVisible());
    prompts.ExpectMessage("Do you wish to save?", IDNO, "ZR Editor");
    frame->close();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(Temporaries(folder).empty());
}

TEST_F(TarnwickFiles, OpenAsksFirstWhileTheScenarioIsModified)
{
    OpenDemo("files_open_modified");
    const std::string demo = ReadFile(folder / "Millbrook.zri");
    CMap2DLinked* map = app->World().GetMap();
    const int before = map->GetTileIndex(70, 4);
    ASSERT_NE(before, kWoods);
    auto paint = [&] {
        ClickRow(Sprites()->Tiles(), TileRow(kWoods));
        Click(At(4, 70));
        Key(Qt::Key_Escape);
        ASSERT_TRUE(app->Model().IsModified());
    };
    paint();
    // Cancel: no file is asked for and the edit stays.
    prompts.ExpectMessage("Do you wish to save?", IDCANCEL, "ZR Editor");
    ASSERT_TRUE(Trigger(frame->FileMenu(), "&Open"));
    EXPECT_EQ(app->World().GetMap(), map);
    EXPECT_EQ(map->GetTileIndex(70, 4), kWoods);
    EXPECT_TRUE(app->Model().IsModified());
    // No: the file opens as it was saved, the edit gone.
    prompts.ExpectMessage("Do you wish to save?", IDNO, "ZR Editor");
    Open(folder / "Millbrook.zri");
    EXPECT_EQ(app->World().GetMap()->GetTileIndex(70, 4), before);
    EXPECT_FALSE(app->Model().IsModified());
    EXPECT_EQ(ReadFile(folder / "Millbrook.zri"), demo);
    // Yes: the edit is saved first, so the file opens with it.
    paint();
    prompts.ExpectMessage("Do you wish to save?", IDYES, "ZR Editor");
    Open(folder / "Millbrook.zri");
    EXPECT_EQ(app->World().GetMap()->GetTileIndex(70, 4), kWoods);
    EXPECT_FALSE(app->Model().IsModified());
    // A scenario left unmodified opens without a question.
    Open(folder / "Millbrook.zri");
    EXPECT_EQ(prompts.Messages().size(), 3u);
}

// A save whose bytes were all written but that failed at the end (forcing the scenario onto a full disk, closing it,
// or putting it in place) leaves it unsaved: the old file whole, no temporary or list copy left, no new name or
// caption, and Exit and Open still ask first.
TEST_F(TarnwickFiles, ASaveThatFailsAtTheEndLeavesTheScenarioUnsaved)
{
    OpenDemo("files_fail_late");
    const std::string demo = ReadFile(folder / "Millbrook.zri");
    const std::vector<std::string> entries = Entries(folder);
    ClickRow(Sprites()->Tiles(), TileRow(kWoods));
    Click(At(4, 70));
    Key(Qt::Key_Escape);
    const struct {
        const char* call;
        const char* saveAs; // the name Save As is given, or none for Save
    } cases[] = {
        {"sync", nullptr}, {"close", nullptr}, {"rename", nullptr}, {"sync", "Renamed"}, {"rename", "Renamed"}};
    platform::CRecordingFileLayer layer;
    for (const auto& c : cases) {
        const fs::path target = folder / (c.saveAs ? std::string(c.saveAs) + ".zri" : "Millbrook.zri");
        SCOPED_TRACE(std::string(c.call) + " of " + target.string());
        layer.FailCallsStartingWith(std::string(c.call) + " " + target.string() + ".~", ENOSPC);
        {
            platform::CFileLayerScope scope(layer);
            if (c.saveAs)
                prompts.ExpectSaveFile((folder / c.saveAs).string());
            prompts.ExpectMessage(" Couldn't save " + target.string() + "\nThe disk is full.", IDOK, "Save As Failed");
            PressKeys(frame,
                      c.saveAs ? QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) : QKeySequence(Qt::CTRL | Qt::Key_S));
        }
        EXPECT_EQ(prompts.Pending(), 0u);
        EXPECT_TRUE(app->Model().IsModified());
        EXPECT_FALSE(app->Model().LastSaveOK());
        EXPECT_EQ(app->Model().GetPathName(), (folder / "Millbrook.zri").string());
        EXPECT_EQ(app->World().GetScenarioFileName(), "Millbrook.zri");
        EXPECT_EQ(Caption(), "Millbrook - Tarnwick");
        EXPECT_EQ(ReadFile(folder / "Millbrook.zri"), demo);
        EXPECT_EQ(Entries(folder), entries);

        // Cancel at Exit or Open keeps the edit.
        for (const auto& keys : {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_O)}) {
            prompts.ExpectMessage("Do you wish to save?", IDCANCEL, "ZR Editor");
            PressKeys(frame, keys);
            EXPECT_EQ(prompts.Pending(), 0u) << keys.toString().toStdString();
        }
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(app->World().GetMap()->GetTileIndex(70, 4), kWoods);
    }
    // Yes at Open or Exit with the save failing again: nothing is opened and the editor stays.
    layer.FailCallsStartingWith("rename " + (folder / "Millbrook.zri.~").string(), ENOSPC);
    {
        platform::CFileLayerScope scope(layer);
        for (const auto& keys : {QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::Key_Q)}) {
            prompts.ExpectMessage("Do you wish to save?", IDYES, "ZR Editor")
                .ExpectMessage(" Couldn't save", IDOK, "Save As Failed");
            PressKeys(frame, keys);
            EXPECT_EQ(prompts.Pending(), 0u) << keys.toString().toStdString();
        }
    }
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(app->World().GetMap()->GetTileIndex(70, 4), kWoods);
    EXPECT_EQ(ReadFile(folder / "Millbrook.zri"), demo);
    // With the disk whole again the save goes through and Exit asks nothing.
    PressKeys(frame, QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_FALSE(app->Model().IsModified());
    EXPECT_NE(ReadFile(folder / "Millbrook.zri"), demo);
    PressKeys(frame, QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_FALSE(frame->isVisible());
}

// The File commands' keys work right after Open and Save As, with no menu opened in between: a state the menu
// left when it last opened (Save disabled while the scenario had no file) never swallows the shortcut.
TEST_F(TarnwickFiles, TheFileShortcutsWorkRightAfterOpenAndSaveAs)
{
    Start("files_shortcuts");
    prompts.ExpectOpenFile((folder / "Millbrook.zri").string());
    ASSERT_TRUE(PickFromMenu(frame->menuBar(), "&File", "&Open"));
    ASSERT_EQ(Caption(), "Millbrook - Tarnwick");
    const std::string demo = ReadFile(folder / "Millbrook.zri");
    auto paint = [&] {
        ClickRow(Sprites()->Tiles(), TileRow(kWoods));
        Click(At(4, 70));
        Key(Qt::Key_Escape);
        ASSERT_TRUE(app->Model().IsModified());
    };
    const QKeySequence save(Qt::CTRL | Qt::Key_S);
    paint();
    PressKeys(frame, save);
    EXPECT_FALSE(app->Model().IsModified());
    EXPECT_NE(ReadFile(folder / "Millbrook.zri"), demo);

    // Ctrl+Shift+S saves under a new name; after an edit Ctrl+S writes that file.
    prompts.ExpectSaveFile((folder / "Keyed").string());
    PressKeys(frame, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    ASSERT_EQ(Caption(), "Keyed - Tarnwick");
    fs::remove(folder / "Keyed.zri");
    app->View().SetModified(true);
    PressKeys(frame, save);
    EXPECT_FALSE(app->Model().IsModified());
    EXPECT_TRUE(fs::exists(folder / "Keyed.zri"));

    // Ctrl+O asks about an unsaved edit first; Ctrl+N stays as disabled as its command.
    paint();
    prompts.ExpectMessage("Do you wish to save?", IDCANCEL, "ZR Editor");
    PressKeys(frame, QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(prompts.Pending(), 0u);
    PressKeys(frame, QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_TRUE(app->Model().IsModified());
    EXPECT_EQ(Caption(), "Keyed - Tarnwick");
}

TEST_F(TarnwickFiles, SpriteRecordsSkippedOnOpenAreToldOnce)
{
    OpenDemo("files_skipped");
    const size_t count = AllSprites().size();
    // Two records the editor cannot place: a squad of a kind outside 1 to 4 and one of a template that does not
    // exist.
    std::vector<CSprite*> squads;
    for (CSprite* s : AllSprites())
        if (s->Kind() == kUnitSprite)
            squads.push_back(s);
    ASSERT_GE(squads.size(), 2u);
    squads[0]->m_Placement.Type = 7;
    squads[1]->m_Placement.Id = 499;
    ASSERT_TRUE(app->Model().SaveAs((folder / "Damaged.zri").string()));

    prompts.ExpectOpenFile((folder / "Damaged.zri").string()).ExpectMessage("2 sprite records of", IDOK, "Tarnwick");
    ASSERT_TRUE(Trigger(frame->FileMenu(), "&Open"));
    ASSERT_EQ(prompts.Messages().size(), 1u);
    const std::string text = prompts.Messages()[0].text;
    EXPECT_NE(text.find((folder / "Damaged.zri").string()), std::string::npos) << text;
    EXPECT_NE(text.find("\n1 names a template that does not exist"), std::string::npos) << text;
    EXPECT_NE(text.find("\n1 has a kind outside 1 to 4"), std::string::npos) << text;
    EXPECT_NE(text.find("Saving the scenario leaves them out for good."), std::string::npos) << text;
    EXPECT_EQ(AllSprites().size(), count - 2);
    // The demo itself has none to tell.
    Open(folder / "Millbrook.zri");
    EXPECT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(AllSprites().size(), count);
}

TEST_F(TarnwickFiles, EventsExportRemoveAndImportBack)
{
    OpenDemo("files_events");
    CZREventsData* events = app->World().GetScenario()->m_pEvents;
    ASSERT_NE(events, nullptr);
    const size_t count = events->m_lstEvents.size();
    ASSERT_GT(count, 0u);

    prompts.ExpectSaveFile((folder / "Out").string());
    ASSERT_TRUE(Trigger(frame->FileMenu(), "Export Events (as ZRE)"));
    ASSERT_TRUE(fs::exists(folder / "Out.zre"));
    prompts.ExpectSaveFile((folder / "Out").string());
    ASSERT_TRUE(Trigger(frame->FileMenu(), "&Export Events (as text)"));
    EXPECT_NE(ReadFile(folder / "Out.xml").find("<XML>"), std::string::npos);

    prompts.ExpectMessage("This procedure can't be reversed. Proceed?", IDNO, "Remove All Events");
    ASSERT_TRUE(Trigger(frame->FileMenu(), "&Remove All Events"));
    EXPECT_EQ(app->World().GetScenario()->m_pEvents->m_lstEvents.size(), count);
    prompts.ExpectMessage("Proceed?", IDYES, "Remove All Events")
        .ExpectMessage("Events were successfully removed.", IDOK, "Tarnwick");
    ASSERT_TRUE(Trigger(frame->FileMenu(), "&Remove All Events"));
    EXPECT_TRUE(app->World().GetScenario()->m_pEvents->m_lstEvents.empty());

    prompts.ExpectOpenFile((folder / "Out.zre").string()).ExpectMessage("Import OK", IDOK, "Tarnwick");
    ASSERT_TRUE(Trigger(frame->FileMenu(), "&Import Events"));
    EXPECT_EQ(app->World().GetScenario()->m_pEvents->m_lstEvents.size(), count);

    WriteFile(folder / "Bad.zre", "not an archive");
    app->View().SetModified(false);
    prompts.ExpectOpenFile((folder / "Bad.zre").string())
        .ExpectMessage("Could not import " + (folder / "Bad.zre").string(), IDOK, "Import Failed");
    ASSERT_TRUE(Trigger(frame->FileMenu(), "&Import Events"));
    EXPECT_FALSE(app->Model().IsModified());
    EXPECT_EQ(app->World().GetScenario()->m_pEvents->m_lstEvents.size(), count);
}

TEST_F(TarnwickFiles, AScenarioEditedInTheWindowsPlaysInTheGame)
{
    OpenDemo("files_end_to_end");
    ClickRow(Sprites()->Tiles(), TileRow(kWoods));
    Drag(At(2, 70), At(3, 70));
    Key(Qt::Key_Escape);
    ClickButton(Control<QAbstractButton>(1012));
    Click(At(5, 70));
    ClickButton(Control<QAbstractButton>(1012));
    ClickRow(Sprites()->Units(), 0);
    Click(At(3, 71));
    Key(Qt::Key_Escape);
    CSprite* placed = SpriteAt(kUnitSprite, 3, 71);
    ASSERT_NE(placed, nullptr);
    const int id = placed->m_Placement.ServiceId;
    const int x = placed->m_Placement.WorldX, y = placed->m_Placement.WorldY;
    SaveAs("Edited");
    fs::copy_file(folder / "Millbrook.zra", folder / "Edited.zra");
    app.reset();

    QFClassFactory::Instance().Register("CPathData", &::CPathData::CreateObject);
    // The game finds its sounds under the current folder, as when started in its data folder.
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    struct Back {
        fs::path path;
        ~Back() { fs::current_path(path); }
    } back{before};
    demo_game::CDemoGame run(folder);
    ASSERT_TRUE(run.LoadScenario("Edited.zri"));
    CGame& game = run.Game();
    EXPECT_EQ(game.m_pMap->GetTileIndex(70, 2), kWoods);
    EXPECT_EQ(game.m_pMap->GetTileIndex(70, 3), kWoods);
    EXPECT_TRUE(game.m_pPathData->GetCell(70, 5)->IsSubTile());
    for (int step = 0; step < 30 * 10; ++step)
        run.Step();
    const CSquad* squad = nullptr;
    for (const CSquad* s : game.m_pSquadGame->Scenario()->Units())
        if (s->m_pSprite && s->m_pSprite->m_Placement.ServiceId == id && s->AgencyKind() == 0)
            squad = s;
    ASSERT_NE(squad, nullptr);
    EXPECT_EQ(static_cast<int>(squad->m_fX), x);
    EXPECT_EQ(static_cast<int>(squad->m_fY), y);
    EXPECT_GE(game.m_pRuntime->GetCurrentTime(), 940);
    tacmap::RegisterTarnwickClasses();
}

} // namespace
