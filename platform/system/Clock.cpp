// Monotonic millisecond clock over std::chrono::steady_clock.
#include "platform/system/Clock.h"

#include <chrono>
#include <mutex>

namespace platform {
namespace {

std::mutex g_clockLock;
std::function<uint32_t()> g_clockSource;

std::chrono::steady_clock::time_point Start()
{
    // The start is fixed by the first call, so the real clock reads about 0 at first use and
    // counts from there.
    static const auto start = std::chrono::steady_clock::now();
    return start;
}

} // namespace

uint32_t GetTickCount()
{
    {
        std::lock_guard<std::mutex> guard(g_clockLock);
        // The source runs with the lock held, so SetClockSource cannot swap it in the middle of a
        // call.
        if (g_clockSource)
            return g_clockSource();
    }
    auto elapsed = std::chrono::steady_clock::now() - Start();
    // The cast wraps every 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

double GetMilliseconds()
{
    {
        std::lock_guard<std::mutex> guard(g_clockLock);
        if (g_clockSource)
            return static_cast<double>(g_clockSource());
    }
    auto elapsed = std::chrono::steady_clock::now() - Start();
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

void SetClockSource(std::function<uint32_t()> source)
{
    std::lock_guard<std::mutex> guard(g_clockLock);
    g_clockSource = std::move(source);
}

bool IsClockDriven()
{
    std::lock_guard<std::mutex> guard(g_clockLock);
    return static_cast<bool>(g_clockSource);
}

ManualClock::ManualClock(uint32_t start) : m_now(start)
{
    // The lambda holds this object's address; the destructor removes it before the object goes.
    SetClockSource([this] { return m_now.load(); });
}

ManualClock::~ManualClock()
{
    // Clearing restores the real clock, not any source installed before this one.
    SetClockSource({});
}

} // namespace platform
