// PCX reading and writing: the 128-byte header, the byte run-length stream of plane rows, the 256-colour palette.
#include "imagelib/RasterPCX.h"
#include "imagelib/RasterByteReader.h"

#include <algorithm>
#include <cstring>

namespace {

// The header always takes 128 bytes. Pixel data starts right after it, and a 256-colour palette,
// when there is one, follows the pixel data.
constexpr uint32_t kPcxHeaderSize = 128;
// The first header byte must be 10 for the file to be read as PCX. A byte of 12 opens the trailing
// 256-colour palette.
constexpr uint8_t kManufacturer = 10, kPaletteMark = 12;

// Index x of a stored row of 1, 4 or 8 bits per pixel.
uint8_t LoadIndex(const uint8_t* row, uint32_t x, uint32_t bits)
{
    // Pixels are packed leftmost first, in the high bits. At 1 bit, x = 10 reads byte 1 shifted by
    // 7 - 2 = 5. At 4 bits, even x is the high nibble and odd x the low one. Any other depth reads
    // one byte per pixel.
    switch (bits) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    default:
        return row[x];
    }
}

// Stores index v at x of a row of 1, 4 or 8 bits per pixel.
void StoreIndex(uint8_t* row, uint32_t x, uint32_t bits, uint8_t v)
{
    // Uses LoadIndex's bit order and changes only the bits of pixel x, so the other pixels in the
    // same byte keep their values. v is cut to 1 or 4 bits.
    switch (bits) {
    case 1: {
        uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>((v & 1) ? row[x >> 3] | m : row[x >> 3] & ~m);
        break;
    }
    case 4: {
        uint8_t& b = row[x >> 1];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 0x0F)) : static_cast<uint8_t>((b & 0x0F) | (v << 4));
        break;
    }
    default:
        row[x] = v;
    }
}

// The one-value run writer of 8-bit plane rows: a run ends when the value changes or reaches 63.
class RunWriter {
public:
    explicit RunWriter(CRasterFile* file) : m_file(file) {}
    // Extends the open run, or flushes it first when the value differs or the count has reached
    // 63. Only six bits hold a count. Runs never cross EndRow.
    void Put(uint8_t v)
    {
        if (m_count && (v != m_value || m_count == 63))
            Flush();
        m_value = v;
        ++m_count;
    }
    // The pending run, and a 0 byte when the row's byte count is odd.
    void EndRow(bool pad)
    {
        Flush();
        if (pad)
            Byte(0);
    }
    bool Ok() const { return m_ok; }

private:
    // PutC is called before m_ok is tested, so every byte is still tried after a failure. m_ok
    // stays true only if every write succeeded.
    void Byte(uint8_t b) { m_ok = m_file->PutC(b) && m_ok; }
    void Flush()
    {
        if (!m_count)
            return;
        // A count byte goes out for runs longer than 1 and for any lone value of 0xC0 or more,
        // since a reader would take such a byte as a count. A single 0xC5 becomes C1 C5, and five
        // zeros become C5 00.
        if (m_count > 1 || m_value >= 0xC0)
            Byte(static_cast<uint8_t>(0xC0 | m_count));
        Byte(m_value);
        m_count = 0;
    }
    CRasterFile* m_file;
    uint8_t m_value = 0;
    // Pending copies of m_value: 0 when no run is open, never above 63.
    uint32_t m_count = 0;
    bool m_ok = true;
};

} // namespace

// Records the message and returns false, so callers can fail in one statement.
bool CRasterPCX::Fail(const char* text)
{
    SetError(text);
    return false;
}

