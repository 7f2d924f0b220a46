// The file transfer table and the client's receipt of one file: bounded appends, inflate, a safe write.
#include "game/app/FileTransfer.h"

#include "core/util/ByteStream.h"
#include "core/util/Compression.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"
#include "platform/system/SafeWrite.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// The functions below find a row by arithmetic, (kind minus the first kind) / 2, so the rows have
// to stay in the order of the packet kinds; nLimit bounds both the compressed bytes received and
// the inflated size.
const CFileKind kKinds[kFileSlots] = {
    {kPacketScenarioRequest, kPacketScenarioBlock, "scenario archive", 225000, "the scenario"},
    {kPacketAreaMapRequest, kPacketAreaMapBlock, "area-map archive", 20000, "the stations"},
    {kPacketBitmapRequest, kPacketBitmapBlock, "map bitmap", 1200000, "the area map"},
    {kPacketLogRequest, kPacketLogBlock, "event log", 1000000, "the message log"},
    {kPacketSaveDataRequest, kPacketSaveDataBlock, "saved state", 100000, "the saved game"},
    {kPacketAgenciesRequest, kPacketAgenciesBlock, "agency list", 10000, "the agency list"},
};

} // namespace

const CFileKind* FileKindOfSlot(int slot)
{
    // Out-of-range slots, negative ones included, give null.
    return slot >= 0 && slot < kFileSlots ? &kKinds[slot] : nullptr;
}

int FileSlotOfRequest(int request)
{
    // Example: kPacketScenarioRequest + 4 gives slot 2, the map bitmap; a value of the wrong
    // parity or one past the agencies request gives -1.
    return request >= kPacketScenarioRequest && request <= kPacketAgenciesRequest && request % 2 == 0
               ? (request - kPacketScenarioRequest) / 2
               : -1;
}

int FileSlotOfReply(int reply)
{
    // Replies use the odd kinds, so the same halving maps the reply two after kPacketScenarioBlock
    // to slot 1.
    return reply >= kPacketScenarioBlock && reply <= kPacketAgenciesBlock && reply % 2 == 1
               ? (reply - kPacketScenarioBlock) / 2
               : -1;
}

bool ReadFileBlock(const uint8_t* packet, size_t size, CFileBlock& block)
{
    if (!packet || size != kGamePacketSize)
        return false;
    // {14; kind; sender; counter; bytes used; up to 514 bytes; ...; total KB at +530}
    CByteReader in(packet, size);
    int16_t kind = 0;
    int32_t counter = 0, used = 0;
    uint16_t totalKB = 0;
    // Offsets: 2 bytes skipped, the kind at 2, 4 bytes skipped to 8, the counter at 8, the used
    // count at 12, and the data from 16.
    in.Skip(2);
    in.ReadI16(kind);
    in.Skip(4);
    in.ReadI32(counter);
    in.ReadI32(used);
    // After the used count the reader stands at 16, so this skip lands on kFileBlockTotalAt.
    in.Skip(kFileBlockTotalAt - 16);
    in.ReadU16(totalKB);
    // Ok() is tested once after all the reads, so a short read anywhere rejects the block; the
    // counter and the used count must be non-negative, and the used count no more than
    // kMaxPayload.
    if (!in.Ok() || FileSlotOfReply(kind) < 0 || counter < 0 || used < 0 || used > static_cast<int32_t>(kMaxPayload))
        return false;
    block.nKind = kind;
    block.nCounter = counter;
    // pData points into the caller's packet, so the packet has to outlive the block.
    block.pData = packet + 16;
    block.nUsed = static_cast<size_t>(used);
    block.nTotalKB = totalKB;
    return true;
}

std::string TransferProgressText(int slot, size_t receivedBytes, uint32_t totalKB)
{
    const CFileKind* kind = FileKindOfSlot(slot);
    if (!kind)
        return std::string();
    std::string text = std::string("Receiving ") + kind->szShown;
    if (receivedBytes == 0 && totalKB == 0)
        return text; // nothing has come yet
    // Bytes are shown in whole KB, truncated: 430080 bytes with a total of 865 give ": 420 of 865
    // KB", and 1023 bytes show as 0.
    text += ": " + std::to_string(receivedBytes / 1024);
    if (totalKB > 0)
        text += " of " + std::to_string(totalKB);
    return text + " KB";
}

bool WriteFileWhole(const std::string& path, const uint8_t* data, size_t size)
{
    std::string why;
    // On failure the reason goes only to debug output; the caller sees false.
    if (platform::WriteFileSafely(path, data, size, &why))
        return true;
    platform::DebugOutput(why);
    return false;
}

CFileReceipt::CFileReceipt(int slot, std::string target) : m_nSlot(slot), m_strTarget(std::move(target)) {}

CFileReceipt::EResult CFileReceipt::Fail(const std::string& why)
{
    // Once failed, the buffer is dropped and each later Add returns Failed at once, keeping this
    // reason.
    m_bFailed = true;
    m_strWhy = why;
    m_aData.clear();
    return EResult::Failed;
}

CFileReceipt::EResult CFileReceipt::Add(int32_t counter, const uint8_t* data, size_t used)
{
    const CFileKind* kind = FileKindOfSlot(m_nSlot);
    if (m_bFailed || !kind)
        return EResult::Failed;
    // Only the immediately previous counter counts as a repeat; the first chunk is taken whatever
    // its counter.
    if (!m_bFirst && counter == m_nLast)
        return EResult::Repeat;
    m_bFirst = false;
    m_nLast = counter;
    // The old receiver appended past its buffer and inflated past its limit.
    if (used > 514 || counter < 0)
        return Fail("a chunk of " + std::to_string(used) + " bytes");
    // Checked before appending: with the area-map limit of 20000 and 19800 bytes held, a 300-byte
    // chunk fails and nothing is added.
    if (m_aData.size() + used > kind->nLimit)
        return Fail(std::string("the ") + kind->szWhat + " is larger than " + std::to_string(kind->nLimit) + " bytes");
    m_aData.insert(m_aData.end(), data, data + used);
    // A non-zero counter means more chunks follow; counter 0 is the last and starts the inflation
    // of everything held.
    if (counter != 0)
        return EResult::More;
    int length = 0;
    unsigned char* inflated = nullptr;
    // The inflater is given the limit, and the length it reports is checked again; its buffer is
    // released with free on each path below.
    if (!InflateBuffer(static_cast<int>(m_aData.size()), m_aData.data(), &length, &inflated,
                       static_cast<int>(kind->nLimit)) ||
        length < 0 || static_cast<size_t>(length) > kind->nLimit) {
        std::free(inflated);
        return Fail(std::string("the ") + kind->szWhat + " could not be unpacked within " +
                    std::to_string(kind->nLimit) + " bytes");
    }
    // The file lands under its own plain name only: a target ending in a folder, drive or ".." is refused.
    if (!IsBareFileName(std::filesystem::path(m_strTarget).filename().string())) {
        std::free(inflated);
        return Fail(m_strTarget + " is not a plain file name");
    }
    const bool written = WriteFileWhole(m_strTarget, inflated, static_cast<size_t>(length));
    std::free(inflated);
    // The compressed bytes are dropped whether or not the write succeeded, so Received() reads 0
    // afterwards.
    m_aData.clear();
    if (!written)
        return Fail("could not write " + m_strTarget);
    return EResult::Written;
}
