// Session packets: byte-exact builders and the direction, length and id check of received ones.
#include "net/session/SessionPackets.h"

#include "core/util/ByteStream.h"

#include <cstring>

namespace {

// Reads a little-endian uint16, so the bytes 0x34, 0x12 give 0x1234.
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Stores the reason only when the caller passed somewhere to put it, and always returns false, so
// a check can end with `return idOk(...) || Fail(...)`.
bool Fail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}

// True when the field has a terminator within its width, which FieldString later relies on to stop
// inside the field.
bool HasNul(const uint8_t* field, size_t width)
{
    return std::memchr(field, 0, width) != nullptr;
}

void WriteHeader(CByteWriter& w, uint16_t type, uint16_t second)
{
    w.WriteU16(type);
    w.WriteU16(second);
}

// A client may send game messages, the names request, the version request and the even request
// kinds 10 to 20. For example, 14 passes, but 13 (a bitmap block) fails.
bool KindFromClient(int kind)
{
    return kind == kPacketGame || kind == kPacketNamesRequest || kind == kPacketVersionRequest ||
           (kind >= kPacketScenarioRequest && kind <= kPacketFileLast && kind % 2 == 0);
}

// The host may send game messages, names, both join replies and the odd file blocks 9 to 19. Kind
// 3 is the only kind both sides may send.
bool KindFromHost(int kind)
{
    return kind == kPacketGame || kind == kPacketNames || kind == kPacketJoinAccepted || kind == kPacketJoinRefused ||
           (kind >= kPacketFileFirst && kind <= kPacketAgenciesBlock && kind % 2 == 1);
}

// Runs only for type 14. The range test admits the 8 bytes of type, kind and sender, up to the 532
// of a full game packet; each kind then has its own length rule.
bool CheckGamePacket(const uint8_t* p, size_t n, bool fromClient, std::string* why)
{
    if (n < 8 || n > kGamePacketSize)
        return Fail(why, "game packet of " + std::to_string(n) + " bytes");
    const int kind = U16(p + 2);
    if (!(fromClient ? KindFromClient(kind) : KindFromHost(kind)))
        return Fail(why, "game packet kind " + std::to_string(kind) + " from the wrong side");
    if (kind == kPacketGame) {
        if (n < kGameHeader)
            return Fail(why, "game message header cut short");
        // The payload starts at byte 14, so a length of 100 needs at least 114 bytes.
        const size_t length = U16(p + 12);
        if (length > kMaxPayload || kGameHeader + length > n)
            return Fail(why, "game message of " + std::to_string(length) + " bytes");
        return true;
    }
    if (kind == kPacketNames) {
        // 148 = 4 header + 4 sender + 4 flag + (4 width + 64 name) twice, with the widths at +12
        // and +80 and the names at +16 and +84, as BuildNamesPacket writes them.
        if (n != 148 || LoadI32LE(p + 12) != 64 || LoadI32LE(p + 80) != 64 || !HasNul(p + 16, 64) ||
            !HasNul(p + 84, 64))
            return Fail(why, "malformed scenario names");
        return true;
    }
    if (kind == kPacketJoinAccepted || kind == kPacketJoinRefused) {
        // 20 = 8 bytes of header and sender + the 12-byte version field at +8.
        if (n != 20 || !HasNul(p + 8, kVersionField))
            return Fail(why, "malformed join reply");
        return true;
    }
    if (kind >= kPacketFileFirst && kind <= kPacketAgenciesBlock && kind % 2 == 1) {
        if (n != kGamePacketSize)
            return Fail(why, "file block of " + std::to_string(n) + " bytes");
        // Chunk at +8, used length at +12 and data from +16. 16 + 514 ends at 530, where the
        // total-size uint16 sits.
        const int32_t chunk = LoadI32LE(p + 8), used = LoadI32LE(p + 12);
        if (chunk < 0 || used < 0 || used > static_cast<int32_t>(kMaxPayload))
            return Fail(why, "malformed file block");
        return true;
    }
    // Every other kind that got past the direction test is a request: header plus sender, as
    // BuildRequestPacket writes it.
    if (n != 8)
        return Fail(why, "request of " + std::to_string(n) + " bytes");
    return true;
}

} // namespace

