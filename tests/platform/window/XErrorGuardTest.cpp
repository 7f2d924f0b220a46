// The game's X error handler on a real X server: SDL asking about a frame that the window manager has just
// destroyed is logged and play goes on; every other error still reaches the handler installed before; the handler
// goes with the event pump.
#include "platform/system/MessageBox.h"
#include "platform/window/EventPump.h"
#include "platform/window/XErrorGuard.h"
#include "support/XDesktop.h"

// Before Xlib, whose None macro GoogleTest's own None would meet.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dlfcn.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Error codes that reached the handler installed before SDL's and the game's.
std::vector<int> g_passedOn;

int RecordError(Display*, XErrorEvent* error)
{
    g_passedOn.push_back(error->error_code);
    return 0;
}

// The window manager played by the test: its connection, and the frame it drops in the middle of SDL's look-up.
Display* g_pManager = nullptr;
Window g_client = 0;
Window g_dropFrame = 0;

} // namespace

// SDL asks for its window's parent, then about that parent. Here the manager lets the window go and destroys the
// frame between the two, every time instead of now and then (the program exports this, so SDL's call binds to it).
extern "C" Status XQueryTree(Display* display, Window window, Window* root, Window* parent, Window** children,
                             unsigned int* count)
{
    using Function = Status (*)(Display*, Window, Window*, Window*, Window**, unsigned int*);
    static const auto real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "XQueryTree"));
    const Status status = real(display, window, root, parent, children, count);
    if (status && g_dropFrame != 0 && display != g_pManager && window == g_client && *parent == g_dropFrame) {
        XReparentWindow(g_pManager, g_client, DefaultRootWindow(g_pManager), 0, 0);
        XDestroyWindow(g_pManager, g_dropFrame);
        XSync(g_pManager, False);
        g_dropFrame = 0;
    }
    return status;
}

namespace {

class XErrorGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xdesktop::MissingPrograms().empty())
            GTEST_SKIP() << "no X server test: Xvfb, openbox, xdotool or timeout missing (scripts/deps --test)";
        std::string error;
        ASSERT_TRUE(m_desktop.Start(640, 480, &error)) << error;
        setenv("DISPLAY", m_desktop.DisplayName().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        g_passedOn.clear();
        m_previous = XSetErrorHandler(RecordError);
        // SDL's X video start puts its own handler over RecordError, and chains to it.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_pWindow = SDL_CreateWindow("guard", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_pWindow, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(m_pWindow, &info));
        g_client = info.info.x11.window;
        g_pManager = XOpenDisplay(m_desktop.DisplayName().c_str());
        ASSERT_NE(g_pManager, nullptr);
        platform::ClearRecordedMessages();
        platform::SetMessageEcho(false);
    }
    void TearDown() override
    {
        platform::SetMessageEcho(true);
        g_dropFrame = 0;
        if (g_pManager)
            XCloseDisplay(g_pManager);
        g_pManager = nullptr;
        if (m_pWindow)
            SDL_DestroyWindow(m_pWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (m_previous)
            XSetErrorHandler(m_previous);
    }

    // A window that is gone: made and destroyed by the manager's connection.
    Window GoneWindow() const
    {
        const Window w = XCreateSimpleWindow(g_pManager, DefaultRootWindow(g_pManager), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow(g_pManager, w);
        XSync(g_pManager, False);
        return w;
    }

    static bool LoggedPassedOver(const std::string& request)
    {
        for (const std::string& line : platform::RecordedDebugOutput())
            if (line.find("BadWindow") != std::string::npos && line.find(request) != std::string::npos)
                return true;
        return false;
    }

    xdesktop::CDesktop m_desktop;
    XErrorHandler m_previous = nullptr;
    SDL_Window* m_pWindow = nullptr;
};

TEST_F(XErrorGuardTest, AFrameDestroyedWhileSdlLooksItUpIsLoggedAndTheGameGoesOn)
{
    platform::EventPump pump;
    // The manager frames the window, then moves it in the frame: SDL hears of the move and looks the frame up.
    const Window frame = XCreateSimpleWindow(g_pManager, DefaultRootWindow(g_pManager), 100, 100, 200, 200, 0, 0, 0);
    XReparentWindow(g_pManager, g_client, frame, 1, 20);
    XSync(g_pManager, False);
    SDL_PumpEvents();
    const long before = platform::PassedOverXErrors();
    g_dropFrame = frame;
    XMoveWindow(g_pManager, g_client, 2, 21);
    XSync(g_pManager, False);
    SDL_PumpEvents();

    EXPECT_EQ(g_dropFrame, 0u) << "SDL did not look the frame up";
    EXPECT_EQ(platform::PassedOverXErrors(), before + 1);
    EXPECT_TRUE(LoggedPassedOver("X_TranslateCoords"));
    EXPECT_TRUE(g_passedOn.empty()) << "error " << g_passedOn.front() << " went on to the handler before";
    // The window lives on and takes its events.
    platform::WindowMessage message;
    while (pump.PeekMessage(message)) {
    }
    XMoveWindow(g_pManager, g_client, 30, 40);
    XSync(g_pManager, False);
    SDL_PumpEvents();
    EXPECT_EQ(platform::PassedOverXErrors(), before + 1);
}

TEST_F(XErrorGuardTest, OnlyBadWindowIsPassedOverAndTheRestGoesToTheHandlerBefore)
{
    struct CCase {
        const char* name;
        std::function<void(Display*, Window gone)> request;
        int code;
        bool passedOver;
    };
    const std::vector<CCase> cases = {
        {"coordinates in a gone window",
         [](Display* d, Window gone) {
             int x = 0, y = 0;
             Window child = 0;
             XTranslateCoordinates(d, gone, DefaultRootWindow(d), 0, 0, &x, &y, &child);
         },
         BadWindow, true},
        {"properties of a gone window", [](Display* d, Window gone) { XDeleteProperty(d, gone, XA_WM_NAME); },
         BadWindow, true},
        {"a pixmap that is not one", [](Display* d, Window gone) { XFreePixmap(d, gone); }, BadPixmap, false},
        {"an atom that is not one", [](Display* d, Window) { XFree(XGetAtomName(d, 0x7FFFFFF)); }, BadAtom, false},
        {"a window of no size",
         [](Display* d, Window) { XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 0, 0, 0, 0, 0); }, BadValue,
         false},
    };
    platform::EventPump pump;
    platform::EventPump second; // a second pump leaves the one handler in place
    for (const CCase& c : cases) {
        g_passedOn.clear();
        const long before = platform::PassedOverXErrors();
        c.request(g_pManager, GoneWindow());
        XSync(g_pManager, False);
        EXPECT_EQ(platform::PassedOverXErrors() - before, c.passedOver ? 1 : 0) << c.name;
        EXPECT_EQ(g_passedOn, c.passedOver ? std::vector<int>{} : std::vector<int>{c.code}) << c.name;
        EXPECT_EQ(platform::IsXErrorPassedOver(c.code), c.passedOver) << c.name;
    }
}

TEST_F(XErrorGuardTest, WithoutThePumpEveryErrorGoesToTheHandlerBefore)
{
    {
        platform::EventPump pump;
    }
    const long before = platform::PassedOverXErrors();
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(g_pManager, GoneWindow(), DefaultRootWindow(g_pManager), 0, 0, &x, &y, &child);
    XSync(g_pManager, False);
    EXPECT_EQ(platform::PassedOverXErrors(), before);
    EXPECT_EQ(g_passedOn, std::vector<int>{BadWindow});
}

} // namespace
