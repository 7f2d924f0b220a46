// Tests of the GIF codec: round trips in every mode, file layout, animations, mosaics, interlace and hostile data.
#include "GifTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace rastertest;

namespace {

// Deterministic noise of indices below n.
std::vector<uint8_t> Noise(size_t count, uint32_t n, uint32_t seed = 1)
{
    // Each byte comes from one step of a linear congruential generator. The seed is a by-value
    // parameter, so calls with the same seed give the same sequence and failures repeat from run
    // to run.
    std::vector<uint8_t> v(count);
    for (uint8_t& x : v) {
        // Unsigned arithmetic wraps modulo 2^32. With the default seed 1 the first step gives
        // 1103527590, whose bits from 16 up are 16838, so n = 256 yields 198 and n = 4 yields 2.
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat with short periods, so the index is taken from
        // the higher bits. n must be at least 1, and at most 256 for the result to fit a byte.
        x = static_cast<uint8_t>((seed >> 16) % n);
    }
    return v;
}

// An image of the depth whose indices (top row first) are `px`.
CRaster IndexImage(uint32_t w, uint32_t h, uint32_t bpp, const std::vector<uint8_t>& px)
{
    // MakePattern supplies the size, depth and palette, and only the indices are replaced. Pixels
    // past px.size() keep the pattern's values.
    CRaster img = MakePattern(w, h, bpp);
    // Pixel y counts from the bottom row, so top-down entry i goes to column i % w and row h - 1 -
    // i / w. For w = 7 and h = 5, entry 8 lands at (1, 3).
    for (uint32_t i = 0; i < px.size(); ++i)
        img.SetPixelIndex(static_cast<int>(i % w), static_cast<int>(h - 1 - i / w), px[i]);
    return img;
}

// Offset of the first image descriptor in a file this codec wrote for one palette picture.
size_t BodyOffset(const std::vector<uint8_t>& f)
{
    // The logical screen descriptor ends at byte 13. If bit 7 of byte 10 is set, a global table of
    // 3 * 2^(k+1) bytes follows, k being the low three bits. So 0xE7 gives 768 bytes and the scan
    // starts at 781, while 0x80 gives 6 bytes.
    size_t at = 13 + ((f[10] & 0x80) ? 3u << ((f[10] & 7) + 1) : 0);
    // Every extension begins with 0x21. The loop stops at the first other byte, which for a single
    // picture is the 0x2C of the image descriptor, or at the end of the buffer.
    while (at < f.size() && f[at] == 0x21) {
        // Steps over the introducer and the label byte.
        at += 2;
        // Each sub-block is a length byte followed by that many bytes, and a zero length ends the
        // chain.
        while (at < f.size() && f[at])
            at += f[at] + 1u;
        // Steps over the zero terminator onto the next block.
        ++at;
    }
    return at;
}

} // namespace

TEST(RasterGIF, RoundTripsInEveryModeAndDepth)
{
    // The widths 7, 33 and 300 are not multiples of 8, so 1-bit and 4-bit rows end inside a byte.
    struct Size {
        uint32_t w, h;
    } sizes[] = {{1, 1}, {7, 5}, {33, 17}, {300, 90}};
    // Three modes by three depths by four sizes: 36 encodings, each read back and compared.
    for (uint32_t mode : {RASTER_GIF_LZW, RASTER_GIF_NONE, RASTER_GIF_RLE})
        for (uint32_t bpp : {1u, 4u, 8u})
            for (const Size& s : sizes) {
                // Noise for the big one fills the table and forces clears; runs exercise the run-length paths.
                std::vector<uint8_t> px = Noise(static_cast<size_t>(s.w) * s.h, 1u << bpp);
                // Only the 33 x 17 picture is swapped for runs of 40 equal indices cycling through
                // the palette. At 1 bit that is 40 zeros, then 40 ones, and so on, with runs
                // crossing row ends.
                if (s.w == 33)
                    for (size_t i = 0; i < px.size(); ++i)
                        px[i] = static_cast<uint8_t>((i / 40) % (1u << bpp));
                // The codec option set on the image chooses the encoder mode for this write.
                CRaster img = IndexImage(s.w, s.h, bpp, px);
                img.SetCodecOption(mode, RASTER_FORMAT_GIF);
                std::vector<uint8_t> bytes = EncodeAs(img, RASTER_FORMAT_GIF);
                CRasterGIF back;
                // The codec's error text is printed if the read fails, and the ASSERT stops the
                // test at the first failing case.
                ASSERT_TRUE(DecodeGif(back, bytes)) << back.GetLastError();
                EXPECT_EQ(back.GetBpp(), bpp);
                // Indices are compared top row first, so a row order or depth mix-up shows as a
                // mismatch naming the mode, depth and size.
                EXPECT_EQ(TopDownIndices(back), px) << "mode " << mode << " bpp " << bpp << " " << s.w << "x" << s.h;
                EXPECT_TRUE(back.IsSamePalette(img, false));
                EXPECT_EQ(back.GetNumFrames(), 1);
            }
}

