// The game's real window on an X server with a window manager, played on the shipped demo: after every frame the
// screen must show what the game drew, through the title pictures, the lobby, the briefing, the start of the
// scenario with its first plan review opened while the pointer rests, another window covering the game's, another
// client drawing straight onto it, and the plan submitted and play going on; then, in play, the window withdrawn
// and shown again hundreds of times and the window manager restarted, each time dropping the window's frame, and
// the game plays on and shows its picture again.
#include "DemoGame.h"
#include "support/XDesktop.h"
#include "core/display/CDisplay.h"
#include "game/app/Entry.h"
#include "game/screens/briefing/BriefingIF.h"
#include "game/screens/iap/IAP_PhaseIF.h"
#include "platform/display/SdlWindowTarget.h"
#include "platform/system/Clock.h"
#include "platform/window/EventPump.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using WallClock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kFrameMs = 34;
constexpr int kWithdrawals = 400;
constexpr int kRestarts = 30;

enum class EStep {
    Title,
    Lobby,
    Briefing,
    Starting,
    Covered,
    DrawnOver,
    Playing,
    Withdrawals,
    Restarts,
    Reshown,
    Done
};

const char* StepName(EStep step)
{
    static const char* const names[] = {"title pictures",          "lobby",           "briefing", "scenario start",
                                        "after a cover",           "after drawing",   "play",     "withdrawals",
                                        "window manager restarts", "play after them", "done"};
    return names[static_cast<int>(step)];
}

// Pixels of the screen grab that differ from the game's picture; -1 when the window is not wholly on screen.
long Differences(const std::vector<uint16_t>& screen, const platform::PixelSurface& drawn)
{
    if (screen.size() != static_cast<size_t>(drawn.Width()) * drawn.Height())
        return -1;
    long count = 0;
    for (int y = 0; y < drawn.Height(); ++y)
        for (int x = 0; x < drawn.Width(); ++x)
            count += screen[static_cast<size_t>(y) * drawn.Width() + x] != drawn.GetPixel(x, y);
    return count;
}

void WritePpm(const fs::path& path, int width, int height, const std::function<uint16_t(int, int)>& pixel)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint16_t p = pixel(x, y);
            const char rgb[3] = {static_cast<char>((p >> 11) << 3), static_cast<char>(((p >> 5) & 0x3F) << 2),
                                 static_cast<char>((p & 0x1F) << 3)};
            out.write(rgb, 3);
        }
}

// Plays the script from the loop's idle calls and checks the screen after every frame.
class CScreenWatch {
public:
    CScreenWatch(xdesktop::CDesktop& desktop, std::string tag) : m_desktop(desktop), m_strTag(std::move(tag)) {}

    EStep Step() const { return m_step; }
    bool Failed() const { return m_bFailed; }

    void OnIdle(CGame& game)
    {
        if (m_step == EStep::Done)
            return;
        // Each wait on the window manager or the server (a step, one withdrawal, one restart) has its own bound:
        // on a starved machine a restart alone may take seconds.
        if (m_step != m_deadlineStep) {
            m_deadlineStep = m_step;
            Progressed();
        }
        if (WallClock::now() > m_deadline)
            return Fail(game, "no progress within 60 s of wall time");
        // The window manager is driven on every idle pass, drawn or not; the screen is not compared meanwhile.
        if (m_step == EStep::Withdrawals)
            return DriveWithdrawals();
        if (m_step == EStep::Restarts)
            return DriveRestarts(game);
        if (m_step == EStep::Briefing && !(game.m_uMode & kModeFrontEnd)) {
            m_step = EStep::Starting; // the click on Next was taken
            m_nMarkFrame = game.m_stats.nFrames;
        }
        if (game.m_stats.nFrames == m_nFrames)
            return;
        m_nFrames = game.m_stats.nFrames;
        auto* target = dynamic_cast<platform::SdlWindowTarget*>(game.m_pDisplay->GetWindow());
        ASSERT_NE(target, nullptr);
        m_pWindow = target->Window();
        m_screen = m_desktop.GrabClient(m_pWindow);
        const long differences = Differences(m_screen, *game.m_pDisplay->GetPrimary()->GetPixels());
        const bool shown = differences == 0;
        m_nStale = shown ? 0 : m_nStale + 1;
        if (!m_bEverShown) {
            // The window manager frames and maps the window in its own time, however busy the machine; once the
            // window is on the screen the game's picture must come within a few frames.
            m_bEverShown = shown;
            if (!shown && m_nOnScreenAt < 0 && Framed())
                m_nOnScreenAt = m_nFrames;
            if (!shown && m_nOnScreenAt >= 0 && m_nFrames - m_nOnScreenAt > kFirstShownFrames)
                return Fail(game, "the window on the screen did not show the game's picture within " +
                                      std::to_string(kFirstShownFrames) + " frames");
        } else if (m_nStale > m_nStaleAllowed) {
            return Fail(game, "the screen shows another picture than the game's, " + std::to_string(differences) +
                                  " pixels apart, for " + std::to_string(m_nStale) + " frames");
        }
        // The first pass after the start opens the plan review; the frame after it shows it.
        if (m_step == EStep::Starting && m_nFrames - m_nMarkFrame > 2 && !(shown && PlanReviewOpen(game)))
            return Fail(game, std::string("2 frames after the start the screen shows ") +
                                  (shown ? "the game's picture" : "another picture") + " and the plan review is " +
                                  (PlanReviewOpen(game) ? "open" : "not open"));
        if (shown)
            Advance(game);
    }

private:
    static bool PlanReviewOpen(const CGame& game) { return game.m_pIAP && game.m_pIAP->m_bShown; }

