// An id given again: what a closed connection sent is neither applied nor answered to whoever takes its id next,
// whether it still waited in the host's queue or was being answered as the id changed hands; the newcomer's own
// requests are answered as usual.
#include "net/session/NetGameSession.h"
#include "net/session/SessionFixture.h"
#include "net/transport/NetPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace nettest;

namespace {

constexpr uint16_t kRolesMessage = 32; // one player's role flags: {id, flags}
constexpr uint32_t kCommandReady = 0x400 | 0x800;

Bytes AppFrame(const std::vector<uint8_t>& packet)
{
    return Frame(GNSYS_APP_DATA, 0, packet);
}

Bytes RolesPacket(int32_t id)
{
    uint8_t payload[8];
    WriteI32At(payload, id);
    WriteI32At(payload + 4, static_cast<int32_t>(kCommandReady));
    return MakeGamePacket(id, kRolesMessage, 0, payload, sizeof payload);
}

// Everything a player may ask of the host (each file request `repeat` times), then its roles and its quit.
Bytes Requests(int32_t id, int repeat)
{
    Bytes bytes = Cat({AppFrame(BuildRequestPacket(kPacketVersionRequest, id)),
                       AppFrame(BuildRequestPacket(kPacketNamesRequest, id))});
    for (int i = 0; i < repeat; ++i)
        for (int16_t kind = kPacketScenarioRequest; kind <= kPacketAgenciesRequest; kind += 2)
            bytes = Cat({bytes, AppFrame(BuildRequestPacket(kind, id))});
    return Cat({bytes, AppFrame(RolesPacket(id)), AppFrame(BuildQuitPacket(id))});
}

size_t PacketsIn(const Bytes& frames)
{
    size_t n = 0;
    for (size_t at = 0; at + 4 <= frames.size(); at += static_cast<size_t>(ReadI32At(frames.data() + at)))
        ++n;
    return n;
}

// What the game does with a packet it took: it answers requests and passes a player's messages on to everyone.
void Answer(CNetGameSession& host, const std::vector<uint8_t>& packet)
{
    static const std::vector<uint8_t> file(1100, 0x5A);
    const int kind = ReadU16At(packet.data() + 2);
    const int32_t sender = ReadI32At(packet.data() + 4);
    if (kind == kPacketVersionRequest)
        host.SendJoinReply(sender, false, "1.503");
    else if (kind == kPacketNamesRequest)
        host.SendScenarioNames(sender, "Millbrook.zri", true, "");
    else if (kind >= kPacketScenarioRequest && kind <= kPacketAgenciesRequest && kind % 2 == 0)
        host.SendFileBlocks(sender, static_cast<int16_t>(kind - 1), file.data(), file.size());
    else if (kind == kPacketGame)
        host.SendGameMessage(ReadU16At(packet.data() + 8), packet.data() + kGameHeader, ReadU16At(packet.data() + 12));
}

void PollAndAnswer(Machine& host)
{
    std::vector<uint8_t> packet;
    while (host.session->PopMessage(packet))
        Answer(*host.session, packet);
}

// The session packets a peer reads before the host's line `mark` (kind and, for a game message, its id).
std::vector<std::pair<int, int>> ReadBefore(RawPeer& peer, const std::string& mark)
{
    std::vector<std::pair<int, int>> got;
    for (Bytes frame; !(frame = peer.ReadFrameOfType(GNSYS_APP_DATA)).empty();) {
        if (LineOf(frame).first == mark)
            return got;
        const uint8_t* p = frame.data() + kFrameHeader;
        got.push_back({ReadU16At(p + 2), GameMessageId(frame)});
    }
    ADD_FAILURE() << "the line \"" << mark << "\" never came";
    return got;
}

class SessionIdReuse : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        m_leaver = RawPlayer(m_host, "Leaver", 1);
        m_ann = RawPlayer(m_host, "Ann", 2);
        // Ann's own join reply.
        ASSERT_EQ(m_ann->ReadFrameOfType(GNSYS_APP_DATA)[kFrameHeader + 2], kPacketJoinAccepted);
    }
    // The leaver's packets wait in the host's queue; then it closes and its slot is free.
    void LeaveWithQueued(const Bytes& frames)
    {
        ASSERT_TRUE(m_leaver->SendWhole(frames));
        ASSERT_TRUE(WaitUntil([&] { return m_host.session->QueuedBytesFrom(1) == PacketsIn(frames) * kGamePacketSize; },
                              20000));
        CloseLeaver();
    }
    void CloseLeaver()
    {
        m_leaver->Close();
        ASSERT_TRUE(WaitUntil([&] { return m_host.session->FindConnection(1) == nullptr; }));
    }

    std::unique_ptr<RawPeer> m_leaver;
    std::unique_ptr<RawPeer> m_ann;
};

