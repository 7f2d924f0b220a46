// The stop signals' handler: a byte into a pipe a loop waits on, and the signal kept for the end.
#include "platform/system/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

volatile sig_atomic_t g_caught = 0;
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

void Reset(int signal)
{
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
}

// Only async-signal-safe calls here.
void WakeOnStopSignal(int signal)
{
    const int saved = errno;
    if (g_caught == 0)
        g_caught = signal;
    for (int s : kSignals)
        Reset(s);
    if (g_pipe[1] >= 0) {
        const char byte = 1;
        ssize_t ignored = ::write(g_pipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

} // namespace

CStopSignals::CStopSignals()
{
    g_caught = 0;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_pipe[0] = g_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = WakeOnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        sigaddset(&action.sa_mask, s);
    // Calls under way in other threads (the disk's) go on; a wait on Handle() is woken by the byte.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
}

CStopSignals::~CStopSignals()
{
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

int CStopSignals::Handle() const
{
    return g_pipe[0];
}

int CStopSignals::Caught() const
{
    return g_caught;
}

void CStopSignals::EndAsCaught()
{
    const int signal = g_caught;
    if (signal == 0)
        return;
    Reset(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    ::_exit(128 + signal); // not reached: the default action ends the process
}

} // namespace platform
