// Tests of text drawn into surfaces: fonts by cell height, placement in the rectangle, colour, extents, flags.
#include "platform/gdi/DeviceContext.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform;
using namespace platform::gdi;

namespace {

// White in 5-6-5, the background every drawing test fills first.
constexpr uint16_t kWhitePixel = 0xFFFF;

// Bounds of the ink found, with right and bottom exclusive.
struct Ink {
    // Starts inverted so the first ink pixel sets all four sides.
    RECT box{10000, 10000, -1, -1};
    int count = 0;
    int exact = 0; // pixels in exactly the text colour
};

// Counts every pixel that differs from the background; anti-aliased edges count in count but not
// in exact.
Ink FindInk(const PixelSurface& s, uint16_t background, uint16_t colour)
{
    Ink ink;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            uint16_t p = s.GetPixel(x, y);
            if (p == background)
                continue;
            ++ink.count;
            ink.exact += p == colour;
            ink.box.left = std::min(ink.box.left, x);
            ink.box.top = std::min(ink.box.top, y);
            ink.box.right = std::max(ink.box.right, x + 1);
            ink.box.bottom = std::max(ink.box.bottom, y + 1);
        }
    return ink;
}

// A failed Create is recorded by EXPECT_TRUE but still returns null, so callers check the font
// before use.
std::unique_ptr<Font> MakeFont(int height, int weight)
{
    FontDesc desc;
    desc.height = height;
    desc.weight = weight;
    auto font = Font::Create(desc);
    EXPECT_TRUE(font);
    return font;
}

} // namespace

// A description with only height and weight resolves to the Liberation Sans files, bold by weight.
TEST(Font, ArialMapsToLiberationSansAtTheAskedCellHeight)
{
    auto bold = MakeFont(14, FW_BOLD);
    auto regular = MakeFont(20, FW_NORMAL);
    ASSERT_TRUE(bold && regular);
    EXPECT_NE(bold->File().find("LiberationSans-Bold.ttf"), std::string::npos);
    EXPECT_NE(regular->File().find("LiberationSans-Regular.ttf"), std::string::npos);
    // A positive height is the whole cell height, exactly.
    EXPECT_EQ(bold->Metrics().height, 14);
    EXPECT_EQ(regular->Metrics().height, 20);
    EXPECT_GT(bold->Metrics().ascent, bold->Metrics().descent);
    // A negative height is the character height, so its cell is taller.
    FontDesc em;
    em.height = -20;
    // The result is dereferenced unchecked, so a null font here ends the test.
    EXPECT_GT(Font::Create(em)->Metrics().height, 20);
}

// Once added, a font file is also found under the family name it declares, not only the name it
// was looked up by.
TEST(Font, AddedFileIsFoundByItsFamilyName)
{
    std::string serif = FindFontFile("Times New Roman", false, false);
    ASSERT_FALSE(serif.empty());
    EXPECT_TRUE(AddFontFile(serif));
    EXPECT_EQ(FindFontFile("Liberation Serif", false, false), serif);
    EXPECT_TRUE(RemoveFontFile(serif));
    // A path that does not exist is refused.
    EXPECT_FALSE(AddFontFile("no/such/font.ttf"));
}