TEST_F(SessionIdReuse, AClosedPlayersQueuedRequestsAreNotAnsweredToTheNextPlayerOnItsId)
{
    auto& ann = m_ann;
    LeaveWithQueued(Requests(1, 40));
    // The newcomer takes id 1 before the host's window thread has taken anything of the leaver's.
    auto next = RawJoin(m_host.session->GetTcpPort(), "Next", 1);
    PollAndAnswer(m_host);
    m_host.session->SendTextMessage("mark", -1, 0, 0);
    EXPECT_EQ(ReadBefore(*next, "mark"), (std::vector<std::pair<int, int>>{}));
    // No one else heard of the leaver's roles, the host applied nothing of its, and the newcomer is not let in
    // on the leaver's version request.
    EXPECT_EQ(ReadBefore(*ann, "mark"), (std::vector<std::pair<int, int>>{}));
    EXPECT_TRUE(m_host.Logged("Leaver has left the game"));
    EXPECT_EQ(m_host.session->FindPlayer(1), nullptr);
    EXPECT_FALSE(m_host.session->FindConnection(1)->IsAdmitted());
    EXPECT_EQ(m_host.session->QueuedBytesFrom(1), 0u);

    // The newcomer's own requests are answered to it.
    next->Send(AppFrame(BuildRequestPacket(kPacketVersionRequest, 1)));
    next->Send(AppFrame(BuildRequestPacket(kPacketAreaMapRequest, 1)));
    ASSERT_TRUE(WaitUntil([&] { return m_host.session->QueuedBytesFrom(1) == 2 * kGamePacketSize; }));
    PollAndAnswer(m_host);
    m_host.session->SendTextMessage("again", -1, 0, 0);
    EXPECT_EQ(ReadBefore(*next, "again"), (std::vector<std::pair<int, int>>{{kPacketJoinAccepted, -1},
                                                                            {kPacketAreaMapBlock, -1},
                                                                            {kPacketAreaMapBlock, -1},
                                                                            {kPacketAreaMapBlock, -1}}));
    EXPECT_NE(m_host.session->FindPlayer(1), nullptr);
}

TEST_F(SessionIdReuse, WhatIsAnsweredAfterTheSenderLeftAndItsIdWasTakenGoesToNoOneOnThatId)
{
    auto& ann = m_ann;
    m_leaver->Send(AppFrame(RolesPacket(1)));
    ASSERT_TRUE(WaitUntil([&] { return m_host.session->QueuedBytesFrom(1) == kGamePacketSize; }));
    // The host takes the roles while their sender holds the id...
    std::vector<uint8_t> roles;
    ASSERT_TRUE(m_host.session->PopMessage(roles));
    ASSERT_EQ(ReadU16At(roles.data() + 8), kRolesMessage);
    // ...and passes them on, and answers, only after it left and the next player took the id.
    CloseLeaver();
    auto next = RawJoin(m_host.session->GetTcpPort(), "Next", 1);
    Answer(*m_host.session, roles);
    for (int16_t kind : {kPacketVersionRequest, kPacketNamesRequest, kPacketBitmapRequest})
        Answer(*m_host.session, BuildRequestPacket(kind, 1));
    EXPECT_FALSE(m_host.session->FindConnection(1)->IsAdmitted());
    // The others still get what it sent while it held the id.
    PollAndAnswer(m_host);
    m_host.session->SendTextMessage("mark", -1, 0, 0);
    EXPECT_EQ(ReadBefore(*next, "mark"), (std::vector<std::pair<int, int>>{}));
    EXPECT_EQ(ReadBefore(*ann, "mark"), (std::vector<std::pair<int, int>>{{kPacketGame, kRolesMessage}}));
}

} // namespace
