// A TCP relay on 127.0.0.1 between one client and its host, driven by the test: it holds the host's bytes back
// (a stalled link), lets them through by a budget (a slow one) or cuts the link in both directions.
#pragma once

#include "platform/net/Tcp.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace nettest {

class CLinkRelay {
public:
    static constexpr uint32_t kLoopback = 0x7F000001u;
    static constexpr long kNoLimit = -1;

    // Listens on a free port of 127.0.0.1; the client it accepts is joined to the host's port.
    explicit CLinkRelay(int hostPort) : m_nHostPort(hostPort)
    {
        m_bReady = m_listener.Open() && m_listener.SetReuseAddress(true) && m_listener.Bind(kLoopback, 0) &&
                   m_listener.Listen(4) && m_listener.SetNonBlocking(true) && m_wake.IsValid();
        if (m_bReady)
            m_thread = std::thread([this] { Run(); });
    }
    ~CLinkRelay()
    {
        m_bStop = true;
        m_wake.Signal();
        if (m_thread.joinable())
            m_thread.join();
    }
    CLinkRelay(const CLinkRelay&) = delete;
    CLinkRelay& operator=(const CLinkRelay&) = delete;

    bool IsReady() const { return m_bReady; }
    int Port() { return m_listener.LocalPort(); }

    // While held, the host's bytes wait in the relay (the client's still go to the host).
    void Hold(bool held)
    {
        Change([&] { m_bHeld = held; });
    }
    // At most `bytes` more of the host's bytes pass, then they wait (kNoLimit: no limit).
    void SetBudget(long bytes)
    {
        Change([&] { m_nBudget = bytes; });
    }
    void AddBudget(long bytes)
    {
        Change([&] { m_nBudget = m_nBudget < 0 ? bytes : m_nBudget + bytes; });
    }
    // Closes both sides at once; what waits in the relay is lost.
    void Cut()
    {
        Change([&] { m_bCut = true; });
    }

    // What is left of the budget (kNoLimit: no limit).
    long Budget()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nBudget;
    }
    // The host's bytes passed on to the client, and those waiting in the relay.
    long Delivered() const { return m_nDelivered.load(); }
    long Waiting()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<long>(m_down.size());
    }

private:
    template <class F> void Change(F&& change)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            change();
        }
        m_wake.Signal();
    }

    // Reads what `from` has into `into`; false when it closed or failed.
    static bool Pull(platform::net::TcpSocket& from, std::deque<uint8_t>& into)
    {
        uint8_t buffer[16384];
        for (;;) {
            size_t got = 0;
            const auto r = from.Receive(buffer, sizeof buffer, &got);
            if (r == platform::net::IoResult::WouldBlock)
                return true;
            if (r != platform::net::IoResult::Done)
                return false;
            into.insert(into.end(), buffer, buffer + got);
        }
    }

    // Writes up to `most` bytes of `from` (negative: all); the count written, or -1 when the peer is gone.
    static long Push(platform::net::TcpSocket& to, std::deque<uint8_t>& from, long most)
    {
        const size_t n = most < 0 ? from.size() : std::min(from.size(), static_cast<size_t>(most));
        if (n == 0)
            return 0;
        std::vector<uint8_t> bytes(from.begin(), from.begin() + static_cast<long>(n));
        size_t done = 0;
        const auto r = to.Send(bytes.data(), bytes.size(), &done);
        if (r == platform::net::IoResult::WouldBlock)
            return 0;
        if (r != platform::net::IoResult::Done)
            return -1;
        from.erase(from.begin(), from.begin() + static_cast<long>(done));
        return static_cast<long>(done);
    }

    void CloseBoth()
    {
        m_client.Close();
        m_host.Close();
        m_bLinked = false;
    }

    void Run()
    {
        while (!m_bStop) {
            platform::net::WaitItem items[4];
            int count = 0;
            items[count].nHandle = m_wake.Handle();
            items[count++].bRead = true;
            if (!m_bLinked && !m_bClosed) {
                items[count].nHandle = m_listener.Handle();
                items[count++].bRead = true;
            }
            if (m_bLinked) {
                std::lock_guard<std::mutex> lock(m_mutex);
                items[count].nHandle = m_client.Handle();
                items[count].bRead = true;
                items[count++].bWrite = !m_down.empty() && !m_bHeld && m_nBudget != 0;
                items[count].nHandle = m_host.Handle();
                items[count].bRead = !m_bHostClosed;
                items[count++].bWrite = !m_up.empty();
            }
            platform::net::WaitAny(items, count, 50);
            m_wake.Reset();
            if (!m_bLinked && !m_bClosed) {
                platform::net::TcpSocket accepted;
                if (m_listener.Accept(&accepted) == platform::net::IoResult::Done) {
                    m_client = std::move(accepted);
                    m_bLinked = m_host.Open() && m_host.Connect(kLoopback, m_nHostPort, 5000);
                    if (!m_bLinked)
                        CloseBoth();
                }
            }
            if (m_bLinked)
                Pass();
        }
        CloseBoth();
    }

    // One round of the link: cut, read both sides, write what may go.
    void Pass()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bCut) {
            m_down.clear();
            m_up.clear();
            CloseBoth();
            m_bClosed = true;
            return;
        }
        const bool clientUp = Pull(m_client, m_up);
        if (!m_bHostClosed && !Pull(m_host, m_down))
            m_bHostClosed = true;
        if (Push(m_host, m_up, kNoLimit) < 0 || !clientUp) {
            CloseBoth();
            m_bClosed = true;
            return;
        }
        if (!m_bHeld) {
            const long sent = Push(m_client, m_down, m_nBudget);
            if (sent < 0) {
                CloseBoth();
                m_bClosed = true;
                return;
            }
            m_nDelivered += sent;
            if (m_nBudget > 0)
                m_nBudget -= sent;
        }
        // A host that closed is passed on once its last bytes have gone.
        if (m_bHostClosed && m_down.empty()) {
            CloseBoth();
            m_bClosed = true;
        }
    }

    const int m_nHostPort;
    platform::net::TcpSocket m_listener, m_client, m_host;
    platform::net::WakeEvent m_wake;
    std::mutex m_mutex;
    std::deque<uint8_t> m_down, m_up; // host to client, client to host
    bool m_bHeld = false;
    long m_nBudget = kNoLimit;
    bool m_bCut = false;
    bool m_bLinked = false; // the relay thread's own
    bool m_bClosed = false; // the relay thread's own: the one link has ended
    bool m_bHostClosed = false;
    bool m_bReady = false;
    std::atomic<bool> m_bStop{false};
    std::atomic<long> m_nDelivered{0};
    std::thread m_thread;
};

} // namespace nettest
