// Network games over a link that misbehaves, on the shipped demo: a client whose host's bytes are held back
// while the host stops a squad or places a unit called out with its vehicle, a unit that gives up getting in,
// joins over a slow link, and joins whose area map fails half-way.
#include "core/world/Sprite.h"
#include "core/world/StationData.h"
#include "game/app/FileTransfer.h"
#include "game/sim/Squad.h"
#include "game/sim/SquadGame.h"
#include "game/sim/SquadManager.h"
#include "tests/game/net/NetGameFixture.h"
#include "tests/net/NetTestRelay.h"

#include "core/util/ByteStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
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
        m_relay = std::make_unique<nettest::Relay>(host.G().m_pSession->GetTcpPort());
        ASSERT_GT(m_relay->Port(), 0);
        Player& ann = JoinAt(m_relay->Port(), "Ann");
        ASSERT_TRUE(ann.G().m_pSession) << ann.G().m_pLobby->m_strNotice;
        ASSERT_TRUE(IntoPlay());
    }
    // Every squad that stands still on the host stands at the same place on the client, seen by the same.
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
                // Seen by the same agencies, from where it stands.
                ASSERT_TRUE(s->m_pSprite && copy->m_pSprite);
                EXPECT_EQ(copy->m_pSprite->m_Placement.Flags & kVisAgencyBits,
                          s->m_pSprite->m_Placement.Flags & kVisAgencyBits)
                    << "squad " << number;
            }
    }
    // Until the host has taken and applied everything the client sent so far, and the client everything the host
    // sent after that, the answers to the client's messages among it: a line of the client's has come to the host,
    // and then a line of the host's to the client.
    void CatchUp(Player& client)
    {
        Player& host = *m_players[0];
        const std::string up = "[mark " + std::to_string(++m_nMarks) + "]";
        client.G().SendNotice(up, kMsgChat, 0, -1);
        ASSERT_TRUE(Settle([&] { return host.CountLines(up) == 1 && host.G().m_pSession->QueuedCount() == 0; }));
        Tick(false); // the host acts on what came
        const std::string down = "[mark " + std::to_string(++m_nMarks) + "]";
        host.G().SendNotice(down, kMsgChat, 0, -1);
        ASSERT_TRUE(Settle([&] { return client.CountLines(down) == 1 && client.G().m_pSession->QueuedCount() == 0; }));
        Ticks(10);
    }
    // Ann joins through a relay that lets `step` bytes of the host's through each time the last ones have gone
    // and she waits again; `onTurn` sees her at each turn of her waits.
    Player& JoinSlowly(size_t step, const std::function<void(Player&)>& onTurn)
    {
        Player& host = m_players.empty() ? Host() : *m_players[0];
        m_relay = std::make_unique<nettest::Relay>(host.G().m_pSession->GetTcpPort());
        m_relay->Limit(nettest::Relay::kToClient, step);
        size_t allowed = step;
        return JoinAt(m_relay->Port(), "Ann", "1.0", [this, step, allowed, onTurn](Player& ann) mutable {
            const size_t passed = m_relay->Passed(nettest::Relay::kToClient);
            if (passed >= allowed) {
                allowed = passed + step;
                m_relay->Limit(nettest::Relay::kToClient, step);
            }
            onTurn(ann);
        });
    }
    static int Trunc(float value) { return static_cast<int>(value); }
    // Ticks until `done` (at most a minute of play), without waiting on the links.
    bool Steps(const std::function<bool()>& done)
    {
        for (int i = 0; i < 3000; ++i) {
            if (done())
                return true;
            Tick();
        }
        return done();
    }
    // The host's copies of a unit called out from a station and of the vehicle that carries it.
    struct CalledOut {
        CSquad* car = nullptr;
        CSquad* unit = nullptr;
    };
    // The host's player calls the first line of the first station out (its route driven 30 times as fast) and
    // the vehicle comes on the tactical map with the unit in it, on Ann's machine too.
    CalledOut CallOut()
    {
        CGame& host = m_players[0]->G();
        CSquadManager& squads = *host.m_pSquadGame->Scenario();
        const size_t before = squads.Vehicles().size();
        for (CSprite* s = host.m_pAreaSprites->GetHead(); s; s = s->m_pNext) {
            if (s->Kind() != kStationSprite || !s->m_pStationData)
                continue;
            s->m_pStationData->m_fRouteSpeed *= 30;
            if (host.m_pSquadGame->Area()->RequestDispatch(s, 0))
                break;
        }
        CalledOut out;
        CSquadManager& copies = *m_players[1]->G().m_pSquadGame->Scenario();
        if (Until([&] { return squads.Vehicles().size() > before && copies.Vehicles().size() > before; })) {
            out.car = squads.Vehicles().back();
            out.unit = out.car->m_apLoaded[0];
        }
        return out;
    }
    // `who` gives the vehicle the order to unload, as the order menu gives it at his copy's place; the host's
    // copy has let the unit out at the end.
    void Unload(CalledOut& c, Player& who)
    {
        CSquad* copy = who.G().m_pSquadGame->Scenario()->FindSquad(CSquadManager::GetSquadNumber(c.car));
        ASSERT_TRUE(copy);
        copy->GiveOrder(who.Id(), kActUnloadAll, Trunc(copy->m_fX), Trunc(copy->m_fY), kSqPathRequest, nullptr);
        if (&who == m_players[0].get()) {
            ASSERT_TRUE(Steps([&] { return !c.car->HasLoadedSquads() || Burnt(c); }));
        }
    }
    // The vehicle burnt out, or its unit down.
    static bool Burnt(const CalledOut& c) { return c.car->IsKilled() || c.unit->IsDown(); }
    static int32_t Number(const CSquad* s) { return CSquadManager::GetSquadNumber(s); }
    std::unique_ptr<nettest::Relay> m_relay;
    int m_nMarks = 0;
};