    void Progressed() { m_deadline = WallClock::now() + std::chrono::seconds(60); }

    // Moves the script on; called when the screen shows the game's picture.
    void Advance(CGame& game)
    {
        const std::string window = std::to_string(xdesktop::CDesktop::XWindowOf(m_pWindow));
        const uint32_t splash = game.m_uMode & (kModeTitle | kModeSponsorSplash | kModeMakerSplash);
        switch (m_step) {
        case EStep::Title:
            if (splash && splash != m_uPressedOn) {
                m_uPressedOn = splash;
                EXPECT_TRUE(m_desktop.Xdotool({"windowactivate", "--sync", window, "key", "Return"}));
            } else if (game.m_uMode & kModeLobby) {
                EXPECT_TRUE(m_desktop.Xdotool({"key", "F7"})); // single play of the first scenario
                m_step = EStep::Lobby;
            }
            break;
        case EStep::Lobby:
            if (game.m_pBriefing && game.m_pBriefing->m_bShown && (game.m_uMode & kModeBriefing)) {
                // A click on Next, and the pointer left still over the game's bar.
                xdesktop::CArea area;
                ASSERT_TRUE(m_desktop.ClientArea(m_pWindow, &area));
                const CScreenButton& next = game.m_pBriefing->m_main;
                EXPECT_TRUE(m_desktop.Xdotool({"mousemove", "--sync", std::to_string(area.x + next.x + next.width / 2),
                                               std::to_string(area.y + next.y + next.height / 2), "click", "1"}));
                m_step = EStep::Briefing;
            }
            break;
        case EStep::Starting:
            if (PlanReviewOpen(game)) {
                // Another window over the game's, then gone: the game must draw what it uncovered again.
                xdesktop::CArea area;
                ASSERT_TRUE(m_desktop.ClientArea(m_pWindow, &area));
                const unsigned long cover = m_desktop.Cover({area.x + 200, area.y + 150, 400, 300});
                ASSERT_NE(cover, 0u);
                EXPECT_NE(Differences(m_desktop.GrabClient(m_pWindow), *game.m_pDisplay->GetPrimary()->GetPixels()), 0)
                    << "the cover does not show";
                m_desktop.Uncover(cover);
                m_step = EStep::Covered;
                m_nMarkFrame = m_nFrames;
            }
            break;
        case EStep::Covered:
            if (m_nFrames - m_nMarkFrame >= 2) {
                // Another client draws on the window: no event says so, and the picture stays the same.
                m_desktop.DrawOver(m_pWindow, {100, 100, 200, 150});
                EXPECT_NE(Differences(m_desktop.GrabClient(m_pWindow), *game.m_pDisplay->GetPrimary()->GetPixels()), 0)
                    << "the drawing over the window does not show";
                m_nStaleAllowed = static_cast<int>(platform::SdlWindowTarget::kRefreshInterval) / kFrameMs + 2;
                m_step = EStep::DrawnOver;
                m_nMarkFrame = m_nFrames;
            }
            break;
        case EStep::DrawnOver:
            if (PlanReviewOpen(game)) {
                // The plan submitted with a click, and the pointer left still: the game plays on.
                xdesktop::CArea area;
                ASSERT_TRUE(m_desktop.ClientArea(m_pWindow, &area));
                const RECT submit = game.m_pIAP->ButtonRect(0);
                EXPECT_TRUE(
                    m_desktop.Xdotool({"mousemove", "--sync", std::to_string(area.x + (submit.left + submit.right) / 2),
                                       std::to_string(area.y + (submit.top + submit.bottom) / 2), "click", "1"}));
                m_nStaleAllowed = 1;
                m_step = EStep::Playing;
                m_nMarkFrame = m_nFrames;
            }
            break;
        case EStep::Playing:
            if (PlanReviewOpen(game) && m_nFrames - m_nMarkFrame > 30)
                return Fail(game, "the plan review stays open after Submit");
            if (!PlanReviewOpen(game) && m_nFrames - m_nMarkFrame > 60) {
                m_step = EStep::Withdrawals;
                m_nPasses = 0;
            }
            break;
        case EStep::Reshown:
            // The picture came back; the game must go on playing and showing each frame.
            if (m_nFrames - m_nMarkFrame > 30) {
                EXPECT_TRUE(game.m_uMode & kModeRunning) << "the game no longer plays";
                EXPECT_FALSE(game.m_uMode & kModeFrontEnd);
                EXPECT_GT(game.m_stats.nAuthoritySteps, m_nMarkSteps) << "the simulation stood still";
                m_step = EStep::Done;
                game.m_uMode |= kModeQuit;
            }
            break;
        case EStep::Briefing:
        case EStep::Withdrawals:
        case EStep::Restarts:
        case EStep::Done:
            break;
        }
    }

