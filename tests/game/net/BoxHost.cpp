// zr-box-host: the real game program hosting headless (SDL's offscreen driver) with a box that waits as a modal one
// does (until a stop, as no one answers it), for a test that sends it a stop signal from outside. It prints "box open:
// <title>" when its box opens and "box closed by the stop" when a stop closes it; the game then quits and the program
// ends by the signal, as the game does (without a stop it prints "exit <code>" at the end).
#include "game/app/Entry.h"
#include "game/app/Game.h"
#include "game/app/Modes.h"
#include "game/screens/lobby/MPlayIF.h"
#include "platform/system/MessageBox.h"

#include <SDL.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kHeadlessDriver = "dummy";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr const char* kHeadlessDriver = "dummy";
#else
constexpr const char* kHeadlessDriver = "offscreen";
#endif
#else
constexpr const char* kHeadlessDriver = "offscreen";
#endif

// Waits between its turns as the X box does, in a poll that a signal ends at once.
class CWaitingBox : public platform::IMessageBoxBackend {
public:
    void Show(const platform::MessageRecord& message) override
    {
        std::printf("box open: %s\n", message.title.c_str());
        while (platform::ServeOpenMessageBox())
            poll(nullptr, 0, 10);
        std::printf("box closed by the stop\n");
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zr-box-host DATA-FOLDER\n");
        return 2;
    }
    // Headless. Under the address sanitizer the dummy driver: the offscreen one's EGL libraries, unloaded at exit,
    // leave allocations the leak checker can no longer place.
    setenv("SDL_VIDEODRIVER", kHeadlessDriver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CWaitingBox box;
    platform::SetMessageBoxBackend(&box);
    platform::SetMessageEcho(false);

    CEntryOptions options;
    options.game.strBaseFolder = argv[1];
    options.game.nTcpPort = 0;
    options.game.nUdpPort = 0;
    options.game.strBindAddress = "127.0.0.1";
    options.game.fnPlaySound = [](int, float) {};
    options.bInstallMessageBoxBackend = false;
    bool hosted = false;
    options.fnIdle = [&hosted](CGame& game, platform::EventPump&, long) {
        // The lobby's quick host (F4), once the lobby shows.
        if (hosted || !(game.m_uMode & kModeLobby) || !game.m_pLobby || !game.m_pLobby->m_bShown)
            return;
        hosted = true;
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_F4;
        SDL_PushEvent(&key);
    };
    const int code = GameMain(options);
    platform::SetMessageBoxBackend(nullptr);
    std::printf("exit %d\n", code);
    return code;
}