TEST_F(LinkTroubleTest, AClientThatFellBehindStandsTheSquadWhereTheHostStoppedIt)
{
    ASSERT_NO_FATAL_FAILURE(StartThroughRelay());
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
    ASSERT_NO_FATAL_FAILURE(CatchUp(ann));
    ASSERT_TRUE(car->m_nFlags & kSqMoving);
    ASSERT_TRUE(copy->m_fX != startX || copy->m_fY != startY);

    // Two seconds of a stalled link, in the middle of which the host's player cancels the order.
    m_relay->Limit(nettest::Relay::kToClient, 0);
    Ticks(40);
    CByteWriter w;
    w.WriteI32(CSquadManager::GetSquadNumber(car));
    host.G().PostGameMessage(kGmSquadCancel, w.Bytes(), w.Size());
    Ticks(60);
    ASSERT_FALSE(car->m_nFlags & kSqMoving);
    m_relay->Limit(nettest::Relay::kToClient, nettest::Relay::kUnlimited);
    ASSERT_NO_FATAL_FAILURE(CatchUp(ann));
    EXPECT_EQ(copy->m_fX, car->m_fX);
    EXPECT_EQ(copy->m_fY, car->m_fY);
    EXPECT_EQ(copy->m_nState, car->m_nState);
    ExpectStandingSquadsAlike(host.G(), ann.G());
}

