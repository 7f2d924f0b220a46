// Network games over a link that misbehaves, on the shipped demo: a client whose host's bytes are held back
// while the host stops a squad, joins over a slow link and over one cut while the files come.
#include "game/sim/Squad.h"
#include "game/sim/SquadGame.h"
#include "game/sim/SquadManager.h"
#include "tests/game/net/LinkRelay.h"
#include "tests/game/net/NetGameFixture.h"

#include "core/util/ByteStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace netgame;

class LinkTroubleTest : public NetGameFixture {
protected:
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Tick();
    }
    // A host and Ann behind the relay, in play.
    void StartThroughRelay()
    {
        Player& host = Host();
        m_relay = std::make_unique<nettest::CLinkRelay>(host.G().m_pSession->GetTcpPort());
        ASSERT_TRUE(m_relay->IsReady());
        Player& ann = JoinAt(m_relay->Port(), "Ann");
        ASSERT_TRUE(ann.G().m_pSession) << ann.G().m_pLobby->m_strNotice;
        ASSERT_TRUE(IntoPlay());
    }
    // Every squad that stands still on the host stands at the same place on the client.
    static void ExpectStandingSquadsAlike(CGame& host, CGame& client)
    {
        const CSquadManager& ours = *host.m_pSquadGame->Scenario();
        const CSquadManager& theirs = *client.m_pSquadGame->Scenario();
        for (const auto* list : {&ours.Units(), &ours.Vehicles()})
            for (const CSquad* s : *list) {
                if ((s->m_nFlags & kSqMoving) || s->m_fVelX != 0.0f || s->m_fVelY != 0.0f)
                    continue;
                const int32_t number = CSquadManager::GetSquadNumber(s);
                const CSquad* copy = theirs.FindSquad(number);
                ASSERT_TRUE(copy) << number;
                EXPECT_EQ(copy->m_fX, s->m_fX) << "squad " << number;
                EXPECT_EQ(copy->m_fY, s->m_fY) << "squad " << number;
                EXPECT_EQ(copy->m_fVelX, 0.0f) << "squad " << number;
                EXPECT_EQ(copy->m_fVelY, 0.0f) << "squad " << number;
            }
    }
    // Until the client has taken and applied everything the host sent so far (a line sent after it has come).
    void CatchUp(Player& client)
    {
        const std::string mark = "mark " + std::to_string(++m_nMarks);
        m_players[0]->G().SendNotice(mark, kMsgChat, 0, -1);
        ASSERT_TRUE(Until([&] { return client.CountLines(mark) == 1 && client.G().m_pSession->QueuedCount() == 0; }));
        Ticks(10);
    }
    std::unique_ptr<nettest::CLinkRelay> m_relay;
    int m_nMarks = 0;
};

TEST_F(LinkTroubleTest, AClientThatFellBehindStandsTheSquadWhereTheHostStoppedIt)
{
    StartThroughRelay();
    Player& host = *m_players[0];
    Player& ann = *m_players[1];
    CSquadManager& squads = *host.G().m_pSquadGame->Scenario();
    CSquad* car = squads.FindSquad(1001);
    const CSquad* far = squads.FindSquad(1002);
    ASSERT_TRUE(car && far);
    const CSquad* copy = ann.G().m_pSquadGame->Scenario()->FindSquad(1001);
    ASSERT_TRUE(copy);
    const float startX = copy->m_fX, startY = copy->m_fY;
    car->GiveOrder(host.Id(), kActMove, static_cast<int>(far->m_fX), static_cast<int>(far->m_fY), kSqPathRequest,
                   nullptr);
    Ticks(50); // a second of play: Ann's copy follows
    ASSERT_TRUE(car->m_nFlags & kSqMoving);
    ASSERT_TRUE(copy->m_fX != startX || copy->m_fY != startY);

    // Two seconds of a stalled link, in the middle of which the host's player cancels the order.
    m_relay->Hold(true);
    Ticks(40);
    CByteWriter w;
    w.WriteI32(CSquadManager::GetSquadNumber(car));
    host.G().PostGameMessage(kGmSquadCancel, w.Bytes(), w.Size());
    Ticks(60);
    ASSERT_FALSE(car->m_nFlags & kSqMoving);
    m_relay->Hold(false);
    CatchUp(ann);
    EXPECT_EQ(copy->m_fX, car->m_fX);
    EXPECT_EQ(copy->m_fY, car->m_fY);
    EXPECT_EQ(copy->m_nState, car->m_nState);
    ExpectStandingSquadsAlike(host.G(), ann.G());
}

} // namespace
