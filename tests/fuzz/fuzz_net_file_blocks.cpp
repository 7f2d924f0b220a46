// Fuzzes a client's reading of the host's file blocks: byte 0 picks the file, then packets {uint16 length;
// bytes} as the session queues them. A block is read within its packet, its progress told, and a file is
// written whole or not at all.
#include "game/app/FileTransfer.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const std::string target =
        (std::filesystem::temp_directory_path() / ("zr-fuzz-blocks-" + std::to_string(::getpid()))).string();
    std::error_code ec;
    std::filesystem::remove(target, ec);
    const int slot = data[0] % kFileSlots;
    const CFileKind* kind = FileKindOfSlot(slot);
    CFileReceipt receipt(slot, target);
    CFileReceipt::EResult result = CFileReceipt::EResult::More;
    size_t pos = 1;
    while (pos + 2 <= size && result != CFileReceipt::EResult::Written && result != CFileReceipt::EResult::Failed) {
        const size_t length = std::min<size_t>(data[pos] | data[pos + 1] << 8, size - pos - 2);
        const uint8_t* packet = data + pos + 2;
        pos += 2 + length;
        CFileBlock block;
        if (!ReadFileBlock(packet, length, block))
            continue;
        if (block.nUsed > 514 || block.pData < packet || block.pData + block.nUsed > packet + length ||
            block.nCounter < 0)
            std::abort();
        if (block.nKind != kind->nReply)
            continue;
        result = receipt.Add(block.nCounter, block.pData, block.nUsed);
        if (TransferProgressText(slot, receipt.Received(), block.nTotalKB).rfind("Receiving ", 0) != 0)
            std::abort();
    }
    const bool exists = std::filesystem::exists(target, ec);
    if (exists != (result == CFileReceipt::EResult::Written))
        std::abort();
    std::filesystem::remove(target, ec);
    return 0;
}
