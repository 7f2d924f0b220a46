// The position file's writer thread: the hand-over of the newest position and the tries after a failed write.
#include "relay/model/PositionWriter.h"

#include "platform/system/Clock.h"
#include "relay/model/Console.h"
#include "relay/model/Relay.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {
// While a test drives the clock it may jump past a try: the wait then looks at it this often.
constexpr uint32_t kDrivenPollMs = 5;
} // namespace

CPositionWriter::CPositionWriter(std::string path) : m_strPath(std::move(path))
{
    m_thread = std::thread([this] { Run(); });
}

CPositionWriter::~CPositionWriter()
{
    Finish();
}

void CPositionWriter::Hand(float x, float y)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bEnd)
            return;
        m_fX = x;
        m_fY = y;
        m_bPending = true;
    }
    m_cvWork.notify_one();
}

bool CPositionWriter::WaitDone(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cvDone.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return !m_bWriting && (!m_bPending || m_bFailing); });
}

void CPositionWriter::Finish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bEnd = true;
    }
    m_cvWork.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

bool CPositionWriter::WaitForWork(std::unique_lock<std::mutex>& lock)
{
    for (;;) {
        if (m_bEnd)
            return m_bPending; // one last try of what is not written yet
        if (m_bPending && !m_bFailing)
            return true;
        if (!m_bFailing) {
            m_cvWork.wait(lock, [this] { return m_bPending || m_bEnd; });
            continue;
        }
        const uint32_t waited = platform::GetTickCount() - m_nTriedAt;
        if (waited >= kWriteRetryMs)
            return true;
        uint32_t waitMs = kWriteRetryMs - waited;
        if (platform::IsClockDriven())
            waitMs = std::min(waitMs, kDrivenPollMs);
        m_cvWork.wait_for(lock, std::chrono::milliseconds(waitMs));
    }
}

void CPositionWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (WaitForWork(lock)) {
        const float x = m_fX;
        const float y = m_fY;
        const bool wasFailing = m_bFailing;
        // Only a try begun after the relay stopped is the last: a stop that comes while a try fails still gets one.
        const bool last = m_bEnd;
        // The next try is counted from the start of this one, so a write that stalled before it failed is tried
        // again at once.
        const uint32_t startedAt = platform::GetTickCount();
        m_bPending = false;
        m_bWriting = true;
        lock.unlock();
        std::string unsynced;
        const bool written = WritePositionFile(m_strPath, x, y, &unsynced);
        // Told as it fails, from this thread: the receive loop may not pass again for a long time.
        if (!written && !wasFailing)
            RelayPrintf("Cannot write %s\n", m_strPath.c_str());
        // The file is in place; a folder that cannot be synced (written but not read) is told once and no more.
        if (written && !unsynced.empty() && !m_bToldUnsynced) {
            m_bToldUnsynced = true;
            RelayPrintf("%s\n", unsynced.c_str());
        }
        lock.lock();
        m_bWriting = false;
        m_bFailing = !written;
        if (!written) {
            m_nTriedAt = startedAt;
            m_bPending = true; // unless a newer position was handed meanwhile, this one is tried again
        }
        m_cvDone.notify_all();
        if (!written && last) {
            RelayPrintf("The last position could not be written to %s\n", m_strPath.c_str());
            break; // the last try on the way out
        }
    }
    m_cvDone.notify_all();
}
