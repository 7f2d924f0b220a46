// Game sessions for network tests: a hooked session with its log, raw clients that join a host, text-line
// frames, and a fixture whose host runs its version check and joins clients.
#pragma once

#include "net/NetTestPeer.h"
#include "net/session/NetGameSession.h"
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace nettest {

inline CNetConfig Loopback(int port = 0)
{
    CNetConfig config;
    config.nTcpPort = port;
    config.nUdpPort = 0;
    config.uBindAddress = nettest::kLoopback;
    return config;
}

// A session with a log, as a game would hook it.
struct Machine {
    std::unique_ptr<CNetGameSession> session;
    std::vector<std::string> log;
    std::vector<std::pair<std::string, int32_t>> lines; // text and sender
    std::vector<std::string> shown;                     // every text of the log and the lines, in order
    std::vector<std::pair<int32_t, int>> games;         // sender and message id
    int32_t base = 1000;
    std::vector<int32_t> rebased;

    void Hook()
    {
        CSessionHooks hooks;
        hooks.fnAddMessage = [this](const std::string& text, int32_t, int32_t kind, uint32_t, int32_t sender) {
            shown.push_back(text);
            if (sender == -3 && kind == 1)
                log.push_back(text);
            else
                lines.push_back({text, sender});
        };
        hooks.fnTimerBase = [this] { return base; };
        hooks.fnSetTimerBase = [this](int32_t v) { rebased.push_back(v); };
        session->SetHooks(hooks);
    }
    // Applies what is queued and notes the game messages; a host answers version requests with `version`
    // (refused when `refuse`).
    void Pump(const std::string& version = "1.503", bool refuse = false)
    {
        std::vector<uint8_t> packet;
        while (session->PopMessage(packet)) {
            if (packet[2] == kPacketVersionRequest && session->IsHost())
                session->SendJoinReply(packet[4], refuse, version);
            if (packet[2] == kPacketGame)
                games.push_back({ReadI32At(packet.data() + 4), ReadU16At(packet.data() + 8)});
        }
    }
    bool Logged(const std::string& text)
    {
        for (const auto& l : log)
            if (l == text)
                return true;
        return false;
    }
};

// A raw client that connected to the host and joined under `name` (not let in: it asks for no version).
inline std::unique_ptr<RawPeer> RawJoin(int port, const std::string& name, int32_t expectId)
{
    auto peer = std::make_unique<RawPeer>();
    EXPECT_TRUE(peer->Connect(port));
    EXPECT_EQ(peer->ReadFrame(), nettest::Frame(GNSYS_PLAYER_ID, expectId, nettest::I32Bytes(expectId)));
    peer->Send(nettest::Frame(GNSYS_JOIN_REQUEST, 0,
                              nettest::Cat({nettest::NameBytes(name), nettest::NameBytes("zrplayer")})));
    EXPECT_EQ(peer->ReadFrameOfType(GNSYS_JOIN_RESULT),
              nettest::Frame(GNSYS_JOIN_RESULT, expectId, nettest::I32Bytes(kJoinAccepted)));
    return peer;
}

// A raw client let in: it joined and asked for the version, which the host's window thread answers.
inline std::unique_ptr<RawPeer> RawPlayer(Machine& host, const std::string& name, int32_t expectId)
{
    auto peer = RawJoin(host.session->GetTcpPort(), name, expectId);
    peer->Send(nettest::Frame(GNSYS_APP_DATA, 0, BuildRequestPacket(kPacketVersionRequest, expectId)));
    EXPECT_TRUE(WaitUntil([&] {
        host.Pump();
        return host.session->FindPlayer(expectId) != nullptr;
    }));
    return peer;
}

inline Bytes LineFrame(int32_t sender, int32_t target, const std::string& text)
{
    return nettest::Frame(GNSYS_APP_DATA, target, BuildTextPacket(sender, 0, -1, 0, text));
}

// The text of an app-data frame carrying a text line, and its sender; empty for any other frame.
inline std::pair<std::string, int32_t> LineOf(const Bytes& frame)
{
    if (frame.size() < kFrameHeader + 21 || frame[kFrameHeader] != kTypeText)
        return {};
    return {TextOf(frame.data() + kFrameHeader, frame.size() - kFrameHeader),
            ReadI32At(frame.data() + kFrameHeader + 4)};
}

// How many app-data frames from `sender` the peer reads before the line `text` (-1 when the line never comes).
inline int AppDataBefore(RawPeer& peer, const std::string& text, int32_t sender)
{
    int n = 0;
    for (Bytes frame; !(frame = peer.ReadFrameOfType(GNSYS_APP_DATA)).empty();) {
        if (LineOf(frame).first == text)
            return n;
        n += frame.size() >= kFrameHeader + 8 && ReadI32At(frame.data() + kFrameHeader + 4) == sender;
    }
    return -1;
}

// The game message id of an app-data frame carrying a game packet, or -1.
inline int GameMessageId(const Bytes& frame)
{
    if (frame.size() < kFrameHeader + 14 || frame[kFrameHeader] != kTypeGame || frame[kFrameHeader + 2] != kPacketGame)
        return -1;
    return ReadU16At(frame.data() + kFrameHeader + 8);
}

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetMessageEcho(false);
        m_host.session = std::make_unique<CNetGameSession>(24, Loopback());
        m_host.Hook();
        ASSERT_TRUE(m_host.session->StartHost("127.0.0.1", "Host Player", 0, false));
        std::string version;
        ASSERT_EQ(m_host.session->CheckVersion("1.503", version), CNetGameSession::kVersionSame);
        m_host.Pump();
    }
    void TearDown() override { platform::SetMessageEcho(true); }

    // Joins a client and runs its version check while the host answers; the check's result.
    // `port`: where the client connects (a relay before the host; 0: the host itself).
    int Join(Machine& client, const std::string& name, const std::string& version = "1.503", bool refuse = false,
             std::function<uint32_t()> clock = {}, int port = 0)
    {
        CNetConfig config = Loopback(port ? port : m_host.session->GetTcpPort());
        config.fnClock = std::move(clock);
        client.session = std::make_unique<CNetGameSession>(24, config);
        client.Hook();
        EXPECT_TRUE(client.session->SetHostAddress("127.0.0.1"));
        NetSessionInfo info;
        info.strName = "ZR Host";
        info.uAddress = nettest::kLoopback;
        if (!client.session->JoinSession(info, name) || !client.session->SendJoinRequest(name, "zrplayer"))
            return -1;
        std::atomic<int> result{-1};
        std::string hostVersion;
        std::thread check([&] { result = client.session->CheckVersion(version, hostVersion); });
        EXPECT_TRUE(WaitUntil(
            [&] {
                m_host.Pump("1.503", refuse);
                return result.load() != -1;
            },
            10000));
        check.join();
        m_strHostVersion = hostVersion;
        return result;
    }
    // Lets everything queued arrive and be applied.
    void Settle(std::vector<Machine*> machines, const std::function<bool()>& until)
    {
        EXPECT_TRUE(WaitUntil([&] {
            m_host.Pump();
            for (Machine* m : machines)
                m->Pump();
            return until();
        }));
    }

    Machine m_host;
    std::string m_strHostVersion;
};

// A session fixture on a driven clock: the clock is in place before any connection reads it and goes after the host.
class DrivenSessionFixture : public SessionFixture {
protected:
    void SetUp() override
    {
        m_clock = std::make_unique<platform::ManualClock>(1000);
        SessionFixture::SetUp();
    }
    void TearDown() override
    {
        m_host.session.reset();
        m_clock.reset();
        SessionFixture::TearDown();
    }
    uint32_t Now() const { return m_clock->Now(); }

    std::unique_ptr<platform::ManualClock> m_clock;
};

} // namespace nettest
