// The raster image object: creation, copying, hand-over, destruction, header accessors and array import.
#include "imagelib/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// The process-wide memory cap shared by every image: CreateBlock checks the whole DIB block
// against it and PlaneFits checks an alpha or selection plane against it. SetMaxMemory is the only
// writer.
uint64_t g_maxMemory = RASTER_MAX_MEMORY;

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// kPage is the page size used to align the advised range; blocks of kLarge (4 MiB) or more are the
// only ones given huge-page advice.
constexpr size_t kPage = 4096, kLarge = size_t{4} << 20;
// Blocks this large are mapped afresh by the allocator every time and given back on release.
constexpr size_t kAlwaysMapped = size_t{32} << 20;

// Whether [begin, end) lies in a range already advised; if not, it is remembered as advised now. A block the
// allocator gives again where an earlier picture lay keeps its advice.
bool AdvisedBefore(uintptr_t begin, uintptr_t end)
{
    struct Range {
        uintptr_t begin = 0, end = 0;
    };
    static std::mutex lock;
    // Eight remembered ranges, overwritten in turn through next, so a ninth distinct range
    // replaces the oldest one.
    static Range ranges[8];
    static size_t next = 0;
    // Held for the whole lookup and update, since pictures may be allocated from several threads
    // at once.
    std::lock_guard<std::mutex> hold(lock);
    // A range counts as advised only when it lies wholly inside one remembered range; a range that
    // only partly overlaps one is recorded as new.
    for (const Range& r : ranges)
        if (r.begin <= begin && end <= r.end)
            return true;
    ranges[next] = {begin, end};
    next = (next + 1) % std::size(ranges);
    return false;
}
#endif

// A block for a picture, zeroed unless the caller writes it all. Large ones ask for huge pages while their memory is
// still to be taken from the system: a fresh picture is written once from end to end, and taking it 4 KiB page by
// page costs more than the writing itself. A block given again where an earlier picture lay is not asked again,
// and no system call finds that out: on some systems any call empties the address cache, and the copy that follows
// then costs a third more.
void* AllocPicture(size_t bytes, bool zeroed)
{
    // calloc hands back zeroed memory; malloc is used when the caller will write every byte
    // itself.
    void* block = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // From kAlwaysMapped upward the memory is always fresh, so it is advised without consulting
    // the table; between kLarge and kAlwaysMapped it is advised only the first time that range
    // appears.
    if (block && bytes >= kLarge) {
        // The start is rounded up and the end rounded down to page boundaries, so the advice
        // covers only whole pages inside the block. For example, a block at 4100 of 5,000,000
        // bytes gives begin 8192 and end 5,001,216.
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kPage - 1) & ~uintptr_t{kPage - 1};
        const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~uintptr_t{kPage - 1};
        // Only advice: where the kernel does not take it, the block works the same.
        if (bytes >= kAlwaysMapped || !AdvisedBefore(begin, end))
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
    return block;
}

// Bits held for a requested depth: 1, 4, 8 or 24.
uint32_t HeldBits(uint32_t bits)
{
    // Depths that are not held are rounded up to the next held one: 0 gives 1, 2 gives 4, and both
    // 16 and 32 give 24.
    if (bits <= 1)
        return 1;
    if (bits <= 4)
        return 4;
    if (bits <= 8)
        return 8;
    return 24;
}

} // namespace

void CRaster::SetMaxMemory(uint64_t bytes)
{
    // Sizes and stream positions are signed 32-bit: never allow more than that.
    g_maxMemory = std::min<uint64_t>(bytes, INT32_MAX);
}

uint64_t CRaster::GetMaxMemory()
{
    return g_maxMemory;
}

const char* CRaster::GetVersion()
{
    return "Raster 2.10";
}

float CRaster::GetVersionNumber()
{
    return 2.10f;
}

// ---- construction ----