std::vector<uint8_t> BuildTextPacket(int32_t sender, int32_t kind, int32_t roleMask, uint32_t colour,
                                     const std::string& text)
{
    // The line is cut at its first NUL or at 420 characters, so the packet is at most 443 bytes,
    // the check's upper bound.
    const std::string line = text.substr(0, std::min(text.size(), strnlen(text.c_str(), kTextMax)));
    CByteWriter w;
    WriteHeader(w, kTypeText, 0);
    w.WriteI32(sender);
    w.WriteI32(kind);
    w.WriteI32(roleMask);
    w.WriteU32(colour);
    w.WriteBytes(line.data(), line.size());
    w.WriteZeros(3); // the terminator and two more zeros: 23 + length bytes
    return w.Data();
}

std::vector<uint8_t> BuildStatusPacket(int32_t playerId, uint16_t status)
{
    CByteWriter w;
    // Header, id and status padded by two zeros make the 12 bytes the check demands.
    WriteHeader(w, kTypeStatus, 0);
    w.WriteI32(playerId);
    w.WriteU16(status);
    w.WriteU16(0);
    return w.Data();
}

std::vector<uint8_t> BuildQuitPacket(int32_t ownId)
{
    CByteWriter w;
    // Eight bytes in all, the only size the check takes for a quit.
    WriteHeader(w, kTypeQuit, 0);
    w.WriteI32(ownId);
    return w.Data();
}

std::vector<uint8_t> BuildRequestPacket(int16_t kind, int32_t sender)
{
    CByteWriter w;
    // The kind travels as a uint16 at +2, read back by U16 in the check.
    WriteHeader(w, kTypeGame, static_cast<uint16_t>(kind));
    w.WriteI32(sender);
    return w.Data();
}

std::vector<uint8_t> BuildPlayerLeftPacket(int32_t sender, int32_t id, uint32_t join)
{
    CByteWriter w;
    WriteHeader(w, kTypeGame, kPacketPlayerLeft);
    w.WriteI32(sender);
    w.WriteI32(id);
    w.WriteU32(join);
    // Padded to 532 bytes. ReadPlayerLeft takes the id from +8 and the join from +12.
    w.WriteZeros(kGamePacketSize - w.Size());
    return w.Data();
}

CPlayerLeft ReadPlayerLeft(const uint8_t* data, size_t size)
{
    CPlayerLeft left;
    // Anything else yields the default record with id -1 and join 0.
    if (!data || size < 16 || U16(data) != kTypeGame || U16(data + 2) != kPacketPlayerLeft)
        return left;
    left.nId = LoadI32LE(data + 8);
    left.uJoin = static_cast<uint32_t>(LoadI32LE(data + 12));
    return left;
}

std::vector<uint8_t> BuildGamePacket(int32_t sender, uint16_t id, uint16_t chunk, const void* payload, size_t length)
{
    CByteWriter w;
    WriteHeader(w, kTypeGame, kPacketGame);
    w.WriteI32(sender);
    w.WriteU16(id);
    w.WriteU16(chunk);
    // The receiving check rejects a length above kMaxPayload or beyond the packet's end.
    w.WriteU16(static_cast<uint16_t>(length));
    w.WriteBytes(payload, length);
    return w.Data();
}

std::vector<uint8_t> BuildNamesPacket(int32_t sender, bool noSavedGame, const std::string& savedGame,
                                      const std::string& scenario)
{
    // At least one byte must stay for the terminator, so 63 characters fit and 64 give an empty
    // result.
    if (savedGame.size() >= kNameFieldWide || scenario.size() >= kNameFieldWide)
        return {};
    CByteWriter w;
    WriteHeader(w, kTypeGame, kPacketNames);
    w.WriteI32(sender);
    w.WriteI32(noSavedGame ? 1 : 0);
    w.WriteI32(64);
    // With no saved game the field goes out empty, whatever savedGame holds.
    w.WriteFixedString(noSavedGame ? std::string() : savedGame, kNameFieldWide);
    w.WriteI32(64);
    w.WriteFixedString(scenario, kNameFieldWide);
    return w.Data();
}

std::vector<uint8_t> BuildFileBlock(int16_t kind, int32_t sender, int32_t chunk, const uint8_t* data, size_t used,
                                    uint16_t totalKB)
{
    // More than 514 bytes would overrun the total-size field at +530.
    if (used > kMaxPayload)
        return {};
    CByteWriter w;
    WriteHeader(w, kTypeGame, static_cast<uint16_t>(kind));
    w.WriteI32(sender);
    w.WriteI32(chunk);
    w.WriteI32(static_cast<int32_t>(used));
    w.WriteBytes(data, used);
    // Zeros fill the block up to +530, so with the uint16 every block is 532 bytes whatever `used`
    // is.
    w.WriteZeros(kFileBlockTotalAt - w.Size());
    w.WriteU16(totalKB);
    return w.Data();
}

