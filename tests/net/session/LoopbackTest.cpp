// Sessions over loopback sockets: joining with the version check, records and log lines on every machine,
// text lines reaching each player once, leaving and a clean rejoin, pings, the version cases, only players
// let in announced, nothing of a connection not let in applied, a flooding client ended alone with what it
// queued but for the lines the host passed on, text within its allowance, and a dropped player's connection
// closed by the host.
#include "net/session/NetGameSession.h"
#include "net/session/SessionFixture.h"
#include "net/transport/NetPlayer.h"
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace nettest;

namespace {

class SessionLoopback : public SessionFixture {};

TEST_F(SessionLoopback, PlayersJoinTalkOnceLeaveAndTheirIdComesBackClean)
{
    Machine ann, bob;
    ASSERT_EQ(Join(ann, "Ann"), CNetGameSession::kVersionSame);
    ASSERT_EQ(Join(bob, "Bob"), CNetGameSession::kVersionSame);
    Settle({&ann, &bob}, [&] { return ann.session->FindPlayer(2) && bob.session->FindPlayer(0); });
    // Records on every machine.
    EXPECT_EQ(m_host.session->FindPlayer(1)->m_strName, "Ann");
    EXPECT_EQ(m_host.session->FindPlayer(2)->m_strName, "Bob");
    EXPECT_EQ(ann.session->GetLocalPlayer()->m_strName, "Ann");
    EXPECT_EQ(ann.session->FindPlayer(2)->m_strName, "Bob");
    EXPECT_EQ(bob.session->FindPlayer(0)->m_strName, "Host Player");
    EXPECT_TRUE(ann.Logged("Bob has joined the game"));
    EXPECT_TRUE(bob.Logged("Host Player has joined the game"));

    // A line from Bob reaches the host, Ann and Bob once each; the host's own line reaches both clients.
    bob.session->SendTextMessage("Engine 3 east", -1, 0, 0);
    m_host.session->SendTextMessage("Hold the line", -1, 0, 0);
    Settle({&ann, &bob}, [&] { return ann.lines.size() == 2 && bob.lines.size() == 2 && m_host.lines.size() == 1; });
    EXPECT_EQ(m_host.lines, (std::vector<std::pair<std::string, int32_t>>{{"Engine 3 east", 2}}));
    for (Machine* m : {&ann, &bob}) {
        int fromBob = 0, fromHost = 0;
        for (const auto& [text, sender] : m->lines) {
            fromBob += text == "Engine 3 east" && sender == 2;
            fromHost += text == "Hold the line" && sender == 0;
        }
        EXPECT_EQ(fromBob, 1);
        EXPECT_EQ(fromHost, 1);
    }

    // Bob leaves: everyone frees his record, roles and all.
    m_host.session->FindPlayer(2)->m_uRoleFlags = 0x400 | 0x800;
    bob.session.reset();
    Settle({&ann}, [&] { return !m_host.session->FindPlayer(2) && !ann.session->FindPlayer(2); });
    EXPECT_TRUE(ann.Logged("Bob has left the game"));
    EXPECT_EQ(m_host.session->Slot(2).m_uRoleFlags, 0u);
    EXPECT_EQ(m_host.session->Slot(2).m_strName, "New Player");

    // Cid takes id 2 and starts clean.
    Machine cid;
    ASSERT_EQ(Join(cid, "Cid"), CNetGameSession::kVersionSame);
    Settle({&ann, &cid}, [&] { return ann.session->FindPlayer(2) && m_host.session->FindPlayer(2); });
    EXPECT_EQ(cid.session->GetLocalPlayerId(), 2);
    EXPECT_EQ(m_host.session->FindPlayer(2)->m_strName, "Cid");
    EXPECT_EQ(m_host.session->FindPlayer(2)->m_uRoleFlags, 0u);
}

TEST_F(SessionLoopback, TheVersionCheckTellsSameOtherRefusedAndNoAnswer)
{
    Machine same, other, refused;
    EXPECT_EQ(Join(same, "A", "1.503"), CNetGameSession::kVersionSame);
    EXPECT_EQ(m_strHostVersion, "1.503");
    EXPECT_EQ(Join(other, "B", "1.6"), CNetGameSession::kVersionDiffers);
    EXPECT_EQ(m_strHostVersion, "1.503");
    EXPECT_EQ(Join(refused, "C", "1.503", true), CNetGameSession::kVersionRefused);

    // A host that never answers: the client gives up after 180 s of its clock (the host's pings, on the real
    // clock, come seldom in this one: the client waits for them longer than that).
    std::atomic<uint32_t> now{5000};
    Machine silent;
    CNetConfig config = Loopback(m_host.session->GetTcpPort());
    config.fnClock = [&] { return now.load(); };
    config.liveness.uSilenceMs = 2 * CNetGameSession::kVersionWaitMs;
    silent.session = std::make_unique<CNetGameSession>(24, config);
    ASSERT_TRUE(silent.session->SetHostAddress("127.0.0.1"));
    ASSERT_TRUE(silent.session->Connect("D"));
    ASSERT_TRUE(silent.session->SendJoinRequest("D", "zrplayer"));
    std::atomic<int> result{-1};
    std::string version;
    std::thread check([&] { result = silent.session->CheckVersion("1.503", version); });
    // Once the request is at the host, the client's wait has begun.
    std::vector<uint8_t> packet;
    EXPECT_TRUE(WaitUntil([&] {
        while (m_host.session->PopMessage(packet))
            if (packet[2] == kPacketVersionRequest)
                return true;
        return false;
    }));
    now += 179000;
    EXPECT_FALSE(WaitUntil([&] { return result.load() != -1; }, 300));
    now += 1001;
    EXPECT_TRUE(WaitUntil([&] { return result.load() != -1; }));
    check.join();
    EXPECT_EQ(result.load(), CNetGameSession::kVersionNoAnswer);
}

TEST_F(SessionLoopback, AClientWhoseHostIsGoneStopsWaiting)
{
    Machine ann;
    CNetConfig config = Loopback(m_host.session->GetTcpPort());
    ann.session = std::make_unique<CNetGameSession>(24, config);
    ASSERT_TRUE(ann.session->SetHostAddress("127.0.0.1"));
    ASSERT_TRUE(ann.session->Connect("Ann"));
    ASSERT_TRUE(ann.session->SendJoinRequest("Ann", "zrplayer"));
    std::atomic<int> result{-1};
    std::string version;
    std::thread check([&] { result = ann.session->CheckVersion("1.503", version); });
    m_host.session.reset();
    EXPECT_TRUE(WaitUntil([&] { return result.load() != -1; }));
    check.join();
    EXPECT_EQ(result.load(), CNetGameSession::kVersionNoAnswer);
}

TEST_F(SessionLoopback, PingsRebaseTheClientsTimer)
{
    Machine ann;
    ASSERT_EQ(Join(ann, "Ann"), CNetGameSession::kVersionSame);
    m_host.session->SendPing(1);
    Settle({&ann}, [&] { return !ann.rebased.empty(); });
    EXPECT_EQ(ann.session->ClockSync().Applied(), 1);
    // The reply came back and was timed.
    EXPECT_TRUE(WaitUntil([&] { return !(m_host.session->FindConnection(1)->GetFlags() & NetPlayer::kPingPending); }));
}

} // namespace

