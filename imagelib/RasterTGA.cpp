// TGA reading and writing: the 18-byte header, the colour map by its entry size, raw and run-length rows.
#include "imagelib/RasterTGA.h"
#include "imagelib/RasterByteReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kTgaHeaderSize = 18;
constexpr uint8_t kRightToLeft = 0x10, kTopToBottom = 0x20;

TGAHEADER ReadHeader(const uint8_t* b)
{
    TGAHEADER h;
    h.IdLength = b[0];
    h.CmapType = b[1];
    h.ImageType = b[2];
    h.CmapIndex = rasterbytes::Get16(b + 3);
    h.CmapLength = rasterbytes::Get16(b + 5);
    h.CmapEntrySize = b[7];
    h.X_Origin = rasterbytes::Get16(b + 8);
    h.Y_Origin = rasterbytes::Get16(b + 10);
    h.ImageWidth = rasterbytes::Get16(b + 12);
    h.ImageHeight = rasterbytes::Get16(b + 14);
    h.PixelDepth = b[16];
    h.ImagDesc = b[17];
    return h;
}

void WriteHeader(uint8_t* b, const TGAHEADER& h)
{
    b[0] = h.IdLength;
    b[1] = h.CmapType;
    b[2] = h.ImageType;
    rasterbytes::Put16(b + 3, h.CmapIndex);
    rasterbytes::Put16(b + 5, h.CmapLength);
    b[7] = h.CmapEntrySize;
    rasterbytes::Put16(b + 8, h.X_Origin);
    rasterbytes::Put16(b + 10, h.Y_Origin);
    rasterbytes::Put16(b + 12, h.ImageWidth);
    rasterbytes::Put16(b + 14, h.ImageHeight);
    b[16] = h.PixelDepth;
    b[17] = h.ImagDesc;
}

// Bytes of one pixel or colour-map entry of the given depth (15 bits take two bytes).
uint32_t BytesOf(uint32_t depth)
{
    return (depth + 7) / 8;
}

// A 15- or 16-bit value as blue, green, red: 5 bits each, the top bit ignored.
void From555(const uint8_t* s, uint8_t* bgr)
{
    const uint32_t v = rasterbytes::Get16(s);
    bgr[0] = static_cast<uint8_t>((v & 0x1F) << 3);
    bgr[1] = static_cast<uint8_t>((v >> 2) & 0xF8);
    bgr[2] = static_cast<uint8_t>((v >> 7) & 0xF8);
}

#ifdef __SSE2__
// Sixteen 32-bit pixels: 48 colour bytes and 16 alpha bytes.
inline void SplitBgra16(const uint8_t* s, uint8_t* bgr, uint8_t* alpha)
{
    const __m128i lowColour = _mm_set1_epi64x(0xFFFFFF), highColour = _mm_set1_epi64x(0xFFFFFF000000);
    __m128i c[4], a[4];
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
        a[k] = _mm_srli_epi32(v, 24);
        // Two pixels' colours side by side in each half, then both halves' six bytes side by side.
        const __m128i t = _mm_or_si128(_mm_and_si128(v, lowColour), _mm_and_si128(_mm_srli_epi64(v, 8), highColour));
        c[k] = _mm_or_si128(_mm_move_epi64(t), _mm_slli_si128(_mm_srli_si128(t, 8), 6));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr), _mm_or_si128(c[0], _mm_slli_si128(c[1], 12)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 16),
                     _mm_or_si128(_mm_srli_si128(c[1], 4), _mm_slli_si128(c[2], 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 32),
                     _mm_or_si128(_mm_srli_si128(c[2], 8), _mm_slli_si128(c[3], 4)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha),
                     _mm_packus_epi16(_mm_packs_epi32(a[0], a[1]), _mm_packs_epi32(a[2], a[3])));
}
#endif

