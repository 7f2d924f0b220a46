// Tests of DIB memory blocks: copy out, read back by the block's own layout, and refusal of broken blocks.
#include "imagelib/Raster.h"
#include "RasterTestUtil.h"

#include <gtest/gtest.h>

using namespace rastertest;

TEST(RasterHandle, RoundTripAtEveryDepth)
{
    // Width 11 makes every depth pad its rows: rows of 2, 6, 11 and 33 bytes grow to 4, 8, 12 and
    // 36.
    for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
        CRaster img = MakePattern(11, 4, bpp);
        img.SetXDPI(72);
        RasterDibBlock block = img.CopyToHandle();
        ASSERT_EQ(block.size(), img.GetSize());
        CRaster back;
        ASSERT_TRUE(back.CreateFromHANDLE(block)) << bpp;
        EXPECT_EQ(back.GetBpp(), bpp);
        EXPECT_EQ(ComparePixels(back, img), "") << bpp;
        EXPECT_EQ(back.GetXDPI(), 72);
        // A raster built from a block carries no file format, so its type reads 0.
        EXPECT_EQ(back.GetType(), 0u);
    }
    CRaster empty;
    // An image with no pixels yields an empty block.
    EXPECT_TRUE(empty.CopyToHandle().empty());
}

TEST(RasterHandle, ThirtyTwoBitsWithoutBitFieldsReadsNoMasks)
{
    Bytes b;
    InfoHeader(b, 2, 1, 32, 0);
    b.raw({1, 2, 3, 0xFF, 4, 5, 6, 0xFF});
    CRaster img;
    ASSERT_TRUE(img.CreateFromHANDLE(b.v));
    // Without bit fields a 32-bit block loads as 24 bits, and each pixel's fourth byte is dropped.
    // Bytes stay in blue, green, red order, so pixel 1 (4, 5, 6) has red 6.
    EXPECT_EQ(img.GetBpp(), 24);
    EXPECT_EQ(img.GetPixelColor(0, 0).rgbBlue, 1);
    EXPECT_EQ(img.GetPixelColor(1, 0).rgbRed, 6);

    // With bit fields the masks follow a 40-byte header, or sit inside a longer one.
    Bytes f;
    InfoHeader(f, 1, 1, 32, 3);
    // These masks put red in the lowest byte, so the bytes 10, 20, 30 read as red 10 and blue 30,
    // the reverse of the default order.
    f.u32(0x000000FF).u32(0x0000FF00).u32(0x00FF0000).raw({10, 20, 30, 0});
    ASSERT_TRUE(img.CreateFromHANDLE(f.v));
    EXPECT_EQ(img.GetPixelColor(0, 0).rgbRed, 10);
    EXPECT_EQ(img.GetPixelColor(0, 0).rgbBlue, 30);
    Bytes v5;
    InfoHeader(v5, 1, 1, 16, 3, 0, 0, 124);
    // The masks sit at byte 40 of the 124-byte header, so 72 filler bytes reach its end. The
    // 16-bit pixel 0x001F fills the five-bit blue field, which reads as 31 × 8 = 248.
    v5.u32(0xF800).u32(0x07E0).u32(0x001F).fill(124 - 52, 0).u16(0x001F).u16(0);
    ASSERT_TRUE(img.CreateFromHANDLE(v5.v));
    EXPECT_EQ(img.GetPixelColor(0, 0).rgbBlue, 248);
    EXPECT_EQ(img.GetPixelColor(0, 0).rgbRed, 0);
}

TEST(RasterHandle, OldHeaderRunsAndTopDown)
{
    Bytes core;
    // A 12-byte core header has 16-bit width and height and a palette of three-byte entries; entry
    // 3 here is blue 3, green 252, red 7.
    core.u32(12).u16(2).u16(1).u16(1).u16(8);
    for (int i = 0; i < 256; ++i)
        core.u8(i).u8(255 - i).u8(7);
    core.raw({3, 200, 0, 0});
    CRaster img;
    ASSERT_TRUE(img.CreateFromHANDLE(core.v));
    EXPECT_EQ(img.GetPixelIndex(1, 0), 200);
    EXPECT_EQ(img.GetPaletteColor(3).rgbGreen, 252);

    Bytes rle;
    InfoHeader(rle, 4, 2, 8, 1, 0, 2);
    rle.u32(0).u32(0x00FFFFFF);
    // The run of 9 of index 1 fills row 0 and stops at its 4 pixels. Then 0,0 ends the row, 2,1
    // sets two pixels of row 1, and 0,1 ends the picture.
    rle.raw({9, 1, 0, 0, 2, 1, 0, 1}); // a run past the row is clipped
    ASSERT_TRUE(img.CreateFromHANDLE(rle.v));
    EXPECT_EQ(img.GetPixelIndex(3, 0), 1);
    EXPECT_EQ(img.GetPixelIndex(1, 1), 1);
    EXPECT_EQ(img.GetPixelIndex(2, 1), 0);

    Bytes top;
    // A negative height stores rows top down, so the first stored row (value 1) becomes row 1 and
    // the second becomes row 0. Each 3-byte pixel row is padded to 4 bytes.
    InfoHeader(top, 1, -2, 24, 0);
    top.raw({1, 1, 1, 0, 2, 2, 2, 0});
    ASSERT_TRUE(img.CreateFromHANDLE(top.v));
    EXPECT_EQ(img.GetPixelColor(0, 1).rgbRed, 1);
    EXPECT_EQ(img.GetPixelColor(0, 0).rgbRed, 2);
}

