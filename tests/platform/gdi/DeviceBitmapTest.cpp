// Tests of device bitmaps: packing at every depth, DIB reads and writes across depths, surface exchange.
#include "platform/gdi/DeviceBitmap.h"

#include <gtest/gtest.h>

using namespace platform::gdi;

namespace {

// Asymmetric in x and y so row-order and packing mistakes show.
COLORREF DevicePattern(int x, int y)
{
    // Red rises with both x and y, green falls with y alone and blue mixes them by XOR, so swapped
    // coordinates or flipped rows give other colours.
    return RGB(x * 37 + y, 255 - y * 41, (x * 11) ^ (y * 90));
}

// The palette given to Create at palette depths; index 5, RGB(200, 100, 50), is the entry checked
// after widening 4-bit indices.
std::vector<COLORREF> EightColours()
{
    return {RGB(0, 0, 0),    RGB(255, 0, 0),    RGB(0, 255, 0),     RGB(0, 0, 255),
            RGB(10, 20, 30), RGB(200, 100, 50), RGB(255, 255, 255), RGB(1, 2, 3)};
}

} // namespace

TEST(DeviceBitmap, EveryDepthRoundTripsThroughItsOwnDib)
{
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        DeviceBitmap b;
        ASSERT_TRUE(b.Create(7, 3, bits, EightColours()));
        // Keeps each raw value in range for the depth: 24 bits at 24 and 32, 16 bits at 16, and at
        // 1, 4 and 8 bits the cap of 3 keeps indices inside the eight-entry palette, e.g. 4 bits
        // gives (1 << 3) - 1 = 7.
        const uint32_t mask = bits >= 24 ? 0xFFFFFFu : bits == 16 ? 0xFFFFu : (1u << std::min(bits, 3)) - 1;
        // At 4 bits, pixel (1, 0) gets 0x10305 & 7 = 5.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                b.SetRaw(x, y, static_cast<uint32_t>(x * 0x10305 + y * 0x7001 + x * y) & mask);
        std::vector<uint8_t> dib;
        std::vector<COLORREF> table;
        ASSERT_TRUE(b.GetDIBits(bits, dib, &table));
        EXPECT_EQ(dib.size(), DibRowBytes(7, bits) * 3);
        DeviceBitmap c;
        ASSERT_TRUE(c.Create(7, 3, bits, EightColours()));
        // Same palette as b, so the indices and colour table written back name the same colours.
        ASSERT_TRUE(c.SetDIBits(bits, dib.data(), dib.size(), table));
        std::vector<uint8_t> again;
        ASSERT_TRUE(c.GetDIBits(bits, again, nullptr));
        EXPECT_EQ(again, dib);
        if (bits == 16)
            continue; // 16-bit DIBs are 5-5-5: the bitmap's low green bit is not carried
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) {
                ASSERT_EQ(c.GetRaw(x, y), b.GetRaw(x, y)) << x << "," << y;
                ASSERT_EQ(c.GetPixel(x, y), b.GetPixel(x, y));
            }
    }
}

TEST(DeviceBitmap, DibRowsAreBottomUpAndPackedHighBitsFirst)
{
    DeviceBitmap b;
    ASSERT_TRUE(b.Create(10, 2, 1));
    b.SetRaw(0, 0, 1);
    b.SetRaw(9, 0, 1);
    b.SetRaw(1, 1, 1);
    std::vector<uint8_t> dib;
    ASSERT_TRUE(b.GetDIBits(1, dib, nullptr));
    // Ten 1-bit pixels take two bytes, padded to four, so two rows take eight.
    ASSERT_EQ(dib.size(), 8u);
    // Bottom row (y = 1) first.
    EXPECT_EQ(dib[0], 0x40);
    // Pixel x = 1 of the bottom row is the second-highest bit of byte 0, hence 0x40 there and
    // nothing in byte 1.
    EXPECT_EQ(dib[1], 0x00);
    // Row y = 0 starts at byte 4: x = 0 is its top bit, 0x80, and x = 9 is the second bit of the
    // next byte, 0x40.
    EXPECT_EQ(dib[4], 0x80);
    EXPECT_EQ(dib[5], 0x40);

    DeviceBitmap c;
    ASSERT_TRUE(c.Create(2, 2, 24));
    c.SetPixel(0, 0, RGB(1, 2, 3));
    c.SetPixel(1, 1, RGB(4, 5, 6));
    ASSERT_TRUE(c.GetDIBits(32, dib, nullptr));
    // At 32 bits each pixel is blue, green, red, then a zero byte, bottom row first; untouched
    // pixels read as zero.
    EXPECT_EQ(dib, (std::vector<uint8_t>{0, 0, 0, 0, 6, 5, 4, 0, 3, 2, 1, 0, 0, 0, 0, 0}));
}