bool CRasterPCX::PlanesToPixels(uint8_t* pixels, const uint8_t* bitplanes, uint32_t lineBytes, uint32_t planes,
                                uint32_t bitsPerPixel, uint32_t width)
{
    // Builds each pixel's index from up to four 1-bit planes, with plane p giving bit p. A pixel
    // set in planes 0 and 2 gets index 5.
    if (planes > 4)
        return Fail("Can't handle more than 4 planes");
    if (bitsPerPixel != 1)
        return Fail("Can't handle more than 1 bit per pixel");
    // Pixels beyond what lineBytes covers keep this 0.
    std::memset(pixels, 0, width);
    for (uint32_t p = 0; p < planes; ++p) {
        const uint8_t* plane = bitplanes + static_cast<size_t>(p) * lineBytes;
        // A plane line covers lineBytes * 8 pixels. With lineBytes 2, only 16 pixels are read even
        // if width is larger.
        const uint32_t inside = std::min<uint64_t>(width, static_cast<uint64_t>(lineBytes) * 8);
        for (uint32_t x = 0; x < inside; ++x)
            if ((plane[x >> 3] >> (7 - (x & 7))) & 1)
                pixels[x] = static_cast<uint8_t>(pixels[x] | (1 << p));
    }
    return true;
}

bool CRasterPCX::UnpackPixels(uint8_t* pixels, const uint8_t* bitplanes, uint32_t lineBytes, uint32_t planes,
                              uint32_t bitsPerPixel, uint32_t width)
{
    if (planes != 1)
        return Fail("Can't handle packed pixels with more than 1 plane.");
    // Each byte holds perByte pixels, leftmost in the high bits. At 2 bits per pixel, perByte is 4
    // and mask is 3, so x = 5 reads byte 1 with shift 8 - 2 * 2 = 4.
    const uint32_t perByte = 8 / bitsPerPixel, mask = (1u << bitsPerPixel) - 1;
    const uint32_t inside = std::min<uint64_t>(width, static_cast<uint64_t>(lineBytes) * perByte);
    for (uint32_t x = 0; x < inside; ++x) {
        uint32_t shift = 8 - bitsPerPixel * (x % perByte + 1);
        pixels[x] = static_cast<uint8_t>((bitplanes[x / perByte] >> shift) & mask);
    }
    // Pixels past the stored line get index 0.
    std::fill(pixels + inside, pixels + width, 0);
    return true;
}

// Writes bit `plane` of each index as one bit per pixel, leftmost in the high bit. Bits past width
// keep whatever the caller put there.
void CRasterPCX::PackPlane(uint8_t* buff, const uint8_t* indices, uint32_t width, uint32_t plane)
{
    for (uint32_t x = 0; x < width; ++x) {
        uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
        if ((indices[x] >> plane) & 1)
            buff[x >> 3] |= m;
        else
            buff[x >> 3] &= static_cast<uint8_t>(~m);
    }
}

// Encodes like RunWriter over a whole buffer: runs of up to 63 equal bytes, plus a count prefix
// for lone bytes of 0xC0 or more. ok records any failed write, while every byte is still tried.
bool CRasterPCX::RLE(CRasterFile* hFile, const uint8_t* buffer, uint32_t size)
{
    bool ok = true;
    for (uint32_t i = 0; i < size;) {
        uint8_t v = buffer[i];
        uint32_t run = 1;
        while (i + run < size && run < 63 && buffer[i + run] == v)
            ++run;
        if (run > 1 || v >= 0xC0)
            ok = hFile->PutC(static_cast<uint8_t>(0xC0 | run)) && ok;
        ok = hFile->PutC(v) && ok;
        i += run;
    }
    return ok;
}

