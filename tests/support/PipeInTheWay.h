// A named pipe where a file is expected, for tests of readers: a reader that waits on it for a writer is let go
// after a generous bound, so a test of such a reader fails rather than hangs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fixtures {

class PipeInTheWay {
public:
    explicit PipeInTheWay(std::string path) : m_strPath(std::move(path))
    {
        m_bMade = ::mkfifo(m_strPath.c_str(), 0644) == 0;
        m_watch = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_bDone) {
                if (m_wake.wait_for(lock, std::chrono::seconds(30)) == std::cv_status::timeout && !m_bDone) {
                    // A reader still waiting gets a writer that closes at once: an empty read ends the wait. The
                    // open succeeds only when a reader has the pipe open, so no reader is never taken for one.
                    const int fd = ::open(m_strPath.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        m_bReleased = true;
                        ::close(fd);
                    }
                }
            }
        });
    }
    ~PipeInTheWay()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bDone = true;
        }
        m_wake.notify_all();
        m_watch.join();
        ::unlink(m_strPath.c_str());
    }
    PipeInTheWay(const PipeInTheWay&) = delete;
    PipeInTheWay& operator=(const PipeInTheWay&) = delete;

    bool Made() const { return m_bMade; }
    // Whether a reader had to be let go: it waited on the pipe.
    bool Released()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bReleased;
    }

private:
    std::string m_strPath;
    bool m_bMade = false;
    bool m_bDone = false;
    bool m_bReleased = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_watch;
};

} // namespace fixtures
