// The scenario's files between host and clients: which request names which file and its size limit, and the
// client's side of one transfer (chunks appended within bounds, inflated and written whole).
#pragma once

#include "core/util/FileNames.h"
#include "net/session/SessionPackets.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One row of the transfer table: request kind, reply kind, the file, the largest size (compressed on the host,
// inflated on the client), and the file as the player is told of it.
struct CFileKind {
    int16_t nRequest;
    int16_t nReply;
    const char* szWhat;
    size_t nLimit;
    const char* szShown;
};

enum EFileSlot { kFileScenario, kFileAreaMap, kFileBitmap, kFileLog, kFileSaveData, kFileAgencies, kFileSlots };

// The row of a slot; null for none.
const CFileKind* FileKindOfSlot(int slot);
// The slot a request (10 to 20) or a reply (9 to 19) names, or -1.
int FileSlotOfRequest(int request);
int FileSlotOfReply(int reply);

// One block of a file as the session queued it: kind, sender, the counter (1, 2, ... and 0 on the last), the bytes
// used and up to 514 bytes of the file; in the two bytes after them the whole file's compressed size in KB, which
// a host that does not tell leaves 0.
struct CFileBlock {
    int16_t nKind = 0;
    int32_t nCounter = 0;
    const uint8_t* pData = nullptr;
    size_t nUsed = 0;
    uint32_t nTotalKB = 0;
};
// False when the bytes are no file block (a kind outside 9 to 19, a size other than 532, a used count over 514).
bool ReadFileBlock(const uint8_t* packet, size_t size, CFileBlock& block);
// What the lobby shows while a file comes: "Receiving the area map: 420 of 865 KB" ("Receiving the area map:
// 420 KB" when the size is not told, "Receiving the area map" before anything has come).
std::string TransferProgressText(int slot, size_t receivedBytes, uint32_t totalKB);

// Writes the bytes safely over `path` (platform::WriteFileSafely); false (the old file kept) on failure.
bool WriteFileWhole(const std::string& path, const uint8_t* data, size_t size);

// One file arriving in numbered chunks: 1, 2, ... and 0 on the last (a single chunk is 0).
class CFileReceipt {
public:
    enum class EResult { More, Repeat, Written, Failed };

    CFileReceipt(int slot, std::string target);
    // Takes one chunk. A chunk with the counter of the previous accepted one is a repeat (the first is always
    // taken). The last chunk inflates the whole and writes the target; Failed, with a reason, when the bytes
    // pass the slot's limit (compressed or inflated) or cannot be inflated or written.
    EResult Add(int32_t counter, const uint8_t* data, size_t used);
    const std::string& Why() const { return m_strWhy; }
    size_t Received() const { return m_aData.size(); }

private:
    EResult Fail(const std::string& why);

    int m_nSlot;
    std::string m_strTarget;
    std::vector<uint8_t> m_aData;
    bool m_bFirst = true;
    int32_t m_nLast = 0;
    bool m_bFailed = false;
    std::string m_strWhy;
};
