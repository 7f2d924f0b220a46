// Tests of the TGA codec: written bytes, run-length packets across rows, origins, pixel and colour-map encodings,
// failures, and ImageMagick, netpbm and stb_image.
#include "CodecTestUtil.h"
#include "imagelib/RasterTGA.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace rastertest;

namespace {

// Builds the 18-byte TGA header in its field order: identifier length, map type, image type, first
// map index, map length, entry size, x and y origin, width, height, depth and descriptor. The
// first map index and both origins are always written as 0, so a test that needs another first
// index patches the bytes afterwards.
std::vector<uint8_t> Header(uint8_t type, uint16_t w, uint16_t h, uint8_t depth, uint8_t desc = 0, uint8_t cmapType = 0,
                            uint16_t cmapLength = 0, uint8_t entrySize = 0, uint8_t idLength = 0)
{
    Bytes b;
    // These fields come to 16 bytes; with depth and descriptor below, the header is
    // 1+1+1+2+2+1+2+2+2+2+1+1 = 18 bytes, the offset the tests add before pixel data.
    b.u8(idLength).u8(cmapType).u8(type).u16(0).u16(cmapLength).u8(entrySize).u16(0).u16(0).u16(w).u16(h);
    b.u8(depth).u8(desc);
    return b.v;
}

// Takes the first vector by value so it can be appended to and returned, which lets calls nest as
// Cat(Cat(header, map), pixels).
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Colour of the image at (x, row from the top) as red, green, blue and alpha (255 without alpha).
std::vector<int> At(CRaster& img, int x, int fromTop)
{
    // The raster's rows count from the bottom, so a row counted from the top is flipped: with
    // height 2, fromTop 0 is row 1.
    int y = static_cast<int>(img.GetHeight()) - 1 - fromTop;
    RGBQUAD c = img.GetPixelColor(x, y, false);
    // Without an alpha plane the fourth value is 255, which is what expectations use for every
    // depth but 32.
    return {c.rgbRed, c.rgbGreen, c.rgbBlue, img.AlphaIsValid() ? img.AlphaGet(x, y) : 255};
}

// A picture as red, green, blue and alpha, top row first: rows of noise (raw packets longer than what is left of a
// row), flat rows (runs across row ends), a run ending inside the next row, short stretches.
std::vector<std::array<uint8_t, 4>> Picture(int w, int h)
{
    std::vector<std::array<uint8_t, 4>> px;
    // From row 16 on, red steps every 7 of x + 3y and blue every 7 columns, so colours hold for
    // short stretches that shift from row to row; the uint8_t casts wrap the larger products.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The multiply and xor mix x and y so neighbours almost never repeat; after the shift
            // by 7 only 25 bits remain, so a noise pixel's fourth channel is 0 or 1.
            const uint32_t noise = static_cast<uint32_t>(x * 2654435761u ^ y * 40503u) >> 7;
            // Rows 0 to 9 and row 15 from column 50 are noise, tested before the flat branch so
            // that row 15 splits. At width 131 the flat colour runs from row 10 to column 49 of
            // row 15, 5 × 131 + 50 = 705 pixels, which Packed cuts into five 128-pixel runs and
            // one of 65 ending inside a row.
            if (y < 10 || (y == 15 && x >= 50))
                px.push_back({uint8_t(noise), uint8_t(noise >> 8), uint8_t(noise >> 16), uint8_t(noise >> 24)});
            else if (y < 16)
                px.push_back({200, 16, 64, 77});
            else
                px.push_back({uint8_t((x + 3 * y) / 7 * 40), uint8_t(y * 9), uint8_t(x / 7 * 30), uint8_t(x / 7)});
        }
    return px;
}

// The stored bytes of one pixel at a depth (8: its index, the picture's red; 16: five bits a channel).
std::vector<uint8_t> Stored(const std::array<uint8_t, 4>& p, int depth)
{
    // At 8 bits the red byte serves as both the map index and the grey level, which is why mapped
    // and grey expectations come from p[0] alone.
    if (depth == 8)
        return {p[0]};
    if (depth == 16) {
        // Packs blue in bits 0-4, green in 5-9 and red in 10-14, keeping each channel's top five
        // bits; {200, 16, 64} gives 25 << 10 | 2 << 5 | 8 = 0x6448, stored low byte first as 0x48,
        // 0x64.
        const uint32_t v = (p[2] >> 3) | (p[1] >> 3) << 5 | (p[0] >> 3) << 10;
        return {uint8_t(v), uint8_t(v >> 8)};
    }
    // Other depths store blue, green, red, alpha; resizing to 3 bytes at 24 bits drops the alpha.
    std::vector<uint8_t> out = {p[2], p[1], p[0], p[3]};
    out.resize(depth / 8);
    return out;
}

// Run-length packets over the whole stream of stored pixels, not row by row: runs of two or more repeats,
// everything else in raw packets, at most 128 pixels each.
std::vector<uint8_t> Packed(const std::vector<std::vector<uint8_t>>& px)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < px.size();) {
        size_t n = 1;
        // Counts the following pixels equal to px[i], capped at 128 because a packet's low seven
        // bits hold the count minus one.
        while (i + n < px.size() && n < 128 && px[i + n] == px[i])
            ++n;
        // Two or more repeats become a run packet: top bit set, count minus one below, then the
        // pixel once.
        if (n > 1) {
            out.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
            out.insert(out.end(), px[i].begin(), px[i].end());
        } else {
            // A raw packet grows while the next pixel differs from the one after it, so it stops
            // just before a pair that can start a run; the stream's last pixel joins when the cap
            // allows. For A B C C this writes raw A B (0x01), then a run 0x81 C.
            while (i + n < px.size() && n < 128 && (i + n + 1 == px.size() || px[i + n] != px[i + n + 1]))
                ++n;
            out.push_back(static_cast<uint8_t>(n - 1));
            for (size_t k = i; k < i + n; ++k)
                out.insert(out.end(), px[k].begin(), px[k].end());
        }
        // i runs over the whole stream, so packets carry on over row ends as the decoder must
        // accept.
        i += n;
    }
    return out;
}

} // namespace

