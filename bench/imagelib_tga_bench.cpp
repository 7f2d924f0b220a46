// TGA decoding speed on a 2048 x 2048 map picture at every depth, raw and run-length, and on a picture whose pixels
// all differ (run-length files of raw packets); grey pictures also at 1024 x 1024 and 4096 x 4096 and stored from
// the top, all beside stb_image reading the same bytes.
#include "imagelib/Raster.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/StbPeer.h"

namespace {

constexpr uint32_t kSide = 2048;

// A 18-byte header, the colour map when given, then the pixel bytes of a square picture (`side` pixels a row).
std::vector<uint8_t> Tga(uint8_t type, uint8_t depth, const std::vector<uint8_t>& map, const std::vector<uint8_t>& px,
                         uint32_t side = kSide, uint8_t descriptor = 0)
{
    const uint16_t entries = static_cast<uint16_t>(map.size() / 3);
    std::vector<uint8_t> f = {0,
                              static_cast<uint8_t>(entries ? 1 : 0),
                              type,
                              0,
                              0,
                              static_cast<uint8_t>(entries),
                              static_cast<uint8_t>(entries >> 8),
                              static_cast<uint8_t>(entries ? 24 : 0),
                              0,
                              0,
                              0,
                              0,
                              static_cast<uint8_t>(side),
                              static_cast<uint8_t>(side >> 8),
                              static_cast<uint8_t>(side),
                              static_cast<uint8_t>(side >> 8),
                              depth,
                              descriptor};
    f.insert(f.end(), map.begin(), map.end());
    f.insert(f.end(), px.begin(), px.end());
    return f;
}

// Run-length packets of pixels of `bytes` bytes each, rows packed separately: repeats as run packets, pixels
// that differ from their neighbours together in raw packets.
std::vector<uint8_t> Packets(const std::vector<uint8_t>& raw, uint32_t bytes, uint32_t side = kSide)
{
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < side; ++y) {
        const uint8_t* row = raw.data() + static_cast<size_t>(y) * side * bytes;
        auto same = [&](uint32_t a, uint32_t b) {
            return std::equal(row + a * bytes, row + (a + 1) * bytes, row + b * bytes);
        };
        for (uint32_t x = 0; x < side;) {
            uint32_t n = 1;
            while (x + n < side && n < 128 && same(x, x + n))
                ++n;
            if (n > 1) {
                out.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
                out.insert(out.end(), row + x * bytes, row + (x + 1) * bytes);
            } else {
                while (x + n < side && n < 128 && (x + n + 1 >= side || !same(x + n, x + n + 1)))
                    ++n;
                out.push_back(static_cast<uint8_t>(n - 1));
                out.insert(out.end(), row + x * bytes, row + (x + n) * bytes);
            }
            x += n;
        }
    }
    return out;
}

// A grey texture: flat fields split by roads, half of it shaded so that neighbours mostly differ.
std::vector<uint8_t> GreyPicture(uint32_t side)
{
    std::vector<uint8_t> px;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const bool road = x % 512 < 4 || y % 384 < 3;
            const uint8_t field = static_cast<uint8_t>((x / 300) * 29 + (y / 200) * 13);
            const uint8_t shade = static_cast<uint8_t>(field + ((x * 7 + y * 3) ^ (x * y >> 4)) % 23);
            px.push_back(road ? 255 : x < side / 2 ? field : shade);
        }
    return px;
}