void CRaster::Startup(uint32_t imagetype)
{
    // Every constructor runs this first. Zeroing m_info leaves pGhost null and nNumLayers zero,
    // and Destroy relies on both when Create, Copy or Decode calls it next.
    m_pDib = nullptr;
    m_pSelection = nullptr;
    m_pAlpha = nullptr;
    m_ppLayers = nullptr;
    std::memset(&m_head, 0, sizeof(m_head));
    std::memset(&m_info, 0, sizeof(m_info));
    m_info.dwType = imagetype;
    m_info.nQuality = 90;
    m_info.nAlphaMax = 255;
    m_info.nBkgndIndex = -1;
    m_info.bEnabled = true;
    // The setters are used so that the header's pixels-per-metre fields agree with xDPI and yDPI
    // from the start.
    SetXDPI(96);
    SetYDPI(96);
}

CRaster::CRaster(uint32_t imagetype)
{
    Startup(imagetype);
}

// A constructor cannot report failure. After it, IsValid and GetLastError tell whether the
// creation, load or decode worked.
CRaster::CRaster(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp, uint32_t imagetype)
{
    Startup(imagetype);
    Create(dwWidth, dwHeight, wBpp, imagetype);
}

CRaster::CRaster(const CRaster& src, bool copypixels, bool copyselection, bool copyalpha)
{
    Startup(src.GetType());
    Copy(src, copypixels, copyselection, copyalpha);
}

CRaster::CRaster(const char* filename, uint32_t imagetype)
{
    Startup(imagetype);
    Load(filename, imagetype);
}

CRaster::CRaster(FILE* stream, uint32_t imagetype)
{
    Startup(imagetype);
    Decode(stream, imagetype);
}

CRaster::CRaster(CRasterFile* stream, uint32_t imagetype)
{
    Startup(imagetype);
    Decode(stream, imagetype);
}

CRaster::CRaster(uint8_t* buffer, uint32_t size, uint32_t imagetype)
{
    Startup(imagetype);
    Decode(buffer, size, imagetype);
}

CRaster::~CRaster()
{
    // On a ghost, Destroy returns false and frees nothing, so the source image keeps the blocks
    // the ghost shares.
    Destroy();
}

CRaster& CRaster::operator=(const CRaster& src)
{
    // With its default flags, Copy duplicates the pixels, the selection and the alpha as well.
    if (this != &src)
        Copy(src);
    return *this;
}

void CRaster::SetError(const char* text)
{
    if (!text)
        text = "";
    // strncpy writes no terminator when the text fills the buffer, so the next line always ends
    // it. A longer text is cut to 255 characters.
    std::strncpy(m_info.szLastError, text, sizeof(m_info.szLastError) - 1);
    m_info.szLastError[sizeof(m_info.szLastError) - 1] = 0;
}

// ---- creation and life ----

uint8_t* CRaster::Create(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp, uint32_t imagetype)
{
    return CreateBlock(dwWidth, dwHeight, wBpp, imagetype, true);
}

uint8_t* CRaster::CreateUnfilled(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp, uint32_t imagetype)
{
    return CreateBlock(dwWidth, dwHeight, wBpp, imagetype, false);
}

