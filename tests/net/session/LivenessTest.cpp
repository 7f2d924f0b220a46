// A joined connection's liveness over loopback and an in-process relay: each side pings when it has sent
// nothing for a while or heard nothing for as long, a peer that only answers pings stays for minutes, a link silent
// past the limit is lost on both sides and the player leaves everywhere as if
// it had closed, and a frame held half-way or coming slowly arrives whole with no one losing their place.
#include "net/NetTestRelay.h"
#include "net/session/NetGameSession.h"
#include "net/session/SessionFixture.h"
#include "net/transport/NetPlayer.h"
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace nettest;

namespace {

class SessionLiveness : public DrivenSessionFixture {
protected:

    // When the host last heard from player `id` (0 once it is gone).
    uint32_t HostHeard(int32_t id)
    {
        const NetPlayer* connection = m_host.session->FindConnection(id);
        return connection ? connection->HeardAt() : 0;
    }
    // When a client last heard from its host.
    static uint32_t ClientHeard(Machine& client)
    {
        const NetPlayer* connection = client.session->GetClientConnection();
        return connection ? connection->HeardAt() : 0;
    }
    // Moves the clock and waits until each side in `hearing` has heard from its peer at the new time (a quiet
    // side's ping, or whatever the test lets through).
    void Step(uint32_t ms, const std::vector<std::function<uint32_t()>>& hearing)
    {
        m_clock->Advance(ms);
        for (const auto& heard : hearing)
            ASSERT_TRUE(WaitUntil([&] { return heard() == Now(); }));
    }
    static bool Has(const Machine& m, const std::string& text, int32_t sender)
    {
        return std::count(m.lines.begin(), m.lines.end(), std::make_pair(text, sender)) == 1;
    }
};

// Reads every frame that comes within a short time; the frames read.
std::vector<Bytes> Drain(RawPeer& peer)
{
    std::vector<Bytes> frames;
    for (Bytes f; !(f = peer.ReadFrame(100)).empty();)
        frames.push_back(f);
    return frames;
}

TEST_F(SessionLiveness, EachSideOfAQuietConnectionPingsAndOneHeardFromNoMoreIsLostHalfAFrameOrNot)
{
    // Limits of the test's own choosing.
    CNetLiveness quick;
    quick.uPingIdleMs = 2000;
    quick.uSilenceMs = 9000;
    Machine host;
    CNetConfig config = Loopback();
    config.liveness = quick;
    host.session = std::make_unique<CNetGameSession>(24, config);
    host.Hook();
    ASSERT_TRUE(host.session->StartHost("127.0.0.1", "Host Player", 0, false));
    std::string version;
    ASSERT_EQ(host.session->CheckVersion("1.503", version), CNetGameSession::kVersionSame);
    auto ann = RawPlayer(host, "Ann", 1);
    Drain(*ann);

    // The host pings once it has sent Ann nothing for the idle time, and times the ping.
    m_clock->Advance(quick.uPingIdleMs - 1);
    EXPECT_TRUE(ann->ReadFrame(200).empty());
    m_clock->Advance(1);
    EXPECT_EQ(ann->ReadFrame(), Frame(GNSYS_PING, 1, I32Bytes(static_cast<int32_t>(Now()))));
    m_clock->Advance(10);
    ann->Send(Frame(GNSYS_PING_REPLY, 0, I32Bytes(1)));
    EXPECT_TRUE(WaitUntil([&] { return !(host.session->FindConnection(1)->GetFlags() & NetPlayer::kPingPending); }));
    EXPECT_EQ(host.session->FindConnection(1)->GetHalfRoundTrip(), 5u);
    // Whatever the host sends puts the next ping off by the whole idle time while Ann is heard from.
    m_clock->Advance(1000);
    ann->Send(Frame(GNSYS_PING, 0, I32Bytes(0)));
    ASSERT_TRUE(WaitUntil([&] { return host.session->FindConnection(1)->HeardAt() == Now(); }));
    host.session->SendTextMessage("to all", -1, 0, 0);
    EXPECT_EQ(LineOf(ann->ReadFrameOfType(GNSYS_APP_DATA)).first, "to all");
    m_clock->Advance(quick.uPingIdleMs - 1);
    EXPECT_TRUE(ann->ReadFrame(200).empty());
    m_clock->Advance(1);
    EXPECT_EQ(ann->ReadFrame(), Frame(GNSYS_PING, 1, I32Bytes(static_cast<int32_t>(Now()))));

    // Ann sends half a frame and goes quiet: the host waits the silence limit from her last byte, however long
    // that leaves the frame half read, then she is gone as if she had closed.
    const Bytes line = LineFrame(1, kTargetAll, "half of it");
    ann->Send(Bytes(line.begin(), line.begin() + 20));
    ASSERT_TRUE(WaitUntil([&] { return host.session->FindConnection(1)->HeardAt() == Now(); }));
    m_clock->Advance(quick.uSilenceMs);
    EXPECT_FALSE(ann->SeesClose(300));
    m_clock->Advance(1);
    EXPECT_TRUE(ann->SeesClose());
    EXPECT_TRUE(WaitUntil([&] {
        host.Pump();
        return host.Logged("Ann has left the game");
    }));
    EXPECT_EQ(host.session->FindPlayer(1), nullptr);
    EXPECT_TRUE(host.lines.empty());

    // A client pings its host the same way.
    platform::net::TcpSocket listener;
    ASSERT_TRUE(listener.Open() && listener.Bind(kLoopback, 0) && listener.Listen(1));
    CNetConfig clientConfig = Loopback(listener.LocalPort());
    clientConfig.liveness = quick;
    CNetGameSession bob(24, clientConfig);
    ASSERT_TRUE(bob.SetHostAddress("127.0.0.1"));
    ASSERT_TRUE(bob.Connect("Bob"));
    platform::net::TcpSocket accepted;
    ASSERT_TRUE(WaitUntil([&] { return listener.Accept(&accepted) == platform::net::IoResult::Done; }));
    RawPeer rawHost;
    rawHost.Socket() = std::move(accepted);
    rawHost.Send(Frame(GNSYS_PLAYER_ID, 3, I32Bytes(3)));
    m_clock->Advance(quick.uPingIdleMs - 1);
    EXPECT_TRUE(rawHost.ReadFrame(200).empty());
    m_clock->Advance(1);
    EXPECT_EQ(rawHost.ReadFrame(), Frame(GNSYS_PING, 0, I32Bytes(static_cast<int32_t>(Now()))));
}

TEST_F(SessionLiveness, APeerThatOnlyAnswersPingsStaysForMinutesWhileTheHostSendsItTrafficAndOneSilentGoesAtTheLimit)
{
    // Ann and Bob only listen, as the protocol lets a client do; Ann answers the host's pings, Bob answers nothing.
    auto ann = RawPlayer(m_host, "Ann", 1);
    auto bob = RawPlayer(m_host, "Bob", 2);
    const uint32_t bobHeard = HostHeard(2);
    const CNetLiveness limits;
    // Reads what came up to the host's line `text`; the pings among it.
    auto readTo = [&](RawPeer& peer, const std::string& text) {
        int pings = 0;
        for (Bytes frame; !(frame = peer.ReadFrame()).empty();) {
            pings += ReadU16At(frame.data() + 4) == GNSYS_PING;
            if (LineOf(frame).first == text)
                return pings;
        }
        return -1;
    };
    // Three minutes of a line a second from the host to everyone. The host pings Ann each time she has been quiet
    // the ping interval, and hears her answer.
    int pings = 0;
    for (int second = 1; second <= 180; ++second) {
        m_clock->Advance(1000);
        if (Now() - bobHeard == limits.uSilenceMs) {
            // Bob is kept to the last millisecond of the limit, and lost one later.
            EXPECT_FALSE(WaitUntil([&] { return !m_host.session->FindConnection(2); }, 300));
            m_clock->Advance(1);
            EXPECT_TRUE(bob->SeesClose());
        }
        const bool due = Now() - HostHeard(1) >= limits.uPingIdleMs;
        const std::string text = "second " + std::to_string(second);
        m_host.session->SendTextMessage(text, -1, 0, 0);
        int seen = readTo(*ann, text);
        ASSERT_GE(seen, 0) << text;
        if (due && seen == 0)
            seen = ann->ReadFrameOfType(GNSYS_PING).empty() ? 0 : 1;
        ASSERT_EQ(seen, due ? 1 : 0) << text;
        if (due) {
            ++pings;
            ann->Send(Frame(GNSYS_PING_REPLY, 0, I32Bytes(1)));
            ASSERT_TRUE(WaitUntil([&] { return HostHeard(1) == Now(); })) << text;
        }
        if (Now() - bobHeard < limits.uSilenceMs) {
            ASSERT_GE(readTo(*bob, text), 0) << text;
        }
        m_host.Pump();
    }
    EXPECT_EQ(pings, 180 / static_cast<int>(limits.uPingIdleMs / 1000));
    EXPECT_NE(m_host.session->FindPlayer(1), nullptr);
    EXPECT_EQ(m_host.session->FindPlayer(2), nullptr);
    EXPECT_TRUE(m_host.Logged("Bob has left the game"));
    EXPECT_FALSE(m_host.Logged("Ann has left the game"));

    // A client pings a host it has heard nothing from the same way, however much it sends.
    platform::net::TcpSocket listener;
    ASSERT_TRUE(listener.Open() && listener.Bind(kLoopback, 0) && listener.Listen(1));
    CNetGameSession cid(24, Loopback(listener.LocalPort()));
    ASSERT_TRUE(cid.SetHostAddress("127.0.0.1"));
    ASSERT_TRUE(cid.Connect("Cid"));
    platform::net::TcpSocket accepted;
    ASSERT_TRUE(WaitUntil([&] { return listener.Accept(&accepted) == platform::net::IoResult::Done; }));
    RawPeer rawHost;
    rawHost.Socket() = std::move(accepted);
    rawHost.Send(Frame(GNSYS_PLAYER_ID, 3, I32Bytes(3)));
    ASSERT_TRUE(WaitUntil([&] { return cid.GetPlayerId() == 3; }));
    const uint32_t heard = Now();
    for (uint32_t sent = 0; sent * 1000 < limits.uPingIdleMs; ++sent) {
        cid.SendGameSignal(36);
        EXPECT_EQ(GameMessageId(rawHost.ReadFrame()), 36);
        m_clock->Advance(1000);
    }
    ASSERT_EQ(Now() - heard, limits.uPingIdleMs);
    EXPECT_EQ(rawHost.ReadFrame(), Frame(GNSYS_PING, 0, I32Bytes(static_cast<int32_t>(Now()))));
}

TEST_F(SessionLiveness, ALinkGoneSilentIsLostOnBothSidesAfterThirtySecondsAndThePlayerLeavesEverywhere)
{
    Machine ann, bob;
    ASSERT_EQ(Join(ann, "Ann"), CNetGameSession::kVersionSame);
    Relay relay(m_host.session->GetTcpPort());
    ASSERT_EQ(Join(bob, "Bob", "1.503", false, {}, relay.Port()), CNetGameSession::kVersionSame);
    Settle({&ann, &bob}, [&] { return ann.session->FindPlayer(2) && bob.session->FindPlayer(1); });

    // Bob's last line goes out to everyone, and his last order to the host (the host has applied neither yet);
    // then his cable is pulled.
    m_clock->Advance(1);
    bob.session->SendGameSignal(36);
    bob.session->SendTextMessage("last words", -1, 0, 0);
    // The host has both, and Bob the line back (Ann and Bob have the line the host passed on after the order),
    // all heard at this time: bytes that were on their way before may have been all that was heard then.
    ASSERT_TRUE(WaitUntil([&] {
        ann.Pump();
        bob.Pump();
        return Has(ann, "last words", 2) && Has(bob, "last words", 2) && HostHeard(2) == Now() &&
               ClientHeard(bob) == Now();
    }));
    relay.Hold();
    const size_t passedToHost = relay.Passed(Relay::kToHost), passedToBob = relay.Passed(Relay::kToClient);

    // Thirty seconds of nothing at all from Bob's link, while nobody sends a thing: Ann and the host keep
    // each other by their pings, and Bob is still everyone's.
    for (int i = 0; i < 5; ++i)
        Step(6000, {[&] { return HostHeard(1); }, [&] { return ClientHeard(ann); }});
    auto bobGone = [&] { return !bob.session->IsClientConnectionUp() && !m_host.session->FindConnection(2); };
    EXPECT_FALSE(
        WaitUntil([&] { return !bob.session->IsClientConnectionUp() || !m_host.session->FindConnection(2); }, 300));
    // One millisecond more: each side takes the link as lost.
    m_clock->Advance(1);
    EXPECT_TRUE(WaitUntil(bobGone));
    EXPECT_EQ(relay.Passed(Relay::kToHost), passedToHost);
    EXPECT_EQ(relay.Passed(Relay::kToClient), passedToBob);

    // It goes as a close goes: Bob leaves every log and record, what he sent before is applied (his line
    // everywhere, his order on the host), and Bob's program sees its host leave.
    Settle({&ann, &bob}, [&] {
        return m_host.Logged("Bob has left the game") && ann.Logged("Bob has left the game") &&
               bob.Logged("Host Player has left the game");
    });
    EXPECT_EQ(m_host.session->FindPlayer(2), nullptr);
    EXPECT_EQ(ann.session->FindPlayer(2), nullptr);
    EXPECT_EQ(bob.session->FindPlayer(0), nullptr);
    EXPECT_TRUE(Has(m_host, "last words", 2));
    EXPECT_TRUE(Has(ann, "last words", 2));
    EXPECT_EQ(m_host.games, (std::vector<std::pair<int32_t, int>>{{2, 36}}));
    EXPECT_TRUE(ann.session->IsClientConnectionUp());
    EXPECT_NE(m_host.session->FindPlayer(1), nullptr);
}

TEST_F(SessionLiveness, AFrameHeldHalfWayOrComingSlowlyArrivesWholeAndNoOneLeaves)
{
    struct Case {
        const char* name;
        Relay::EWay way;
        bool slow; // 8 bytes every 20 s, else held 12 s and then let go
    };
    const Case cases[] = {
        {"to the client, held", Relay::kToClient, false},
        {"to the host, held", Relay::kToHost, false},
        {"to the client, slow", Relay::kToClient, true},
        {"to the host, slow", Relay::kToHost, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine bob;
        auto relay = std::make_unique<Relay>(m_host.session->GetTcpPort());
        ASSERT_EQ(Join(bob, "Bob", "1.503", false, {}, relay->Port()), CNetGameSession::kVersionSame);
        Settle({&bob}, [&] { return bob.session->FindPlayer(1) != nullptr; });
        const bool toBob = c.way == Relay::kToClient;
        Machine& receiver = toBob ? bob : m_host;
        const int32_t sender = toBob ? 0 : 1;
        std::function<uint32_t()> receiverHeard = [&] { return toBob ? ClientHeard(bob) : HostHeard(1); };
        std::function<uint32_t()> senderHeard = [&] { return toBob ? HostHeard(1) : ClientHeard(bob); };

        // The first 40 bytes of the line's frame pass, then the link stalls with the frame half read.
        const std::string text = std::string("line ") + c.name + std::string(60, '.');
        m_clock->Advance(1);
        const size_t before = relay->Passed(c.way);
        relay->Limit(c.way, 40);
        (toBob ? *m_host.session : *bob.session).SendTextMessage(text, -1, 0, 0);
        ASSERT_TRUE(relay->WaitPassed(c.way, before + 40));
        ASSERT_TRUE(WaitUntil([&] { return receiverHeard() == Now(); }));
        if (c.slow) {
            for (int step = 0; step < 20 && !Has(receiver, text, sender); ++step) {
                Step(20000, {senderHeard});
                relay->Limit(c.way, 8);
                ASSERT_TRUE(WaitUntil([&] { return receiverHeard() == Now(); }));
                Settle({&bob}, [] { return true; });
            }
        } else {
            Step(6000, {senderHeard});
            Step(6000, {senderHeard});
            relay->Limit(c.way, Relay::kUnlimited);
        }
        Settle({&bob}, [&] { return Has(receiver, text, sender); });
        EXPECT_TRUE(bob.session->IsClientConnectionUp());
        EXPECT_NE(m_host.session->FindPlayer(1), nullptr);
        EXPECT_NE(bob.session->FindPlayer(0), nullptr);

        // Bob goes, and his id is free for the next case.
        relay->Flow();
        bob.session.reset();
        relay.reset();
        Settle({}, [&] { return m_host.session->FindPlayer(1) == nullptr; });
    }
}

} // namespace
