// Tests of the 16-bit pixel surfaces, the colour conversions and the present targets.
#include "platform/display/PixelSurface.h"
#include "platform/display/PresentTarget.h"
#include "platform/display/SdlMessageBox.h"
#include "platform/display/SdlWindowTarget.h"
#include "platform/system/Clock.h"
#include "support/DisplayFixtures.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <iterator>

using namespace platform;

namespace {

constexpr uint16_t kMagenta = 0xF81F;

// Returns a w x h surface filled wholly with one colour; a null rectangle to Fill covers the whole
// surface, which the tests rely on when they read the fill back at any pixel. EXPECT_TRUE stands
// where ASSERT_TRUE cannot, since GoogleTest's ASSERT macros only work in functions returning
// void.
PixelSurface Make(int w, int h, uint16_t fill)
{
    PixelSurface s;
    EXPECT_TRUE(s.Create(w, h));
    s.Fill(nullptr, fill);
    return s;
}

// A window on screen, its first events taken in.
std::unique_ptr<SdlWindowTarget> ShownWindow(int w, int h, std::string* error)
{
    // Returns null with `error` filled when creation fails, so each caller asserts on the result
    // before using it.
    auto target = SdlWindowTarget::Create("Zoranth", w, h, true, error);
    if (target) {
        target->Show(true);
        SDL_PumpEvents();
    }
    return target;
}

} // namespace

TEST(PixelColour, ConversionsOfKnownColours)
{
    EXPECT_EQ(ColorRefTo565(0xFF00FF), kMagenta);
    // COLORREF keeps red in the low byte, so 0xFF8264 is red 0x64, green 0x82, blue 0xFF;
    // truncating gives red 100 >> 3 = 12, green 130 >> 2 = 32 and blue 255 >> 3 = 31.
    EXPECT_EQ(ColorRefTo565(0xFF8264), (12 << 11) | (32 << 5) | 31); // red 100, green 130, blue 255
    EXPECT_EQ(ColorRefTo565(0xFFFFFF), 0xFFFF);
    // Expanding back must turn full 5- and 6-bit fields into 255, not the 248 or 252 a plain left
    // shift would give.
    EXPECT_EQ(Rgb565ToColorRef(0xFFFF), 0xFFFFFFu);
    EXPECT_EQ(Rgb565ToColorRef(kMagenta), 0xFF00FFu);
    EXPECT_EQ(Rgb565ToColorRef(0), 0u);
}

TEST(PixelSurface, CreateRefusesNegativeAndHugeSizes)
{
    PixelSurface s;
    EXPECT_FALSE(s.Create(-1, 4));
    EXPECT_FALSE(s.Create(kMaxSurfaceSide + 1, 1));
    // Each side here is within the limit, yet the pair is refused, so the total size is limited as
    // well as each side.
    EXPECT_FALSE(s.Create(kMaxSurfaceSide, kMaxSurfaceSide));
    // Failed calls leave the surface empty rather than half-made.
    EXPECT_TRUE(s.Empty());
    EXPECT_TRUE(s.Create(3, 2));
    // 3 pixels of 2 bytes each with no row padding give a pitch of 6.
    EXPECT_EQ(s.PitchBytes(), 6);
    // A newly created surface reads as zero.
    EXPECT_EQ(s.GetPixel(2, 1), 0);
}

TEST(PixelSurface, KeyedCopySkipsKeyPlainCopyDoesNot)
{
    // A source of 20 pixels per row (past the 8-pixel vector step) with magenta on even columns.
    PixelSurface src;
    ASSERT_TRUE(src.Create(20, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 20; ++x)
            src.SetPixel(x, y, x % 2 ? 0x1234 : kMagenta);
    // A key whose low and high ends are equal skips exactly one value.
    PixelKey key{kMagenta, kMagenta};
    // The 0x0700 background shows which destination pixels a copy left alone.
    PixelSurface keyed = Make(24, 4, 0x0700), plain = Make(24, 4, 0x0700);
    keyed.CopyFrom(2, 1, src, src.Bounds(), &key);
    plain.CopyFrom(2, 1, src, src.Bounds());
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(keyed.GetPixel(x + 2, 2), x % 2 ? 0x1234 : 0x0700) << x;
        EXPECT_EQ(plain.GetPixel(x + 2, 2), x % 2 ? 0x1234 : kMagenta) << x;
    }
    // Pixels left of the destination origin (x 2) and above it (y 1) stay as they were.
    EXPECT_EQ(keyed.GetPixel(1, 2), 0x0700);
    EXPECT_EQ(keyed.GetPixel(2, 0), 0x0700);
}