uint8_t* CRaster::CreateBlock(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp, uint32_t imagetype, bool zeroed)
{
    // A ghost cannot be recreated, because Destroy refuses. In that case null comes back and the
    // error text is left as it was.
    if (!Destroy())
        return nullptr;
    if (dwWidth == 0 || dwHeight == 0) {
        SetError("CRaster::Create : width and height must be greater than zero");
        return nullptr;
    }
    // Rows are padded to whole 32-bit words. Width 3 at 24 bits gives (72+31)/32 = 3 words, which
    // is 12 bytes; width 10 at 1 bit gives 1 word, which is 4 bytes.
    uint32_t bits = HeldBits(wBpp);
    // Sizes in 64 bits against a real cap: the header fields are signed 32-bit, the block must fit the cap.
    uint64_t effWidth = ((static_cast<uint64_t>(dwWidth) * bits + 31) / 32) * 4;
    // Only the palette depths carry a colour table; at 24 bits colors is 0 and no palette follows
    // the header.
    uint32_t colors = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    uint64_t headAndPalette = kRasterInfoHeaderSize + colors * 4ull;
    // The height is compared with the room left after the header and palette, divided by the row
    // size, so the product never overflows. For example, a 1 GiB cap with 30000-byte rows allows
    // about 35791 rows.
    if (dwWidth > INT32_MAX || dwHeight > INT32_MAX || dwHeight > (g_maxMemory - headAndPalette) / effWidth) {
        SetError("RASTER_MAX_MEMORY exceeded");
        return nullptr;
    }
    uint64_t imageSize = effWidth * dwHeight;

    m_head.biSize = kRasterInfoHeaderSize;
    m_head.biWidth = static_cast<int32_t>(dwWidth);
    m_head.biHeight = static_cast<int32_t>(dwHeight);
    m_head.biPlanes = 1;
    m_head.biBitCount = static_cast<uint16_t>(bits);
    m_head.biCompression = 0;
    // This fits 32 bits because SetMaxMemory never lets the cap go past INT32_MAX.
    m_head.biSizeImage = static_cast<uint32_t>(imageSize);
    m_head.biClrUsed = colors;
    m_head.biClrImportant = 0;
    m_info.dwEffWidth = static_cast<uint32_t>(effWidth);
    m_info.dwType = imagetype;
    // The nearest-colour cache belongs to the old palette, so it is dropped.
    m_info.last_c_isvalid = false;

    // Zeroed unless the caller writes every pixel: decoders that stop early leave black pixels, never old heap bytes.
    m_pDib = static_cast<uint8_t*>(AllocPicture(static_cast<size_t>(headAndPalette + imageSize), zeroed));
    // The header fields that were just set are cleared again, so the image reads as empty (IsValid
    // is false and the width is 0). The type and the other record fields keep their new values.
    if (!m_pDib) {
        m_head.biWidth = 0;
        m_head.biHeight = 0;
        m_head.biBitCount = 0;
        m_head.biSizeImage = 0;
        m_head.biClrUsed = 0;
        m_info.dwEffWidth = 0;
        SetError("CRaster::Create can't allocate memory");
        return nullptr;
    }
    // The header is written into the block's first bytes; the palette follows it and the pixels
    // follow the palette, which is why pImage is offset by headAndPalette.
    SyncHeaderToDib();
    m_info.pImage = m_pDib + headAndPalette;
    // A block from malloc still gets its palette and row padding cleared, so only the pixels are
    // left for the caller to write.
    if (!zeroed)
        ZeroAllButPixels();
    return m_pDib;
}

void CRaster::ZeroAllButPixels()
{
    std::memset(m_pDib + kRasterInfoHeaderSize, 0, m_head.biClrUsed * 4u);
    // The bytes past each row's last pixel up to the 4-byte boundary.
    const size_t used = (static_cast<size_t>(GetWidth()) * m_head.biBitCount + 7) / 8, eff = m_info.dwEffWidth;
    // Rows that need no padding skip the loop. Width 10 at 4 bits uses 5 of 8 bytes and so clears
    // 3 bytes per row; width 4 at 24 bits uses all 12 bytes.
    if (used == eff)
        return;
    for (uint32_t y = 0; y < GetHeight(); ++y)
        std::memset(m_info.pImage + eff * y + used, 0, eff - used);
}

void CRaster::SyncHeaderToDib()
{
    if (m_pDib)
        rasterbytes::WriteInfoHeader(m_pDib, m_head);
}