TEST(RasterHandle, BrokenBlocksAreRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        const char* text;
    };
    // Builds a header of the given shape followed by the given count of zero bytes, with palette
    // and pixel bytes counted together.
    auto header = [](int32_t w, int32_t h, uint16_t bits, uint32_t comp, size_t pixels, uint32_t clr = 0) {
        Bytes b;
        InfoHeader(b, w, h, bits, comp, 0, clr);
        b.fill(pixels, 0);
        return b.v;
    };
    // Each block is wrong by a little: 4 × 4 at 24 bits needs 48 pixel bytes, not 47, and an 8-bit
    // table needs 256 × 4 bytes. Bit fields need 12 mask bytes before the pixels. The run-length
    // cases hold the table and then either no runs or only 16 bytes of them.
    std::vector<Case> cases = {
        {"empty", {}, ""},
        {"short header", {40, 0, 0, 0, 1, 0}, ""},
        {"rows missing", header(4, 4, 24, 0, 47), ""},
        {"palette missing", header(4, 1, 8, 0, 100), ""},
        {"zero width", header(0, 1, 24, 0, 4), ""},
        {"bit count 2", header(4, 1, 2, 0, 64), ""},
        {"masks missing", header(1, 1, 32, 3, 4), ""},
        {"huge", header(65535, 65535, 24, 0, 0), ""},
        {"compression 4", header(1, 1, 8, 4, 1024), "compression type not supported"},
        {"compression 1 at 24 bits", header(1, 1, 24, 1, 4), "unknown compression"},
        {"runs with no bytes", header(4, 4, 8, 1, 1024), "DIB holds no pixel data"},
        {"runs that cannot fill it", header(30000, 30000, 8, 1, 1024 + 16), "DIB picture too large for its image data"},
    };
    for (const Case& c : cases) {
        CRaster img;
        EXPECT_FALSE(img.CreateFromHANDLE(c.block)) << c.name;
        // An empty text means only the refusal is checked, not its message.
        if (*c.text) {
            EXPECT_STREQ(img.GetLastError(), c.text) << c.name;
        }
        // A refused block must leave the raster invalid.
        EXPECT_FALSE(img.IsValid()) << c.name;
    }
}

TEST(RasterHandle, ResolutionExtremesSaturate)
{
    // Pixels per metre from a block become dots per inch and back without leaving the int range.
    struct Case {
        int32_t pels;
        int32_t dpi;
        int32_t pelsAfter;
    } cases[] = {
        {INT32_MAX, 54546085, INT32_MAX},
        {2147483000, 54546068, 2147482992},
        {3780, 96, 3780},
        {40, 1, 39},
        {1, 96, 3780},
        {0, 96, 3780},
        {INT32_MIN, 96, 3780},
    };
    // Dots per inch are pixels per metre × 0.0254, rounded: 3780 gives 96 and INT32_MAX gives
    // 54546085. A value that rounds to 0 dpi, like 1, falls back to 96 dpi and 3780, as do 0 and
    // INT32_MIN. On the way back, 54546085 / 0.0254 exceeds INT32_MAX and saturates, and 1 dpi
    // gives 39.
    for (const Case& c : cases) {
        Bytes b;
        InfoHeader(b, 1, 1, 24, 0);
        b.raw({1, 2, 3, 0});
        // Bytes 24 and 28 of the info header hold the horizontal and vertical pixels per metre.
        rasterbytes::Put32(&b.v[24], static_cast<uint32_t>(c.pels));
        rasterbytes::Put32(&b.v[28], static_cast<uint32_t>(c.pels));
        CRaster img;
        ASSERT_TRUE(img.CreateFromHANDLE(b.v)) << c.pels;
        EXPECT_EQ(img.GetXDPI(), c.dpi) << c.pels;
        EXPECT_EQ(img.GetYDPI(), c.dpi) << c.pels;
        EXPECT_EQ(img.GetHeader().biXPelsPerMeter, c.pelsAfter) << c.pels;
        EXPECT_EQ(img.GetHeader().biYPelsPerMeter, c.pelsAfter) << c.pels;
    }
    CRaster img;
    // Setting the dpi keeps INT32_MAX as given, while the pixels per metre clamp to INT32_MAX.
    // 54546084 dpi converts to 2147483622, just inside the range.
    img.SetXDPI(INT32_MAX);
    EXPECT_EQ(img.GetXDPI(), INT32_MAX);
    EXPECT_EQ(img.GetHeader().biXPelsPerMeter, INT32_MAX);
    img.SetYDPI(54546084);
    EXPECT_EQ(img.GetHeader().biYPelsPerMeter, 2147483622);
}
