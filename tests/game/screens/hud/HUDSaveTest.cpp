// The save dialog over the demo scenario: the list of saved games, picking, typing, saving and closing.
#include "game/app/GameMessages.h"
#include "game/app/SavedGame.h"
#include "core/display/CDisplay.h"
#include "core/util/ByteStream.h"
#include "platform/system/FileLayer.h"
#include "platform/system/SafeWrite.h"
#include "tests/game/screens/hud/HUDFixture.h"
#include "tests/support/DisplayFixtures.h"

#include <algorithm>
#include <cerrno>

namespace {

namespace fs = std::filesystem;

// Points in the demo's save dialog (panel at 250, 200).
constexpr int kNameX = 300, kNameY = 257;
constexpr int kPrevX = 537, kPrevY = 250;
constexpr int kNextX = 537, kNextY = 272;
constexpr int kSaveX = 360, kSaveY = 316;
constexpr int kCancelX = 475, kCancelY = 316;

class HUDSaveTest : public HUDFixture {
public:
    fs::path Saves() { return m_dir / "Saves"; }
    // Save folders as the game writes them: a "SaveData.zrd" with a whole header.
    void MakeSaves(std::initializer_list<const char*> names)
    {
        CByteWriter header;
        WriteSaveHeader(header, {"1.0", "Millbrook.zri", 930});
        for (const char* n : names) {
            fs::create_directories(Saves() / n);
            std::ofstream(Saves() / n / "SaveData.zrd", std::ios::binary)
                .write(reinterpret_cast<const char*>(header.Bytes()), static_cast<std::streamsize>(header.Size()));
        }
    }
    std::vector<std::string> Entries()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Saves()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // What the game told, line by line as it was added.
    std::string Told() const { return *m_pTold; }
    void Listen()
    {
        m_pTold->clear();
        Game().m_fnLogObserver = [told = m_pTold](const std::string& line) { *told += line + "\n"; };
    }
    std::shared_ptr<std::string> m_pTold = std::make_shared<std::string>();
    void Type(const std::string& text)
    {
        for (char c : text)
            Hud().OnSaveDialogChar(static_cast<unsigned char>(c));
    }
    void ClickAt(int x, int y) { Hud().OnSaveDialogMouse(x, y, 1); }
    // Enter, then Save, on the name the field shows: both refused with sound 2, the dialog open.
    void ExpectSaveRefused()
    {
        Sounds().clear();
        Hud().OnSaveDialogChar(13);
        EXPECT_TRUE(Hud().m_bSaveOpen);
        ClickAt(kSaveX, kSaveY);
        EXPECT_TRUE(Hud().m_bSaveOpen);
        EXPECT_EQ(Sounds(), (std::vector<int>{2, 2}));
    }
    const std::string& Selected() { return Hud().m_aSaveNames[Hud().m_nSaveSelected]; }
};

TEST_F(HUDSaveTest, OpeningListsFoldersWithoutExtensionAndPauses)
{
    MakeSaves({"Alpha", "Bravo", "Charlie", "Old.bak", "Charlie.saving"});
    // What the lobby does not list as a save is not listed here either: a file, a folder without a saved game.
    std::ofstream(Saves() / "Notiz") << "a note";
    fs::create_directories(Saves() / "Fotos");
    EXPECT_FALSE(Hud().OnSaveDialogMouse(kSaveX, kSaveY, 0)); // closed
    Hud().OpenSaveDialog();
    EXPECT_TRUE(Hud().m_bSaveOpen);
    EXPECT_TRUE(Game().m_uMode & kModeSaving);
    EXPECT_TRUE(Game().m_uMode & kModePaused);
    EXPECT_EQ(CountPosts(kGmSaveBegin), 1);
    ASSERT_EQ(Hud().m_nSaveCount, 3);
    EXPECT_EQ(Hud().m_aSaveNames[0], "Alpha");
    EXPECT_EQ(Hud().m_aSaveNames[2], "Charlie");
    // Next from the third wraps to the first; Previous from the first to the third.
    ClickAt(kNextX, kNextY);
    ClickAt(kNextX, kNextY);
    EXPECT_EQ(Selected(), "Charlie");
    ClickAt(kNextX, kNextY);
    EXPECT_EQ(Selected(), "Alpha");
    ClickAt(kPrevX, kPrevY);
    EXPECT_EQ(Selected(), "Charlie");
    // Cancel closes without saving and resumes.
    ClickAt(kCancelX, kCancelY);
    EXPECT_FALSE(Hud().m_bSaveOpen);
    EXPECT_FALSE(Game().m_uMode & (kModeSaving | kModePaused));
    EXPECT_EQ(CountPosts(kGmSaveEnd), 1);
}

TEST_F(HUDSaveTest, TypedNameIsSavedAndRememberedAcrossOpenings)
{
    MakeSaves({"Alpha"});
    Hud().OpenSaveDialog();
    ClickAt(kNameX, kNameY);
    EXPECT_EQ(Hud().m_nSaveSelected, HUD::kTypingSlot);
    Type("Noon");
    Type("x");
    Hud().OnSaveDialogChar(8); // backspace
    EXPECT_EQ(Selected(), "Noon");
    ClickAt(kSaveX, kSaveY);
    EXPECT_FALSE(Hud().m_bSaveOpen);
    EXPECT_TRUE(fs::exists(Saves() / "Noon" / "SaveData.zrd"));
    EXPECT_EQ(CountPosts(kGmSaveEnd), 1);
    // Opening again selects the slot saved to ("Noon" is second in the list).
    Hud().OpenSaveDialog();
    EXPECT_EQ(Hud().m_nSaveCount, 2);
    EXPECT_EQ(Selected(), "Noon");
    // Enter saves the selected name again.
    Hud().OnSaveDialogChar(13);
    EXPECT_FALSE(Hud().m_bSaveOpen);
    EXPECT_EQ(CountPosts(kGmSaveEnd), 2);
}

// What is typed shows in the field from the first key; the arrows leave the typed name for the listed ones; the
// confirmation is a system line, not a line said by the player.
TEST_F(HUDSaveTest, TypingShowsInTheFieldFromTheFirstKey)
{
    MakeSaves({"Alpha", "Bravo"});
    Hud().OpenSaveDialog();
    EXPECT_EQ(Selected(), "Alpha");
    Type("Drill");
    EXPECT_EQ(Hud().m_nSaveSelected, HUD::kTypingSlot);
    EXPECT_EQ(Selected(), "Drill");
    Game().Draw();
    EXPECT_TRUE(fixtures::SaveSurfaceBmp(*Game().m_pDisplay->GetBackBuffer()->GetPixels(), "hud_save_typed.bmp"));
    ClickAt(kPrevX, kPrevY);
    EXPECT_EQ(Selected(), "Bravo");
    Type("x"); // a new name, not "Drillx"
    EXPECT_EQ(Selected(), "x");
    ClickAt(kNextX, kNextY);
    EXPECT_EQ(Selected(), "Alpha");
    Type("Drill1");
    Hud().OnSaveDialogChar(13);
    EXPECT_TRUE(fs::exists(Saves() / "Drill1" / "SaveData.zrd"));
    // The confirmation's wrapped lines, joined.
    const auto& lines = Game().m_log.m_messages.aLines;
    const int32_t number = lines.back().nMessage;
    std::string said;
    for (const CLogLine& line : lines)
        if (line.nMessage == number)
            said += line.strText + " ";
    EXPECT_NE(said.find("The game was saved as \"Drill1\"."), std::string::npos) << said;
    EXPECT_EQ(said.find(Game().GetLocalPlayerName()), std::string::npos) << said;
    EXPECT_EQ(lines.back().nKind, kMsgEvent);
}

TEST_F(HUDSaveTest, EmptyNamesAndRefusedCharacters)
{
    Hud().OpenSaveDialog();
    // The name field clicked and Enter at once: nothing to save.
    ClickAt(kNameX, kNameY);
    ExpectSaveRefused();
    // The folder-name characters are refused; so is a 49th character.
    for (char c : std::string("\"*./:<>?\\")) {
        Sounds().clear();
        Hud().OnSaveDialogChar(static_cast<unsigned char>(c));
        EXPECT_EQ(Sounds(), std::vector<int>{2}) << c;
    }
    EXPECT_EQ(Selected(), "");
    Type(std::string(48, 'a'));
    EXPECT_EQ(Selected().size(), 48u);
    Sounds().clear();
    Hud().OnSaveDialogChar('b');
    EXPECT_EQ(Selected().size(), 48u);
    EXPECT_EQ(Sounds(), std::vector<int>{2});
    Hud().OnSaveDialogChar(9); // tab is ignored
    EXPECT_EQ(Selected().size(), 48u);
    // Escape closes.
    Hud().OnSaveDialogChar(27);
    EXPECT_FALSE(Hud().m_bSaveOpen);
    EXPECT_EQ(Hud().m_nSaveHighlight, 5);
}

// A name typed with letters past ASCII becomes a folder whose UTF-8 name other programs show as typed, and is
// listed again as the game shows it; a name typed in other letter case picks the save of that name; a folder an
// earlier version named in Windows-1252 is listed by its letters and saved over in place.
TEST_F(HUDSaveTest, NamesAreKeptAsTypedWhateverTheirLettersOrCase)
{
    MakeSaves({"Alpha", "\xC4rger"}); // "Ärger", as an earlier version wrote the folder's name
    Hud().OpenSaveDialog();
    ASSERT_EQ(Hud().m_nSaveCount, 2);
    Type("\xDC"
         "bung Gr\xF6\xDF"
         "e \x80"); // "Übung Größe €" in the game's text
    EXPECT_EQ(Selected(), "\xDC"
                          "bung Gr\xF6\xDF"
                          "e \x80");
    Hud().OnSaveDialogChar(13);
    EXPECT_TRUE(fs::exists(Saves() /
                           "\xC3\x9C"
                           "bung Gr\xC3\xB6\xC3\x9F"
                           "e \xE2\x82\xAC" /
                           "SaveData.zrd"));
    const auto& lines = Game().m_log.m_messages.aLines;
    std::string said;
    for (const CLogLine& line : lines)
        if (line.nMessage == lines.back().nMessage)
            said += line.strText + " ";
    EXPECT_NE(said.find("saved as \"\xDC"
                        "bung Gr\xF6\xDF"
                        "e \x80\"."),
              std::string::npos)
        << said;

    // In other case: the listed save is picked, and replaced in place.
    Hud().OpenSaveDialog();
    ASSERT_EQ(Hud().m_nSaveCount, 3);
    Type("alpha");
    Hud().OnSaveDialogChar(13);
    EXPECT_TRUE(fs::exists(Saves() / "Alpha" / "SaveData.zrd"));
    EXPECT_FALSE(fs::exists(Saves() / "alpha"));
    Hud().OpenSaveDialog();
    EXPECT_EQ(Hud().m_nSaveCount, 3);
    Type("\xE4rger"); // "ärger": the earlier version's folder
    Hud().OnSaveDialogChar(13);
    EXPECT_TRUE(fs::exists(Saves() / "\xC4rger" / "SaveData.zrd"));
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(Saves()))
        folders.push_back(entry.path().filename().string());
    EXPECT_EQ(folders.size(), 3u);