// Ann moves the squad: her copy follows its path and tells the others where it is. The order is cancelled while
// the host's bytes to her are held, so her copy goes on and keeps reporting; those reports reach the host after
// the cancel. The squad stands where the host stopped it, on both machines, and moves no more.
TEST_F(LinkTroubleTest, ASquadCancelledWhileItsMoverIsBehindStandsWhereTheHostStoppedIt)
{
    struct Case {
        const char* name;
        bool byHost; // the host's player cancels, else Ann herself
    };
    for (const Case c : {Case{"the host cancels", true}, Case{"Ann cancels", false}}) {
        SCOPED_TRACE(c.name);
        m_players.clear();
        m_relay.reset();
        ASSERT_NO_FATAL_FAILURE(StartThroughRelay());
        Player& host = *m_players[0];
        Player& ann = *m_players[1];
        const CSquad* car = host.G().m_pSquadGame->Scenario()->FindSquad(1001);
        CSquad* copy = ann.G().m_pSquadGame->Scenario()->FindSquad(1001);
        const CSquad* far = ann.G().m_pSquadGame->Scenario()->FindSquad(1002);
        ASSERT_TRUE(car && copy && far);
        copy->GiveOrder(ann.Id(), kActMove, static_cast<int>(far->m_fX), static_cast<int>(far->m_fY), kSqPathRequest,
                        nullptr);
        // Her order goes to the host and the path comes back to her machine, however long the links take.
        ASSERT_TRUE(Until([&] { return (copy->m_nFlags & kSqMoving) != 0; })) << "Ann's copy moves the squad";
        // Her reports of it come to the host after that, until the host's copy is well inside a stretch of her path:
        // stopped there, it stands where no copy of hers would stop by itself.
        auto inside = [&] {
            const float left = std::fabs(car->m_fStepTargetX - car->m_fX) + std::fabs(car->m_fStepTargetY - car->m_fY);
            const float step = std::fabs(car->m_fVelX) + std::fabs(car->m_fVelY);
            return step > 0.0f && left > 3 * step;
        };
        ASSERT_TRUE(Until(inside)) << "the host hears it move";

        m_relay->Limit(nettest::Relay::kToClient, 0);
        CByteWriter w;
        w.WriteI32(1001);
        (c.byHost ? host : ann).G().PostGameMessage(kGmSquadCancel, w.Bytes(), w.Size());
        // The host takes the cancel (while nobody moves on) and stops its copy at its next movement step.
        ASSERT_TRUE(Settle([&] { return car->m_nRequestedState == kActIdle || car->m_nState == kActIdle; }));
        for (int i = 0; i < 10 && car->m_nState != kActIdle; ++i)
            Tick(false);
        ASSERT_EQ(car->m_nState, kActIdle);
        const float stopX = car->m_fX, stopY = car->m_fY;
        Ticks(100); // two seconds in which Ann's copy goes on to where she last heard it was going
        ASSERT_TRUE(copy->m_fX != stopX || copy->m_fY != stopY) << "Ann has not heard of the cancel yet";
        m_relay->Limit(nettest::Relay::kToClient, nettest::Relay::kUnlimited);
        ASSERT_NO_FATAL_FAILURE(CatchUp(ann));
        Ticks(100); // two seconds more, and what they sent taken on both sides: nobody moves it on
        ASSERT_NO_FATAL_FAILURE(CatchUp(ann));
        for (const CSquad* s : {car, static_cast<const CSquad*>(copy)}) {
            EXPECT_EQ(s->m_fX, stopX);
            EXPECT_EQ(s->m_fY, stopY);
            EXPECT_EQ(s->m_fVelX, 0.0f);
            EXPECT_EQ(s->m_fVelY, 0.0f);
            EXPECT_EQ(s->m_nState, kActIdle);
            EXPECT_FALSE(s->m_nFlags & kSqMoving);
        }
        // An order of Ann's moves it again, on the host too.
        copy->GiveOrder(ann.Id(), kActMove, static_cast<int>(far->m_fX), static_cast<int>(far->m_fY), kSqPathRequest,
                        nullptr);
        EXPECT_TRUE(Until([&] { return car->m_fX != stopX || car->m_fY != stopY; }));
    }
}

