// The position file's writer: a thread of its own writes the newest position it is handed, so that receiving
// never waits on the disk.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Writes the position file on a thread of its own. A write that stalls (a frozen file system, a slow share or
// disk) holds up only that thread: the receive loop goes on draining the socket and handing positions over,
// each replacing the one before, and once the stalled write is done the newest is written, whether or not
// another one comes. Every write is a safe one (a synced temporary renamed over the file).
class CPositionWriter {
public:
    explicit CPositionWriter(std::string path);
    // Finishes.
    ~CPositionWriter();
    CPositionWriter(const CPositionWriter&) = delete;
    CPositionWriter& operator=(const CPositionWriter&) = delete;

    // Hands the newest position over to be written; never waits on a write.
    void Hand(float x, float y);
    // Waits at most `timeoutMs` until every position handed so far is written (or has failed); true when so.
    bool WaitDone(int timeoutMs);
    // Lets the write under way end, writes the newest position handed if it is not written yet, and ends the
    // thread. Positions handed later are not written.
    void Finish();
    // True once when writes begin to fail, again only after one has succeeded in between.
    bool TakeNewFailure();
    const std::string& Path() const { return m_strPath; }

private:
    void Run();

    const std::string m_strPath;
    std::mutex m_mutex;
    std::condition_variable m_cvWork; // to the thread: a position to write, or the end
    std::condition_variable m_cvDone; // from the thread: nothing left to write
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    bool m_bPending = false; // a position handed and not taken yet
    bool m_bWriting = false;
    bool m_bEnd = false;
    bool m_bFailing = false;
    bool m_bFailureToTell = false;
    std::thread m_thread; // started last, once the rest is set
};
