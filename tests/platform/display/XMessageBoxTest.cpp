// The real message box on a private X desktop of 1024 x 768: its long text wrapped within the screen, the program
// served while it waits, and closed by OK's key or by a stop signal.
#include "platform/display/SdlMessageBox.h"
#include "platform/system/MessageBox.h"
#include "platform/system/StopSignals.h"
#include "support/XDesktop.h"

// Before Xlib, whose None macro GoogleTest's own None would meet.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr const char* kTitle = "Failed to open file";
const std::string kText = "C:/Games/Zoranth/Scenarios/Exercises/Northern District/Millbrook Scores.csv\n\nThis machine "
                          "has no score list for the scenario: the game can be played, but it will end without scores, "
                          "every player's de-briefing showing zeros.";

// The top-level window named `name` under `window`, 0 when there is none.
Window FindNamed(Display* display, Window window, const std::string& name)
{
    char* own = nullptr;
    if (XFetchName(display, window, &own) && own) {
        const bool match = name == own;
        XFree(own);
        if (match)
            return window;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = FindNamed(display, children[i], name);
        if (children)
            XFree(children);
    }
    return found;
}

class XMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xdesktop::MissingPrograms().empty())
            GTEST_SKIP() << "no X server test: Xvfb, openbox, xdotool or timeout missing (scripts/deps --test)";
        std::string error;
        ASSERT_TRUE(m_desktop.Start(kScreenWidth, kScreenHeight, &error)) << error;
        setenv("DISPLAY", m_desktop.DisplayName().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        m_pDisplay = XOpenDisplay(m_desktop.DisplayName().c_str());
        ASSERT_NE(m_pDisplay, nullptr);
        // Windows go while the test looks at them.
        m_previousHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        ASSERT_TRUE(ManagerShowsWindows()) << "openbox shows no window";
        platform::SetMessageEcho(false);
        platform::SetMessageBoxBackend(&m_backend);
    }
    void TearDown() override
    {
        platform::SetMessageBoxService(nullptr);
        platform::SetMessageBoxBackend(nullptr);
        platform::SetMessageEcho(true);
        if (m_pDisplay)
            XCloseDisplay(m_pDisplay);
        XSetErrorHandler(m_previousHandler);
    }
    // Openbox passes over a window mapped while it is still starting: a window of the test's is mapped again until the
    // manager has shown it (a minute at most).
    bool ManagerShowsWindows()
    {
        Display* d = m_pDisplay;
        const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 16, 16, 0, 0, 0);
        XSelectInput(d, probe, StructureNotifyMask);
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() - m_start < std::chrono::minutes(1)) {
            XMapWindow(d, probe);
            XFlush(d);
            pollfd wait{ConnectionNumber(d), POLLIN, 0};
            if (XPending(d) == 0)
                poll(&wait, 1, 100);
            XWindowAttributes a{};
            shown = XGetWindowAttributes(d, probe, &a) && a.map_state == IsViewable;
            while (XPending(d) > 0) {
                XEvent event;
                XNextEvent(d, &event);
            }
        }
        XDestroyWindow(d, probe);
        XSync(d, False);
        m_start = std::chrono::steady_clock::now();
        return shown;
    }
    // The box's window once the window manager shows it, with where it lies on the screen; 0 meanwhile.
    Window ShownBox(XWindowAttributes& where, int& x, int& y)
    {
        const Window box = FindNamed(m_pDisplay, DefaultRootWindow(m_pDisplay), kTitle);
        Window child = 0;
        if (!box || !XGetWindowAttributes(m_pDisplay, box, &where) || where.map_state != IsViewable ||
            !XTranslateCoordinates(m_pDisplay, box, DefaultRootWindow(m_pDisplay), 0, 0, &x, &y, &child))
            return 0;
        return box;
    }
    // Fails the test and ends the box by a stop once a minute has passed (a box that never closes).
    void Bound()
    {
        if (std::chrono::steady_clock::now() - m_start > std::chrono::minutes(1)) {
            ADD_FAILURE() << "the box did not close";
            std::raise(SIGTERM);
        }
    }

    xdesktop::CDesktop m_desktop;
    Display* m_pDisplay = nullptr;
    XErrorHandler m_previousHandler = nullptr;
    platform::SdlMessageBoxBackend m_backend;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

TEST_F(XMessageBoxTest, ALongTextWrapsWithinTheScreenAndOKsKeyClosesTheBox)
{
    std::signal(SIGTERM, SIG_DFL);
    platform::CStopSignals stops;
    XWindowAttributes where{};
    int x = 0, y = 0;
    bool pressed = false;
    platform::SetMessageBoxService([&] {
        Bound();
        if (pressed || !ShownBox(where, x, y))
            return;
        pressed = true;
        const Window box = FindNamed(m_pDisplay, DefaultRootWindow(m_pDisplay), kTitle);
        EXPECT_TRUE(m_desktop.Xdotool({"key", "--window", std::to_string(box), "Return"}));
    });
    platform::ShowMessageBox(kText, kTitle, platform::MessageIcon::Warning);
    EXPECT_FALSE(platform::StopSignalled());
    ASSERT_TRUE(pressed) << "the program was not served while the box was shown";
    EXPECT_GE(x, 0);
    EXPECT_LE(x + where.width, kScreenWidth);
    EXPECT_LE(y + where.height, kScreenHeight);
    EXPECT_LE(where.width, 640) << "the text was not wrapped";
    EXPECT_GE(where.height, 6 * 12) << "the text was not wrapped";
    XSync(m_pDisplay, False);
    EXPECT_EQ(FindNamed(m_pDisplay, DefaultRootWindow(m_pDisplay), kTitle), 0u) << "the box stayed";
}

TEST_F(XMessageBoxTest, AStopSignalClosesTheShownBox)
{
    std::signal(SIGTERM, SIG_DFL);
    platform::CStopSignals stops;
    XWindowAttributes where{};
    int x = 0, y = 0;
    bool shown = false;
    platform::SetMessageBoxService([&] {
        Bound();
        if (!shown && ShownBox(where, x, y)) {
            shown = true;
            std::raise(SIGTERM);
        }
    });
    platform::ShowMessageBox(kText, kTitle, platform::MessageIcon::Warning);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(platform::StopSignalled());
    XSync(m_pDisplay, False);
    EXPECT_EQ(FindNamed(m_pDisplay, DefaultRootWindow(m_pDisplay), kTitle), 0u) << "the box stayed";
}

} // namespace