bool CRaster::Destroy()
{
    // A ghost shares its source's blocks. Refusing here means they are never freed twice, and
    // callers see false.
    if (m_info.pGhost)
        return false;
    if (m_ppLayers) {
        // The image owns its layers: each one is deleted, then the array that holds them.
        for (int32_t n = 0; n < m_info.nNumLayers; ++n)
            delete m_ppLayers[n];
        delete[] m_ppLayers;
        m_ppLayers = nullptr;
    }
    m_info.nNumLayers = 0;
    std::free(m_pSelection);
    m_pSelection = nullptr;
    std::free(m_pAlpha);
    m_pAlpha = nullptr;
    std::free(m_pDib);
    m_pDib = nullptr;
    m_info.pImage = nullptr;
    m_info.dwEffWidth = 0;
    // Only the size fields are cleared. biSize, the DPI and the rest of the record survive, so a
    // later Create keeps those settings.
    m_head.biWidth = 0;
    m_head.biHeight = 0;
    m_head.biBitCount = 0;
    m_head.biSizeImage = 0;
    m_head.biClrUsed = 0;
    return true;
}

void CRaster::Copy(const CRaster& src, bool copypixels, bool copyselection, bool copyalpha)
{
    // A ghost destination, or copying an image onto itself, leaves everything unchanged.
    if (&src == this || !Destroy())
        return;
    // The whole record is taken first, so settings such as the DPI, the transparency, the codec
    // options and the offsets carry over.
    m_info = src.m_info;
    // The copy owns its blocks: it mirrors nothing and holds no layers.
    m_info.pGhost = nullptr;
    m_info.nNumLayers = 0;
    m_info.pImage = nullptr;
    m_info.dwEffWidth = 0;
    // For an empty source only the header is taken, and the copy stays without a block.
    if (!src.IsValid()) {
        m_head = src.m_head;
        return;
    }
    // Create overwrites pImage, dwEffWidth, dwType and the cache flag. The record is saved here,
    // and afterwards it is restored around the new block's pointer and row size.
    RASTERINFO kept = m_info;
    if (!Create(src.GetWidth(), src.GetHeight(), src.GetBpp(), src.GetType()))
        return;
    kept.pImage = m_info.pImage;
    kept.dwEffWidth = m_info.dwEffWidth;
    m_info = kept;
    m_head = src.m_head;
    if (copypixels) {
        // GetSize counts the header, the palette and the pixels, so one memcpy duplicates the
        // whole block. Create has already sized it to match the source's header.
        std::memcpy(m_pDib, src.m_pDib, GetSize());
        SyncHeaderToDib();
    } else {
        // Only the colour table is taken; the pixels stay the zeros Create left.
        SetPalette(src.GetPalette(), 256);
        SyncHeaderToDib();
    }
    // The selection and the alpha are unpadded planes of width × height bytes. If an allocation
    // fails, that plane is left out without any error.
    if (copyselection && src.m_pSelection) {
        m_pSelection = static_cast<uint8_t*>(std::malloc(PlaneSize()));
        if (m_pSelection)
            std::memcpy(m_pSelection, src.m_pSelection, PlaneSize());
    }
    if (copyalpha && src.m_pAlpha) {
        m_pAlpha = static_cast<uint8_t*>(std::malloc(PlaneSize()));
        if (m_pAlpha)
            std::memcpy(m_pAlpha, src.m_pAlpha, PlaneSize());
    }
}

bool CRaster::Transfer(CRaster& from)
{
    // Handing an image to itself changes nothing and counts as done.
    if (&from == this)
        return true;
    // A ghost owns nothing it could hand over.
    if (from.m_info.pGhost || !Destroy())
        return false;
    // The destination takes ownership of every block. from is then emptied, so its own Destroy or
    // destructor frees none of them.
    m_head = from.m_head;
    m_info = from.m_info;
    m_pDib = from.m_pDib;
    m_pSelection = from.m_pSelection;
    m_pAlpha = from.m_pAlpha;
    m_ppLayers = from.m_ppLayers;
    m_info.pGhost = nullptr;

    // The DPI, type and options of from are cleared as well, so it reads as a newly made empty
    // image.
    std::memset(&from.m_head, 0, sizeof(from.m_head));
    std::memset(&from.m_info, 0, sizeof(from.m_info));
    from.m_pDib = nullptr;
    from.m_pSelection = nullptr;
    from.m_pAlpha = nullptr;
    from.m_ppLayers = nullptr;
    return true;
}

