// The whole game program joining a host over a slow link, on SDL's dummy video driver: its window takes its
// messages and shows the lobby while the files come, and closing it gives the join up at once.
#include "game/app/Entry.h"
#include "game/screens/lobby/MPlayIF.h"
#include "platform/window/EventPump.h"
#include "tests/game/net/DummyVideo.h"
#include "tests/game/net/NetGameFixture.h"
#include "tests/net/NetTestRelay.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>

namespace {

using namespace netgame;

// Builds one event of the given type. A key press carries F6, and a mouse motion carries the point
// 400,300. Any other type carries its type alone.
void Push(uint32_t type)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_KEYDOWN)
        e.key.keysym.sym = SDLK_F6;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = 400;
        e.motion.y = 300;
    }
    SDL_PushEvent(&e);
}

// Pumps SDL's queue and then peeks with no array, so the call returns how many events wait without
// taking any of them.
int Pending()
{
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

class JoinWindowTest : public NetGameFixture {};

TEST_F(JoinWindowTest, TheWindowTakesItsMessagesWhileTheFilesComeAndClosingItGivesTheJoinUp)
{
    Player& host = Host();
    // The client reaches the host only through this relay, so the test can hold back the bytes
    // going to the client.
    nettest::Relay relay(host.G().m_pSession->GetTcpPort());
    constexpr size_t kStep = 2048;
    relay.Limit(nettest::Relay::kToClient, kStep);
    // `allowed` is the byte count passed to the client at which the relay's current allowance runs
    // out.
    size_t allowed = kStep;
    const fs::path dir = demo_game::CDemoGame::CopyDemoData();
    {
        std::ofstream ini(dir / "ZR.ini", std::ios::binary);
        ini << "Name: Ann\nWindowed 1\nAStarLog 0\nSound 0\nIncidentOrders 0\nHost \nSkipSplash 1\n";
    }
    CEntryOptions options;
    options.game.strBaseFolder = dir.string();
    options.game.fnExit = [](int) {};
    options.game.fnPlaySound = [](int, float) {};
    options.game.nTcpPort = relay.Port();
    options.game.nUdpPort = 0;
    options.game.strBindAddress = "127.0.0.1";
    options.fnWait = [this](platform::EventPump&, uint32_t ms) { m_clock->Advance(ms); };

    enum class EStage { Lobby, Joining, InputPushed, QuitPushed } stage = EStage::Lobby;
    int framesBefore = -1, framesAfter = -1, pendingAfter = -1, turnsAfterQuit = 0;
    std::string noticeAtQuit;
    // Each idle turn moves the clock 5 ms and runs the fixture's tick. The join begins only once,
    // the first time the lobby shows.
    options.fnIdle = [&](CGame& game, platform::EventPump&, long ticks) {
        m_clock->Advance(5);
        Tick(false);
        ASSERT_LT(ticks, 200000) << "the program did not end";
        if (stage != EStage::Lobby || !(game.m_uMode & kModeLobby) || !game.m_pLobby || !game.m_pLobby->m_bShown)
            return;
        stage = EStage::Joining;
        // This runs inside the client's wait for the join, so the program is busy joining while it
        // runs. Once the relay has passed all it allowed, it opens another step: passed 2048
        // against allowed 2048 sets allowed to 4096 and lets 2048 more through.
        game.m_fnWhileWaiting = [&, joining = &game] {
            CGame& game = *joining;
            Tick(false);
            const size_t passed = relay.Passed(nettest::Relay::kToClient);
            if (passed >= allowed) {
                allowed = passed + kStep;
                relay.Limit(nettest::Relay::kToClient, kStep);
            }
            const std::string& notice = game.m_pLobby->m_strNotice;
            // An rfind at 0 that returns 0 means the notice starts with this text.
            if (stage == EStage::Joining && notice.rfind("Receiving the area map: 3", 0) == 0) {
                // A player moving the mouse and the window manager asking: nothing is left waiting.
                framesBefore = game.m_stats.nFrames;
                Push(SDL_MOUSEMOTION);
                Push(SDL_MOUSEBUTTONDOWN);
                stage = EStage::InputPushed;
            } else if (stage == EStage::InputPushed && notice.rfind("Receiving the area map: 8", 0) == 0) {
                // By now the window has had several turns, so any input still queued means it was
                // not served.
                pendingAfter = Pending();
                framesAfter = game.m_stats.nFrames;
                noticeAtQuit = notice;
                Push(SDL_QUIT);
                stage = EStage::QuitPushed;
            } else if (stage == EStage::QuitPushed) {
                // Counts the waits after the quit, which should be at most one if closing gives
                // the join up at once.
                ++turnsAfterQuit;
            }
        };
        Push(SDL_KEYDOWN); // F6: the quick join
    };
    EXPECT_EQ(RunGame(options), 0);
    ASSERT_EQ(stage, EStage::QuitPushed) << "the join did not come as far as the area map";
    EXPECT_EQ(pendingAfter, 0) << "the window's messages waited while the files came";
    EXPECT_GE(framesAfter - framesBefore, 3) << "the lobby was not drawn while the files came";
    EXPECT_LE(turnsAfterQuit, 1) << "the join went on after the window was closed";
    // The area map was never written, since the join stopped before it arrived whole.
    EXPECT_FALSE(fs::exists(dir / "ScenarioFromHost" / "Maps" / "Millbrook_Area.bmp"));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
