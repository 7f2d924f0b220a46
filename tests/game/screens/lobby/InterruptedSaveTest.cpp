// A scenario whose save a crash cut short, in the game's own folder: the lobby finishes or undoes the save, says so
// in the editors' words, and plays the scenario whole; one that can be neither is not offered, and refused with why.
#include "FrontEndFixture.h"
#include "tests/game/app/CutSave.h"

#include "core/util/InterruptedSaves.h"

namespace {

namespace fs = std::filesystem;
using cutsave::ELeft;

class InterruptedSaveTest : public FrontEndFixture {
protected:
    // The boxes titled "Interrupted Save" since the last clear.
    static std::vector<std::string> Told()
    {
        std::vector<std::string> texts;
        for (const platform::MessageRecord& m : platform::RecordedMessages())
            if (m.title == kInterruptedSaveTitle)
                texts.push_back(m.text);
        return texts;
    }
    static bool Lists(const std::vector<std::string>& list, const std::string& name)
    {
        return std::find(list.begin(), list.end(), name) != list.end();
    }
    // A fresh copy of the demo data with a game at the lobby over it.
    void Fresh()
    {
        m_game.reset();
        fs::remove_all(m_dir);
        fs::copy(demo_game::DemoData(), m_dir, fs::copy_options::recursive);
        Restart();
        platform::ClearRecordedMessages();
    }
    void ChooseNewScenario()
    {
        Click(Lobby().m_rcReset);
        ClickButton(0);
        ClickButton(2);
    }
};

// A save that can be finished or undone is, before the list is shown: the box says which in the editors' words, the
// scenario is listed, and single play of it loads all new or all old files, the journal gone.
TEST_F(InterruptedSaveTest, ACutSaveIsFinishedOrUndoneAndTheScenarioPlaysWhole)
{
    const struct {
        ELeft left;
        const char* which;
        const char* words;
    } cases[] = {{ELeft::Finishable, "new", "It has now been finished"},
                 {ELeft::Undoable, "old", "It has been undone"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        Fresh();
        cutsave::CCutSave save(demo_game::DemoData(), "Alder");
        ASSERT_TRUE(save.MakeIn(m_dir, c.left));
        ASSERT_EQ(save.Which(m_dir), "mixed");

        ChooseNewScenario();
        const std::vector<std::string> told = Told();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(c.words), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("Alder.csv"), std::string::npos) << told[0];
        EXPECT_EQ(save.Which(m_dir), c.which);
        EXPECT_FALSE(cutsave::HasJournal(m_dir));
        ASSERT_TRUE(Lists(Lobby().m_aList, "Alder"));

        Lobby().m_nSelected = 0; // "Alder" sorts first
        ASSERT_EQ(Lobby().GetSelectedName(), "Alder");
        Click(Lobby().m_rcNext);
        EXPECT_TRUE(Game().m_uMode & kModeBriefing) << Lobby().m_strNotice;
        EXPECT_TRUE(Game().m_pMap && Game().m_pScenario);
        EXPECT_EQ(Game().m_strScenarioName, "Alder.zri");
        EXPECT_EQ(save.Which(m_dir), c.which);
        EXPECT_EQ(Told().size(), 1u);
    }
}

// A save that can be neither finished nor undone (an old file it kept is gone, or its journal is damaged): the box
// says why, once; the scenario is left out of the list with a word on the status line, a load of it by name is
// refused with the reason, and nothing in the folder is touched.
TEST_F(InterruptedSaveTest, ACutSaveThatCannotBeRecoveredKeepsItsScenarioOut)
{
    const struct {
        ELeft left;
        const char* what;
        const char* reason;
    } cases[] = {{ELeft::Stuck, "an old file gone", "Alder.csv is no longer there"},
                 {ELeft::Damaged, "a damaged journal", "the note is damaged"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        cutsave::CCutSave save(demo_game::DemoData(), "Alder");
        ASSERT_TRUE(save.MakeIn(m_dir, c.left));
        const std::vector<std::string> before = save.Now(m_dir);

        ChooseNewScenario();
        std::vector<std::string> told = Told();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(c.reason), std::string::npos) << told[0];
        EXPECT_FALSE(Lists(Lobby().m_aList, "Alder"));
        EXPECT_TRUE(Lists(Lobby().m_aList, "Millbrook"));
        EXPECT_NE(Lobby().m_strNotice.find("1 scenario is left out"), std::string::npos) << Lobby().m_strNotice;
        // Listed again: left out again, not told again.
        ChooseNewScenario();
        EXPECT_FALSE(Lists(Lobby().m_aList, "Alder"));
        EXPECT_EQ(Told().size(), 1u);

        // Asked for by name (as a quick start or a saved game may): refused, the box naming the file and why.
        platform::ClearRecordedMessages();
        Game().m_strScenarioName = "Alder.zri";
        EXPECT_FALSE(Game().LoadScenario());
        EXPECT_FALSE(Game().m_pMap);
        const std::vector<platform::MessageRecord> boxes = platform::RecordedMessages();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().title, "Failed to load the scenario.");
        EXPECT_NE(boxes.back().text.find("Alder"), std::string::npos) << boxes.back().text;
        EXPECT_NE(boxes.back().text.find(c.reason), std::string::npos) << boxes.back().text;
        EXPECT_EQ(save.Now(m_dir), before);
        EXPECT_TRUE(cutsave::HasJournal(m_dir));

        // The demo's own scenario beside it plays.
        Game().m_strScenarioName = "Millbrook.zri";
        EXPECT_TRUE(Game().LoadScenario());
    }
}

