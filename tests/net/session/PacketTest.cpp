// Session packets byte for byte, the check every received packet passes, chunking and targeting, the host's text
// allowance and a client's text pacing, clock sync.
#include "core/util/Compression.h"
#include "net/session/NetGameSession.h"
#include "net/session/SessionPackets.h"
#include "platform/system/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads pairs of hex digits into bytes and skips the spaces between pairs, so Hex("0a0b 0c") gives
// {0x0a, 0x0b, 0x0c}; the loop stops once fewer than two characters remain.
Bytes Hex(const std::string& text)
{
    Bytes out;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Cuts or zero-extends `head` to exactly `size` bytes, then appends `tail`; for example,
// Padded({1, 2}, 4, {9}) gives {1, 2, 0, 0, 9}.
Bytes Padded(Bytes head, size_t size, const Bytes& tail = {})
{
    head.resize(size, 0);
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(SessionPackets, AreBuiltByteForByte)
{
    struct Case {
        const char* name;
        Bytes built;
        Bytes expected;
    };
    // The expected saved-game names packet is a 16-byte head, then the save name zero-padded to
    // byte 80 (a 64-byte field from offset 16), then four bytes and the file name, with zeros up
    // to 148 bytes in all.
    Bytes names = Hex("0e00 0700 00000000 00000000 40000000");
    names.insert(names.end(), {'S', 'a', 'v', 'e', '1'});
    names = Padded(names, 16 + 64);
    names.insert(names.end(), {0x40, 0, 0, 0, 'M', 'i', 'l', 'l', '.', 'z', 'r', 'i'});
    names = Padded(names, 148);
    const uint8_t block[3] = {7, 8, 9};
    const Case cases[] = {
        {"text line: 23 + length", BuildTextPacket(3, 1, -1, 0xC85555, "Hi"),
         Hex("0a00 0000 03000000 01000000 ffffffff 5555c800 4869 00 0000")},
        {"status", BuildStatusPacket(5, 1), Hex("0c00 0000 05000000 0100 0000")},
        {"quit", BuildQuitPacket(4), Hex("0d00 0000 04000000")},
        {"names request", BuildRequestPacket(kPacketNamesRequest, 2), Hex("0e00 0800 02000000")},
        {"file request", BuildRequestPacket(14, 2), Hex("0e00 0e00 02000000")},
        {"version request", BuildRequestPacket(kPacketVersionRequest, 9), Hex("0e00 1800 09000000")},
        {"game message", BuildGamePacket(1, 36, 0, "\0\0\0\0", 4), Hex("0e00 0300 01000000 2400 0000 0400 00000000")},
        {"chunk", BuildGamePacket(0, 43, 2, "\x01\x02", 2), Hex("0e00 0300 00000000 2b00 0200 0200 0102")},
        {"names: a saved game", BuildNamesPacket(0, false, "Save1", "Mill.zri"), names},
        {"file block: 532, zeros after", BuildFileBlock(11, 0, 0, block, 3),
         Padded(Hex("0e00 0b00 00000000 00000000 03000000 070809"), 532)},
        {"file block telling its file's 865 KB in its last two bytes", BuildFileBlock(13, 0, 2, block, 3, 865),
         Padded(Hex("0e00 0d00 00000000 02000000 03000000 070809"), 530, Hex("6103"))},
        {"join accepted", BuildJoinReply(0, false, "1.503"), Hex("0e00 1500 00000000 312e353033 00000000000000")},
        {"join refused", BuildJoinReply(0, true, "1.0"), Hex("0e00 1600 00000000 312e30 000000000000000000")},
        {"role table", BuildRolesPacket({{2, 0x0401}}), Hex("0f00 0000 0000000000000000 01000000 02000000 0104 0000")},
    };
    // Each built packet is compared whole against its expected bytes, and SCOPED_TRACE names the
    // case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.built, c.expected);
    }
    // A plain scenario: the saved-game field is zeros and the flag is 1.
    const Bytes plain = BuildNamesPacket(0, true, "ignored", "Mill.zri");
    // A plain packet keeps the same 148-byte length and leaves bytes 16 to 79 zero, even though a
    // save name was passed.
    ASSERT_EQ(plain.size(), 148u);
    EXPECT_EQ(plain[8], 1);
    EXPECT_EQ(Bytes(plain.begin() + 16, plain.begin() + 80), Bytes(64, 0));
    // Fields that cannot hold their text with its terminator are refused.
    EXPECT_TRUE(BuildNamesPacket(0, true, "", std::string(64, 'x')).empty());
    // The version field holds 12 bytes ("1.503" plus seven zeros above), so twelve characters plus
    // a terminator would need 13.
    EXPECT_TRUE(BuildJoinReply(0, false, "123456789012").empty());
    // Over-long text is cut rather than refused: 500 characters become 420, giving 23 + 420 = 443
    // bytes.
    EXPECT_EQ(BuildTextPacket(0, 0, 0, 0, std::string(500, 'x')).size(), 23u + 420u);
}

TEST(SessionPackets, AreCheckedByDirectionLengthAndId)
{
    struct Case {
        const char* name;
        Bytes packet;
        bool fromClient;
        bool ok;
    };
    // Writes v little-endian at offset `at`; for example, v = 515 stores 0x03 then 0x02.
    auto withU16 = [](Bytes p, size_t at, uint16_t v) {
        p[at] = static_cast<uint8_t>(v);
        p[at + 1] = static_cast<uint8_t>(v >> 8);
        return p;
    };
    // The sender is 3, matching the own id that the check below is given, so this packet passes as
    // a client's own.
    const Bytes game = BuildGamePacket(3, 36, 0, "\0\0\0\0", 4);
    // "abc" makes a 23-byte packet up to the end of its characters, so cutting to 23 drops the
    // terminator and everything after it.
    Bytes noNul = BuildTextPacket(3, 0, -1, 0, "abc");
    noNul.resize(23);
    // Inserting at offset 20, where the text starts, lengthens the 420 characters to 421 while the
    // terminator stays.
    Bytes text421 = BuildTextPacket(3, 0, -1, 0, std::string(420, 'x'));
    text421.insert(text421.begin() + 20, 'y');
    // Byte 12 holds the entry count; setting it to 3 claims one entry more than the two that the
    // bytes carry.
    Bytes roles = BuildRolesPacket({{2, 1}, {3, 1}});
    Bytes rolesCount = roles;
    rolesCount[12] = 3;
    Bytes namesNoNul = BuildNamesPacket(0, true, "", "Mill.zri");
    // Offset 84 is where the file name starts; filling to the end with 'x' leaves that field with
    // no zero byte.
    std::fill(namesNoNul.begin() + 84, namesNoNul.end(), 'x');
    const Bytes status = BuildStatusPacket(3, 1);
    Bytes blockOver = BuildFileBlock(9, 0, 0, nullptr, 0);
    // Byte 13 is the high byte of the little-endian used-length at offset 12, so the length
    // becomes 0x0300.
    blockOver[13] = 0x03; // 768 bytes used
    // Each case gives the direction and the expected verdict; the check is run with own id 3, so
    // client packets must name 3 as their sender.
    const Case cases[] = {
        {"a client's own game message", game, true, true},
        {"a client's message under another id", BuildGamePacket(4, 36, 0, "\0\0\0\0", 4), true, false},
        {"a game message's length past the packet", withU16(game, 12, 5), true, false},
        {"a game message over 514", withU16(BuildGamePacket(3, 43, 0, std::string(520, 'x').data(), 520), 12, 515),
         false, false},
        {"a packet over 532", Bytes(533, 0), false, false},
        {"the host's game message", BuildGamePacket(0, 36, 0, "\0\0\0\0", 4), false, true},
        {"a sender out of range", BuildGamePacket(24, 36, 0, "\0\0\0\0", 4), false, false},
        {"kind 1 never travels", BuildRequestPacket(kPacketPlayersChanged, 3), true, false},
        {"kind 2 never travels", BuildRequestPacket(kPacketPlayerLeft, 0), false, false},
        {"a request from a client", BuildRequestPacket(10, 3), true, true},
        {"a request to a client", BuildRequestPacket(10, 0), false, false},
        {"a file block to a client", BuildFileBlock(9, 0, 0, nullptr, 0), false, true},
        {"a file block from a client", BuildFileBlock(9, 3, 0, nullptr, 0), true, false},
        {"a file block past 514", blockOver, false, false},
        {"a file block cut short", Bytes(blockOver.begin(), blockOver.begin() + 15), false, false},
        {"a version request of 9 bytes", Padded(BuildRequestPacket(24, 3), 9), true, false},
        {"a join reply", BuildJoinReply(0, false, "1.503"), false, true},
        {"names without their end", namesNoNul, false, false},
        {"a text line", BuildTextPacket(3, 0, -1, 0, "hi"), true, true},
        {"a text line without its end", noNul, true, false},
        {"a text line of 421 characters", text421, true, false},
        {"a client's line under another id", BuildTextPacket(2, 0, -1, 0, "hi"), true, false},
        {"a status of 11 bytes", Bytes(status.begin(), status.end() - 1), true, false},
        {"a quit to a client", BuildQuitPacket(0), false, false},
        {"a role table from the host", roles, false, true},
        {"a role table from a client", roles, true, false},
        {"a role table counting past its bytes", rolesCount, false, false},
        {"an unknown type", Bytes{11, 0, 0, 0}, false, false},
        {"a single byte", Bytes{10}, false, false},
    };
    // Every packet is checked with own id 3 and a null last argument.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckSessionPacket(c.packet.data(), c.packet.size(), c.fromClient, 3, nullptr), c.ok);
    }
}

