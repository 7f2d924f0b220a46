// Text drawn by the screens' kit keeps every letter whole: the accents over capitals, which the small sizes draw
// above the font's cell, are not cut at a line's rectangle, while its sides still cut.
#include "core/display/CDisplay.h"
#include "game/screens/art/ScreenKit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

namespace gdi = platform::gdi;

// "Ärger Öl Übung É" and "Çà Ÿ" in the game's 1252 bytes: accents over capitals, a cedilla below.
const std::string kText = "\xC4rger \xD6l \xDC"
                          "bung \xC9 \xC7\xE0 \x9F";

std::vector<uint16_t> Drawn(gdi::Font* font, const std::string& text, RECT rect, unsigned format, bool whole)
{
    platform::PixelSurface s;
    EXPECT_TRUE(s.Create(320, 100));
    s.Fill(nullptr, 0xFFFF);
    gdi::DeviceContext dc(s);
    dc.SelectFont(font);
    dc.SetBkMode(gdi::TRANSPARENT);
    if (whole)
        DrawWholeText(dc, text, rect, format);
    else
        dc.DrawText(text.c_str(), -1, &rect, format | gdi::DT_NOCLIP);
    return std::vector<uint16_t>(s.Row(0), s.Row(0) + 320 * 100);
}

TEST(WholeText, LettersPastTheCellAreDrawnAsUnclippedAndTheSidesStillCut)
{
    const struct {
        int height;
        bool bold;
        bool antialias;
    } fonts[] = {{14, true, true}, {14, true, false}, {14, false, true}, {13, true, false}, {18, false, true}};
    const struct {
        unsigned format;
        RECT rect;
    } cases[] = {
        {gdi::DT_SINGLELINE, {10, 40, 310, 54}},                   // a row of the cell's height
        {gdi::DT_SINGLELINE | gdi::DT_VCENTER, {10, 40, 310, 52}}, // centred in a row lower than the cell
        {gdi::DT_SINGLELINE | gdi::DT_BOTTOM | gdi::DT_RIGHT, {10, 30, 310, 60}},
        {gdi::DT_WORDBREAK, {10, 30, 150, 90}}, // wrapped lines from the top
    };
    for (const auto& f : fonts) {
        auto font = MakeArial(f.height, f.bold, f.antialias);
        ASSERT_TRUE(font);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << f.height << (f.bold ? " bold " : " ") << f.antialias << " format " << c.format);
            EXPECT_EQ(Drawn(font.get(), kText, c.rect, c.format, true),
                      Drawn(font.get(), kText, c.rect, c.format, false));
        }
    }
    // A line wider than its rectangle is still cut at the rectangle's right side, and wrapped lines that pass its
    // foot there (beyond what the font's letters reach below their cell).
    auto font = MakeArial(14, true);
    const std::vector<uint16_t> cut = Drawn(font.get(), kText, RECT{10, 40, 60, 54}, gdi::DT_SINGLELINE, true);
    const std::vector<uint16_t> foot = Drawn(font.get(), kText, RECT{10, 40, 100, 54}, gdi::DT_WORDBREAK, true);
    const int below = 54 + GlyphReach(font.get()).below;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 320; ++x) {
            const size_t at = static_cast<size_t>(y * 320 + x);
            ASSERT_TRUE(x < 60 || cut[at] == 0xFFFF) << x << "," << y;
            ASSERT_TRUE(y < below || foot[at] == 0xFFFF) << x << "," << y;
        }
    EXPECT_NE(foot, Drawn(font.get(), kText, RECT{10, 40, 100, 54}, gdi::DT_WORDBREAK, false)) << "one line only";
}

// Every way the kit draws a screen's text shows "&" as typed (the screens draw names and files' texts through it):
// "Fire & Police" is not drawn as "Fire  Police".
TEST(WholeText, AmpersandsAreDrawnAsTyped)
{
    CDisplay display(nullptr, 320, 100, 16, RGB(255, 255, 255), true);
    CSurface* surface = display.GetBackBuffer();
    ASSERT_TRUE(surface);
    auto font = MakeArial(14, false);
    const RECT rect{10, 10, 310, 90};
    const std::function<void(const std::string&)> draws[] = {
        [&](const std::string& t) { DrawTextOn(surface, font.get(), t, rect, 0, gdi::DT_SINGLELINE); },
        [&](const std::string& t) { DrawTextOn(surface, font.get(), t, rect, 0, gdi::DT_WORDBREAK); },
        [&](const std::string& t) { DrawWrappedTextOn(surface, font.get(), t, rect, 0); },
        [&](const std::string& t) { DrawLogLineOn(surface, font.get(), t, rect, 0, 0xFFFFFF, true, 0); },
    };
    for (size_t i = 0; i < std::size(draws); ++i) {
        SCOPED_TRACE(i);
        auto picture = [&](const std::string& text) {
            display.Clear(true);
            draws[i](text);
            const platform::PixelSurface& s = *surface->GetPixels();
            return std::vector<uint16_t>(s.Row(0), s.Row(0) + 320 * 100);
        };
        EXPECT_NE(picture("Fire & Police"), picture("Fire  Police"));
    }
}

} // namespace