TEST(RasterGIF, LzwWritesTheLongestStringsItKnows)
{
    // Noise fills the table and clears it again and again; flat areas make long strings; every depth.
    struct Case {
        uint32_t w, h, bpp;
        bool noise;
    } cases[] = {{300, 200, 8, true}, {256, 256, 8, false}, {97, 61, 4, true}, {120, 80, 1, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> px = Noise(static_cast<size_t>(c.w) * c.h, 1u << c.bpp, 11);
        if (!c.noise)
            for (size_t i = 0; i < px.size(); ++i)
                px[i] = static_cast<uint8_t>((i % c.w / 40 + i / c.w / 30) % (1u << c.bpp));
        CRaster img = IndexImage(c.w, c.h, c.bpp, px);
        // No codec option is set, so the output of the default mode is what gets compared.
        std::vector<uint8_t> f = EncodeAs(img, RASTER_FORMAT_GIF);
        // The descriptor is 10 bytes (separator, four 16-bit fields and flags), and a single
        // picture here has no local table. So body is the minimum code size byte, and the slice
        // runs from it through the sub-blocks and their terminator, stopping before the 0x3B
        // trailer.
        const size_t body = BodyOffset(f) + 10;
        ASSERT_LT(body, f.size());
        std::vector<uint8_t> data(f.begin() + static_cast<long>(body), f.end() - 1);
        // A 1-bit picture is written with minimum code size 2, as the header test also checks, so
        // the expected stream is built with 2 rather than 1.
        EXPECT_EQ(data, GreedyLzw(px, c.bpp == 1 ? 2 : static_cast<int>(c.bpp))) << c.w << "x" << c.h << " " << c.bpp;
    }
}

TEST(RasterGIF, RunLengthModeCoversLongRuns)
{
    // One long run, then alternating runs of growing length: the table and clear paths of the run coder.
    std::vector<uint8_t> px(200 * 120, 3);
    // From pixel 9000 on, run k has length k and value k % 5: pixel 9000 is 1, 9001 to 9002 are 2,
    // 9003 to 9005 are 3, 9006 to 9009 are 4, and 9010 to 9014 are 0. The loop stops once the next
    // run would not fit inside the 24000 pixels.
    for (size_t i = 9000, len = 1; i + len < px.size(); i += len, ++len)
        for (size_t k = 0; k < len; ++k)
            px[i + k] = static_cast<uint8_t>(len % 5);
    for (uint32_t bpp : {1u, 4u, 8u}) {
        std::vector<uint8_t> p = px;
        // Reducing modulo the palette size merges neighbouring runs at 1 bit, where values 1 and 3
        // both become 1, and turns the background 3 into 1 there.
        for (uint8_t& x : p)
            x = static_cast<uint8_t>(x % (1u << bpp));
        CRaster img = IndexImage(200, 120, bpp, p);
        img.SetCodecOption(RASTER_GIF_RLE, RASTER_FORMAT_GIF);
        std::vector<uint8_t> bytes = EncodeAs(img, RASTER_FORMAT_GIF);
        CRasterGIF back;
        ASSERT_TRUE(DecodeGif(back, bytes));
        EXPECT_EQ(TopDownIndices(back), p) << bpp;
        // The 24000 pixels set a bound of 6000 bytes for the whole file, header and table
        // included, at every depth.
        EXPECT_LT(bytes.size(), p.size() / 4) << bpp;
    }
}

TEST(RasterGIF, RunLongerThanTheTableCoversStartsOver)
{
    // 8.6 million pixels of one index: the run coder's codes reach the table's end inside one run.
    CRaster img(4100, 2100, 1, RASTER_FORMAT_GIF);
    // A 1-bit picture of 4100 x 2100 is 8,610,000 pixels, and the gray palette gives it two
    // entries.
    img.SetGrayPalette();
    img.Clear(255);
    // Every other pixel reads back as index 1, as the check at (1, 0) shows, so the single 0 at
    // (0, 0) is the only break before the long run.
    img.SetPixelIndex(0, 0, 0);
    img.SetCodecOption(RASTER_GIF_RLE, RASTER_FORMAT_GIF);
    std::vector<uint8_t> bytes = EncodeAs(img, RASTER_FORMAT_GIF);
    CRasterGIF back;
    ASSERT_TRUE(DecodeGif(back, bytes));
    EXPECT_EQ(back.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(back.GetPixelIndex(1, 0), 1);
    // Row 0 holds the odd pixel and is checked pixel by pixel above, while the other rows are
    // compared as raw storage.
    for (uint32_t y = 1; y < 2100; ++y)
        ASSERT_EQ(std::memcmp(back.GetBits(y), img.GetBits(y), 4100 / 8), 0) << "row " << y;
}

TEST(RasterGIF, HeaderFlagsAndCodeSizes)
{
    struct Case {
        uint32_t bpp;
        uint8_t flags;
        size_t table;
        uint8_t codeSize;
    } cases[] = {{1, 0x80, 6, 2}, {4, 0xE3, 48, 4}, {8, 0xE7, 768, 8}};
    // At 1 bit the table has 2 entries (6 bytes, size field 0); at 4 bits 16 entries (48 bytes,
    // size field 3); at 8 bits 256 entries (768 bytes, size field 7). The 0x60 in the last two
    // flag bytes is the colour resolution field, which is left zero at 1 bit.
    for (const Case& c : cases) {
        CRaster img = MakePattern(5, 3, c.bpp);
        std::vector<uint8_t> f = EncodeAs(img, RASTER_FORMAT_GIF);
        ASSERT_GT(f.size(), 13u);
        // The signature comes first, then the 16-bit screen width and height.
        EXPECT_EQ(std::string(f.begin(), f.begin() + 6), "GIF89a");
        EXPECT_EQ(rasterbytes::Get16(&f[6]), 5);
        EXPECT_EQ(rasterbytes::Get16(&f[8]), 3);
        EXPECT_EQ(f[10], c.flags) << c.bpp;
        // The graphic control extension follows the table, then the image at offset 0 without a local table.
        size_t gce = 13 + c.table;
        EXPECT_EQ(f[gce], 0x21);
        EXPECT_EQ(f[gce + 1], 0xF9);
        size_t body = BodyOffset(f);
        // BodyOffset must land on the 0x2C separator, otherwise the offsets below would mean
        // nothing, so this check is an ASSERT.
        ASSERT_EQ(f[body], 0x2C);
        // Left and top are both 0. Byte 9 holds the descriptor flags (no local table, no
        // interlace), and byte 10 holds the LZW minimum code size: 2 at 1 bit, otherwise the
        // depth.
        EXPECT_EQ(rasterbytes::Get16(&f[body + 1]), 0);
        EXPECT_EQ(rasterbytes::Get16(&f[body + 3]), 0);
        EXPECT_EQ(f[body + 9], 0);
        EXPECT_EQ(f[body + 10], c.codeSize) << c.bpp;
        // The file ends with the 0x3B trailer.
        EXPECT_EQ(f.back(), 0x3B);
    }
}

TEST(RasterGIF, TransparencyDelayCommentAndDisposalAreWritten)
{
    CRasterGIF gif;
    CRaster src = MakePattern(4, 4, 8);
    // Copies the pattern picture into the GIF object through the base-class assignment. The
    // GIF-specific settings are then made on gif itself.
    static_cast<CRaster&>(gif) = src;
    gif.SetTransIndex(9);
    gif.SetFrameDelay(25);
    gif.SetDisposalMethod(2);
    // The 300 characters are longer than one 255-byte sub-block.
    gif.SetComment(std::string(300, 'c').c_str());
    std::vector<uint8_t> f = EncodeGif(gif);
    // The 8-bit pattern has a 256-entry global table, so the graphic control extension starts at
    // 13 + 768.
    size_t gce = 13 + 768;
    ASSERT_EQ(f[gce + 1], 0xF9);
    // The extension reads 0x21, 0xF9, block size, flags, a 16-bit delay, the transparent index and
    // a terminator. The flags hold disposal in bits 2 to 4 and transparency in bit 0, so disposal
    // 2 with transparency gives 9.
    EXPECT_EQ(f[gce + 3], (2 << 2) | 1);
    EXPECT_EQ(rasterbytes::Get16(&f[gce + 4]), 25);
    EXPECT_EQ(f[gce + 6], 9);
    // Those 8 bytes end the control extension, so the comment extension begins right after them.
    size_t com = gce + 8;
    ASSERT_EQ(f[com + 1], 0xFE);
    // One full sub-block of 255 bytes is written with a zero terminator directly after it, so the
    // other 45 characters are dropped.
    EXPECT_EQ(f[com + 2], 255);
    EXPECT_EQ(f[com + 3 + 255], 0);

    CRasterGIF back;
    ASSERT_TRUE(DecodeGif(back, f));
    EXPECT_EQ(back.GetTransIndex(), 9);
    EXPECT_EQ(back.GetFrameDelay(), 25u);
    EXPECT_EQ(back.GetDisposalMethod(), 2);
    // The 255 characters plus the closing null fill the buffer exactly.
    char text[256];
    back.GetComment(text);
    EXPECT_EQ(std::string(text), std::string(255, 'c'));
}

TEST(RasterGIF, CommentKeepsItsFirstSubBlock)
{
    GifFile g(2, 1, TestColors(2));
    // A comment of two sub-blocks: 200 'a's, then 100 'b's.
    g.b.raw({0x21, 0xFE}).u8(200).fill(200, 'a').u8(100).fill(100, 'b').u8(0);
    // An empty comment extension is its own terminator.
    g.b.raw({0x21, 0xFE, 0});
    // The picture comes after both comments, and its two pixels check that the reader resumed at
    // the image after skipping them.
    std::vector<uint8_t> f = g.Image(0, 0, 2, 1, {1, 0}, {}, false, 2).End();
    CRasterGIF gif;
    ASSERT_TRUE(DecodeGif(gif, f));
    char text[256];
    gif.GetComment(text);
    // Only the first sub-block is kept, and the later empty comment does not erase it.
    EXPECT_EQ(std::string(text), std::string(200, 'a'));
    EXPECT_EQ(TopDownIndices(gif), (std::vector<uint8_t>{1, 0}));
}

TEST(RasterGIF, LoopFieldSurvivesReencoding)
{
    CRaster a = MakePattern(3, 2, 4), b = MakePattern(3, 2, 4);
    CRaster* frames[] = {&a, &b};
    // Finds the application identifier and reads the 16-bit field 13 bytes past its start. The 11
    // identifier bytes, the sub-block length and one sub-block id byte come first. A result of -1
    // means the block is absent.
    auto loopBlock = [](const std::vector<uint8_t>& f) -> long {
        static const char id[] = "NETSCAPE2.0";
        auto it = std::search(f.begin(), f.end(), id, id + 11);
        return it == f.end() ? -1 : rasterbytes::Get16(&*(it + 13));
    };
    struct Case {
        int32_t loops;
        long field;
    } cases[] = {{1, -1}, {0, 0}, {4, 3}};
    for (const Case& c : cases) {
        CRasterGIF writer;
        writer.SetLoops(c.loops);
        CRasterMemFile mf;
        mf.Open();
        ASSERT_TRUE(writer.Encode(&mf, frames, 2));
        std::vector<uint8_t> f(mf.GetBuffer(false), mf.GetBuffer(false) + mf.Size());
        EXPECT_EQ(loopBlock(f), c.field) << c.loops;
        CRasterGIF back;
        ASSERT_TRUE(DecodeGif(back, f));
        // Reading back gives the same setting, except that a file without the block reads as 0.
        EXPECT_EQ(back.GetLoops(), c.loops == 1 ? 0 : c.loops);
    }
}

TEST(RasterGIF, AnimationComposesFramesOverTheBackground)
{
    // Frame 0 fills the screen with 1; frame 1 puts 2 in a corner rectangle with disposal 2; frame 2 puts 3
    // elsewhere with index 0 transparent.
    std::vector<rgb_color> pal = TestColors(4);
    GifFile g(4, 3, pal);
    // Gce takes the flags byte, the delay and the transparent index, as the delays read back below
    // confirm. Frame 0 covers the whole screen, so every later frame is composed over it.
    g.Gce(0, 10, 0).Image(0, 0, 4, 3, std::vector<uint8_t>(12, 1), {}, false, 2);
    g.Gce(2 << 2, 20, 0).Image(0, 0, 2, 2, {2, 2, 2, 2}, {}, false, 2);
    g.Gce(1, 30, 0).Image(2, 1, 2, 2, {3, 0, 0, 3}, {}, false, 2);
    std::vector<uint8_t> f = g.End();

    std::vector<std::vector<uint8_t>> expect = {
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {2, 2, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1},
        // Disposal 2 clears only frame 1's rectangle; frame 2's index 0 lets the background through.
        {0, 0, 1, 1, 0, 0, 3, 1, 1, 1, 1, 3},
    };
    // Each frame is decoded by a fresh object that asks for that frame, so each result must be
    // composed from frame 0 again.
    for (int32_t n = 0; n < 3; ++n) {
        CRasterGIF gif;
        gif.SetFrame(n);
        ASSERT_TRUE(DecodeGif(gif, f)) << n;
        EXPECT_EQ(gif.GetNumFrames(), 3);
        EXPECT_EQ(gif.GetWidth(), 4u);
        EXPECT_EQ(TopDownIndices(gif), expect[n]) << "frame " << n;
        // The delay read back is the selected frame's own: 10, 20 or 30.
        EXPECT_EQ(gif.GetFrameDelay(), static_cast<uint32_t>(10 * (n + 1)));
        int32_t x = -1, y = -1;
        // The composed picture covers the whole screen, so the offset reads 0, 0 even for frames
        // drawn elsewhere.
        gif.GetOffset(&x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
    CRasterGIF gif;
    // Frame 3 does not exist, so the read fails but still counts the 3 frames it passed.
    gif.SetFrame(3);
    EXPECT_FALSE(DecodeGif(gif, f));
    EXPECT_EQ(gif.GetNumFrames(), 3);
}

TEST(RasterGIF, FramesUseTheirOwnTablesAndDeepenThePicture)
{
    // A 2-colour global table, then a frame with a 16-colour local table, then one using the global table again.
    std::vector<rgb_color> global = TestColors(2), local = TestColors(16);
    // A blue of 200 in every local entry tells the local colours apart from the global ones.
    for (rgb_color& c : local)
        c.b = 200;
    GifFile g(2, 1, global);
    g.Image(0, 0, 2, 1, {0, 1}, {}, false, 2);
    // One pixel of index 9 with a 16-entry local table and code size 4. Index 9 lies beyond the
    // 2-entry global table, so the picture becomes 4-bit.
    g.Image(0, 0, 1, 1, {9}, local, false, 4);
    g.Image(1, 0, 1, 1, {0}, {}, false, 2);
    std::vector<uint8_t> f = g.End();
    CRasterGIF gif;
    gif.SetFrame(1);
    ASSERT_TRUE(DecodeGif(gif, f));
    EXPECT_EQ(gif.GetBpp(), 4);
    // The right-hand pixel still shows frame 0's index 1.
    EXPECT_EQ(TopDownIndices(gif), (std::vector<uint8_t>{9, 1}));
    EXPECT_EQ(gif.GetPaletteColor(9).rgbBlue, 200);
    CRasterGIF last;
    // Frame 2 goes back to the global table, so entry 0 of the palette read must match the global
    // entry 0.
    last.SetFrame(2);
    ASSERT_TRUE(DecodeGif(last, f));
    EXPECT_EQ(last.GetPaletteColor(0).rgbRed, global[0].r);
    EXPECT_EQ(last.GetPaletteColor(0).rgbBlue, global[0].b);
}

TEST(RasterGIF, AnimationWritesLocalTablesAndOffsets)
{
    CRaster a = MakePattern(6, 4, 8);
    // b shares a's palette; c has its own.
    CRaster b = MakePattern(2, 2, 8), c = MakePattern(3, 1, 4);
    // b's four pixels get indices 200 to 203, inside the 256-entry palette it shares with a.
    for (int i = 0; i < 4; ++i)
        b.SetPixelIndex(i % 2, i / 2, static_cast<uint8_t>(200 + i));
    b.SetOffset(3, 1);
    c.SetOffset(1, 3);
    CRaster* frames[] = {&a, &b, &c};
    for (bool local : {false, true}) {
        CRasterGIF writer;
        CRasterMemFile mf;
        mf.Open();
        // The fourth argument asks for local tables. c gets one either way, because its 4-bit
        // palette differs from a's.
        ASSERT_TRUE(writer.Encode(&mf, frames, 3, local)) << writer.GetLastError();
        std::vector<uint8_t> f(mf.GetBuffer(false), mf.GetBuffer(false) + mf.Size());
        // Image descriptors after the first: b takes a local table only when asked, c always.
        std::vector<uint8_t> flags;
        // Scans past the 13-byte header and the 768-byte global table for a 0x2C that follows a
        // zero byte, the terminator of the block before a descriptor. Each hit records the
        // descriptor's flags at offset 9 and skips its fields.
        for (size_t i = 13 + 768; i + 10 < f.size(); ++i)
            if (f[i] == 0x2C && f[i - 1] == 0) {
                flags.push_back(f[i + 9]);
                i += 9;
            }
        ASSERT_GE(flags.size(), 3u);
        // 0x87 is a 256-entry local table and 0x00 means the global table; 0x83 is a 16-entry
        // local table for the 4-bit c. flags[0] belongs to a.
        EXPECT_EQ(flags[1], local ? 0x87 : 0x00);
        EXPECT_EQ(flags[2], 0x83);

        CRasterGIF gif;
        gif.SetFrame(1);
        ASSERT_TRUE(DecodeGif(gif, f));
        // b lands at its offset (rows from the top); the rest is frame 0.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                bool inB = x >= 3 && x < 5 && y >= 1 && y < 3;
                // b covers columns 3 to 4 and rows 1 to 2 from the top. Its own y counts from its
                // bottom row, so the top row y = 1 reads b's row 1.
                uint8_t want = inB ? b.GetPixelIndex(x - 3, 1 - (y - 1)) : a.GetPixelIndex(x, 3 - y);
                EXPECT_EQ(gif.GetPixelIndex(x, 3 - y), want) << x << "," << y;
            }
        gif.SetFrame(2);
        CRasterGIF last;
        last.SetFrame(2);
        ASSERT_TRUE(DecodeGif(last, f));
        // c's offset puts it in row 3 from the top, which is y = 0, at columns 1 to 3. Colours are
        // compared because c's indices refer to its own palette.
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(SameColor(last.GetPixelColor(1 + x, 0), c.GetPixelColor(x, 0))) << x;
    }
}

TEST(RasterGIF, TrueColourPicturesBecomeMosaics)
{
    CRaster img = MakePattern(40, 20, 24);
    // The pattern colour at (5, 5) becomes the transparent colour.
    img.SetTransColor(PatternColor(5, 5));
    img.SetTransIndex(0);
    std::vector<uint8_t> f = EncodeAs(img, RASTER_FORMAT_GIF);
    ASSERT_FALSE(f.empty());
    // Bit 7 of byte 10 is clear, so no global table follows the header.
    EXPECT_EQ(f[10], 0x11);
    // Tiles of 17, 17 and 6 columns by 15 and 5 rows, left to right, top to bottom.
    std::vector<std::vector<int>> tiles;
    // The same descriptor scan as above, this time collecting left, top, width and height.
    for (size_t i = 13; i + 10 < f.size(); ++i)
        if (f[i] == 0x2C && f[i - 1] == 0) {
            tiles.push_back({rasterbytes::Get16(&f[i + 1]), rasterbytes::Get16(&f[i + 3]),
                             rasterbytes::Get16(&f[i + 5]), rasterbytes::Get16(&f[i + 7])});
            i += 9;
        }
    std::vector<std::vector<int>> want = {{0, 0, 17, 15}, {17, 0, 17, 15}, {34, 0, 6, 15},
                                          {0, 15, 17, 5}, {17, 15, 17, 5}, {34, 15, 6, 5}};
    EXPECT_EQ(tiles, want);

    CRasterGIF back;
    ASSERT_TRUE(DecodeGif(back, f));
    // The tiles are put back together into one 24-bit picture, and each tile counts as a frame.
    EXPECT_EQ(back.GetBpp(), 24);
    EXPECT_EQ(back.GetNumFrames(), 6);
    EXPECT_EQ(ComparePixels(back, img), "");
    EXPECT_TRUE(back.IsTransparent());
    EXPECT_TRUE(SameColor(back.GetTransColor(), PatternColor(5, 5)));

    // A picture one tile wide still differs from its first tile in height: read as a mosaic too.
    CRaster narrow = MakePattern(17, 40, 24);
    f = EncodeAs(narrow, RASTER_FORMAT_GIF);
    CRasterGIF n;
    ASSERT_TRUE(DecodeGif(n, f));
    EXPECT_EQ(n.GetBpp(), 24);
    EXPECT_EQ(ComparePixels(n, narrow), "");
}

TEST(RasterGIF, InterlacedRowsLandInPassOrder)
{
    // The heights sit below, at and just past the pass steps of 2, 4 and 8.
    for (uint16_t h : {1, 2, 3, 4, 5, 8, 9, 17}) {
        // File order of rows by pass; each row holds its own index in the file.
        std::vector<uint16_t> order;
        // The four interlace passes are every 8th row from 0, every 8th from 4, every 4th from 2
        // and every 2nd from 1. For h = 5 the file order is 0, 4, 2, 1, 3.
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int r = start; r < h; r += step)
                order.push_back(static_cast<uint16_t>(r));
        std::vector<uint8_t> px;
        for (size_t i = 0; i < order.size(); ++i)
            px.insert(px.end(), 2, static_cast<uint8_t>(i));
        // One more row than the picture holds: dropped.
        px.insert(px.end(), 2, 99);
        // A 256-entry table makes every value up to 99 a valid index.
        std::vector<uint8_t> f = GifFile(2, h, TestColors(256)).Image(0, 0, 2, h, px, {}, true).End();
        CRasterGIF gif;
        ASSERT_TRUE(DecodeGif(gif, f)) << h;
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(gif.GetPixelIndex(1, h - 1 - order[i]), i) << "height " << h << " row " << order[i];
    }
}

TEST(RasterGIF, CodesPastTheFullTable)
{
    // 6000 pixels as single codes: the table fills; with a clear and without one (12-bit codes go on).
    std::vector<uint8_t> px = Noise(6000, 256, 7);
    for (bool clear : {true, false}) {
        std::vector<uint8_t> f = GifFile(100, 60, TestColors(256)).Image(0, 0, 100, 60, px, {}, false, 8, clear).End();
        CRasterGIF gif;
        ASSERT_TRUE(DecodeGif(gif, f));
        // Either way, the decoded picture must equal the pixels written.
        EXPECT_EQ(TopDownIndices(gif), px) << clear;
    }
}

TEST(RasterGIF, DataCutShortKeepsWhatWasRead)
{
    std::vector<uint8_t> px = Noise(64, 4, 3);
    // An 8 x 8 picture of 2-bit noise: 64 pixels.
    std::vector<uint8_t> good = GifFile(8, 8, TestColors(4)).Image(0, 0, 8, 8, px, {}, false, 2).End();
    // Cut inside the data: the rows read so far stay, the rest is index 0.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() - 12));
    CRasterGIF a;
    ASSERT_TRUE(DecodeGif(a, cut));
    std::vector<uint8_t> got = TopDownIndices(a);
    // The first two rows come out as written.
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 16, px.begin()));
    EXPECT_EQ(got.back(), 0);
}