TEST(DrawText, SingleLineVerticallyCentredInsideItsRectangleInTheTextColour)
{
    const COLORREF colour = 0x326418;
    // The value a fully covered glyph pixel takes on the surface.
    const uint16_t pixel = ColorRefTo565(colour);
    for (int height : {14, 20}) {
        PixelSurface s;
        ASSERT_TRUE(s.Create(200, 60));
        s.Fill(nullptr, kWhitePixel);
        DeviceContext dc(s);
        // Bold at 14 and regular at 20, the two fonts checked by the Font tests above.
        auto font = MakeFont(height, height == 14 ? FW_BOLD : FW_NORMAL);
        dc.SelectFont(font.get());
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(colour);
        // 160 by 40, so a centred cell of height h starts at 10 + (40 - h) / 2.
        RECT rect{20, 10, 180, 50};
        // DT_NOPREFIX and DT_NOCLIP leave the rectangle's own edges as the only bounds checked.
        dc.DrawText("Move Here", -1, &rect, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER);
        Ink ink = FindInk(s, kWhitePixel, pixel);
        ASSERT_GT(ink.count, 20) << height;
        EXPECT_GT(ink.exact, 5) << "fully covered pixels take the text colour, font " << height;
        // For 14 the cell runs from 23 to 37; for 20, from 20 to 40.
        int cellTop = 10 + (40 - height) / 2;
        EXPECT_GE(ink.box.left, 20);
        EXPECT_GE(ink.box.top, cellTop);
        EXPECT_LE(ink.box.bottom, cellTop + height);
        EXPECT_LE(ink.box.right, 180);
        // Centred: the ink sits in the middle of the rectangle, give or take the glyphs' own margins.
        EXPECT_NEAR((ink.box.top + ink.box.bottom) / 2.0, 30.0, height / 4.0);
        // What is drawn matches the extent.
        SIZE extent;
        ASSERT_TRUE(dc.GetTextExtentPoint32("Move Here", -1, &extent));
        // The extent's height is the cell height, the same as the font's asked height.
        EXPECT_EQ(extent.cy, height);
        // Ink may stop up to three pixels short of the advance or pass it by one, for glyph side
        // bearings.
        EXPECT_LE(ink.box.right - 20, extent.cx + 1);
        EXPECT_GE(ink.box.right - 20, extent.cx - 3);
    }
}

TEST(DrawText, AlignmentClippingAndBackground)
{
    auto font = MakeFont(16, FW_NORMAL);
    struct Case {
        unsigned format;
        RECT rect;
        bool opaque;
        // Bounds the ink must keep within.
        int expectLeft, expectRight; // -1: not checked
    } cases[] = {
        {DT_SINGLELINE | DT_CENTER, {0, 0, 200, 20}, false, -1, -1},
        {DT_SINGLELINE | DT_RIGHT, {0, 0, 200, 20}, false, -1, 200},
        {DT_SINGLELINE, {50, 0, 60, 20}, false, 50, 60}, // clipped to the rectangle
        {DT_SINGLELINE | DT_NOCLIP, {50, 0, 60, 20}, false, 50, -1},
        {DT_SINGLELINE, {10, 0, 200, 20}, true, 10, -1},
    };
    for (const Case& c : cases) {
        PixelSurface s;
        ASSERT_TRUE(s.Create(200, 20));
        s.Fill(nullptr, kWhitePixel);
        DeviceContext dc(s);
        dc.SelectFont(font.get());
        dc.SetBkMode(c.opaque ? OPAQUE : TRANSPARENT);
        dc.SetBkColor(RGB(0, 0, 255));
        dc.SetTextColor(RGB(0, 0, 0));
        RECT r = c.rect;
        dc.DrawText("Wide text", -1, &r, c.format);
        // Colour 0 is black in 5-6-5, the text colour set below.
        Ink ink = FindInk(s, kWhitePixel, 0);
        ASSERT_GT(ink.count, 0);
        SIZE extent;
        dc.GetTextExtentPoint32("Wide text", -1, &extent);
        if (c.format & DT_CENTER) {
            EXPECT_NEAR((ink.box.left + ink.box.right) / 2.0, 100.0, 3.0);
        }
        if (c.expectLeft >= 0) {
            EXPECT_GE(ink.box.left, c.expectLeft);
        }
        if (c.expectRight >= 0) {
            EXPECT_LE(ink.box.right, c.expectRight);
        }
        if ((c.format & DT_NOCLIP) && !c.opaque) {
            EXPECT_GT(ink.box.right, 60);
        }
        if (c.opaque) {
            EXPECT_EQ(s.GetPixel(10, 0), ColorRefTo565(RGB(0, 0, 255)));
            // The background covers the text's cell, extent.cx wide from x = 10, down to row 15 of
            // the 16-high font, and stops just past it.
            EXPECT_EQ(s.GetPixel(10 + extent.cx - 1, 15), ColorRefTo565(RGB(0, 0, 255)));
            EXPECT_EQ(s.GetPixel(10 + extent.cx + 1, 15), kWhitePixel);
        }
    }
}

