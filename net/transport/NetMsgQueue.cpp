// The message queue: buffers reused by exact size, pushes at either end, batch takes for gathered sends.
#include "net/transport/NetMsgQueue.h"

#include <chrono>
#include <cstring>
#include <new>

namespace {

// Frees a buffer for good: both its byte array and its holder. Used where a buffer goes neither
// back to the queue nor to the free list.
void FreeHolder(CNetBuffer* buffer)
{
    delete[] buffer->pData;
    delete buffer;
}

} // namespace

// Frees whatever is still queued or free without taking the lock, unlike FreeAll.
CNetMsgQueue::~CNetMsgQueue()
{
    while (void* item = m_queue.PopFront())
        FreeHolder(static_cast<CNetBuffer*>(item));
    while (void* item = m_free.PopFront())
        FreeHolder(static_cast<CNetBuffer*>(item));
}

CNetBuffer* CNetMsgQueue::GetBuffer(uint32_t size)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A linear scan under the lock that reuses only an exact size match: a free 100-byte
        // buffer is not handed out for 99 bytes.
        for (CNetList::Node* node = m_free.Head(); node; node = node->pNext) {
            auto* buffer = static_cast<CNetBuffer*>(node->pItem);
            if (buffer->nSize == size) {
                m_free.Remove(buffer);
                m_nFreeBytes -= size;
                // Reused buffers are reset so the last owner's origin, serial and flags cannot
                // steer a later Disown; a new holder starts with these defaults already.
                buffer->nOrigin = -1;
                buffer->uSerial = 0;
                buffer->bCounted = false;
                buffer->bPassedOn = false;
                return buffer;
            }
        }
    }
    // Allocation happens outside the lock, so a slow allocation does not hold up pushes and takes
    // on other threads.
    auto* buffer = new (std::nothrow) CNetBuffer;
    if (!buffer)
        return nullptr;
    // A zero size still allocates one byte, while nSize stays 0.
    buffer->pData = new (std::nothrow) uint8_t[size ? size : 1];
    if (!buffer->pData) {
        delete buffer;
        return nullptr;
    }
    buffer->nSize = size;
    return buffer;
}

bool CNetMsgQueue::Push(CNetBuffer* buffer, bool front, bool* wasEmpty)
{
    if (!buffer)
        return false;
    bool empty = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        empty = m_queue.Empty();
        // When the list refuses the buffer, it is recycled here, so the caller must not touch it
        // after a false return.
        if (!(front ? m_queue.PushFront(buffer) : m_queue.PushBack(buffer))) {
            Recycle(buffer);
            return false;
        }
        m_nQueuedBytes += buffer->nSize;
    }
    if (wasEmpty)
        *wasEmpty = empty;
    // Waiters wait only on an empty queue.
    if (empty)
        m_queued.notify_all();
    return true;
}

bool CNetMsgQueue::PushBack(CNetBuffer* buffer, bool* wasEmpty)
{
    return Push(buffer, false, wasEmpty);
}

bool CNetMsgQueue::PushFront(CNetBuffer* buffer, bool* wasEmpty)
{
    return Push(buffer, true, wasEmpty);
}

bool CNetMsgQueue::PushCopy(const uint8_t* frame)
{
    // Reads the frame's length from its first four bytes, little-endian: bytes 10 00 00 00 give
    // 16, and exactly 16 bytes are copied.
    const uint32_t length = static_cast<uint32_t>(frame[0]) | static_cast<uint32_t>(frame[1]) << 8 |
                            static_cast<uint32_t>(frame[2]) << 16 | static_cast<uint32_t>(frame[3]) << 24;
    CNetBuffer* buffer = GetBuffer(length);
    if (!buffer)
        return false;
    std::memcpy(buffer->pData, frame, length);
    return PushBack(buffer);
}

bool CNetMsgQueue::PushCopyFront(const uint8_t* frame)
{
    const uint32_t length = static_cast<uint32_t>(frame[0]) | static_cast<uint32_t>(frame[1]) << 8 |
                            static_cast<uint32_t>(frame[2]) << 16 | static_cast<uint32_t>(frame[3]) << 24;
    CNetBuffer* buffer = GetBuffer(length);
    if (!buffer)
        return false;
    std::memcpy(buffer->pData, frame, length);
    return PushFront(buffer);
}