// 32-bit pixels: blue, green and red to the row, the fourth byte to the alpha row.
void SplitBgra(const uint8_t* s, uint8_t* bgr, uint8_t* alpha, uint32_t count)
{
    uint32_t i = 0;
#ifdef __SSE2__
    for (; i + 16 <= count; i += 16)
        SplitBgra16(s + 4 * i, bgr + 3 * i, alpha + i);
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // Four pixels at a time: 16 bytes in, 12 colour bytes and 4 alpha bytes out.
        for (; i + 4 <= count; i += 4) {
            uint64_t a, b;
            std::memcpy(&a, s + 4 * i, 8);
            std::memcpy(&b, s + 4 * i + 8, 8);
            const uint64_t lo = (a & 0xFFFFFF) | ((a >> 8) & 0xFFFFFF000000) | (b << 48);
            const uint32_t hi = static_cast<uint32_t>(((b >> 16) & 0xFF) | ((b >> 24) & 0xFFFFFF00));
            const uint32_t al = static_cast<uint32_t>(((a >> 24) & 0xFF) | ((a >> 48) & 0xFF00) |
                                                      ((b >> 8) & 0xFF0000) | ((b >> 32) & 0xFF000000));
            std::memcpy(bgr + 3 * i, &lo, 8);
            std::memcpy(bgr + 3 * i + 8, &hi, 4);
            std::memcpy(alpha + i, &al, 4);
        }
    }
    for (; i < count; ++i) {
        std::memcpy(bgr + 3 * i, s + 4 * i, 3);
        alpha[i] = s[4 * i + 3];
    }
}

// 15- and 16-bit pixels to blue, green and red.
void Split555(const uint8_t* s, uint8_t* bgr, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        From555(s + 2 * i, bgr + 3 * i);
}

// `count` copies of one pixel as the image holds it (1 or 3 bytes).
void FillRun(uint8_t* dst, const uint8_t* px, uint32_t bytes, uint32_t count)
{
    if (bytes == 1) {
        std::memset(dst, px[0], count);
        return;
    }
    uint32_t i = 0;
    if (count >= 4) {
        uint8_t four[12];
        for (uint32_t k = 0; k < 4; ++k)
            std::memcpy(four + 3 * k, px, 3);
        for (; i + 4 <= count; i += 4)
            std::memcpy(dst + 3 * i, four, 12);
    }
    for (; i < count; ++i)
        std::memcpy(dst + 3 * i, px, 3);
}

} // namespace

bool CRasterTGA::Fail(const char* text)
{
    SetError(text);
    return false;
}

bool CRasterTGA::ExpandUncompressedLine(uint8_t* pDest, const TGAHEADER& head, CRasterByteReader& in, uint32_t count,
                                        uint32_t row, uint32_t x0)
{
    const uint32_t depth = head.PixelDepth, n = BytesOf(depth);
    // Index and blue, green, red pixels are stored as they come: one read for the run of them.
    if (depth == 8 || depth == 24) {
        uint8_t* dst = pDest + static_cast<size_t>(x0) * n;
        const uint32_t got = in.Read(dst, count * n);
        if (got == count * n)
            return true;
        std::memset(dst + got, 0, count * n - got);
        return false;
    }
    uint8_t* bgr = pDest + static_cast<size_t>(x0) * 3;
    uint8_t* alpha = nullptr;
    if (depth == 32 && !(alpha = AlphaGetPointer(static_cast<int32_t>(x0), static_cast<int32_t>(row)))) {
        std::memset(bgr, 0, static_cast<size_t>(count) * 3);
        return false;
    }
    // Pixels are taken from the reader's buffer in place; one split between two fills goes through a copy.
    while (count) {
        uint32_t avail = 0;
        const uint8_t* src = in.Peek(avail);
        uint32_t k = std::min(count, avail / n);
        uint8_t px[4];
        if (k == 0) {
            if (in.Read(px, n) != n) {
                std::memset(bgr, 0, static_cast<size_t>(count) * 3);
                return false;
            }
            src = px;
            k = 1;
        }
        if (alpha) {
            SplitBgra(src, bgr, alpha, k);
            alpha += k;
        } else {
            Split555(src, bgr, k);
        }
        if (src != px)
            in.Skip(k * n);
        bgr += static_cast<size_t>(k) * 3;
        count -= k;
    }
    return true;
}