TEST(RasterGIF, BrokenCodesFailTheRead)
{
    // Minimum code size 2: clear 4, end 5, the first free entry 6; codes of 3 bits until the table reaches 8.
    auto codes = [](std::initializer_list<std::pair<int, int>> list, int minSize = 2) {
        CodePacker p;
        for (auto [code, width] : list)
            p.Put(code, width);
        p.Flush();
        return AsImageData(p.bytes, minSize, 255);
    };
    const char* const size = "Corrupt GIF: minimum code size outside 2 to 9";
    const char* const past = "Corrupt GIF: code past the code table";
    // A clear, root 1, then code 7 while the next free entry is only 6.
    const std::vector<uint8_t> pastTable = codes({{4, 3}, {1, 3}, {7, 3}, {5, 3}});
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* text; // null: read
    } cases[] = {
        {"roots without a clear", codes({{1, 3}, {2, 3}, {3, 3}, {5, 4}}), nullptr},
        {"a string code that repeats the previous one", codes({{4, 3}, {1, 3}, {6, 3}, {5, 3}}), nullptr},
        {"code size 1", codes({{2, 2}, {1, 2}, {3, 2}}, 1), size},
        {"code size 9", PlainCodes({1, 2, 3}, 9), nullptr},
        {"code size 10", AsImageData(PlainCodes({1, 2, 3}, 9), 10, 255), size},
        {"code size 12", AsImageData(PlainCodes({1, 2, 3}, 8), 12, 255), size},
        {"a code past the next free entry", pastTable, past},
        {"a string code first after a clear", codes({{4, 3}, {6, 3}, {5, 3}}), past},
        {"a string code before any clear", codes({{6, 3}, {1, 3}, {5, 3}}),
         "Corrupt GIF: no clear code before the first string code"},
    };
    // In the repeating case, after the clear and root 1 the next free entry is 6. Code 6 is
    // therefore the string 1 plus its own first index, 1 1, which gives three pixels.
    for (const Case& c : cases) {
        std::vector<uint8_t> f = GifFile(3, 1, TestColors(4)).ImageData(0, 0, 3, 1, c.data).End();
        CRasterGIF gif;
        // A case must fail exactly when it carries a text. Failing cases must also report that
        // exact message and leave the image invalid.
        EXPECT_EQ(DecodeGif(gif, f), c.text == nullptr) << c.name;
        if (c.text) {
            EXPECT_STREQ(gif.GetLastError(), c.text) << c.name;
            EXPECT_FALSE(gif.IsValid()) << c.name;
        }
    }
    // Without a clear, codes 1, 2 and 3 add entries 6 and 7. The next free entry is then 8, so the
    // end code 5 is read at 4 bits; the roots give 1, 2, 3.
    CRasterGIF roots;
    ASSERT_TRUE(DecodeGif(roots, GifFile(3, 1, TestColors(4)).ImageData(0, 0, 3, 1, cases[0].data).End()));
    EXPECT_EQ(TopDownIndices(roots), (std::vector<uint8_t>{1, 2, 3}));
    // Nine-bit roots past 255 name no entry: index 0, as ImageMagick reads them.
    CodePacker nine;
    // At minimum code size 9, clear is 512, end is 513 and codes are 10 bits wide. The three
    // entries added (514 to 516) stay far below 1024, so the width never grows.
    for (int code : {512, 7, 300, 511, 255, 513})
        nine.Put(code, 10);
    nine.Flush();
    CRasterGIF wide;
    ASSERT_TRUE(
        DecodeGif(wide, GifFile(4, 1, TestColors(256)).ImageData(0, 0, 4, 1, AsImageData(nine.bytes, 9, 255)).End()))
        << wide.GetLastError();
    // Roots 300 and 511 lie past the 256-entry table and come out as index 0.
    EXPECT_EQ(TopDownIndices(wide), (std::vector<uint8_t>{7, 0, 0, 255}));

    // A broken frame fails the frames composed over it; the frames before it still read.
    std::vector<uint8_t> two =
        GifFile(3, 1, TestColors(4)).Image(0, 0, 3, 1, {1, 2, 3}, {}, false, 2).ImageData(0, 0, 3, 1, pastTable).End();
    // Frame 0 is a valid picture, and frame 1 is the pastTable data.
    CRasterGIF first, second;
    EXPECT_TRUE(DecodeGif(first, two));
    second.SetFrame(1);
    EXPECT_FALSE(DecodeGif(second, two));
    EXPECT_STREQ(second.GetLastError(), past);
    // Through the image object the codec's text comes back.
    CRaster any;
    any.SetFrame(1);
    EXPECT_FALSE(any.Decode(two.data(), static_cast<uint32_t>(two.size()), RASTER_FORMAT_GIF));
    EXPECT_STREQ(any.GetLastError(), past);
}

