// The image library's FILE* and memory streams.
#include "imagelib/RasterFile.h"

#include "platform/system/Paths.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

bool CRasterFile::PutC(uint8_t c)
{
    return Write(&c, 1, 1) == 1;
}

// ---- CRasterIOFile ----

CRasterIOFile::CRasterIOFile(FILE* fp) : m_fp(fp), m_bCloseFile(fp == nullptr) {}

CRasterIOFile::~CRasterIOFile()
{
    // Close leaves a handle handed to the constructor open because m_bCloseFile is false for it,
    // so only a handle that Open made is closed here.
    Close();
}

CRasterIOFile::CRasterIOFile(CRasterIOFile&& other) noexcept : m_fp(other.m_fp), m_bCloseFile(other.m_bCloseFile)
{
    // The moved-from stream gets a null handle and m_bCloseFile true, so its destructor's Close
    // returns at once and it can Open a file again.
    other.m_fp = nullptr;
    other.m_bCloseFile = true;
}

CRasterIOFile& CRasterIOFile::operator=(CRasterIOFile&& other) noexcept
{
    if (this != &other) {
        // This stream's own handle is closed first so it is not lost when the other's is taken
        // over; a borrowed handle is only dropped.
        Close();
        m_fp = std::exchange(other.m_fp, nullptr);
        m_bCloseFile = std::exchange(other.m_bCloseFile, true);
    }
    return *this;
}

bool CRasterIOFile::Open(const char* name, const char* mode)
{
    // Open refuses while any handle is held, including a borrowed one, so a handle is never
    // overwritten.
    if (m_fp || !name || !mode)
        return false;
    // A file read is a plain file (a pipe would wait for a writer); one written is made as named.
    m_fp = mode[0] == 'r' ? platform::OpenFile(name, mode) : std::fopen(name, mode);
    if (!m_fp)
        return false;
    m_bCloseFile = true;
    return true;
}

bool CRasterIOFile::Close()
{
    // A borrowed handle is neither closed nor cleared: Close reports success and m_fp stays set,
    // so reads and writes through it still work afterwards.
    if (!m_fp || !m_bCloseFile)
        return true;
    int rc = std::fclose(m_fp);
    m_fp = nullptr;
    return rc == 0;
}

uint32_t CRasterIOFile::Read(void* buffer, uint32_t size, uint32_t count)
{
    if (!m_fp || !buffer)
        return 0;
    // As with fread, the result counts whole items only, so a short read returns fewer than count.
    return static_cast<uint32_t>(std::fread(buffer, size, count, m_fp));
}

uint32_t CRasterIOFile::Write(const void* buffer, uint32_t size, uint32_t count)
{
    if (!m_fp || !buffer)
        return 0;
    return static_cast<uint32_t>(std::fwrite(buffer, size, count, m_fp));
}

bool CRasterIOFile::Seek(int32_t offset, int32_t origin)
{
    if (!m_fp)
        return false;
    return std::fseek(m_fp, offset, origin) == 0;
}

int32_t CRasterIOFile::Tell()
{
    if (!m_fp)
        return 0;
    long pos = std::ftell(m_fp);
    // On failure ftell gives -1, which passes through as -1; a position past INT32_MAX also
    // becomes -1, so CRasterByteReader::Remaining reports that the size is unknown.
    return pos > INT32_MAX ? -1 : static_cast<int32_t>(pos);
}

int32_t CRasterIOFile::Size()
{
    if (!m_fp)
        return -1;
    long pos = std::ftell(m_fp);
    // Size is measured by seeking to the end and back. A stream that cannot seek makes ftell fail
    // and Size return -1. A successful fseek also clears the end-of-file flag, so Eof is false
    // after a call to Size.
    std::fseek(m_fp, 0, SEEK_END);
    long size = std::ftell(m_fp);
    std::fseek(m_fp, pos, SEEK_SET);
    return size > INT32_MAX ? -1 : static_cast<int32_t>(size);
}

bool CRasterIOFile::Flush()
{
    return m_fp && std::fflush(m_fp) == 0;
}

bool CRasterIOFile::Eof()
{
    return !m_fp || std::feof(m_fp) != 0;
}

int32_t CRasterIOFile::Error()
{
    return m_fp ? std::ferror(m_fp) : -1;
}

bool CRasterIOFile::PutC(uint8_t c)
{
    return m_fp && std::fputc(c, m_fp) == c;
}

