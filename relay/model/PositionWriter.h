// The position file's writer: a thread of its own writes the newest position it is handed, so that receiving
// never waits on the disk.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// Most milliseconds between two tries of a write while the folder cannot be written (read-only, full).
constexpr uint32_t kWriteRetryMs = 1000;

// Writes the position file on a thread of its own. A write that stalls (a frozen file system, a slow share or
// disk) holds up only that thread: the receive loop goes on draining the socket and handing positions over,
// each replacing the one before, and once the stalled write is done the newest is written, whether or not
// another one comes. Every write is a safe one (a synced temporary renamed over the file).
//
// A write that fails prints "Cannot write <path>" at once (once, until one succeeds again) and is tried again
// with the newest position every kWriteRetryMs of the platform clock, until it succeeds or the writer finishes;
// positions handed meanwhile wait for that try. A write whose folder alone cannot be synced afterwards (a folder that
// may be written but not read) has put the file in place: that is told once, and writing goes on.
class CPositionWriter {
public:
    explicit CPositionWriter(std::string path);
    // Finishes.
    ~CPositionWriter();
    CPositionWriter(const CPositionWriter&) = delete;
    CPositionWriter& operator=(const CPositionWriter&) = delete;

    // Hands the newest position over to be written; never waits on a write.
    void Hand(float x, float y);
    // Waits at most `timeoutMs` until every position handed so far is written, or waits for a try after a
    // failure; true when so.
    bool WaitDone(int timeoutMs);
    // Lets the write under way end, tries once more the newest position handed if it is not written yet, and
    // ends the thread; a last try that fails says so. Positions handed later are not written.
    void Finish();
    const std::string& Path() const { return m_strPath; }

private:
    void Run();
    // Waits until a position is to be written now, or the end; false at the end.
    bool WaitForWork(std::unique_lock<std::mutex>& lock);

    const std::string m_strPath;
    std::mutex m_mutex;
    std::condition_variable m_cvWork; // to the thread: a position to write, or the end
    std::condition_variable m_cvDone; // from the thread: nothing left to write now
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    bool m_bPending = false; // a position not written yet: handed, or left by a failed write
    bool m_bWriting = false;
    bool m_bEnd = false;
    bool m_bFailing = false;      // the last write failed (told once)
    bool m_bToldUnsynced = false; // a folder that could not be synced was told (once for the writer's life)
    uint32_t m_nTriedAt = 0;      // clock at the start of the failed write; the next try comes kWriteRetryMs later
    std::thread m_thread;         // started last, once the rest is set
};