// This image is made to share src's blocks without owning them. Because pGhost is set, Destroy
// refuses afterwards, and the blocks stay src's to free.
void CRaster::Ghost(const CRaster* src)
{
    if (!src)
        return;
    m_head = src->m_head;
    m_info = src->m_info;
    m_pDib = src->m_pDib;
    m_pSelection = src->m_pSelection;
    m_pAlpha = src->m_pAlpha;
    m_ppLayers = src->m_ppLayers;
    m_info.pGhost = const_cast<CRaster*>(src);
}

void CRaster::CopyInfo(const CRaster& src)
{
    // This acts only on an image without a picture; one that has a block is left untouched.
    if (m_pDib)
        return;
    m_info = src.m_info;
    // Only the record: the source's blocks stay the source's.
    m_info.pImage = nullptr;
    m_info.dwEffWidth = 0;
    m_info.pGhost = nullptr;
    m_info.nNumLayers = 0;
}

void CRaster::Clear(uint8_t bval)
{
    if (!m_pDib)
        return;
    // For 1 bit, any non-zero value sets every bit. For 4 bits, the low nibble is repeated in both
    // halves: 3 becomes 51, so every pixel gets index 3.
    if (GetBpp() == 1)
        bval = bval ? 255 : 0;
    else if (GetBpp() == 4)
        bval = static_cast<uint8_t>((bval & 15) * 17);
    // biSizeImage covers whole rows, so the padding bytes are filled too.
    std::memset(m_info.pImage, bval, m_head.biSizeImage);
}

bool CRaster::CreateFromArray(const uint8_t* pArray, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBitsperpixel,
                              uint32_t dwBytesperline, bool bFlipImage)
{
    // A null source fails before Create, so the current picture is kept.
    if (!pArray)
        return false;
    return CreateFromLines([&](uint32_t y) { return pArray + static_cast<size_t>(y) * dwBytesperline; }, dwWidth,
                           dwHeight, dwBitsperpixel, dwBytesperline, bFlipImage);
}

bool CRaster::CreateFromMatrix(uint8_t** ppMatrix, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBitsperpixel,
                               uint32_t dwBytesperline, bool bFlipImage)
{
    if (!ppMatrix)
        return false;
    return CreateFromLines([&](uint32_t y) -> const uint8_t* { return ppMatrix[y]; }, dwWidth, dwHeight, dwBitsperpixel,
                           dwBytesperline, bFlipImage);
}