TEST(RasterTGA, EveryDepthOriginAndPacketing)
{
    // Each depth, mapped and grey at 8 bits, raw and run-length, stored from each corner, with a 3-byte identifier so
    // that pixels straddle the reader's buffer; rows padded in memory (131 wide) and not (128); read from memory and
    // from a file.
    const int h = 67;
    // The map is stored blue, green, red, so entry i reads back as red i, green 255 − i and blue i
    // × 7 wrapped to a byte, as the mapped expectation below assumes.
    std::vector<uint8_t> map;
    for (int i = 0; i < 256; ++i)
        map.insert(map.end(), {uint8_t(i * 7), uint8_t(255 - i), uint8_t(i)});
    const std::string path = Temp("every.tga");
    // Each width runs 5 depth choices × 4 descriptors × 2 packings = 40 files, each decoded twice.
    for (int w : {131, 128}) {
        const std::vector<std::array<uint8_t, 4>> pic = Picture(w, h);
        for (auto [depth, grey] : {std::pair{32, false}, {24, false}, {16, false}, {8, false}, {8, true}})
            for (uint8_t desc : {0x00, 0x10, 0x20, 0x30})
                for (bool rle : {false, true}) {
                    // Holds the stored pixels in file order: file row n, then column k.
                    std::vector<std::vector<uint8_t>> stored;
                    for (int n = 0; n < h; ++n)
                        for (int k = 0; k < w; ++k) {
                            // Descriptor bit 0x20 puts the first stored row at the top and bit
                            // 0x10 stores each row right to left; with 0x30, file row 0 column 0
                            // is the picture's top row at column w − 1.
                            const int top = (desc & 0x20) ? n : h - 1 - n, x = (desc & 0x10) ? w - 1 - k : k;
                            stored.push_back(Stored(pic[static_cast<size_t>(top) * w + x], depth));
                        }
                    // 8 bits without grey means a colour-mapped file.
                    const bool mapped = depth == 8 && !grey;
                    // Image types 1, 2 and 3 are mapped, true colour and grey; adding 8 gives
                    // their run-length forms 9, 10 and 11.
                    const uint8_t type = static_cast<uint8_t>((grey ? 3 : mapped ? 1 : 2) + (rle ? 8 : 0));
                    // The last argument 3 is the identifier length, so the three bytes of "id!"
                    // follow the header and shift the map and pixels by three.
                    std::vector<uint8_t> file = Header(type, static_cast<uint16_t>(w), h, static_cast<uint8_t>(depth),
                                                       desc, mapped, mapped ? 256 : 0, mapped ? 24 : 0, 3);
                    file.insert(file.end(), {'i', 'd', '!'});
                    // The colour map sits between the identifier and the pixels.
                    if (mapped)
                        file = Cat(file, map);
                    if (rle) {
                        // One packet stream over all rows, so packets straddle row ends, including
                        // the 705-pixel flat stretch at width 131.
                        file = Cat(file, Packed(stored));
                    } else {
                        for (const std::vector<uint8_t>& p : stored)
                            file.insert(file.end(), p.begin(), p.end());
                    }
                    WriteBytes(path, file);
                    // Each file is read from memory and through Load from the temporary file, and
                    // both readings must match the picture.
                    CRaster fromMemory, fromFile;
                    const std::string name = std::to_string(w) + " wide, " + std::to_string(depth) + " bits" +
                                             (grey ? " grey" : "") + ", descriptor " + std::to_string(desc) +
                                             (rle ? ", run-length" : ", raw");
                    ASSERT_TRUE(DecodeAs(fromMemory, file, RASTER_FORMAT_TGA))
                        << name << ": " << fromMemory.GetLastError();
                    ASSERT_TRUE(fromFile.Load(path.c_str(), RASTER_FORMAT_TGA))
                        << name << ": " << fromFile.GetLastError();
                    for (CRaster* img : {&fromMemory, &fromFile}) {
                        // Only 32-bit files carry alpha; 24, 16 and 8 bits give no alpha plane.
                        ASSERT_EQ(img->AlphaIsValid(), depth == 32) << name;
                        int wrong = 0;
                        for (int top = 0; top < h; ++top)
                            for (int x = 0; x < w; ++x) {
                                const std::array<uint8_t, 4>& p = pic[static_cast<size_t>(top) * w + x];
                                // The default expectation is the picture's colour, with its alpha
                                // only at 32 bits.
                                std::vector<int> want = {p[0], p[1], p[2], depth == 32 ? p[3] : 255};
                                // At 16 bits each channel keeps its top five bits and comes back
                                // shifted left by three, hence the 0xF8 mask: 63 reads as 56, 200
                                // as 200.
                                if (depth == 16)
                                    want = {p[0] & 0xF8, p[1] & 0xF8, p[2] & 0xF8, 255};
                                else if (grey)
                                    want = {p[0], p[0], p[0], 255};
                                else if (mapped)
                                    want = {p[0], 255 - p[0], p[0] * 7 & 0xFF, 255};
                                // Only an image's first wrong pixel is reported with its position;
                                // the total is checked once below, so a broken decode does not
                                // flood the output.
                                if (At(*img, x, top) != want && wrong++ == 0)
                                    ADD_FAILURE() << name << (img == &fromFile ? " from a file" : "") << ": pixel " << x
                                                  << "," << top << " from the top";
                            }
                        EXPECT_EQ(wrong, 0) << name;
                    }
                }
    }
    // All 80 files share one temporary path, removed once at the end.
    std::remove(path.c_str());
}

