// The real Pelmora program stopped by SIGTERM or Ctrl+C while its writes fail: the file ends on the last position.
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
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kGroup = "239.255.42.99";
constexpr int kPort = 30001;
// Generous bound on every wait for the program: reached only when something is wrong.
constexpr auto kBound = std::chrono::seconds(30);

// Pelmora started in a folder, its console read through a pipe.
class CPelmora {
public:
    explicit CPelmora(const std::string& folder)
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            if (::chdir(folder.c_str()) == 0)
                ::execl(ZR_PELMORA, ZR_PELMORA, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        m_nOut = out[0];
    }
    ~CPelmora()
    {
        if (m_pid > 0 && !m_bEnded) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_nOut >= 0)
            ::close(m_nOut);
    }
    bool Started() const { return m_pid > 0 && m_nOut >= 0; }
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
            pollfd pfd{m_nOut, POLLIN, 0};
            if (::poll(&pfd, 1, 50) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(m_nOut, buffer, sizeof buffer);
                if (n > 0)
                    m_console.append(buffer, size_t(n));
            }
        }
        return true;
    }
    bool Printed(const std::string& text) const { return m_console.find(text) != std::string::npos; }

    // Sends the signal and waits for the program to end; its wait status.
    int Stop(int signal)
    {
        ::kill(m_pid, signal);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_bEnded = true;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_nOut, buffer, sizeof buffer)) > 0)
            m_console.append(buffer, size_t(n));
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_nOut = -1;
    bool m_bEnded = false;
    std::string m_console;
};

std::string Printed(float x, float y)
{
    return "XPos: " + std::to_string(x) + " YPos: " + std::to_string(y) + " \n";
}

} // namespace

using RelayProcess = RelayTest;

TEST_F(RelayProcess, AStopWritesTheLastPositionPrintedAndEndsAsTheSignalDoes)
{
    // A write that fails: a folder in the way of the file (a read-only folder does not stop root). It is taken
    // away again before the stop, well within the writer's second between tries, or left in place.
    const struct {
        int signal;
        bool writableAgain;
    } cases[] = {{SIGTERM, true}, {SIGINT, true}, {SIGTERM, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.writableAgain ? ", writable again" : ", still failing"));
        RUN_IN_PRIVATE_NETWORK([&] {
            WriteText("L3.ini", std::string("Address ") + kGroup + "\nPort " + std::to_string(kPort) +
                                    "\nV1 0\nV2 0\nV3 0\nV4 0\n");
            const std::string out = PathIn("L3_XY_FILE");
            CMultiCastSender sender(IPStringToLong(kGroup), kPort, 0, 1, 0, 0);
            ASSERT_EQ(sender.good, 1);
            CPelmora relay(Folder());
            ASSERT_TRUE(relay.Started());
            auto send = [&](float x, float y) {
                const std::vector<char> d = MakeDatagram(kDatagramSize, x, y);
                sender.Send(d.data(), int(d.size()));
            };
            // Sent again until it comes: the relay joins the group some time after it starts.
            ASSERT_TRUE(relay.WaitFor([&] { return relay.Printed(Printed(1.0f, 1.0f)); }, [&] { send(1.0f, 1.0f); }))
                << relay.Console();
            ASSERT_TRUE(relay.WaitFor([&] { return ReadFileText(out) == "1.000000,1.000000"; })) << relay.Console();

            std::filesystem::remove(out);
            std::filesystem::create_directories(out + "/in the way");
            send(2.0f, -2.0f);
            ASSERT_TRUE(relay.WaitFor([&] { return relay.Printed("Cannot write " + out + "\n"); })) << relay.Console();
            ASSERT_TRUE(relay.Printed(Printed(2.0f, -2.0f))) << relay.Console();
            if (c.writableAgain)
                std::filesystem::remove_all(out);

            const int status = relay.Stop(c.signal);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "wait status " << status;
            if (c.writableAgain) {
                EXPECT_EQ(ReadFileText(out), "2.000000,-2.000000") << relay.Console();
                EXPECT_FALSE(relay.Printed("could not be written")) << relay.Console();
            } else {
                EXPECT_TRUE(std::filesystem::is_directory(out));
                EXPECT_TRUE(relay.Printed("The last position could not be written to " + out + "\n"))
                    << relay.Console();
            }
            // No temporary is left beside it.
            for (const auto& e : std::filesystem::directory_iterator(Folder()))
                EXPECT_TRUE(e.path().filename() == "L3.ini" || e.path().filename() == "L3_XY_FILE") << e.path();
        });
        std::filesystem::remove_all(PathIn("L3_XY_FILE"));
    }
}