bool CRaster::CreateFromLines(const std::function<const uint8_t*(uint32_t)>& lineAt, uint32_t dwWidth,
                              uint32_t dwHeight, uint32_t dwBitsperpixel, uint32_t dwBytesperline, bool bFlipImage)
{
    // A 32-bit source is stored as 24 bits, because HeldBits rounds 32 down to 24, with its fourth
    // byte going into the alpha plane.
    if (!(dwBitsperpixel == 1 || dwBitsperpixel == 4 || dwBitsperpixel == 8 || dwBitsperpixel == 24 ||
          dwBitsperpixel == 32))
        return false;
    if (!Create(dwWidth, dwHeight, dwBitsperpixel, 0))
        return false;
    // The palette depths get a grey table, and the source's index values are copied unchanged.
    if (dwBitsperpixel < 24)
        SetGrayPalette();
    if (dwBitsperpixel == 32 && !AlphaCreate())
        return false;
    for (uint32_t y = 0; y < dwHeight; ++y) {
        const uint8_t* line = lineAt(y);
        // A skipped line leaves that row as Create zeroed it.
        if (!line)
            continue;
        uint32_t row = bFlipImage ? dwHeight - 1 - y : y;
        uint8_t* dst = m_info.pImage + static_cast<size_t>(row) * m_info.dwEffWidth;
        if (dwBitsperpixel == 32) {
            // Only the whole pixels a line holds: a short line never reads past its end.
            uint32_t n = std::min(dwWidth, dwBytesperline / 4);
            // The alpha plane has no padding, so each row is exactly dwWidth bytes.
            uint8_t* alpha = m_pAlpha + static_cast<size_t>(row) * dwWidth;
            for (uint32_t x = 0; x < n; ++x) {
                // The first three bytes of each pixel are copied in their own order; only the
                // fourth byte goes to the alpha plane.
                dst[3 * x] = line[4 * x];
                dst[3 * x + 1] = line[4 * x + 1];
                dst[3 * x + 2] = line[4 * x + 2];
                alpha[x] = line[4 * x + 3];
            }
        } else {
            // A shorter source line copies only its own bytes, and the rest of the row stays zero.
            std::memcpy(dst, line, std::min(m_info.dwEffWidth, dwBytesperline));
        }
    }
    return true;
}

void CRaster::FreeMemory(void* memblock)
{
    // Only suitable for memory from the malloc family.
    std::free(memblock);
}

// ---- accessors ----

uint32_t CRaster::GetSize() const
{
    // For a valid image this is the size of the whole DIB block: header, pixels and palette.
    return m_head.biSize + m_head.biSizeImage + GetPaletteSize();
}

uint8_t* CRaster::GetBits(uint32_t row)
{
    if (!m_pDib)
        return nullptr;
    // Row 0 is returned even when the height is 0. Rows past the last one give null.
    if (row == 0)
        return m_info.pImage;
    if (row < GetHeight())
        return m_info.pImage + static_cast<size_t>(m_info.dwEffWidth) * row;
    return nullptr;
}

bool CRaster::IsInside(int32_t x, int32_t y) const
{
    // Negative coordinates are refused by the comparisons with zero before the signed width and
    // height are checked.
    return x >= 0 && y >= 0 && x < m_head.biWidth && y < m_head.biHeight;
}

uint8_t CRaster::GetColorType() const
{
    // Alpha takes precedence: 4 with an alpha plane, else 2 above 8 bits and 1 for palette depths.
    if (m_pAlpha)
        return 4;
    return GetBpp() > 8 ? 2 : 1;
}

RGBQUAD CRaster::GetTransColor()
{
    // Palette images with a transparent index report that palette entry; otherwise the stored
    // colour is returned.
    if (m_head.biBitCount < 24 && m_info.nBkgndIndex >= 0)
        return GetPaletteColor(static_cast<uint8_t>(m_info.nBkgndIndex));
    return m_info.nBkgndColor;
}

void CRaster::SetTransColor(RGBQUAD rgb)
{
    // The reserved byte is cleared, so a stored transparent colour always has 0 there.
    rgb.rgbReserved = 0;
    m_info.nBkgndColor = rgb;
}

void CRaster::SetXDPI(int32_t dpi)
{
    // Zero or a negative value falls back to 96.
    if (dpi < 1)
        dpi = 96;
    m_info.xDPI = dpi;
    m_head.biXPelsPerMeter = DpiToPelsPerMeter(dpi);
}

void CRaster::SetYDPI(int32_t dpi)
{
    if (dpi < 1)
        dpi = 96;
    m_info.yDPI = dpi;
    m_head.biYPelsPerMeter = DpiToPelsPerMeter(dpi);
}

void CRaster::SetFlags(uint32_t flags, bool bLockReservedFlags)
{
    // With the lock on, only the low 16 bits are kept: 0x12345678 becomes 0x5678.
    m_info.dwFlags = bLockReservedFlags ? (flags & 0x0000FFFF) : flags;
}