TEST(RasterTGA, WrittenBytes)
{
    // 2 × 2 at 24 bits: 18 + 12 bytes, rows from the bottom without padding.
    CRaster img(2, 2, 24, RASTER_FORMAT_BMP);
    // RGBQUAD lists blue, green, red, so {1, 2, 3, 0} is stored as bytes 1, 2, 3; pixel (0, 0) is
    // bottom-left and comes first because descriptor 0 means bottom-up rows.
    img.SetPixelColor(0, 0, RGBQUAD{1, 2, 3, 0});
    img.SetPixelColor(1, 0, RGBQUAD{4, 5, 6, 0});
    img.SetPixelColor(0, 1, RGBQUAD{7, 8, 9, 0});
    img.SetPixelColor(1, 1, RGBQUAD{10, 11, 12, 0});
    std::vector<uint8_t> f = EncodeAs(img, RASTER_FORMAT_TGA);
    // Type 2 at 24 bits with descriptor 0: true colour, bottom-up, no map, no identifier.
    EXPECT_EQ(f, Cat(Header(2, 2, 2, 24), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_EQ(f.size(), 30u);

    // 8 bits: the 256-entry map as blue, green, red, then one byte per pixel.
    CRaster pal(3, 2, 8, RASTER_FORMAT_BMP);
    pal.SetPaletteColor(4, 40, 50, 60);
    pal.SetPixelIndex(2, 1, 4);
    f = EncodeAs(pal, RASTER_FORMAT_TGA);
    // Header, 256 map entries of 3 bytes, then 3 × 2 one-byte pixels without padding: 18 + 768 + 6
    // = 792.
    ASSERT_EQ(f.size(), 18u + 768 + 6);
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 18), Header(1, 3, 2, 8, 0, 1, 256, 24));
    // Entry 4 starts at 18 + 4 × 3 = 30 and holds 60, 50, 40, the colour set as 40, 50, 60 written
    // blue first.
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 18 + 12, f.begin() + 18 + 15), (std::vector<uint8_t>{60, 50, 40}));
    // Pixel (2, 1) is the rightmost of the top row, which a bottom-up file writes last.
    EXPECT_EQ(f.back(), 4);

    // 24 bits with alpha: 32-bit pixels, alpha scaled by the image's maximum.
    CRaster rgba(1, 1, 24, RASTER_FORMAT_BMP);
    rgba.SetPixelColor(0, 0, RGBQUAD{1, 2, 3, 0});
    rgba.AlphaCreate();
    rgba.AlphaSetMax(128);
    f = EncodeAs(rgba, RASTER_FORMAT_TGA);
    // The expected header keeps descriptor 0 even at 32 bits, and the alpha byte 128 follows blue,
    // green, red.
    EXPECT_EQ(f, Cat(Header(2, 1, 1, 32), {1, 2, 3, 128}));
}

TEST(RasterTGA, RoundTripAndRefusedDepths)
{
    for (uint32_t bpp : {8u, 24u, 32u}) {
        // 32 is tested as a 24-bit pattern with an alpha plane, which the writer stores as 32-bit
        // pixels.
        CRaster img = MakePattern(13, 7, bpp == 32 ? 24 : bpp);
        if (bpp == 32) {
            img.AlphaCreate();
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 13; ++x)
                    img.AlphaSet(x, y, static_cast<uint8_t>(x * 19 + y * 3));
        }
        CRaster back;
        // The type-0 chain finds the file too.
        ASSERT_TRUE(DecodeAs(back, EncodeAs(img, RASTER_FORMAT_TGA), RASTER_FORMAT_UNKNOWN)) << back.GetLastError();
        // Detection by content also records TGA as the raster's type.
        EXPECT_EQ(back.GetType(), RASTER_FORMAT_TGA);
        EXPECT_EQ(ComparePixels(back, img), "") << bpp;
        ASSERT_EQ(back.AlphaIsValid(), bpp == 32);
        if (bpp == 32) {
            EXPECT_EQ(back.AlphaGet(12, 6), img.AlphaGet(12, 6));
            EXPECT_EQ(back.AlphaGet(3, 1), img.AlphaGet(3, 1));
        }
    }
    // 1 and 4 bits are refused: encoding yields no bytes and the error names the accepted depths.
    for (uint32_t bpp : {1u, 4u}) {
        CRaster img(4, 4, bpp, RASTER_FORMAT_BMP);
        EXPECT_TRUE(EncodeAs(img, RASTER_FORMAT_TGA).empty());
        EXPECT_STREQ(img.GetLastError(), "Bit depth must be 8 or 24");
    }
    CRaster img = MakePattern(40, 30, 24);
    // The encoded file would be 18 + 40 × 30 × 3 = 3618 bytes; with either limit the encode must
    // fail with the same text.
    for (int limit : {10, 300}) {
        CLimitedFile out(limit);
        EXPECT_FALSE(img.Encode(&out, RASTER_FORMAT_TGA));
        EXPECT_STREQ(img.GetLastError(), "write error");
    }
}

TEST(RasterTGA, PacketsCrossRows)
{
    // Width 4, three rows from the bottom: raw A B C, raw D | E F, run of 5 G (2 + 3 columns), raw H.
    const std::vector<uint8_t> data = {0x02, 1, 1, 1, 2, 2, 2,    3, 3, 3, 0x02, 4, 4, 4,
                                       5,    5, 5, 6, 6, 6, 0x84, 7, 7, 7, 0x00, 8, 8, 8};
    CRaster img;
    // Type 10 is run-length true colour; with descriptor 0, y = 0 below is the bottom row, the
    // first in the data.
    ASSERT_TRUE(DecodeAs(img, Cat(Header(10, 4, 3, 24), data), RASTER_FORMAT_TGA)) << img.GetLastError();
    // The run of five 7s fills columns 2 and 3 of row 1 and columns 0 to 2 of row 2, so a run must
    // carry on into the next row rather than stop at the row end.
    const int want[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 7}, {7, 7, 7, 8}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(img.GetPixelColor(x, y).rgbRed, want[y][x]) << x << "," << y;

    // The stream stands right after the pixels: a second picture follows.
    std::vector<uint8_t> two = Cat(Header(10, 4, 3, 24), data);
    two = Cat(two, Cat(Header(2, 1, 1, 24), {9, 9, 9}));
    CRasterMemFile stream(two.data(), static_cast<uint32_t>(two.size()));
    CRaster first, second;
    ASSERT_TRUE(first.Decode(&stream, RASTER_FORMAT_TGA));
    // After the first picture the stream stands at 18 + 28 = 46, right after its last packet with
    // nothing read ahead, so the second header is read from there.
    EXPECT_EQ(stream.Tell(), static_cast<int32_t>(18 + data.size()));
    ASSERT_TRUE(second.Decode(&stream, RASTER_FORMAT_TGA)) << second.GetLastError();
    EXPECT_EQ(second.GetPixelColor(0, 0).rgbRed, 9);

    // A last packet cut mid-row leaves the rest of that row as created.
    CRaster cut;
    // Two rows of 4: the run of five fills row 0 and column 0 of row 1, then a raw packet of two
    // brings only one pixel. The data reaches the last row and the decode is expected to succeed,
    // unlike "raw packet ends early" in FailureTexts, which stops in the first of two rows.
    ASSERT_TRUE(DecodeAs(cut, Cat(Header(10, 4, 2, 24), {0x84, 9, 9, 9, 0x01, 5, 5, 5}), RASTER_FORMAT_TGA));
    EXPECT_EQ(cut.GetPixelColor(0, 1).rgbRed, 9);
    EXPECT_EQ(cut.GetPixelColor(1, 1).rgbRed, 5);
    // Column 2 of the top row was never delivered and keeps the created value 0.
    EXPECT_EQ(cut.GetPixelColor(2, 1).rgbRed, 0);
}