TEST(PixelSurface, KeyRangeSkipsEveryValueInside)
{
    PixelSurface src;
    ASSERT_TRUE(src.Create(4, 1));
    for (int x = 0; x < 4; ++x)
        src.SetPixel(x, 0, static_cast<uint16_t>(10 + x));
    // The range is inclusive at both ends: 11 and 12 are skipped, while 10 and 13 are copied.
    PixelKey key{11, 12};
    PixelSurface dst = Make(4, 1, 0);
    dst.CopyFrom(0, 0, src, src.Bounds(), &key);
    EXPECT_EQ(dst.GetPixel(0, 0), 10);
    EXPECT_EQ(dst.GetPixel(1, 0), 0);
    EXPECT_EQ(dst.GetPixel(2, 0), 0);
    EXPECT_EQ(dst.GetPixel(3, 0), 13);
}

TEST(PixelSurface, CopiesClipAtEveryEdge)
{
    PixelSurface src = Make(4, 4, 0x00AA);
    struct Case {
        int x, y;
        RECT from;
        int expectedPixels;
    } cases[] = {
        {-2, -2, {0, 0, 4, 4}, 4}, // top-left corner overhangs
        {8, 8, {0, 0, 4, 4}, 4},   // bottom-right corner overhangs
        {0, 0, {-2, 0, 2, 4}, 8},  // source rectangle reaching left of the source
        {0, 0, {3, 3, 10, 10}, 1}, // source rectangle reaching past the source
        {20, 0, {0, 0, 4, 4}, 0},  // wholly outside
    };
    for (const Case& c : cases) {
        PixelSurface dst = Make(10, 10, 0);
        dst.CopyFrom(c.x, c.y, src, c.from);
        int count = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                count += dst.GetPixel(x, y) == 0x00AA;
        EXPECT_EQ(count, c.expectedPixels) << c.x << "," << c.y;
    }
    // A source rectangle reaching left keeps the unclipped origin: source column 0 lands at x 2.
    PixelSurface dst = Make(10, 1, 0);
    PixelSurface row;
    ASSERT_TRUE(row.Create(4, 1));
    for (int x = 0; x < 4; ++x)
        row.SetPixel(x, 0, static_cast<uint16_t>(x + 1));
    dst.CopyFrom(0, 0, row, RECT{-2, 0, 2, 1});
    // Destination columns 0 and 1 stay 0, and column 2 takes source column 0, whose value is x + 1
    // = 1.
    EXPECT_EQ(dst.GetPixel(1, 0), 0);
    EXPECT_EQ(dst.GetPixel(2, 0), 1);
}

