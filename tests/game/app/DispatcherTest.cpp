// Game messages: local application under authority, a client's wait for the host, chunk reassembly, bad input.
#include "GameFixture.h"
#include "game/screens/eoc/EOC.h"
#include "core/util/ByteStream.h"
#include "core/util/Compression.h"
#include "net/session/NetGameSession.h"

#include <cstdlib>

namespace {

class DispatcherTest : public GameFixture {
protected:
    // A client game with a session whose local player is `id`.
    CGame& MakeClient()
    {
        // The client has no authority, so a signal it posts is only sent and takes effect when the
        // host's copy comes back; its local player id is 1.
        CGame& game = MakeGame(false);
        game.m_pSession = std::make_unique<CNetGameSession>();
        game.m_pSession->SetLocalPlayerId(1);
        game.m_bAuthority = false;
        game.m_uMode |= kModeNetworked;
        return game;
    }
    // Delivers every packet the sending session queued to the receiving game as if from `sender`.
    static void Deliver(CNetGameSession& from, CGame& to, int32_t sender)
    {
        // Each queued packet carries its sender id in bytes 4 to 7; they are overwritten with
        // `sender` as CByteWriter encodes an int32, since the test sessions stamp their own id.
        for (auto& out : from.TakeOutbound()) {
            // Rewrite the sender id the transport would stamp.
            CByteWriter w;
            w.WriteI32(sender);
            std::memcpy(out.aBytes.data() + 4, w.Bytes(), 4);
            to.m_pSession->PushInbound(out.aBytes);
        }
        // One poll after all pushes, so the receiver handles the packets in queue order, within
        // the poll's budget.
        to.PollNetwork();
    }
    // A 760-byte EOC update whose first section has the given activated mask.
    static std::vector<uint8_t> UnitUpdate(uint32_t mask)
    {
        std::vector<uint8_t> record(kUnitUpdateSize);
        // A fixed-seed xorshift fills the record with deterministic noise, so the compressed
        // message stays over one chunk and the chunk counts are the same every run.
        uint32_t x = 2463534242u;
        for (auto& b : record) { // noise: it needs two chunks even compressed
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<uint8_t>(x);
        }
        CByteWriter w;
        // The mask goes at offset 0, which the handler in InterleavedSendersReassembleSeparately
        // reads back, and at offset 116, which the game applies to section 0.
        w.WriteU32(mask);
        std::memcpy(record.data(), w.Bytes(), 4);
        // Block 0's newly activated mask.
        std::memcpy(record.data() + 116, w.Bytes(), 4);
        return record;
    }
};

TEST_F(DispatcherTest, SinglePlayAppliesAtOnce)
{
    CGame& game = MakeGame(false);
    // Without a session the game applies each signal at once, so each flag can be checked straight
    // after its post.
    game.PostGameSignal(kGmPause);
    EXPECT_TRUE(game.m_uMode & kModePaused);
    game.PostGameSignal(kGmStarted);
    EXPECT_TRUE(game.m_uMode & kModeStarted);
    game.PostGameSignal(kGmResume);
    EXPECT_FALSE(game.m_uMode & kModePaused);
    game.TogglePause();
    EXPECT_TRUE(game.m_uMode & kModePaused);
    // TogglePause posts through the same path as PostGameSignal, so it is recorded in m_posts as a
    // pause.
    EXPECT_EQ(m_posts.back(), kGmPause);
}

TEST_F(DispatcherTest, ClientWaitsForHostCopy)
{
    CGame& client = MakeClient();
    // Posting only queues the message; the mode is unchanged until the echo is polled.
    client.PostGameSignal(kGmPause);
    EXPECT_FALSE(client.m_uMode & kModePaused);
    auto sent = client.m_pSession->TakeOutbound();
    ASSERT_EQ(sent.size(), 1u);
    client.m_pSession->PushInbound(sent[0].aBytes); // the host's copy comes back
    client.PollNetwork();
    EXPECT_TRUE(client.m_uMode & kModePaused);
}

TEST_F(DispatcherTest, ChunkedMessageReassembledOnceAfterLastChunk)
{
    CGame& client = MakeClient();
    CNetGameSession host;
    host.SetHost(true);
    host.SetLocalPlayerId(0);
    // 760 noise bytes compress to more than one chunk, as the ASSERT_GE below requires.
    auto record = UnitUpdate(0x5);
    host.SendGameMessage(kGmUnitUpdate, record.data(), record.size());
    auto packets = host.TakeOutbound();
    ASSERT_GE(packets.size(), 2u);
    // Numbered 1, 2, ... and 0 last.
    for (size_t i = 0; i < packets.size(); ++i) {
        // The chunk number is a uint16 at byte 10 of the 14-byte packet header; the length follows
        // at byte 12 and the payload at 14.
        CByteReader r(packets[i].aBytes.data() + 10, 2);
        uint16_t chunk = 0;
        r.ReadU16(chunk);
        EXPECT_EQ(chunk, i + 1 == packets.size() ? 0u : i + 1);
    }
    // Every chunk but the last leaves the unit data as it was, because nothing is applied until
    // chunk 0 ends the message.
    for (size_t i = 0; i + 1 < packets.size(); ++i) {
        client.m_pSession->PushInbound(packets[i].aBytes);
        client.PollNetwork();
        EXPECT_EQ(client.m_pEOCUnitData->m_aSections[0].uActivated, 0x1u); // the Zoranth alone
    }
    client.m_pSession->PushInbound(packets.back().aBytes);
    client.PollNetwork();
    // 0x5 is the mask UnitUpdate wrote at offset 116, applied once the whole message is inflated.
    EXPECT_EQ(client.m_pEOCUnitData->m_aSections[0].uActivated, 0x5u);
}

TEST_F(DispatcherTest, InterleavedSendersReassembleSeparately)
{
    CGame& client = MakeClient();
    // Both sessions use local id 0, so only the ids stamped below tell their chunks apart.
    CNetGameSession a, b;
    a.SetLocalPlayerId(0);
    b.SetLocalPlayerId(0);
    auto ra = UnitUpdate(0x11), rb = UnitUpdate(0x22);
    a.SendGameMessage(kGmUnitUpdate, ra.data(), ra.size());
    b.SendGameMessage(kGmUnitUpdate, rb.data(), rb.size());
    auto pa = a.TakeOutbound(), pb = b.TakeOutbound();
    ASSERT_EQ(pa.size(), pb.size());
    // Only byte 4 is rewritten, which is enough for the small ids 3 and 4 given that byte 4 holds
    // the id's low byte.
    auto stamp = [](std::vector<uint8_t> bytes, int32_t sender) {
        bytes[4] = static_cast<uint8_t>(sender);
        return bytes;
    };
    // Chunks alternate between the senders; a shared buffer would mix them, so the two masks only
    // come out right if each sender has its own.
    for (size_t i = 0; i < pa.size(); ++i) {
        client.m_pSession->PushInbound(stamp(pa[i].aBytes, 3));
        client.m_pSession->PushInbound(stamp(pb[i].aBytes, 4));
    }
    std::vector<uint32_t> seen;
    client.SetMessageHandler(kGmUnitUpdate, [&](const uint8_t* p, size_t n) {
        ASSERT_EQ(n, kUnitUpdateSize);
        CByteReader r(p, n);
        uint32_t mask = 0;
        r.ReadU32(mask);
        seen.push_back(mask);
    });
    client.PollNetwork();
    // 0x11 comes first because sender 3's last chunk is pushed just before sender 4's.
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x11, 0x22}));
}

