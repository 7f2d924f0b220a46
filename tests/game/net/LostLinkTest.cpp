// Whole games in one process, one client behind an in-process relay whose link goes silent in role selection
// (nothing passes, nothing closes): he stays everyone's and the start waits for him while he is only quiet; once
// the silence passes the limit he is gone from every machine, the start goes on without him, and his own program
// sees its host leave.
#include "NetGameFixture.h"

#include "net/transport/NetPlayer.h"
#include "tests/net/NetTestRelay.h"

namespace {

using namespace netgame;

class LostLinkTest : public NetGameFixture {
protected:
    // Ticks in step with the connections until `done` holds, for at most `clockMs` of the clock and two minutes of
    // real time.
    bool RunUntil(const std::function<bool()>& done, uint32_t clockMs = 20000)
    {
        const uint32_t start = m_clock->Now();
        return nettest::WaitUntil(
                   [&] {
                       if (done() || m_clock->Now() - start > clockMs)
                           return true;
                       TickInStep();
                       return false;
                   },
                   120000) &&
               done();
    }
};

TEST_F(LostLinkTest, APlayerWhoseLinkGoesSilentLeavesEverywhereAndTheStartGoesOnWithoutHim)
{
    Player& host = NewPlayer(0);
    host.G().m_pLobby->m_strPlayerName = "Hana";
    host.G().OnKeyDown(kF4, 3);
    ASSERT_TRUE(host.G().m_pSession && host.G().m_pSession->IsHost());
    const int port = host.G().m_pSession->GetTcpPort();
    Player& ann = Join("Ann");
    nettest::Relay relay(port);
    Player& bob = JoinAt(relay.Port(), "Bob");
    ASSERT_TRUE(ann.G().m_pSession && bob.G().m_pSession);
    for (Player* p : {&host, &ann, &bob})
        p->G().OnKeyDown(kF4, 3);
    ASSERT_TRUE(RunUntil([&] {
        for (Player* p : {&host, &ann, &bob}) {
            p->Role().RefreshPlayers();
            CSessionPlayer* h = p->G().m_pSession->FindPlayer(0);
            if (!(p->G().m_uMode & kModeRoleSelect) || p->Role().m_aPlayers.size() != 3 || !h ||
                !(h->m_uRoleFlags & RoleIF::kTopRole))
                return false;
        }
        return true;
    }));
    // The host and Ann are ready; the start waits for Bob.
    host.Click(host.Role().m_rcMain);
    ann.Click(ann.Role().m_rcMain);
    ASSERT_TRUE(RunUntil([&] {
        CSessionPlayer* a = host.G().m_pSession->FindPlayer(1);
        return a && (a->m_uRoleFlags & RoleIF::kReady);
    }));

    // Bob's link goes silent: for the half minute the host hears nothing from him he is everyone's and the start
    // waits. (Counted from the last byte the host had of him: a loaded machine may have passed it late.)
    relay.Hold();
    const uint32_t silentSince = m_clock->Now();
    ASSERT_TRUE(host.G().m_pSession->FindConnection(2));
    uint32_t heard = host.G().m_pSession->FindConnection(2)->HeardAt();
    ASSERT_TRUE(RunUntil(
        [&] {
            if (const NetPlayer* bobs = host.G().m_pSession->FindConnection(2))
                heard = bobs->HeardAt();
            return !host.G().m_pSession->FindPlayer(2) || (host.G().m_uMode & kModeRunning) ||
                   m_clock->Now() - heard >= 29000;
        },
        45000));
    ASSERT_GE(m_clock->Now() - heard, 29000u);
    EXPECT_NE(host.G().m_pSession->FindPlayer(2), nullptr);
    EXPECT_TRUE(host.G().m_uMode & kModeRoleSelect);
    EXPECT_NE(ann.G().m_pSession->FindPlayer(2), nullptr);
    EXPECT_TRUE(bob.G().m_pSession->IsClientConnectionUp());

    // Then, within 45 s of the silence, the host and Ann start without him, and his program sees its host leave.
    ASSERT_TRUE(RunUntil(
        [&] {
            return (host.G().m_uMode & kModeRunning) && (ann.G().m_uMode & kModeRunning) &&
                   bob.CountLines("Hana has left the game") == 1;
        },
        16000));
    EXPECT_LE(m_clock->Now() - silentSince, 45000u);
    EXPECT_EQ(host.G().m_pSession->FindPlayer(2), nullptr);
    EXPECT_EQ(ann.G().m_pSession->FindPlayer(2), nullptr);
    EXPECT_EQ(bob.G().m_pSession->FindPlayer(0), nullptr);
    EXPECT_FALSE(bob.G().m_pSession->IsClientConnectionUp());
}

} // namespace
