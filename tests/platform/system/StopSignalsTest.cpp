// The stop signals: the first wakes a waiting loop and is kept, a second ends the process, and the end looks as the
// signal's own.
#include "platform/system/StopSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `body` in a child and gives its wait status; the child's own checks end it with a code of their own.
int InChild(void (*body)())
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

bool Readable(int fd)
{
    pollfd pfd{fd, POLLIN, 0};
    return ::poll(&pfd, 1, 0) == 1;
}

TEST(StopSignals, TheFirstSignalWakesAndTheEndIsTheSignals)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        static int s_signal;
        s_signal = signal;
        const int status = InChild([] {
            platform::CStopSignals signals;
            if (signals.Handle() < 0 || Readable(signals.Handle()) || signals.Caught() != 0)
                ::_exit(2);
            std::raise(s_signal); // caught: the process goes on
            if (!Readable(signals.Handle()) || signals.Caught() != s_signal)
                ::_exit(3);
            signals.EndAsCaught();
            ::_exit(4);
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
    }
}

TEST(StopSignals, ASecondSignalEndsAtOnce)
{
    // A last write that hangs must not keep the program from a second Ctrl+C.
    const int status = InChild([] {
        platform::CStopSignals signals;
        std::raise(SIGTERM);
        std::raise(SIGINT);
        ::_exit(2);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "wait status " << status;
}

TEST(StopSignals, WithoutASignalTheEndReturnsAndTheOldHandlingComesBack)
{
    const int status = InChild([] {
        {
            platform::CStopSignals signals;
            signals.EndAsCaught();
        }
        std::raise(SIGTERM); // the default action again
        ::_exit(2);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
}

} // namespace