int32_t CRasterIOFile::GetC()
{
    // At the end or on error this returns EOF, a negative value, as getc does.
    return m_fp ? std::getc(m_fp) : -1;
}

// ---- CRasterMemFile ----

CRasterMemFile::CRasterMemFile(uint8_t* buffer, uint32_t size)
    : m_pBuffer(buffer), m_Size(buffer ? static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size) : 0),
      m_bFreeOnClose(buffer == nullptr), m_bOwnBlock(buffer == nullptr), m_Position(0), m_Edge(buffer ? size : 0)
{
}

CRasterMemFile::~CRasterMemFile()
{
    Close();
}

CRasterMemFile::CRasterMemFile(CRasterMemFile&& other) noexcept
    : m_pBuffer(other.m_pBuffer), m_Size(other.m_Size), m_bFreeOnClose(other.m_bFreeOnClose),
      m_bOwnBlock(other.m_bOwnBlock), m_Position(other.m_Position), m_Edge(other.m_Edge)
{
    // After Reset the source holds no block and its flags are set to own, so its destructor frees
    // nothing.
    other.Reset();
}

CRasterMemFile& CRasterMemFile::operator=(CRasterMemFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_pBuffer = other.m_pBuffer;
        m_Size = other.m_Size;
        m_bFreeOnClose = other.m_bFreeOnClose;
        m_bOwnBlock = other.m_bOwnBlock;
        m_Position = other.m_Position;
        m_Edge = other.m_Edge;
        other.Reset();
    }
    return *this;
}

void CRasterMemFile::Reset()
{
    m_pBuffer = nullptr;
    m_Size = 0;
    m_bFreeOnClose = true;
    m_bOwnBlock = true;
    m_Position = 0;
    m_Edge = 0;
}

bool CRasterMemFile::Open()
{
    // A stream that already has a block, owned or the caller's, is not opened again.
    if (m_pBuffer)
        return false;
    m_Size = 0;
    m_Position = 0;
    m_Edge = 0;
    // A one-byte block makes the stream usable. Every method treats a null block as not open, and
    // Alloc grows from this capacity of 1.
    m_pBuffer = static_cast<uint8_t*>(std::malloc(1));
    m_bFreeOnClose = true;
    m_bOwnBlock = true;
    if (m_pBuffer)
        m_Edge = 1;
    return m_pBuffer != nullptr;
}

uint8_t* CRasterMemFile::GetBuffer(bool detach)
{
    // Without detach the stream frees only a block it allocated: a caller's block was never its to free.
    m_bFreeOnClose = !detach && m_bOwnBlock;
    // After a detach Close keeps the pointer without freeing it, and a later growth goes through
    // Relocate's copy path, so the detached block is never reallocated.
    return m_pBuffer;
}

bool CRasterMemFile::Close()
{
    // A block the stream does not free keeps its pointer and size, so the stream can still be read
    // after Close.
    if (m_pBuffer && m_bFreeOnClose) {
        std::free(m_pBuffer);
        m_pBuffer = nullptr;
        m_Size = 0;
    }
    return true;
}

void CRasterMemFile::Free()
{
    Close();
}

bool CRasterMemFile::Alloc(uint64_t length)
{
    if (length <= m_Edge)
        return true;
    // Positions are signed 32-bit: a stream never grows past that.
    constexpr uint64_t kLimit = uint64_t(INT32_MAX) + 1;
    // This rounds down to a multiple of 4096 and adds one more step. For example, length 5000
    // gives 4096 + 4096 = 8192, and length 4096 also gives 8192.
    const uint64_t needed = (length & ~uint64_t(0xFFF)) + 4096;
    if (needed > kLimit)
        return false;
    // At least twice the old capacity, so a stream written piece by piece is copied a bounded number of times;
    // when twice cannot be had (a capped address space), what is needed may still be.
    const uint64_t doubled = std::max(needed, std::min(uint64_t(m_Edge) * 2, kLimit));
    if (Relocate(doubled))
        return true;
    return doubled > needed && Relocate(needed);
}