// Source and destination are the same surface, shifted one pixel down and right, so the copy must
// act as if every source pixel were read before any was written: pixel (2,2) must end up holding
// 7, the old value at (1,1), not a value already overwritten.
TEST(PixelSurface, OverlappingCopyWithinOneSurface)
{
    PixelSurface s;
    ASSERT_TRUE(s.Create(6, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            s.SetPixel(x, y, static_cast<uint16_t>(y * 6 + x));
    s.CopyFrom(1, 1, s, RECT{0, 0, 5, 5});
    for (int y = 1; y < 6; ++y)
        for (int x = 1; x < 6; ++x)
            EXPECT_EQ(s.GetPixel(x, y), (y - 1) * 6 + (x - 1));
}

// A 2 x 1 source stretched to 4 x 2 turns each pixel into a 2 x 2 block; the right block is
// magenta and keyed, so it keeps 0x2222.
TEST(PixelSurface, StretchDoublesAndHonoursKey)
{
    PixelSurface src;
    ASSERT_TRUE(src.Create(2, 1));
    src.SetPixel(0, 0, 0x1111);
    src.SetPixel(1, 0, kMagenta);
    PixelKey key{kMagenta, kMagenta};
    PixelSurface dst = Make(4, 2, 0x2222);
    dst.StretchFrom(RECT{0, 0, 4, 2}, src, src.Bounds(), &key);
    EXPECT_EQ(dst.GetPixel(0, 0), 0x1111);
    EXPECT_EQ(dst.GetPixel(1, 1), 0x1111);
    EXPECT_EQ(dst.GetPixel(2, 0), 0x2222);
    EXPECT_EQ(dst.GetPixel(3, 1), 0x2222);
}

TEST(PixelSurface, ConstantAlphaBlend)
{
    PixelSurface src = Make(2, 2, ColorRefTo565(RGB(255, 255, 255)));
    PixelSurface dst = Make(4, 4, 0);
    // Alpha 128 of 255, white over black, lands near half intensity; the tolerance of 8 allows for
    // rounding in 5- and 6-bit channels.
    dst.BlendFrom(1, 1, src, src.Bounds(), 128);
    COLORREF mid = Rgb565ToColorRef(dst.GetPixel(1, 1));
    EXPECT_NEAR(GetRValue(mid), 128, 8);
    EXPECT_NEAR(GetGValue(mid), 128, 8);
    // Pixels outside the blended rectangle stay untouched.
    EXPECT_EQ(dst.GetPixel(0, 0), 0);
    // Alpha 0 must leave the destination unchanged, and alpha 255 must give exactly the source.
    dst.BlendFrom(1, 1, src, src.Bounds(), 0);
    EXPECT_EQ(Rgb565ToColorRef(dst.GetPixel(1, 1)), mid);
    dst.BlendFrom(1, 1, src, src.Bounds(), 255);
    EXPECT_EQ(dst.GetPixel(2, 2), 0xFFFF);
}

TEST(NullPresentTarget, CountsFramesAndFailsOnRequest)
{
    NullPresentTarget target(800, 600);
    PixelSurface frame = Make(800, 600, 0);
    std::string error;
    EXPECT_TRUE(target.Present(frame, &error));
    EXPECT_EQ(target.PresentCount(), 1);
    EXPECT_EQ(target.LastFrameSize().cx, 800);
    // Once failing is switched on, Present returns false and fills the error text.
    target.SetFailPresents(true);
    EXPECT_FALSE(target.Present(frame, &error));
    EXPECT_FALSE(error.empty());
}

TEST(SdlWindowTarget, WindowedAndFullScreenPresentOnOffscreenDriver)
{
    // Both windowed and full-screen creation must give the requested client size and accept
    // repeated presents. An empty surface and a zero width are refused.
    for (bool windowed : {true, false}) {
        std::string error;
        auto target = SdlWindowTarget::Create("Zoranth", 800, 600, windowed, &error);
        ASSERT_TRUE(target) << error;
        EXPECT_EQ(target->ClientSize().cx, 800);
        EXPECT_EQ(target->ClientSize().cy, 600);
        EXPECT_EQ(target->IsWindowed(), windowed);
        target->Show(true);
        PixelSurface frame = Make(800, 600, 0xF800);
        EXPECT_TRUE(target->Present(frame, &error)) << error;
        EXPECT_TRUE(target->Present(frame, &error)) << error;
        PixelSurface empty;
        EXPECT_FALSE(target->Present(empty, &error));
    }
    std::string error;
    EXPECT_FALSE(SdlWindowTarget::Create("Zoranth", 0, 600, true, &error));
}

TEST(SdlWindowTarget, TheSamePictureIsShownOnceUntilTheWindowMayHaveLostIt)
{
    // The target is measured against this clock, so a fixed time means no refresh falls due.
    // Present returns true even when it skips an unchanged frame; ShownCount counts only the
    // frames actually sent.
    ManualClock clock(5000); // no refresh falls due meanwhile
    std::string error;
    auto target = ShownWindow(320, 200, &error);
    ASSERT_TRUE(target) << error;
    PixelSurface frame = Make(320, 200, 0x001F);
    ASSERT_TRUE(target->Present(frame, &error)) << error;
    EXPECT_TRUE(target->Present(frame, &error));
    EXPECT_EQ(target->ShownCount(), 1);
    // One pixel changed, in the last row: shown.
    frame.Row(199)[319] = 0xFFFF;
    EXPECT_TRUE(target->Present(frame, &error));
    EXPECT_EQ(target->ShownCount(), 2);
    // Another window exposed: nothing to show again; this window exposed or resized: shown again.
    auto push = [&](uint32_t windowId, uint8_t what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = what;
        SDL_PushEvent(&e);
    };
    // The id 100 above the target's own belongs to another window, so its exposure must not cause
    // a resend.
    push(SDL_GetWindowID(target->Window()) + 100, SDL_WINDOWEVENT_EXPOSED);
    EXPECT_TRUE(target->Present(frame, &error));
    EXPECT_EQ(target->ShownCount(), 2);
    // Each event causes one resend and the present after it is skipped again: 2 + 2 = 4.
    for (uint8_t what : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
        push(SDL_GetWindowID(target->Window()), what);
        EXPECT_TRUE(target->Present(frame, &error));
        EXPECT_TRUE(target->Present(frame, &error));
    }
    EXPECT_EQ(target->ShownCount(), 4);
    // A frame of another size is shown.
    PixelSurface other = Make(320, 100, 0x001F);
    EXPECT_TRUE(target->Present(other, &error));
    EXPECT_EQ(target->ShownCount(), 5);
    // Leftover pushed events are flushed so they do not reach later tests.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// A picture may be lost where no event tells of it (another client drawing over the window, a driver dropping a
// buffer): an unchanged picture is sent again once the refresh interval has passed, and not before.
TEST(SdlWindowTarget, AnUnchangedPictureIsSentAgainAfterTheRefreshInterval)
{
    ManualClock clock(5000);
    std::string error;
    auto target = ShownWindow(64, 48, &error);
    ASSERT_TRUE(target) << error;
    const PixelSurface frame = Make(64, 48, 0x07E0);
    ASSERT_TRUE(target->Present(frame, &error)) << error;
    // Worked steps: 34 ms is too soon; at exactly kRefreshInterval elapsed the frame is still not
    // resent, so the interval must be exceeded; 1 ms more resends it; a further 34 ms does not,
    // because timing restarts from that resend.
    const uint32_t steps[] = {34, SdlWindowTarget::kRefreshInterval - 34, 1, 34};
    const int shown[] = {1, 1, 2, 2};
    for (size_t i = 0; i < std::size(steps); ++i) {
        clock.Advance(steps[i]);
        EXPECT_TRUE(target->Present(frame, &error));
        EXPECT_EQ(target->ShownCount(), shown[i]) << "after step " << i;
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// A box holds the program: the window's picture comes back wherever it was lost, and clicks and keys meant for the
// window are dropped rather than acted on once the box is answered.
TEST(SdlWindowTarget, WhileABoxIsOpenTheLostPictureIsShownAgainAndInputDropped)
{
    ManualClock clock(5000);
    std::string error;
    auto target = ShownWindow(64, 48, &error);
    ASSERT_TRUE(target) << error;
    target->KeepShownWhileBlocked(); // nothing shown yet: nothing to show again
    EXPECT_EQ(target->ShownCount(), 0);
    ASSERT_TRUE(target->Present(Make(64, 48, 0x07E0), &error)) << error;
    // Right after a present, nothing is due, so the count stays 1.
    target->KeepShownWhileBlocked();
    EXPECT_EQ(target->ShownCount(), 1);

    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.windowID = SDL_GetWindowID(target->Window());
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = exposed.window.windowID;
    click.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&click);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&key);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The pushed exposure causes one resend; the second call has nothing due until the clock
    // passes the refresh interval.
    target->KeepShownWhileBlocked();
    EXPECT_EQ(target->ShownCount(), 2);
    target->KeepShownWhileBlocked();
    EXPECT_EQ(target->ShownCount(), 2);
    clock.Advance(SdlWindowTarget::kRefreshInterval + 1);
    target->KeepShownWhileBlocked();
    EXPECT_EQ(target->ShownCount(), 3);

    // The range from SDL_KEYDOWN to SDL_MULTIGESTURE covers the keyboard, mouse, joystick and
    // touch event types, so the key and click must have been taken off the queue. The quit stays
    // queued, and the window events are kept too.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_MULTIGESTURE), 0);
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1); // closing waits for the box
    EXPECT_GE(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT), 1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(SdlMessageBox, HeadlessRunNeverShowsADialog)
{
    // Under the offscreen driver no dialog can appear, so ShowMessageBox only records the message.
    ASSERT_FALSE(SdlMessageBoxBackend::HasWindowSystem()); // tests run with the offscreen driver
    SdlMessageBoxBackend backend;
    SetMessageEcho(false);
    SetMessageBoxBackend(&backend);
    ShowMessageBox("DirectDrawFailed", "MAIN_WINDOW", MessageIcon::Error); // returns at once
    // The global backend and echo setting are restored before the ASSERT below, which would return
    // early and leave them set for later tests.
    SetMessageBoxBackend(nullptr);
    SetMessageEcho(true);
    ASSERT_FALSE(RecordedMessages().empty());
    EXPECT_EQ(RecordedMessages().back().title, "MAIN_WINDOW");
    // Recorded messages are shared state, so they are cleared for later tests.
    ClearRecordedMessages();
}