TEST_F(DispatcherTest, HostDropsWhatOnlyTheAuthorityPostsAndOtherPlayersRoles)
{
    CGame& host = MakeGame(false);
    host.m_pSession = std::make_unique<CNetGameSession>();
    host.m_pSession->SetHost(true);
    host.m_pSession->SetLocalPlayerId(0);
    host.m_uMode |= kModeNetworked | kModeHosting;
    // Slots 0 and 2 are marked in use so that both role messages name a real player.
    for (int id : {0, 2}) {
        CSessionPlayer& p = host.m_pSession->Slot(id);
        p.m_uFlags = CSessionPlayer::kInUse;
        p.m_nPlayerId = id;
    }
    CNetGameSession client;
    client.SetLocalPlayerId(2);
    const uint8_t drop[8] = {0, 0, 0, 0, 0, 0x10, 0, 0};
    // These three are messages only the authority may post, so the host must drop them when they
    // come from client 2.
    client.SendGameMessage(kGmDropPlayer, drop, 8);                               // would end the others
    client.SendGameMessage(kGmFinalScore, std::vector<uint8_t>(152).data(), 152); // would end the game
    client.SendGameSignal(kGmStarted);
    const uint8_t others[8] = {0, 0, 0, 0, 0xFF, 0x07, 0, 0}; // the host's roles
    // The first four bytes name the player and the next byte holds its flags; slot 2 ends with
    // roles 1 from `own`, while slot 0 keeps 0.
    const uint8_t own[8] = {2, 0, 0, 0, 0x01, 0, 0, 0};
    client.SendGameMessage(kGmPlayerRoles, others, 8);
    client.SendGameMessage(kGmPlayerRoles, own, 8);
    Deliver(client, host, 2);
    EXPECT_TRUE(m_exits.empty());
    EXPECT_FALSE(host.m_uMode & (kModeDebrief | kModeStarted));
    EXPECT_EQ(host.m_pSession->Slot(0).m_uRoleFlags, 0u);
    EXPECT_EQ(host.m_pSession->Slot(2).m_uRoleFlags, 1u);
    // Only the player's own roles went on to the others.
    auto out = host.m_pSession->TakeOutbound();
    ASSERT_EQ(out.size(), 1u);
    // Byte 8 is where the game message starts in a packet, so this checks that the relayed message
    // is the roles one.
    EXPECT_EQ(out[0].aBytes[8], kGmPlayerRoles);
}

