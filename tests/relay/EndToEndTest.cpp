// Sender and relay exchange real multicast datagrams inside a private network namespace.
#include "RelayFixture.h"

#include "platform/net/PrivateNetwork.h"
#include "relay/model/MultiCast.h"
#include "relay/model/NetSupport.h"
#include "relay/model/PositionWriter.h"
#include "relay/model/Relay.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
const char* const kGroup = "239.255.42.99";
constexpr int kPort = 30001;
} // namespace

using EndToEnd = RelayTest;

TEST_F(EndToEnd, RelayWritesWhatTheSimulatorSends)
{
    RUN_IN_PRIVATE_NETWORK([this] {
        WriteText("L3.ini",
                  std::string("Address ") + kGroup + "\nPort " + std::to_string(kPort) + "\nV1 0\nV2 0\nV3 0\nV4 0\n");
        CMultiCastSender sender(IPStringToLong(kGroup), kPort, 0, 1, 0, 0);
        ASSERT_EQ(sender.good, 1) << Console();

        struct Step {
            std::vector<char> datagram;
            const char* file;
        };
        std::vector<Step> steps = {
            {MakeDatagram(2048, 1.5f, -2.25f), "1.500000,-2.250000"},
            {MakeDatagram(2049, 9.0f, 9.0f), "1.500000,-2.250000"},
            {MakeDatagram(2047, 9.0f, 9.0f), "1.500000,-2.250000"},
            {MakeDatagram(2048, 3.0f, 4.0f), "3.000000,4.000000"},
        };
        size_t call = 0;
        CRelayOptions options;
        options.receiveTimeoutMs = 5000; // a lost datagram fails the step instead of hanging
        // Asked before each pass: check what the last pass wrote, then send the next datagram.
        options.stop = [&](CPositionWriter& writer) {
            if (call > 0) {
                EXPECT_TRUE(writer.WaitDone(5000));
                EXPECT_EQ(ReadFileText(PathIn("L3_XY_FILE")), steps[call - 1].file) << "after datagram " << call;
            }
            if (call == steps.size())
                return true;
            const auto& d = steps[call++].datagram;
            EXPECT_TRUE(sender.Send(d.data(), int(d.size()))) << sender.errorCode();
            return false;
        };
        EXPECT_EQ(PelmoraMain(Folder(), options), 0);
        EXPECT_EQ(call, steps.size());
        const std::string console = Console();
        EXPECT_NE(console.find("XPos: 1.500000 YPos: -2.250000 \n"), std::string::npos) << console;
        EXPECT_NE(console.find("recvfrom returned SOCKET_ERROR EMSGSIZE"), std::string::npos) << console;
        EXPECT_NE(console.find("multicast receive error; result= -1 \n"), std::string::npos) << console;
        EXPECT_NE(console.find("XPos: 3.000000 YPos: 4.000000 \n"), std::string::npos) << console;
    });
}

TEST_F(EndToEnd, ABurstEndsOnItsLastPosition)
{
    RUN_IN_PRIVATE_NETWORK([this] {
        WriteText("L3.ini", std::string("Address ") + kGroup + "\nPort " + std::to_string(kPort) + "\n");
        // The receive buffer is as large as the system allows: the one asked for, or net.core.rmem_max (Linux
        // gives twice the size granted).
        const long allowed =
            2 * std::min(long(kReceiveBufferAsked), std::stol(ReadFileText("/proc/sys/net/core/rmem_max")));
        {
            CMultiCastReceiver probe(IPStringToLong(kGroup), kPort + 1, 0, 0, 0);
            ASSERT_EQ(probe.good, 1) << Console();
            EXPECT_GE(probe.receiveBufferBytes(), allowed);
        }
        // 600 datagrams sent at once, before the relay reads, where the system's bound leaves room (the default
        // buffer held about 48); else as many as half of that room holds.
        const int burst = int(std::min(600L, allowed / (2 * kDatagramFootprint)));
        ClearConsole();
        CMultiCastSender sender(IPStringToLong(kGroup), kPort, 0, 1, 0, 0);
        ASSERT_EQ(sender.good, 1) << Console();
        int passes = 0;
        CRelayOptions options;
        options.receiveTimeoutMs = 5000;
        // The whole burst goes out before the first pass; passes go on until every datagram is printed.
        options.stop = [&](CPositionWriter&) {
            if (passes == 0) {
                // Only a receive buffer smaller than asked for is told, on one line.
                const std::string start = Console();
                EXPECT_TRUE(start.empty() || (start.rfind("CMultiCastReceiver: receive buffer ", 0) == 0 &&
                                              start.find('\n') == start.size() - 1))
                    << start;
                ClearConsole();
                for (int i = 1; i <= burst; ++i) {
                    std::vector<char> d = MakeDatagram(2048, float(i), 0.0f);
                    EXPECT_TRUE(sender.Send(d.data(), int(d.size()))) << sender.errorCode();
                }
            }
            const std::string last = "XPos: " + std::to_string(burst) + ".000000 YPos: 0.000000 \n";
            return Console().find(last) != std::string::npos || Console().find("error") != std::string::npos ||
                   passes++ == burst;
        };
        EXPECT_EQ(PelmoraMain(Folder(), options), 0);
        EXPECT_EQ(ReadFileText(PathIn("L3_XY_FILE")), FormatPosition(float(burst), 0.0f)) << Console();
        // A pass took what had come, not one datagram each.
        EXPECT_LE(passes, burst / kMostDatagramsPerPass + 1);
        // Every datagram printed, in order.
        std::string expected;
        for (int i = 1; i <= burst; ++i)
            expected += "XPos: " + std::to_string(i) + ".000000 YPos: 0.000000 \n";
        const std::string console = Console();
        const auto differ = std::mismatch(console.begin(), console.end(), expected.begin(), expected.end()).first;
        EXPECT_TRUE(console == expected) << "the console differs from the "
                                         << std::count(console.begin(), differ, '\n') + 1
                                         << "th line on: " << console.substr(size_t(differ - console.begin()), 120);
    });
}

