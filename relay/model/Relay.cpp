// The relay loop and the position file.
#include "relay/model/Relay.h"

#include "platform/system/Paths.h"
#include "platform/system/SafeWrite.h"
#include "relay/model/ByteOrder.h"
#include "relay/model/Console.h"
#include "relay/model/L3Settings.h"
#include "relay/model/MultiCast.h"
#include "relay/model/NetSupport.h"
#include "relay/model/PositionWriter.h"

#include <cstdio>
#include <cstring>

bool TakeDatagram(CRelayState& state, int result)
{
    if (result != kDatagramSize || state.receiveBuf.size() < size_t(kDatagramSize))
        return false;
    std::memcpy(state.cb, state.receiveBuf.data(), kDatagramSize);
    state.m_bHaveDatagram = true;
    state.lastX = ReadFloatLE(state.cb + kPositionXOffset);
    state.lastY = ReadFloatLE(state.cb + kPositionYOffset);
    return true;
}

std::string FormatPosition(float x, float y)
{
    char text[128];
    int n = std::snprintf(text, sizeof text, "%f,%f", double(x), double(y));
    if (n >= 0 && size_t(n) < sizeof text)
        return text;
    // Values near the float limit print with about 40 digits each.
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%f,%f", double(x), double(y));
    big.resize(size_t(n));
    return big;
}

bool WritePositionFile(const std::string& path, float x, float y, std::string* warning)
{
    // A file of the same name in other letter case is not the one the reader opens.
    return platform::WriteFileAsNamed(path, FormatPosition(x, y), nullptr, warning);
}

namespace {

// Takes one receive result and prints the position it leaves.
void TakeAndPrint(CRelayState& state, int result)
{
    // The old line printed a negative result with %lu.
    if (result <= 0)
        RelayPrintf("multicast receive error; result= %d \n", result);
    else
        TakeDatagram(state, result);
    RelayPrintf("XPos: %f YPos: %f \n", double(state.lastX), double(state.lastY));
}

} // namespace

void RelayPass(CRelayState& state, const RelayReceive& receive, CPositionWriter& writer)
{
    const int first = receive ? receive(state.receiveBuf.data(), kDatagramSize, false) : 0;
    if (first == kStopped)
        return;
    TakeAndPrint(state, first);
    // Taking what is waiting first wakes the writer once for a burst, not once for each datagram.
    for (int taken = 1; receive && taken < kMostDatagramsPerPass; ++taken) {
        int result = receive(state.receiveBuf.data(), kDatagramSize, true);
        if (result == kNothingWaiting)
            break;
        TakeAndPrint(state, result);
    }
    // A write here stalled the receive with the disk: while a frozen folder held it, the receive buffer filled,
    // the kernel dropped the newest datagrams and the file stayed on an older position after the thaw.
    // A failure is told by the writer as it fails: looked for here, it was told only at the next datagram.
    writer.Hand(state.lastX, state.lastY);
}

int RunRelay(CRelayState& state, const RelayReceive& receive, CPositionWriter& writer,
             const std::function<bool()>& stop)
{
    while (!(stop && stop()))
        RelayPass(state, receive, writer);
    writer.Finish();
    return 0;
}

int RunRelay(CRelayState& state, const RelayReceive& receive, const std::string& outputPath,
             const std::function<bool()>& stop)
{
    CPositionWriter writer(outputPath);
    return RunRelay(state, receive, writer, stop);
}

namespace {

// Ends the program before the loop: the reason (the receiver prints its own), then the line that says so.
int EndWithoutReceiver(const std::string& reason)
{
    if (!reason.empty())
        RelayPrintf("%s\n", reason.c_str());
    RelayPrintf("Error Creating Multicast Socket\n");
    return 1;
}

} // namespace

int PelmoraMain(const std::string& folder, const CRelayOptions& options)
{
    L3_DEMO_STRUCT settings{};
    std::string error;
    // A missing "L3.ini" went on to a second line about the empty address it left.
    if (!LoadL3ini(folder.c_str(), &settings, &error) || !CheckL3Settings(settings, error))
        return EndWithoutReceiver(error);

    CMultiCastReceiver receiver(IPStringToLong(settings.address), settings.port, 0, 0, 0);
    // The old loop went on without a receiver, printing and rewriting the file at full speed.
    if (!receiver.good)
        return EndWithoutReceiver({});
    if (options.receiveTimeoutMs > 0)
        receiver.socket().SetReceiveTimeout(options.receiveTimeoutMs);

    CRelayState state;
    bool stopped = false;
    auto receive = [&](char* buffer, int size, bool waitingOnly) {
        if (waitingOnly && !receiver.datagramWaiting())
            return kNothingWaiting;
        if (!waitingOnly && options.stopHandle >= 0) {
            // Without it a stop killed the program in the receive, before the writer's last try.
            const int64_t limit = options.receiveTimeoutMs > 0 ? int64_t(options.receiveTimeoutMs) * 1000 : -1;
            bool woken = false;
            receiver.socket().WaitReadableOr(options.stopHandle, limit, &woken);
            if (woken) {
                stopped = true;
                return kStopped;
            }
        }
        return receiver.receive(buffer, size);
    };
    CPositionWriter writer(platform::JoinPath(folder, "L3_XY_FILE"));
    auto stop = [&] { return stopped || (options.stop && options.stop(writer)); };
    return RunRelay(state, receive, writer, stop);
}