    // Bytes the code page leaves undefined, and control characters, are refused.
    Hud().OpenSaveDialog();
    for (unsigned char c : {0x81, 0x8D, 0x7F, 0x01}) {
        Sounds().clear();
        Hud().OnSaveDialogChar(c);
        EXPECT_EQ(Sounds(), std::vector<int>{2}) << int(c);
    }
}

// Opening again selects the save last made by its name: a name saved between two listed ones moves them down
// the sorted list, and Enter must not save over the one that took its slot.
TEST_F(HUDSaveTest, OpeningAgainSelectsTheSaveLastMadeWhereverTheListPutsIt)
{
    MakeSaves({"Alpha", "Charlie"});
    Hud().OpenSaveDialog();
    Type("Bravo");
    Hud().OnSaveDialogChar(13);
    ASSERT_TRUE(fs::exists(Saves() / "Bravo" / "SaveData.zrd"));
    Hud().OpenSaveDialog();
    EXPECT_EQ(Selected(), "Bravo");
    fs::remove_all(Saves() / "Bravo");
    Hud().OpenSaveDialog();
    EXPECT_EQ(Selected(), "Alpha"); // gone: the first, not the one that took its slot
}

TEST_F(HUDSaveTest, HoverHighlightsWithASound)
{
    Hud().OpenSaveDialog();
    Sounds().clear();
    Hud().OnSaveDialogMouse(kSaveX, kSaveY, 0);
    Hud().OnSaveDialogMouse(kSaveX + 1, kSaveY, 0);
    EXPECT_EQ(Hud().m_nSaveHighlight, 4);
    Hud().OnSaveDialogMouse(kCancelX, kCancelY, 0);
    EXPECT_EQ(Hud().m_nSaveHighlight, 5);
    EXPECT_EQ(Sounds(), (std::vector<int>{1, 1}));
    Hud().OnSaveDialogMouse(260, 210, 0);
    EXPECT_EQ(Hud().m_nSaveHighlight, 0);
    Hud().OnSaveDialogMouse(20, 20, 0); // outside the panel
    EXPECT_EQ(Hud().m_nSaveHighlight, 0);
}