TEST_F(DispatcherTest, HostRelaysReceivedMessages)
{
    CGame& host = MakeGame(false);
    host.m_pSession = std::make_unique<CNetGameSession>();
    host.m_pSession->SetHost(true);
    host.m_uMode |= kModeNetworked | kModeHosting;
    CNetGameSession client;
    // A session with default settings sends the pause; Deliver stamps it as from player 2.
    client.SendGameSignal(kGmPause);
    Deliver(client, host, 2);
    EXPECT_TRUE(host.m_uMode & kModePaused);
    auto out = host.m_pSession->TakeOutbound();
    ASSERT_EQ(out.size(), 1u);
    // The host applies the pause itself and sends one copy addressed to everyone.
    EXPECT_EQ(out[0].nTo, kSendToAll);
}

TEST_F(DispatcherTest, DropMessageEndsOnlyClients)
{
    CGame& host = MakeGame(false);
    const uint8_t drop[8] = {2, 0, 0, 0, 0, 0x10, 0, 0};
    host.PostGameMessage(kGmDropPlayer, drop, sizeof drop);
    // The message starts at packet byte 8, and 14 is the 6 header bytes left after those 8 plus
    // the 8-byte payload.
    host.DispatchGameMessage(0, MakeGamePacket(0, kGmDropPlayer, 0, drop, 8).data() + 8, 14);
    EXPECT_TRUE(m_exits.empty());
    // The same drop dispatched to a game without authority ends it, and the fixture records exit
    // code 0.
    host.m_bAuthority = false;
    host.DispatchGameMessage(0, MakeGamePacket(0, kGmDropPlayer, 0, drop, 8).data() + 8, 14);
    EXPECT_EQ(m_exits, std::vector<int>{0});
}

