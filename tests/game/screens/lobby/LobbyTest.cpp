// The lobby driven by mouse and keys over the demo data: page states, entries, quick starts, refusals, and
// single play of a new scenario and of a saved game end to end.
#include "FrontEndFixture.h"

#include "core/display/CDisplay.h"
#include "core/util/ByteStream.h"
#include "game/app/SavedGame.h"
#include "game/screens/briefing/BriefingIF.h"
#include "game/screens/hud/HUD.h"
#include "net/session/NetGameSession.h"
#include "platform/system/FileLayer.h"
#include "tests/support/DisplayFixtures.h"

#include <algorithm>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Key codes handed to Game().OnKeyDown for the three quick starts the tests below exercise: kF7
// starts single play, kF4 hosts and kF6 joins as a client.
constexpr uint32_t kF4 = 0x73, kF6 = 0x75, kF7 = 0x76;

// Lobby tests run on FrontEndFixture's game and lobby. The only step added here is EnterPlay,
// which several tests use to carry a started scenario through to running play.
class LobbyTest : public FrontEndFixture {
protected:
    // From the briefing (which the start click may already have passed) into play.
    void EnterPlay()
    {
        // Without a HUD the game must still be in the briefing, so StartScenario is called to move
        // it into play. If the start click already reached play, the branch is skipped and
        // StartScenario is not called a second time.
        if (!Game().m_pHUD) {
            ASSERT_TRUE(Game().m_uMode & kModeBriefing);
            ASSERT_TRUE(Game().StartScenario());
        }
        // Both paths must end the same way: a HUD exists and the running mode bit is set.
        EXPECT_TRUE(Game().m_pHUD);
        EXPECT_TRUE(Game().m_uMode & kModeRunning);
    }
};