TEST(RasterTGA, EveryOriginReadsTheSamePicture)
{
    // A 3 × 2 picture with alpha, stored from each corner, raw and in one-row raw packets.
    auto px = [](int x, int top) {
        // Gives a pixel's stored bytes, blue, green, red, alpha, different for each (x, top) so a
        // misplaced pixel shows.
        return std::vector<uint8_t>{uint8_t(x), uint8_t(top), uint8_t(x * 10 + top), uint8_t(200 + x)};
    };
    for (uint8_t desc : {0x00, 0x10, 0x20, 0x30}) {
        for (bool rle : {false, true}) {
            std::vector<uint8_t> f = Header(rle ? 10 : 2, 3, 2, 32, desc);
            for (int n = 0; n < 2; ++n) {
                // With bit 0x20 file row n is picture row n from the top, otherwise from the
                // bottom.
                int top = (desc & 0x20) ? n : 1 - n;
                // Packet byte 2 opens a raw packet of three pixels, one packet per row.
                if (rle)
                    f.push_back(2);
                for (int k = 0; k < 3; ++k) {
                    std::vector<uint8_t> p = px((desc & 0x10) ? 2 - k : k, top);
                    f.insert(f.end(), p.begin(), p.end());
                }
            }
            CRaster img;
            ASSERT_TRUE(DecodeAs(img, f, RASTER_FORMAT_TGA)) << img.GetLastError();
            for (int top = 0; top < 2; ++top)
                for (int x = 0; x < 3; ++x) {
                    std::vector<uint8_t> p = px(x, top);
                    // Bytes are stored blue, green, red, alpha, so the expected colour reverses
                    // the first three.
                    EXPECT_EQ(At(img, x, top), (std::vector<int>{p[2], p[1], p[0], p[3]}))
                        << int(desc) << " " << rle << " " << x << "," << top;
                }
        }
    }
}

TEST(RasterTGA, PixelAndColourMapEncodings)
{
    // 16-bit 0x7FFF is 248 in every channel; 15 bits read the same way.
    for (uint8_t depth : {15, 16}) {
        CRaster img;
        // Bytes 0xFF, 0x7F are 0x7FFF, all three fields 31, and 31 << 3 = 248. Bytes 0x1F, 0x80
        // are 0x801F: blue 31 with the top bit set, which gives no alpha plane, as the fourth
        // value 255 shows.
        ASSERT_TRUE(DecodeAs(img, Cat(Header(2, 2, 1, depth), {0xFF, 0x7F, 0x1F, 0x80}), RASTER_FORMAT_TGA));
        EXPECT_EQ(At(img, 0, 0), (std::vector<int>{248, 248, 248, 255}));
        EXPECT_EQ(At(img, 1, 0), (std::vector<int>{0, 0, 248, 255}));
    }
    // Colour-map entries are read by their size; 32-bit entries carry their alpha.
    struct Case {
        uint8_t entrySize;
        std::vector<uint8_t> entries;
        // Expected alpha of map entries 0 and 1; 255 unless entries are 32 bits.
        int alpha0, alpha1;
    } cases[] = {
        {16, {0x00, 0x00, 0x00, 0x7C}, 255, 255},
        {15, {0x00, 0x00, 0x00, 0xFC}, 255, 255},
        {24, {0, 0, 0, 0, 0, 248}, 255, 255},
        {32, {0, 0, 0, 9, 0, 0, 248, 200}, 9, 200},
    };
    // In each size entry 1 is pure red: 0x7C00 at 16 bits, 0xFC00 at 15 bits with its top bit
    // ignored, bytes 0, 0, 248 at 24 bits and 0, 0, 248, 200 at 32 bits.
    for (const Case& c : cases) {
        CRaster img;
        // Two pixels with indices 1 then 0 follow the two-entry map, so pixel 0 is red and pixel 1
        // black.
        std::vector<uint8_t> f = Cat(Cat(Header(1, 2, 1, 8, 0, 1, 2, c.entrySize), c.entries), {1, 0});
        ASSERT_TRUE(DecodeAs(img, f, RASTER_FORMAT_TGA)) << img.GetLastError();
        EXPECT_EQ(At(img, 0, 0), (std::vector<int>{248, 0, 0, c.alpha1})) << int(c.entrySize);
        EXPECT_EQ(At(img, 1, 0), (std::vector<int>{0, 0, 0, c.alpha0})) << int(c.entrySize);
    }
    // Grey pictures get the grey palette; an identifier is skipped.
    CRaster grey;
    // Type 3 grey with identifier length 3: "abc" is skipped and 7, 200 are the two grey levels.
    ASSERT_TRUE(DecodeAs(grey, Cat(Header(3, 2, 1, 8, 0, 0, 0, 0, 3), {'a', 'b', 'c', 7, 200}), RASTER_FORMAT_TGA));
    EXPECT_EQ(At(grey, 1, 0), (std::vector<int>{200, 200, 200, 255}));
}

TEST(RasterTGA, ColourMapStartsAtItsFirstIndex)
{
    // A 12 x 6 picture whose map holds entries 39-46, raw and run-length; the tools read it, stb_image refuses it.
    const bool magick = HaveTool("/usr/bin/convert"), netpbm = HaveTool("/usr/bin/tgatoppm");
    if (!magick && !netpbm)
        GTEST_SKIP() << "neither netpbm nor ImageMagick installed";
    std::vector<uint8_t> map;
    for (uint8_t i = 0; i < 8; ++i)
        map.insert(map.end(),
                   {static_cast<uint8_t>(i * 30), static_cast<uint8_t>(255 - i * 20), static_cast<uint8_t>(i * 9)});
    std::vector<uint8_t> raw, rle;
    for (uint32_t i = 0; i < 72; ++i)
        raw.push_back(static_cast<uint8_t>(39 + (i * 5 + i / 12) % 8));
    for (uint32_t i = 0; i < 72; i += 8)
        rle.insert(rle.end(), {0x83, static_cast<uint8_t>(39 + i % 8), 0x03, 40, 41, 42, 39});
    for (const auto& [type, pixels] : {std::pair{uint8_t{1}, raw}, std::pair{uint8_t{9}, rle}}) {
        // Descriptor 0x20 stores rows from the top; 8 map entries of 24 bits.
        std::vector<uint8_t> head = Header(type, 12, 6, 8, 0x20, 1, 8, 24);
        // Byte 3 is the low byte of the first map index, so index 39 names the map's first entry
        // and 46 its last; indexing the map from 0 would run past its eight entries.
        head[3] = 39;
        std::vector<uint8_t> file = Cat(Cat(head, map), pixels);
        CRaster img;
        ASSERT_TRUE(DecodeAs(img, file, RASTER_FORMAT_TGA)) << img.GetLastError();
        std::string tga = Temp("first.tga"), ppm = Temp("first.ppm");
        WriteBytes(tga, file);
        std::vector<std::string> cmds;
        if (magick)
            cmds.push_back("/usr/bin/convert tga:" + tga + " -auto-orient -depth 8 ppm:" + ppm);
        if (netpbm)
            cmds.push_back("/usr/bin/tgatoppm " + tga + " > " + ppm);
        for (const std::string& cmd : cmds) {
            ASSERT_TRUE(RunTool(cmd)) << cmd;
            Rgb ref;
            ASSERT_TRUE(ParsePpm(ReadBytes(ppm), ref)) << cmd;
            // Our decode of the same file must match each tool's reading.
            EXPECT_EQ(Compare(img, ref), "") << cmd;
        }
        std::remove(tga.c_str());
        std::remove(ppm.c_str());
    }
}

