// The position file's writer thread and its hand-over of the newest position.
#include "relay/model/PositionWriter.h"

#include "relay/model/Relay.h"

#include <chrono>
#include <utility>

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
    return m_cvDone.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_bPending && !m_bWriting; });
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

bool CPositionWriter::TakeNewFailure()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_bFailureToTell, false);
}

void CPositionWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cvWork.wait(lock, [this] { return m_bPending || m_bEnd; });
        if (!m_bPending)
            break;
        const float x = m_fX;
        const float y = m_fY;
        m_bPending = false;
        m_bWriting = true;
        lock.unlock();
        const bool written = WritePositionFile(m_strPath, x, y);
        lock.lock();
        m_bWriting = false;
        if (!written && !m_bFailing)
            m_bFailureToTell = true;
        m_bFailing = !written;
        if (!m_bPending)
            m_cvDone.notify_all();
    }
    m_cvDone.notify_all();
}