TEST(RasterGIF, TransparentIndexPastTheTableStaysClear)
{
    // Pixels holding the transparent index are clear whatever the size of the table they are drawn with.
    const std::vector<uint8_t> px = {0, 3, 1, 3, 3, 0, 1, 0};
    // The same pixels with index 3 moved to 200, for the 16-entry table.
    std::vector<uint8_t> wide = px;
    for (uint8_t& p : wide)
        p = p == 3 ? 200 : p;
    struct Case {
        const char* name;
        std::vector<rgb_color> table; // empty: no table at all
        uint8_t trans;
        std::vector<uint8_t> px;
        int minSize;
    } cases[] = {
        {"two colours, index 3", TestColors(2), 3, px, 2},
        {"sixteen colours, index 200", TestColors(16), 200, wide, 8},
        {"no table, index 3", {}, 3, px, 2},
    };
    for (const Case& c : cases) {
        CRasterGIF gif;
        // Gce(1, 0, trans) turns transparency on with no delay, and the frame covers the whole 4 x
        // 2 screen.
        ASSERT_TRUE(DecodeGif(
            gif, GifFile(4, 2, c.table).Gce(1, 0, c.trans).Image(0, 0, 4, 2, c.px, {}, false, c.minSize).End()))
            << c.name;
        for (int i = 0; i < 8; ++i) {
            // Top-down entry i sits at column i % 4 and, counting from the bottom, row 1 - i / 4.
            const int x = i % 4, y = 1 - i / 4;
            // The check accepts either a transparent pixel or a zero alpha as clear.
            const bool clear = gif.IsTransparent(x, y) || (gif.AlphaIsValid() && gif.AlphaGet(x, y) == 0);
            // The clear pixels must be exactly those holding the transparent index.
            EXPECT_EQ(clear, c.px[i] == c.trans) << c.name << " pixel " << i;
            // Visible pixels keep their table colour; with no table there is nothing to compare
            // against.
            if (!clear && !c.table.empty()) {
                EXPECT_EQ(gif.GetPixelColor(x, y).rgbRed, c.table[c.px[i]].r) << c.name << " pixel " << i;
            }
        }
    }
    // Over an earlier frame the clear pixels show that frame.
    const std::vector<rgb_color> two = TestColors(2);
    // Frame 0 fills the screen with 1, then frame 1 draws px over it with index 3 transparent,
    // past the 2-entry table.
    std::vector<uint8_t> f = GifFile(4, 2, two)
                                 .Image(0, 0, 4, 2, std::vector<uint8_t>(8, 1), {}, false, 2)
                                 .Gce(1, 0, 3)
                                 .Image(0, 0, 4, 2, px, {}, false, 2)
                                 .End();
    CRasterGIF second;
    second.SetFrame(1);
    ASSERT_TRUE(DecodeGif(second, f));
    std::vector<uint8_t> want = px;
    for (uint8_t& p : want)
        p = p == 3 ? 1 : p;
    std::vector<uint8_t> got;
    for (int i = 0; i < 8; ++i)
        got.push_back(second.GetPixelColor(i % 4, 1 - i / 4).rgbRed == two[1].r ? 1 : 0);
    EXPECT_EQ(got, want);
}

