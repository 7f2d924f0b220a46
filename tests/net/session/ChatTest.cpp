// Text lines over loopback and an in-process relay on a driven clock: what a player types while the link is silent,
// or pastes at once, reaches every machine whole and in order within the host's allowance; a line that cannot go is
// told to its sender, by the host or by the sender's own session; a player who leaves has their last lines reach
// everyone first, or is told which did not within the leave's bounds.
#include "net/NetClockWait.h"
#include "net/NetTestRelay.h"
#include "net/session/NetGameSession.h"
#include "net/session/SessionFixture.h"
#include "net/transport/NetPlayer.h"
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
    // Steps a leave until it is done, the clock moving on only while the leave waits on it: while its lines wait,
    // and while its connections wait for their bounds. Once a connection is on its way out only threads are ending,
    // however long the machine takes to run them, and the clock stands still. False when the leave is not done
    // within two minutes of real time.
    bool Leave(Machine& m, const std::vector<Machine*>& others)
    {
        return WaitUntil(
            [&] {
                for (Machine* other : others)
                    other->Pump();
                const CNetGameSession::ELeave state = m.session->StepLeave();
                if (state == CNetGameSession::ELeave::Left)
                    return true;
                if (state == CNetGameSession::ELeave::Lines || nettest::WaitsForTheClock(*m.session)) {
                    m_clock->Advance(20);
                    m.session->NudgeConnections();
                }
                return false;
            },
            120000);
    }
    // Ends `leaver`'s leave, which tells of no line, and closes its session: each of `others` then shows `typed` from
    // `id` in order, and after them "<name> has left the game".
    void ExpectLinesThenLeft(Machine& leaver, int32_t id, const std::string& name,
                             const std::vector<std::string>& typed, const std::vector<Machine*>& others)
    {
        ASSERT_TRUE(Leave(leaver, others));
        EXPECT_TRUE(leaver.session->LeaveNotices().empty());
        leaver.session.reset();
        const std::string left = name + " has left the game";
        EXPECT_TRUE(WaitUntil([&] {
            m_clock->Advance(20);
            bool all = true;
            for (Machine* m : others) {
                m->Pump();
                all = all && m->Logged(left);
            }
            return all;
        }));
        for (Machine* m : others) {
            EXPECT_EQ(From(*m, id), typed);
            EXPECT_LT(Place(*m, typed.back()), Place(*m, left));
        }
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
    ExpectLinesThenLeft(bob, 2, "Bob", typed, {&m_host, &ann});
    EXPECT_EQ(Notices(bob, "Your line"), 0);

    const std::vector<std::string> told = {"Host's line 0", "Host's line 1", "Host's line 2"};
    for (const std::string& line : told)
        m_host.session->SendTextMessage(line, -1, 0, 0);
    m_host.session->BeginLeave();
    ExpectLinesThenLeft(m_host, 0, "Host Player", told, {&ann});
}