TEST(RasterTGA, ColourMapAlphaIsKept)
{
    // A 4 x 2 picture over a 32-bit map (blue, green, red, alpha), raw from the bottom and run-length from the top
    // with a run across the rows; ImageMagick keeps the map's alpha too.
    const uint8_t alpha[4] = {0, 255, 128, 7};
    std::vector<uint8_t> map;
    for (uint8_t i = 0; i < 4; ++i)
        map.insert(map.end(), {static_cast<uint8_t>(i * 40), static_cast<uint8_t>(255 - i * 30),
                               static_cast<uint8_t>(i * 9), alpha[i]});
    const uint8_t picture[2][4] = {{0, 0, 1, 3}, {3, 3, 3, 2}}; // top row first
    // Bottom-up storage: the picture's bottom row first, then its top row.
    const std::vector<uint8_t> raw = {3, 3, 3, 2, 0, 0, 1, 3};
    // Top-first packets: two 0s, one 1, then a run of four 3s that ends the top row and starts the
    // bottom one, then 2.
    const std::vector<uint8_t> rle = {0x81, 0, 0x00, 1, 0x83, 3, 0x00, 2};
    const bool magick = HaveTool("/usr/bin/convert");
    for (const auto& [type, desc, pixels] :
         {std::tuple{uint8_t{1}, uint8_t{0x00}, raw}, std::tuple{uint8_t{9}, uint8_t{0x28}, rle}}) {
        // Descriptor 0x28 is top-first (0x20) with 8 in the low four bits, the alpha bit count; 4
        // map entries of 32 bits.
        const std::vector<uint8_t> file = Cat(Cat(Header(type, 4, 2, 8, desc, 1, 4, 32), map), pixels);
        CRaster img;
        ASSERT_TRUE(DecodeAs(img, file, RASTER_FORMAT_TGA)) << img.GetLastError();
        // Over a 32-bit map the 8-bit picture gets an alpha plane, filled from each entry's fourth
        // byte.
        ASSERT_TRUE(img.AlphaIsValid()) << int(type);
        for (int top = 0; top < 2; ++top)
            for (int x = 0; x < 4; ++x) {
                const int i = picture[top][x];
                // Entry i is stored as blue i × 40, green 255 − i × 30, red i × 9 and its alpha,
                // so red and blue swap in the expectation.
                EXPECT_EQ(At(img, x, top), (std::vector<int>{i * 9, 255 - i * 30, i * 40, alpha[i]}))
                    << int(type) << " " << x << "," << top;
            }
        // Without ImageMagick only our own reading is checked.
        if (!magick)
            continue;
        const std::string tga = Temp("map32.tga"), pam = Temp("map32.pam");
        WriteBytes(tga, file);
        ASSERT_TRUE(RunTool("/usr/bin/convert tga:" + tga + " -auto-orient -depth 8 pam:" + pam));
        Rgba ref;
        ASSERT_TRUE(ParsePam(ReadBytes(pam), ref));
        ASSERT_EQ(ref.w, 4);
        for (int top = 0; top < 2; ++top)
            for (int x = 0; x < 4; ++x) {
                const uint8_t* p = ref.at(x, top);
                // ImageMagick's PAM gives red, green, blue, alpha with the top row first, the
                // order At returns.
                EXPECT_EQ(At(img, x, top), std::vector<int>(p, p + 4)) << "ImageMagick " << x << "," << top;
            }
        std::remove(tga.c_str());
        std::remove(pam.c_str());
    }
}