TEST(RasterGIF, EveryDisposalMethod)
{
    // 0 leaves, 1 leaves, 3 puts back what its frame covered (twice in a row), 2 clears to the background index 0.
    GifFile g(4, 3, TestColors(4));
    g.Gce(0 << 2, 0, 0).Image(0, 0, 4, 3, std::vector<uint8_t>(12, 1), {}, false, 2);
    g.Gce(1 << 2, 0, 0).Image(0, 0, 2, 2, {2, 2, 2, 2}, {}, false, 2);
    g.Gce(3 << 2, 0, 0).Image(1, 1, 3, 2, std::vector<uint8_t>(6, 3), {}, false, 2);
    g.Gce(3 << 2, 0, 0).Image(2, 0, 2, 2, std::vector<uint8_t>(4, 0), {}, false, 2);
    g.Gce(2 << 2, 0, 0).Image(3, 2, 1, 1, {2}, {}, false, 2);
    g.Gce(0 << 2, 0, 0).Image(0, 2, 1, 1, {3}, {}, false, 2);
    std::vector<uint8_t> f = g.End();
    // Frame 2's disposal 3 restores the screen it found before frame 3 draws. Frame 3's disposal 3
    // then restores that same screen, so frame 4 starts from frame 1's picture and adds its 2 at
    // the bottom right.
    const std::vector<std::vector<uint8_t>> expect = {
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1},
        {2, 2, 1, 1, 2, 3, 3, 3, 1, 3, 3, 3}, {2, 2, 0, 0, 2, 2, 0, 0, 1, 1, 1, 1},
        {2, 2, 1, 1, 2, 2, 1, 1, 1, 1, 1, 2}, {2, 2, 1, 1, 2, 2, 1, 1, 3, 1, 1, 0},
    };
    // Frame 4's disposal 2 clears its single pixel at (3, 2) to 0 before frame 5 draws 3 at (0,
    // 2).
    for (int32_t n = 0; n < 6; ++n) {
        CRasterGIF gif;
        gif.SetFrame(n);
        ASSERT_TRUE(DecodeGif(gif, f)) << n;
        EXPECT_EQ(TopDownIndices(gif), expect[n]) << "frame " << n;
    }
}

