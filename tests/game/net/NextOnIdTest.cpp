// A hosting game and an id given again: a player who floods the host with its roles and file requests and closes
// leaves nothing that the host passes on or answers to the next player on its id; a client whose box was open while a
// player left and the next took its id lists the newcomer afterwards, without the leaver's Ready.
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

TEST_F(NetGameNextOnId, AClientWhoseBoxWasOpenAsOnePlayerLeftAndAnotherTookItsIdListsTheNewcomerAsItIs)
{
    Player& host = Host();
    Player& ann = Join("Ann");
    CNetGameSession& seen = *ann.G().m_pSession;
    const int port = host.G().m_pSession->GetTcpPort();
    // Ann's box is open from here on: her game answers what it can and holds back the rest. The host takes what comes
    // (sending no role table of its own meanwhile, which would set every row right again).
    auto turn = [&] {
        host.G().PollNetwork();
        ann.G().ServeWhileBoxOpen();
        return true;
    };
    auto letIn = [&](const std::string& name) {
        auto peer = nettest::RawJoin(port, name, 2);
        peer->Send(AppFrame(BuildRequestPacket(kPacketVersionRequest, 2)));
        EXPECT_TRUE(nettest::WaitUntil([&] { return turn() && seen.FindPlayer(2); }, 20000));
        return peer;
    };
    auto bob = letIn("Bob");
    // Bob says Ready; the host passes it on, then a line that Ann's box shows at once: she holds Bob's Ready by then.
    uint8_t roles[8];
    WriteI32At(roles, 2);
    WriteI32At(roles + 4, static_cast<int32_t>(RoleIF::kReady));
    bob->Send(AppFrame(MakeGamePacket(2, kGmPlayerRoles, 0, roles, sizeof roles)));
    ASSERT_TRUE(nettest::WaitUntil(
        [&] {
            const CSessionPlayer* b = host.G().m_pSession->FindPlayer(2);
            return turn() && b && (b->m_uRoleFlags & RoleIF::kReady);
        },
        20000));
    host.G().SendNotice("Bob is ready", kMsgChat, 0, -1);
    ASSERT_TRUE(nettest::WaitUntil([&] { return turn() && ann.CountLines("Bob is ready") == 1; }, 20000));
    bob->Close();
    ASSERT_TRUE(nettest::WaitUntil([&] { return turn() && !seen.FindPlayer(2); }, 20000));
    auto cat = letIn("Cat");
    ASSERT_EQ(seen.FindPlayer(2)->m_strName, "Cat");

    // The box answered, what it held is applied first: Bob's roles and his leave, then what came since.
    ASSERT_GT(seen.HeldCount(), 0u);
    while (seen.HeldCount() > 0)
        ann.G().PollNetwork();
    const CSessionPlayer* newcomer = seen.FindPlayer(2);
    ASSERT_TRUE(newcomer) << "Bob's leave ended Cat on Ann's machine";
    EXPECT_EQ(newcomer->m_strName, "Cat");
    EXPECT_EQ(newcomer->m_uRoleFlags & RoleIF::kReady, 0u) << "Cat took Bob's Ready";
}

} // namespace
