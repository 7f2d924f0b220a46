// The stop-signal handler and its count.
#include "platform/system/StopSignal.h"

#include <atomic>
#include <csignal>

namespace platform {
namespace {

std::atomic<unsigned> g_uStops{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "the handler may only touch a lock-free count");

void OnStopSignal(int)
{
    g_uStops.fetch_add(1, std::memory_order_relaxed);
}

void CatchIfUnhandled(int signal)
{
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0)
        return;
    const bool ours = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == OnStopSignal;
    if ((current.sa_flags & SA_SIGINFO) || (current.sa_handler != SIG_DFL && !ours))
        return;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in poll or select ends at once and its loop looks at the count.
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
}

} // namespace

void CatchStopSignals()
{
    CatchIfUnhandled(SIGTERM);
    CatchIfUnhandled(SIGINT);
}

unsigned StopSignalCount()
{
    return g_uStops.load(std::memory_order_relaxed);
}

void ResetStopSignals()
{
    g_uStops.store(0, std::memory_order_relaxed);
}

} // namespace platform