void CRaster::GetOffset(int32_t* x, int32_t* y) const
{
    if (x)
        *x = m_info.xOffset;
    if (y)
        *y = m_info.yOffset;
}

void CRaster::SetOffset(int32_t x, int32_t y)
{
    m_info.xOffset = x;
    m_info.yOffset = y;
}

uint32_t CRaster::GetCodecOption(uint32_t imagetype) const
{
    // A type of 0 means this image's own type. Types past the slot table read as 0 and cannot be
    // set.
    if (imagetype == 0)
        imagetype = GetType();
    return imagetype < RASTER_MAX_FORMATS ? m_info.dwCodecOpt[imagetype] : 0;
}

bool CRaster::SetCodecOption(uint32_t opt, uint32_t imagetype)
{
    if (imagetype == 0)
        imagetype = GetType();
    if (imagetype >= RASTER_MAX_FORMATS)
        return false;
    m_info.dwCodecOpt[imagetype] = opt;
    return true;
}

CRaster* CRaster::GetLayer(int32_t n) const
{
    if (!m_ppLayers || n < 0 || n >= m_info.nNumLayers)
        return nullptr;
    return m_ppLayers[n];
}

bool CRaster::PlaneFits()
{
    // An empty image has a plane size of 0; it fails without setting any error text.
    if (PlaneSize() == 0)
        return false;
    if (PlaneSize() > g_maxMemory) {
        SetError("RASTER_MAX_MEMORY exceeded");
        return false;
    }
    return true;
}

// ---- conversions ----

void CRaster::Bitfield2RGB(const uint8_t* src, uint32_t redmask, uint32_t greenmask, uint32_t bluemask, uint8_t bpp)
{
    // This only converts into a 24-bit image, from 16-bit or 32-bit source words; anything else
    // returns without change.
    if (!src || !m_pDib || GetBpp() != 24 || (bpp != 16 && bpp != 32))
        return;
    uint32_t width = GetWidth();
    uint32_t height = GetHeight();
    uint32_t eff = m_info.dwEffWidth;
    // 16-bit words can only hold the low 16 bits of a mask, so the rest are dropped.
    if (bpp == 16) {
        redmask &= 0xFFFF;
        greenmask &= 0xFFFF;
        bluemask &= 0xFFFF;
    }
    // Each channel's shift and width come from its own mask; values are brought to 8 bits.
    struct Channel {
        uint32_t mask;
        int shift;
        int bits;
        uint8_t Get(uint32_t w) const
        {
            if (!mask)
                return 0;
            uint32_t v = (w & mask) >> shift;
            // A channel is widened or narrowed to 8 bits. A 5-bit value of 31 gives 31 << 3 = 248,
            // and a 10-bit value of 1023 gives 1023 >> 2 = 255.
            return static_cast<uint8_t>(bits >= 8 ? v >> (bits - 8) : v << (8 - bits));
        }
    };
    auto make = [](uint32_t mask) {
        Channel c{mask, 0, 0};
        if (mask) {
            // shift is the mask's lowest set bit and bits its span up to the highest set bit:
            // 0xF800 gives shift 11 and 5 bits.
            c.shift = __builtin_ctz(mask);
            c.bits = 32 - __builtin_clz(mask >> c.shift);
        }
        return c;
    };
    Channel r = make(redmask), g = make(greenmask), b = make(bluemask);
    // A 32-bit source with no masks at all is taken as bytes in blue, green, red order, and the
    // fourth byte is ignored.
    bool plain32 = bpp == 32 && (redmask | greenmask | bluemask) == 0;
    // 16-bit source rows are padded to 4 bytes, so width 3 gives 8 bytes per row.
    uint64_t stride = bpp == 16 ? ((static_cast<uint64_t>(width) + 1) / 2) * 4 : static_cast<uint64_t>(width) * 4;
    // Last row and last pixel first, so the source may be this image's own pixel buffer.
    for (uint32_t y = height; y-- > 0;) {
        const uint8_t* s = src + stride * y;
        uint8_t* d = m_info.pImage + static_cast<uint64_t>(eff) * y;
        for (uint32_t x = width; x-- > 0;) {
            uint32_t w;
            if (bpp == 16) {
                w = rasterbytes::Get16(s + 2 * x);
            } else if (plain32) {
                // All three values are read before any write, so an overlapping destination cannot
                // change them midway.
                uint8_t bb = s[4 * x], gg = s[4 * x + 1], rr = s[4 * x + 2];
                d[3 * x] = bb;
                d[3 * x + 1] = gg;
                d[3 * x + 2] = rr;
                continue;
            } else {
                w = rasterbytes::Get32(s + 4 * x);
            }
            uint8_t bb = b.Get(w), gg = g.Get(w), rr = r.Get(w);
            d[3 * x] = bb;
            d[3 * x + 1] = gg;
            d[3 * x + 2] = rr;
        }
    }
}