TEST_F(DispatcherTest, BadInputIsDroppedWithoutHarm)
{
    CGame& client = MakeClient();
    const uint32_t before = client.m_uMode;
    std::vector<uint8_t> zeros(600, 0);
    // Garbage that is not a zlib stream, as a single last chunk.
    std::vector<uint8_t> garbage(100, 0xAB);
    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
    };
    // The length field is the little-endian uint16 at bytes 12 and 13; this case claims 400 bytes
    // where only 4 follow.
    auto withLength = [](std::vector<uint8_t> packet, uint16_t length) {
        packet[12] = static_cast<uint8_t>(length);
        packet[13] = static_cast<uint8_t>(length >> 8);
        return packet;
    };
    // Unknown ids, senders out of range, lengths over the 514-byte chunk or past the data, a
    // payload that does not inflate, a pause of the wrong size, a header under 14 bytes and an
    // empty packet each have to be dropped.
    std::vector<Case> cases = {
        {"id 29", MakeGamePacket(1, 29, 0, zeros.data(), 4)},
        {"id 69", MakeGamePacket(1, 69, 0, zeros.data(), 4)},
        {"sender 30", MakeGamePacket(30, kGmUnitUpdate, 1, zeros.data(), 100)},
        {"sender -1", MakeGamePacket(-1, kGmUnitUpdate, 0, zeros.data(), 100)},
        {"length 600", MakeGamePacket(1, kGmPause, 0, zeros.data(), 600)},
        {"length beyond data", withLength(MakeGamePacket(1, kGmPause, 0, zeros.data(), 4), 400)},
        {"garbage deflate", MakeGamePacket(1, kGmUnitUpdate, 0, garbage.data(), garbage.size())},
        {"wrong size", MakeGamePacket(1, kGmPause, 0, zeros.data(), 3)},
        {"short header", {14, 0, 3, 0, 1, 0, 0, 0, 36}},
        {"empty", {}},
    };
    // Oversize: chunks past the reassembly buffer from one sender, then its last chunk.
    for (int i = 0; i < 70; ++i)
        cases.push_back({"oversize", MakeGamePacket(2, kGmSquadSync, 1, zeros.data(), 514)});
    cases.push_back({"oversize end", MakeGamePacket(2, kGmSquadSync, 0, zeros.data(), 10)});
    for (const auto& c : cases)
        client.m_pSession->PushInbound(c.packet);
    client.PollNetwork();
    // Nothing was applied: the mode, the unit mask and the exit record are all as they were.
    EXPECT_EQ(client.m_uMode, before);
    EXPECT_EQ(client.m_pEOCUnitData->m_aSections[0].uActivated, 0x1u);
    EXPECT_TRUE(m_exits.empty());
}