// A link silent for 8 s right as a player leaves (a drop of a few seconds lasts that long before TCP resends), well
// within the liveness limit: the leave keeps trying, and once the link is back every line of the leaver reaches the
// others in order before the leave. First Bob leaves with lines still to go; then the host, whose lines wait in its
// close to Ann. (The leave gave up after 5 s without headway and its close after 2 s: Bob's lines were lost.)
TEST_F(SessionChat, ALinkSilentForSecondsAsAPlayerLeavesCostsNoLine)
{
    using ELeave = CNetGameSession::ELeave;
    constexpr uint32_t kSilentMs = 8000;
    Machine ann, bob;
    Relay toAnn(m_host.session->GetTcpPort()), toBob(m_host.session->GetTcpPort());
    ASSERT_EQ(Join(ann, "Ann", "1.503", false, {}, toAnn.Port()), CNetGameSession::kVersionSame);
    ASSERT_EQ(Join(bob, "Bob", "1.503", false, {}, toBob.Port()), CNetGameSession::kVersionSame);
    Settle({&ann, &bob}, [&] { return ann.session->FindPlayer(2) && bob.session->FindPlayer(1); });
    ASSERT_GT(bob.session->LeaveBoundMs(), kSilentMs);

    // Steps `m`'s leave while the others take what comes, for `ms` of the clock; false when it ended meanwhile.
    auto leaveFor = [&](Machine& m, const std::vector<Machine*>& others, uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 20) {
            m_clock->Advance(20);
            for (Machine* other : others)
                other->Pump();
            if (m.session->StepLeave() == ELeave::Left)
                return false;
        }
        return true;
    };
    const std::vector<std::string> bobs = {"Bob's last 0", "Bob's last 1", "Bob's last 2",
                                           "Bob's last 3", "Bob's last 4", "Bob's last 5"};
    toBob.Hold();
    for (const std::string& line : bobs)
        bob.session->SendTextMessage(line, -1, 0, 0);
    bob.session->BeginLeave();
    ASSERT_TRUE(leaveFor(bob, {&m_host, &ann}, kSilentMs));
    const CNetGameSession::CLeaveProgress held = bob.session->LeaveProgress();
    EXPECT_EQ(held.eState, ELeave::Lines);
    EXPECT_EQ(held.nLines, bobs.size());
    EXPECT_GE(held.uStillMs, kSilentMs);
    EXPECT_EQ(held.uGivesUpInMs, bob.session->LeaveBoundMs() - held.uStillMs);
    toBob.Flow();
    ExpectLinesThenLeft(bob, 2, "Bob", bobs, {&m_host, &ann});

    // Bob's close reaches the host's connection on its own thread: only Ann's is left once it has.
    Settle({&m_host, &ann}, [&] { return m_host.session->OpenConnections() == 1; });
    const std::vector<std::string> hosts = {"Host's last 0", "Host's last 1", "Host's last 2"};
    toAnn.Hold();
    for (const std::string& line : hosts)
        m_host.session->SendTextMessage(line, -1, 0, 0);
    m_host.session->BeginLeave();
    ASSERT_TRUE(leaveFor(m_host, {}, kSilentMs));
    EXPECT_EQ(m_host.session->LeaveProgress().eState, ELeave::Closing);
    EXPECT_EQ(m_host.session->LeaveProgress().nPeers, 1);
    toAnn.Flow();
    ExpectLinesThenLeft(m_host, 0, "Host Player", hosts, {&ann});
}

// A client that leaves over a link that stays silent, or that is cut, or that leaves at once: the leave ends within
// its bounds, and the player is told each line that did not go, or that may not have (on its way but not back). Over
// the silent link it keeps trying as long as the liveness rule keeps a silent host: 30 s without a byte.
TEST_F(SessionChat, ALeaveOverABadLinkIsBoundedAndTellsTheLinesThatDidNotGo)
{
    using ELeave = CNetGameSession::ELeave;
    struct Case {
        const char* what;
        bool cut;
        bool atOnce;
        uint32_t leastMs, mostMs; // from the last byte heard, and from the leave
    };
    const uint32_t liveness = CNetLiveness{}.uSilenceMs;
    const Case cases[] = {
        {"stalled", false, false, liveness, liveness + 1000},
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
        const uint32_t heard = bob.session->GetClientConnection()->HeardAt();
        const uint32_t began = Now();
        ASSERT_EQ(bob.session->LeaveBoundMs(), liveness);
        bob.session->BeginLeave();
        if (c.atOnce)
            bob.session->LeaveNow();
        ASSERT_TRUE(Leave(bob, {&m_host}));
        EXPECT_GE(Now() - heard, c.leastMs);
        EXPECT_LE(Now() - began, c.mostMs);
        EXPECT_EQ(bob.session->LeaveState(), ELeave::Left);
        // Three were on their way; the others waited, and were lost with the link when it was cut. Each is told in
        // the order typed.
        std::vector<std::string> expected;
        for (int i = 0; i < 6; ++i)
            expected.push_back(std::string(i < 3   ? CNetGameSession::kLineUnsureLeft
                                           : c.cut ? CNetGameSession::kLineNotSentLost
                                                   : CNetGameSession::kLineNotSentLeft) +
                               "\"" + who + std::to_string(i) + "\"");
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