// The host's player moves a squad; Ann orders it elsewhere and cancels once her order is on its way, while the
// host's bytes to her are held. Her order halted each machine's copy where its own steps had taken it, and the
// host stopped the squad before her machine, now its mover, told anyone where: every copy stands where the host
// stopped it, Bob's (no link trouble) and Ann's too.
TEST_F(LinkTroubleTest, ASquadOrderedAndCancelledAtOnceStandsWhereTheHostStoppedIt)
{
    Player& host = Host();
    m_relay = std::make_unique<nettest::Relay>(host.G().m_pSession->GetTcpPort());
    Player& ann = JoinAt(m_relay->Port(), "Ann");
    Player& bob = Join("Bob");
    ASSERT_TRUE(ann.G().m_pSession && bob.G().m_pSession);
    ASSERT_TRUE(IntoPlay());
    CSquad* car = host.G().m_pSquadGame->Scenario()->FindSquad(1001);
    const CSquad* far = host.G().m_pSquadGame->Scenario()->FindSquad(1002);
    ASSERT_TRUE(car && far);
    const int homeX = Trunc(car->m_fX), homeY = Trunc(car->m_fY);
    car->GiveOrder(host.Id(), kActMove, Trunc(far->m_fX), Trunc(far->m_fY), kSqPathRequest, nullptr);
    CSquad* copy = ann.G().m_pSquadGame->Scenario()->FindSquad(1001);
    const CSquad* bobs = bob.G().m_pSquadGame->Scenario()->FindSquad(1001);
    ASSERT_TRUE(copy && bobs);
    auto moving = [](const CSquad* s) { return s->m_fVelX != 0.0f || s->m_fVelY != 0.0f; };
    ASSERT_TRUE(Until([&] { return moving(copy) && moving(bobs); })) << "the copies follow the host's";

    copy->GiveOrder(ann.Id(), kActMove, homeX, homeY, kSqPathRequest, nullptr);
    ASSERT_TRUE(Until([&] { return !(copy->m_nFlags & kSqPathRequest); })) << "her order goes out";
    m_relay->Limit(nettest::Relay::kToClient, 0);
    CByteWriter w;
    w.WriteI32(1001);
    ann.G().PostGameMessage(kGmSquadCancel, w.Bytes(), w.Size());
    ASSERT_TRUE(Until([&] { return car->m_nState == kActIdle && car->m_nRequestedState == 0; }));
    Ticks(40); // Ann's copy goes on meanwhile
    m_relay->Limit(nettest::Relay::kToClient, nettest::Relay::kUnlimited);
    ASSERT_NO_FATAL_FAILURE(CatchUp(ann));
    ASSERT_NO_FATAL_FAILURE(CatchUp(bob));
    for (Player* p : {&ann, &bob}) {
        const CSquad* s = p->G().m_pSquadGame->Scenario()->FindSquad(1001);
        EXPECT_EQ(s->m_fX, car->m_fX) << p->G().GetLocalPlayerName();
        EXPECT_EQ(s->m_fY, car->m_fY) << p->G().GetLocalPlayerName();
        EXPECT_EQ(s->m_nState, kActIdle);
        ExpectStandingSquadsAlike(host.G(), p->G());
    }
}

// Ann orders a unit into a vehicle that the host's player then drives off: her machine, which moves the unit,
// sees it and gives up. The unit stands idle where she stopped it, on the host too.
TEST_F(LinkTroubleTest, AUnitThatGivesUpGettingInStandsIdleWhereItsMoverStoppedIt)
{
    ASSERT_NO_FATAL_FAILURE(StartThroughRelay());
    Player& host = *m_players[0];
    Player& ann = *m_players[1];
    CSquadManager& squads = *host.G().m_pSquadGame->Scenario();
    CSquad* car = squads.FindSquad(1001);
    ASSERT_TRUE(car);
    // The unit farthest from the vehicle: it is still on its way when the vehicle goes.
    const CSquad* unit = nullptr;
    auto far = [&](const CSquad* s) { return std::abs(s->m_fX - car->m_fX) + std::abs(s->m_fY - car->m_fY); };
    for (const CSquad* s : squads.Units())
        if (!unit || far(s) > far(unit))
            unit = s;
    CSquad* copy = ann.G().m_pSquadGame->Scenario()->FindSquad(CSquadManager::GetSquadNumber(unit));
    ASSERT_TRUE(copy);
    copy->GiveOrder(ann.Id(), kActGetInVehicle, Trunc(car->m_fX), Trunc(car->m_fY), kSqPathRequest,
                    ann.G().m_pSquadGame->Scenario()->FindSquad(1001));
    ASSERT_TRUE(Until([&] { return unit->m_fVelX != 0.0f || unit->m_fVelY != 0.0f; })) << "the host hears it go";
    const CSquad* other = squads.FindSquad(1002);
    ASSERT_TRUE(other);
    // The host drives the vehicle off, and Ann's copy of it takes the order before her unit has gone further.
    car->GiveOrder(host.Id(), kActMoveSlowly, Trunc(other->m_fX), Trunc(other->m_fY), kSqPathRequest, nullptr);
    for (int i = 0; i < 10 && !(car->m_nFlags & kSqMoving); ++i)
        Tick(false);
    ASSERT_TRUE(car->m_nFlags & kSqMoving);
    const CSquad* carCopy = ann.G().m_pSquadGame->Scenario()->FindSquad(1001);
    ASSERT_TRUE(Settle([&] { return carCopy->m_nNextState == kActMoveSlowly || carCopy->m_nState == kActMoveSlowly; }));
    ASSERT_TRUE(Until([&] { return copy->m_nState == kActIdle; })) << "Ann's machine gives up";
    ASSERT_TRUE(Until([&] { return car->m_nState == kActIdle && !(car->m_nFlags & kSqMoving); }));
    ASSERT_NO_FATAL_FAILURE(CatchUp(ann));
    EXPECT_EQ(unit->m_nState, kActIdle);
    EXPECT_EQ(unit->m_nNextState, 0);
    EXPECT_EQ(copy->m_nState, kActIdle);
    ExpectStandingSquadsAlike(host.G(), ann.G());
}