TEST(RasterTGA, FailureTexts)
{
    // Header cases cover a header under 18 bytes, unknown types, impossible depths and sizes, 300
    // entries for one-byte indices, mapped or grey at other depths and 8-bit map entries; the rest
    // have data ending before the last row (2 × 3 at 24 bits needs 18 bytes, 12 given), a map cut
    // (768 needed, 760 given), an identifier cut, sizes far past the data and raw packets cut
    // inside a pixel.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* text;
    } cases[] = {
        {"short header", std::vector<uint8_t>(17, 2), "Not a TGA"},
        {"type 32", Header(32, 2, 2, 24), "Unknown TGA image type"},
        {"type 0", Header(0, 2, 2, 24), "Unknown TGA image type"},
        {"depth 12", Header(2, 2, 2, 12), "bad TGA header"},
        {"depth 0", Header(2, 2, 2, 0), "bad TGA header"},
        {"width 0", Header(2, 0, 2, 24), "bad TGA header"},
        {"height 0", Header(2, 2, 0, 24), "bad TGA header"},
        {"map of 300", Header(1, 2, 2, 8, 0, 1, 300, 24), "bad TGA header"},
        {"mapped at 16 bits", Header(1, 2, 2, 16, 0, 1, 2, 24), "bad TGA header"},
        {"grey at 24 bits", Header(11, 2, 2, 24), "bad TGA header"},
        {"true colour at 8 bits", Header(2, 2, 2, 8), "bad TGA header"},
        {"map entries of 8 bits", Header(1, 2, 2, 8, 0, 1, 2, 8), "bad TGA header"},
        {"mapped without a map", Cat(Header(1, 2, 2, 8), {0, 1, 1, 0}),
         "Corrupt TGA: colour-mapped picture without a colour map"},
        {"run-length mapped with an empty map", Cat(Header(9, 2, 2, 8, 0, 1, 0, 24), {0x83, 1}),
         "Corrupt TGA: colour-mapped picture without a colour map"},
        {"ends before the last row", Cat(Header(2, 2, 3, 24), std::vector<uint8_t>(12, 1)), "corrupted TGA"},
        {"raw packet ends early", Cat(Header(10, 2, 2, 24), {0x03, 1, 1, 1, 2, 2, 2}), "corrupted TGA"},
        {"map cut", Cat(Header(1, 1, 1, 8, 0, 1, 256, 24), std::vector<uint8_t>(760, 1)), "corrupted TGA"},
        {"identifier cut", Cat(Header(3, 1, 1, 8, 0, 0, 0, 0, 200), {1, 2}), "corrupted TGA"},
        {"size past the data", Cat(Header(2, 65535, 65535, 32), {1, 2, 3, 4}), "corrupted TGA"},
        {"run-length size past the data", Cat(Header(10, 65535, 400, 24), {0xFF, 1, 2, 3}), "corrupted TGA"},
        {"32-bit raw packet cut inside a pixel",
         Cat(Cat(Header(10, 20, 3, 32), {0x93}), std::vector<uint8_t>(80 + 3, 1)), "corrupted TGA"},
        {"16-bit raw packet cut inside a pixel",
         Cat(Cat(Header(10, 20, 3, 16), {0x93}), std::vector<uint8_t>(40 + 1, 1)), "corrupted TGA"},
    };
    // Each case must fail with its exact text and leave the raster invalid; the 65535-sized cases
    // are expected to fail as corrupted data rather than on memory.
    for (const Case& c : cases) {
        CRaster img;
        EXPECT_FALSE(DecodeAs(img, c.bytes, RASTER_FORMAT_TGA)) << c.name;
        EXPECT_STREQ(img.GetLastError(), c.text) << c.name;
        EXPECT_FALSE(img.IsValid()) << c.name;
    }
    // A 32-bit file cut inside its last row: the pixels that came with their alpha, the rest as created.
    std::vector<uint8_t> cut = Header(2, 40, 2, 32);
    for (int i = 0; i < 40 + 21; ++i)
        cut.insert(cut.end(), {uint8_t(i), 2, 3, uint8_t(100 + i)});
    cut.insert(cut.end(), {9, 9});
    CRaster partial;
    ASSERT_TRUE(DecodeAs(partial, cut, RASTER_FORMAT_TGA)) << partial.GetLastError();
    // Top row, column 20 is pixel 40 + 20 = 60: red 3, green 2, blue 60, alpha 160.
    EXPECT_EQ(At(partial, 20, 0), (std::vector<int>{3, 2, 60, 160}));
    // Column 21 has only two of its four bytes, so it keeps colour 0 and alpha 255, as created.
    EXPECT_EQ(At(partial, 21, 0), (std::vector<int>{0, 0, 0, 255}));

    // Past the memory cap.
    const uint64_t cap = CRaster::GetMaxMemory();
    // 1000 bytes lies far below the 100 × 100 × 3 = 30000 bytes of pixels, so the decode is
    // refused with the cap's name.
    CRaster::SetMaxMemory(1000);
    CRaster img;
    EXPECT_FALSE(DecodeAs(img, Cat(Header(2, 100, 100, 24), std::vector<uint8_t>(30000, 1)), RASTER_FORMAT_TGA));
    EXPECT_STREQ(img.GetLastError(), "RASTER_MAX_MEMORY exceeded");
    // The cap is a static setting, restored here for later tests; the checks above use EXPECT, so
    // this line is always reached.
    CRaster::SetMaxMemory(cap);
}

namespace {

// A memory stream that cannot tell its size, as a pipe: nothing is refused before the rows are read.
class CUnsizedFile : public CRasterMemFile {
public:
    using CRasterMemFile::CRasterMemFile;
    // With no size, a header cannot be checked against the data length before reading; reads and
    // seeks are the memory stream's own.
    int32_t Size() override { return -1; }
};

// While it lives, a block the allocator hands out holds 0x5A bytes rather than zeros or an earlier picture: glibc
// fills larger blocks itself, and a small one comes back as the last one of its size freed (the address sanitizer
// fills every block anyway).
class CDirtyHeap {
public:
#ifdef __GLIBC__
    CDirtyHeap()
    {
        // With M_PERTURB, glibc fills each block malloc hands out, calloc aside, with the
        // complement of 0xA5, which is 0x5A, and fills freed blocks with 0xA5.
        mallopt(M_PERTURB, 0xA5);
    }
    ~CDirtyHeap()
    {
        // Turns the filling off again so later tests see the normal allocator.
        mallopt(M_PERTURB, 0);
    }
#endif
    // Makes the next block of `bytes` a dirty one.
    void Before(size_t bytes)
    {
        s_block = std::malloc(bytes);
        std::memset(s_block, 0x5A, bytes);
        // Freed at once: only the bytes left in the block matter.
        std::free(s_block);
    }

private:
    // The volatile pointer keeps the malloc, fill and free from being dropped as having no effect.
    static inline void* volatile s_block;
};

} // namespace