bool CRasterPCX::Decode(CRasterFile* hFile)
{
    if (!hFile)
        return false;
    uint8_t h[kPcxHeaderSize];
    if (hFile->Read(h, 1, kPcxHeaderSize) != kPcxHeaderSize)
        return Fail("Can't read PCX image");
    if (h[0] != kManufacturer)
        return Fail("Error: Not a PCX file");
    // Only encoding 1, run-length, is accepted.
    if (h[2] != 1)
        return Fail("PCX file has unknown encoding scheme");
    // Header numbers are little-endian 16-bit values: the window at 4..11, DPI at 12..15, the
    // plane count at 65 and the bytes per plane line at 66.
    const uint32_t bpp = h[3], planes = h[65], lineBytes = rasterbytes::Get16(h + 66);
    const uint32_t xmin = rasterbytes::Get16(h + 4), ymin = rasterbytes::Get16(h + 6);
    const uint32_t xmax = rasterbytes::Get16(h + 8), ymax = rasterbytes::Get16(h + 10);
    SetXDPI(rasterbytes::Get16(h + 12));
    SetYDPI(rasterbytes::Get16(h + 14));
    if (planes > 4)
        return Fail("Can't handle image with more than 4 planes");
    if (xmax < xmin || ymax < ymin)
        return Fail("Bad PCX image size");
    // rgb means 8-bit planes in groups of 3 (red, green, blue) or 4 (plus alpha).
    const bool rgb = bpp == 8 && (planes == 3 || planes == 4);
    if (planes == 0)
        return Fail("PCX image has no planes");
    if (planes == 1 && bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8)
        return Fail("Can't handle packed pixels of this depth");
    // Any other multi-plane image must use 1-bit planes, which are combined into indices further
    // down.
    if (planes > 1 && !rgb && bpp != 1)
        return Fail("Can't handle more than 1 bit per pixel");
    // The window is inclusive, so xmin 0 and xmax 99 give 100 pixels.
    const uint32_t width = xmax - xmin + 1, height = ymax - ymin + 1;
    // Only what a PCX file can hold again: a row of byte planes is at most 65534 bytes (an even count).
    if ((bpp == 8 || rgb) && width > 65534)
        return Fail("Image too large for PCX");

    // The decoded block is bounded by the memory cap and by what the rest of the stream can expand to.
    const uint64_t stride = static_cast<uint64_t>(lineBytes) * planes;
    // The stream decodes into one block of height rows. Each row holds every plane's line back to
    // back, so the block is stride times height bytes.
    const uint64_t blockSize = stride * height;
    if (blockSize > GetMaxMemory())
        return Fail("RASTER_MAX_MEMORY exceeded");
    const int64_t left = CRasterByteReader::Remaining(hFile);
    // Two input bytes expand to at most 63 output bytes, so left * 63 is an upper bound; with 1000
    // bytes left, a block over 63000 bytes is rejected. A negative Remaining means the size is
    // unknown, and the test is skipped.
    if (left >= 0 && blockSize > static_cast<uint64_t>(left) * 63)
        return Fail("corrupted PCX");

    // Multi-plane 1-bit images become 4-bit, since up to four planes give indices below 16.
    const uint32_t bits = rgb ? 24 : planes > 1 ? 4 : bpp;
    if (!Create(width, height, bits, RASTER_FORMAT_PCX))
        return false;
    if (planes == 4 && rgb && !AlphaCreate())
        return false;
    if (GetEscape())
        return Fail("Cancelled");

    std::vector<uint8_t> block, indices;
    try {
        block.resize(static_cast<size_t>(blockSize));
        indices.resize(width);
    } catch (...) {
        return Fail("can't allocate memory");
    }
    CRasterByteReader in(hFile);
    // The whole block is filled as one stream, so runs may cross row and plane boundaries.
    for (size_t i = 0; i < block.size();) {
        int c = in.Get();
        if (c < 0)
            return Fail("corrupted PCX");
        if ((c & 0xC0) != 0xC0) {
            block[i++] = static_cast<uint8_t>(c);
            continue;
        }
        // The low six bits are the count. A count of 0 still consumes the value byte but writes
        // nothing.
        const size_t count = static_cast<size_t>(c & 0x3F);
        // The count is compared with the room left rather than added to i, so a run can never
        // write past the block.
        if (count > block.size() - i)
            return Fail("repeat count spans end of image");
        int v = in.Get();
        if (v < 0)
            return Fail("corrupted PCX");
        std::memset(block.data() + i, v, count);
        i += count;
    }

    // The header's 48 bytes give 16 entries. The other entries stay 0 unless the trailing palette
    // replaces the whole table.
    uint8_t table[256 * 3] = {};
    std::memcpy(table, h + 16, 48);
    if (bpp == 8 && planes == 1) {
        // The trailing palette comes right after the pixel data: the marker byte, then 768 bytes
        // of red, green and blue.
        if (in.Get() != kPaletteMark)
            return Fail("bad color map signature");
        if (in.Read(table, sizeof(table)) != sizeof(table))
            return Fail("corrupted PCX");
    } else if (bpp == 1 && planes == 1) {
        // Single-plane 1-bit images get black and white, whatever the header palette holds.
        static const uint8_t kBlackWhite[6] = {0, 0, 0, 255, 255, 255};
        std::memcpy(table, kBlackWhite, sizeof(kBlackWhite));
    }
    for (uint32_t i = 0; i < GetNumColors(); ++i)
        SetPaletteColor(static_cast<uint8_t>(i), table[3 * i], table[3 * i + 1], table[3 * i + 2]);

    for (uint32_t y = 0; y < height; ++y) {
        if (GetEscape())
            return Fail("Cancelled");
        const uint8_t* src = block.data() + static_cast<size_t>(y) * stride;
        // File rows run top first while the image counts rows from the bottom, so file row 0 lands
        // in row height - 1.
        const uint32_t row = height - 1 - y;
        uint8_t* dst = GetBits(row);
        if (rgb) {
            // Bytes past the plane's line length stay 0.
            const uint32_t inside = std::min(width, lineBytes);
            for (uint32_t x = 0; x < inside; ++x) {
                // The image stores blue, green, red, so plane 0 (red) goes to byte 2 and plane 2
                // (blue) to byte 0.
                dst[3 * x + 2] = src[x];
                dst[3 * x + 1] = src[lineBytes + x];
                dst[3 * x] = src[2 * static_cast<size_t>(lineBytes) + x];
            }
            // The fourth plane fills the alpha channel. Columns past lineBytes get alpha 0.
            if (planes == 4)
                for (uint32_t x = 0; x < width; ++x)
                    AlphaSet(static_cast<int32_t>(x), static_cast<int32_t>(row),
                             x < inside ? src[3 * static_cast<size_t>(lineBytes) + x] : 0);
            continue;
        }
        // One plane means packed pixels and several planes mean bit planes. Either way, indices is
        // filled for the full width.
        bool ok = planes == 1 ? UnpackPixels(indices.data(), src, lineBytes, planes, bpp, width)
                              : PlanesToPixels(indices.data(), src, lineBytes, planes, bpp, width);
        if (!ok)
            return false;
        // StoreIndex packs each index at the image's own depth.
        for (uint32_t x = 0; x < width; ++x)
            StoreIndex(dst, x, GetBpp(), indices[x]);
    }
    return true;
}

