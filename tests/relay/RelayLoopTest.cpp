// The relay loop with a scripted receive: datagram sizes, console lines, the position file, start-up failures.
#include "RelayFixture.h"

#include "platform/system/FileLayer.h"
#include "relay/model/PositionWriter.h"
#include "relay/model/Relay.h"
#include "tests/support/SafeWriteCheck.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

// Hands out the scripted datagrams that are waiting, as the receiver would: a longer one than asked for is an
// error (-1); a blocking receive with nothing waiting times out (-1).
struct ScriptedReceive {
    std::deque<std::vector<char>> datagrams;
    int calls = 0; // blocking receives

    int operator()(char* buffer, int size, bool waitingOnly)
    {
        if (waitingOnly && datagrams.empty())
            return kNothingWaiting;
        if (!waitingOnly)
            ++calls;
        if (datagrams.empty())
            return -1;
        std::vector<char> d = std::move(datagrams.front());
        datagrams.pop_front();
        std::memcpy(buffer, d.data(), std::min(d.size(), size_t(size)));
        return int(d.size()) > size ? -1 : int(d.size());
    }
};

// Generous bound on waits for the writer thread: reached only when something is wrong.
constexpr int kBoundMs = 10000;

// Records like its base; while stalled, a write stops at its sync, as on a frozen file system, until released.
// The stop is bounded, so that a loop that waits on the write itself fails the test instead of hanging it.
class CStallingFileLayer : public platform::CRecordingFileLayer {
public:
    void Stall()
    {
        std::lock_guard<std::mutex> lock(m_stallMutex);
        m_bStalled = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_stallMutex);
            m_bStalled = false;
        }
        m_cv.notify_all();
    }
    // Waits until a write is held at its sync; false when none came within the bound.
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> lock(m_stallMutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(kBoundMs), [this] { return m_nHeld > 0; });
    }
    bool TimedOut() const
    {
        std::lock_guard<std::mutex> lock(m_stallMutex);
        return m_bTimedOut;
    }
    int Renames() const
    {
        const auto calls = Calls();
        return int(
            std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("rename ", 0) == 0; }));
    }

    bool SyncFile(FILE* file) override
    {
        {
            std::unique_lock<std::mutex> lock(m_stallMutex);
            if (m_bStalled) {
                ++m_nHeld;
                m_cv.notify_all();
                if (!m_cv.wait_for(lock, std::chrono::milliseconds(kBoundMs), [this] { return !m_bStalled; })) {
                    m_bTimedOut = true;
                    m_bStalled = false;
                }
            }
        }
        return CRecordingFileLayer::SyncFile(file);
    }

private:
    mutable std::mutex m_stallMutex;
    std::condition_variable m_cv;
    bool m_bStalled = false;
    bool m_bTimedOut = false;
    int m_nHeld = 0;
};

// A stop hook that lets `passes` passes run.
std::function<bool()> After(int passes)
{
    auto left = std::make_shared<int>(passes);
    return [left] { return (*left)-- <= 0; };
}

} // namespace

using RelayLoop = RelayTest;

TEST_F(RelayLoop, WholeDatagramWritesTheExactText)
{
    ScriptedReceive script;
    script.datagrams.push_back(MakeDatagram(2048, 1.5f, -2.25f));
    CRelayState state;
    std::string out = PathIn("L3_XY_FILE");
    platform::CRecordingFileLayer layer;
    {
        platform::CFileLayerScope scope(layer);
        RunRelay(state, std::ref(script), out, After(1));
    }
    // A power cut never leaves the reader an empty file: synced, renamed, the folder synced.
    EXPECT_TRUE(fixtures::WroteSafely(layer.Calls(), out));
    EXPECT_EQ(script.calls, 1);
    EXPECT_EQ(ReadFileText(out), "1.500000,-2.250000");
    EXPECT_EQ(Console(), "XPos: 1.500000 YPos: -2.250000 \n");
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
}

