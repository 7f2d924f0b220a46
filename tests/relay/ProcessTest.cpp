// The real Pelmora program stopped by a signal, its terminal hanging up or its console's reader gone, while its writes
// fail: the file ends on the last position, and the program by the signal; a signal ignored at its start is left so.
#include "RelayFixture.h"

#include "platform/net/PrivateNetwork.h"
#include "relay/model/MultiCast.h"
#include "relay/model/NetSupport.h"
#include "relay/model/Relay.h"

#include <cerrno>
#include <cstring>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char* const kGroup = "239.255.42.99";
constexpr int kPort = 30001;
// Generous bound on every wait for the program: reached only when something is wrong.
constexpr auto kBound = std::chrono::seconds(30);

// How Pelmora is started: as from a terminal, its stop signals at their default action, or with some ignored (as a
// background job of a script, or under nohup); its console a pipe, or a terminal whose session it leads.
struct CStart {
    std::vector<int> ignored;
    bool onTerminal = false;
};

// Pelmora started in a folder, its console read through a pipe or a terminal.
class CPelmora {
public:
    explicit CPelmora(const std::string& folder, const CStart& start = {})
    {
        int out[2] = {-1, -1};
        std::string terminal;
        if (start.onTerminal) {
            out[0] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            const char* name =
                out[0] >= 0 && ::grantpt(out[0]) == 0 && ::unlockpt(out[0]) == 0 ? ::ptsname(out[0]) : nullptr;
            if (!name) {
                if (out[0] >= 0)
                    ::close(out[0]);
                return;
            }
            terminal = name;
        } else if (::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
                ::signal(s, SIG_DFL);
            for (int s : start.ignored)
                ::signal(s, SIG_IGN);
            int console = out[1];
            if (start.onTerminal) {
                // The terminal's session leader, as a shell's foreground job; raw, so lines end as printed.
                ::setsid();
                console = ::open(terminal.c_str(), O_RDWR);
                termios raw{};
                if (console < 0 || ::ioctl(console, TIOCSCTTY, 0) != 0 || ::tcgetattr(console, &raw) != 0)
                    ::_exit(126);
                ::cfmakeraw(&raw);
                ::tcsetattr(console, TCSANOW, &raw);
                ::dup2(console, 0);
            }
            ::dup2(console, 1);
            ::dup2(console, 2);
            if (::chdir(folder.c_str()) == 0)
                ::execl(ZR_PELMORA, ZR_PELMORA, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (out[1] >= 0)
            ::close(out[1]);
        m_nOut = out[0];
    }
    ~CPelmora()
    {
        if (m_pid > 0 && !m_bEnded) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        CloseConsole();
    }
    bool Started() const { return m_pid > 0 && m_nOut >= 0; }
    pid_t Pid() const { return m_pid; }
    const std::string& Console() const { return m_console; }

    // Reads the console until `state` holds, doing `meanwhile` between reads (at most every 50 ms while nothing
    // comes); false when the bound passes first.
    bool WaitFor(const std::function<bool()>& state, const std::function<void()>& meanwhile = {})
    {
        const auto end = std::chrono::steady_clock::now() + kBound;
        while (!state()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (meanwhile)
                meanwhile();
            if (m_nOut < 0)
                continue;
            pollfd pfd{m_nOut, POLLIN, 0};
            if (::poll(&pfd, 1, 50) > 0)
                ReadConsole();
        }
        return true;
    }
    bool Printed(const std::string& text) const { return m_console.find(text) != std::string::npos; }

    // True once the program has ended; the wait status in Status().
    bool Ended()
    {
        if (!m_bEnded && m_pid > 0 && ::waitpid(m_pid, &m_nStatus, WNOHANG) == m_pid)
            m_bEnded = true;
        if (!m_bEnded && m_nOut < 0) // nothing to read meanwhile
            ::poll(nullptr, 0, 10);
        return m_bEnded;
    }
    int Status() const { return m_nStatus; }

    // Sends the signal and waits for the program to end; its wait status (0 when it is still running at the bound).
    int Stop(int signal)
    {
        ::kill(m_pid, signal);
        return WaitForEnd();
    }
    // Closes the reading end of the console: a pipe's reader has gone, a terminal hangs up.
    void CloseConsole()
    {
        if (m_nOut >= 0)
            ::close(m_nOut);
        m_nOut = -1;
    }
    int WaitForEnd(const std::function<void()>& meanwhile = {})
    {
        WaitFor([this] { return Ended(); }, meanwhile);
        if (m_nOut >= 0) {
            const int flags = ::fcntl(m_nOut, F_GETFL);
            ::fcntl(m_nOut, F_SETFL, flags | O_NONBLOCK);
            while (ReadConsole()) {
            }
        }
        return m_nStatus;
    }

private:
    bool ReadConsole()
    {
        char buffer[4096];
        const ssize_t n = ::read(m_nOut, buffer, sizeof buffer);
        if (n > 0)
            m_console.append(buffer, size_t(n));
        return n > 0;
    }

    pid_t m_pid = -1;
    int m_nOut = -1;
    bool m_bEnded = false;
    int m_nStatus = 0;
    std::string m_console;
};

std::string Printed(float x, float y)
{
    return "XPos: " + std::to_string(x) + " YPos: " + std::to_string(y) + " \n";
}

// A sender to the group, and the relay started in `folder` on it; Started() once it has printed and written the first
// position.
class CRelayRun {
public:
    CRelayRun(const std::string& folder, const CStart& start)
        : m_sender(IPStringToLong(kGroup), kPort, 0, 1, 0, 0), m_strFolder(folder), m_strOut(folder + "/L3_XY_FILE"),
          m_relay(folder, start)
    {
    }
    CPelmora& Relay() { return m_relay; }
    const std::string& Out() const { return m_strOut; }
    void Send(float x, float y)
    {
        const std::vector<char> d = MakeDatagram(kDatagramSize, x, y);
        m_sender.Send(d.data(), int(d.size()));
    }
    bool Started()
    {
        // Sent again until it comes: the relay joins the group some time after it starts.
        return m_sender.good == 1 && m_relay.Started() &&
               m_relay.WaitFor([&] { return m_relay.Printed(Printed(1.0f, 1.0f)); }, [&] { Send(1.0f, 1.0f); }) &&
               m_relay.WaitFor([&] { return ReadFileText(m_strOut) == "1.000000,1.000000"; });
    }
    // Nothing but the settings and the position file in the folder (no temporary of a write cut short).
    void ExpectNoTemporary() const
    {
        for (const auto& e : std::filesystem::directory_iterator(m_strFolder))
            EXPECT_TRUE(e.path().filename() == "L3.ini" || e.path().filename() == "L3_XY_FILE") << e.path();
    }

private:
    CMultiCastSender m_sender;
    std::string m_strFolder;
    std::string m_strOut;
    CPelmora m_relay;
};

bool EndedBy(int status, int signal)
{
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

class RelayProcess : public RelayTest {
protected:
    void SetUp() override
    {
        RelayTest::SetUp();
        WriteText("L3.ini",
                  std::string("Address ") + kGroup + "\nPort " + std::to_string(kPort) + "\nV1 0\nV2 0\nV3 0\nV4 0\n");
    }
};

} // namespace

TEST_F(RelayProcess, AStopWritesTheLastPositionPrintedAndEndsAsTheSignalDoes)
{
    // A write that fails: a folder in the way of the file (a read-only folder does not stop root). It is taken
    // away again before the stop, well within the writer's second between tries, or left in place. The stop is a
    // signal sent, or the relay's terminal hanging up (closed, as a terminal window or a tmux pane is).
    const struct {
        int signal;
        bool hangUp;
        bool writableAgain;
    } cases[] = {{SIGTERM, false, true},
                 {SIGINT, false, true},
                 {SIGHUP, false, true},
                 {SIGHUP, true, true},
                 {SIGTERM, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.hangUp ? " by a hang-up" : "") +
                     (c.writableAgain ? ", writable again" : ", still failing"));
        RUN_IN_PRIVATE_NETWORK([&] {
            CStart start;
            start.onTerminal = c.hangUp;
            CRelayRun run(Folder(), start);
            CPelmora& relay = run.Relay();
            ASSERT_TRUE(run.Started()) << relay.Console();
            const std::string& out = run.Out();

            std::filesystem::remove(out);
            std::filesystem::create_directories(out + "/in the way");
            run.Send(2.0f, -2.0f);
            ASSERT_TRUE(relay.WaitFor([&] { return relay.Printed("Cannot write " + out + "\n"); })) << relay.Console();
            ASSERT_TRUE(relay.Printed(Printed(2.0f, -2.0f))) << relay.Console();
            if (c.writableAgain)
                std::filesystem::remove_all(out);

            int status = 0;
            if (c.hangUp) {
                relay.CloseConsole();
                status = relay.WaitForEnd();
            } else {
                status = relay.Stop(c.signal);
            }
            EXPECT_TRUE(EndedBy(status, c.signal)) << "wait status " << status;
            if (c.writableAgain) {
                EXPECT_EQ(ReadFileText(out), "2.000000,-2.000000") << relay.Console();
                EXPECT_FALSE(relay.Printed("could not be written")) << relay.Console();
            } else {
                EXPECT_TRUE(std::filesystem::is_directory(out));
                EXPECT_TRUE(relay.Printed("The last position could not be written to " + out + "\n"))
                    << relay.Console();
            }
            run.ExpectNoTemporary();
        });
        std::filesystem::remove_all(PathIn("L3_XY_FILE"));
    }
}

TEST_F(RelayProcess, ASignalIgnoredAtTheStartLeavesItRunning)
{
    // Started in the background of a script (SIGINT ignored) and under nohup (SIGHUP ignored): the Ctrl+C meant for
    // the program in the foreground, and the terminal closing, are not for it.
    RUN_IN_PRIVATE_NETWORK([&] {
        CStart start;
        start.ignored = {SIGINT, SIGHUP};
        CRelayRun run(Folder(), start);
        CPelmora& relay = run.Relay();
        ASSERT_TRUE(run.Started()) << relay.Console();
        for (int s : {SIGINT, SIGHUP})
            ASSERT_EQ(::kill(relay.Pid(), s), 0);
        ASSERT_TRUE(relay.WaitFor([&] { return relay.Printed(Printed(3.0f, 3.0f)) || relay.Ended(); },
                                  [&] { run.Send(3.0f, 3.0f); }));
        EXPECT_FALSE(relay.Ended()) << "wait status " << relay.Status() << "\n" << relay.Console();
        const int status = relay.Stop(SIGTERM);
        EXPECT_TRUE(EndedBy(status, SIGTERM)) << "wait status " << status;
        EXPECT_EQ(ReadFileText(run.Out()), "3.000000,3.000000") << relay.Console();
    });
}

TEST_F(RelayProcess, AConsoleWhoseReaderHasGoneStopsItOnTheLastPosition)
{
    // Its console piped into a program that has ended (one a Ctrl+C ended with it, say): the relay's next line stops
    // it as a stop signal does, rather than kill it before its last write.
    RUN_IN_PRIVATE_NETWORK([&] {
        CRelayRun run(Folder(), {});
        CPelmora& relay = run.Relay();
        ASSERT_TRUE(run.Started()) << relay.Console();
        relay.CloseConsole();
        const int status = relay.WaitForEnd([&] { run.Send(3.0f, 3.0f); });
        EXPECT_TRUE(EndedBy(status, SIGPIPE)) << "wait status " << status;
        EXPECT_EQ(ReadFileText(run.Out()), "3.000000,3.000000");
        run.ExpectNoTemporary();
    });
}