// A save that fails at its very end (the state file not forced onto the disk, or the finished folder not put in
// place) is told, not reported as saved, leaves no folder, and is not the one offered on the next opening.
TEST_F(HUDSaveTest, ASaveThatFailsAtTheEndIsToldAndLeavesNoFolder)
{
    MakeSaves({"Alpha", "Bravo"});
    Hud().OpenSaveDialog();
    ClickAt(kNextX, kNextY);
    ClickAt(kSaveX, kSaveY); // Bravo saved: the one to offer again
    std::string told;
    Game().m_fnLogObserver = [&told](const std::string& line) { told += line + "\n"; };
    const std::string scratch = (Saves() / ("Noon.~" + std::to_string(platform::ProcessId()) + ".saving")).string();
    for (const std::string& failing : {"sync " + scratch + "/SaveData.zrd.~", "rename " + scratch + " "}) {
        SCOPED_TRACE(failing);
        told.clear();
        Hud().OpenSaveDialog();
        Type("Noon");
        platform::CRecordingFileLayer layer;
        layer.FailCallsStartingWith(failing, ENOSPC);
        {
            platform::CFileLayerScope scope(layer);
            Hud().OnSaveDialogChar(13);
        }
        EXPECT_FALSE(Hud().m_bSaveOpen);
        EXPECT_NE(told.find("The game could not be saved: "), std::string::npos) << told;
        EXPECT_EQ(told.find("was saved"), std::string::npos) << told;
        std::vector<std::string> folders;
        for (const auto& entry : fs::directory_iterator(Saves()))
            folders.push_back(entry.path().filename().string());
        std::sort(folders.begin(), folders.end());
        EXPECT_EQ(folders, (std::vector<std::string>{"Alpha", "Bravo"}));
        Hud().OpenSaveDialog();
        EXPECT_EQ(Selected(), "Bravo");
        ClickAt(kCancelX, kCancelY);
    }
    Game().m_fnLogObserver = nullptr;
}