namespace {

TEST_F(SessionLoopback, OnlyPlayersLetInAreAnnounced)
{
    Machine ann, late;
    ASSERT_EQ(Join(ann, "Ann"), CNetGameSession::kVersionSame);
    // The scenario runs: the host refuses Late, who goes.
    ASSERT_EQ(Join(late, "Late", "1.503", true), CNetGameSession::kVersionRefused);
    late.session.reset();
    Settle({&ann}, [&] { return m_host.session->FindConnection(2) == nullptr; });
    // Whatever the host sent Ann about Late came before this line.
    m_host.session->SendTextMessage("after Late", -1, 0, 0);
    Settle({&ann}, [&] { return !ann.lines.empty(); });
    for (Machine* m : {&m_host, &ann})
        for (const std::string& line : m->log)
            EXPECT_EQ(line.find("Late"), std::string::npos) << line;
    EXPECT_EQ(ann.session->FindPlayer(2), nullptr);

    // A player let in is announced as the reply goes.
    Machine bob;
    ASSERT_EQ(Join(bob, "Bob"), CNetGameSession::kVersionSame);
    Settle({&ann, &bob}, [&] { return ann.Logged("Bob has joined the game"); });
    EXPECT_EQ(m_host.session->FindPlayer(2)->m_strName, "Bob");
}

TEST_F(SessionLoopback, AClientOverItsShareOfTheQueueIsEndedWithWhatItQueuedAndTheOthersAreServed)
{
    auto flood = RawPlayer(m_host, "Flood", 1);
    auto fair = RawPlayer(m_host, "Fair", 2);
    // Game messages to the host while its window thread is busy: more than the flooder's share.
    const uint8_t zeros[4] = {};
    const Bytes frame = nettest::Frame(GNSYS_APP_DATA, 0, MakeGamePacket(1, 36, 0, zeros, sizeof zeros));
    Bytes frames;
    const size_t count = CNetGameSession::kReceivedShareBytes / kGamePacketSize + 50;
    for (size_t i = 0; i < count; ++i)
        frames.insert(frames.end(), frame.begin(), frame.end());
    flood->SendWhole(frames);
    EXPECT_TRUE(flood->SeesClose());
    // What it had queued went with it: none of it is applied.
    EXPECT_TRUE(WaitUntil([&] { return m_host.session->QueuedBytesFrom(1) == 0; }));
    std::vector<uint8_t> packet;
    while (m_host.session->PopMessage(packet))
        EXPECT_NE(packet[2] == kPacketGame ? packet[4] : 0, 1);

    // The other client is still heard and served.
    fair->Send(LineFrame(2, 0, "fair line"));
    EXPECT_TRUE(WaitUntil([&] { return m_host.session->QueuedBytesFrom(2) > 0; }));
    m_host.session->SendTextMessage("to all", -1, 0, 0);
    EXPECT_EQ(AppDataBefore(*fair, "to all", 1), 0);
    Settle({}, [&] { return !m_host.lines.empty() && m_host.lines.back().first == "fair line"; });
}

TEST_F(SessionLoopback, AConnectionNotLetInGetsNothingApplied)
{
    platform::ManualClock clock(1000);
    auto ann = RawPlayer(m_host, "Ann", 1);
    auto lurk = RawJoin(m_host.session->GetTcpPort(), "Lurk", 2);
    // Joined, never let in: its lines (to the host and to all), status and game messages are dropped unshown.
    const uint8_t zeros[4] = {};
    lurk->Send(LineFrame(2, 0, "to the host"));
    lurk->Send(LineFrame(2, kTargetAll, "to all"));
    lurk->Send(nettest::Frame(GNSYS_APP_DATA, kTargetAll, BuildStatusPacket(2, 1)));
    lurk->Send(nettest::Frame(GNSYS_APP_DATA, 0, MakeGamePacket(2, 36, 0, zeros, sizeof zeros)));
    lurk->Send(nettest::Frame(GNSYS_APP_DATA, 0, BuildQuitPacket(2)));
    // What joining needs is taken: requests wait in the queue for the window thread.
    for (int i = 0; i < 20; ++i)
        lurk->Send(nettest::Frame(GNSYS_APP_DATA, 0, BuildRequestPacket(10, 2)));
    EXPECT_TRUE(WaitUntil([&] { return m_host.session->QueuedBytesFrom(2) == 20 * kGamePacketSize; }));
    // Ended for not being let in in time: the requests go with it. (Ann, let in, is heard from meanwhile.)
    clock.Advance(NetPlayer::kAdmitDeadlineMs / 2);
    ann->Send(nettest::Frame(GNSYS_PING, 0, nettest::I32Bytes(0)));
    ASSERT_TRUE(WaitUntil([&] { return m_host.session->FindConnection(1)->HeardAt() == clock.Now(); }));
    clock.Advance(NetPlayer::kAdmitDeadlineMs / 2 + 1);
    EXPECT_TRUE(lurk->SeesClose());
    EXPECT_TRUE(WaitUntil([&] { return m_host.session->QueuedBytesFrom(2) == 0; }));
    ann->Send(LineFrame(1, kTargetAll, "from Ann"));
    std::vector<int> kinds;
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<uint8_t> packet;
        while (m_host.session->PopMessage(packet))
            if (packet[4] == 2)
                kinds.push_back(packet[2]);
        return m_host.lines.size() == 1;
    }));
    EXPECT_TRUE(kinds.empty());
    EXPECT_EQ(m_host.lines, (std::vector<std::pair<std::string, int32_t>>{{"from Ann", 1}}));
    // Ann heard nothing of it before her own line.
    EXPECT_EQ(AppDataBefore(*ann, "from Ann", 2), 0);
}

