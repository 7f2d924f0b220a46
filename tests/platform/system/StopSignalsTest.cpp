// The stop signals: the first wakes a waiting loop and is kept, a second Ctrl+C or kill ends the process while hang-ups
// do not, an ignored signal stays ignored, and the end looks as the signal's own.
#include "platform/system/StopSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child's wait status and what it wrote to its standard output (a pipe).
struct ChildEnd {
    int status = 0;
    std::string out;
    bool EndedBy(int signal) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }
};

// Runs `body` in a child; the child's own checks end it with a code of their own.
template <class Body> ChildEnd InChild(Body body)
{
    ChildEnd end;
    int out[2];
    if (::pipe(out) != 0)
        return end;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        ::dup2(out[1], 1);
        body();
        ::_exit(0);
    }
    ::close(out[1]);
    char buffer[256];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        end.out.append(buffer, size_t(n));
    ::close(out[0]);
    ::waitpid(pid, &end.status, 0);
    return end;
}

// Tells the parent the child got this far (unbuffered, so an end by a signal cannot lose it).
void Reached(const char* what)
{
    ssize_t ignored = ::write(1, what, std::char_traits<char>::length(what));
    (void)ignored;
}

bool Readable(int fd)
{
    pollfd pfd{fd, POLLIN, 0};
    return ::poll(&pfd, 1, 0) == 1;
}

void StartDefault(int signal)
{
    std::signal(signal, SIG_DFL);
}

TEST(StopSignals, TheFirstSignalWakesAndTheEndIsTheSignals)
{
    const struct {
        int signal;
        platform::EBrokenPipe brokenPipe;
        bool caught;
    } cases[] = {{SIGTERM, platform::EBrokenPipe::Ends, true},
                 {SIGINT, platform::EBrokenPipe::Ends, true},
                 {SIGHUP, platform::EBrokenPipe::Ends, true},
                 {SIGPIPE, platform::EBrokenPipe::Stops, true},
                 {SIGPIPE, platform::EBrokenPipe::Ends, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        const ChildEnd end = InChild([&c] {
            StartDefault(c.signal);
            platform::CStopSignals signals(c.brokenPipe);
            if (signals.Handle() < 0 || Readable(signals.Handle()) || signals.Caught() != 0 ||
                platform::StopSignalled())
                ::_exit(2);
            std::raise(c.signal);
            Reached("went on;");
            if (!Readable(signals.Handle()) || signals.Caught() != c.signal || !platform::StopSignalled())
                ::_exit(3);
            signals.EndAsCaught();
            ::_exit(4);
        });
        EXPECT_TRUE(end.EndedBy(c.signal)) << "wait status " << end.status;
        EXPECT_EQ(end.out, c.caught ? "went on;" : "");
    }
}

TEST(StopSignals, ASecondCtrlCOrKillEndsAtOnceAndAHangUpAgainDoesNot)
{
    // A last write that hangs must not keep the program from a second Ctrl+C; a closed terminal signals its programs
    // more than once (the shell, then the system), and a console whose reader has gone fails every line after.
    const struct {
        int first;
        int second;
        bool goesOn;
        int endsBy;
    } cases[] = {{SIGTERM, SIGINT, false, SIGINT}, {SIGINT, SIGINT, false, SIGINT}, {SIGHUP, SIGTERM, false, SIGTERM},
                 {SIGHUP, SIGHUP, true, SIGHUP},   {SIGINT, SIGHUP, true, SIGINT},  {SIGINT, SIGPIPE, true, SIGINT},
                 {SIGPIPE, SIGPIPE, true, SIGPIPE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.first)) + ", then " + strsignal(c.second));
        const ChildEnd end = InChild([&c] {
            for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
                StartDefault(s);
            platform::CStopSignals signals(platform::EBrokenPipe::Stops);
            std::raise(c.first);
            std::raise(c.second);
            Reached("went on;");
            signals.EndAsCaught();
            ::_exit(2);
        });
        EXPECT_TRUE(end.EndedBy(c.endsBy)) << "wait status " << end.status;
        EXPECT_EQ(end.out, c.goesOn ? "went on;" : "");
    }
}

TEST(StopSignals, ASignalIgnoredAtTheStartStaysIgnored)
{
    // A program started in the background of a script finds SIGINT ignored, one under nohup SIGHUP: the Ctrl+C meant
    // for the program in the foreground, or the terminal closing, is not for it.
    for (int signal : {SIGINT, SIGHUP, SIGTERM, SIGPIPE}) {
        SCOPED_TRACE(strsignal(signal));
        const ChildEnd end = InChild([signal] {
            std::signal(signal, SIG_IGN);
            const int other = signal == SIGTERM ? SIGINT : SIGTERM;
            StartDefault(other);
            {
                platform::CStopSignals signals(platform::EBrokenPipe::Stops);
                std::raise(signal);
                if (signals.Caught() != 0 || platform::StopSignalled() || Readable(signals.Handle()))
                    ::_exit(2);
                signals.EndAsCaught(); // returns: no stop came
                std::raise(other);     // caught as ever
                if (signals.Caught() != other)
                    ::_exit(3);
            }
            std::raise(signal); // ignored still
            Reached("went on;");
        });
        EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << "wait status " << end.status;
        EXPECT_EQ(end.out, "went on;");
    }
}

TEST(StopSignals, WithoutASignalTheEndReturnsAndTheOldHandlingComesBack)
{
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const ChildEnd end = InChild([signal] {
            StartDefault(signal);
            {
                platform::CStopSignals signals;
                signals.EndAsCaught();
            }
            Reached("went on;");
            std::raise(signal); // the default action again
            ::_exit(2);
        });
        EXPECT_TRUE(end.EndedBy(signal)) << "wait status " << end.status;
        EXPECT_EQ(end.out, "went on;");
    }
}

TEST(StopSignals, TheEndKeepsWhatWasWrittenToTheStreams)
{
    // A game's output to a pipe or a file waits in its buffer: an exit wrote it out, and so does the end by the signal.
    const ChildEnd end = InChild([] {
        StartDefault(SIGTERM);
        platform::CStopSignals signals;
        std::setvbuf(stdout, nullptr, _IOFBF, 4096);
        std::printf("buffered line\n");
        std::raise(SIGTERM);
        signals.EndAsCaught();
    });
    EXPECT_TRUE(end.EndedBy(SIGTERM)) << "wait status " << end.status;
    EXPECT_EQ(end.out, "buffered line\n");
}

} // namespace