// A fresh lobby opens on page state 0 with nothing chosen and no message box raised while its data
// loaded.
TEST_F(LobbyTest, StartsWithSingleAndNetworkEnabledAndEveryPartOnScreen)
{
    MPlayIF& lobby = Lobby();
    EXPECT_TRUE(lobby.m_bShown);
    EXPECT_EQ(lobby.m_nPageState, 0);
    // The mask must match exactly: the single and network buttons plus bit 4, the name box's label
    // (see TheFirstPageTakesTheNameUnderItsLabel). Any further enabled button fails the test.
    EXPECT_EQ(lobby.m_uEnabled, MPlayIF::Bit(0) | MPlayIF::Bit(1) | MPlayIF::Bit(4));
    // Every button rectangle is checked, enabled or not, so a button shown on a later page still
    // needs a size and a place on screen.
    for (const CScreenRect& rc : lobby.m_rcButtons)
        EXPECT_TRUE(rc.width > 0 && rc.Fits());
    for (const CScreenRect* rc : {&lobby.m_rcName, &lobby.m_rcAddress, &lobby.m_rcList, &lobby.m_rcStatus,
                                  &lobby.m_rcNext, &lobby.m_rcExit, &lobby.m_rcReset})
        EXPECT_TRUE(rc->width > 0 && rc->Fits());
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

// The single-play path by mouse runs button 0, then button 2 for a new scenario, then Next, ending
// in the briefing and then play.
TEST_F(LobbyTest, SinglePlayOfANewScenarioByMouseReachesTheBriefingAndPlay)
{
    ClickButton(0);
    EXPECT_EQ(Lobby().m_nPageState, 1);
    // Masking with bits 1 to 3 checks only those three bits: the new-scenario and saved-game
    // buttons are on and the network button is off.
    EXPECT_EQ(Lobby().m_uEnabled & (MPlayIF::Bit(1) | MPlayIF::Bit(2) | MPlayIF::Bit(3)),
              MPlayIF::Bit(2) | MPlayIF::Bit(3));
    ClickButton(2);
    EXPECT_EQ(Lobby().m_nPageState, 5);
    // The demo data holds one scenario, listed without its extension. Choosing it gives ".zri"
    // back in m_strChosenName.
    EXPECT_EQ(Lobby().m_aList, std::vector<std::string>{"Millbrook"});
    EXPECT_EQ(Lobby().GetSelectedName(), "Millbrook");
    Type("Chief");
    EXPECT_EQ(Lobby().m_strPlayerName, "Chief");
    Click(Lobby().m_rcNext);
    EXPECT_EQ(Lobby().m_strChosenName, "Millbrook.zri");
    EXPECT_TRUE(Game().m_uMode & kModeSingle);
    EXPECT_FALSE(Game().m_uMode & kModeLobby);
    EXPECT_FALSE(Lobby().m_bShown);
    ASSERT_TRUE(Game().m_pMap);
    EXPECT_EQ(Game().m_strScenarioName, "Millbrook.zri");
    // Only the last five characters are compared, so the local player name must end in the typed
    // "Chief"; anything the game puts before it is not checked.
    EXPECT_EQ(Game().GetLocalPlayerName().substr(Game().GetLocalPlayerName().size() - 5), "Chief");
    EnterPlay();
}

// The saved-game path first plays and saves a game, restarts the program, then picks the save
// through button 3.
TEST_F(LobbyTest, SinglePlayOfASavedGameByMouseRestoresIt)
{
    // A game is played and saved, then a new program picks the save from the lobby's list.
    ClickButton(0);
    ClickButton(2);
    Click(Lobby().m_rcNext);
    EnterPlay();
    ASSERT_TRUE(Game().SaveGame("Morning Drill"));
    Restart();
    ClickButton(0);
    ClickButton(3);
    EXPECT_TRUE(Game().m_uMode & kModeFromSave);
    EXPECT_EQ(Lobby().m_aList, std::vector<std::string>{"Morning Drill"});
    // Once saved games are chosen, the new-scenario button is off, so the two list kinds cannot
    // both be picked.
    EXPECT_FALSE(Lobby().m_uEnabled & MPlayIF::Bit(2));
    Click(Lobby().m_rcNext);
    EXPECT_EQ(Lobby().m_strChosenName, "Morning Drill");
    EXPECT_EQ(Game().m_strSavedGameName, "Morning Drill");
    ASSERT_TRUE(Game().m_pMap);
    // A restored game takes its scenario from inside the save's own folder, not from the data
    // folder's copy.
    EXPECT_NE(Game().m_strScenarioName.find("Saves/Morning Drill/"), std::string::npos);
    EnterPlay();
    // The from-save flag lasts only until play begins.
    EXPECT_FALSE(Game().m_uMode & kModeFromSave);
}

TEST_F(LobbyTest, ABrokenScenarioOrSaveLeavesTheLobbyWithTheReason)
{
    // Overwriting the demo scenario with plain text makes its load fail after the lobby has
    // already listed it.
    std::ofstream(m_dir / "Millbrook.zri", std::ios::binary | std::ios::trunc) << "not an archive";
    ClickButton(0);
    ClickButton(2);
    Click(Lobby().m_rcNext);
    EXPECT_TRUE(Game().m_uMode & kModeLobby);
    EXPECT_FALSE(Game().m_pMap);
    EXPECT_TRUE(Lobby().m_bNoticeShown);
    EXPECT_EQ(Lobby().m_strNotice, "The game could not be loaded.");

    // A state file whose header reads, written by a later version.
    fs::create_directories(m_dir / "Saves" / "Broken");
    CByteWriter header;
    // Version "9.9" gives a header that reads cleanly but belongs to a later version. The load
    // must refuse it with a notice that names the save.
    ASSERT_TRUE(WriteSaveHeader(header, {"9.9", "Millbrook.zri", 930}));
    std::ofstream(m_dir / "Saves" / "Broken" / "SaveData.zrd", std::ios::binary)
        << std::string(header.Data().begin(), header.Data().end());
    // Reset returns to page 0 so buttons 0 and 3 can be clicked again after the failed scenario.
    Click(Lobby().m_rcReset);
    ClickButton(0);
    ClickButton(3);
    ASSERT_EQ(Lobby().m_aList, std::vector<std::string>{"Broken"});
    Click(Lobby().m_rcNext);
    EXPECT_TRUE(Game().m_uMode & kModeLobby);
    // Passes if the save was not taken up as one being restored, or if no map was loaded from it.
    EXPECT_FALSE(Game().m_uMode & kModeFromSave && Game().m_pMap);
    EXPECT_NE(Lobby().m_strNotice.find("The saved game \"Broken\" cannot be loaded"), std::string::npos);
}

TEST_F(LobbyTest, NextWithAnEmptyListSaysSoAndStays)
{
    ClickButton(0);
    ClickButton(3); // no saves yet
    Click(Lobby().m_rcNext);
    EXPECT_EQ(Lobby().m_strNotice, "*** No Saved Games Available ****");
    EXPECT_TRUE(Game().m_uMode & kModeLobby);
    // An empty list refuses Next with sound 2, the same sound the other refusals in this file
    // check for.
    EXPECT_EQ(LastSound(), 2);
}

TEST_F(LobbyTest, SavedGamesThatCannotBeReadAreCountedNotListed)
{
    // A state file cut inside its header, and a folder without one.
    fs::create_directories(m_dir / "Saves" / "Cut");
    // The explicit length of 9 keeps the six NUL bytes; a bare literal would end at the first NUL
    // and leave only "1.0".
    std::ofstream(m_dir / "Saves" / "Cut" / "SaveData.zrd", std::ios::binary) << std::string("1.0\0\0\0\0\0", 9);
    fs::create_directories(m_dir / "Saves" / "Empty");
    ClickButton(0);
    ClickButton(3);
    EXPECT_TRUE(Lobby().m_aList.empty());
    EXPECT_TRUE(Lobby().m_bNoticeShown);
    // Both the cut file and the folder without a state file are counted in one notice, and neither
    // name enters the list.
    EXPECT_EQ(Lobby().m_strNotice, "2 saved games could not be read.");
}

TEST_F(LobbyTest, ASettingsFileThatCannotBeWrittenIsToldOnceInPlay)
{
    std::vector<std::string> lines;
    Game().m_fnLogObserver = [&lines](const std::string& line) { lines.push_back(line); };
    const std::string before = demo_game::ReadFileText(m_dir / "ZR.ini");
    platform::CRecordingFileLayer layer;
    // Every call that starts with creating ZR.ini fails with EACCES, which the expected line
    // renders as "Permission denied".
    layer.FailCallsStartingWith("create " + (m_dir / "ZR.ini").string(), EACCES);
    {
        // The failing layer is in force only for the lobby clicks that write the settings.
        // EnterPlay then runs on the real file layer, and the single report must appear by then.
        platform::CFileLayerScope scope(layer);
        ClickButton(0);
        ClickButton(2);
        Click(Lobby().m_rcNext);
    }
    EnterPlay();
    // The failed write leaves the existing settings file byte for byte as it was.
    EXPECT_EQ(demo_game::ReadFileText(m_dir / "ZR.ini"), before);
    // This machine's line, not a chat line under the player's name.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ZR.ini could not be written: Permission denied."), 1) << [&] {
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        return all;
    }();
    // In the log the panel shows, from the start of a line.
    const std::vector<CLogLine>& shown = Game().m_log.m_messages.aLines;
    // rfind with position 0 is a starts-with test: the panel line must open with the report, not
    // carry it after a player-name prefix.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const CLogLine& l) { return l.strText.rfind("ZR.ini could not be written", 0) == 0; }));
}

