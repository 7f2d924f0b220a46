// Helpers of the connections fuzz target: the input read as a script, an observer the connection threads tell when
// they move on, bounded raw-socket transfers and the user-list file of a host that requires accounts.
#pragma once

#include "net/session/NetGameSession.h"
#include "net/transport/Frames.h"
#include "net/transport/UserList.h"
#include "platform/net/Tcp.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace connfuzz {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kLoopback = 0x7F000001u;
// Every wait's bound: the threads take microseconds, so only a fault runs into it.
constexpr int kWaitMs = 5000;
constexpr auto kWaitBound = std::chrono::milliseconds(kWaitMs);
constexpr auto kDrainEvery = std::chrono::milliseconds(20);

// Loads the accounts of a host that requires them from a user-list file written for it and removed once read: Ann
// and Bob may log in, Cy is logged in already.
inline bool LoadUsers(CNetGameSession& host)
{
    static const std::string prefix =
        (std::filesystem::temp_directory_path() / ("zr-fuzz-users-" + std::to_string(std::random_device()()) + "-"))
            .string();
    static int count = 0;
    const std::string path = prefix + std::to_string(++count);
    Bytes bytes = {'U', 'N', 'A', 'D', '1', '.', '0', '0', 3, 0, 0, 0};
    const std::pair<const char*, uint32_t> users[] = {{"Ann", 0}, {"Bob", 0}, {"Cy", CUserAccount::kLoggedIn}};
    for (const auto& [name, flags] : users) {
        Bytes record(CUserAccount::kRecordSize, 0);
        WriteI32At(record.data(), static_cast<int32_t>(flags));
        WriteNameField(record.data() + 4, name);
        WriteNameField(record.data() + 36, "zrplayer");
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const bool loaded = host.LoadUserList(path);
    std::filesystem::remove(path);
    return loaded;
}

// The input read as a script; reads past its end give zeros.
class Script {
public:
    Script(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}
    bool Done() const { return m_nPos >= m_nSize; }
    uint8_t U8() { return m_nPos < m_nSize ? m_pData[m_nPos++] : 0; }
    uint16_t U16()
    {
        const uint16_t low = U8();
        return static_cast<uint16_t>(low | U8() << 8);
    }
    // A length: one byte, or after 255 two more (below 4096).
    size_t Length()
    {
        const size_t n = U8();
        return n < 255 ? n : U16() % 4096;
    }
    Bytes Take(size_t n)
    {
        n = std::min(n, m_nSize - m_nPos);
        Bytes bytes(m_pData + m_nPos, m_pData + m_nPos + n);
        m_nPos += n;
        return bytes;
    }
    std::string Text(size_t most = 480)
    {
        const Bytes bytes = Take(std::min(Length(), most));
        return std::string(bytes.begin(), bytes.end());
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
};

// The connection threads tell this when they move on; a step waits on it until what it caused is handled.
class Observer {
public:
    void Notify()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
        }
        m_moved.notify_all();
    }
    // Waits until `settled` holds (it is looked at under the lock, so no notice is missed); false at the bound. It is
    // also looked at every few milliseconds without a notice, since looking drains the raw peers: a sender held up by
    // a full socket goes on without telling.
    bool WaitFor(const std::function<bool()>& settled)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        const auto until = std::chrono::steady_clock::now() + kWaitBound;
        while (!settled()) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= until)
                return false;
            m_moved.wait_until(lock, std::min(until, now + kDrainEvery));
        }
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_moved;
};

// Waits (bounded) until the socket can be read or written.
inline void WaitSocket(platform::net::TcpSocket& socket, bool write)
{
    platform::net::WaitItem item;
    item.nHandle = socket.Handle();
    item.bRead = !write;
    item.bWrite = write;
    platform::net::WaitAny(&item, 1, 50);
}

// Sends all of it unless the peer is gone or the bound passes; the bytes taken.
inline size_t SendAll(platform::net::TcpSocket& socket, const Bytes& bytes)
{
    size_t sent = 0;
    const auto until = std::chrono::steady_clock::now() + kWaitBound;
    while (sent < bytes.size() && std::chrono::steady_clock::now() < until) {
        size_t done = 0;
        const platform::net::IoResult r = socket.Send(bytes.data() + sent, bytes.size() - sent, &done);
        if (r == platform::net::IoResult::Done)
            sent += done;
        else if (r == platform::net::IoResult::WouldBlock)
            WaitSocket(socket, true);
        else
            break;
    }
    return sent;
}

// Reads and drops what waits, so a host's queue to a raw peer never backs up.
inline void Drain(platform::net::TcpSocket& socket)
{
    uint8_t scratch[4096];
    size_t got = 0;
    while (socket.IsOpen() && socket.Receive(scratch, sizeof scratch, &got) == platform::net::IoResult::Done &&
           got > 0) {
    }
}

// Reads exactly `n` bytes within the bound; false on a close or at the bound.
inline bool ReadExact(platform::net::TcpSocket& socket, uint8_t* out, size_t n)
{
    size_t have = 0;
    const auto until = std::chrono::steady_clock::now() + kWaitBound;
    while (have < n && std::chrono::steady_clock::now() < until) {
        size_t got = 0;
        const platform::net::IoResult r = socket.Receive(out + have, n - have, &got);
        if (r == platform::net::IoResult::Done && got > 0)
            have += got;
        else if (r == platform::net::IoResult::WouldBlock)
            WaitSocket(socket, false);
        else
            return false;
    }
    return have == n;
}

// Reports what does not hold and ends the input as a crash.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The id in the first GNSYS_PLAYER_ID frame a new connection reads, or -1 when the host closes it first. (A frame the
// host sends to everyone, a player's delete or admission, may come before it.)
inline int32_t ReadPlayerId(platform::net::TcpSocket& socket)
{
    for (;;) {
        uint8_t frame[kFrameMax];
        if (!ReadExact(socket, frame, 4))
            return -1;
        const int32_t length = ReadI32At(frame);
        if (length < static_cast<int32_t>(kFrameHeader) || length > kFrameMax ||
            !ReadExact(socket, frame + 4, static_cast<size_t>(length) - 4))
            return -1;
        if (ReadU16At(frame + 4) == GNSYS_PLAYER_ID && length == 16)
            return ReadI32At(frame + 12);
    }
}

// A frame of one of the transport's types (or the unknown 0x8000) with a body from the script.
inline Bytes ScriptFrame(Script& script)
{
    const uint16_t type = static_cast<uint16_t>(0x8000 + script.U8() % 9);
    const int32_t target = static_cast<int8_t>(script.U8());
    const Bytes body = script.Take(script.Length());
    Bytes frame(kFrameHeader + body.size());
    WriteFrameHeader(frame.data(), static_cast<int32_t>(frame.size()), type, 0, target);
    std::copy(body.begin(), body.end(), frame.begin() + kFrameHeader);
    return frame;
}

} // namespace connfuzz