// Deterministic noise of n bytes; it deflates to n + 11 bytes.
Bytes Noise(size_t n, unsigned seed)
{
    // A fixed seed gives the same bytes on every run, and each byte is the low 8 bits of one
    // 32-bit draw.
    std::mt19937 random(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(random());
    return out;
}

// A payload whose deflated form is exactly `size` bytes.
Bytes DeflatingTo(size_t size)
{
    // Tries noise lengths from `size` down through size - 63 until one deflates to exactly `size`
    // bytes; if none of the 64 tries hits, the result is empty.
    for (size_t n = size; n > size - 64; --n) {
        Bytes payload = Noise(n, 7);
        int packed = 0;
        unsigned char* block = nullptr;
        DeflateBuffer(static_cast<int>(n), payload.data(), &packed, &block);
        // The deflated block is released on every try, because only its length is used here.
        std::free(block);
        if (static_cast<size_t>(packed) == size)
            return payload;
    }
    return {};
}

// The destination of one outbound packet, plus the three little-endian 16-bit fields read from
// bytes 8-9, 10-11 and 12-13.
struct Sent {
    int32_t to;
    uint16_t id, chunk, length;
};

// Drains the session's outbound queue and decodes each packet's target and header fields.
std::vector<Sent> Outbound(CNetGameSession& session)
{
    std::vector<Sent> out;
    for (const auto& p : session.TakeOutbound()) {
        const uint8_t* b = p.aBytes.data();
        out.push_back({p.nTo, static_cast<uint16_t>(b[8] | b[9] << 8), static_cast<uint16_t>(b[10] | b[11] << 8),
                       static_cast<uint16_t>(b[12] | b[13] << 8)});
    }
    return out;
}

TEST(SessionMessages, DeflatedMessagesGoInNumberedChunksWithTheLastZero)
{
    CNetGameSession host;
    host.SetHost(true);
    host.SetLocalPlayerId(0);
    // Deflated to 1200 bytes, the payload splits as 514 + 514 + 172, because 1200 - 2 × 514 = 172.
    const Bytes three = DeflatingTo(1200);
    ASSERT_FALSE(three.empty());
    host.SendGameMessage(42, three.data(), three.size());
    auto sent = Outbound(host);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].chunk, 1);
    EXPECT_EQ(sent[1].chunk, 2);
    EXPECT_EQ(sent[2].chunk, 0);
    EXPECT_EQ(sent[0].length, 514);
    EXPECT_EQ(sent[1].length, 514);
    EXPECT_EQ(sent[2].length, 172);

    // Exactly 514 deflated bytes fit in one chunk, and that chunk is numbered 0 because it is also
    // the last.
    const Bytes one = DeflatingTo(514);
    ASSERT_FALSE(one.empty());
    host.SendGameMessage(42, one.data(), one.size());
    sent = Outbound(host);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].chunk, 0);
    EXPECT_EQ(sent[0].length, 514);
}

