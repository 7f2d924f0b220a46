// The stop signals' handler: the first signal kept, a byte into a pipe a loop waits on, and the end by the signal.
#include "platform/system/StopSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace platform {
namespace {

std::atomic<int> g_stopCaught{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free value");
int g_stopWake[2] = {-1, -1};

struct StopSignalSlot {
    int signal;
    bool installed;
    struct sigaction previous;
};
StopSignalSlot g_stopSlots[] = {{SIGINT, false, {}}, {SIGTERM, false, {}}, {SIGHUP, false, {}}, {SIGPIPE, false, {}}};

void SetStopDisposition(int signal, void (*handler)(int))
{
    struct sigaction plain {};
    plain.sa_handler = handler;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
}

// Only async-signal-safe calls here.
void OnStopSignal(int signal)
{
    const int saved = errno;
    int none = 0;
    if (g_stopCaught.compare_exchange_strong(none, signal)) {
        // A second Ctrl+C or kill ends a program whose last work hangs; hang-ups and broken pipes go on coming.
        for (const StopSignalSlot& slot : g_stopSlots)
            if (slot.installed && (slot.signal == SIGINT || slot.signal == SIGTERM))
                SetStopDisposition(slot.signal, SIG_DFL);
    }
    if (g_stopWake[1] >= 0) {
        const char byte = 1;
        ssize_t ignored = ::write(g_stopWake[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

// The default action alone is ours to take over: an ignored signal stays ignored, a handler put in before stays.
bool TakesDefault(int signal, struct sigaction* current)
{
    return sigaction(signal, nullptr, current) == 0 && !(current->sa_flags & SA_SIGINFO) &&
           current->sa_handler == SIG_DFL;
}

} // namespace

CStopSignals::CStopSignals(EBrokenPipe brokenPipe)
{
    g_stopCaught = 0;
    if (::pipe2(g_stopWake, O_CLOEXEC | O_NONBLOCK) != 0)
        g_stopWake[0] = g_stopWake[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const StopSignalSlot& slot : g_stopSlots)
        sigaddset(&action.sa_mask, slot.signal);
    // Calls under way in other threads (the disk's) go on; waits in poll or select end, and a wait on Handle() wakes.
    action.sa_flags = SA_RESTART;
    for (StopSignalSlot& slot : g_stopSlots) {
        // Marked first: a signal that comes at once finds it so.
        slot.installed =
            (slot.signal != SIGPIPE || brokenPipe == EBrokenPipe::Stops) && TakesDefault(slot.signal, &slot.previous);
        if (slot.installed && sigaction(slot.signal, &action, nullptr) != 0)
            slot.installed = false;
    }
}

CStopSignals::~CStopSignals()
{
    for (StopSignalSlot& slot : g_stopSlots) {
        if (slot.installed)
            sigaction(slot.signal, &slot.previous, nullptr);
        slot.installed = false;
    }
    g_stopCaught = 0;
    for (int& fd : g_stopWake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

int CStopSignals::Handle() const
{
    return g_stopWake[0];
}

int CStopSignals::Caught() const
{
    return g_stopCaught;
}

void CStopSignals::EndAsCaught()
{
    const int signal = g_stopCaught;
    if (signal == 0)
        return;
    // The streams as an exit leaves them; a console whose reader has gone must not end it by another signal.
    SetStopDisposition(SIGPIPE, SIG_IGN);
    std::fflush(nullptr);
    SetStopDisposition(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    ::_exit(128 + signal); // not reached: the default action ends the process
}

bool StopSignalled()
{
    return g_stopCaught != 0;
}

} // namespace platform