// A name of only spaces is refused as an empty one is, and the player is told why; spaces around a typed name are
// no part of it.
TEST_F(HUDSaveTest, ANameOfOnlySpacesIsRefusedAndSpacesAroundANameAreDropped)
{
    MakeSaves({"Noon"});
    Hud().OpenSaveDialog();
    Listen();
    const std::string refused = "The game could not be saved: a saved game's name cannot be only spaces.\n";
    for (const std::string& blank : {std::string(" "), std::string("   "), std::string(" \xA0 ")}) {
        SCOPED_TRACE(blank.size());
        ClickAt(kNameX, kNameY); // a new name
        Type(blank);
        Listen();
        ExpectSaveRefused();
        EXPECT_EQ(Told(), refused + refused);
        EXPECT_EQ(Entries(), std::vector<std::string>{"Noon"});
    }
    Game().Draw(); // the reason in the message panel beside the open dialog
    EXPECT_TRUE(fixtures::SaveSurfaceBmp(*Game().m_pDisplay->GetBackBuffer()->GetPixels(), "hud_save_blank.bmp"));
    Listen();
    // "  Noon  " is the listed "Noon", saved in place; " Dusk Drill " becomes "Dusk Drill".
    ClickAt(kNameX, kNameY);
    Type("  Noon  ");
    Hud().OnSaveDialogChar(13);
    EXPECT_FALSE(Hud().m_bSaveOpen);
    Hud().OpenSaveDialog();
    Type(" Dusk Drill ");
    ClickAt(kSaveX, kSaveY);
    EXPECT_FALSE(Hud().m_bSaveOpen);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Dusk Drill", "Noon"}));
    EXPECT_NE(Told().find("The game was saved as \"Dusk Drill\"."), std::string::npos) << Told();
    Game().m_fnLogObserver = nullptr;
}