TEST(SessionMessages, TheKeptDeflaterMakesDeflateBuffersBytes)
{
    // One deflater, message after message: each as DeflateBuffer alone makes it (the last beyond one call).
    Bytes repeating(4000);
    for (size_t i = 0; i < repeating.size(); ++i)
        repeating[i] = static_cast<uint8_t>(i % 7);
    const Bytes payloads[] = {Noise(760, 3), Bytes(4, 0), repeating, Bytes{}, Noise(760, 4), Noise(70000, 5)};
    // A single deflater is reused for every payload, so any state it carries from one message must
    // not change the bytes of the next.
    CMessageDeflater deflater;
    for (const Bytes& payload : payloads) {
        SCOPED_TRACE(payload.size());
        int packed = 0;
        unsigned char* block = nullptr;
        ASSERT_TRUE(DeflateBuffer(static_cast<int>(payload.size()), payload.data(), &packed, &block));
        const Bytes expected(block, block + packed);
        std::free(block);
        ASSERT_TRUE(deflater.Deflate(payload.data(), payload.size()));
        EXPECT_EQ(deflater.Output(), expected);
    }
}

TEST(SessionMessages, AreTargetedByTheSenderSide)
{
    // Message echo stays off until the end of the test, where it is turned back on.
    platform::SetMessageEcho(false);
    CNetGameSession host;
    host.SetHost(true);
    host.SetLocalPlayerId(0);
    // The first four bytes read as 5 little-endian, and the host is expected to send message 40 to
    // player 5 alone.
    const uint8_t drop[8] = {5, 0, 0, 0, 0, 0x10, 0, 0};
    host.SendGameMessage(40, drop, 8);
    host.SendGameSignal(50);
    // A plain message over 514 bytes is not sent at all.
    const Bytes big(515, 1);
    host.SendGameMessage(54, big.data(), big.size());
    auto sent = Outbound(host);
    // Only two packets leave the host: the 515-byte message produced none.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].to, 5);
    EXPECT_EQ(sent[1].to, kSendToAll);
    EXPECT_EQ(sent[1].id, 50);

    // A client sends every message and signal to the host, id 0, whatever the message.
    CNetGameSession client;
    client.SetLocalPlayerId(3);
    client.SendGameSignal(50);
    client.SendGameMessage(40, drop, 8);
    for (const Sent& s : Outbound(client))
        EXPECT_EQ(s.to, 0);
    platform::SetMessageEcho(true);
}