TEST(RasterTGA, ShortFileLeavesNoStrayBytes)
{
    // A 5 x 4 picture cut short, or cancelled: the pixels that came are read, every other byte of the picture (row
    // padding and palette too) is 0, whatever the memory held before. Read from a stream that tells its size, where it
    // is read in place and cuts before the last row of raw pixels are refused at once, and from one that does not.
    CDirtyHeap dirty;
    const uint32_t w = 5, h = 4;
    std::vector<uint8_t> grey, rgb, five;
    // Pixel i (1 to 20) is grey i, or blue i, green i + 100, red i + 200, or the 16-bit bytes i ×
    // 9 and i; no byte is 0, so a 0 in the result marks a byte never read.
    for (uint8_t i = 1; i <= w * h; ++i) {
        grey.push_back(i);
        rgb.insert(rgb.end(), {i, uint8_t(i + 100), uint8_t(i + 200)});
        five.insert(five.end(), {uint8_t(i * 9), uint8_t(i)});
    }
    // Run of 7 nines, raw packet of 6, run of 7 44s, 20 pixels. Cut after 7 bytes, the raw packet
    // has given 4 of its 6, 11 pixels; after 10 the last run lacks its value, 13 pixels.
    const std::vector<uint8_t> greyPackets = {0x86, 9, 0x05, 1, 2, 3, 4, 5, 6, 0x86, 44};
    // Raw packet of 6 pixels (18 bytes), then a run of 14 of blue 20, green 30, red 40; 13 kept
    // bytes are the packet byte and 4 pixels.
    const std::vector<uint8_t> rgbPackets = {0x05, 1,  2,  3,  4,  5,  6,  7,    8,  9,  10, 11,
                                             12,   13, 14, 15, 16, 17, 18, 0x8D, 20, 30, 40};
    struct Case {
        const char* name;
        uint8_t type, depth, desc;
        std::vector<uint8_t> pixels;
        size_t kept;        // bytes of `pixels` in the file
        uint32_t delivered; // pixels they hold, in file order
        bool decodes, cancel;
    } cases[] = {
        {"grey from the bottom, cut in row 2", 3, 8, 0x00, grey, 13, 13, false, false},
        {"grey from the top, cut in row 2", 3, 8, 0x20, grey, 13, 13, false, false},
        {"grey cut in the last row", 3, 8, 0x00, grey, 17, 17, true, false},
        {"run-length grey from the top, raw packet cut", 11, 8, 0x20, greyPackets, 7, 11, false, false},
        {"run-length grey, run without its value", 11, 8, 0x00, greyPackets, 10, 13, false, false},
        {"24 bits from the bottom, cut in row 1", 2, 24, 0x00, rgb, 21, 7, false, false},
        {"run-length 24 bits, raw packet cut", 10, 24, 0x20, rgbPackets, 13, 4, false, false},
        {"16 bits from the top, cut in row 1", 2, 16, 0x20, five, 18, 9, false, false},
        {"grey cancelled", 3, 8, 0x00, grey, 20, 0, false, true},
    };
    // Only "grey cut in the last row" decodes: its 17 bytes reach row 3 of 0-3, while the others
    // stop in an earlier row or are cancelled.
    for (const Case& c : cases) {
        const std::vector<uint8_t> head = Header(c.type, w, h, c.depth, c.desc);
        // cut keeps the 18-byte header and the first `kept` bytes of pixel data.
        std::vector<uint8_t> full = Cat(head, c.pixels), cut(full.begin(), full.begin() + 18 + c.kept);
        CRasterTGA whole;
        CRasterMemFile wholeFile(full.data(), static_cast<uint32_t>(full.size()));
        // The complete file gives the reference bytes a delivered byte must equal.
        ASSERT_TRUE(whole.Decode(&wholeFile)) << c.name << ": " << whole.GetLastError();
        for (bool sized : {true, false}) {
            CRasterMemFile memFile(cut.data(), static_cast<uint32_t>(cut.size()));
            CUnsizedFile unsizedFile(cut.data(), static_cast<uint32_t>(cut.size()));
            const std::string name = std::string(c.name) + (sized ? "" : ", size unknown");
            CRasterTGA part;
            // A non-zero escape set before decoding cancels it, so even with all 20 grey bytes
            // present nothing is delivered.
            part.SetEscape(c.cancel ? 1 : 0);
            // Dirties a block of 40 bytes plus 4 per palette entry plus the padded rows, sizes
            // taken from the complete decode, so the decoder's allocation of that size is expected
            // to start full of 0x5A.
            dirty.Before(40 + whole.GetNumColors() * 4 + static_cast<size_t>(whole.GetEffWidth()) * h);
            EXPECT_EQ(part.Decode(sized ? static_cast<CRasterFile*>(&memFile) : &unsizedFile), c.decodes) << name;
            // A failed decode may leave no picture only from a stream that tells its size, where a
            // cut before the last row is refused at once; from the unsized stream the rows are
            // read and the picture stays.
            if (!part.IsValid()) {
                EXPECT_TRUE(sized && !c.decodes) << name;
                continue;
            }
            // The grey palette leaves each entry's fourth byte as created.
            for (uint32_t i = 0; i < part.GetNumColors(); ++i)
                EXPECT_EQ(part.GetPaletteColor(static_cast<uint8_t>(i)).rgbReserved, 0) << name << ": entry " << i;
            // Bytes per pixel as the raster holds them.
            const uint32_t held = part.GetBpp() / 8;
            for (uint32_t row = 0; row < h; ++row) {
                // Memory rows count from the bottom; with descriptor 0x20 memory row r holds file
                // row h − 1 − r, so first is the file-order number of that row's first pixel.
                const uint32_t first = ((c.desc & 0x20) ? h - 1 - row : row) * w;
                for (uint32_t k = 0; k < part.GetEffWidth(); ++k) {
                    // A byte is picture data if it lies before w × held, the rest being padding,
                    // and its pixel is among the first c.delivered in file order; for "24 bits
                    // from the bottom, cut in row 1" (7 pixels) row 0 has all 15 data bytes and
                    // row 1 only its first 6.
                    const bool read = k < w * held && first + k / held < c.delivered;
                    // Every other byte must be 0, never 0x5A.
                    EXPECT_EQ(part.GetBits(row)[k], read ? whole.GetBits(row)[k] : 0)
                        << name << ": byte " << k << " of row " << row;
                }
            }
        }
    }
}