TEST(DeviceBitmap, ConversionToTrueColourGivesExactColours)
{
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        std::vector<COLORREF> pal;
        // Entry i is the pattern at (i % 16, i / 16), so every colour drawn on the 16 by 9 bitmap
        // is in the 8-bit palette.
        for (int i = 0; i < 256; ++i)
            pal.push_back(DevicePattern(i % 16, i / 16));
        DeviceBitmap b;
        ASSERT_TRUE(b.Create(16, 9, bits, pal));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 16; ++x)
                b.SetPixel(x, y, DevicePattern(x, y));
        std::vector<uint8_t> dib;
        ASSERT_TRUE(b.GetDIBits(24, dib, nullptr));
        const size_t pitch = DibRowBytes(16, 24);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 16; ++x) {
                // Bottom-up rows put y at row 8 - y, three bytes a pixel, blue first.
                const uint8_t* p = dib.data() + (8 - y) * pitch + 3 * x;
                // A 16-bit bitmap stores 5-6-5, so the expected colour is the pattern quantised
                // through that format and back.
                COLORREF want = bits == 16 ? platform::Rgb565ToColorRef(platform::ColorRefTo565(DevicePattern(x, y)))
                                           : DevicePattern(x, y);
                ASSERT_EQ(RGB(p[2], p[1], p[0]), want) << x << "," << y;
            }
    }
}

TEST(DeviceBitmap, PaletteDepthsKeepIndicesUpwardAndMapToStandardTablesDownward)
{
    DeviceBitmap b;
    ASSERT_TRUE(b.Create(4, 1, 4, EightColours()));
    for (int x = 0; x < 4; ++x)
        b.SetRaw(x, 0, static_cast<uint32_t>(x + 4));
    std::vector<uint8_t> dib;
    std::vector<COLORREF> table;
    ASSERT_TRUE(b.GetDIBits(8, dib, &table));
    // Widening keeps each index, so pixel 1 still holds 5 and entry 5 still holds the bitmap's
    // colour.
    ASSERT_EQ(table.size(), 256u);
    EXPECT_EQ(table[5], RGB(200, 100, 50));
    EXPECT_EQ(dib[1], 5);

    DeviceBitmap t;
    ASSERT_TRUE(t.Create(2, 1, 24));
    t.SetPixel(0, 0, RGB(250, 250, 240));
    t.SetPixel(1, 0, RGB(20, 10, 0));
    ASSERT_TRUE(t.GetDIBits(1, dib, &table));
    EXPECT_EQ(table, StandardPalette(1));
    // The near-white pixel at x = 0 sets the top bit; the dark one leaves its bit clear.
    EXPECT_EQ(dib[0], 0x80);
}

TEST(DeviceBitmap, SurfacesConvertBothWays)
{
    platform::PixelSurface s;
    ASSERT_TRUE(s.Create(3, 2));
    for (int i = 0; i < 6; ++i)
        s.Data()[i] = static_cast<uint16_t>(0x1234 * (i + 1));
    DeviceBitmap b;
    ASSERT_TRUE(b.FromSurface(s));
    EXPECT_EQ(b.BitCount(), 16);
    platform::PixelSurface back;
    ASSERT_TRUE(b.ToSurface(back));
    EXPECT_TRUE(std::equal(s.Data(), s.Data() + 6, back.Data()));

    DeviceBitmap t;
    ASSERT_TRUE(t.Create(1, 1, 32));
    t.SetPixel(0, 0, RGB(255, 0, 255));
    ASSERT_TRUE(t.ToSurface(back));
    // Full red and blue in 5-6-5: 31 << 11 is 0xF800, plus 31 for blue.
    EXPECT_EQ(back.GetPixel(0, 0), 0xF81F);
}

TEST(DeviceBitmap, RefusesBadDepthsSizesAndShortBuffers)
{
    DeviceBitmap b;
    // Zero width, negative height, depths 2 and 12, and a 20000-pixel row at 24 bits are each
    // refused.
    for (auto [w, h, bits] : {std::tuple{0, 1, 8}, {1, -1, 8}, {4, 4, 2}, {4, 4, 12}, {20000, 1, 24}})
        EXPECT_FALSE(b.Create(w, h, bits)) << w << "x" << h << "@" << bits;
    // No Create succeeded, so there is nothing for GetDIBits to read.
    EXPECT_TRUE(b.Empty());
    std::vector<uint8_t> dib;
    EXPECT_FALSE(b.GetDIBits(24, dib, nullptr));

    ASSERT_TRUE(b.Create(5, 5, 24));
    b.SetPixel(2, 2, RGB(9, 9, 9));
    std::string why;
    EXPECT_FALSE(b.GetDIBits(2, dib, nullptr, &why));
    EXPECT_FALSE(why.empty());
    // One byte short of five padded 24-bit rows.
    std::vector<uint8_t> shortBuf(DibRowBytes(5, 24) * 5 - 1, 0xFF);
    EXPECT_FALSE(b.SetDIBits(24, shortBuf.data(), shortBuf.size(), {}, &why));
    // The refused SetDIBits left the pixels as they were.
    EXPECT_EQ(b.GetPixel(2, 2), RGB(9, 9, 9));
    // x = 5 is one past the width.
    EXPECT_EQ(b.GetPixel(5, 0), CLR_INVALID);
}
