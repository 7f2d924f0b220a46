// Whole games over loopback sessions in one process: a host and clients join through the lobby's quick starts,
// receive the host's files, share the role grid, start together, chat once each; late and mismatched joins are
// refused, and one the host never lets in is told so; a dropped player leaves and its id comes back clean; every
// machine's de-briefing shows the host's figures.
#include "core/display/CDisplay.h"
#include "core/world/UnitTaskRecord.h"
#include "game/app/Game.h"
#include "game/screens/briefing/BriefingIF.h"
#include "game/screens/debrief/DeBriefIF.h"
#include "game/screens/debrief/DeBriefText.h"
#include "game/screens/hud/HUD.h"
#include "game/screens/lobby/MPlayIF.h"
#include "game/screens/role/RoleIF.h"
#include "game/rules/Scoring.h"
#include "core/world/Map2DLinked.h"
#include "game/sim/IncidentWorld.h"
#include "game/sim/Squad.h"
#include "game/sim/SquadGame.h"
#include "game/sim/SquadManager.h"
#include "net/session/NetGameSession.h"
#include "net/transport/NetPlayer.h"
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"
#include "tests/game/app/DemoGame.h"
#include "tests/game/net/NetGameFixture.h"
#include "tests/game/screens/debrief/ScoreRemark.h"
#include "tests/support/DisplayFixtures.h"
#include "tests/game/screens/role/RoleLogPages.h"
#include "tests/net/NetTestPeer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace netgame;

class NetGameTest : public NetGameFixture {
protected:
    void HostAndJoinSaveOf(const std::string& scenario);
};