TEST_F(RelayLoop, AStalledWriteHoldsUpNoReceiveAndTheNewestPositionFollows)
{
    // Four seconds of a simulator at 60 a second come while the first write is held; then the simulator stops.
    // The file then ends on the last position sent, with no further datagram: either the loop waits for the
    // writer, or it stops while the write is still held and the writer finishes on the way out.
    constexpr int kSent = 240;
    for (bool stopWhileHeld : {false, true}) {
        SCOPED_TRACE(stopWhileHeld ? "stopped while held" : "released, then stopped");
        ClearConsole();
        const std::string out = PathIn("L3_XY_FILE");
        std::filesystem::remove(out);
        CStallingFileLayer layer;
        platform::CFileLayerScope scope(layer);
        ScriptedReceive script;
        CRelayState state;
        CPositionWriter writer(out);
        std::thread releaser;
        int sent = 0;
        layer.Stall();
        auto stop = [&] {
            if (sent == 1) { // the first position's write is held
                EXPECT_TRUE(layer.WaitHeld());
            }
            if (sent < kSent) {
                ++sent;
                script.datagrams.push_back(MakeDatagram(kDatagramSize, float(sent), float(-sent)));
                return false;
            }
            EXPECT_EQ(ReadFileText(out), "<missing>");
            if (stopWhileHeld) {
                releaser = std::thread([&layer] { layer.Release(); });
                return true;
            }
            layer.Release();
            EXPECT_TRUE(writer.WaitDone(kBoundMs));
            EXPECT_EQ(ReadFileText(out), FormatPosition(float(kSent), float(-kSent)));
            return true;
        };
        RunRelay(state, std::ref(script), writer, stop);
        if (releaser.joinable())
            releaser.join();
        EXPECT_FALSE(layer.TimedOut()) << "the loop waited on the held write";
        // Every datagram was received and printed while the write was held.
        EXPECT_EQ(script.calls, kSent);
        EXPECT_NE(Console().find("XPos: 240.000000 YPos: -240.000000 \n"), std::string::npos);
        EXPECT_EQ(ReadFileText(out), FormatPosition(float(kSent), float(-kSent)));
        // The held write ended whole, then the newest position was written once: no write for each datagram
        // handed meanwhile, and no temporary left behind.
        EXPECT_EQ(layer.Renames(), 2);
        EXPECT_TRUE(fixtures::WroteSafely(layer.Calls(), out));
        EXPECT_EQ(platform::RealFileLayer().ListFolder(Folder()), std::vector<std::string>{"L3_XY_FILE"});
    }
}

TEST_F(RelayLoop, OtherSizesKeepThePreviousPosition)
{
    struct Case {
        int length;
        const char* before; // no whole datagram yet
        const char* after;  // after one at (3, 4)
    } cases[] = {
        {2047, "150.000000,150.000000", "3.000000,4.000000"},
        {2049, "150.000000,150.000000", "3.000000,4.000000"},
        {1, "150.000000,150.000000", "3.000000,4.000000"},
        {8192, "150.000000,150.000000", "3.000000,4.000000"},
    };
    for (const auto& c : cases) {
        ScriptedReceive script;
        CRelayState state;
        std::string out = PathIn("L3_XY_FILE");
        script.datagrams.push_back(MakeDatagram(c.length, 9.0f, 9.0f));
        RunRelay(state, std::ref(script), out, After(1));
        EXPECT_EQ(ReadFileText(out), c.before) << c.length;
        script.datagrams.push_back(MakeDatagram(2048, 3.0f, 4.0f));
        RunRelay(state, std::ref(script), out, After(1));
        script.datagrams.push_back(MakeDatagram(c.length, 9.0f, 9.0f));
        RunRelay(state, std::ref(script), out, After(1));
        EXPECT_EQ(ReadFileText(out), c.after) << c.length;
    }
}

TEST_F(RelayLoop, APassTakesWhatIsWaitingAndWritesTheNewest)
{
    // A burst waits before the loop runs: every datagram is printed in order and the file ends on the last one,
    // also when the burst is longer than one pass takes.
    struct Case {
        int sent;
        int passes;
    } cases[] = {{12, 1}, {kMostDatagramsPerPass + 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        ClearConsole();
        ScriptedReceive script;
        std::string expected;
        for (int i = 1; i <= c.sent; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "XPos: %d.000000 YPos: %d.000000 \n", i, -i);
            script.datagrams.push_back(MakeDatagram(2048, float(i), float(-i)));
            expected += line;
            if (i == 5) { // other sizes keep the previous position, as one at a time
                script.datagrams.push_back(MakeDatagram(2047, 99.0f, 99.0f));
                script.datagrams.push_back(MakeDatagram(2049, 99.0f, 99.0f));
                expected += line + std::string("multicast receive error; result= -1 \n") + line;
            }
        }
        CRelayState state;
        std::string out = PathIn("L3_XY_FILE");
        RunRelay(state, std::ref(script), out, After(c.passes));
        EXPECT_EQ(script.calls, c.passes);
        EXPECT_TRUE(script.datagrams.empty());
        EXPECT_EQ(ReadFileText(out), FormatPosition(float(c.sent), float(-c.sent)));
        EXPECT_EQ(Console(), expected);
    }
}

TEST_F(RelayLoop, ThePositionFileTakesItsExactName)
{
    // Another program opens "L3_XY_FILE" by that name: a file in other letter case is not it, and not ours.
    WriteText("l3_xy_file", "stale");
    ScriptedReceive script;
    script.datagrams.push_back(MakeDatagram(2048, 1.0f, 2.0f));
    CRelayState state;
    RunRelay(state, std::ref(script), PathIn("L3_XY_FILE"), After(1));
    EXPECT_EQ(ReadFileText(PathIn("L3_XY_FILE")), "1.000000,2.000000");
    EXPECT_EQ(ReadFileText(PathIn("l3_xy_file")), "stale");
}