TEST_F(LobbyTest, ListArrowsMoveTheSelectionAndRefuseAtTheEnds)
{
    // The map's name differs only in case, which ListScenarios accepts, so the list holds two
    // scenarios.
    std::ofstream(m_dir / "Second.zri") << "x";
    std::ofstream(m_dir / "second.zra") << "x";
    ClickButton(0);
    ClickButton(2);
    ASSERT_EQ(Lobby().m_aList.size(), 2u);
    // The selection starts on the first entry, so Up is refused. Down then reaches "Second", and a
    // further Down is refused without moving it.
    Click(Lobby().m_rcArrowUp);
    EXPECT_EQ(LastSound(), 2);
    Click(Lobby().m_rcArrowDown);
    EXPECT_EQ(Lobby().GetSelectedName(), "Second");
    Click(Lobby().m_rcArrowDown);
    EXPECT_EQ(LastSound(), 2);
    EXPECT_EQ(Lobby().GetSelectedName(), "Second");
}

TEST_F(LobbyTest, JoinNeedsEightAddressCharactersBeforeNext)
{
    // Button 1 opens the network page (state 2) and button 5 the join page (state 4). The hover
    // gives the address box focus 1.
    ClickButton(1);
    EXPECT_EQ(Lobby().m_nPageState, 2);
    ClickButton(5);
    EXPECT_EQ(Lobby().m_nPageState, 4);
    Lobby().OnMouseMove(Lobby().m_rcAddress.x + 2, Lobby().m_rcAddress.y + 2, 0);
    EXPECT_EQ(Lobby().m_nFocus, 1);
    // Seven characters are one short: button 4 leaves the page at state 4 until the eighth
    // character is typed.
    Type("10.0.0.");
    ClickButton(4);
    EXPECT_EQ(Lobby().m_nPageState, 4);
    Type("1");
    EXPECT_EQ(Lobby().m_strHostAddress, "10.0.0.1");
    ClickButton(4);
    EXPECT_EQ(Lobby().m_nPageState, 5);
    // No transport yet: the join fails as one that found no host; the message clears after four seconds.
    Click(Lobby().m_rcNext);
    EXPECT_TRUE(Game().m_uMode & kModeLobby);
    EXPECT_TRUE(Lobby().m_bShown);
    EXPECT_EQ(Lobby().m_strNotice, "Unable to join Host - please check Host address or that Host is Ready.");
    CSurface* back = Game().m_pDisplay->GetBackBuffer();
    // The notice is still shown at 3999 ms and gone at 4000 ms, so the four-second limit counts as
    // expired on its last millisecond.
    m_clock->Advance(3999);
    Lobby().Draw(back);
    EXPECT_TRUE(Lobby().m_bNoticeShown);
    m_clock->Advance(1);
    Lobby().Draw(back);
    EXPECT_FALSE(Lobby().m_bNoticeShown);
}

