// Whole network games in one process: players with their own copies of the demo data, a host and clients that
// join it through the lobby's quick starts on loopback, all ticked on one hand-driven clock.
#pragma once

#include "game/app/Game.h"
#include "game/sim/SimRandom.h"
#include "game/screens/lobby/MPlayIF.h"
#include "game/screens/role/RoleIF.h"
#include "net/session/NetGameSession.h"
#include "net/transport/NetPlayer.h"
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"
#include "tests/game/app/DemoGame.h"
#include "tests/net/NetClockWait.h"
#include "tests/net/NetTestPeer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace netgame {

namespace fs = std::filesystem;
constexpr uint32_t kF4 = 0x73;
constexpr uint32_t kF6 = 0x75;

// One player's program: its own copy of the demo data and a game at the lobby.
struct Player {
    fs::path dir;
    std::unique_ptr<CGame> game;
    std::vector<int> exits;

    ~Player()
    {
        game.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Each player's program has its own game object: the one a call goes to is the process's game meanwhile.
    CGame& G()
    {
        g_pGame = game.get();
        return *game;
    }
    RoleIF& Role() { return *game->m_pRole; }
    int32_t Id() { return game->m_pSession ? game->m_pSession->GetLocalPlayerId() : -1; }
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
        G().OnMouse(0x201, 1, static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x)), 1);
    }
};

class NetGameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetMessageEcho(false);
        platform::ClearRecordedMessages();
        m_clock = std::make_unique<platform::ManualClock>(50000);
        // The simulation's draws start from the test's own seed, whatever ran before in this process.
        SetSimRandomSource({});
        SeedSimRandom(Seed());
        ASSERT_FALSE(demo_game::DemoData().empty());
    }
    // The seed of the simulation's generator for this test.
    virtual uint32_t Seed() const { return 1; }
    void TearDown() override
    {
        m_players.clear();
        m_clock.reset();
        std::error_code ec;
        for (const fs::path& dir : m_saveFolders)
            fs::remove_all(dir, ec);
    }

    Player& NewPlayer(int port)
    {
        auto p = std::make_unique<Player>();
        p->dir = demo_game::CDemoGame::CopyDemoData();
        CGameConfig config;
        config.strBaseFolder = p->dir.string();
        config.fnExit = [raw = p.get()](int code) { raw->exits.push_back(code); };
        config.fnPlaySound = [](int, float) {};
        config.nTcpPort = port;
        config.nUdpPort = 0;
        config.strBindAddress = "127.0.0.1";
        p->game = std::make_unique<CGame>(config);
        p->game->InitDisplay(nullptr);
        p->game->m_uMode |= kModeSkipSplash;
        p->game->LoadFrontEnd();
        m_players.push_back(std::move(p));
        return *m_players.back();
    }
    Player& Host()
    {
        Player& host = NewPlayer(0);
        host.G().OnKeyDown(kF4, 3);
        EXPECT_TRUE(host.G().m_pSession && host.G().m_pSession->IsHost());
        return host;
    }
    // The demo played alone for `steps` authority steps and saved as `name`, in a folder of its own: the save's
    // folder. The demo's scenario files are copied to `scenario` first when it is another name.
    fs::path SavedDemo(const std::string& name, int steps, const std::string& scenario = "Millbrook")
    {
        m_saveFolders.push_back(demo_game::CDemoGame::CopyDemoData());
        for (const char* extension : {".zri", ".zra", ".csv"})
            if (scenario != "Millbrook")
                fs::copy_file(m_saveFolders.back() / (std::string("Millbrook") + extension),
                              m_saveFolders.back() / (scenario + extension));
        {
            demo_game::CDemoGame run(m_saveFolders.back());
            EXPECT_TRUE(run.LoadScenario(scenario + ".zri"));
            for (int i = 0; i < steps; ++i)
                run.Step();
            EXPECT_TRUE(run.Game().SaveGame(name));
        }
        // The run drove a clock of its own: the players' comes back.
        const uint32_t now = m_clock->Now();
        m_clock.reset();
        m_clock = std::make_unique<platform::ManualClock>(now);
        return m_saveFolders.back() / "Saves" / name;
    }
    // A host that resumes the saved game at `save` as its player does in the lobby: "Network Game", "Host", "Saved
    // Game" (the save, copied into its folder, is the one listed), "Next".
    Player& ResumingHost(const fs::path& save)
    {
        Player& host = NewPlayer(0);
        fs::copy(save, host.dir / "Saves" / save.filename(), fs::copy_options::recursive);
        MPlayIF& lobby = *host.G().m_pLobby;
        for (size_t button : {1, 6, 3})
            host.Click(lobby.m_rcButtons[button]);
        EXPECT_EQ(lobby.GetSelectedName(), save.filename().string());
        host.Click(lobby.m_rcNext);
        EXPECT_TRUE(host.G().m_pSession && host.G().m_pSession->IsHost()) << lobby.m_strNotice;
        return host;
    }
    // A client that joins the first player by the quick start while the host answers.
    Player& Join(const std::string& name, const std::string& version = "1.0")
    {
        return JoinAt(m_players.front()->G().m_pSession->GetTcpPort(), name, version);
    }
    // The same through `port` (a relay before the host); `whileWaiting` runs each time the client waits for the
    // host, after the host's tick.
    Player& JoinAt(int port, const std::string& name, const std::string& version = "1.0",
                   const std::function<void(Player&)>& whileWaiting = {})
    {
        Player& client = NewPlayer(port);
        client.G().m_strProductVersion = version;
        client.G().m_pLobby->m_strPlayerName = name;
        client.G().m_fnWhileWaiting = [this, &client, whileWaiting] {
            Tick(false);
            if (whileWaiting)
                whileWaiting(client);
        };
        client.G().OnKeyDown(kF6, 3);
        client.G().m_fnWhileWaiting = nullptr;
        return client;
    }
    // Everyone from the briefing into role selection, each knowing the host holds the Zoranth.
    bool IntoRoleSelect()
    {
        for (auto& p : m_players)
            p->G().OnKeyDown(kF4, 3);
        return Until([&] {
            for (auto& p : m_players) {
                CSessionPlayer* h = p->G().m_pSession ? p->G().m_pSession->FindPlayer(0) : nullptr;
                if (!(p->G().m_uMode & kModeRoleSelect) || !h || !(h->m_uRoleFlags & RoleIF::kTopRole))
                    return false;
            }
            return true;
        });
    }
    // Everyone from the briefing through role selection into play, the host holding the Zoranth.
    bool IntoPlay() { return IntoRoleSelect() && ReadyIntoPlay(); }
    // Everyone in role selection presses Ready and goes into play.
    bool ReadyIntoPlay()
    {
        for (auto& p : m_players)
            p->Click(p->Role().m_rcMain);
        return Until([&] {
            for (auto& p : m_players)
                if (!p->G().m_pHUD || !(p->G().m_uMode & kModeRunning))
                    return false;
            return true;
        });
    }
    // One pass of every game's tick on a clock moved by 20 ms; `allClients` false ticks the host alone.
    void Tick(bool all = true)
    {
        CGame* const calling = g_pGame; // a client waiting inside a call goes on as the process's game
        m_clock->Advance(20);
        for (size_t i = 0; i < m_players.size() && (all || i == 0); ++i)
            if (m_players[i]->game)
                m_players[i]->G().Tick();
        g_pGame = calling;
    }
    // Every game takes and applies what has come, the clock standing still (no step of play runs), until `done`:
    // what a test waits for arrives however long the machine takes to pass it, and nobody moves on meanwhile.
    bool Settle(const std::function<bool()>& done)
    {
        return nettest::WaitUntil(
            [&] {
                CGame* const calling = g_pGame;
                for (auto& p : m_players)
                    if (p->game)
                        p->G().Tick();
                g_pGame = calling;
                return done();
            },
            20000);
    }
    // One pass of every game's tick, the clock moved 20 ms first only when every player's connections wait for it,
    // and those connections woken to look at it: a loaded machine runs their threads late, and the clock then runs no
    // further ahead of them than a step, so a silence they count is one the test made.
    void TickInStep()
    {
        bool move = true;
        for (auto& p : m_players)
            if (p->game && p->game->m_pSession && !nettest::WaitsForTheClock(*p->game->m_pSession))
                move = false;
        if (move)
            m_clock->Advance(20);
        CGame* const calling = g_pGame;
        for (auto& p : m_players)
            if (p->game)
                p->G().Tick();
        g_pGame = calling;
        if (move)
            for (auto& p : m_players)
                if (p->game && p->game->m_pSession)
                    p->game->m_pSession->NudgeConnections();
    }
    bool Until(const std::function<bool()>& done)
    {
        return nettest::WaitUntil(
            [&] {
                Tick();
                return done();
            },
            20000);
    }

    std::unique_ptr<platform::ManualClock> m_clock;
    std::vector<std::unique_ptr<Player>> m_players;
    std::vector<fs::path> m_saveFolders;
};

} // namespace netgame