TEST_F(EndToEnd, ARelayTakesOnlyItsOwnGroup)
{
    // Two relays on one machine and one port, each for its own simulator's group.
    RUN_IN_PRIVATE_NETWORK([this] {
        const uint32_t groups[2] = {IPStringToLong(kGroup), IPStringToLong("239.255.42.100")};
        std::unique_ptr<CMultiCastReceiver> receivers[2];
        std::unique_ptr<CMultiCastSender> senders[2];
        for (int g = 0; g < 2; ++g) {
            receivers[g] = std::make_unique<CMultiCastReceiver>(groups[g], kPort, 0, 0, 0);
            ASSERT_EQ(receivers[g]->good, 1) << Console();
            ASSERT_TRUE(receivers[g]->socket().SetReceiveTimeout(5000));
            senders[g] = std::make_unique<CMultiCastSender>(groups[g], kPort, 0, 1, 0, 0);
            ASSERT_EQ(senders[g]->good, 1) << Console();
        }
        // Interleaved, the second group first: a receiver that took the other group would get its datagram
        // before its own.
        for (int n = 0; n < 2; ++n)
            for (int g = 1; g >= 0; --g) {
                const char text[2] = {char('a' + g), char('0' + n)};
                ASSERT_TRUE(senders[g]->Send(text, 2));
            }
        for (int g = 0; g < 2; ++g)
            for (int n = 0; n < 2; ++n) {
                char got[16] = {};
                ASSERT_EQ(receivers[g]->receive(got, sizeof got), 2) << "group " << g;
                EXPECT_EQ(std::string(got, 2), (std::string{char('a' + g), char('0' + n)})) << "group " << g;
            }
        EXPECT_FALSE(receivers[0]->datagramWaiting());
        EXPECT_FALSE(receivers[1]->datagramWaiting());
    });
}

TEST_F(EndToEnd, APortInUseEndsTheProgram)
{
    RUN_IN_PRIVATE_NETWORK([this] {
        platform::net::UdpSocket holder; // bound without address reuse: no one else may bind the port
        ASSERT_TRUE(holder.Open() && holder.Bind(platform::net::kAnyAddress, 0));
        WriteText("L3.ini", std::string("Address ") + kGroup + "\nPort " + std::to_string(holder.LocalPort()) + "\n");
        CRelayOptions options;
        options.stop = [](CPositionWriter&) { return true; };
        EXPECT_EQ(PelmoraMain(Folder(), options), 1);
        EXPECT_EQ(Console(), "CMultiCastReceiver bind() error: EADDRINUSE (98)\nError Creating Multicast Socket\n");
    });
}

TEST_F(EndToEnd, FramesCrossInTwoPackets)
{
    RUN_IN_PRIVATE_NETWORK([this] {
        uint32_t group = IPStringToLong(kGroup);
        CMultiCastReceiver receiver(group, kPort, 0, 0, 0);
        ASSERT_EQ(receiver.good, 1) << Console();
        ASSERT_TRUE(receiver.socket().SetReceiveTimeout(5000));
        CMultiCastSender sender(group, kPort, 0, 0, 0, 0);
        ASSERT_EQ(sender.good, 1) << Console();

        for (int n = 0; n < 3; ++n) {
            std::vector<char> frame = MakeDatagram(kFrameSize, float(n), float(-n));
            ASSERT_TRUE(sender.SendFrame(frame.data(), kFrameSize));
            unsigned char out[kFrameSize] = {};
            char packet[4096];
            int number = -1, done = 0;
            for (int packets = 0; packets < 2; ++packets) {
                int got = receiver.receive(packet, sizeof packet);
                ASSERT_GT(got, 0);
                done = receiver.ReceiveFrame(out, &number, reinterpret_cast<unsigned char*>(packet), got);
            }
            EXPECT_EQ(done, 1);
            EXPECT_EQ(number, n);
            EXPECT_EQ(std::memcmp(out, frame.data(), kFrameSize), 0);
        }
        EXPECT_EQ(receiver.frames().LostPackets(), 0);
        EXPECT_EQ(receiver.frames().SequenceErrors(), 0);
    });
}

TEST_F(EndToEnd, SenderOnAGivenInterface)
{
    RUN_IN_PRIVATE_NETWORK([this] {
        uint32_t group = IPStringToLong(kGroup);
        CMultiCastReceiver receiver(group, kPort, 0x7F000001u, 0, 0);
        ASSERT_EQ(receiver.good, 1) << Console();
        ASSERT_TRUE(receiver.socket().SetReceiveTimeout(5000));
        CMultiCastSender sender(group, kPort, 0x7F000001u, 0, 0, 0);
        ASSERT_EQ(sender.good, 1) << Console();
        ASSERT_TRUE(sender.Send("abc", 3));
        char buffer[16] = {};
        EXPECT_EQ(receiver.receive(buffer, sizeof buffer), 3);
        EXPECT_STREQ(buffer, "abc");
        // A time-to-live past 255 is refused.
        CMultiCastSender bad(group, kPort + 1, 0, 300, 0, 0);
        EXPECT_EQ(bad.good, 0);
        EXPECT_NE(Console().find("CMultiCastSender IP_MULTICAST_TTL error: EINVAL"), std::string::npos);
    });
}
