// A position file that cannot be written: told as the write fails, tried again on the clock until it succeeds.
#include "RelayFixture.h"

#include "platform/system/Clock.h"
#include "platform/system/FileLayer.h"
#include "relay/model/PositionWriter.h"
#include "relay/model/Relay.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// Generous bound on waits for the writer thread: reached only when something is wrong.
constexpr auto kBound = std::chrono::seconds(10);

bool WaitUntil(const std::function<bool()>& state)
{
    const auto end = std::chrono::steady_clock::now() + kBound;
    while (!state()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Writes tried so far: every safe write makes a temporary first, also when that fails.
int Tries(const platform::CRecordingFileLayer& layer)
{
    const auto calls = layer.Calls();
    return int(
        std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("create ", 0) == 0; }));
}

// One pass of the loop that receives the datagram of (x, y) and nothing behind it.
void PassWith(CRelayState& state, CPositionWriter& writer, float x, float y)
{
    std::vector<char> d = MakeDatagram(kDatagramSize, x, y);
    bool given = false;
    RelayPass(
        state,
        [&](char* buffer, int size, bool waitingOnly) {
            if (given)
                return waitingOnly ? kNothingWaiting : -1;
            given = true;
            std::memcpy(buffer, d.data(), size_t(std::min(size, kDatagramSize)));
            return kDatagramSize;
        },
        writer);
}

} // namespace

using RelayLoop = RelayTest; // one suite with the loop's other tests

TEST_F(RelayLoop, AFailedWriteIsToldAtOnceAndTriedAgainUntilTheFileHoldsTheLastPosition)
{
    // The step of the safe write that fails: a full or read-only folder refuses the temporary; a full disk can
    // also fail its sync; a rename can fail too.
    struct Case {
        const char* step;
        int error;
    } cases[] = {{"create ", ENOSPC}, {"create ", EROFS}, {"sync ", ENOSPC}, {"rename ", EIO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + std::strerror(c.error));
        ClearConsole();
        const std::string out = PathIn("L3_XY_FILE");
        const std::string told = "Cannot write " + out + "\n";
        std::filesystem::remove(out);
        platform::ManualClock clock(1000);
        platform::CRecordingFileLayer layer;
        platform::CFileLayerScope scope(layer);
        CRelayState state;
        CPositionWriter writer(out);
        // A try counts once it has ended: its temporary is made first, its last step comes later.
        auto triedTimes = [&](int n) { return WaitUntil([&] { return Tries(layer) >= n; }) && writer.WaitDone(10000); };
        PassWith(state, writer, 1.0f, 1.0f);
        ASSERT_TRUE(writer.WaitDone(10000));
        ASSERT_EQ(ReadFileText(out), "1.000000,1.000000");

        // The last datagram of a run: the failure is told with no further pass.
        layer.FailCallsStartingWith(c.step, c.error);
        PassWith(state, writer, 2.0f, -2.0f);
        ASSERT_TRUE(WaitUntil([&] { return Console().find(told) != std::string::npos; })) << Console();
        EXPECT_EQ(Tries(layer), 2);
        // Tried again once the clock has moved on, and told only once while it goes on failing; a position that
        // comes meanwhile waits for the next try.
        clock.Advance(kWriteRetryMs);
        ASSERT_TRUE(triedTimes(3));
        PassWith(state, writer, 3.0f, -3.0f);
        ASSERT_TRUE(writer.WaitDone(10000));
        clock.Advance(kWriteRetryMs);
        ASSERT_TRUE(triedTimes(4));
        EXPECT_EQ(Tries(layer), 4);
        EXPECT_EQ(ReadFileText(out), "1.000000,1.000000");

        // The folder is writable again: the next try writes the newest position, with no datagram.
        layer.FailCallsStartingWith("");
        clock.Advance(kWriteRetryMs);
        EXPECT_TRUE(WaitUntil([&] { return ReadFileText(out) == "3.000000,-3.000000"; })) << ReadFileText(out);
        ASSERT_TRUE(writer.WaitDone(10000));
        EXPECT_EQ(Tries(layer), 5) << "a try for each step of the clock, no more: "
                                   << ::testing::PrintToString(layer.Calls());
        EXPECT_EQ(Count(Console(), "Cannot write"), 1) << Console();
        EXPECT_EQ(platform::RealFileLayer().ListFolder(Folder()), std::vector<std::string>{"L3_XY_FILE"});

        // A later failure is told again; stopping then makes one last try, without waiting for the clock.
        layer.FailCallsStartingWith(c.step, c.error);
        PassWith(state, writer, 4.0f, -4.0f);
        EXPECT_TRUE(WaitUntil([&] { return Count(Console(), told) == 2; })) << Console();
        layer.FailCallsStartingWith("");
        writer.Finish();
        EXPECT_EQ(ReadFileText(out), "4.000000,-4.000000");
        EXPECT_EQ(Count(Console(), "Cannot write"), 2) << Console();
    }
}

TEST_F(RelayLoop, StoppingWhileTheFolderStaysUnwritableEnds)
{
    // The clock never moves: the writer gives up its tries when the relay stops instead of waiting for the next.
    platform::ManualClock clock(1000);
    platform::CRecordingFileLayer layer;
    platform::CFileLayerScope scope(layer);
    layer.FailCallsStartingWith("create ", EROFS);
    const std::string out = PathIn("L3_XY_FILE");
    CRelayState state;
    CPositionWriter writer(out);
    PassWith(state, writer, 5.0f, 6.0f);
    ASSERT_TRUE(WaitUntil([&] { return Count(Console(), "Cannot write " + out + "\n") == 1; })) << Console();
    writer.Finish();
    EXPECT_EQ(Tries(layer), 2); // the failed write and the last try on the way out
    EXPECT_EQ(Count(Console(), "Cannot write"), 1) << Console();
    EXPECT_EQ(Count(Console(), "The last position could not be written to " + out + "\n"), 1) << Console();
    EXPECT_EQ(ReadFileText(out), "<missing>");
}

TEST_F(RelayLoop, AFolderThatCannotBeSyncedIsToldOnceAndEveryPositionLands)
{
    // A folder that may be written but not read: every file lands, only the folder's sync fails. The clock never
    // moves, so a writer that took that for a failed write would wait for its next try and fall behind.
    platform::ManualClock clock(1000);
    platform::CRecordingFileLayer layer;
    platform::CFileLayerScope scope(layer);
    layer.FailCallsStartingWith("syncdir ", EACCES);
    const std::string out = PathIn("L3_XY_FILE");
    CRelayState state;
    CPositionWriter writer(out);
    for (int n = 1; n <= 5; ++n) {
        PassWith(state, writer, float(n), float(-n));
        ASSERT_TRUE(writer.WaitDone(10000));
        EXPECT_EQ(ReadFileText(out), FormatPosition(float(n), float(-n))) << "position " << n;
    }
    writer.Finish();
    EXPECT_EQ(Tries(layer), 5);
    EXPECT_EQ(Console().find("Cannot write"), std::string::npos) << Console();
    EXPECT_EQ(Count(Console(), "Cannot sync the folder of " + out + ": " + std::strerror(EACCES) + "\n"), 1)
        << Console();
    EXPECT_EQ(platform::RealFileLayer().ListFolder(Folder()), std::vector<std::string>{"L3_XY_FILE"});
}