bool CRasterPCX::Encode(CRasterFile* hFile)
{
    // A true result from EncodeSafeCheck stops the encoding.
    if (EncodeSafeCheck(hFile))
        return false;
    const uint32_t width = GetWidth(), height = GetHeight(), depth = GetBpp();
    const bool deep = depth == 8 || depth == 24;
    // 8- and 24-bit images use 8-bit planes: one plane with a palette, otherwise red, green, blue,
    // plus alpha when it is valid. Lower depths use 1-bit planes: four for 16 colours, one
    // otherwise.
    const uint32_t planes = deep ? (GetPalette() ? 1 : AlphaIsValid() ? 4 : 3) : (GetNumColors() == 16 ? 4 : 1);
    uint32_t lineBytes = deep ? width : (width + 7) / 8;
    // Rounds up to an even count. Width 101 at 8 bits gives 102, and a 1-bit width of 20 gives 3,
    // then 4.
    lineBytes += lineBytes & 1;
    // The header stores width - 1 and height - 1 in 16 bits, so 65536 is the largest size each can
    // hold.
    if (width > 65536 || height > 65536 || lineBytes > 65535)
        return Fail("Image too large for PCX");

    uint8_t h[kPcxHeaderSize] = {};
    h[0] = kManufacturer;
    // Byte 1 is the version, byte 2 is run-length encoding, byte 3 is bits per plane pixel; xmin
    // and ymin stay 0.
    h[1] = 5;
    h[2] = 1;
    h[3] = deep ? 8 : 1;
    rasterbytes::Put16(h + 8, static_cast<uint16_t>(width - 1));
    rasterbytes::Put16(h + 10, static_cast<uint16_t>(height - 1));
    // DPI values are clamped to the 16-bit range before storing.
    rasterbytes::Put16(h + 12, static_cast<uint16_t>(std::clamp(GetXDPI(), 0, 65535)));
    rasterbytes::Put16(h + 14, static_cast<uint16_t>(std::clamp(GetYDPI(), 0, 65535)));
    if (!deep && planes == 1) {
        // For one 1-bit plane, header entry 0 stays black from the zeroed bytes and entry 1
        // becomes white.
        std::memset(h + 19, 255, 3);
    } else if (!deep) {
        // The 16 colours go into the header's 48 palette bytes as red, green, blue.
        for (uint32_t i = 0; i < 16; ++i) {
            RGBQUAD c = GetPaletteColor(static_cast<uint8_t>(i));
            h[16 + 3 * i] = c.rgbRed;
            h[17 + 3 * i] = c.rgbGreen;
            h[18 + 3 * i] = c.rgbBlue;
        }
    }
    h[65] = static_cast<uint8_t>(planes);
    rasterbytes::Put16(h + 66, static_cast<uint16_t>(lineBytes));
    // Stores 1 when the image has no palette, 0 otherwise.
    rasterbytes::Put16(h + 68, GetPalette() ? 0 : 1);
    if (hFile->Write(h, kPcxHeaderSize, 1) != 1)
        return Fail("cannot write PCX header");

    // All pixel data is built in memory and sent to hFile in one Write, so a failure along the way
    // leaves only the header written.
    CRasterMemFile data;
    if (!data.Open())
        return Fail("can't allocate memory");
    bool ok = true;
    if (deep) {
        RunWriter out(&data);
        // lineBytes is width rounded up to even, so an odd width needs one 0 byte after each plane
        // line.
        const bool pad = (width & 1) != 0;
        for (uint32_t y = 0; y < height; ++y) {
            const uint32_t row = height - 1 - y;
            const uint8_t* src = GetBits(row);
            if (planes == 1) {
                for (uint32_t x = 0; x < width; ++x)
                    out.Put(src[x]);
                out.EndRow(pad);
                continue;
            }
            for (uint32_t p = 0; p < planes; ++p) {
                for (uint32_t x = 0; x < width; ++x)
                    out.Put(p == 3 ? AlphaGet(static_cast<int32_t>(x), static_cast<int32_t>(row)) : src[3 * x + 2 - p]);
                out.EndRow(pad);
            }
        }
        ok = out.Ok();
        if (planes == 1) {
            // The first byte is the marker; the 256 entries follow as red, green, blue.
            uint8_t pal[1 + 256 * 3] = {kPaletteMark};
            for (uint32_t i = 0; i < 256; ++i) {
                RGBQUAD c = GetPaletteColor(static_cast<uint8_t>(i));
                pal[1 + 3 * i] = c.rgbRed;
                pal[2 + 3 * i] = c.rgbGreen;
                pal[3 + 3 * i] = c.rgbBlue;
            }
            ok = ok && data.Write(pal, sizeof(pal), 1) == 1;
        }
    } else {
        // The file's 0 is the dark colour: a 1-bit palette with the brighter colour first is written inverted.
        const RGBQUAD c0 = GetPaletteColor(0), c1 = GetPaletteColor(1);
        // When inverting, the XOR with 1 flips every 1-bit index.
        const bool invert = depth == 1 && CompareColors(&c0, &c1) > 0;
        std::vector<uint8_t> indices(width), line(lineBytes);
        for (uint32_t y = 0; y < height && ok; ++y) {
            const uint8_t* src = GetBits(height - 1 - y);
            for (uint32_t x = 0; x < width; ++x)
                indices[x] = static_cast<uint8_t>(LoadIndex(src, x, depth) ^ (invert ? 1 : 0));
            for (uint32_t p = 0; p < planes; ++p) {
                // Zeroing first keeps the padding bits and the even-count pad byte at 0, since
                // PackPlane only touches bits below width.
                std::fill(line.begin(), line.end(), 0);
                PackPlane(line.data(), indices.data(), width, p);
                // Each plane line is encoded on its own, so runs never span planes or rows.
                ok = RLE(&data, line.data(), lineBytes) && ok;
            }
        }
    }
    // Run-length output goes to the memory file, so a failure there is reported as a memory error.
    if (!ok)
        return Fail("can't allocate memory");
    const uint32_t size = static_cast<uint32_t>(data.Size());
    if (hFile->Write(data.GetBuffer(false), size, 1) != 1)
        return Fail("write error");
    return true;
}