TEST_F(NetGameTest, ThreePlayersJoinShareTheRolesStartTogetherAndChatOnceEach)
{
    Player& host = Host();
    Player& ann = Join("Ann");
    Player& bob = Join("Bob");
    for (Player* p : {&ann, &bob}) {
        ASSERT_TRUE(p->G().m_pSession) << p->G().m_pLobby->m_strNotice;
        EXPECT_TRUE(p->G().m_uMode & kModeBriefing);
        EXPECT_FALSE(p->G().m_bAuthority);
        // The host's files, byte for byte.
        for (const char* file : {"Millbrook.zri", "Millbrook.zra", "Millbrook.csv", "Maps/Millbrook_Area.bmp"})
            EXPECT_EQ(demo_game::ReadFileText(p->dir / "ScenarioFromHost" / file),
                      demo_game::ReadFileText(host.dir / file))
                << file;
        ASSERT_TRUE(p->G().m_pMap);
    }
    EXPECT_EQ(ann.Id(), 1);
    EXPECT_EQ(bob.Id(), 2);

    // Everyone into role selection; the grids list the three players, and Bob knows the host holds the Zoranth.
    for (Player* p : {&host, &ann, &bob})
        p->G().OnKeyDown(kF4, 3);
    ASSERT_TRUE(Until([&] {
        for (Player* p : {&host, &ann, &bob}) {
            p->Role().RefreshPlayers();
            if (!(p->G().m_uMode & kModeRoleSelect) || p->Role().m_aPlayers.size() != 3)
                return false;
        }
        const CSessionPlayer* h = bob.G().m_pSession->FindPlayer(0);
        return h && (h->m_uRoleFlags & RoleIF::kTopRole);
    }));

    // Ann takes column 0 (the host still holds it too); Bob may not take the Zoranth from the host.
    ann.Click(ann.Role().CellRect(ann.Role().m_nLocalRow, 0));
    bob.Click(bob.Role().CellRect(bob.Role().m_nLocalRow, RoleIF::kTopRoleColumn));
    EXPECT_EQ(bob.CountLines("Only one player can be ZR at a time"), 1);
    ASSERT_TRUE(Until([&] {
        CSessionPlayer* seen = host.G().m_pSession->FindPlayer(1);
        CSessionPlayer* onBob = bob.G().m_pSession->FindPlayer(1);
        return seen && (seen->m_uRoleFlags & 0x1) && onBob && (onBob->m_uRoleFlags & 0x1);
    }));
    EXPECT_TRUE(host.G().GetLocalRoleFlags() & RoleIF::kTopRole);

    // A line from the role screen reaches each player once.
    ann.Role().m_strChat = "Engine 3 east";
    ann.Click(ann.Role().m_rcSend);
    // The host applies it in its own tick, which may come after Bob's.
    ASSERT_TRUE(Until([&] {
        return bob.CountLines("Engine 3 east") && ann.CountLines("Engine 3 east") && host.CountLines("Engine 3 east");
    }));
    for (Player* p : {&host, &ann, &bob})
        EXPECT_EQ(p->CountLines("Engine 3 east"), 1);

    // All ready: the host starts and everyone follows into play.
    ASSERT_TRUE(Until([&] {
        for (Player* p : {&ann, &bob}) {
            CSessionPlayer* h = p->G().m_pSession->FindPlayer(0);
            if (!h || !(h->m_uRoleFlags & RoleIF::kTopRole))
                return false;
        }
        return true;
    }));
    for (Player* p : {&host, &ann, &bob})
        p->Click(p->Role().m_rcMain);
    ASSERT_TRUE(Until([&] { return host.G().m_pHUD && ann.G().m_pHUD && bob.G().m_pHUD; }));
    ASSERT_TRUE(Until([&] { return (host.G().m_uMode & kModeRunning) && (bob.G().m_uMode & kModeRunning); }));

    // A client's pause waits for the host's copy, which then reaches everyone.
    ann.G().PostGameSignal(kGmPause);
    EXPECT_FALSE(ann.G().m_uMode & kModePaused);
    ASSERT_TRUE(Until([&] { return (ann.G().m_uMode & kModePaused) && (bob.G().m_uMode & kModePaused); }));
    EXPECT_TRUE(host.G().m_uMode & kModePaused);

    // In-game chat through the HUD's line: once each.
    for (char c : std::string("Water on the school\r"))
        bob.G().OnChatKey(static_cast<uint8_t>(c));
    // Bob's own line comes back to him from the host, as it reaches Ann: any of the three may apply it first.
    ASSERT_TRUE(Until([&] {
        return ann.CountLines("Water on the school") && bob.CountLines("Water on the school") &&
               host.CountLines("Water on the school");
    }));
    EXPECT_EQ(host.CountLines("Water on the school"), 1);
    EXPECT_EQ(ann.CountLines("Water on the school"), 1);
    EXPECT_EQ(bob.CountLines("Water on the school"), 1);

    // A facility the Zoranth sets up on a flagged zone is told once in every player's log.
    const int wx = 20 * 32 + 16, wy = 20 * 32 + 16;
    CIncidentWorld& world = *host.G().m_pIncidentWorld;
    ASSERT_TRUE(world.PushObjectEvent(wx, wy, 900, 1)); // a one-cell flagged zone
    world.SendEventBatch();
    ASSERT_TRUE(Until([&] {
        for (Player* p : {&ann, &bob})
            if (!p->G().m_pIncidentWorld->ZoneNodeAt(p->G().m_pIncidentWorld->TileAt(wx, wy)))
                return false;
        return true;
    }));
    CGame& zoranth = host.G();
    zoranth.m_pMap->CenterViewAt(&zoranth.m_pSquadGame->m_rcView, wx, wy);
    zoranth.RefreshView();
    int sx = 0, sy = 0;
    ASSERT_TRUE(zoranth.m_pMap->WorldToView(zoranth.m_pSquadGame->m_rcView, &sx, &sy, wx, wy));
    ASSERT_TRUE(zoranth.OnPlaceFacility(5, 1, sx, sy, 1));
    ASSERT_TRUE(
        Until([&] { return ann.CountLines("Command Post set up") == 1 && bob.CountLines("Command Post set up"); }));
    EXPECT_EQ(host.CountLines("Command Post set up"), 1);
    EXPECT_EQ(bob.CountLines("Command Post set up"), 1);

    // A late join is refused with the lobby's text, and leaves no session.
    Player& late = Join("Late");
    EXPECT_FALSE(late.G().m_pSession);
    EXPECT_TRUE(late.G().m_uMode & kModeJoinRefused);
    EXPECT_EQ(late.G().m_pLobby->m_strNotice, "Unable to join - The scenario has already started - Please exit.");
    EXPECT_EQ(late.G().m_pLobby->m_strPlayerName, "Late");
}