TEST_F(DispatcherTest, OnePollWorksWithinItsBudgetAndTheRestFollowsInOrder)
{
    CGame& host = MakeGame(false);
    host.m_pSession = std::make_unique<CNetGameSession>();
    host.m_pSession->SetHost(true);
    host.m_uMode |= kModeNetworked | kModeHosting;
    // What each poll applied, in order: a text line or a pause, numbered as sent; applying one costs `cost` ms.
    std::vector<std::vector<std::string>> polls(1);
    uint32_t cost = 0;
    CSessionHooks hooks;
    // Text lines reach the log through this hook, so each one is recorded and the clock is
    // charged, just as the pause handler is charged.
    hooks.fnAddMessage = [&](const std::string& text, int32_t, int32_t, uint32_t, int32_t) {
        polls.back().push_back(text);
        m_clock->Advance(cost);
    };
    host.m_pSession->SetHooks(hooks);
    int pauses = 0;
    host.SetMessageHandler(kGmPause, [&](const uint8_t*, size_t) {
        polls.back().push_back("pause " + std::to_string(pauses++));
        m_clock->Advance(cost);
    });
    const uint8_t zeros[4] = {};
    auto queue = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // Each round queues two entries, a text line and a pause, so queue(40) gives 80
            // entries.
            host.m_pSession->PushInbound(BuildTextPacket(2, 0, -1, 0, "line " + std::to_string(i)));
            host.m_pSession->PushInbound(MakeGamePacket(2, kGmPause, 0, zeros, sizeof zeros));
        }
    };
    auto poll = [&] {
        polls.emplace_back();
        host.PollNetwork();
        return polls.back().size();
    };
    auto expectInOrder = [&](size_t count) {
        std::vector<std::string> all, sent;
        for (const auto& p : polls)
            all.insert(all.end(), p.begin(), p.end());
        for (size_t i = 0; i < count; ++i)
            sent.insert(sent.end(), {"line " + std::to_string(i), "pause " + std::to_string(i)});
        EXPECT_EQ(all, sent);
    };

    // Work that costs 3 ms an entry: each poll stops at its time (one entry may start just before it runs out).
    cost = 3;
    queue(40);
    // The budget divided by the cost, rounded up, since an entry may start just before the budget
    // runs out.
    const size_t perPoll = (CGame::kPollMostMs + cost - 1) / cost;
    for (size_t applied = 0; applied < 80;) {
        const uint32_t start = m_clock->Now();
        const size_t n = poll();
        EXPECT_EQ(n, std::min(perPoll, 80 - applied));
        // Elapsed time stays under the budget plus one entry's cost, which means no entry started
        // after the budget had run out.
        EXPECT_LT(m_clock->Now() - start, CGame::kPollMostMs + cost);
        applied += n;
    }
    expectInOrder(40);

    // Work that costs nothing: each poll stops at its count.
    polls.assign(1, {});
    pauses = 0;
    cost = 0;
    queue(200);
    // With zero cost only the entry limit stops a poll; 400 entries take a full poll and then the
    // rest, which holds only while 400 is at most twice kPollMostEntries.
    EXPECT_EQ(poll(), CGame::kPollMostEntries);
    EXPECT_EQ(poll(), 400 - CGame::kPollMostEntries);
    EXPECT_EQ(poll(), 0u);
    expectInOrder(200);
}

TEST(ReassemblerTest, OverflowDropsRestOfMessageOnly)
{
    CMessageReassembler r;
    std::vector<uint8_t> chunk(514, 1), out;
    // 63 chunks of 514 bytes (32382 bytes) fit in the reassembly buffer.
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(r.AddChunk(5, 1, chunk.data(), chunk.size(), out), CMessageReassembler::EResult::Incomplete);
    // The 64th chunk overflows it; the buffer is emptied, and the rest of the message up to its
    // chunk 0 is dropped.
    EXPECT_EQ(r.AddChunk(5, 2, chunk.data(), chunk.size(), out), CMessageReassembler::EResult::Dropped);
    EXPECT_EQ(r.FillLength(5), 0u);
    EXPECT_EQ(r.AddChunk(5, 3, chunk.data(), chunk.size(), out), CMessageReassembler::EResult::Dropped);
    EXPECT_EQ(r.AddChunk(5, 0, chunk.data(), 10, out), CMessageReassembler::EResult::Dropped);
    // The next message from the sender is whole again.
    std::vector<uint8_t> payload(26008, 9);
    int n = 0;
    unsigned char* packed = nullptr;
    ASSERT_TRUE(DeflateBuffer(static_cast<int>(payload.size()), payload.data(), &n, &packed));
    // After that chunk 0, a new one-chunk message from sender 5 inflates fully; 26008 repeated
    // bytes compress into a single chunk.
    EXPECT_EQ(r.AddChunk(5, 0, packed, static_cast<size_t>(n), out), CMessageReassembler::EResult::Complete);
    std::free(packed);
    EXPECT_EQ(out, payload);
}