// A game saved while the files of its scenario are left mixed by a cut save that cannot be recovered: the save,
// which copies them, is refused with the reason, and no saved game is made.
TEST_F(InterruptedSaveTest, AGameIsNotSavedWithAMixedScenario)
{
    Fresh();
    cutsave::CCutSave save(demo_game::DemoData(), "Alder");
    ASSERT_TRUE(save.MakeIn(m_dir, ELeft::Finishable));
    Game().m_strScenarioName = "Alder.zri";
    ASSERT_TRUE(Game().LoadScenario());
    ASSERT_TRUE(Game().SaveGame("Before"));

    ASSERT_TRUE(save.MakeIn(m_dir, ELeft::Stuck));
    std::vector<std::string> lines;
    Game().m_fnLogObserver = [&lines](const std::string& line) { lines.push_back(line); };
    EXPECT_FALSE(Game().SaveGame("After"));
    EXPECT_FALSE(fs::exists(m_dir / "Saves" / "After"));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("left mixed by a save that was cut short"), std::string::npos) << lines.back();
    EXPECT_EQ(Told().size(), 2u);
    // The save made before holds the whole scenario and loads.
    EXPECT_EQ(save.Which(m_dir / "Saves" / "Before"), "new");
}

// A cut save of another area map named after the map picture the demo shares (so it saved that picture too), left so
// that it can be neither finished nor undone (its journal written as the writer writes it): the demo scenario, whose
// area map shows that picture, is refused when it is loaded, the box naming the picture and why.
TEST_F(InterruptedSaveTest, AScenarioWhosePictureACutSaveLeftIsRefusedWhenLoaded)
{
    Fresh();
    const fs::path picture = m_dir / "Maps" / "Millbrook_Area.bmp";
    ASSERT_TRUE(fs::exists(picture));
    platform::SGroupJournal journal;
    platform::SGroupJournal::Entry shown; // in place, its old file gone
    shown.target = "Maps/Millbrook_Area.bmp";
    shown.temporary = "Millbrook_Area.bmp.~1-1.tmp";
    shown.old = "Millbrook_Area.bmp.~1-2.tmp";
    ASSERT_TRUE(platform::FingerprintFile(picture.string(), &shown.size, &shown.hash));
    platform::SGroupJournal::Entry map; // its new file gone
    map.target = "Millbrook_Area.zra";
    map.temporary = "Millbrook_Area.zra.~1-3.tmp";
    map.size = 1;
    journal.entries = {shown, map};
    cutsave::Write(m_dir / ("Millbrook_Area.zra.~" + std::to_string(::getpid()) + "-900.journal"),
                   platform::EncodeGroupJournal(journal));

    ChooseNewScenario();
    EXPECT_EQ(Told().size(), 1u);
    ASSERT_TRUE(Lists(Lobby().m_aList, "Millbrook"));
    platform::ClearRecordedMessages();
    Click(Lobby().m_rcNext);
    EXPECT_TRUE(Game().m_uMode & kModeLobby);
    EXPECT_FALSE(Game().m_pMap);
    const std::vector<platform::MessageRecord> boxes = platform::RecordedMessages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, "Failed to load the scenario.");
    EXPECT_NE(boxes.back().text.find("Millbrook_Area.bmp cannot be played as it is now"), std::string::npos)
        << boxes.back().text;
    EXPECT_NE(boxes.back().text.find("Millbrook_Area.bmp is no longer there"), std::string::npos) << boxes.back().text;
}

} // namespace