bool CRasterTGA::ExpandCompressedLine(uint8_t* pDest, const TGAHEADER& head, CRasterByteReader& in, uint32_t width,
                                      uint32_t row, uint8_t& carry, uint32_t& carryCount, uint8_t runValue[4])
{
    const uint32_t depth = head.PixelDepth, n = BytesOf(depth), held = depth == 8 ? 1 : 3;
    // A row cut short keeps what it read; the rest is blanked.
    auto blankFrom = [&](uint32_t x) {
        std::memset(pDest + static_cast<size_t>(x) * held, 0, static_cast<size_t>(width - x) * held);
        return false;
    };
    uint8_t* alpha = nullptr;
    if (depth == 32 && !(alpha = AlphaGetPointer(0, static_cast<int32_t>(row))))
        return blankFrom(0);
    for (uint32_t x = 0; x < width;) {
        // A packet carried from the row before goes on; otherwise a new packet header.
        bool isRun;
        uint32_t count;
        if (carryCount) {
            isRun = carry != 0;
            count = carryCount;
        } else {
            int b = in.Get();
            if (b < 0)
                return blankFrom(x);
            isRun = (b & 0x80) != 0;
            count = (static_cast<uint32_t>(b) & 0x7F) + 1;
            if (isRun && in.Read(runValue, n) != n)
                return blankFrom(x);
        }
        const uint32_t here = std::min(count, width - x);
        carry = isRun ? 1 : 0;
        carryCount = count - here;
        if (isRun) {
            uint8_t px[3] = {runValue[0], runValue[1], runValue[2]};
            if (n == 2)
                From555(runValue, px);
            FillRun(pDest + static_cast<size_t>(x) * held, px, held, here);
            if (alpha)
                std::memset(alpha + x, runValue[3], here);
        } else if (!ExpandUncompressedLine(pDest, head, in, here, row, x)) {
            carryCount = 0;
            return blankFrom(x + here);
        }
        x += here;
    }
    return true;
}