std::vector<uint8_t> BuildJoinReply(int32_t sender, bool refused, const std::string& version)
{
    // Eleven characters and the terminator fill the 12-byte field.
    if (version.size() >= kVersionField)
        return {};
    CByteWriter w;
    WriteHeader(w, kTypeGame, static_cast<uint16_t>(refused ? kPacketJoinRefused : kPacketJoinAccepted));
    w.WriteI32(sender);
    w.WriteFixedString(version, kVersionField);
    return w.Data();
}

std::vector<uint8_t> BuildRolesPacket(const std::vector<std::pair<int32_t, uint16_t>>& entries)
{
    CByteWriter w;
    WriteHeader(w, kTypeRoles, 0);
    // Eight zero bytes put the count at +12 and the first entry at +16, the offsets the check
    // reads. Each entry is id, roles and a zero uint16: 8 bytes.
    w.WriteZeros(8);
    w.WriteU32(static_cast<uint32_t>(entries.size()));
    for (const auto& [id, roles] : entries) {
        w.WriteI32(id);
        w.WriteU16(roles);
        w.WriteU16(0);
    }
    return w.Data();
}

bool CheckSessionPacket(const uint8_t* p, size_t n, bool fromClient, int32_t connectionId, std::string* why)
{
    if (!p || n < 2)
        return Fail(why, "empty app data");
    const uint16_t type = U16(p);
    // From a client every id must be the connection's own; from the host any id 0 to 23 passes.
    auto idOk = [&](int32_t id) { return fromClient ? id == connectionId : (id >= 0 && id < kMaxRecords); };
    switch (type) {
    case kTypeText: {
        // At least the 20-byte header and one terminator. At most 20 + 420 + 3 = 443, the
        // builder's largest packet.
        if (n < 21 || n > 20 + kTextMax + 3)
            return Fail(why, "text line of " + std::to_string(n) + " bytes");
        const void* nul = std::memchr(p + 20, 0, n - 20);
        // The terminator must lie within the first 420 bytes after +20, so TextOf never reads a
        // longer line.
        if (!nul || static_cast<const uint8_t*>(nul) - (p + 20) > static_cast<ptrdiff_t>(kTextMax))
            return Fail(why, "text line without its end");
        return idOk(LoadI32LE(p + 4)) || Fail(why, "text line with a foreign sender");
    }
    case kTypeStatus:
        if (n != 12)
            return Fail(why, "status of " + std::to_string(n) + " bytes");
        return idOk(LoadI32LE(p + 4)) || Fail(why, "status with a foreign id");
    case kTypeQuit:
        if (!fromClient || n != 8)
            return Fail(why, "quit packet from the wrong side or of the wrong size");
        return idOk(LoadI32LE(p + 4)) || Fail(why, "quit with a foreign id");
    case kTypeGame:
        // Packets shorter than 8 bytes skip the sender test here and fail CheckGamePacket's length
        // test instead.
        if (n >= 8 && !idOk(LoadI32LE(p + 4)))
            return Fail(why, "game packet with a foreign sender");
        return CheckGamePacket(p, n, fromClient, why);
    case kTypeRoles: {
        if (fromClient || n < 16)
            return Fail(why, "role table from the wrong side or cut short");
        const uint32_t count = static_cast<uint32_t>(LoadI32LE(p + 12));
        // Dividing rather than multiplying keeps a huge count from overflowing. For example, n =
        // 40 allows at most 3 entries.
        if (count > (n - 16) / 8)
            return Fail(why, "role table count beyond its bytes");
        for (uint32_t i = 0; i < count; ++i)
            if (!idOk(LoadI32LE(p + 16 + 8 * i)))
                return Fail(why, "role table with an id out of range");
        return true;
    }
    default:
        return Fail(why, "session packet type " + std::to_string(type));
    }
}

bool IsJoiningPacket(const uint8_t* p, size_t n)
{
    if (!p || n < 4 || U16(p) != kTypeGame)
        return false;
    const int kind = U16(p + 2);
    // Leaves the client kinds other than game messages: 8, the even kinds 10 to 20, and 24.
    return kind != kPacketGame && KindFromClient(kind);
}

std::string TextOf(const uint8_t* data, size_t size)
{
    // Assumes a checked packet, which guarantees at least 21 bytes and a NUL after +20.
    return FieldString(data + 20, size - 20);
}

std::string FieldString(const uint8_t* field, size_t width)
{
    // Stops at the first NUL, or after `width` bytes when there is none.
    return std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), width));
}