TEST_F(SessionLoopback, APlayerHasAtMostItsTextAllowanceAppliedAndRelayedAndIsEndedForKeepingOn)
{
    platform::ManualClock clock(1000);
    auto flood = RawPlayer(m_host, "Flood", 1);
    auto ann = RawPlayer(m_host, "Ann", 2);
    auto linesFrom = [&](int32_t sender) {
        int n = 0;
        for (const auto& line : m_host.lines)
            n += line.second == sender;
        return n;
    };
    // Twelve lines at once, then a game message the host queues behind them: the burst of eight is taken.
    Bytes lines;
    for (int i = 0; i < 12; ++i) {
        const Bytes frame = LineFrame(1, kTargetAll, "burst " + std::to_string(i));
        lines.insert(lines.end(), frame.begin(), frame.end());
    }
    const uint8_t zeros[4] = {};
    flood->Send(lines);
    flood->Send(nettest::Frame(GNSYS_APP_DATA, 0, MakeGamePacket(1, 36, 0, zeros, sizeof zeros)));
    EXPECT_TRUE(WaitUntil([&] { return m_host.session->QueuedBytesFrom(1) == 9 * kGamePacketSize; }));
    // A quarter second later one more line is allowed.
    clock.Advance(1000 / CTextAllowance::kLinesPerSecond);
    flood->Send(LineFrame(1, kTargetAll, "a line later"));
    Settle({}, [&] { return !m_host.lines.empty() && m_host.lines.back().first == "a line later"; });
    EXPECT_EQ(linesFrom(1), static_cast<int>(CTextAllowance::kBurstLines) + 1);
    EXPECT_EQ(AppDataBefore(*ann, "a line later", 1), static_cast<int>(CTextAllowance::kBurstLines));

    // A hundred more at once: none is taken, and the flooder is ended.
    lines.clear();
    for (int i = 0; i < 100; ++i) {
        const Bytes frame = LineFrame(1, kTargetAll, "flood " + std::to_string(i));
        lines.insert(lines.end(), frame.begin(), frame.end());
    }
    flood->SendWhole(lines);
    EXPECT_TRUE(flood->SeesClose());
    m_host.session->SendTextMessage("mark", -1, 0, 0);
    EXPECT_EQ(AppDataBefore(*ann, "mark", 1), 0);
    m_host.Pump();
    EXPECT_EQ(linesFrom(1), static_cast<int>(CTextAllowance::kBurstLines) + 1);

    // Someone typing four lines a second is never cut.
    for (int i = 0; i < 3 * static_cast<int>(CTextAllowance::kBurstLines); ++i) {
        ann->Send(LineFrame(2, kTargetAll, "typed " + std::to_string(i)));
        Settle({}, [&] { return !m_host.lines.empty() && m_host.lines.back().first == "typed " + std::to_string(i); });
        clock.Advance(1000 / CTextAllowance::kLinesPerSecond);
    }
    EXPECT_EQ(linesFrom(2), 3 * static_cast<int>(CTextAllowance::kBurstLines));
}