bool CRasterTGA::Decode(CRasterFile* hFile)
{
    if (!hFile)
        return false;
    uint8_t b[kTgaHeaderSize];
    if (hFile->Read(b, 1, kTgaHeaderSize) != kTgaHeaderSize)
        return Fail("Not a TGA");
    const TGAHEADER head = ReadHeader(b);
    bool compressed = false;
    switch (head.ImageType) {
    case 1:
    case 2:
    case 3:
        break;
    case 9:
    case 10:
    case 11:
        compressed = true;
        break;
    default:
        return Fail("Unknown TGA image type");
    }
    const uint32_t depth = head.PixelDepth, width = head.ImageWidth, height = head.ImageHeight;
    if (width == 0 || height == 0 || head.CmapLength > 256 ||
        (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32))
        return Fail("bad TGA header");
    // Mapped and grey pictures hold one byte per pixel, true colour more than one.
    const bool trueColor = (head.ImageType & 7) == 2;
    if (trueColor == (depth == 8))
        return Fail("bad TGA header");
    const uint32_t entrySize = head.CmapEntrySize;
    const bool hasMap = head.CmapType != 0 && head.CmapLength > 0;
    if (hasMap && entrySize != 15 && entrySize != 16 && entrySize != 24 && entrySize != 32)
        return Fail("bad TGA header");
    // Mended: a mapped picture without its map was read as all black.
    const bool mapped = (head.ImageType & 7) == 1;
    if (mapped && !hasMap)
        return Fail("Corrupt TGA: colour-mapped picture without a colour map");

    // What the file must still hold for all rows but the last, before any room is made for them.
    const uint32_t pixelBytes = BytesOf(depth);
    const uint64_t before = static_cast<uint64_t>(height - 1) * width;
    uint64_t need = head.IdLength + (hasMap ? static_cast<uint64_t>(head.CmapLength) * BytesOf(entrySize) : 0);
    need += compressed ? (before + 127) / 128 * (1 + pixelBytes) : before * pixelBytes;
    const int64_t left = CRasterByteReader::Remaining(hFile);
    if (left >= 0 && need > static_cast<uint64_t>(left))
        return Fail("corrupted TGA");

    CRasterByteReader in(hFile);
    uint8_t skip[255];
    if (in.Read(skip, head.IdLength) != head.IdLength)
        return Fail("corrupted TGA");
    // Every row is written below, or blanked from where the file stopped: the pixels need no zeroing first.
    if (!CreateUnfilled(width, height, depth, RASTER_FORMAT_TGA)) {
        if (std::strcmp(GetLastError(), "RASTER_MAX_MEMORY exceeded") != 0)
            SetError("TGA Create failed");
        return false;
    }
    if (depth == 32 && !AlphaCreate())
        return FailFromRow(0, head, nullptr);
    if (GetEscape())
        return FailFromRow(0, head, "Cancelled");

    // A 32-bit map holds each entry's alpha; entries the map does not set stay opaque.
    uint8_t mapAlpha[256];
    std::memset(mapAlpha, 255, sizeof(mapAlpha));
    if (hasMap) {
        const uint32_t n = BytesOf(entrySize);
        uint8_t e[4];
        for (uint32_t i = 0; i < head.CmapLength; ++i) {
            if (in.Read(e, n) != n)
                return FailFromRow(0, head, "corrupted TGA");
            uint8_t bgr[3] = {e[0], e[1], e[2]};
            if (n == 2)
                From555(e, bgr);
            // Entry i of the map is colour index first + i.
            const uint32_t index = head.CmapIndex + i;
            if (index < GetNumColors()) {
                SetPaletteColor(static_cast<uint8_t>(index), bgr[2], bgr[1], bgr[0]);
                if (n == 4)
                    mapAlpha[index] = e[3];
            }
        }
    }
    if ((head.ImageType & 7) == 3)
        SetGrayPalette();
    if (!ReadRows(in, head, compressed))
        return false;
    if ((head.ImagDesc & kRightToLeft) && !Mirror())
        return Fail("can't allocate memory");
    // Mended: the alpha of a 32-bit map was dropped; each pixel now takes its entry's, as 32-bit pixels keep theirs.
    if (mapped && entrySize == 32 && !ApplyMapAlpha(mapAlpha))
        return Fail("can't allocate memory");
    return true;
}

uint32_t CRasterTGA::CopyStoredRows(CRasterByteReader& in, uint32_t y, uint32_t rowBytes, bool topDown)
{
    uint32_t avail = 0;
    const uint8_t* src = in.Peek(avail);
    const uint32_t height = GetHeight(), rows = std::min(height - y, avail / rowBytes);
    const size_t eff = GetEffWidth();
    uint8_t* bits = GetBits(0);
    if (!topDown && eff == rowBytes) {
        std::memcpy(bits + eff * y, src, static_cast<size_t>(rows) * rowBytes);
    } else if (!topDown) {
        for (uint32_t k = 0; k < rows; ++k)
            std::memcpy(bits + eff * (y + k), src + static_cast<size_t>(k) * rowBytes, rowBytes);
    } else if (rows) {
        // From the top: the file is read forwards and the picture written from its last row down.
        uint8_t* to = bits + eff * (height - 1 - y);
        for (uint32_t k = 0; k < rows; ++k, to -= eff)
            std::memcpy(to, src + static_cast<size_t>(k) * rowBytes, rowBytes);
    }
    in.Skip(rows * rowBytes);
    return rows;
}