    // Framed by the window manager and on the screen.
    bool Framed() const
    {
        const unsigned long parent = m_desktop.ParentOf(m_pWindow);
        return parent != 0 && parent != m_desktop.Root() && m_desktop.Viewable(m_pWindow);
    }

    // Withdraws the window and shows it again, as fast as the server and the window manager answer: after no gap,
    // the next idle pass, the manager letting the window go, or three passes; and withdrawn again once the
    // manager has framed it anew, or at once.
    void DriveWithdrawals()
    {
        ++m_nPasses;
        const int gap = m_nCycle % 4;
        if (!m_bWithdrawn) {
            if ((m_nCycle / 4) % 2 == 0 && !Framed() && m_nPasses < kPatience)
                return;
            m_desktop.Withdraw(m_pWindow);
            m_bWithdrawn = true;
            m_nPasses = 0;
        }
        const bool due = gap == 0 || (gap == 1 && m_nPasses >= 1) || (gap == 3 && m_nPasses >= 3) ||
                         (gap == 2 && (m_desktop.ParentOf(m_pWindow) == m_desktop.Root() || m_nPasses >= kPatience));
        if (!due)
            return;
        m_desktop.Reshow(m_pWindow);
        m_bWithdrawn = false;
        m_nPasses = 0;
        Progressed();
        if (++m_nCycle == kWithdrawals)
            m_step = EStep::Restarts;
    }

    // Restarts the window manager once the window is framed, and again once a new frame holds it.
    void DriveRestarts(CGame& game)
    {
        const int framings = m_desktop.NewFrames(m_pWindow);
        if (m_bRestarting && framings == 0)
            return;
        if (m_bRestarting)
            Progressed();
        if (m_bRestarting && ++m_nRestarts == kRestarts) {
            // Shown again: the picture must come within a few frames of the window's return to the screen, and
            // then after every frame.
            m_step = EStep::Reshown;
            m_bEverShown = false;
            m_nOnScreenAt = -1;
            m_nStale = 0;
            m_nMarkFrame = game.m_stats.nFrames;
            m_nMarkSteps = game.m_stats.nAuthoritySteps;
            return;
        }
        m_bRestarting = false;
        if (!Framed())
            return;
        m_desktop.NewFrames(m_pWindow); // the framings so far are past
        ASSERT_TRUE(m_desktop.RestartWindowManager());
        m_bRestarting = true;
    }

