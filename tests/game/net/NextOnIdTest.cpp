// A hosting game and an id given again: a player who floods the host with its roles and file requests and closes
// leaves nothing that the host passes on or answers to the next player on its id.
#include "game/app/Game.h"
#include "game/app/GameMessages.h"
#include "game/screens/role/RoleIF.h"
#include "net/session/NetGameSession.h"
#include "net/session/SessionFixture.h"
#include "tests/game/net/NetGameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace netgame;
using nettest::Bytes;

class NetGameNextOnId : public NetGameFixture {};

Bytes AppFrame(const std::vector<uint8_t>& packet)
{
    return nettest::Frame(GNSYS_APP_DATA, 0, packet);
}

TEST_F(NetGameNextOnId, ALeaversRolesAndFileRequestsReachNoOneOnItsIdAfterIt)
{
    Player& host = Host();
    CNetGameSession& session = *host.G().m_pSession;
    const int port = session.GetTcpPort();
    auto leaver = nettest::RawJoin(port, "Leaver", 1);
    leaver->Send(AppFrame(BuildRequestPacket(kPacketVersionRequest, 1)));
    ASSERT_TRUE(Settle([&] { return session.FindPlayer(1) != nullptr; }));

    // Command and Ready, again and again, and every file, all waiting in the host's queue as the leaver closes.
    uint8_t roles[8];
    WriteI32At(roles, 1);
    WriteI32At(roles + 4, static_cast<int32_t>(RoleIF::kTopRole | RoleIF::kReady));
    Bytes flood;
    size_t packets = 0;
    for (int i = 0; i < 30; ++i) {
        flood = nettest::Cat({flood, AppFrame(MakeGamePacket(1, kGmPlayerRoles, 0, roles, sizeof roles))});
        for (int16_t kind = kPacketScenarioRequest; kind <= kPacketAgenciesRequest; kind += 2)
            flood = nettest::Cat({flood, AppFrame(BuildRequestPacket(kind, 1))});
        packets += 7;
    }
    ASSERT_TRUE(leaver->SendWhole(flood));
    ASSERT_TRUE(nettest::WaitUntil([&] { return session.QueuedBytesFrom(1) == packets * kGamePacketSize; }, 20000));
    leaver->Close();
    ASSERT_TRUE(nettest::WaitUntil([&] { return session.FindConnection(1) == nullptr; }));

    // The next player takes the id before the host's game has taken any of it.
    auto next = nettest::RawJoin(port, "Next", 1);
    ASSERT_TRUE(Settle([&] { return session.FindPlayer(1) == nullptr && session.QueuedCount() == 0; }));
    session.SendTextMessage("mark", -1, 0, 0);
    // Nothing of the leaver's before it: no roles naming the id, no file block.
    std::vector<int> got; // file blocks by kind, roles by message id
    bool marked = false;
    for (Bytes frame; !marked && !(frame = next->ReadFrameOfType(GNSYS_APP_DATA)).empty();) {
        marked = nettest::LineOf(frame).first == "mark";
        const int kind = ReadU16At(frame.data() + kFrameHeader + 2);
        if (nettest::GameMessageId(frame) == kGmPlayerRoles || (kind >= kPacketFileFirst && kind % 2 == 1))
            got.push_back(kind == kPacketGame ? kGmPlayerRoles : kind);
    }
    EXPECT_TRUE(marked);
    EXPECT_EQ(got, std::vector<int>{});
}

} // namespace