TEST_F(LobbyTest, EntriesTakeOnlyWhatTheyMayHold)
{
    ClickButton(1);
    ClickButton(5);
    Lobby().OnMouseMove(Lobby().m_rcAddress.x + 2, Lobby().m_rcAddress.y + 2, 0);
    // The address box takes digits and dots only. The "a" is refused with sound 2 and the "1"
    // before it is kept.
    Type("1a");
    EXPECT_EQ(Lobby().m_strHostAddress, "1");
    EXPECT_EQ(LastSound(), 2);
    // With "1" already typed, this makes 16 characters; the box keeps 15 and refuses the rest.
    Type("23.456.789.0123"); // 16 characters in all
    EXPECT_EQ(Lobby().m_strHostAddress.size(), 15u);
    EXPECT_EQ(LastSound(), 2);
    Lobby().OnMouseMove(Lobby().m_rcName.x + 2, Lobby().m_rcName.y + 2, 0);
    Lobby().m_strPlayerName.clear();
    // The player name holds 18 characters. A 19th plays exactly one refusal sound and changes
    // nothing.
    Type(std::string(18, 'n'));
    m_sounds.clear();
    Type("x");
    EXPECT_EQ(Lobby().m_strPlayerName, std::string(18, 'n'));
    EXPECT_EQ(m_sounds, std::vector<int>{2});
    // Backspace removes one character. On an empty name it is refused instead.
    Type("\b");
    EXPECT_EQ(Lobby().m_strPlayerName.size(), 17u);
    Lobby().m_strPlayerName.clear();
    Type("\b");
    EXPECT_EQ(LastSound(), 2);
}