struct Inputs {
    std::vector<uint8_t> raw32, rle32, rawPacketRle32, raw24, rle24, raw16, rle16, raw8, rle8;
    // Grey, 2048 and 1024 pixels a side, stored from the bottom or from the top; raw also 4096 a side.
    std::vector<uint8_t> rawGrey, rawGreyTop, rleGrey, rleGreyTop, rawGrey1k, rawGreyTop1k, rleGrey1k, rleGreyTop1k;
    std::vector<uint8_t> rawGrey4k, rawGreyTop4k;
    Inputs()
    {
        std::vector<uint8_t> px32, noisy32, px24, px16, px8, map;
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x) {
                const bool road = x % 512 < 4 || y % 384 < 3;
                const uint8_t block = static_cast<uint8_t>((x / 300) * 7 + (y / 200) * 3);
                const uint8_t b = road ? 40 : static_cast<uint8_t>(block * 37), g = road ? 40 : block * 11,
                              r = road ? 200 : 255 - block, a = road ? 255 : static_cast<uint8_t>(block * 5);
                px8.push_back(road ? 255 : block);
                px24.insert(px24.end(), {b, g, r});
                px32.insert(px32.end(), {b, g, r, a});
                const uint32_t v = (b >> 3) | (g >> 3) << 5 | (r >> 3) << 10;
                px16.insert(px16.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
                noisy32.insert(noisy32.end(), {static_cast<uint8_t>(x * 3 + y), static_cast<uint8_t>(x ^ y),
                                               static_cast<uint8_t>(x * y >> 3), static_cast<uint8_t>(x + y * 7)});
            }
        for (uint32_t i = 0; i < 256; ++i)
            map.insert(map.end(),
                       {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 11), static_cast<uint8_t>(255 - i)});
        raw32 = Tga(2, 32, {}, px32);
        rle32 = Tga(10, 32, {}, Packets(px32, 4));
        rawPacketRle32 = Tga(10, 32, {}, Packets(noisy32, 4));
        raw24 = Tga(2, 24, {}, px24);
        rle24 = Tga(10, 24, {}, Packets(px24, 3));
        raw16 = Tga(2, 16, {}, px16);
        rle16 = Tga(10, 16, {}, Packets(px16, 2));
        raw8 = Tga(1, 8, map, px8);
        rle8 = Tga(9, 8, map, Packets(px8, 1));
        for (uint32_t side : {kSide, kSide / 2}) {
            const std::vector<uint8_t> grey = GreyPicture(side), rle = Packets(grey, 1, side);
            const bool big = side == kSide;
            (big ? rawGrey : rawGrey1k) = Tga(3, 8, {}, grey, side);
            (big ? rawGreyTop : rawGreyTop1k) = Tga(3, 8, {}, grey, side, 0x20);
            (big ? rleGrey : rleGrey1k) = Tga(11, 8, {}, rle, side);
            (big ? rleGreyTop : rleGreyTop1k) = Tga(11, 8, {}, rle, side, 0x20);
        }
        const std::vector<uint8_t> grey4k = GreyPicture(kSide * 2);
        rawGrey4k = Tga(3, 8, {}, grey4k, kSide * 2);
        rawGreyTop4k = Tga(3, 8, {}, grey4k, kSide * 2, 0x20);
    }
};

Inputs& Get()
{
    static Inputs inputs;
    return inputs;
}

// Megapixels a second, the picture's size taken from the file's header.
void SetRate(benchmark::State& state, const std::vector<uint8_t>& file)
{
    const double pixels = static_cast<double>(file[12] | file[13] << 8) * (file[14] | file[15] << 8);
    state.counters["MP/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void Decode(benchmark::State& state, std::vector<uint8_t> Inputs::*file)
{
    const std::vector<uint8_t>& bytes = Get().*file;
    for (auto _ : state) {
        CRaster img;
        if (!img.Decode(const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), RASTER_FORMAT_TGA))
            state.SkipWithError(img.GetLastError());
        benchmark::DoNotOptimize(img.GetBits(0));
    }
    SetRate(state, bytes);
}

void StbDecode(benchmark::State& state, std::vector<uint8_t> Inputs::*file)
{
    StbDecodeLoop(state, Get().*file);
    SetRate(state, Get().*file);
}

} // namespace

// Our decoder and stb_image on the same bytes, side by side.
#define TGA_CASE(name)                                                                                                 \
    BENCHMARK_CAPTURE(Decode, name, &Inputs::name)->Unit(benchmark::kMillisecond);                                     \
    BENCHMARK_CAPTURE(StbDecode, name, &Inputs::name)->Unit(benchmark::kMillisecond)

TGA_CASE(raw32);
TGA_CASE(rle32);
TGA_CASE(rawPacketRle32);
TGA_CASE(raw24);
TGA_CASE(rle24);
TGA_CASE(raw16);
TGA_CASE(rle16);
TGA_CASE(raw8);
TGA_CASE(rle8);
TGA_CASE(rawGrey);
TGA_CASE(rawGreyTop);
TGA_CASE(rleGrey);
TGA_CASE(rleGreyTop);
TGA_CASE(rawGrey1k);
TGA_CASE(rawGreyTop1k);
TGA_CASE(rleGrey1k);
TGA_CASE(rleGreyTop1k);
TGA_CASE(rawGrey4k);
TGA_CASE(rawGreyTop4k);