// Text keeps inside the clip region as other drawing does: a region of two bands keeps the ink and the opaque
// background of a line unclipped by its rectangle (DT_NOCLIP) to those bands; TextOut's as well.
TEST(DrawText, KeepsInsideTheClipRegion)
{
    auto font = MakeFont(16, FW_NORMAL);
    Region bands;
    bands.AddRect(RECT{0, 0, 40, 20});
    bands.AddRect(RECT{80, 0, 120, 20});
    // 0 is transparent DrawText, 1 opaque DrawText, 2 TextOut.
    for (int draw = 0; draw < 3; ++draw) {
        SCOPED_TRACE(draw);
        PixelSurface s;
        ASSERT_TRUE(s.Create(200, 20));
        s.Fill(nullptr, kWhitePixel);
        DeviceContext dc(s);
        dc.SelectFont(font.get());
        dc.SetBkMode(draw == 1 ? OPAQUE : TRANSPARENT);
        dc.SetBkColor(RGB(0, 0, 255));
        dc.SetTextColor(RGB(0, 0, 0));
        dc.SelectClipRgn(&bands);
        // Only 10 wide and drawn with DT_NOCLIP, so the region alone limits the ink.
        RECT r{0, 0, 10, 20};
        if (draw == 2)
            dc.TextOut(0, 0, "Wide wide wide wide text", -1);
        else
            dc.DrawText("Wide wide wide wide text", -1, &r, DT_SINGLELINE | DT_NOCLIP);
        int inside = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 200; ++x) {
                if (s.GetPixel(x, y) == kWhitePixel)
                    continue;
                // Each inked or background pixel lies inside one of the two bands.
                ASSERT_TRUE(bands.Contains(x, y)) << x << "," << y;
                // Inside a band with x of 80 or more means the second band, from 80 to 120.
                inside += x >= 80;
            }
        EXPECT_GT(inside, 0) << "the second band holds ink";
    }
}