TEST_F(NetGameTest, ADroppedPlayerLeavesAndItsIdComesBackClean)
{
    Player& host = Host();
    Player& ann = Join("Ann");
    Player& bob = Join("Bob");
    for (Player* p : {&host, &ann, &bob})
        p->G().OnKeyDown(kF4, 3);
    ASSERT_TRUE(Until([&] {
        host.Role().RefreshPlayers();
        return host.Role().m_aPlayers.size() == 3 && (bob.G().m_uMode & kModeRoleSelect);
    }));
    // Ready needs a Zoranth, which Bob learns from the host's role table.
    ASSERT_TRUE(Until([&] {
        CSessionPlayer* h = bob.G().m_pSession->FindPlayer(0);
        return h && (h->m_uRoleFlags & RoleIF::kTopRole);
    }));
    bob.Click(bob.Role().m_rcMain); // Bob is ready ...
    ASSERT_TRUE(Until([&] { return host.G().m_pSession->FindPlayer(2)->m_uRoleFlags & RoleIF::kReady; }));
    // ... and the host drops him: message 40 reaches Bob alone, whose program ends.
    host.Click(host.Role().CellRect(2, RoleIF::kDropColumn));
    ASSERT_TRUE(Until([&] { return !bob.exits.empty(); }));
    EXPECT_EQ(bob.exits.front(), 0);
    EXPECT_TRUE(ann.exits.empty());
    EXPECT_TRUE(host.exits.empty());
    bob.game.reset(); // the program is gone
    ASSERT_TRUE(Until([&] { return !host.G().m_pSession->FindPlayer(2) && !ann.G().m_pSession->FindPlayer(2); }));
    EXPECT_EQ(ann.CountLines("Bob has left the game"), 1);

    // Cid takes id 2 without Bob's ready or drop marks, and is sent to.
    Player& cid = Join("Cid");
    ASSERT_TRUE(cid.G().m_pSession);
    EXPECT_EQ(cid.Id(), 2);
    ASSERT_TRUE(Until([&] {
        CSessionPlayer* p = host.G().m_pSession->FindPlayer(2);
        return p && p->m_strName == "Cid" && ann.G().m_pSession->FindPlayer(2);
    }));
    EXPECT_EQ(host.G().m_pSession->FindPlayer(2)->m_uRoleFlags & (RoleIF::kReady | RoleIF::kDrop), 0u);
    host.G().SendNotice("Welcome Cid", kMsgChat, 0, -1);
    ASSERT_TRUE(Until([&] { return cid.CountLines("Welcome Cid") == 1; }));
    EXPECT_TRUE(cid.exits.empty());
}

// A bare session's settings: any free ports on the loopback address.
CNetConfig LoopbackConfig()
{
    CNetConfig config;
    config.nTcpPort = 0;
    config.nUdpPort = 0;
    config.uBindAddress = nettest::kLoopback;
    return config;
}

TEST_F(NetGameTest, AHostThatSendsNothingIsGivenUpAfterThirtySeconds)
{
    // A bare session hosts: it lets the client in but never answers its requests.
    CNetConfig config = LoopbackConfig();
    CNetGameSession host(24, config);
    ASSERT_TRUE(host.StartHost("127.0.0.1", "Mute", 0, false));
    Player& client = NewPlayer(host.GetTcpPort());
    CGame& game = client.G();
    config.nTcpPort = host.GetTcpPort();
    game.m_pSession = std::make_unique<CNetGameSession>(24, config);
    CNetGameSession& session = *game.m_pSession;
    ASSERT_TRUE(session.SetHostAddress("127.0.0.1"));
    ASSERT_TRUE(session.Connect("Pat") && session.SendJoinRequest("Pat", "zrplayer"));
    // It lets Pat in (a host that never does would end the connection after 30 s itself).
    ASSERT_TRUE(nettest::WaitUntil([&] { return host.FindConnection(1) && host.FindConnection(1)->IsJoined(); }));
    ASSERT_TRUE(host.Admit(1));
    game.m_bAuthority = false;
    game.m_uMode |= kModeNetworked;
    // Each second of the clock comes once both ends have looked at the present time and sent what it asks (a ping
    // after an idle while): however late a loaded machine runs their threads, neither hears a silence the other did
    // not keep.
    auto lookedNow = [&] {
        for (const NetPlayer* c :
             {static_cast<const NetPlayer*>(host.FindConnection(1)), session.GetClientConnection()}) {
            const CNetProgress p = c ? c->Progress() : CNetProgress{};
            if (p.nThreadsLeft > 0 && (p.uReceiverAt != m_clock->Now() || p.uSenderAt != m_clock->Now()))
                return false;
        }
        return true;
    };
    uint32_t waited = 0;
    game.m_fnWhileWaiting = [&] {
        EXPECT_TRUE(nettest::WaitUntil(lookedNow, 60000));
        m_clock->Advance(1000);
        host.NudgeConnections();
        session.NudgeConnections();
        waited += 1000;
    };
    EXPECT_FALSE(game.RequestFilesFromHost());
    EXPECT_GT(waited, 30000u);
    waited = 0;
    EXPECT_FALSE(game.ReceiveFileFromHost(10, 9, (client.dir / "never.zri").string()));
    EXPECT_GT(waited, 30000u);
    EXPECT_LT(waited, 40000u);
    EXPECT_FALSE(fs::exists(client.dir / "never.zri"));
}

