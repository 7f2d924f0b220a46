// A client's receipt of one file: chunks in order and repeated, bounds of a chunk, of the compressed and of the
// inflated size, names that would leave the folder, and writes that fail; the blocks that carry the chunks and
// the progress the lobby shows.
#include "game/app/FileTransfer.h"
#include "core/util/Compression.h"
#include "net/session/SessionPackets.h"
#include "platform/system/FileLayer.h"
#include "tests/game/app/GameFixture.h"
#include "tests/support/SafeWriteCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Copies the block that DeflateBuffer hands back into a vector and releases it with std::free, so
// each caller holds only the vector.
Bytes Deflated(const Bytes& raw)
{
    int n = 0;
    unsigned char* block = nullptr;
    DeflateBuffer(static_cast<int>(raw.size()), raw.data(), &n, &block);
    Bytes out(block, block + n);
    std::free(block);
    return out;
}

// The fixed seed gives the same bytes on every run. Random bytes barely compress, so the packed
// file stays about as long as the raw one, and the cases' chunk bounds fall inside it.
Bytes Noise(size_t n)
{
    std::mt19937 random(11);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(random());
    return out;
}

// Each test gets a new temporary folder. It is removed through an error_code, so a failed removal
// does not throw from TearDown.
class FileReceiptTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = MakeTempFolder(); }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
};

