// Whole games in one process where players leave with lines they have just typed: whichever way they leave, their
// last lines reach the host's log and file and the other players, in order, before "... has left the game"; the
// host's own last lines reach its clients before it is gone; over a stalled link the leave ends within its bound,
// or at once on a second request, and a box names the lines that did not go.
#include "NetGameFixture.h"

#include "game/screens/boxes/Boxes.h"
#include "game/screens/debrief/DeBriefIF.h"
#include "net/transport/NetPlayer.h"
#include "tests/net/NetTestRelay.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace {

using namespace netgame;

class LeaveTest : public NetGameFixture {
protected:
    // Over a good link a leave with a few lines to send ends within this much of the clock.
    static constexpr uint32_t kGoodLinkLeaveMs = 5000;
    // Types a line and Enter into what takes the player's characters (the HUD's line, the role screen's, the
    // de-briefing's).
    static void Type(Player& p, const std::string& text)
    {
        for (char c : text + "\r")
            p.G().OnChar(static_cast<uint8_t>(c));
    }
    static void ClickAt(Player& p, int x, int y)
    {
        p.G().OnMouse(0x201, 1, static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x)), 1);
    }
    // Escape in play, then OK in the exit prompt.
    static void ExitByPrompt(Player& p)
    {
        p.G().OnKeyDown(kVkEscape, 3);
        ASSERT_TRUE(p.G().m_pMessageBox->m_bShown);
        ClickAt(p, CMessageBox::kPanelX + 240, CMessageBox::kPanelY + 165);
    }
    // How the leaver's link stands while it leaves.
    enum class ELink {
        Flows,  // everything sent arrives: the leave waits on the clock only while its lines keep their pace
        Stalled // nothing arrives: the leave waits out its bounds on the clock
    };
    // Ticks every game until `p`'s tick says its program may end, which then does; false when the leave takes more
    // than `clockMs` of the clock, or two minutes of real time. The clock moves on `stepMs` at a time only while the
    // leave waits on it: while a line of the player's is held back by its pace, or over a stalled link while its
    // connections wait for their bounds. While data is in flight, or once a connection is on its way out and only
    // threads are ending, the clock stands still, however long the machine takes to run them.
    bool UntilGone(Player& p, uint32_t clockMs, ELink link = ELink::Flows, uint32_t stepMs = 20)
    {
        const uint32_t start = m_clock->Now();
        bool going = true;
        nettest::WaitUntil(
            [&] {
                CGame* const calling = g_pGame;
                for (auto& q : m_players)
                    if (q->game && !(q->G().Tick()) && q.get() == &p)
                        going = false;
                g_pGame = calling;
                if (!going || m_clock->Now() - start > clockMs)
                    return true;
                if (p.G().m_pSession && LeaveWaitsForTheClock(*p.G().m_pSession, link)) {
                    m_clock->Advance(stepMs);
                    p.G().m_pSession->NudgeConnections();
                }
                return false;
            },
            120000);
        if (!going)
            p.game.reset();
        return !going;
    }
    static bool LeaveWaitsForTheClock(CNetGameSession& session, ELink link)
    {
        if (!nettest::WaitsForTheClock(session))
            return false;
        if (link == ELink::Stalled)
            return true;
        // Lines still waiting while fewer than the most are on their way: only their pace holds them.
        const size_t waiting = session.WaitingLines();
        return session.LeaveState() == CNetGameSession::ELeave::Lines && waiting > 0 &&
               session.LinesNotThrough() - waiting < CTextPacer::kOnTheirWay;
    }
    // Where each text stands in `told` (its size when it is not there).
    static std::vector<size_t> Places(const std::vector<std::string>& told, const std::vector<std::string>& texts)
    {
        std::vector<size_t> at;
        for (const std::string& text : texts)
            at.push_back(static_cast<size_t>(
                std::find_if(told.begin(), told.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; }) -
                told.begin()));
        return at;
    }
    static std::vector<std::string> Log(Player& p)
    {
        std::vector<std::string> lines;
        for (const CLogLine& line : p.game->m_log.m_messages.aLines)
            lines.push_back(line.strText);
        return lines;
    }
    static std::vector<std::string> LogFile(Player& p)
    {
        std::vector<std::string> lines;
        std::istringstream in(demo_game::ReadFileText(p.dir / "ZR-Log.txt"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Each of `texts` is in `told`, in order, and before `left`.
    static void ExpectInOrderBefore(const std::vector<std::string>& told, std::vector<std::string> texts,
                                    const std::string& left)
    {
        texts.push_back(left);
        const std::vector<size_t> at = Places(told, texts);
        EXPECT_TRUE(std::is_sorted(at.begin(), at.end()) && std::adjacent_find(at.begin(), at.end()) == at.end() &&
                    at.back() < told.size())
            << ::testing::PrintToString(told);
    }
    static std::vector<std::string> Numbered(const std::string& stem, int count)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back(stem + " " + std::to_string(i));
        return lines;
    }
    static std::vector<platform::MessageRecord> LeaveBoxes()
    {
        std::vector<platform::MessageRecord> boxes;
        for (const platform::MessageRecord& m : platform::RecordedMessages())
            if (m.title == "Leaving the game")
                boxes.push_back(m);
        return boxes;
    }
    Player& NamedHost(const std::string& name)
    {
        Player& host = NewPlayer(0);
        host.G().m_pLobby->m_strPlayerName = name;
        host.G().OnKeyDown(kF4, 3);
        EXPECT_TRUE(host.G().m_pSession && host.G().m_pSession->IsHost());
        return host;
    }
    // Hana hosts, and Ann, Bob and Cid join, each through a relay of their own (m_relays, in that order).
    std::array<Player*, 3> JoinThroughRelays()
    {
        const int port = NamedHost("Hana").G().m_pSession->GetTcpPort();
        std::array<Player*, 3> players{};
        for (size_t i = 0; i < players.size(); ++i) {
            m_relays.push_back(std::make_unique<nettest::Relay>(port));
            players[i] = &JoinAt(m_relays.back()->Port(), std::array{"Ann", "Bob", "Cid"}[i]);
        }
        return players;
    }
    // Every relay holds its link silent, or lets it flow.
    void HoldRelays(bool hold)
    {
        for (auto& relay : m_relays)
            hold ? relay->Hold() : relay->Flow();
    }
    void Forget(Player& p)
    {
        m_players.erase(std::find_if(m_players.begin(), m_players.end(), [&](auto& q) { return q.get() == &p; }));
    }

    std::vector<std::unique_ptr<nettest::Relay>> m_relays;
};

// Cid leaves from the role screen, Bob by the exit prompt in play a moment after typing eight lines in a little over a
// second, Ann by closing the window: each one's lines come first on every machine that stays, and Bob's in the
// host's file too. (The game closed the session at once: Bob's last lines reached no one.)
TEST_F(LeaveTest, EveryWayOfLeavingSendsThePlayersLastLinesFirst)
{
    Player& host = NamedHost("Hana");
    Player& ann = Join("Ann");
    Player& bob = Join("Bob");
    Player& cid = Join("Cid");
    ASSERT_TRUE(IntoRoleSelect());

    const std::vector<std::string> cids = Numbered("Cid at the grid", 2);
    for (const std::string& line : cids)
        Type(cid, line);
    cid.Click(cid.Role().m_rcExit);
    ASSERT_TRUE(UntilGone(cid, kGoodLinkLeaveMs));
    Forget(cid);
    ASSERT_TRUE(Settle([&] { return host.CountLines("Cid has left the game") && bob.CountLines("Cid has left"); }));
    for (Player* p : {&host, &ann, &bob})
        ExpectInOrderBefore(Log(*p), cids, "Cid has left the game");

    ASSERT_TRUE(ReadyIntoPlay());
    const std::vector<std::string> bobs = Numbered("Bob on the school", 8);
    for (size_t i = 0; i < bobs.size(); ++i) {
        Type(bob, bobs[i]);
        for (int t = 0; t < 8 && i + 1 < bobs.size(); ++t)
            Tick();
    }
    ExitByPrompt(bob);
    ASSERT_TRUE(bob.G().m_uMode & kModeQuit);
    ASSERT_TRUE(UntilGone(bob, kGoodLinkLeaveMs));
    ASSERT_TRUE(Settle([&] { return host.CountLines("Bob has left the game") && ann.CountLines("Bob has left"); }));
    for (Player* p : {&host, &ann})
        ExpectInOrderBefore(Log(*p), bobs, "Bob has left the game");
    ExpectInOrderBefore(LogFile(host), bobs, "Bob has left the game");

    const std::vector<std::string> anns = Numbered("Ann at the gate", 3);
    for (const std::string& line : anns)
        Type(ann, line);
    EXPECT_TRUE(ann.G().OnQuitMessage());
    ASSERT_TRUE(UntilGone(ann, kGoodLinkLeaveMs));
    ASSERT_TRUE(Settle([&] { return host.CountLines("Ann has left the game") == 1; }));
    ExpectInOrderBefore(Log(host), anns, "Ann has left the game");
    ExpectInOrderBefore(LogFile(host), anns, "Ann has left the game");
    EXPECT_TRUE(LeaveBoxes().empty());
}

// After the game Bob leaves from the de-briefing through the credits, and the host closes its window right after
// typing: Bob's lines reach the host and Ann first, and the host's reach Ann before it is gone.
TEST_F(LeaveTest, AfterTheGameThePlayersAndTheHostsLastLinesGoFirst)
{
    Player& host = NamedHost("Hana");
    Player& ann = Join("Ann");
    Player& bob = Join("Bob");
    ASSERT_TRUE(IntoPlay());
    host.G().PostGameSignal(kGmEndScenario);
    ASSERT_TRUE(Until([&] {
        for (Player* p : {&host, &ann, &bob})
            if (!(p->G().m_uMode & kModeDebrief))
                return false;
        return true;
    }));

    const std::vector<std::string> bobs = Numbered("Bob after the game", 5);
    for (const std::string& line : bobs)
        Type(bob, line);
    const RECT exit = bob.G().m_pDebrief->ItemRect(DeBriefIF::kItemExit);
    ClickAt(bob, (exit.left + exit.right) / 2, (exit.top + exit.bottom) / 2);
    ASSERT_TRUE(bob.G().m_uMode & kModeCredits);
    ClickAt(bob, 400, 300);
    ASSERT_TRUE(UntilGone(bob, kGoodLinkLeaveMs));
    ASSERT_TRUE(Settle([&] { return host.CountLines("Bob has left the game") && ann.CountLines("Bob has left"); }));
    for (Player* p : {&host, &ann})
        ExpectInOrderBefore(Log(*p), bobs, "Bob has left the game");

    const std::vector<std::string> hosts = Numbered("Hana signs off", 4);
    for (const std::string& line : hosts)
        Type(host, line);
    EXPECT_TRUE(host.G().OnQuitMessage());
    ASSERT_TRUE(UntilGone(host, kGoodLinkLeaveMs));
    ASSERT_TRUE(Settle([&] { return ann.CountLines("Hana has left the game") == 1; }));
    ExpectInOrderBefore(Log(ann), hosts, "Hana has left the game");
}

// Three players whose links stall type five lines each and leave: Ann waits out the bound (the liveness limit: 30 s
// without a byte), Bob presses Escape and Cid closes the window again a second in. Each program ends, within the bound
// or at once, and a box names every line it took along. (The game closed at once and told no one.)
TEST_F(LeaveTest, ALeaveOverAStalledLinkIsBoundedAndTellsTheLinesThatDidNotGo)
{
    const auto [pAnn, pBob, pCid] = JoinThroughRelays();
    Player &ann = *pAnn, &bob = *pBob, &cid = *pCid;
    ASSERT_TRUE(IntoPlay());
    platform::ClearRecordedMessages();

    HoldRelays(true);
    for (Player* p : {&ann, &bob, &cid})
        for (const std::string& line : Numbered(p->G().GetLocalPlayerName() + " in the dark", 5))
            Type(*p, line);
    const uint32_t bound = ann.G().m_pSession->LeaveBoundMs();
    ASSERT_EQ(bound, CNetLiveness{}.uSilenceMs);
    const uint32_t heard = ann.G().m_pSession->GetClientConnection()->HeardAt();
    ExitByPrompt(ann);
    ExitByPrompt(bob);
    EXPECT_TRUE(cid.G().OnQuitMessage());
    for (int t = 0; t < 50; ++t)
        Tick();
    for (Player* p : {&ann, &bob, &cid}) {
        EXPECT_TRUE(p->G().IsLeaving());
        EXPECT_EQ(p->G().LeavingText(),
                  "Sending your last 5 lines to the other players before you leave. Esc leaves at once.");
    }

    bob.G().OnKeyDown(kVkEscape, 3);
    EXPECT_FALSE(bob.G().IsLeaving());
    EXPECT_FALSE(bob.G().m_pSession);
    EXPECT_FALSE(cid.G().OnQuitMessage());
    EXPECT_FALSE(cid.G().m_pSession);
    for (Player* gone : {&bob, &cid}) {
        gone->game.reset();
        Forget(*gone);
    }
    ASSERT_TRUE(UntilGone(ann, bound + 1000, ELink::Stalled, 100));
    EXPECT_GE(m_clock->Now() - heard, bound);

    const std::vector<platform::MessageRecord> boxes = LeaveBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (const char* name : {"Bob", "Cid", "Ann"}) {
        const auto box = std::find_if(boxes.begin(), boxes.end(), [&](const platform::MessageRecord& m) {
            return m.text.find(name) != std::string::npos;
        });
        ASSERT_NE(box, boxes.end()) << name;
        std::vector<std::string> told;
        std::istringstream in(box->text);
        for (std::string line; std::getline(in, line);)
            told.push_back(line);
        EXPECT_EQ(told.size(), 5u) << box->text;
        ExpectInOrderBefore(told, Numbered(std::string(name) + " in the dark", 4),
                            std::string(name) + " in the dark 4");
        EXPECT_EQ(box->icon, platform::MessageIcon::Warning);
    }
}

// Right as Ann, Bob and Cid leave with lines just typed, their links fall silent for 8 s (a drop of a few seconds
// lasts that long before TCP resends), well within the liveness limit. The leaves keep trying, the window saying they
// still try to reach the host and for how long more; Cid presses Escape meanwhile and is gone at once, told of his
// lines. Once the links are back, Ann's and Bob's lines reach the host and Dan in order before each has left the
// game, and neither is told of a line. (The leave gave up after 5 s without headway: every leaver lost lines.)
TEST_F(LeaveTest, ALinkSilentForSecondsAsPlayersLeaveCostsThemNoLine)
{
    constexpr uint32_t kSilentMs = 8000;
    const auto [pAnn, pBob, pCid] = JoinThroughRelays();
    Player &host = *m_players.front(), &ann = *pAnn, &bob = *pBob, &cid = *pCid;
    Player& dan = Join("Dan");
    ASSERT_TRUE(IntoPlay());
    platform::ClearRecordedMessages();
    ASSERT_GT(ann.G().m_pSession->LeaveBoundMs(), kSilentMs);

    HoldRelays(true);
    const std::vector<std::string> anns = Numbered("Ann as the link drops", 5);
    const std::vector<std::string> bobs = Numbered("Bob as the link drops", 4);
    for (const std::string& line : anns)
        Type(ann, line);
    for (const std::string& line : bobs)
        Type(bob, line);
    for (const std::string& line : Numbered("Cid as the link drops", 3))
        Type(cid, line);
    ExitByPrompt(ann);
    EXPECT_TRUE(bob.G().OnQuitMessage());
    ExitByPrompt(cid);
    for (uint32_t t = 0; t < kSilentMs / 2; t += 20)
        Tick();
    for (Player* p : {&ann, &bob})
        EXPECT_TRUE(p->G().IsLeaving());
    const std::string still = "Still trying to reach the host with your last ";
    const std::string more = " s more at most. Esc leaves at once.";
    for (const auto& [p, lines] : {std::pair{&ann, "5 lines, "}, std::pair{&bob, "4 lines, "}}) {
        const std::string text = p->G().LeavingText();
        EXPECT_EQ(text.rfind(still + lines, 0), 0u) << text;
        EXPECT_EQ(text.size() - text.rfind(more), more.size()) << text;
    }
    cid.G().OnKeyDown(kVkEscape, 3);
    EXPECT_FALSE(cid.G().IsLeaving());
    EXPECT_FALSE(cid.G().m_pSession);
    ASSERT_EQ(LeaveBoxes().size(), 1u);
    EXPECT_NE(LeaveBoxes()[0].text.find("Cid as the link drops 2"), std::string::npos);

    for (uint32_t t = kSilentMs / 2; t < kSilentMs; t += 20)
        Tick();
    for (Player* p : {&ann, &bob})
        EXPECT_TRUE(p->G().IsLeaving());
    HoldRelays(false);
    ASSERT_TRUE(UntilGone(ann, kGoodLinkLeaveMs));
    ASSERT_TRUE(UntilGone(bob, kGoodLinkLeaveMs));
    ASSERT_TRUE(Settle([&] {
        for (Player* p : {&host, &dan})
            if (!p->CountLines("Ann has left the game") || !p->CountLines("Bob has left the game"))
                return false;
        return true;
    }));
    for (Player* p : {&host, &dan}) {
        ExpectInOrderBefore(Log(*p), anns, "Ann has left the game");
        ExpectInOrderBefore(Log(*p), bobs, "Bob has left the game");
    }
    ExpectInOrderBefore(LogFile(host), anns, "Ann has left the game");
    ExpectInOrderBefore(LogFile(host), bobs, "Bob has left the game");
    EXPECT_EQ(LeaveBoxes().size(), 1u);
}

} // namespace