// The settings' name stays when nothing is typed; Backspace edits it; the labels are silent.
TEST_F(LobbyTest, OfferedNameStaysUntilTypedAndLabelsAreNoButtons)
{
    // Restart(true) offers the settings' name "Trainee". Backspace edits that name rather than
    // replacing it, and keys typed after it add to the edited name.
    Restart(true);
    EXPECT_EQ(Lobby().m_strPlayerName, "Trainee");
    ClickButton(0);
    ClickButton(2);
    Lobby().OnMouseMove(Lobby().m_rcName.x + 2, Lobby().m_rcName.y + 2, 0);
    Type("\b");
    EXPECT_EQ(Lobby().m_strPlayerName, "Traine");
    Type("e Ann");
    EXPECT_EQ(Lobby().m_strPlayerName, "Trainee Ann");
    // Buttons 4 and 7 are enabled labels. Clicking them must play no refusal sound; only refusals
    // are counted, so other sounds may still play.
    for (int label : {4, 7}) {
        ASSERT_TRUE(Lobby().m_uEnabled & MPlayIF::Bit(label));
        m_sounds.clear();
        ClickButton(label);
        EXPECT_EQ(std::count(m_sounds.begin(), m_sounds.end(), 2), 0) << "label " << label;
    }
    Click(Lobby().m_rcNext);
    // The edited name, not the offered one, becomes the game's local player name.
    EXPECT_EQ(Game().GetLocalPlayerName(), "Trainee Ann");
}

TEST_F(LobbyTest, TheFirstKeyReplacesTheOfferedName)
{
    Restart(true);
    ClickButton(0);
    ClickButton(2);
    Lobby().OnMouseMove(Lobby().m_rcName.x + 2, Lobby().m_rcName.y + 2, 0);
    // Typing straight after focusing replaces the offered "Trainee" as a whole, so no part of it
    // stays before "Chief Ann".
    Type("Chief Ann");
    EXPECT_EQ(Lobby().m_strPlayerName, "Chief Ann");
}

// The first page shows the name box with its label and takes typing into it; its label is no button.
TEST_F(LobbyTest, TheFirstPageTakesTheNameUnderItsLabel)
{
    // No box is focused with the mouse here: on page 0 typing goes into the name box.
    Lobby().m_strPlayerName.clear();
    Type("Ann");
    EXPECT_EQ(Lobby().m_strPlayerName, "Ann");
    EXPECT_TRUE(Lobby().m_uEnabled & MPlayIF::Bit(4));
    m_sounds.clear();
    ClickButton(4);
    EXPECT_EQ(Lobby().m_nPageState, 0);
    EXPECT_TRUE(m_sounds.empty());
    // A refusal locks the name.
    Lobby().ShowScenarioStarted();
    Type("x");
    EXPECT_EQ(Lobby().m_strPlayerName, "Ann");
}

// Joining: the typed address alone shows "Next" once it has 8 characters, and hides it again below.
TEST_F(LobbyTest, TypingTheHostAddressReachesNext)
{
    ClickButton(1);
    ClickButton(5);
    ASSERT_EQ(Lobby().m_nPageState, 4);
    Lobby().OnMouseMove(Lobby().m_rcAddress.x + 2, Lobby().m_rcAddress.y + 2, 0);
    // Typing alone moves between states 4 and 5 at the eight-character mark, in both directions,
    // with no button clicked.
    Type("10.0.0.");
    EXPECT_EQ(Lobby().m_nPageState, 4);
    Type("1");
    EXPECT_EQ(Lobby().m_nPageState, 5);
    Type("\b");
    EXPECT_EQ(Lobby().m_nPageState, 4);
}

// The settings' address is offered: the first typed key replaces it rather than adding to it.
TEST_F(LobbyTest, TheFirstKeyReplacesTheRememberedAddress)
{
    {
        // The inner scope closes the stream so the file is complete before Restart reads it. The
        // "Host" line supplies the remembered address.
        std::ofstream ini(m_dir / "ZR.ini", std::ios::trunc);
        ini << "Name: Trainee\nWindowed 1\nAStarLog 0\nSound 1\nIncidentOrders 0\nHost 127.0.0.1\nSkipSplash 0\n";
    }
    Restart(true);
    ASSERT_EQ(Lobby().m_strHostAddress, "127.0.0.1");
    ClickButton(1);
    ClickButton(5);
    // The remembered address already has 9 characters, so the join page opens straight at state 5.
    EXPECT_EQ(Lobby().m_nPageState, 5);
    Lobby().OnMouseMove(Lobby().m_rcAddress.x + 2, Lobby().m_rcAddress.y + 2, 0);
    Type("10.");
    EXPECT_EQ(Lobby().m_strHostAddress, "10.");
    EXPECT_EQ(Lobby().m_nPageState, 4);
    Type("1.2.3");
    EXPECT_EQ(Lobby().m_strHostAddress, "10.1.2.3");
    EXPECT_EQ(Lobby().m_nPageState, 5);
    CSurface* back = Game().m_pDisplay->GetBackBuffer();
    Game().m_pDisplay->Clear(true);
    Lobby().Draw(back);
    ASSERT_TRUE(back->GetPixels());
    EXPECT_TRUE(fixtures::SaveSurfaceBmp(*back->GetPixels(), "lobby_join_typed.bmp"));
}