TEST(DrawText, WordBreakCalcRectAndPrefix)
{
    PixelSurface s;
    ASSERT_TRUE(s.Create(100, 100));
    DeviceContext dc(s);
    auto font = MakeFont(16, FW_NORMAL);
    dc.SelectFont(font.get());
    // 60 pixels is too narrow for the four words on one line.
    RECT r{0, 0, 60, 0};
    int h = dc.DrawText("one two three four", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    // At least two lines of 16, and always whole lines.
    EXPECT_GE(h, 32);
    EXPECT_EQ(h % 16, 0);
    EXPECT_EQ(r.bottom, h);
    EXPECT_LE(r.right, 60);
    RECT lines{0, 0, 100, 0};
    // Both "\n" and "\r\n" end a line: three lines of 16.
    EXPECT_EQ(dc.DrawText("a\nb\r\nc", -1, &lines, DT_CALCRECT), 48);
    // DT_SINGLELINE ignores the break: one line.
    EXPECT_EQ(dc.DrawText("a\nb", -1, &lines, DT_CALCRECT | DT_SINGLELINE), 16);
    SIZE plain;
    dc.GetTextExtentPoint32("File", -1, &plain);
    RECT pr{0, 0, 100, 0};
    dc.DrawText("&File", -1, &pr, DT_CALCRECT | DT_SINGLELINE);
    // The ampersand is a prefix marker and adds no width.
    EXPECT_EQ(pr.right, plain.cx);
    pr = RECT{0, 0, 100, 0};
    dc.DrawText("&File", -1, &pr, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // With DT_NOPREFIX the ampersand is measured as a character.
    EXPECT_GT(pr.right, plain.cx);
}

TEST(TextExtent, JustificationSpreadsPixelsOverBlanks)
{
    PixelSurface s;
    ASSERT_TRUE(s.Create(10, 10));
    DeviceContext dc(s);
    SIZE plain, justified, counted;
    dc.GetTextExtentPoint32("a b c", -1, &plain);
    // 11 extra pixels over the 2 blanks of "a b c".
    dc.SetTextJustification(11, 2);
    dc.GetTextExtentPoint32("a b c", -1, &justified);
    // The whole string gets all 11 extra pixels.
    EXPECT_EQ(justified.cx, plain.cx + 11);
    // Only "a b" is measured, with one blank.
    dc.GetTextExtentPoint32("a b c", 3, &counted);
    EXPECT_LT(counted.cx, justified.cx);
    // Zero switches justification off again.
    dc.SetTextJustification(0, 0);
    dc.GetTextExtentPoint32("a b c", -1, &justified);
    EXPECT_EQ(justified.cx, plain.cx);
}

TEST(DeviceContext, PixelsAndAlphaBlend)
{
    PixelSurface a, b;
    ASSERT_TRUE(a.Create(4, 4));
    ASSERT_TRUE(b.Create(4, 4));
    DeviceContext dcA(a), dcB(b);
    EXPECT_EQ(dcA.SetPixel(1, 1, 0xFF00FF), 0xFF00FFu);
    // Magenta as 5-6-5: 0xF800 red plus 0x1F blue.
    EXPECT_EQ(a.GetPixel(1, 1), 0xF81F);
    // Full channels read back as 255, so the pixel returns its exact colour.
    EXPECT_EQ(dcA.GetPixel(1, 1), 0xFF00FFu);
    // x = 4 is one past the width of 4.
    EXPECT_EQ(dcA.SetPixel(4, 0, 0), CLR_INVALID);
    EXPECT_EQ(dcA.GetPixel(-1, 0), CLR_INVALID);
    dcB.FillSolidRect(RECT{0, 0, 4, 4}, RGB(255, 255, 255));
    // 255 * 50 / 100 is 127: white over black at about half.
    EXPECT_TRUE(AlphaBlend(dcA, 0, 0, 2, 2, dcB, 0, 0, 2, 2, 255 * 50 / 100));
    EXPECT_NEAR(GetGValue(dcA.GetPixel(0, 0)), 127, 6);
    // Outside the 2 by 2 blended area the pixel keeps its zero.
    EXPECT_EQ(dcA.GetPixel(3, 3), 0u);
    // Refused when the source is 3 by 2 and the destination 2 by 2.
    EXPECT_FALSE(AlphaBlend(dcA, 0, 0, 2, 2, dcB, 0, 0, 3, 2, 128));
}

TEST(DrawText, RectanglesAtTheIntLimitsDrawNothingAndDoNotOverflow)
{
    auto font = MakeFont(14, FW_NORMAL);
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    // Rectangles whose sizes or centres overflow an int if worked out directly.
    const RECT rects[] = {
        {big, big, big, big}, {small, small, big, big}, {big - 4, 10, small, 50}, {0, small, 10, big}};
    for (const RECT& r : rects) {
        for (unsigned format : {DT_SINGLELINE | DT_VCENTER | DT_CENTER, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT,
                                unsigned{DT_WORDBREAK}, DT_CALCRECT | DT_WORDBREAK}) {
            PixelSurface s;
            ASSERT_TRUE(s.Create(40, 20));
            s.Fill(nullptr, kWhitePixel);
            DeviceContext dc(s);
            dc.SelectFont(font.get());
            RECT rect = r;
            dc.DrawText("Far away words", -1, &rect, format);
            // Only rectangles starting right of the 40-wide surface must leave no ink; the rest
            // must just return.
            if (!(format & DT_CALCRECT) && r.left >= 40) {
                EXPECT_EQ(FindInk(s, kWhitePixel, 0).count, 0);
            }
        }
    }
}

// Text drawn over text in other colours, on a background plain on the left and of many pixel values on the right,
// blends each glyph pixel as a lone blend would: blends worked out once are kept only for their colour and pixel.
TEST(TextBlend, GlyphPixelsBlendAsAloneWhateverCameBefore)
{
    auto font = MakeFont(16, FW_BOLD);
    ASSERT_TRUE(font);
    const auto background = [](int x, int y) {
        // Plain grey left of x = 45; to the right a value from x and y that changes nearly every
        // pixel.
        return x < 45 ? uint16_t{0x7BEF} : static_cast<uint16_t>(x * 733 + y * 9001);
    };
    PixelSurface drawn, expected;
    ASSERT_TRUE(drawn.Create(90, 30) && expected.Create(90, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 90; ++x) {
            drawn.SetPixel(x, y, background(x, y));
            expected.SetPixel(x, y, background(x, y));
        }
    // One blend: the pixel widened to 8 bits a channel, mixed by coverage with rounding, cut back to 5-6-5.
    const auto blend = [](uint16_t pixel, COLORREF colour, int a) {
        if (a >= 255)
            return ColorRefTo565(colour);
        const COLORREF d = Rgb565ToColorRef(pixel);
        const auto mix = [a](int c, int p) { return (c * a + p * (255 - a) + 127) / 255; };
        return ColorRefTo565(RGB(mix(GetRValue(colour), GetRValue(d)), mix(GetGValue(colour), GetGValue(d)),
                                 mix(GetBValue(colour), GetBValue(d))));
    };
    // The first string stays on the plain part, so the next, in another colour, meets the pixels it blended.
    struct Pass {
        COLORREF colour;
        int x, y;
        std::string text;
    };
    // The later passes overlap the first and each other in other colours.
    const Pass passes[] = {{RGB(200, 30, 30), 2, 2, "Wage"},
                           {RGB(20, 40, 220), 4, 4, "Wage Wage Wage"},
                           {RGB(200, 30, 30), 1, 7, "Wage Wage Wage"}};
    DeviceContext dc(drawn);
    dc.SelectFont(font.get());
    dc.SetBkMode(TRANSPARENT);
    for (const Pass& p : passes) {
        dc.SetTextColor(p.colour);
        ASSERT_TRUE(dc.TextOut(p.x, p.y, p.text.c_str(), -1));
        // The pen moves by each glyph's advance from the start x.
        int pen = p.x;
        for (unsigned char ch : p.text) {
            Font::Glyph g;
            if (font->RenderGlyph(ch, g))
                for (int gy = 0; gy < g.rows; ++gy)
                    for (int gx = 0; gx < g.width; ++gx) {
                        // The glyph's top row sits g.top above the baseline, which is ascent below
                        // y.
                        const int x = pen + g.left + gx, y = p.y + font->Metrics().ascent - g.top + gy;
                        // Coverage 0 to 255; 0 leaves the pixel, 255 takes the exact colour.
                        const int a = g.coverage[gy * g.width + gx];
                        // Clips to the 90 by 30 surface as the drawing does.
                        if (a && x >= 0 && x < 90 && y >= 0 && y < 30)
                            expected.SetPixel(x, y, blend(expected.GetPixel(x, y), p.colour, a));
                    }
            pen += g.advance;
        }
    }
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 90; ++x) {
            // Each pixel must equal a single blend of its current value, whatever was blended
            // there before.
            ASSERT_EQ(drawn.GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
            inked += drawn.GetPixel(x, y) != background(x, y);
        }
    // Enough pixels changed to show the passes drew.
    EXPECT_GT(inked, 300);
}