// The name the field shows is the one saved: a name typed, then left for a listed save by the arrows, is not.
TEST_F(HUDSaveTest, TheNameShownIsTheNameSaved)
{
    MakeSaves({"Alpha", "Bravo"});
    Hud().OpenSaveDialog();
    Type("Drill");
    ClickAt(kPrevX, kPrevY);
    ASSERT_EQ(Selected(), "Bravo");
    const std::string before = demo_game::ReadFileText(Saves() / "Bravo" / "SaveData.zrd");
    ClickAt(kSaveX, kSaveY);
    EXPECT_FALSE(Hud().m_bSaveOpen);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_NE(demo_game::ReadFileText(Saves() / "Bravo" / "SaveData.zrd"), before);
}

// Saving on a name that a file or a folder of the player's holds is refused with the reason: nothing of theirs is
// moved aside or removed, and the dialog offers it no more than the lobby does.
TEST_F(HUDSaveTest, ANameHeldByWhatIsNoSaveIsRefusedAndKept)
{
    std::ofstream(Saves() / "Notiz") << "a note";
    fs::create_directories(Saves() / "Fotos");
    std::ofstream(Saves() / "Fotos" / "a.jpg") << "a photo";
    for (const char* name : {"Notiz", "fotos"}) {
        SCOPED_TRACE(name);
        Hud().OpenSaveDialog();
        EXPECT_EQ(Hud().m_nSaveCount, 0);
        Listen();
        Type(name);
        Hud().OnSaveDialogChar(13);
        EXPECT_FALSE(Hud().m_bSaveOpen);
        EXPECT_NE(Told().find("The game could not be saved: \""), std::string::npos) << Told();
        EXPECT_NE(Told().find("\" in the Saves folder is not a saved game and is kept; choose another name."),
                  std::string::npos)
            << Told();
        EXPECT_EQ(Told().find("was saved"), std::string::npos) << Told();
        EXPECT_EQ(Entries(), (std::vector<std::string>{"Fotos", "Notiz"}));
    }
    EXPECT_EQ(demo_game::ReadFileText(Saves() / "Notiz"), "a note");
    EXPECT_EQ(demo_game::ReadFileText(Saves() / "Fotos" / "a.jpg"), "a photo");
    Game().m_fnLogObserver = nullptr;
}

TEST_F(HUDSaveTest, ThroughTheGame)
{
    // Options item 2 from the bar, a typed name, Enter: the game is saved and running again.
    Move(HudPoints::kOptionsX, HudPoints::kOptionsY);
    Press(HudPoints::kOptionsX, HudPoints::kOptionsY, 1);
    ASSERT_TRUE(ChooseMenuValue(2));
    ASSERT_TRUE(Hud().m_bSaveOpen);
    Press(kNameX, kNameY, 1);
    // Keys while naming are the dialog's: Escape's key-down does not ask to exit.
    Game().OnKeyDown(kVkEscape, 0);
    EXPECT_FALSE(Game().m_pMessageBox->m_bShown);
    EXPECT_TRUE(Hud().m_bSaveOpen);
    for (char c : std::string("Dusk"))
        Game().OnChar(static_cast<unsigned char>(c));
    Game().OnChar(13);
    EXPECT_FALSE(Hud().m_bSaveOpen);
    EXPECT_TRUE(fs::exists(Saves() / "Dusk" / "SaveData.zrd"));
    EXPECT_FALSE(Game().m_uMode & (kModeSaving | kModePaused));
}

} // namespace