TEST_F(LobbyTest, SinglePlayerQuickStartNamesAnEmptyNameAndKeepsATypedOne)
{
    Lobby().m_strPlayerName.clear();
    // F7 with an empty name fills in "Single Player", picks the first scenario and loads it
    // straight to the briefing.
    EXPECT_FALSE(Game().OnKeyDown(kF7, 3));
    EXPECT_EQ(Lobby().m_strPlayerName, "Single Player");
    EXPECT_EQ(Lobby().m_strChosenName, "Millbrook.zri");
    EXPECT_TRUE(Game().m_uMode & kModeBriefing);
    EXPECT_TRUE(Game().m_pMap);

    // After a restart, a name that is already set is kept by the same quick start.
    Restart();
    Lobby().m_strPlayerName = "Ann";
    Game().OnKeyDown(kF7, 3);
    EXPECT_EQ(Lobby().m_strPlayerName, "Ann");
}

TEST_F(LobbyTest, HostQuickStartHostsTheFirstScenarioOnTheOwnAddress)
{
    Lobby().m_strPlayerName.clear();
    // F4 fills an empty name with "Test Host" and the loopback address, then opens a hosting
    // session on a real TCP port.
    Game().OnKeyDown(kF4, 3);
    EXPECT_EQ(Lobby().m_strPlayerName, "Test Host");
    EXPECT_EQ(Lobby().m_strHostAddress, "127.0.0.1");
    ASSERT_TRUE(Game().m_pSession);
    EXPECT_TRUE(Game().m_pSession->IsHost());
    EXPECT_GT(Game().m_pSession->GetTcpPort(), 0);
    EXPECT_TRUE(Game().m_uMode & kModeBriefing);
    EXPECT_TRUE(Game().m_uMode & (kModeNetworked | kModeHosting));
    EXPECT_FALSE(Game().m_uMode & kModePaused);
    ASSERT_TRUE(Game().m_pMap);
    // The host holds every role and keeps the scenario's four files compressed for its clients.
    Game().PollNetwork();
    ASSERT_TRUE(Game().m_pSession->GetLocalPlayer());
    EXPECT_EQ(Game().m_pSession->GetLocalPlayer()->m_strName, "Test Host");
    EXPECT_EQ(Game().GetLocalRoleFlags(), RoleIF::kAllRoles);
    // Only these four send-file slots are checked for contents.
    for (int slot : {0, 1, 2, 5})
        EXPECT_FALSE(Game().m_aSendFiles[static_cast<size_t>(slot)].empty()) << slot;
}

TEST_F(LobbyTest, ClientQuickStartWithoutAHostFailsCleanly)
{
    Lobby().m_strPlayerName = "Pat";
    // With no host listening on the loopback address, F6 must leave the lobby as it was. No
    // session, map or file taken from a host is left behind, and the typed name is kept.
    Game().OnKeyDown(kF6, 3);
    EXPECT_EQ(Lobby().m_strPlayerName, "Pat");
    EXPECT_EQ(Lobby().m_strHostAddress, "127.0.0.1");
    EXPECT_TRUE(Game().m_uMode & kModeLobby);
    EXPECT_FALSE(Game().m_uMode & (kModeNetworked | kModeHosting | kModeBriefing));
    EXPECT_EQ(Lobby().m_strNotice, "Unable to join Host - please check Host address or that Host is Ready.");
    EXPECT_FALSE(Game().m_pSession);
    EXPECT_FALSE(Game().m_pMap);
    EXPECT_FALSE(fs::exists(m_dir / "ScenarioFromHost" / "Millbrook.zri"));
}