TEST(RasterTGA, ToolsWriteWeRead)
{
    const bool netpbm = HaveTool("/usr/bin/ppmtotga");
    const bool magick = HaveTool("/usr/bin/convert");
    if (!netpbm && !magick)
        GTEST_SKIP() << "neither netpbm nor ImageMagick installed";
    // The netpbm five-bit case needs tgatoppm and pnmdepth to build its reference.
    const bool netpbmBack = HaveTool("/usr/bin/tgatoppm") && HaveTool("/usr/bin/pnmdepth");
    const Rgb colours = MapPicture(37, 11, 20), grey = Grey(37, 11);
    struct Case {
        bool magickTool;
        std::string args;
        Rgb picture;
        // Set where the file holds five bits a channel, so the picture cannot come back exactly.
        bool fiveBits;
    } cases[] = {
        // ImageMagick stores rows top first whatever its header says: flipped first, its file is a true
        // bottom-up one.
        {true, "-flip", colours, false},
        {true, "-flip -compress RLE", colours, false},
        {true, "-orient TopLeft", colours, false},
        {true, "-orient TopLeft -compress RLE", colours, false},
        {true, "-flip -depth 5", colours, true},
        {true, "-orient TopLeft -depth 5 -compress RLE", colours, true},
        {true, "-flip -type Palette", colours, false},
        {true, "-orient TopLeft -type Palette -compress RLE", colours, false},
        {true, "-flip -type Grayscale -compress RLE", grey, false},
        {true, "-orient TopLeft -type Grayscale", grey, false},
        {false, "-rgb -norle", colours, false},
        {false, "-rgb", colours, false},
        {false, "-cmap -norle", colours, false},
        {false, "-cmap", colours, false},
        {false, "-cmap16", colours, true},
        {false, "-mono -norle", grey, false},
        {false, "-mono", grey, false},
    };
    for (const Case& c : cases) {
        // Cases whose tools are missing are skipped one by one, not the whole test.
        if ((c.magickTool && !magick) || (!c.magickTool && !netpbm) || (c.fiveBits && !c.magickTool && !netpbmBack))
            continue;
        std::string ppm = Temp("in.ppm"), tga = Temp("tool.tga");
        WriteBytes(ppm, MakePpm(c.picture));
        std::string cmd = c.magickTool ? "/usr/bin/convert " + ppm + " " + c.args + " tga:" + tga
                                       : "/usr/bin/ppmtotga " + c.args + " " + ppm + " > " + tga;
        ASSERT_TRUE(RunTool(cmd)) << cmd;
        CRaster img;
        ASSERT_TRUE(img.Load(tga.c_str(), RASTER_FORMAT_TGA)) << cmd << ": " << img.GetLastError();
        if (!c.fiveBits) {
            EXPECT_EQ(Compare(img, c.picture), "") << cmd;
        } else {
            // Five-bit channels: the tool's own reading, scaled back to 5 bits, is what we read.
            std::string back = Temp("back.ppm");
            ASSERT_TRUE(RunTool(c.magickTool ? "/usr/bin/convert tga:" + tga + " -auto-orient -depth 8 ppm:" + back
                                             : "/usr/bin/tgatoppm " + tga + " | /usr/bin/pnmdepth 255 > " + back));
            Rgb ref;
            ASSERT_TRUE(ParsePpm(ReadBytes(back), ref)) << cmd;
            for (uint8_t& v : ref.px)
                v = static_cast<uint8_t>((v * 31 + 127) / 255 << 3);
            EXPECT_EQ(Compare(img, ref), "") << cmd;
            std::remove(back.c_str());
        }
        std::remove(ppm.c_str());
        std::remove(tga.c_str());
    }
    // Alpha, raw and run-length, from each vertical origin.
    if (magick) {
        Rgba pic;
        pic.w = 9;
        pic.h = 5;
        // Pixels 0 to 44 get red i / 3 × 5, green 200 − i / 3, blue i × 3 and alpha i / 2 × 11 +
        // 1, so alpha runs from 1 to 243 and is never 0.
        for (int i = 0; i < pic.w * pic.h; ++i)
            for (uint8_t v : {uint8_t(i / 3 * 5), uint8_t(200 - i / 3), uint8_t(i * 3), uint8_t(i / 2 * 11 + 1)})
                pic.px.push_back(v);
        std::string pam = Temp("in.pam"), tga = Temp("alpha.tga");
        WriteBytes(pam, MakePam(pic));
        // Two bottom-up files, raw and run-length, and one top-first run-length file.
        for (std::string args : {"-flip", "-flip -compress RLE", "-orient TopLeft -compress RLE"}) {
            ASSERT_TRUE(RunTool("/usr/bin/convert " + pam + " " + args + " tga:" + tga));
            CRaster img;
            ASSERT_TRUE(img.Load(tga.c_str(), RASTER_FORMAT_TGA)) << img.GetLastError();
            ASSERT_TRUE(img.AlphaIsValid()) << args;
            for (int r = 0; r < pic.h; ++r)
                for (int x = 0; x < pic.w; ++x) {
                    const uint8_t* p = pic.at(x, r);
                    // pic.at gives red, green, blue, alpha with r counted from the top, as At
                    // does.
                    EXPECT_EQ(At(img, x, r), std::vector<int>(p, p + 4)) << args << " " << x << "," << r;
                }
        }
        std::remove(pam.c_str());
        std::remove(tga.c_str());
    }
}

TEST(RasterTGA, ToolsReadOurs)
{
    const bool netpbm = HaveTool("/usr/bin/tgatoppm");
    const bool magick = HaveTool("/usr/bin/convert");
    struct Case {
        Rgb picture;
        uint32_t bpp;
        bool alpha;
    } cases[] = {
        {MapPicture(37, 11, 200), 8, false},
        {MapPicture(37, 11, 20), 24, false},
        {MapPicture(37, 11, 20), 24, true},
    };
    for (const Case& c : cases) {
        CRaster img = FromRgb(c.picture, c.bpp);
        if (c.alpha) {
            img.AlphaCreate();
            // Alpha x × 7 + y, with y the raster row counted from the bottom.
            for (int y = 0; y < c.picture.h; ++y)
                for (int x = 0; x < c.picture.w; ++x)
                    img.AlphaSet(x, y, static_cast<uint8_t>(x * 7 + y));
        }
        std::string tga = Temp("ours.tga"), ppm = Temp("ours.ppm");
        ASSERT_TRUE(img.Save(tga.c_str(), RASTER_FORMAT_TGA));
        std::vector<std::string> cmds;
        if (netpbm)
            cmds.push_back("/usr/bin/tgatoppm " + tga + " > " + ppm);
        if (magick)
            cmds.push_back("/usr/bin/convert tga:" + tga + " -auto-orient -depth 8 ppm:" + ppm);
        for (const std::string& cmd : cmds) {
            ASSERT_TRUE(RunTool(cmd)) << cmd;
            Rgb ref;
            ASSERT_TRUE(ParsePpm(ReadBytes(ppm), ref)) << cmd;
            // Each installed tool's reading must equal our picture; with neither installed, only
            // the stb_image check remains when built.
            EXPECT_EQ(Compare(img, ref), "") << cmd;
        }
#ifdef ZR_HAVE_STB
        std::vector<uint8_t> bytes = ReadBytes(tga);
        EXPECT_EQ(Compare(img, StbDecode(bytes)), "") << "stb_image " << c.bpp;
        if (c.alpha) {
            int w = 0, h = 0, n = 0;
            // Asks stb_image for 4 channels so alpha is present; its rows come top first.
            uint8_t* p = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
            ASSERT_TRUE(p);
            // Top row, column 5: alpha 5 × 7 + (height - 1).
            EXPECT_EQ(p[5 * 4 + 3], 5 * 7 + c.picture.h - 1);
            stbi_image_free(p);
        }
#endif
        std::remove(tga.c_str());
        std::remove(ppm.c_str());
    }
}