TEST_F(FileReceiptTest, ChunksAreJoinedOnceAndWrittenWhole)
{
    struct Chunk {
        int32_t counter;
        size_t from, to; // bytes of the compressed file
    };
    struct Case {
        const char* name;
        int slot;
        size_t rawSize;
        std::vector<Chunk> chunks; // `to` 0: the rest
        CFileReceipt::EResult last;
        bool written;
    };
    // In every case that expects Written, the chunk numbered 0 comes last. The chunk-over-514 case
    // sends all 1200 deflated noise bytes at once. The limit case sends 20 chunks of 514 bytes
    // (10,280 in all) and none numbered 0, so Failed must come before any closing chunk.
    const Case cases[] = {
        {"one chunk numbered 0", kFileAgencies, 300, {{0, 0, 0}}, CFileReceipt::EResult::Written, true},
        {"1, 2, 0",
         kFileAreaMap,
         1200,
         {{1, 0, 514}, {2, 514, 1028}, {0, 1028, 0}},
         CFileReceipt::EResult::Written,
         true},
        {"a repeat is not added twice",
         kFileAreaMap,
         1200,
         {{1, 0, 514}, {1, 0, 514}, {2, 514, 1028}, {0, 1028, 0}},
         CFileReceipt::EResult::Written,
         true},
        {"a chunk over 514 bytes", kFileAreaMap, 1200, {{0, 0, 0}}, CFileReceipt::EResult::Failed, false},
        {"more compressed bytes than the limit",
         kFileAgencies,
         12000,
         {{1, 0, 514},      {2, 514, 1028},   {3, 1028, 1542},  {4, 1542, 2056},  {5, 2056, 2570},
          {6, 2570, 3084},  {7, 3084, 3598},  {8, 3598, 4112},  {9, 4112, 4626},  {10, 4626, 5140},
          {11, 5140, 5654}, {12, 5654, 6168}, {13, 6168, 6682}, {14, 6682, 7196}, {15, 7196, 7710},
          {16, 7710, 8224}, {17, 8224, 8738}, {18, 8738, 9252}, {19, 9252, 9766}, {20, 9766, 10280}},
         CFileReceipt::EResult::Failed,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes raw = Noise(c.rawSize);
        const Bytes packed = Deflated(raw);
        const fs::path target = m_dir / "file.bin";
        // Clears the file from an earlier case, so fs::exists reflects only this case.
        fs::remove(target);
        CFileReceipt receipt(c.slot, target.string());
        CFileReceipt::EResult result = CFileReceipt::EResult::More;
        // The scope records the file calls made while it lives. It closes before WroteSafely
        // checks them.
        platform::CRecordingFileLayer layer;
        {
            platform::CFileLayerScope scope(layer);
            for (const Chunk& k : c.chunks) {
                // A `to` of 0 takes the rest of the packed file. The min keeps a listed bound from
                // reading past a packed file that ends earlier.
                const size_t to = k.to ? std::min(k.to, packed.size()) : packed.size();
                result = receipt.Add(k.counter, packed.data() + k.from, to - k.from);
                // Stops at the first refusal, so `result` holds the Failed that the case expects.
                if (result == CFileReceipt::EResult::Failed)
                    break;
            }
        }
        EXPECT_EQ(result, c.last) << receipt.Why();
        EXPECT_EQ(fs::exists(target), c.written);
        if (c.written) {
            EXPECT_EQ(ReadText(target), std::string(raw.begin(), raw.end()));
            EXPECT_TRUE(fixtures::WroteSafely(layer.Calls(), target.string()));
        }
        // Neither a written nor a refused receipt may leave its ".part" file behind.
        EXPECT_FALSE(fs::exists(target.string() + ".part"));
    }
}

TEST_F(FileReceiptTest, AnInflatedSizeOverTheLimitOrAFailedWriteLeavesNoFile)
{
    // 20,001 zeros deflate to a few bytes but inflate past the area map's limit of 20,000.
    const Bytes zeros = Deflated(Bytes(20001, 0));
    CFileReceipt big(kFileAreaMap, (m_dir / "big.zra").string());
    EXPECT_EQ(big.Add(0, zeros.data(), zeros.size()), CFileReceipt::EResult::Failed);
    EXPECT_FALSE(fs::exists(m_dir / "big.zra"));
    // Garbage does not inflate.
    const Bytes garbage(40, 0x5A);
    CFileReceipt broken(kFileAreaMap, (m_dir / "broken.zra").string());
    EXPECT_EQ(broken.Add(0, garbage.data(), garbage.size()), CFileReceipt::EResult::Failed);
    // A folder that is not there.
    const Bytes small = Deflated(Bytes(10, 1));
    CFileReceipt lost(kFileAreaMap, (m_dir / "missing" / "x.zra").string());
    EXPECT_EQ(lost.Add(0, small.data(), small.size()), CFileReceipt::EResult::Failed);
    // A target that is not a plain file name in its folder.
    for (const std::string& odd : {(m_dir / "..").string(), (m_dir / "").string()}) {
        CFileReceipt up(kFileBitmap, odd);
        EXPECT_EQ(up.Add(0, small.data(), small.size()), CFileReceipt::EResult::Failed) << odd;
    }
    // An empty folder shows that none of the refused receipts left a file or a part file.
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST(FileNames, OnlyBareNamesAreUsedAsPaths)
{
    for (const char* good : {"Millbrook.zri", "Area Map.bmp", "a..b.csv"})
        EXPECT_TRUE(IsBareFileName(good)) << good;
    for (const char* bad : {"", ".", "..", "../x.zri", "Maps/x.bmp", "..\\x.zri", "C:x.zri", "/etc/passwd", "a\nb"})
        EXPECT_FALSE(IsBareFileName(bad)) << bad;
    // Request and reply numbers outside the file kinds, such as 11 and 21, map to -1.
    EXPECT_EQ(FileSlotOfRequest(10), kFileScenario);
    EXPECT_EQ(FileSlotOfReply(19), kFileAgencies);
    EXPECT_EQ(FileSlotOfRequest(11), -1);
    EXPECT_EQ(FileSlotOfReply(21), -1);
}

TEST(FileBlocks, AreReadWithinTheirPacketAndTellTheirFilesSize)
{
    const uint8_t data[3] = {7, 8, 9};
    // Kind, then 0, counter 2, three data bytes, and 865 as the file's size in KB.
    const Bytes told = BuildFileBlock(kPacketBitmapBlock, 0, 2, data, 3, 865);
    CFileBlock block;
    ASSERT_TRUE(ReadFileBlock(told.data(), told.size(), block));
    EXPECT_EQ(block.nKind, kPacketBitmapBlock);
    EXPECT_EQ(block.nCounter, 2);
    EXPECT_EQ(Bytes(block.pData, block.pData + block.nUsed), Bytes({7, 8, 9}));
    EXPECT_EQ(block.nTotalKB, 865u);
    // A host that does not tell the size leaves the two bytes 0.
    const Bytes untold = BuildFileBlock(kPacketAgenciesBlock, 0, 0, data, 3);
    ASSERT_TRUE(ReadFileBlock(untold.data(), untold.size(), block));
    EXPECT_EQ(block.nTotalKB, 0u);

    // Copies the good packet and changes a single byte, so each refused packet breaks one field.
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = told;
        b[at] = value;
        return b;
    };
    const struct {
        const char* name;
        Bytes packet;
    } refused[] = {
        {"cut short", Bytes(told.begin(), told.end() - 1)},
        {"a request, not a block", with(2, kPacketBitmapRequest)},
        {"the names", with(2, 7)},
        {"a kind past the files", with(2, 21)},
        {"515 bytes used", with(13, 2)},
        {"a counter below 0", with(11, 0x80)},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(ReadFileBlock(r.packet.data(), r.packet.size(), block)) << r.name;
}

TEST(FileBlocks, ProgressSaysWhatComesAndHowFar)
{
    const struct {
        int slot;
        size_t received;
        uint32_t total;
        const char* text;
    } cases[] = {
        {kFileBitmap, 430080, 865, "Receiving the area map: 420 of 865 KB"},
        {kFileBitmap, 430080, 0, "Receiving the area map: 420 KB"},
        {kFileScenario, 0, 0, "Receiving the scenario"},
        {kFileScenario, 1023, 6, "Receiving the scenario: 0 of 6 KB"},
        {kFileLog, 2048, 3, "Receiving the message log: 2 of 3 KB"},
        {kFileSlots, 10, 1, ""},
    };
    // 430080 bytes are 420 KB (430080 / 1024). 1023 bytes round down to 0 KB. A total of 0 drops
    // the "of N" part. A size that is still 0 on both sides drops the figures and the colon
    // altogether. The slots file shows no text.
    for (const auto& c : cases)
        EXPECT_EQ(TransferProgressText(c.slot, c.received, c.total), c.text);
}

} // namespace