TEST_F(NetGameTest, AnotherVersionIsRefusedWithBothVersions)
{
    Host();
    Player& odd = Join("Odd", "2.5");
    EXPECT_FALSE(odd.G().m_pSession);
    EXPECT_TRUE(odd.G().m_uMode & kModeLobby);
    EXPECT_EQ(odd.G().m_pLobby->m_strNotice, "Unable to join - Host version is 1.0, yours is 2.5 - Please exit.");
}

TEST_F(NetGameTest, AJoinTheHostNeverLetsInIsToldSoAndNotAsAHostNotFound)
{
    // A bare session hosts whose game never answers: the connection it does not let in ends after 30 s.
    CNetGameSession host(24, LoopbackConfig());
    ASSERT_TRUE(host.StartHost("127.0.0.1", "Mute", 0, false));
    Player& eve = NewPlayer(host.GetTcpPort());
    eve.G().m_pLobby->m_strPlayerName = "Eve";
    uint32_t waited = 0;
    eve.G().m_fnWhileWaiting = [&] {
        m_clock->Advance(3000);
        host.NudgeConnections();
        waited += 3000;
    };
    eve.G().OnKeyDown(kF6, 3);
    EXPECT_FALSE(eve.G().m_pSession);
    EXPECT_TRUE(eve.G().m_uMode & kModeLobby);
    EXPECT_GE(waited, 30000u);
    EXPECT_EQ(eve.G().m_pLobby->m_strNotice,
              "Unable to join - Host was found but did not let you in - please try again.");
}

} // namespace

TEST_F(NetGameTest, EveryMachineDebriefsWithTheHostsFigures)
{
    Player& host = Host();
    Player& ann = Join("Ann");
    ASSERT_TRUE(ann.G().m_pSession);
    ASSERT_TRUE(IntoPlay());
    // The host's simulation loses a civilian and lays a responder low.
    CSquad* civilian = nullptr;
    CSquad* responder = nullptr;
    for (CSquad* s : host.G().m_pSquadGame->Scenario()->Units()) {
        if (!civilian && s->AgencyKind() == 5 && !s->IsHidden())
            civilian = s;
        if (!responder && s->IsResponder() && !s->IsHidden())
            responder = s;
    }
    ASSERT_TRUE(civilian && responder);
    civilian->AddHealth(-1.0e6f);
    responder->AddHealth(-0.5f * responder->m_pUnitRecord->m_fMaxHealth);
    civilian->UpdateHealthState();
    responder->UpdateHealthState();
    ASSERT_EQ(civilian->m_nHealthState, kHealthKilled);
    ASSERT_EQ(responder->m_nHealthState, kHealthIncapacitated);

    host.G().PostGameSignal(kGmEndScenario); // the HUD's end command
    ASSERT_TRUE(Until([&] { return (host.G().m_uMode & kModeDebrief) && (ann.G().m_uMode & kModeDebrief); }));
    const DeBriefIF& ours = *host.G().m_pDebrief;
    const DeBriefIF& theirs = *ann.G().m_pDebrief;
    EXPECT_EQ(ours.m_anResults[DeBriefIF::kResCounts], 1);     // civilians killed
    EXPECT_GE(ours.m_anResults[DeBriefIF::kResCounts + 3], 1); // responders incapacitated
    EXPECT_EQ(theirs.m_anResults, ours.m_anResults);
    EXPECT_EQ(theirs.m_astrResultText, ours.m_astrResultText);
    // Scored: every machine judges the score, none says there are no scores.
    for (Player* p : {&host, &ann}) {
        const CDeBriefText& text = *p->G().m_pDebriefText;
        EXPECT_TRUE(debrief_text::HoldsScoreRemark(text, *p->G().m_pScenario));
        for (const std::string& line : text.m_aLines)
            EXPECT_EQ(line.find("No scores"), std::string::npos) << line;
    }
}