TEST(RasterGIF, FrameOffTheScreenCountsAndDrawsNothing)
{
    // Beside the screen, below it, and as the first frame: each is a frame; the frames after keep their numbers.
    std::vector<uint8_t> px = Noise(8, 4, 3);
    std::vector<uint8_t> f = GifFile(4, 2, TestColors(4))
                                 .Image(0, 0, 4, 2, px, {}, false, 2)
                                 .Gce(2 << 2, 0, 0)
                                 .Image(4, 0, 4, 2, std::vector<uint8_t>(8, 3), {}, false, 2)
                                 .Image(1, 2, 2, 2, std::vector<uint8_t>(4, 3), {}, false, 2)
                                 .Image(1, 0, 2, 1, {3, 3}, {}, false, 2)
                                 .End();
    // Only the last frame, on screen at (1, 0), changes pixels 1 and 2 of the top row.
    std::vector<uint8_t> last = px;
    last[1] = last[2] = 3;
    // Frame 1 lies beside the screen at x = 4, and its disposal 2 clears nothing visible. Frame 2
    // lies below it at y = 2. Both leave frame 0's picture.
    const std::vector<std::vector<uint8_t>> expect = {px, px, px, last};
    for (int32_t n = 0; n < 4; ++n) {
        CRasterGIF gif;
        gif.SetFrame(n);
        ASSERT_TRUE(DecodeGif(gif, f)) << n;
        EXPECT_EQ(gif.GetNumFrames(), 4);
        EXPECT_EQ(TopDownIndices(gif), expect[n]) << "frame " << n;
    }
    // A first frame at (9, 9) lies wholly off the 4 x 2 screen.
    std::vector<uint8_t> first = GifFile(4, 2, TestColors(4))
                                     .Image(9, 9, 2, 2, {1, 1, 1, 1}, {}, false, 2)
                                     .Image(0, 0, 1, 1, {2}, {}, false, 2)
                                     .End();
    CRasterGIF blank, drawn;
    ASSERT_TRUE(DecodeGif(blank, first));
    EXPECT_EQ(blank.GetNumFrames(), 2);
    // Frame 0 still reads, as an all-zero picture.
    EXPECT_EQ(TopDownIndices(blank), std::vector<uint8_t>(8, 0));
    drawn.SetFrame(1);
    ASSERT_TRUE(DecodeGif(drawn, first));
    EXPECT_EQ(TopDownIndices(drawn), (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(RasterGIF, ScreenIsBoundedByWhatItsDataCanFill)
{
    // A few bytes declaring a huge screen are refused: 35 bytes that would make a 512 MiB picture, the 8-bit twin,
    // and a large frame whose data holds one pixel.
    struct Bomb {
        uint16_t frame;
        uint32_t colors;
    } bombs[] = {{1, 2}, {1, 256}, {600, 2}};
    for (const Bomb& b : bombs) {
        // Two colours use code size 2, and 256 colours use code size 8.
        std::vector<uint8_t> f = GifFile(65535, 65535, TestColors(b.colors))
                                     .Image(0, 0, b.frame, b.frame, {1}, {}, false, b.colors == 2 ? 2 : 8)
                                     .End();
        CRasterGIF gif;
        EXPECT_FALSE(DecodeGif(gif, f)) << b.frame << " " << b.colors;
        EXPECT_STREQ(gif.GetLastError(), "GIF screen too large for its image data");
        EXPECT_FALSE(gif.IsValid());
    }
    // Screens up to 4096 x 4096 need no data; a larger picture reads when its data fills it, in the modes that
    // pack the most pixels into a byte.
    CRasterGIF small;
    // 4096 x 4096 reads with only one pixel of data.
    EXPECT_TRUE(DecodeGif(small, GifFile(4096, 4096, TestColors(2)).Image(0, 0, 1, 1, {1}, {}, false, 2).End()));
    EXPECT_EQ(small.GetWidth(), 4096u);
    // 4100 x 4100 passes 4096 on each side, at 1 bit, with every pixel at index 0.
    CRaster flat(4100, 4100, 1, RASTER_FORMAT_GIF);
    flat.SetGrayPalette();
    flat.Clear(0);
    for (uint32_t mode : {RASTER_GIF_LZW, RASTER_GIF_RLE}) {
        flat.SetCodecOption(mode, RASTER_FORMAT_GIF);
        CRasterGIF back;
        EXPECT_TRUE(DecodeGif(back, EncodeAs(flat, RASTER_FORMAT_GIF))) << mode << ": " << back.GetLastError();
    }
}

TEST(RasterGIF, DimensionsOnlyAndTypeZeroChain)
{
    CRaster img = MakePattern(9, 4, 8);
    std::vector<uint8_t> f = EncodeAs(img, RASTER_FORMAT_GIF);
    CRasterGIF dims;
    // With escape -1 the read succeeds after the size, but the image is left invalid.
    dims.SetEscape(-1);
    ASSERT_TRUE(DecodeGif(dims, f));
    EXPECT_FALSE(dims.IsValid());
    EXPECT_EQ(dims.GetWidth(), 9u);
    EXPECT_EQ(dims.GetHeight(), 4u);

    CRaster any;
    // With RASTER_FORMAT_UNKNOWN the type is found from the data.
    ASSERT_TRUE(any.Decode(f.data(), static_cast<uint32_t>(f.size()), RASTER_FORMAT_UNKNOWN));
    EXPECT_EQ(any.GetType(), RASTER_FORMAT_GIF);
    EXPECT_EQ(ComparePixels(any, img), "");
    // Loading as BMP falls back to the chain.
    std::string path = testing::TempDir() + "gif_chain_" + std::to_string(getpid()) + ".gif";
    ASSERT_TRUE(img.Save(path.c_str(), RASTER_FORMAT_GIF));
    CRaster loaded;
    EXPECT_TRUE(loaded.Load(path.c_str(), RASTER_FORMAT_BMP));
    EXPECT_EQ(loaded.GetType(), RASTER_FORMAT_GIF);
    std::remove(path.c_str());
}

TEST(RasterGIF, FailureTexts)
{
    CRaster small = MakePattern(2, 2, 1);
    std::vector<uint8_t> ok = EncodeAs(small, RASTER_FORMAT_GIF);
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t frame;
        const char* text;
    } cases[] = {
        {{'G', 'I', 'F'}, 0, "Not a GIF"},
        {{'G', 'I', 'X', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, 0, "Not a GIF"},
        {{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}, 0, "GIF frame not found"},
        {ok, 1, "GIF frame not found"},
        {ok, -1, "GIF frame not found"},
    };
    // Three bytes are too short for a signature, and a wrong signature is refused. A screen
    // followed straight by the trailer has no frame 0, and frames 1 and -1 do not exist in a
    // one-frame file.
    for (const Case& c : cases) {
        CRasterGIF gif;
        gif.SetFrame(c.frame);
        EXPECT_FALSE(DecodeGif(gif, c.bytes));
        EXPECT_STREQ(gif.GetLastError(), c.text);
    }

    // The writer is reused across cases, so each message must replace the one before it.
    CRasterGIF writer;
    CRaster img = MakePattern(3, 3, 8), rgb = MakePattern(3, 3, 24), big = MakePattern(9, 9, 8);
    // big, at 9 x 9 with offset 0, is larger than the 3 x 3 first frame.
    big.SetOffset(0, 0);
    CRasterMemFile mf;
    mf.Open();
    CRaster* none[] = {nullptr};
    CRaster* withNull[] = {&img, nullptr};
    CRaster* deep[] = {&img, &rgb};
    CRaster* outside[] = {&img, &big};
    struct Multi {
        CRasterFile* file;
        CRaster** images;
        int32_t count;
        const char* text;
    } multi[] = {
        {nullptr, withNull, 2, "invalid file pointer"},
        {&mf, nullptr, 1, "multipage GIF, no images!"},
        {&mf, none, 1, "multipage GIF, no images!"},
        {&mf, withNull, 0, "multipage GIF, no images!"},
        {&mf, withNull, 2, "Bad image pointer"},
        {&mf, deep, 2, "multipage GIF, every frame needs a palette"},
        {&mf, outside, 2, "multipage GIF, frame outside the first image"},
    };
    // The file pointer is checked first, so with a null file the null second image is never
    // reached. A single null entry, a null array or a count of 0 all give the no-images text,
    // while a null after a good frame gives the bad-pointer text.
    for (const Multi& m : multi) {
        EXPECT_FALSE(writer.Encode(m.file, m.images, m.count));
        EXPECT_STREQ(writer.GetLastError(), m.text);
    }
    EXPECT_EQ(mf.Size(), 0) << "nothing is written before the frames are checked";

    // A stream that fails to write.
    FILE* full = std::fopen("/dev/full", "wb");
    if (full) {
        EXPECT_FALSE(img.Encode(full, RASTER_FORMAT_GIF));
        EXPECT_STREQ(img.GetLastError(), "Write Error in GIF file");
        std::fclose(full);
    }
    CRaster empty;
    uint8_t* buf = nullptr;
    int32_t size = 0;
    // An image that holds no picture fails to encode into a buffer with its own text.
    EXPECT_FALSE(empty.Encode(buf, size, RASTER_FORMAT_GIF));
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");
}

TEST(RasterGIF, EncoderChecksEveryWrite)
{
    // Each mode at 8 bits, a 1-bit picture, a mosaic of four tiles and a two-frame animation: a stream that stops
    // taking bytes anywhere fails the write.
    CRaster eight = MakePattern(12, 10, 8), one = MakePattern(9, 3, 1), rgb = MakePattern(20, 16, 24);
    for (uint32_t mode : {RASTER_GIF_LZW, RASTER_GIF_NONE, RASTER_GIF_RLE}) {
        for (CRaster* img : {&eight, &one, &rgb}) {
            // The codec option is set on the shared images, so each pass of the outer loop encodes
            // all three in the new mode.
            img->SetCodecOption(mode, RASTER_FORMAT_GIF);
            auto write = [&](CRasterFile* f) { return img->Encode(f, RASTER_FORMAT_GIF); };
            EXPECT_EQ(EveryShortWriteFails(write, *img, "Write Error in GIF file"), "")
                << "mode " << mode << " bpp " << img->GetBpp();
        }
    }
    CRaster second = MakePattern(12, 10, 8);
    CRaster* frames[] = {&eight, &second};
    CRasterGIF writer;
    // The comment adds one more extension to the animation's stream.
    writer.SetComment("frames");
    // The true argument asks for local tables, so their writes are covered too.
    auto write = [&](CRasterFile* f) { return writer.Encode(f, frames, 2, true); };
    EXPECT_EQ(EveryShortWriteFails(write, writer, "Write Error in GIF file"), "");
}
