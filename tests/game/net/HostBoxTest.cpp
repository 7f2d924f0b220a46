// The whole game program hosting while its box about the missing score list is open, on SDL's dummy video driver: a
// client joins meanwhile, is not dropped however long the box stays, and plays on with the host once it is answered;
// a stop signal while the box is open ends the program.
#include "game/app/Entry.h"
#include "game/screens/lobby/MPlayIF.h"
#include "platform/system/StopSignals.h"
#include "tests/game/net/DummyVideo.h"
#include "tests/game/net/NetGameFixture.h"

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

namespace {

using namespace netgame;

constexpr const char* kScoreBoxTitle = "Failed to open file";

void Push(uint32_t type, int32_t key = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// A box that waits as a modal one does, until the test answers it or a stop closes it; each turn of its loop serves
// the program (as the real box does) and then runs the test's step.
struct CModalBox : platform::IMessageBoxBackend {
    std::function<void(const platform::MessageRecord&)> fnTurn;
    bool bAnswered = false;
    std::vector<std::string> aTitles;
    int nClosedByStop = 0;
    void Show(const platform::MessageRecord& message) override
    {
        aTitles.push_back(message.title);
        bAnswered = false;
        while (!bAnswered) {
            if (!platform::ServeOpenMessageBox()) {
                ++nClosedByStop;
                return;
            }
            if (fnTurn)
                fnTurn(message);
        }
    }
};

class HostBoxTest : public NetGameFixture {
protected:
    void SetUp() override
    {
        NetGameFixture::SetUp();
        m_dir = demo_game::CDemoGame::CopyDemoData();
        fs::remove(m_dir / "Millbrook Scores.csv");
        std::ofstream ini(m_dir / "ZR.ini", std::ios::binary);
        ini << "Name: Hal\nWindowed 1\nAStarLog 0\nSound 0\nIncidentOrders 0\nHost \nSkipSplash 1\n";
        platform::SetMessageBoxBackend(&m_box);
    }
    void TearDown() override
    {
        platform::SetMessageBoxBackend(nullptr);
        NetGameFixture::TearDown();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // The host's program: the lobby's quick host (F4) once the lobby shows; `idle` after each idle tick.
    CEntryOptions HostOptions(const std::function<void(CGame&)>& idle)
    {
        CEntryOptions options;
        options.game.strBaseFolder = m_dir.string();
        options.game.fnExit = [](int) {};
        options.game.fnPlaySound = [](int, float) {};
        options.game.nTcpPort = 0;
        options.game.nUdpPort = 0;
        options.game.strBindAddress = "127.0.0.1";
        options.bInstallMessageBoxBackend = false;
        options.fnWait = [this](platform::EventPump&, uint32_t ms) { m_clock->Advance(ms); };
        options.fnIdle = [this, idle](CGame& game, platform::EventPump&, long ticks) {
            ASSERT_LT(ticks, 400000) << "the program did not end";
            if (!m_bHostPressed && (game.m_uMode & kModeLobby) && game.m_pLobby && game.m_pLobby->m_bShown) {
                m_bHostPressed = true;
                Push(SDL_KEYDOWN, SDLK_F4);
            }
            idle(game);
        };
        return options;
    }
    // The client's tick and the host's service while the box is open, the clock moved 20 ms first only when both
    // sides' connections wait for it alone (and woken to look at it): true when it moved.
    bool StepWithBoxOpen(CGame& host, Player& client)
    {
        CNetGameSession* a = host.m_pSession.get();
        CNetGameSession* b = client.game->m_pSession.get();
        const bool move = a && b && nettest::WaitsForTheClock(*a) && nettest::WaitsForTheClock(*b);
        if (move)
            m_clock->Advance(20);
        client.G().Tick();
        g_pGame = &host;
        if (move) {
            a->NudgeConnections();
            b->NudgeConnections();
        }
        return move;
    }

    fs::path m_dir;
    CModalBox m_box;
    bool m_bHostPressed = false;
};

TEST_F(HostBoxTest, AClientJoinsWhileTheHostsBoxIsOpenAndIsNotDropped)
{
    Player* client = nullptr;
    bool joined = false, stayed = false, quitPushed = false, goOn = false;
    int32_t clientId = -1;
    m_box.fnTurn = [&](const platform::MessageRecord& message) {
        if (message.title != kScoreBoxTitle) {
            m_box.bAnswered = true;
            return;
        }
        // One turn does it all: the box is answered when the turn ends, however it ends.
        m_box.bAnswered = true;
        CGame& host = *g_pGame;
        ASSERT_TRUE(host.m_pSession && host.m_pSession->IsHost());
        client = &NewPlayer(host.m_pSession->GetTcpPort());
        client->G().m_pLobby->m_strPlayerName = "Ann";
        // The client's join waits inside its call; the host's box loop turns meanwhile.
        client->G().m_fnWhileWaiting = [&] {
            g_pGame = &host;
            m_clock->Advance(5);
            platform::ServeOpenMessageBox();
            g_pGame = client->game.get();
        };
        client->G().OnKeyDown(kF6, 3);
        client->G().m_fnWhileWaiting = nullptr;
        g_pGame = &host;
        joined = client->game->m_pSession && (client->game->m_uMode & kModeBriefing) &&
                 !(client->game->m_uMode & kModeLobby);
        ASSERT_TRUE(joined) << client->game->m_pLobby->m_strNotice;
        clientId = client->Id();
        // The box stays open well past the client's 30 s wait for a file: the client stays.
        int moved = 0;
        ASSERT_TRUE(nettest::WaitUntil(
            [&] {
                moved += StepWithBoxOpen(host, *client);
                platform::ServeOpenMessageBox();
                return moved * 20 >= 40000;
            },
            120000));
        stayed = client->game->m_pSession && !(client->game->m_uMode & kModeLobby) &&
                 host.m_pSession->FindPlayer(clientId) != nullptr;
    };
    const CEntryOptions options = HostOptions([&](CGame& host) {
        if (!client)
            return;
        client->G().Tick();
        g_pGame = &host;
        // With the box answered, host and client go on together: the host sees the client in its briefing.
        const bool together = (host.m_uMode & kModeBriefing) && host.m_pSession &&
                              host.m_pSession->FindPlayer(clientId) && client->game->m_pSession;
        if (!quitPushed && (together || !joined)) {
            goOn = together;
            quitPushed = true;
            Push(SDL_QUIT);
        }
    });
    EXPECT_EQ(RunGame(options), 0);
    ASSERT_FALSE(m_box.aTitles.empty());
    EXPECT_EQ(m_box.aTitles.front(), kScoreBoxTitle);
    EXPECT_TRUE(joined);
    EXPECT_TRUE(stayed) << "the client was dropped while the host's box was open";
    EXPECT_TRUE(goOn) << "host and client did not go on together after the box";
}

TEST_F(HostBoxTest, AStopSignalWhileTheBoxIsOpenEndsTheProgram)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // As a program started from a terminal finds it (one started in the background finds SIGINT ignored).
        std::signal(signal, SIG_DFL);
        platform::CStopSignals stops;
        m_bHostPressed = false;
        m_box.aTitles.clear();
        m_box.nClosedByStop = 0;
        int turns = 0;
        m_box.fnTurn = [&](const platform::MessageRecord&) {
            if (++turns == 3)
                std::raise(signal);
            // Answered by hand when the stop did not close it.
            m_box.bAnswered = turns >= 100;
        };
        EXPECT_EQ(RunGame(HostOptions([](CGame&) {})), 0);
        ASSERT_EQ(m_box.aTitles.size(), 1u) << "a box waited after the stop";
        EXPECT_EQ(m_box.aTitles.front(), kScoreBoxTitle);
        EXPECT_EQ(m_box.nClosedByStop, 1);
        EXPECT_EQ(turns, 3) << "the box stayed open after the stop";
    }
}

} // namespace