// A host without the scenario's score table is told so as it loads the scenario, before anyone plays (the clients,
// which do not score, are not); at the end every machine reaches its de-briefing, each showing the same zeros and
// the host's counts, saying why they are 0 and judging no score. (The clients used to wait for the host's totals
// for ever.)
TEST_F(NetGameTest, AGameWhoseHostHasNoScoreTableEndsOnEveryMachine)
{
    Player& host = NewPlayer(0);
    fs::remove(host.dir / "Millbrook Scores.csv");
    host.G().OnKeyDown(kF4, 3);
    ASSERT_TRUE(host.G().m_pSession && host.G().m_pSession->IsHost());
    auto told = [] {
        int n = 0;
        for (const platform::MessageRecord& m : platform::RecordedMessages())
            n += m.text.find(kNoScoreTableText) != std::string::npos &&
                 m.text.find("Millbrook Scores.csv") != std::string::npos;
        return n;
    };
    EXPECT_EQ(told(), 1);
    Player& ann = Join("Ann");
    Player& bob = Join("Bob");
    ASSERT_TRUE(ann.G().m_pSession && bob.G().m_pSession);
    ASSERT_TRUE(IntoPlay());
    EXPECT_EQ(told(), 1);

    host.G().PostGameSignal(kGmEndScenario);
    ASSERT_TRUE(Until([&] {
        for (auto& p : m_players)
            if (!(p->G().m_uMode & kModeDebrief))
                return false;
        return true;
    }));
    const DeBriefIF& ours = *host.G().m_pDebrief;
    for (int i = 0; i < DeBriefIF::kResCounts; ++i)
        EXPECT_EQ(ours.m_anResults[static_cast<size_t>(i)], 0) << "result " << i;
    for (Player* p : {&ann, &bob}) {
        EXPECT_EQ(p->G().m_pDebrief->m_anResults, ours.m_anResults);
        EXPECT_EQ(p->G().m_pDebrief->m_astrResultText, ours.m_astrResultText);
    }
    ASSERT_FALSE(host.G().m_pDebriefText->m_aLines.empty());
    EXPECT_EQ(host.G().m_pDebriefText->m_aLines.front(), "No scores: \"Millbrook Scores.csv\" could not be opened.");
    EXPECT_EQ(told(), 1);
    // Every machine says why its scores are 0 (the clients, which have the table, from the host's zeros), and none
    // judges a score that was not scored.
    for (Player* p : {&ann, &bob}) {
        ASSERT_FALSE(p->G().m_pDebriefText->m_aLines.empty());
        EXPECT_EQ(p->G().m_pDebriefText->m_aLines.front(),
                  "No scores: the host could not open \"Millbrook Scores.csv\".");
    }
    for (auto& p : m_players)
        EXPECT_FALSE(debrief_text::HoldsScoreRemark(*p->G().m_pDebriefText, *p->G().m_pScenario));
    EXPECT_FALSE(fs::exists(host.dir / "Score-Log.txt"));
    ann.G().Draw();
    EXPECT_TRUE(
        fixtures::SaveSurfaceBmp(*ann.G().m_pDisplay->GetBackBuffer()->GetPixels(), "debrief_client_no_scores.bmp"));
}

// Command > Show Roles in play, on the host and on a client: the role screen's log pages by the rows its box draws,
// though the lines of play are stored wrapped to the HUD's narrower message panel.
TEST_F(NetGameTest, TheRoleScreenReopenedInPlayPagesItsLogByTheRowsItDraws)
{
    Player& host = Host();
    Player& ann = Join("Ann");
    ASSERT_TRUE(ann.G().m_pSession);
    ASSERT_TRUE(IntoPlay());
    std::string last;
    for (int n = 1; n <= 8; ++n) {
        last = "Report " + std::to_string(n) + ":";
        for (int w = 0; w < 4 + 5 * n; ++w)
            last += " sector" + std::to_string(w % 7);
        host.G().SendNotice(last, kMsgEvent, 0, -1);
    }
    ASSERT_TRUE(Until([&] { return host.CountLines("Report 8:") == 1 && ann.CountLines("Report 8:") == 1; }));
    for (Player* p : {&host, &ann}) {
        SCOPED_TRACE(p == &host ? "host" : "client");
        CGame& game = p->G();
        game.m_uMode |= kModeRolesReopened; // as the HUD's Command menu does
        p->Role().Open(true);
        const int pages = role_log::ExpectPagesByRows(game, p->Role(), game.m_pDisplay->GetBackBuffer());
        EXPECT_LT(pages + p->Role().LogRows() - 1, game.m_log.m_messages.Count()) << "no line of play was narrower";
        p->Click(p->Role().m_rcMain);
        EXPECT_FALSE(game.m_uMode & kModeRolesReopened);
    }
}

