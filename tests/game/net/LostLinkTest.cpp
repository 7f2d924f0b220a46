// Whole games in one process, one client behind an in-process relay whose link goes silent in role selection
// (nothing passes, nothing closes): he stays everyone's and the start waits for him while he is only quiet; once
// the silence passes the limit he is gone from every machine, the start goes on without him, and his own program
// sees its host leave.
#include "game/app/Game.h"
#include "game/screens/lobby/MPlayIF.h"
#include "game/screens/role/RoleIF.h"
#include "net/session/NetGameSession.h"
#include "net/transport/NetPlayer.h"
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"
#include "tests/game/app/DemoGame.h"
#include "tests/net/NetTestRelay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr uint32_t kF4 = 0x73;
constexpr uint32_t kF6 = 0x75;

// One player's program: its own copy of the demo data and a game at the lobby.
struct Player {
    fs::path dir;
    std::unique_ptr<CGame> game;

    ~Player()
    {
        game.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    CGame& G() { return *game; }
    RoleIF& Role() { return *game->m_pRole; }
    int CountLines(const std::string& text)
    {
        int n = 0;
        for (const CLogLine& line : game->m_log.m_messages.aLines)
            n += line.strText.find(text) != std::string::npos;
        return n;
    }
    void Click(const CScreenRect& rc)
    {
        const int x = rc.x + rc.width / 2, y = rc.y + rc.height / 2;
        game->OnMouse(0x201, 1, static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x)), 1);
    }
};

class LostLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetMessageEcho(false);
        m_clock = std::make_unique<platform::ManualClock>(50000);
        ASSERT_FALSE(demo_game::DemoData().empty());
    }
    void TearDown() override
    {
        m_players.clear();
        m_clock.reset();
        platform::SetMessageEcho(true);
    }

    Player& NewPlayer(const std::string& name, int port)
    {
        auto p = std::make_unique<Player>();
        p->dir = demo_game::CDemoGame::CopyDemoData();
        CGameConfig config;
        config.strBaseFolder = p->dir.string();
        config.fnExit = [](int) {};
        config.fnPlaySound = [](int, float) {};
        config.nTcpPort = port;
        config.nUdpPort = 0;
        config.strBindAddress = "127.0.0.1";
        p->game = std::make_unique<CGame>(config);
        p->game->InitDisplay(nullptr);
        p->game->m_uMode |= kModeSkipSplash;
        p->game->LoadFrontEnd();
        p->game->m_pLobby->m_strPlayerName = name;
        m_players.push_back(std::move(p));
        return *m_players.back();
    }
    // A client that joins by the quick start on `port` (the host's, or a relay's) while the host answers.
    Player& Join(const std::string& name, int port)
    {
        Player& client = NewPlayer(name, port);
        client.G().m_fnWhileWaiting = [this] { Tick(m_players.front().get()); };
        client.G().OnKeyDown(kF6, 3);
        client.G().m_fnWhileWaiting = nullptr;
        return client;
    }
    // The clock moves 20 ms (a game draws on a tick after 33 ms and runs its logic on the others) and the games
    // tick (`only`: that one alone); every fifth tick the network threads get a moment.
    void Tick(Player* only = nullptr)
    {
        m_clock->Advance(20);
        for (auto& p : m_players)
            if (p->game && (!only || p.get() == only))
                p->game->Tick();
        if (++m_nTicks % 5 == 0)
            nettest::WaitUntil([] { return false; }, 1);
    }
    // Ticks until `done` holds, for at most `clockMs` of the clock.
    bool RunUntil(const std::function<bool()>& done, uint32_t clockMs = 20000)
    {
        const uint32_t start = m_clock->Now();
        while (!done()) {
            if (m_clock->Now() - start > clockMs)
                return false;
            Tick();
        }
        return true;
    }

    std::unique_ptr<platform::ManualClock> m_clock;
    std::vector<std::unique_ptr<Player>> m_players;
    int m_nTicks = 0;
};

TEST_F(LostLinkTest, APlayerWhoseLinkGoesSilentLeavesEverywhereAndTheStartGoesOnWithoutHim)
{
    Player& host = NewPlayer("Hana", 0);
    host.G().OnKeyDown(kF4, 3);
    ASSERT_TRUE(host.G().m_pSession && host.G().m_pSession->IsHost());
    const int port = host.G().m_pSession->GetTcpPort();
    Player& ann = Join("Ann", port);
    nettest::Relay relay(port);
    Player& bob = Join("Bob", relay.Port());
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

    // Bob's link goes silent: for the half minute he is only quiet he is everyone's and the start waits.
    relay.Hold();
    const uint32_t silentSince = m_clock->Now();
    ASSERT_FALSE(
        RunUntil([&] { return !host.G().m_pSession->FindPlayer(2) || (host.G().m_uMode & kModeRunning); }, 29000));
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
