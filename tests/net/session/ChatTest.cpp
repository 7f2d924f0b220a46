// Text lines over loopback and an in-process relay on a driven clock: what a player types while the link is silent,
// or pastes at once, reaches every machine whole and in order within the host's allowance; a line that cannot go is
// told to its sender, by the host or by the sender's own session; a player who leaves has their last lines reach
// everyone first, or is told which did not within the leave's bounds.
#include "net/NetTestRelay.h"
#include "net/session/NetGameSession.h"
#include "net/session/SessionFixture.h"
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace nettest;

namespace {

class SessionChat : public DrivenSessionFixture {
protected:
    // Moves the clock on a little at each look, applying what came, until `done` holds.
    bool Drive(const std::vector<Machine*>& clients, const std::function<bool()>& done)
    {
        return WaitUntil(
            [&] {
                m_clock->Advance(20);
                m_host.Pump();
                for (Machine* m : clients)
                    m->Pump();
                return done();
            },
            20000);
    }
    // The texts a machine applied from `sender`, in order.
    static std::vector<std::string> From(const Machine& m, int32_t sender)
    {
        std::vector<std::string> texts;
        for (const auto& [text, from] : m.lines)
            if (from == sender)
                texts.push_back(text);
        return texts;
    }
    // Steps a leave on the clock until it is done; false when it is not done within 20 s of real time.
    bool Leave(Machine& m, const std::vector<Machine*>& others)
    {
        return WaitUntil(
            [&] {
                for (Machine* other : others)
                    other->Pump();
                if (m.session->StepLeave() == CNetGameSession::ELeave::Left)
                    return true;
                m_clock->Advance(20);
                return false;
            },
            20000);
    }
    // Where a text stands among all a machine showed (its size when it never came).
    static size_t Place(const Machine& m, const std::string& text)
    {
        return static_cast<size_t>(std::find(m.shown.begin(), m.shown.end(), text) - m.shown.begin());
    }
    static int Notices(const Machine& m, const std::string& start)
    {
        int n = 0;
        for (const auto& line : m.log)
            n += line.rfind(start, 0) == 0;
        for (const auto& [text, from] : m.lines)
            n += text.rfind(start, 0) == 0;
        return n;
    }
};

TEST_F(SessionChat, LinesTypedDuringASilenceOrPastedAtOnceReachEveryMachineWholeAndInOrder)
{
    Machine ann, bob;
    ASSERT_EQ(Join(ann, "Ann"), CNetGameSession::kVersionSame);
    Relay relay(m_host.session->GetTcpPort());
    ASSERT_EQ(Join(bob, "Bob", "1.503", false, {}, relay.Port()), CNetGameSession::kVersionSame);
    Settle({&ann, &bob}, [&] { return ann.session->FindPlayer(2) && bob.session->FindPlayer(1); });

    // Bob's link is silent for 25 s while the three of them type a line every 2.5 s.
    std::vector<std::string> typed[3];
    Machine* const typists[3] = {&m_host, &ann, &bob};
    relay.Hold();
    for (int i = 0; i <= 10; ++i) {
        if (i > 0)
            m_clock->Advance(2500);
        for (int32_t id = 0; id < 3; ++id) {
            typed[id].push_back("line " + std::to_string(i) + " of player " + std::to_string(id));
            typists[id]->session->SendTextMessage(typed[id].back(), -1, 0, 0);
        }
        Settle({&ann, &bob}, [] { return true; });
    }
    relay.Flow();
    auto allArrived = [&] {
        return From(m_host, 1) == typed[1] && From(m_host, 2) == typed[2] && From(ann, 0) == typed[0] &&
               From(ann, 1) == typed[1] && From(ann, 2) == typed[2] && From(bob, 0) == typed[0] &&
               From(bob, 1) == typed[1] && From(bob, 2) == typed[2];
    };
    EXPECT_TRUE(Drive({&ann, &bob}, allArrived)) << From(m_host, 2).size() << " of Bob's lines on the host";

    // Twenty lines pasted at once go out at the client's pace and all arrive.
    for (int i = 0; i < 20; ++i) {
        typed[2].push_back("pasted " + std::to_string(i));
        bob.session->SendTextMessage(typed[2].back(), -1, 0, 0);
    }
    EXPECT_TRUE(Drive({&ann, &bob}, allArrived)) << From(m_host, 2).size() << " of Bob's lines on the host";

    // Nobody lost a line or a place, and nobody was told of one.
    for (Machine* m : {&m_host, &ann, &bob}) {
        EXPECT_EQ(Notices(*m, "Your line was not"), 0);
        for (int32_t id = 0; id < 3; ++id)
            EXPECT_NE(m->session->FindPlayer(id), nullptr);
    }
    EXPECT_EQ(bob.session->WaitingLines(), 0u);
}

TEST_F(SessionChat, ALineThatCannotGoIsToldToItsSender)
{
    // A program that sends its lines unpaced: the host drops what is over its allowance and tells the sender each.
    auto flood = RawPlayer(m_host, "Flood", 1);
    Bytes lines;
    for (int i = 0; i < 12; ++i) {
        const Bytes frame = LineFrame(1, kTargetAll, "burst " + std::to_string(i));
        lines.insert(lines.end(), frame.begin(), frame.end());
    }
    flood->Send(lines);
    std::vector<std::string> told;
    for (Bytes frame; told.size() < 4 && !(frame = flood->ReadFrameOfType(GNSYS_APP_DATA)).empty();) {
        const auto [text, sender] = LineOf(frame);
        if (sender == 0 && ReadI32At(frame.data() + kFrameHeader + 8) == 1)
            told.push_back(text);
    }
    std::vector<std::string> expected;
    for (int i = 8; i < 12; ++i)
        expected.push_back(std::string(CNetGameSession::kLineNotPassedOn) + "\"burst " + std::to_string(i) + "\"");
    EXPECT_EQ(told, expected);

    // A client with more lines waiting than it keeps refuses the next and says so; when its link is cut, the
    // waiting ones are told lost.
    Machine bob;
    Relay relay(m_host.session->GetTcpPort());
    ASSERT_EQ(Join(bob, "Bob", "1.503", false, {}, relay.Port()), CNetGameSession::kVersionSame);
    relay.Hold();
    const std::string longLine = std::string(50, 'x');
    const size_t sent = CTextPacer::kOnTheirWay + CTextPacer::kWaitingMost;
    for (size_t i = 0; i <= sent; ++i)
        bob.session->SendTextMessage(i == sent ? longLine : "held " + std::to_string(i), -1, 0, 0);
    EXPECT_EQ(bob.session->WaitingLines(), CTextPacer::kWaitingMost);
    EXPECT_EQ(Notices(bob, "Your line was not"), 1);
    EXPECT_TRUE(
        bob.Logged(std::string(CNetGameSession::kLineNotSentWaiting) + "\"" + longLine.substr(0, 40) + "...\""));
    relay.Cut();
    EXPECT_TRUE(WaitUntil([&] {
        bob.Pump();
        return Notices(bob, CNetGameSession::kLineNotSentLost) == static_cast<int>(CTextPacer::kWaitingMost);
    }));
    EXPECT_TRUE(bob.Logged(std::string(CNetGameSession::kLineNotSentLost) + "\"held " +
                           std::to_string(CTextPacer::kOnTheirWay) + "\""));
    EXPECT_EQ(bob.session->WaitingLines(), 0u);
}

// A client that leaves right after typing eight lines in 1.2 s: its lines go on leaving at its pace, so the host's
// allowance takes them all, and every machine shows them in order before the client is gone. (They went out at once
// on the quit, over the allowance, and the close dropped what was still queued.) The host that leaves right after
// its own lines has them reach every client before it is gone.
TEST_F(SessionChat, LinesWaitingWhenAPlayerLeavesReachEveryMachineBeforeTheLeave)
{
    Machine ann, bob;
    ASSERT_EQ(Join(ann, "Ann"), CNetGameSession::kVersionSame);
    ASSERT_EQ(Join(bob, "Bob"), CNetGameSession::kVersionSame);
    Settle({&ann, &bob}, [&] { return ann.session->FindPlayer(2) && bob.session->FindPlayer(1); });
    std::vector<std::string> typed;
    for (int i = 0; i < 8; ++i) {
        if (i > 0)
            m_clock->Advance(170);
        typed.push_back("Bob's line " + std::to_string(i));
        bob.session->SendTextMessage(typed.back(), -1, 0, 0);
        Settle({&ann, &bob}, [] { return true; });
    }
    ASSERT_GT(bob.session->LinesNotThrough(), 0u);
    bob.session->BeginLeave();
    ASSERT_TRUE(Leave(bob, {&m_host, &ann}));
    EXPECT_TRUE(bob.session->LeaveNotices().empty());
    bob.session.reset();
    EXPECT_TRUE(
        Drive({&ann}, [&] { return m_host.Logged("Bob has left the game") && ann.Logged("Bob has left the game"); }));
    for (Machine* m : {&m_host, &ann}) {
        EXPECT_EQ(From(*m, 2), typed);
        EXPECT_LT(Place(*m, typed.back()), Place(*m, "Bob has left the game"));
    }
    EXPECT_EQ(Notices(bob, "Your line"), 0);

    const std::vector<std::string> told = {"Host's line 0", "Host's line 1", "Host's line 2"};
    for (const std::string& line : told)
        m_host.session->SendTextMessage(line, -1, 0, 0);
    m_host.session->BeginLeave();
    ASSERT_TRUE(Leave(m_host, {&ann}));
    m_host.session.reset();
    EXPECT_TRUE(WaitUntil([&] {
        ann.Pump();
        return ann.Logged("Host Player has left the game");
    }));
    EXPECT_EQ(From(ann, 0), told);
    EXPECT_LT(Place(ann, told.back()), Place(ann, "Host Player has left the game"));
}

// A client that leaves over a link that stalls, or that is cut, or that leaves at once: the leave ends within its
// bounds, and the player is told each line that did not go, or that may not have (on its way but not back).
TEST_F(SessionChat, ALeaveOverABadLinkIsBoundedAndTellsTheLinesThatDidNotGo)
{
    using ELeave = CNetGameSession::ELeave;
    struct Case {
        const char* what;
        bool cut;
        bool atOnce;
        uint32_t leastMs, mostMs;
    };
    const Case cases[] = {
        {"stalled", false, false, CNetGameSession::kLeaveStallMs,
         CNetGameSession::kLeaveStallMs + CNetGameSession::kLeaveCloseMs + 1000},
        {"stalled, left at once", false, true, 0, 0},
        {"cut", true, false, 0, 100},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine bob;
        Relay relay(m_host.session->GetTcpPort());
        ASSERT_EQ(Join(bob, "Bob", "1.503", false, {}, relay.Port()), CNetGameSession::kVersionSame);
        const std::string who = "line of " + std::to_string(++id) + ", ";
        relay.Hold();
        for (int i = 0; i < 6; ++i)
            bob.session->SendTextMessage(who + std::to_string(i), -1, 0, 0);
        ASSERT_EQ(bob.session->LinesNotThrough(), 6u);
        if (c.cut) {
            relay.Cut();
            ASSERT_TRUE(WaitUntil([&] { return !bob.session->IsClientConnectionUp(); }));
        }
        const uint32_t began = Now();
        bob.session->BeginLeave();
        if (c.atOnce)
            bob.session->LeaveNow();
        ASSERT_TRUE(Leave(bob, {&m_host}));
        EXPECT_GE(Now() - began, c.leastMs);
        EXPECT_LE(Now() - began, c.mostMs);
        EXPECT_EQ(bob.session->LeaveState(), ELeave::Left);
        // Three were on their way; the others waited, and were lost with the link when it was cut.
        std::vector<std::string> expected;
        for (int i = 3; i < 6 && c.cut; ++i)
            expected.push_back(std::string(CNetGameSession::kLineNotSentLost) + "\"" + who + std::to_string(i) + "\"");
        for (int i = 0; i < 3; ++i)
            expected.push_back(std::string(CNetGameSession::kLineUnsureLeft) + "\"" + who + std::to_string(i) + "\"");
        for (int i = 3; i < 6 && !c.cut; ++i)
            expected.push_back(std::string(CNetGameSession::kLineNotSentLeft) + "\"" + who + std::to_string(i) + "\"");
        EXPECT_EQ(bob.session->LeaveNotices(), expected);
        std::vector<std::string> logged;
        for (const std::string& line : bob.log)
            if (line.rfind("Your line", 0) == 0)
                logged.push_back(line);
        EXPECT_EQ(logged, expected);
        EXPECT_EQ(bob.session->LinesNotThrough(), 0u);
    }
}

} // namespace