TEST_F(LinkTroubleTest, AJoinOverASlowLinkShowsWhatComesAndHowFar)
{
    std::vector<std::string> shown;
    int frames = 0;
    Player& ann = JoinSlowly(2048, [&](Player& p) {
        const std::string& notice = p.G().m_pLobby->m_strNotice;
        if (shown.empty() || shown.back() != notice)
            shown.push_back(notice);
        frames = p.G().m_stats.nFrames;
    });
    Player& host = *m_players[0];
    ASSERT_TRUE(ann.G().m_pSession) << ann.G().m_pLobby->m_strNotice;
    EXPECT_GT(frames, 20) << "the lobby was not drawn while the files came";
    // Each file from "0" up to its whole size, which the host told; the area map in many steps.
    const std::regex progress("Receiving (.+): ([0-9]+)( of ([0-9]+))? KB");
    std::map<std::string, std::vector<int>> seen;
    std::map<std::string, int> totals;
    for (const std::string& text : shown) {
        std::smatch m;
        if (!std::regex_match(text, m, progress))
            continue;
        std::vector<int>& steps = seen[m[1]];
        EXPECT_TRUE(steps.empty() || std::stoi(m[2]) >= steps.back()) << text;
        steps.push_back(std::stoi(m[2]));
        if (m[4].matched)
            totals[m[1]] = std::stoi(m[4]);
    }
    for (const std::string what : {"the scenario", "the stations", "the agency list", "the area map"})
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& text) {
            return text.rfind("Receiving " + what, 0) == 0;
        })) << what;
    const size_t packed = host.G().m_aSendFiles[kFileBitmap].size();
    EXPECT_EQ(totals["the area map"], static_cast<int>((packed + 1023) / 1024));
    EXPECT_GT(seen["the area map"].size(), 5u);
    EXPECT_LE(seen["the area map"].front(), 1);
    EXPECT_GE(seen["the area map"].back(), totals["the area map"] - 2);
    for (const char* file : {"Millbrook.zri", "Millbrook.zra", "Millbrook.csv", "Maps/Millbrook_Area.bmp"})
        EXPECT_EQ(demo_game::ReadFileText(ann.dir / "ScenarioFromHost" / file),
                  demo_game::ReadFileText(host.dir / file))
            << file;
}

// The area map fails half-way: the lobby says why, and what came whole is there whole while the area map is not
// there at all, nor any piece of it.
TEST_F(LinkTroubleTest, AFileThatFailsHalfWaySaysWhyAndLeavesNoPieceOfIt)
{
    struct Case {
        const char* name;
        bool damaged; // the host's area map is damaged, else the link is cut while it comes
        const char* notice;
    };
    const Case cases[] = {
        {"the link is cut", false, "The connection to the host was lost while receiving the scenario."},
        {"the host sends a damaged area map", true, "The scenario from Host could not be received."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_players.clear();
        Player& host = Host();
        if (c.damaged) {
            std::vector<uint8_t>& packed = host.G().m_aSendFiles[kFileBitmap];
            for (size_t i = packed.size() / 2; i < packed.size(); ++i)
                packed[i] = static_cast<uint8_t>(i * 7);
        }
        Player& ann = JoinSlowly(2048, [&](Player& p) {
            if (!c.damaged && p.G().m_pLobby->m_strNotice.rfind("Receiving the area map: 4", 0) == 0)
                m_relay->Cut();
        });
        EXPECT_FALSE(ann.G().m_pSession);
        EXPECT_TRUE(ann.G().m_uMode & kModeLobby);
        EXPECT_EQ(ann.G().m_pLobby->m_strNotice, c.notice);
        for (const char* file : {"Millbrook.zri", "Millbrook.zra", "Millbrook.csv"})
            EXPECT_EQ(demo_game::ReadFileText(ann.dir / "ScenarioFromHost" / file),
                      demo_game::ReadFileText(host.dir / file))
                << file;
        std::vector<std::string> maps;
        for (const auto& entry : fs::directory_iterator(ann.dir / "ScenarioFromHost" / "Maps"))
            maps.push_back(entry.path().filename().string());
        EXPECT_EQ(maps, std::vector<std::string>{}) << "a piece of the area map was left";
        // The host lets Ann go.
        m_relay.reset();
        EXPECT_TRUE(Until([&] { return !host.G().m_pSession->FindPlayer(1); }));
    }
}

// The same fixture over a seed of the simulation's draws.
class LinkTroubleDrawsTest : public LinkTroubleTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    uint32_t Seed() const override { return GetParam(); }
};