bool CRasterMemFile::Relocate(uint64_t capacity)
{
    uint8_t* block;
    if (m_pBuffer && m_bFreeOnClose) {
        // If realloc fails, the old block is left as it was, so a false result changes nothing.
        block = static_cast<uint8_t*>(std::realloc(m_pBuffer, capacity));
    } else {
        // A caller's block is never resized in place (it may not come from malloc): copy into a new one.
        block = static_cast<uint8_t*>(std::malloc(capacity));
        // Only the m_Size bytes of data are copied. Anything past them is either never read or is
        // zeroed by Reserve before it is used.
        if (block && m_pBuffer && m_Size > 0)
            std::memcpy(block, m_pBuffer, static_cast<size_t>(m_Size));
    }
    if (!block)
        return false;
    m_pBuffer = block;
    // The capacity is at most 2^31 because Alloc caps it at kLimit, so it fits the 32-bit field.
    m_Edge = static_cast<uint32_t>(capacity);
    m_bFreeOnClose = true;
    m_bOwnBlock = true;
    return true;
}

bool CRasterMemFile::Reserve(uint64_t count)
{
    uint64_t end = static_cast<uint64_t>(m_Position) + count;
    // end is the offset just past the write. For example, position 10 and count 5 give 15, which
    // must stay within the signed 32-bit positions.
    if (end > uint64_t(INT32_MAX))
        return false;
    if (end > m_Edge && !Alloc(end))
        return false;
    // A write after a seek past the data leaves no stale bytes behind it.
    if (m_Position > m_Size)
        std::memset(m_pBuffer + m_Size, 0, static_cast<size_t>(m_Position - m_Size));
    return true;
}

uint32_t CRasterMemFile::Read(void* buffer, uint32_t size, uint32_t count)
{
    if (!buffer || !m_pBuffer || m_Position >= m_Size)
        return 0;
    // The product is taken in 64 bits so that size times count cannot wrap.
    uint64_t wanted = static_cast<uint64_t>(size) * count;
    if (wanted == 0)
        return 0;
    uint64_t left = static_cast<uint64_t>(m_Size - m_Position);
    uint64_t n = wanted < left ? wanted : left;
    std::memcpy(buffer, m_pBuffer + m_Position, static_cast<size_t>(n));
    m_Position += static_cast<int32_t>(n);
    // Only whole items are counted. For example, size 4, count 3 with 10 bytes left copies 10
    // bytes, advances the position by 10 and returns 2.
    return static_cast<uint32_t>(n / size);
}

uint32_t CRasterMemFile::Write(const void* buffer, uint32_t size, uint32_t count)
{
    if (!m_pBuffer || !buffer)
        return 0;
    uint64_t n = static_cast<uint64_t>(size) * count;
    if (n == 0 || !Reserve(n))
        return 0;
    std::memcpy(m_pBuffer + m_Position, buffer, static_cast<size_t>(n));
    m_Position += static_cast<int32_t>(n);
    if (m_Position > m_Size)
        m_Size = m_Position;
    // The write is all or nothing: either every item is written or, when Reserve fails, none is.
    return count;
}

bool CRasterMemFile::Seek(int32_t offset, int32_t origin)
{
    if (!m_pBuffer)
        return false;
    int64_t base;
    switch (origin) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = m_Position;
        break;
    case SEEK_END:
        base = m_Size;
        break;
    default:
        return false;
    }
    // As fseek: a place before the start fails and leaves the position where it was.
    const int64_t pos = base + offset;
    // A place past m_Size is allowed. Reading there yields nothing, and a later write fills the
    // gap with zeros through Reserve.
    if (pos < 0 || pos > INT32_MAX)
        return false;
    m_Position = static_cast<int32_t>(pos);
    return true;
}

int32_t CRasterMemFile::Tell()
{
    return m_pBuffer ? m_Position : -1;
}

int32_t CRasterMemFile::Size()
{
    return m_pBuffer ? m_Size : -1;
}

bool CRasterMemFile::Flush()
{
    return m_pBuffer != nullptr;
}

bool CRasterMemFile::Eof()
{
    // Eof is true as soon as the last byte has been read, without waiting for a read to fail.
    return !m_pBuffer || m_Position >= m_Size;
}

int32_t CRasterMemFile::Error()
{
    if (!m_pBuffer)
        return -1;
    // This is 1 only while a seek has left the position past the data; a write there raises m_Size
    // and clears it.
    return m_Position > m_Size ? 1 : 0;
}

bool CRasterMemFile::PutC(uint8_t c)
{
    if (!m_pBuffer || !Reserve(1))
        return false;
    // Reserve has ensured that m_Position lies within the capacity.
    m_pBuffer[m_Position++] = c;
    if (m_Position > m_Size)
        m_Size = m_Position;
    return true;
}

int32_t CRasterMemFile::GetC()
{
    if (Eof())
        return -1;
    return m_pBuffer[m_Position++];
}