CNetBuffer* CNetMsgQueue::Front()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<CNetBuffer*>(m_queue.Front());
}

// Callers already hold m_lock. The free list stays within 1 MiB and 256 buffers: with 1,048,000
// free bytes, a 1,000-byte buffer would pass 1,048,576 and is freed instead. Kept buffers go to
// the front, so GetBuffer finds the latest ones first.
void CNetMsgQueue::Recycle(CNetBuffer* buffer)
{
    if (m_nFreeBytes + buffer->nSize > kFreeKeepBytes || m_free.Count() >= kFreeKeepCount ||
        !m_free.PushFront(buffer)) {
        FreeHolder(buffer);
        return;
    }
    m_nFreeBytes += buffer->nSize;
}

void CNetMsgQueue::ReleaseBuffer(CNetBuffer* buffer)
{
    if (!buffer)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // A buffer that is not queued leaves the queued-byte count alone.
    if (m_queue.Contains(buffer)) {
        m_queue.Remove(buffer);
        m_nQueuedBytes -= buffer->nSize;
    }
    Recycle(buffer);
}

void CNetMsgQueue::ReturnBuffer(CNetBuffer* buffer)
{
    if (!buffer)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    Recycle(buffer);
}

void CNetMsgQueue::PopFront()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (auto* buffer = static_cast<CNetBuffer*>(m_queue.PopFront())) {
        m_nQueuedBytes -= buffer->nSize;
        Recycle(buffer);
    }
}

// Taken buffers belong to no list, and their bytes stop counting as queued at once; each must come
// back through ReturnBuffer.
size_t CNetMsgQueue::TakeFront(CNetBuffer** out, size_t most)
{
    std::lock_guard<std::mutex> guard(m_lock);
    size_t n = 0;
    while (n < most && !m_queue.Empty()) {
        auto* buffer = static_cast<CNetBuffer*>(m_queue.PopFront());
        m_nQueuedBytes -= buffer->nSize;
        out[n++] = buffer;
    }
    return n;
}

// Matching both origin and serial leaves alone buffers from any other holder of the same id.
// Example: counted buffers of 100 and 50 bytes from (3, 7), the second passed on: Disown(3, 7,
// true) returns 150, drops the first and keeps the second.
size_t CNetMsgQueue::Disown(int32_t origin, uint64_t serial, bool drop)
{
    std::lock_guard<std::mutex> guard(m_lock);
    size_t bytes = 0;
    CNetList::Node* node = m_queue.Head();
    while (node) {
        auto* buffer = static_cast<CNetBuffer*>(node->pItem);
        if (buffer->nOrigin != origin || buffer->uSerial != serial) {
            node = node->pNext;
            continue;
        }
        if (buffer->bCounted) {
            bytes += buffer->nSize;
            // Clearing bCounted makes a second call return nothing for the same buffers.
            buffer->bCounted = false;
        }
        if (!drop || buffer->bPassedOn) {
            node = node->pNext;
            continue;
        }
        // The next node is taken from Erase before the buffer is recycled.
        node = m_queue.Erase(node);
        m_nQueuedBytes -= buffer->nSize;
        Recycle(buffer);
    }
    return bytes;
}

void CNetMsgQueue::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    while (auto* buffer = static_cast<CNetBuffer*>(m_queue.PopFront()))
        Recycle(buffer);
    m_nQueuedBytes = 0;
}

void CNetMsgQueue::FreeAll()
{
    std::lock_guard<std::mutex> guard(m_lock);
    while (void* item = m_queue.PopFront())
        FreeHolder(static_cast<CNetBuffer*>(item));
    while (void* item = m_free.PopFront())
        FreeHolder(static_cast<CNetBuffer*>(item));
    m_nQueuedBytes = 0;
    m_nFreeBytes = 0;
}

size_t CNetMsgQueue::Count()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queue.Count();
}

size_t CNetMsgQueue::QueuedBytes()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nQueuedBytes;
}

bool CNetMsgQueue::WaitForBuffer(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // A negative time-out becomes 0, a mere look. The predicate returns at once when something is
    // already queued, which is why Push notifies only when the queue goes from empty to not empty.
    return m_queued.wait_for(guard, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                             [this] { return !m_queue.Empty(); });
}