// The role screen reopened in play, on the host and on a client: what is typed goes to its entry (none of it to the
// chat line of the HUD it hides) and Enter sends it to every player; a page scrolled back stays while the host's events
// and the other player's lines arrive, and the player's own line brings it to the end.
TEST_F(NetGameTest, TheRoleScreenReopenedInPlayTakesTypingAndKeepsItsPlace)
{
    Player& host = Host();
    Player& ann = Join("Ann");
    ASSERT_TRUE(ann.G().m_pSession);
    ASSERT_TRUE(IntoPlay());
    for (int n = 1; n <= 8; ++n)
        host.G().SendNotice("Report " + std::to_string(n) + ": smoke over the north sector and the yard gate",
                            kMsgEvent, 0, -1);
    ASSERT_TRUE(Until([&] { return host.CountLines("Report 8:") == 1 && ann.CountLines("Report 8:") == 1; }));
    auto rows = [](Player& p) {
        p.Role().Draw(p.G().m_pDisplay->GetBackBuffer());
        return p.Role().m_aLogRows;
    };
    std::map<Player*, std::vector<std::string>> before;
    for (Player* p : {&host, &ann}) {
        p->G().m_uMode |= kModeRolesReopened; // as the HUD's Command menu does
        p->Role().Open(true);
        for (int i = 0; i < 3; ++i)
            p->G().OnKeyDown(0x26, 0); // Up
        before[p] = rows(*p);
    }
    host.G().SendNotice("Smoke seen over the rail yard.", kMsgEvent, 0, -1);
    ASSERT_TRUE(Until([&] { return host.CountLines("Smoke seen") == 1 && ann.CountLines("Smoke seen") == 1; }));
    for (Player* p : {&host, &ann})
        EXPECT_EQ(rows(*p), before[p]) << (p == &host ? "host" : "client");

    // Each types a line in turn: it reaches both, brings its typist's page to the end, and leaves the other's alone
    // (the host's page, at the end by then, follows the client's line).
    for (Player* typist : {&host, &ann}) {
        const std::string line = typist == &host ? "Engine 3 east" : "Ladder 1 west";
        for (char c : line + "\r")
            typist->G().OnChar(static_cast<uint8_t>(c));
        EXPECT_TRUE(typist->Role().m_strChat.empty());
        ASSERT_TRUE(Until([&] { return host.CountLines(line) == 1 && ann.CountLines(line) == 1; }));
        for (Player* p : {&host, &ann}) {
            SCOPED_TRACE(std::string(p == &host ? "host" : "client") + " after " + line);
            EXPECT_TRUE(p->G().m_pHUD->m_strChat.empty());
            const std::vector<std::string> shown = rows(*p);
            ASSERT_FALSE(shown.empty());
            if (p == typist || p == &host)
                EXPECT_NE(shown.back().find(line), std::string::npos) << shown.back();
            else
                EXPECT_EQ(shown, before[p]);
        }
    }
}