int CRaster::CompareColors(const void* elem1, const void* elem2)
{
    const RGBQUAD* c1 = static_cast<const RGBQUAD*>(elem1);
    const RGBQUAD* c2 = static_cast<const RGBQUAD*>(elem2);
    // The weights add up to 1024, so shifting by 10 gives a 0–255 brightness. Pure red gives 76
    // and pure green 149, so red sorts first; the result is negative when the first colour is
    // darker.
    int g1 = (601 * c1->rgbGreen + 306 * c1->rgbRed + 117 * c1->rgbBlue) >> 10;
    int g2 = (601 * c2->rgbGreen + 306 * c2->rgbRed + 117 * c2->rgbBlue) >> 10;
    return g1 - g2;
}

// ---- iterator and geometry ----

CImageIterator::CImageIterator(CRaster* image) : Itx(0), Ity(0), Stepx(0), Stepy(0), IterImage(nullptr), ima(image)
{
    // The iterator starts at row 0; with a null image it holds no row at all.
    if (ima)
        IterImage = ima->GetBits();
}

uint8_t* CImageIterator::SetY(int32_t n)
{
    // A row outside the range, or an invalid image, leaves the position as it was, and the current
    // pointer comes back.
    if (ima && ima->IsValid() && n >= 0 && n <= static_cast<int32_t>(ima->GetHeight())) {
        Ity = n;
        IterImage = ima->m_info.pImage + static_cast<size_t>(ima->GetEffWidth()) * n;
    }
    return IterImage;
}

float CRasterPoint2::Distance(float tx, float ty) const
{
    // The differences are squared in double and only the root is narrowed to float.
    double dx = static_cast<double>(x) - tx;
    double dy = static_cast<double>(y) - ty;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

CRasterPoint2 CRasterRect2::Center() const
{
    return CRasterPoint2((maxCorner.x + minCorner.x) * 0.5f, (maxCorner.y + minCorner.y) * 0.5f);
}

CRasterRect2 CRasterRect2::CrossSection(const CRasterRect2& r2) const
{
    CRasterRect2 cs;
    // The overlap is the larger of the two minimum corners and the smaller of the two maximum
    // corners. (0,0)-(4,4) with (2,1)-(6,3) gives (2,1)-(4,3); touching edges give a zero-width
    // rectangle, and disjoint ones give a default rectangle.
    cs.minCorner.x = std::max(minCorner.x, r2.minCorner.x);
    cs.minCorner.y = std::max(minCorner.y, r2.minCorner.y);
    cs.maxCorner.x = std::min(maxCorner.x, r2.maxCorner.x);
    cs.maxCorner.y = std::min(maxCorner.y, r2.maxCorner.y);
    if (cs.minCorner.x <= cs.maxCorner.x && cs.minCorner.y <= cs.maxCorner.y)
        return cs;
    return CRasterRect2();
}
