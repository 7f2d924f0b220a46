// An in-process TCP relay on 127.0.0.1 between one client and a host, for network tests: it passes bytes both
// ways and can hold a way silent (nothing passes and nothing closes, as on a pulled cable), let only so many
// bytes more through (a link cut mid-frame, or a slow one driven step by step), or close both links at once.
#pragma once

#include "net/NetTestPeer.h"
#include "platform/net/Tcp.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace nettest {

class Relay {
public:
    enum EWay { kToHost = 0, kToClient = 1 };
    static constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();
    // Bytes held in the relay one way before it stops reading that way's sender.
    static constexpr size_t kHoldCapacity = 64 * 1024;

    explicit Relay(int hostPort) : m_nHostPort(hostPort)
    {
        m_listen.Open();
        m_listen.SetReuseAddress(true);
        m_listen.Bind(kLoopback, 0);
        m_listen.Listen(1);
        m_listen.SetNonBlocking(true);
        m_nPort = m_listen.LocalPort();
        m_thread = std::thread([this] { Run(); });
    }
    ~Relay()
    {
        m_bStop = true;
        m_wake.Signal();
        m_thread.join();
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // The port a client connects to.
    int Port() const { return m_nPort; }
    // Everything passes both ways (as at the start).
    void Flow() { SetLimits(kUnlimited, kUnlimited); }
    // Nothing more passes either way; both links stay open.
    void Hold() { SetLimits(0, 0); }
    // From now on at most `bytes` more pass this way (kUnlimited: all).
    void Limit(EWay way, size_t bytes)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_anLimit[way] = bytes;
        }
        m_wake.Signal();
    }
    // Closes both links at once, whatever is held.
    void Cut()
    {
        m_bCut = true;
        m_wake.Signal();
    }
    // Bytes passed this way so far.
    size_t Passed(EWay way) const { return m_anPassed[way].load(); }
    // Waits (bounded) until `total` bytes have passed this way.
    bool WaitPassed(EWay way, size_t total, int ms = kWaitMs)
    {
        return WaitUntil([&] { return Passed(way) >= total; }, ms);
    }
    // Whether both links stand (the client came and the host took the relay's connection).
    bool Linked() const { return m_bLinked.load(); }

private:
    struct Way {
        platform::net::TcpSocket* pFrom = nullptr;
        platform::net::TcpSocket* pTo = nullptr;
        std::vector<uint8_t> aHeld;
        bool bEnded = false;    // the sender closed its side
        bool bShutDown = false; // and the end was passed on
    };

    void SetLimits(size_t toHost, size_t toClient)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_anLimit = {toHost, toClient};
        }
        m_wake.Signal();
    }
    size_t LimitOf(EWay way)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_anLimit[way];
    }
    void Spend(EWay way, size_t bytes)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_anLimit[way] != kUnlimited)
            m_anLimit[way] -= std::min(bytes, m_anLimit[way]);
    }

    bool Accept()
    {
        while (!m_bStop.load()) {
            platform::net::WaitItem items[2];
            items[0].nHandle = m_listen.Handle();
            items[0].bRead = true;
            items[1].nHandle = m_wake.Handle();
            items[1].bRead = true;
            platform::net::WaitAny(items, 2, -1);
            m_wake.Reset();
            if (m_listen.Accept(&m_client) == platform::net::IoResult::Done)
                return m_host.Open() && m_host.Connect(kLoopback, m_nHostPort, kWaitMs);
        }
        return false;
    }

    // Reads what the sender has into the way's hold; false when the link failed.
    bool Take(Way& way)
    {
        uint8_t chunk[4096];
        const size_t room = kHoldCapacity - way.aHeld.size();
        size_t got = 0;
        const auto r = way.pFrom->Receive(chunk, std::min(room, sizeof chunk), &got);
        if (r == platform::net::IoResult::Done)
            way.aHeld.insert(way.aHeld.end(), chunk, chunk + got);
        else if (r == platform::net::IoResult::Closed)
            way.bEnded = true;
        return r != platform::net::IoResult::Error;
    }
    // Passes on what the way's limit allows; false when the link failed.
    bool Give(EWay index, Way& way)
    {
        const size_t n = std::min(way.aHeld.size(), LimitOf(index));
        size_t done = 0;
        const auto r = way.pTo->Send(way.aHeld.data(), n, &done);
        if (r == platform::net::IoResult::Done) {
            way.aHeld.erase(way.aHeld.begin(), way.aHeld.begin() + static_cast<std::ptrdiff_t>(done));
            Spend(index, done);
            m_anPassed[index] += done;
        }
        return r == platform::net::IoResult::Done || r == platform::net::IoResult::WouldBlock;
    }

    void Run()
    {
        if (!Accept())
            return;
        m_client.SetNoDelay(true);
        m_host.SetNoDelay(true);
        m_bLinked = true;
        std::array<Way, 2> ways;
        ways[kToHost].pFrom = &m_client;
        ways[kToHost].pTo = &m_host;
        ways[kToClient].pFrom = &m_host;
        ways[kToClient].pTo = &m_client;
        while (!m_bStop.load() && !m_bCut.load() && !(ways[0].bShutDown && ways[1].bShutDown)) {
            platform::net::WaitItem items[5];
            int count = 0;
            int readAt[2] = {-1, -1}, writeAt[2] = {-1, -1};
            for (int i = 0; i < 2; ++i) {
                Way& way = ways[static_cast<size_t>(i)];
                if (!way.bEnded && way.aHeld.size() < kHoldCapacity) {
                    readAt[i] = count;
                    items[count].nHandle = way.pFrom->Handle();
                    items[count++].bRead = true;
                }
                if (!way.aHeld.empty() && LimitOf(static_cast<EWay>(i)) > 0) {
                    writeAt[i] = count;
                    items[count].nHandle = way.pTo->Handle();
                    items[count++].bWrite = true;
                }
            }
            items[count].nHandle = m_wake.Handle();
            items[count++].bRead = true;
            if (platform::net::WaitAny(items, count, -1) < 0)
                break;
            m_wake.Reset();
            bool ok = true;
            for (int i = 0; i < 2 && ok; ++i) {
                Way& way = ways[static_cast<size_t>(i)];
                if (readAt[i] >= 0 && items[readAt[i]].bReadable)
                    ok = Take(way);
                if (ok && writeAt[i] >= 0 && items[writeAt[i]].bWritable)
                    ok = Give(static_cast<EWay>(i), way);
                // A closed side is passed on once what it sent before has passed.
                if (ok && way.bEnded && way.aHeld.empty() && !way.bShutDown) {
                    way.pTo->ShutdownWrite();
                    way.bShutDown = true;
                }
            }
            if (!ok)
                break;
        }
        m_bLinked = false;
        m_client.Close();
        m_host.Close();
    }

    int m_nHostPort;
    int m_nPort = -1;
    platform::net::TcpSocket m_listen;
    platform::net::TcpSocket m_client;
    platform::net::TcpSocket m_host;
    platform::net::WakeEvent m_wake;
    std::mutex m_lock;
    std::array<size_t, 2> m_anLimit{kUnlimited, kUnlimited};
    std::array<std::atomic<size_t>, 2> m_anPassed{};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bCut{false};
    std::atomic<bool> m_bLinked{false};
    std::thread m_thread;
};

} // namespace nettest