// The host's log file, which its saves keep and joining players receive, holds what it tells from the start signal
// on, as every client's does: the first events come before the host's running bit is set.
TEST_F(NetGameTest, TheHostsLogFileHoldsWhatItToldBeforeItsRunningBit)
{
    Player& host = Host();
    Player& ann = Join("Ann");
    ASSERT_TRUE(ann.G().m_pSession);
    ASSERT_TRUE(IntoRoleSelect());
    host.Click(host.Role().m_rcMain);
    ann.Click(ann.Role().m_rcMain);
    // Between its start of the scenario and the role clock that sets the running bit, the host tells an event.
    ASSERT_TRUE(Until([&] { return host.G().m_pHUD && !(host.G().m_uMode & kModeFrontEnd); }));
    ASSERT_FALSE(host.G().m_uMode & kModeRunning);
    host.G().SendNotice("Smoke seen over the rail yard.", kMsgEvent, 0xFF, -1);
    // The event lines' words in order (each machine wraps by its own panel's width; a line that goes on with the
    // message before it begins with a blank).
    auto eventLines = [](Player& p) {
        std::string words;
        std::istringstream in(demo_game::ReadFileText(p.dir / "ZR-Log.txt"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Event,Red,", 0) == 0)
                words += line.substr(line.compare(10, 1, " ") == 0 ? 11 : 10) + " ";
        return words;
    };
    ASSERT_TRUE(Until([&] {
        return (ann.G().m_uMode & kModeRunning) && ann.CountLines("Smoke seen") == 1 &&
               host.CountLines("Smoke seen") == 1 && !eventLines(ann).empty();
    }));
    // Once the opening events have reached both, the two files tell the same.
    EXPECT_TRUE(Until([&] {
        const std::string told = eventLines(host);
        return told.find("911 call") != std::string::npos && eventLines(ann) == told;
    })) << eventLines(host)
        << "\n"
        << eventLines(ann);
    EXPECT_NE(eventLines(host).find("Smoke seen over the rail yard."), std::string::npos);
}

// A client in play before the host's own start (the host still shows role selection) chats: the host shows the line
// and keeps it, in its log in play and in its file, as the client's file has it.
TEST_F(NetGameTest, TheHostsLogFileHoldsALineFromAClientInPlayBeforeTheHostsOwnStart)
{
    Player& host = Host();
    Player& ann = Join("Ann");
    ASSERT_TRUE(ann.G().m_pSession);
    ASSERT_TRUE(IntoRoleSelect());
    // A line of the role screen before the start stays out of every file.
    host.Role().m_strChat = "Before the start";
    host.Click(host.Role().m_rcSend);
    host.Click(host.Role().m_rcMain);
    ann.Click(ann.Role().m_rcMain);
    ASSERT_TRUE(Until([&] { return (host.G().m_uMode & kModeStarted) != 0; }));
    ASSERT_TRUE(host.G().m_uMode & kModeFrontEnd);

    // Ann alone goes on into play and chats while the host is still at role selection.
    auto tickAnn = [&] {
        return nettest::WaitUntil([&] {
            m_clock->Advance(20);
            ann.G().Tick();
            return ann.G().m_pHUD && !(ann.G().m_uMode & kModeFrontEnd);
        });
    };
    ASSERT_TRUE(tickAnn());
    ann.G().SendNotice("Engine 3 on scene", kMsgChat, 0, -1);
    ASSERT_TRUE(nettest::WaitUntil([&] {
        ann.G().Tick();
        return host.G().m_pSession->QueuedCount() > 0;
    }));
    int shownAtRoleSelection = 0;
    host.G().m_fnLogObserver = [&](const std::string& line) {
        if (line.find("Engine 3 on scene") != std::string::npos && (host.G().m_uMode & kModeRoleSelect))
            ++shownAtRoleSelection;
    };
    ASSERT_TRUE(nettest::WaitUntil([&] {
        host.G().Tick();
        return shownAtRoleSelection == 1;
    }));

    // Once the host is in play too, its log and its file hold the line, as Ann's do.
    ASSERT_TRUE(Until([&] {
        return (host.G().m_uMode & kModeRunning) && (ann.G().m_uMode & kModeRunning) &&
               ann.CountLines("Engine 3 on scene") == 1;
    }));
    EXPECT_EQ(host.CountLines("Engine 3 on scene"), 1);
    for (Player* p : {&host, &ann}) {
        const std::string file = "\n" + demo_game::ReadFileText(p->dir / "ZR-Log.txt");
        const size_t at = file.find("Engine 3 on scene");
        ASSERT_NE(at, std::string::npos) << file;
        EXPECT_EQ(file.rfind("\nMsg,Black,Ann: ", at), file.rfind('\n', at)) << file;
        EXPECT_EQ(file.find("Before the start"), std::string::npos) << file;
        EXPECT_EQ(p->CountLines("Before the start"), 0);
    }
}

// A resumed game's log in play is its save's, as its file holds it, on the host and on a client that joined it: the
// joins and what was told at the role screen go at the start signal, as from a new game's log. (They stayed in the
// log a resumed game showed in play, and in no file.)
TEST_F(NetGameTest, AResumedGamesLogInPlayIsTheSavesAsItsFileHoldsIt)
{
    Player& host = ResumingHost(SavedDemo("Kept", 4));
    Player& ann = Join("Ann");
    ASSERT_TRUE(ann.G().m_pSession) << ann.G().m_pLobby->m_strNotice;
    ASSERT_TRUE(IntoRoleSelect());
    host.Role().m_strChat = "Before the start";
    host.Click(host.Role().m_rcSend);
    ASSERT_TRUE(Until([&] { return ann.CountLines("Before the start") == 1; }));
    for (Player* p : {&host, &ann})
        p->Click(p->Role().m_rcMain);
    ASSERT_TRUE(Until([&] { return (host.G().m_uMode & kModeRunning) && (ann.G().m_uMode & kModeRunning); }));
    host.G().SendNotice("Engine 3 on scene", kMsgChat, 0, -1);
    ASSERT_TRUE(Until([&] { return ann.CountLines("Engine 3 on scene") == 1; }));

    for (Player* p : {&host, &ann}) {
        std::set<std::string> written;
        std::istringstream in(demo_game::ReadFileText(p->dir / "ZR-Log.txt"));
        for (std::string line; std::getline(in, line);)
            for (const char* kind : {"Msg,Black,", "Event,Red,", "Hidden Event,Red,"})
                if (line.rfind(kind, 0) == 0) {
                    // A line that goes on with the message before it begins with a blank.
                    const size_t at = std::strlen(kind);
                    written.insert(line.substr(line.compare(at, 1, " ") == 0 ? at + 1 : at));
                }
        for (const CLogLine& line : p->G().m_log.m_messages.aLines)
            EXPECT_EQ(written.count(line.strText), 1u) << "shown in play, not in the file: " << line.strText;
        EXPECT_EQ(p->CountLines("Before the start"), 0);
        EXPECT_EQ(p->CountLines("has joined the game"), 0);
        // The saved game's lines stay, and what is told in play follows them.
        EXPECT_GE(p->CountLines("911 call"), 1);
        EXPECT_EQ(p->CountLines("Engine 3 on scene"), 1);
    }
}

// A saved game of `scenario` (its name without ".zri") is hosted and joined: the client reads the host's header and
// loads the same scenario at the same state.
void NetGameTest::HostAndJoinSaveOf(const std::string& scenario)
{
    Player& host = ResumingHost(SavedDemo("Long", 4, scenario));
    Player& ann = Join("Ann");
    ASSERT_TRUE(ann.G().m_pSession) << ann.G().m_pLobby->m_strNotice;
    EXPECT_EQ(host.G().m_strScenarioName, "Saves/Long/" + scenario + ".zri");
    EXPECT_EQ(ann.G().m_strScenarioName, "GameFromHost/" + scenario + ".zri");
    EXPECT_TRUE(fs::exists(ann.dir / "GameFromHost" / (scenario + ".zri")));
    auto squads = [](Player& p) {
        std::string out;
        for (CSquadManager* m : {p.G().m_pSquadGame->Scenario(), p.G().m_pSquadGame->Area()})
            for (const auto* list : {&m->Units(), &m->Vehicles()})
                for (const CSquad* s : *list)
                    out += std::to_string(s->Number()) + " at " + std::to_string(static_cast<int>(s->m_fX)) + "," +
                           std::to_string(static_cast<int>(s->m_fY)) + "\n";
        return out;
    };
    ASSERT_TRUE(host.G().m_pSquadGame && ann.G().m_pSquadGame);
    EXPECT_FALSE(squads(host).empty());
    EXPECT_EQ(squads(ann), squads(host));
    ASSERT_TRUE(IntoPlay());
}

// A name as long as the lobby lists (49 characters, so stored without its ".zri") that holds letters whose bytes in
// the game's text are also the UTF-8 of another letter.
TEST_F(NetGameTest, ASavedGameOfALongAccentedScenarioIsHostedAndJoined)
{
    HostAndJoinSaveOf("CAF\xC3\x89\xE2\x80\x93"
                      "Brand " +
                      std::string(38, 'x')); // "CAFÉ–Brand xxx...": 49 characters
}

// Dots inside the name: an ellipsis, and a full stop before the ".zri".
TEST_F(NetGameTest, ASavedGameOfAScenarioWithDotsInItsNameIsHostedAndJoined)
{
    HostAndJoinSaveOf("Warten... dann Brand Hauptstr.");
}