TEST(ReassemblerTest, LargestSyncMessageFits)
{
    // 500 squads of 52 bytes and an 8-byte header, incompressible: still reassembled and inflated.
    std::vector<uint8_t> payload(8 + 52 * 500);
    uint32_t x = 12345;
    for (auto& b : payload) {
        x = x * 1103515245 + 12345;
        b = static_cast<uint8_t>(x >> 24);
    }
    CNetGameSession sender;
    sender.SendGameMessage(kGmSquadSync, payload.data(), payload.size());
    CMessageReassembler r;
    std::vector<uint8_t> out;
    auto packets = sender.TakeOutbound();
    CMessageReassembler::EResult last = CMessageReassembler::EResult::Dropped;
    // Chunk number and length are read from packet bytes 10 and 12, and the payload from byte 14,
    // just as the session's receive path reads them.
    for (auto& p : packets) {
        CByteReader rd(p.aBytes.data() + 10, 4);
        uint16_t chunk = 0, length = 0;
        rd.ReadU16(chunk);
        rd.ReadU16(length);
        last = r.AddChunk(0, chunk, p.aBytes.data() + 14, length, out);
    }
    EXPECT_EQ(last, CMessageReassembler::EResult::Complete);
    EXPECT_EQ(out, payload);
}

TEST_F(DispatcherTest, NoticeIsCutTo419)
{
    CGame& host = MakeGame(false);
    host.m_pSession = std::make_unique<CNetGameSession>();
    host.m_pSession->SetHost(true);
    host.m_uMode |= kModeNetworked | kModeHosting;
    // A notice of 421 characters arrives as 419 and one of 420 arrives whole, as the lengths check
    // below shows.
    host.SendNotice(std::string(421, 'n'), kMsgChat, 0, -1);
    host.SendNotice(std::string(420, 'm'), kMsgChat, 0, -1);
    auto out = host.m_pSession->TakeOutbound();
    ASSERT_EQ(out.size(), 2u);
    std::vector<size_t> lengths;
    for (const auto& p : out) {
        CByteReader r(p.aBytes.data(), p.aBytes.size());
        std::string text;
        // The text follows a 20-byte prefix as a fixed field of up to 421 bytes.
        r.Skip(20);
        r.ReadFixedString(text, 421);
        ASSERT_TRUE(r.Ok());
        lengths.push_back(text.size());
    }
    EXPECT_EQ(lengths, (std::vector<size_t>{419, 420}));
    EXPECT_EQ(host.m_log.m_messages.Count() > 0, true); // the host adds it to its own log too
}

TEST_F(DispatcherTest, ClientSilenceWarningAndReconnection)
{
    CGame& client = MakeClient();
    client.InitDisplay(nullptr);
    client.m_uMode = kModeSound | kModeNetworked;
    // That tick starts the silence timer; the warning is due 73000 ms later, and the three ticks
    // per step give it time to fire.
    client.Tick(); // first tick outside the front end: 13 s head start
    auto warnings = [&] {
        int n = 0;
        for (const auto& l : client.m_log.m_messages.aLines)
            n += l.strText.find("No update messages") != std::string::npos;
        return n;
    };
    m_clock->Advance(73000);
    for (int i = 0; i < 3; ++i)
        client.Tick();
    EXPECT_EQ(warnings(), 0);
    // One millisecond past 73000 ms the warning appears.
    m_clock->Advance(1);
    for (int i = 0; i < 3; ++i)
        client.Tick();
    EXPECT_EQ(warnings(), 1);
    m_clock->Advance(100000);
    for (int i = 0; i < 3; ++i)
        client.Tick();
    EXPECT_EQ(warnings(), 1); // one warning only
    std::vector<uint8_t> clock(32, 1);
    // A clock-state message from the host, player 0, ends the silence and brings the reconnection
    // notice.
    client.m_pSession->PushInbound(MakeGamePacket(0, kGmClockState, 0, clock.data(), clock.size()));
    client.PollNetwork();
    // The last message, its wrapped lines joined.
    std::string last;
    // A long message is wrapped over several log lines that share its nMessage, so they are joined
    // before searching.
    for (const auto& l : client.m_log.m_messages.aLines)
        if (l.nMessage == client.m_log.m_messages.aLines.back().nMessage)
            last += l.strText + " ";
    EXPECT_NE(last.find("has been established"), std::string::npos) << last;
}

} // namespace