TEST_F(LobbyTest, HostingTakesTheOwnAddressAndConfirmsAsHost)
{
    ClickButton(1);
    // On the network page button 6 opens hosting (state 3), and button 2 goes on to state 5 with
    // the game's own address filled in.
    ClickButton(6);
    EXPECT_EQ(Lobby().m_nPageState, 3);
    ClickButton(2);
    EXPECT_EQ(Lobby().m_nPageState, 5);
    EXPECT_TRUE(Lobby().m_bHosting);
    EXPECT_TRUE(Lobby().m_uEnabled & MPlayIF::Bit(8));
    EXPECT_EQ(Lobby().m_strHostAddress, Game().OwnAddressText());
    // The load is replaced by one that fails, so Next cannot start a scenario. The networked and
    // hosting flags must still be set.
    Game().m_fnLoadScenario = [](CGame&) { return false; };
    Click(Lobby().m_rcNext);
    EXPECT_TRUE(Lobby().m_bNetworked && Lobby().m_bHosting);
}

TEST_F(LobbyTest, SingleOrNetworkButtonInALaterStateResetsThePage)
{
    ClickButton(0);
    ClickButton(2);
    // Button 0 clicked again in a later state resets the page: nothing chosen and no list shown.
    ClickButton(0);
    EXPECT_EQ(Lobby().m_nPageState, 0);
    EXPECT_EQ(Lobby().m_uChosen, 0u);
    EXPECT_FALSE(Lobby().m_bListShown);
    ClickButton(1);
    // On the network page button 0 is not enabled, so the click changes nothing. Only Reset
    // returns to page 0 with the first mask.
    ClickButton(0); // not enabled on the network page
    EXPECT_EQ(Lobby().m_nPageState, 2);
    Click(Lobby().m_rcReset);
    EXPECT_EQ(Lobby().m_nPageState, 0);
    EXPECT_EQ(Lobby().m_uEnabled, MPlayIF::Bit(0) | MPlayIF::Bit(1) | MPlayIF::Bit(4));
}

TEST_F(LobbyTest, RefusalsEndTheChoiceAndExitQuits)
{
    // The notice gives the host's version first and the player's own second, the reverse of the
    // call's argument order.
    Lobby().ShowVersionMismatch("1.503", "1.400");
    EXPECT_EQ(Lobby().m_strNotice, "Unable to join - Host version is 1.400, yours is 1.503 - Please exit.");
    Lobby().ShowScenarioStarted();
    EXPECT_EQ(Lobby().m_strNotice, "Unable to join - The scenario has already started - Please exit.");
    // A refusal turns off both single and network, so button 0 does nothing. Exit still quits,
    // hides the lobby and clears the host address.
    EXPECT_FALSE(Lobby().m_uEnabled & (MPlayIF::Bit(0) | MPlayIF::Bit(1)));
    ClickButton(0);
    EXPECT_EQ(Lobby().m_nPageState, 0);
    Click(Lobby().m_rcExit);
    EXPECT_TRUE(Game().m_uMode & kModeQuit);
    EXPECT_FALSE(Lobby().m_bShown);
    EXPECT_TRUE(Lobby().m_strHostAddress.empty());
}

TEST_F(LobbyTest, ScreenshotOfTheFirstPageWithATypedName)
{
    Restart(true);
    Type("Ann");
    CSurface* back = Game().m_pDisplay->GetBackBuffer();
    Game().m_pDisplay->Clear(true);
    Lobby().Draw(back);
    const platform::PixelSurface* pixels = back->GetPixels();
    ASSERT_TRUE(pixels);
    // The label's face stands beside the name box.
    const CScreenRect& label = Lobby().m_rcButtons[4];
    // Pixels 3 to each side of the label's left edge must differ, which shows the label's face is
    // drawn.
    EXPECT_NE(pixels->GetPixel(label.x + 3, label.y + label.height / 2),
              pixels->GetPixel(label.x - 3, label.y + label.height / 2));
    EXPECT_TRUE(fixtures::SaveSurfaceBmp(*pixels, "lobby_first_page.bmp"));
}