    void Fail(CGame& game, const std::string& what)
    {
        ADD_FAILURE() << m_strTag << ", at the " << StepName(m_step) << ", frame " << m_nFrames << ": " << what;
        // The two pictures beside the test, to look at.
        const platform::PixelSurface& drawn = *game.m_pDisplay->GetPrimary()->GetPixels();
        const std::string stem = "window-" + m_strTag + "-" + std::to_string(static_cast<int>(m_step));
        WritePpm(stem + "-game.ppm", drawn.Width(), drawn.Height(), [&](int x, int y) { return drawn.GetPixel(x, y); });
        if (m_screen.size() == static_cast<size_t>(drawn.Width()) * drawn.Height())
            WritePpm(stem + "-screen.ppm", drawn.Width(), drawn.Height(),
                     [&](int x, int y) { return m_screen[static_cast<size_t>(y) * drawn.Width() + x]; });
        m_step = EStep::Done;
        m_bFailed = true;
        game.m_uMode |= kModeQuit;
    }

    xdesktop::CDesktop& m_desktop;
    std::string m_strTag;
    // A window manager that has not answered within this many idle passes is not waited for.
    static constexpr int kPatience = 20;
    // Frames in which the game's picture must come once its window is on the screen.
    static constexpr int kFirstShownFrames = 10;

    WallClock::time_point m_deadline;
    EStep m_deadlineStep = EStep::Done;
    EStep m_step = EStep::Title;
    SDL_Window* m_pWindow = nullptr;
    std::vector<uint16_t> m_screen;
    int m_nFrames = 0;
    int m_nMarkFrame = 0;
    int m_nStale = 0;
    // A frame may come before the expose that lost it is seen; the next one must show.
    int m_nStaleAllowed = 1;
    bool m_bEverShown = false;
    int m_nOnScreenAt = -1; // the frame at which the window was first seen framed and viewable, while not shown
    bool m_bFailed = false;
    uint32_t m_uPressedOn = 0;
    int m_nCycle = 0;
    int m_nPasses = 0;
    bool m_bWithdrawn = false;
    int m_nRestarts = 0;
    bool m_bRestarting = false;
    int m_nMarkSteps = 0;
};

// How the window presents: SDL's GL renderer, or its software renderer onto the X11 shared-memory framebuffer.
struct CPresentPath {
    const char* name;
    const char* renderDriver;
    const char* framebufferAcceleration;
};

void PrintTo(const CPresentPath& path, std::ostream* out)
{
    *out << path.name;
}

class WindowUnderManagerTest : public ::testing::TestWithParam<CPresentPath> {
protected:
    void SetUp() override
    {
        const std::vector<std::string> missing = xdesktop::MissingPrograms();
        if (!missing.empty()) {
            std::string names;
            for (const std::string& m : missing)
                names += " " + m;
            GTEST_SKIP() << "no real window test: missing" << names << " (scripts/deps --test installs them)";
        }
        ASSERT_FALSE(demo_game::DemoData().empty()) << "no demo data";
        std::string error;
        ASSERT_TRUE(m_desktop.Start(kScreenWidth, kScreenHeight, &error)) << error;
        m_dir = demo_game::NewTempFolder("window");
        std::error_code ec;
        fs::copy(demo_game::DemoData(), m_dir, fs::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        setenv("DISPLAY", m_desktop.DisplayName().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", GetParam().renderDriver, 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", GetParam().framebufferAcceleration, 1);
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!m_dir.empty())
            fs::remove_all(m_dir, ec);
    }

    xdesktop::CDesktop m_desktop;
    fs::path m_dir;
};

TEST_P(WindowUnderManagerTest, TheScreenShowsWhatTheGameDrew)
{
    platform::ManualClock clock(100000);
    CEntryOptions options;
    options.game.strBaseFolder = m_dir.string();
    options.bInstallMessageBoxBackend = false;
    // The game's clocks move by the rests it asks for. A rest really waits for X input, and input that comes during
    // it is taken when the rest's tick falls due: just as a frame is due, the worst moment.
    options.fnWait = [&clock](platform::EventPump&, uint32_t ms) {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
        clock.Advance(ms);
    };
    CScreenWatch watch(m_desktop, GetParam().name);
    options.fnIdle = [&watch](CGame& game, platform::EventPump&, long) {
        xdesktop::KeepGlDriversLoaded();
        watch.OnIdle(game);
    };
    EXPECT_EQ(RunGame(options), 0);
    EXPECT_FALSE(watch.Failed());
    EXPECT_EQ(watch.Step(), EStep::Done) << "stopped at the " << StepName(watch.Step());
}

INSTANTIATE_TEST_SUITE_P(PresentPaths, WindowUnderManagerTest,
                         ::testing::Values(CPresentPath{"opengl", "opengl", "1"},
                                           CPresentPath{"software", "software", "0"}),
                         [](const ::testing::TestParamInfo<CPresentPath>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