TEST_F(SessionLoopback, AnEndedFloodersLinesThatWentOutAreAppliedOnTheHostAsEverywhereAndNothingElse)
{
    platform::ManualClock clock(1000);
    auto flood = RawPlayer(m_host, "Flood", 1);
    auto ann = RawPlayer(m_host, "Ann", 2);
    // An order for the host, then a hundred lines, all before the host's window thread takes any: the burst the
    // allowance takes goes out to everyone, the rest is dropped, and the flooder is ended.
    const uint8_t zeros[4] = {};
    Bytes bytes = Frame(GNSYS_APP_DATA, 0, MakeGamePacket(1, 36, 0, zeros, sizeof zeros));
    for (int i = 0; i < 100; ++i) {
        const Bytes frame = LineFrame(1, kTargetAll, "flood " + std::to_string(i));
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    flood->SendWhole(bytes);
    EXPECT_TRUE(flood->SeesClose());
    // Gone, and what it sent that was not passed on is dropped; what stays counts to no one who takes the id next
    // (the connection's two threads end in either order).
    ASSERT_TRUE(WaitUntil(
        [&] { return m_host.session->FindConnection(1) == nullptr && m_host.session->QueuedBytesFrom(1) == 0; }));
    m_host.session->SendTextMessage("mark", -1, 0, 0);
    EXPECT_EQ(AppDataBefore(*ann, "mark", 1), static_cast<int>(CTextAllowance::kBurstLines));

    // The host applies the lines it passed on, in order, and not the order it never passed on.
    Settle({}, [&] { return m_host.Logged("Flood has left the game"); });
    std::vector<std::pair<std::string, int32_t>> expected;
    for (int i = 0; i < static_cast<int>(CTextAllowance::kBurstLines); ++i)
        expected.push_back({"flood " + std::to_string(i), 1});
    EXPECT_EQ(m_host.lines, expected);
    EXPECT_TRUE(m_host.games.empty());
}

TEST_F(SessionLoopback, ADroppedPlayersConnectionIsClosedOnceTheDropIsSent)
{
    platform::ManualClock clock(1000);
    const int port = m_host.session->GetTcpPort();
    auto ann = RawJoin(port, "Ann", 1);
    auto hung = RawJoin(port, "Hung", 2);
    const int hungPort = hung->LocalPort();
    auto drop = [&](int32_t id) {
        uint8_t payload[8] = {};
        WriteI32At(payload, id);
        m_host.session->SendGameMessage(40, payload, sizeof payload);
    };
    // Ann reads the drop and sees the end at once.
    drop(1);
    EXPECT_EQ(GameMessageId(ann->ReadFrameOfType(GNSYS_APP_DATA)), 40);
    EXPECT_TRUE(ann->SeesClose(1000));
    ann->Close();
    EXPECT_TRUE(WaitUntil([&] { return m_host.session->FindConnection(1) == nullptr; }));

    // A program that hangs and never reads is closed after the grace.
    drop(2);
    EXPECT_FALSE(WaitUntil([&] { return !nettest::HoldsSocket(port, hungPort); }, 300));
    clock.Advance(CNetGameSession::kDropGraceMs + 1);
    EXPECT_TRUE(WaitUntil([&] { return !nettest::HoldsSocket(port, hungPort); }));
    EXPECT_EQ(m_host.session->FindConnection(2), nullptr);
}

TEST_F(SessionLoopback, ADropGoesOnceAndNotToTheNextPlayerOnTheId)
{
    const int port = m_host.session->GetTcpPort();
    auto ann = RawJoin(port, "Ann", 1);
    uint8_t payload[8] = {};
    WriteI32At(payload, 1);
    m_host.session->SendGameMessage(40, payload, sizeof payload);
    EXPECT_TRUE(ann->SeesClose());
    ann->Close();
    EXPECT_TRUE(WaitUntil([&] { return m_host.session->FindConnection(1) == nullptr; }));
    // Bob takes the id before the host's window thread has heard of Ann's leaving; the game posts the drop
    // again (it does so until the player is gone), and Bob must not get it.
    auto bob = RawJoin(port, "Bob", 1);
    m_host.session->SendGameMessage(40, payload, sizeof payload);
    m_host.session->SendTextMessage("still here", -1, 0, 0);
    EXPECT_EQ(GameMessageId(bob->ReadFrameOfType(GNSYS_APP_DATA)), -1);
    // Once Ann's leaving is applied, a drop of Bob is his.
    m_host.Pump();
    m_host.session->SendGameMessage(40, payload, sizeof payload);
    EXPECT_EQ(GameMessageId(bob->ReadFrameOfType(GNSYS_APP_DATA)), 40);
    EXPECT_TRUE(bob->SeesClose());
}

} // namespace