TEST_F(RelayLoop, ReceiveErrorsPrintASignedResult)
{
    ScriptedReceive script; // empty: every receive fails
    CRelayState state;
    RunRelay(state, std::ref(script), PathIn("L3_XY_FILE"), After(2));
    EXPECT_EQ(Console(), "multicast receive error; result= -1 \nXPos: 150.000000 YPos: 150.000000 \n"
                         "multicast receive error; result= -1 \nXPos: 150.000000 YPos: 150.000000 \n");
    ClearConsole();
    RunRelay(state, RelayReceive{}, PathIn("L3_XY_FILE"), After(1)); // no receiver: result 0
    EXPECT_EQ(Console(), "multicast receive error; result= 0 \nXPos: 150.000000 YPos: 150.000000 \n");
}

TEST_F(RelayLoop, PositionFileTextTable)
{
    struct Case {
        float x, y;
        const char* text;
    } cases[] = {
        {1.5f, -2.25f, "1.500000,-2.250000"},
        {0.0f, -0.0f, "0.000000,-0.000000"},
        {1234567.0f, 0.1f, "1234567.000000,0.100000"},
        {1e30f, -1e-30f, "1000000015047466219876688855040.000000,-0.000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatPosition(c.x, c.y), c.text);
        ASSERT_TRUE(WritePositionFile(PathIn("pos"), c.x, c.y));
        EXPECT_EQ(ReadFileText(PathIn("pos")), c.text);
    }
}

TEST_F(RelayLoop, UnwritableFileIsReportedOnceAndLoopGoesOn)
{
    ScriptedReceive script;
    script.datagrams.push_back(MakeDatagram(2048, 1.0f, 2.0f));
    CRelayState state;
    std::string out = PathIn("no such folder/L3_XY_FILE");
    RunRelay(state, std::ref(script), out, After(3));
    EXPECT_EQ(script.calls, 3);
    size_t first = Console().find("Cannot write ");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(Console().find("Cannot write ", first + 1), std::string::npos);
    EXPECT_FLOAT_EQ(state.lastX, 1.0f);
}

TEST_F(RelayLoop, NoReceiverEndsTheProgram)
{
    const char* const kFolder = "<folder>";
    const std::string cannotRead = "Cannot read " + PathIn("L3.ini") + ": ";
    struct Case {
        const char* ini; // null: no file; kFolder: a folder of that name
        std::string expect;
    } cases[] = {
        {nullptr, cannotRead + "No such file or directory"},
        {kFolder, cannotRead + "Is a directory"},
        {"Address garbled\nPort 30001\n", "L3.ini: the address \"garbled\" is not four numbers"},
        {"Address 239.1.2.3.4\nPort 30001\n", "L3.ini: the address \"239.1.2.3.4\" is not four numbers"},
        {"Address 239.1.2\nPort 30001\n", "L3.ini: the address \"239.1.2\" is not four"},
        {"Address 239.1.256.3\nPort 30001\n", "L3.ini: the address \"239.1.256.3\" is not four"},
        {"Address 239.1.2.3\nPort 0\n", "L3.ini: the port must be a number from 1 to 65535 (read as 0)"},
        {"Address 239.1.2.3\nPort abc\n", "L3.ini: the port must be a number from 1 to 65535 (read as 0)"},
        {"Address 239.1.2.3\nPort 70000\n", "L3.ini: the port must be a number from 1 to 65535 (read as 70000)"},
        {"Address 10.1.2.3\nPort 30001\n", "CMultiCastReceiver IP_ADD_MEMBERSHIP error: EINVAL"}, // not a group
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no file");
        std::filesystem::remove(PathIn("L3.ini"));
        if (c.ini == kFolder)
            std::filesystem::create_directory(PathIn("L3.ini"));
        else if (c.ini)
            WriteText("L3.ini", c.ini);
        ClearConsole();
        CRelayOptions options;
        options.stop = [](CPositionWriter&) {
            ADD_FAILURE() << "the loop must not start";
            return true;
        };
        EXPECT_EQ(PelmoraMain(Folder(), options), 1);
        // The reason on one line, then the line that ends every start-up failure; nothing else.
        const std::string console = Console();
        const size_t end = console.find('\n');
        ASSERT_NE(end, std::string::npos);
        EXPECT_NE(console.substr(0, end).find(c.expect), std::string::npos) << console;
        EXPECT_EQ(console.substr(end + 1), "Error Creating Multicast Socket\n");
        EXPECT_FALSE(std::filesystem::exists(PathIn("L3_XY_FILE")));
    }
}