// A unit called out from a station rides its vehicle to the incident, where the host places it: out beside the
// vehicle, or back in and on with it. Ann's link from the host stalls while that happens. Once her link flows
// again every squad stands where the host has it on her machine too, seen by the same agencies. One game takes
// the cases in turn, each with a vehicle of its own called out.
TEST_P(LinkTroubleDrawsTest, AUnitTheHostPlacesStandsWhereTheHostHasItAfterAStall)
{
    struct Case {
        const char* name;
        // What happens once the vehicle stands at the incident, Ann's link stalled since it came on the map; the
        // link flows again after it.
        std::function<void(CalledOut&)> then;
        bool out; // the unit ends out of the vehicle
    };
    const Case cases[] = {
        {"the unit stays in its vehicle", [](CalledOut&) {}, false},
        {"the host's player unloads it", [this](CalledOut& c) { Unload(c, *m_players[0]); }, true},
        {"Ann unloads it, her copy of the vehicle behind", [this](CalledOut& c) { Unload(c, *m_players[1]); }, true},
        {"it gets back in and the vehicle drives on",
         [this](CalledOut& c) {
             m_relay->Flow();
             ASSERT_NO_FATAL_FAILURE(Unload(c, *m_players[0]));
             ASSERT_NO_FATAL_FAILURE(CatchUp(*m_players[1]));
             ExpectStandingSquadsAlike(m_players[0]->G(), m_players[1]->G());
             c.unit->GiveOrder(m_players[0]->Id(), kActGetInVehicle, Trunc(c.car->m_fX), Trunc(c.car->m_fY),
                               kSqPathRequest, c.car);
             ASSERT_TRUE(Until([&] { return c.car->HasLoadedSquads() || Burnt(c); }));
             m_relay->Limit(nettest::Relay::kToClient, 0);
             const int x = Trunc(c.car->m_fX) - 160, y = Trunc(c.car->m_fY);
             c.car->GiveOrder(m_players[0]->Id(), kActMoveSlowly, x, y, kSqPathRequest, nullptr);
             ASSERT_TRUE(Steps([&] { return (c.car->m_nState == kActIdle && Trunc(c.car->m_fX) == x) || Burnt(c); }));
         },
         false},
    };
    ASSERT_NO_FATAL_FAILURE(StartThroughRelay());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalledOut called = CallOut();
        ASSERT_TRUE(called.car && called.unit);
        // Held from the vehicle's entry on the map to its arrival, and over what follows.
        m_relay->Limit(nettest::Relay::kToClient, 0);
        ASSERT_TRUE(Steps([&] { return called.car->m_nState == kActNotReady || Burnt(called); }));
        if (!Burnt(called)) {
            ASSERT_NO_FATAL_FAILURE(c.then(called));
        }
        Ticks(50);
        m_relay->Flow();
        ASSERT_TRUE(Until([&] { return called.car->HasLoadedSquads() != c.out || Burnt(called); }));
        ASSERT_NO_FATAL_FAILURE(CatchUp(*m_players[1]));
        // The vehicle stands in the incident's fire: a draw of the host's may burn it out, or its unit down, before
        // the unit is placed, which then stays where it is.
        if (!Burnt(called)) {
            EXPECT_NE(called.car->HasLoadedSquads(), c.out);
        }
        const CSquad* copy = m_players[1]->G().m_pSquadGame->Scenario()->FindSquad(Number(called.car));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->HasLoadedSquads(), called.car->HasLoadedSquads());
        ExpectStandingSquadsAlike(m_players[0]->G(), m_players[1]->G());
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LinkTroubleDrawsTest, ::testing::Values(1u, 9u, 37u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

} // namespace