TEST_F(LobbyTest, ScreenshotOfTheSaveChoice)
{
    ClickButton(0);
    ClickButton(2);
    // Hovering Next shows that a highlight elsewhere leaves the chosen button's face drawn.
    Lobby().OnMouseMove(Lobby().m_rcNext.x + 3, Lobby().m_rcNext.y + 3, 0);
    CSurface* back = Game().m_pDisplay->GetBackBuffer();
    Game().m_pDisplay->Clear(true);
    Lobby().Draw(back);
    const platform::PixelSurface* pixels = back->GetPixels();
    ASSERT_TRUE(pixels);
    // The chosen button's face differs from the panel behind it.
    const CScreenRect& chosen = Lobby().m_rcButtons[0];
    EXPECT_NE(pixels->GetPixel(chosen.x + 3, chosen.y + chosen.height / 2),
              pixels->GetPixel(chosen.x - 3, chosen.y + chosen.height / 2));
    EXPECT_TRUE(fixtures::SaveSurfaceBmp(*pixels, "lobby_screenshot.bmp"));
}

} // namespace

// Every notice is shown whole: the long ones wrap inside the status box instead of losing both ends.
TEST_F(LobbyTest, EveryNoticeFitsItsBox)
{
    // Each case shows one notice through a captureless lambda, which converts to a plain function
    // pointer. twoLines says whether that notice must wrap.
    struct Case {
        void (*show)(MPlayIF&);
        bool twoLines;
    } cases[] = {
        {[](MPlayIF& l) { l.ShowPleaseWait(); }, false},
        {[](MPlayIF& l) { l.ShowJoinFailed(); }, true},
        {[](MPlayIF& l) { l.ShowNotLetIn(); }, true},
        {[](MPlayIF& l) { l.ShowTransferLost(); }, true},
        {[](MPlayIF& l) { l.ShowScenarioStarted(); }, true},
        {[](MPlayIF& l) { l.ShowVersionMismatch("1.503", "1.400"); }, true},
    };
    const CScreenRect& box = Lobby().m_rcStatus;
    CSurface* back = Game().m_pDisplay->GetBackBuffer();
    for (const Case& c : cases) {
        c.show(Lobby());
        Game().m_pDisplay->Clear(true);
        Lobby().Draw(back);
        const platform::PixelSurface* pixels = back->GetPixels();
        ASSERT_TRUE(pixels);
        // Ink: what differs from the box's own face just inside its frame.
        const uint16_t face = pixels->GetPixel(box.x + 3, box.y + 3);
        // The bounds start inverted, so the first ink pixel sets all four. If no ink is found,
        // right stays -1 and the ASSERT below fails.
        int left = box.x + box.width, right = -1, top = box.y + box.height, bottom = -1;
        for (int y = box.y + 3; y < box.y + box.height - 3; ++y)
            for (int x = box.x + 3; x < box.x + box.width - 3; ++x)
                if (pixels->GetPixel(x, y) != face) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        SCOPED_TRACE(Lobby().m_strNotice);
        ASSERT_GE(right, left);
        // Not cut at either side: the text stands clear of the box's inner margin.
        EXPECT_GT(left, box.x + 9);
        EXPECT_LT(right, box.x + box.width - 10);
        // Ink more than 20 pixels tall counts as two lines. For example, the one-line "please
        // wait" notice must stay at 20 or under.
        EXPECT_EQ(bottom - top > 20, c.twoLines);
        // Centred up and down.
        EXPECT_LE(std::abs((top - box.y) - (box.y + box.height - 1 - bottom)), 3);
        // Comparing function pointers finds the join-failed case, the only one saved as a
        // screenshot.
        if (c.show == cases[1].show) {
            EXPECT_TRUE(fixtures::SaveSurfaceBmp(*pixels, "lobby_join_failed.bmp"));
        }
    }
}