TEST(SessionQueue, AStatusPacketQueuesOnePlayersChangedPacket)
{
    CNetGameSession client;
    client.SetLocalPlayerId(3);
    // A status packet from the host becomes a single players-changed game packet whose byte 4 is
    // the client's own id, 3, and nothing else is queued after it.
    client.PushInbound(BuildStatusPacket(0, 1));
    std::vector<uint8_t> packet;
    ASSERT_TRUE(client.PopMessage(packet));
    EXPECT_EQ(packet.size(), kGamePacketSize);
    EXPECT_EQ(packet[0], kTypeGame);
    EXPECT_EQ(packet[2], kPacketPlayersChanged);
    EXPECT_EQ(packet[4], 3);
    EXPECT_FALSE(client.PopMessage(packet));
}

TEST(SessionTextAllowance, TakesABurstThenFourLinesASecondAndEndsWhoKeepsGoingOver)
{
    struct Case {
        const char* name;
        uint32_t everyMs;
        int lines;
        int taken;
        int endedAt; // the line that ends the player, or -1
    };
    // The thirty-third line dropped (less one forgiven each second) ends the player.
    const Case cases[] = {
        {"typing four a second", 250, 200, 200, -1},
        {"twenty pasted at once", 0, 20, 8, -1},
        {"a hundred at once", 0, 100, 8, 40},
        {"a thousand a second", 1, 1000, 8, 40},
        {"ten a second", 100, 200, 38, 76},
        {"five a second", 200, 400, 327, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextAllowance allowance;
        int taken = 0, endedAt = -1;
        for (int i = 0; i < c.lines && endedAt < 0; ++i) {
            // Line i arrives at 5000 + i × everyMs, so an interval of 0 delivers all lines at the
            // same instant.
            const auto verdict = allowance.OnLine(5000 + static_cast<uint32_t>(i) * c.everyMs);
            taken += verdict == CTextAllowance::EVerdict::Take;
            if (verdict == CTextAllowance::EVerdict::End)
                endedAt = i;
        }
        // With a hundred lines at once, indices 0 to 7 are taken and 8 through 40 are dropped;
        // that is 33 drops, so index 40 ends the player.
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(endedAt, c.endedAt);
    }
    // After a pause of two seconds the burst is back; a reset starts afresh.
    CTextAllowance allowance;
    auto burst = [&](uint32_t at) {
        int taken = 0;
        for (int i = 0; i < 12; ++i)
            taken += allowance.OnLine(at) == CTextAllowance::EVerdict::Take;
        return taken;
    };
    // 0xFFFFFF00 + 2000 wraps to 1744, so the second burst checks that elapsed time is measured
    // across the wrap.
    EXPECT_EQ(burst(0xFFFFFF00u), 8); // across the clock's wrap
    EXPECT_EQ(burst(0xFFFFFF00u + 2000), 8);
    // Reset restores the full burst at the very same instant, with no time having passed.
    allowance.Reset();
    EXPECT_EQ(burst(0xFFFFFF00u + 2000), 8);
}

// Twenty minutes of a person typing (a line every 2 to 6 s, at times ten pasted at once) over a link that stalls
// 1 to 25 s every so often, both ways, and lets all it held go at once: every line passes the host's allowance, in
// order, and none is refused on the way.
TEST(SessionTextPacer, APersonsLinesOverALinkThatStallsAllPassTheHostsAllowanceInOrder)
{
    std::mt19937 random(43);
    auto between = [&](uint32_t low, uint32_t high) {
        return std::uniform_int_distribution<uint32_t>(low, high)(random);
    };
    CTextPacer pacer;
    CTextAllowance host;
    // Two delay lines, client to host and host back to client, each entry holding its earliest
    // arrival time and its line number.
    std::deque<std::pair<uint32_t, int>> toHost, toClient; // (when it may arrive, line)
    uint32_t stalledUntil = 0, nextStall = 20000, nextTyping = 2000;
    int typed = 0, stalls = 0;
    std::vector<int> arrived;
    // The simulation steps 10 ms at a time over 20 minutes.
    for (uint32_t now = 1000; now < 1000 + 20 * 60 * 1000; now += 10) {
        // When a stall starts, its length is 1 to 25 s and the next stall comes 5 to 40 s after it
        // ends.
        if (now >= nextStall) {
            stalledUntil = now + between(1000, 25000);
            nextStall = stalledUntil + between(5000, 40000);
            ++stalls;
        }
        if (now >= nextTyping) {
            // One typing in ten pastes ten lines at once; each line carries its number in two
            // bytes, low byte first.
            for (int n = between(0, 9) == 0 ? 10 : 1; n > 0; --n, ++typed)
                ASSERT_TRUE(pacer.Add(Bytes{static_cast<uint8_t>(typed), static_cast<uint8_t>(typed >> 8)}));
            nextTyping = now + between(2000, 6000);
        }
        // Stale lines are given up with a 30000 ms limit on every step before due lines are taken.
        pacer.GiveUpStale(now, 30000);
        for (const Bytes& line : pacer.TakeDue(now))
            toHost.push_back({now + between(30, 80), line[0] | line[1] << 8});
        // While the link is not stalled, every line whose time has come reaches the host, must be
        // taken, and is sent back toward the client.
        for (; now >= stalledUntil && !toHost.empty() && toHost.front().first <= now; toHost.pop_front()) {
            ASSERT_EQ(host.OnLine(now), CTextAllowance::EVerdict::Take) << "line " << toHost.front().second;
            arrived.push_back(toHost.front().second);
            toClient.push_back({now + between(30, 80), toHost.front().second});
        }
        // Each line that makes it back tells the pacer with OnReturned.
        for (; now >= stalledUntil && !toClient.empty() && toClient.front().first <= now; toClient.pop_front())
            pacer.OnReturned();
    }
    EXPECT_GT(stalls, 20);
    EXPECT_GT(typed, 300);
    // Each typed line has either arrived, is still held by the pacer, or is in flight to the host.
    EXPECT_GE(arrived.size() + pacer.Waiting() + toHost.size(), static_cast<size_t>(typed));
    // Arrivals must be 0, 1, 2 and so on, with no gap and no reordering.
    for (size_t i = 0; i < arrived.size(); ++i)
        ASSERT_EQ(arrived[i], static_cast<int>(i));
}

TEST(SessionClockSync, AppliesFirstAtOnceThenAfterTenThenOnlyFromTwentyFive)
{
    CClockSync sync;
    std::vector<int32_t> rebased;
    auto rebase = [&](int32_t v) { rebased.push_back(v); };
    // The first sample is applied at once: 5000 against a base of 1000 re-bases to 5000 without
    // waiting for more samples.
    sync.OnSample(5000, 1000, rebase);
    ASSERT_EQ(rebased, std::vector<int32_t>{5000});
    // Nine more change nothing; the tenth since the first applies the average whatever its size.
    for (int i = 0; i < 9; ++i)
        sync.OnSample(1003, 1000, rebase);
    EXPECT_EQ(rebased.size(), 1u);
    sync.OnSample(1003, 1000, rebase);
    ASSERT_EQ(rebased.size(), 2u);
    EXPECT_EQ(rebased[1], 1003); // the 4000 of the first sample has dropped out of the ten
    // From the third on: an average of 20 (or -20) is left alone, one of 25 (or -25) re-bases.
    struct Case {
        int32_t offset;
        bool applies;
    };
    // Each case feeds ten samples at that offset, so the ten-sample average equals the offset
    // exactly.
    for (const Case c : {Case{20, false}, Case{-20, false}, Case{25, true}, Case{-25, true}}) {
        SCOPED_TRACE(c.offset);
        const size_t before = rebased.size();
        for (int i = 0; i < 10; ++i)
            sync.OnSample(1000 + c.offset, 1000, rebase);
        EXPECT_EQ(rebased.size(), before + (c.applies ? 1u : 0u));
        if (c.applies) {
            EXPECT_EQ(rebased.back(), 1000 + c.offset);
        }
        // Settle back to a zero average without applying.
        for (int i = 0; i < 10; ++i)
            sync.OnSample(1000, 1000, [](int32_t) {});
    }
}

} // namespace
