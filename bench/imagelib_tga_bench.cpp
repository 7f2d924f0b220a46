// TGA decoding speed on a 2048 x 2048 map picture at every depth, raw and run-length, and on a picture whose pixels
// all differ (run-length files of raw packets), beside stb_image reading the same bytes.
#include "imagelib/Raster.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/StbPeer.h"

namespace {

constexpr uint32_t kSide = 2048;

// A 18-byte header, the colour map when given, then the pixel bytes.
std::vector<uint8_t> Tga(uint8_t type, uint8_t depth, const std::vector<uint8_t>& map, const std::vector<uint8_t>& px)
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
                              static_cast<uint8_t>(kSide),
                              static_cast<uint8_t>(kSide >> 8),
                              static_cast<uint8_t>(kSide),
                              static_cast<uint8_t>(kSide >> 8),
                              depth,
                              0};
    f.insert(f.end(), map.begin(), map.end());
    f.insert(f.end(), px.begin(), px.end());
    return f;
}

// Run-length packets of pixels of `bytes` bytes each, rows packed separately: repeats as run packets, pixels
// that differ from their neighbours together in raw packets.
std::vector<uint8_t> Packets(const std::vector<uint8_t>& raw, uint32_t bytes)
{
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < kSide; ++y) {
        const uint8_t* row = raw.data() + static_cast<size_t>(y) * kSide * bytes;
        auto same = [&](uint32_t a, uint32_t b) {
            return std::equal(row + a * bytes, row + (a + 1) * bytes, row + b * bytes);
        };
        for (uint32_t x = 0; x < kSide;) {
            uint32_t n = 1;
            while (x + n < kSide && n < 128 && same(x, x + n))
                ++n;
            if (n > 1) {
                out.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
                out.insert(out.end(), row + x * bytes, row + (x + 1) * bytes);
            } else {
                while (x + n < kSide && n < 128 && (x + n + 1 >= kSide || !same(x + n, x + n + 1)))
                    ++n;
                out.push_back(static_cast<uint8_t>(n - 1));
                out.insert(out.end(), row + x * bytes, row + (x + n) * bytes);
            }
            x += n;
        }
    }
    return out;
}

struct Inputs {
    std::vector<uint8_t> raw32, rle32, rawPacketRle32, raw24, rle24, raw16, rle16, raw8, rle8;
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
    }
};

Inputs& Get()
{
    static Inputs inputs;
    return inputs;
}

void SetRate(benchmark::State& state)
{
    state.counters["MP/s"] =
        benchmark::Counter(static_cast<double>(kSide) * kSide / 1e6, benchmark::Counter::kIsIterationInvariantRate);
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
    SetRate(state);
}

void StbDecode(benchmark::State& state, std::vector<uint8_t> Inputs::*file)
{
    StbDecodeLoop(state, Get().*file);
    SetRate(state);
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