bool CRasterTGA::ReadRows(CRasterByteReader& in, const TGAHEADER& head, bool compressed)
{
    const uint32_t width = GetWidth(), height = GetHeight(), depth = head.PixelDepth;
    const bool topDown = (head.ImagDesc & kTopToBottom) != 0;
    const bool stored = !compressed && (depth == 8 || depth == 24);
    uint8_t carry = 0, runValue[4] = {};
    uint32_t carryCount = 0;
    for (uint32_t y = 0; y < height;) {
        if (GetEscape())
            return FailFromRow(y, head, "Cancelled");
        // A run carried into this row needs no byte; anything else does.
        if (!(carryCount && carry) && in.AtEnd())
            return FailFromRow(y, head, "corrupted TGA");
        if (const uint32_t done = stored ? CopyStoredRows(in, y, width * BytesOf(depth), topDown) : 0) {
            y += done;
            continue;
        }
        // One row at a time: packets, converted pixels, or a stored row that the reader holds only in part.
        const uint32_t row = topDown ? height - 1 - y : y;
        // A row cut short keeps what it read and blanks the rest; only the last row may be cut.
        const bool whole = compressed
                               ? ExpandCompressedLine(GetBits(row), head, in, width, row, carry, carryCount, runValue)
                               : ExpandUncompressedLine(GetBits(row), head, in, width, row, 0);
        if (!whole && y + 1 < height)
            return FailFromRow(y + 1, head, "corrupted TGA");
        ++y;
    }
    return true;
}

bool CRasterTGA::FailFromRow(uint32_t y, const TGAHEADER& head, const char* text)
{
    // Rows y and later of the file are one block: at the top of the picture when it is stored from the top.
    const uint32_t rows = GetHeight() - y;
    std::memset(GetBits((head.ImagDesc & kTopToBottom) ? 0 : y), 0, static_cast<size_t>(rows) * GetEffWidth());
    return text ? Fail(text) : false;
}

bool CRasterTGA::ApplyMapAlpha(const uint8_t mapAlpha[256])
{
    if (!AlphaCreate())
        return false;
    const uint32_t width = GetWidth(), height = GetHeight();
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = GetBits(y);
        uint8_t* alpha = AlphaGetPointer(0, static_cast<int32_t>(y));
        for (uint32_t x = 0; x < width; ++x)
            alpha[x] = mapAlpha[src[x]];
    }
    return true;
}

bool CRasterTGA::Encode(CRasterFile* hFile)
{
    if (EncodeSafeCheck(hFile))
        return false;
    const uint32_t depth = GetBpp(), width = GetWidth(), height = GetHeight();
    if (depth < 8)
        return Fail("Bit depth must be 8 or 24");
    if (width > 65535 || height > 65535)
        return Fail("Image too large for TGA");
    const bool alpha = depth == 24 && AlphaIsValid();
    TGAHEADER head{};
    head.CmapType = GetPalette() ? 1 : 0;
    head.ImageType = depth == 8 ? 1 : 2;
    head.CmapLength = depth == 8 ? 256 : 0;
    head.CmapEntrySize = depth == 8 ? 24 : 0;
    head.ImageWidth = static_cast<uint16_t>(width);
    head.ImageHeight = static_cast<uint16_t>(height);
    head.PixelDepth = static_cast<uint8_t>(alpha ? 32 : depth);
    uint8_t b[kTgaHeaderSize];
    WriteHeader(b, head);
    bool ok = hFile->Write(b, kTgaHeaderSize, 1) == 1;
    if (ok && depth == 8) {
        uint8_t pal[256 * 3];
        for (uint32_t i = 0; i < 256; ++i) {
            RGBQUAD c = GetPaletteColor(static_cast<uint8_t>(i));
            pal[3 * i] = c.rgbBlue;
            pal[3 * i + 1] = c.rgbGreen;
            pal[3 * i + 2] = c.rgbRed;
        }
        ok = hFile->Write(pal, sizeof(pal), 1) == 1;
    }
    const uint32_t rowBytes = alpha ? width * 4 : depth / 8 * width;
    std::vector<uint8_t> line(alpha ? rowBytes : 0);
    for (uint32_t y = 0; y < height && ok; ++y) {
        const uint8_t* src = GetBits(y);
        if (alpha) {
            for (uint32_t x = 0; x < width; ++x) {
                std::memcpy(&line[4 * x], src + 3 * x, 3);
                line[4 * x + 3] = static_cast<uint8_t>(AlphaGet(static_cast<int32_t>(x), static_cast<int32_t>(y)) *
                                                       AlphaGetMax() / 255);
            }
            src = line.data();
        }
        ok = hFile->Write(src, rowBytes, 1) == 1;
    }
    if (!ok)
        return Fail("write error");
    return true;
}
