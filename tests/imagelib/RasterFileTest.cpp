// Tests of the image library's FILE* and memory streams.
#include "imagelib/RasterFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Set when the address or thread sanitizer is active, through GCC's macros or clang's feature
// test; the capped-address-space test skips under it.
#define ZR_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZR_TEST_SANITIZED 1
#endif
#endif

// Each stream owns a block or handle, so copying would leave two owners; a move leaves the source
// empty, as MoveLeavesOneOwner checks.
static_assert(!std::is_copy_constructible_v<CRasterMemFile> && std::is_move_constructible_v<CRasterMemFile>);
static_assert(!std::is_copy_constructible_v<CRasterIOFile> && std::is_move_constructible_v<CRasterIOFile>);

TEST(RasterMemFile, FixedAnswersWithoutBuffer)
{
    // An unopened memory stream answers -1 for position, size and error, reports end of file, and
    // refuses every read, write and seek; closing it still succeeds.
    CRasterMemFile f;
    uint8_t b[4] = {1, 2, 3, 4};
    EXPECT_EQ(f.Tell(), -1);
    EXPECT_EQ(f.Size(), -1);
    EXPECT_EQ(f.Error(), -1);
    EXPECT_TRUE(f.Eof());
    EXPECT_FALSE(f.Flush());
    EXPECT_EQ(f.Write(b, 1, 4), 0u);
    EXPECT_EQ(f.Read(b, 1, 4), 0u);
    EXPECT_FALSE(f.Seek(0, SEEK_SET));
    EXPECT_FALSE(f.PutC(7));
    EXPECT_EQ(f.GetC(), -1);
    EXPECT_TRUE(f.Close());

    // Open creates an empty owned buffer and fails if one is already there.
    ASSERT_TRUE(f.Open());
    EXPECT_FALSE(f.Open());
    EXPECT_EQ(f.Size(), 0);
    EXPECT_EQ(f.Tell(), 0);
    EXPECT_TRUE(f.Eof());
    EXPECT_TRUE(f.Flush());
    EXPECT_EQ(f.GetC(), -1);
}

TEST(RasterMemFile, GrowsInWholeStepsThatAtLeastDouble)
{
    struct Case {
        uint32_t bytes;
        uint32_t capacity;
    } cases[] = {{100, 4096}, {4095, 4096}, {4096, 8192}, {4097, 8192}, {5000, 8192}, {8192, 12288}};
    for (const Case& c : cases) {
        CRasterMemFile f;
        ASSERT_TRUE(f.Open());
        std::vector<uint8_t> data(c.bytes, 0xAB);
        EXPECT_EQ(f.Write(data.data(), 1, c.bytes), c.bytes);
        EXPECT_EQ(f.Capacity(), c.capacity) << c.bytes;
        EXPECT_EQ(f.Size(), static_cast<int32_t>(c.bytes));
    }
    // Byte by byte: whole steps that at least double, so a large stream is not copied over at every step.
    CRasterMemFile f;
    ASSERT_TRUE(f.Open());
    // Byte-by-byte writes grow 4096 → 8192 → 16384, so 10000 bytes end at 16384.
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(f.PutC(static_cast<uint8_t>(i)));
    EXPECT_EQ(f.Capacity(), 16384u);
    std::vector<uint8_t> more(20000, 0xCD);
    EXPECT_EQ(f.Write(more.data(), 1, more.size()), more.size()); // past twice: the step that holds it
    // 10000 + 20000 = 30000 bytes; doubling 16384 gives 32768, which holds them.
    EXPECT_EQ(f.Capacity(), 32768u);
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(f.PutC(1));
    // 33000 bytes pass 32768, so the capacity doubles again.
    EXPECT_EQ(f.Capacity(), 65536u);
    EXPECT_EQ(f.Size(), 33000);
    // Bytes written before each growth survive the moves.
    EXPECT_EQ(f.GetBuffer(false)[9999], static_cast<uint8_t>(9999));
}

namespace {

// What the growth under a capped address space found; the exit code of the child that tries it.
enum GrowthOutcome { kGrew = 0, kNoSetup, kNoCap, kCapLetTwiceThrough, kWriteFailed, kWrongBytes };

// Fills a stream to its capacity C, caps the address space at what is in use plus C/2 and 16 MiB, then writes
// C/2 more: twice C cannot be had there, what is needed can.
GrowthOutcome GrowUnderCappedAddressSpace()
{
    CRasterMemFile f;
    if (!f.Open())
        return kNoSetup;
    std::vector<uint8_t> chunk(1u << 20);
    // Sixty-four chunks of 1 MiB, chunk n filled with the byte n, until 64 MiB are written.
    for (uint32_t n = 0; f.Size() < (64 << 20); ++n) {
        std::fill(chunk.begin(), chunk.end(), static_cast<uint8_t>(n));
        if (f.Write(chunk.data(), 1, static_cast<uint32_t>(chunk.size())) != chunk.size())
            return kNoSetup;
    }
    const uint32_t capacity = f.Capacity();
    // Tops the data up to the capacity C, whatever the growth rule left it at, so the next write
    // must grow.
    std::vector<uint8_t> rest(capacity - static_cast<uint32_t>(f.Size()), 0x5A);
    if (!rest.empty() && f.Write(rest.data(), 1, static_cast<uint32_t>(rest.size())) != rest.size())
        return kNoSetup;
    std::vector<uint8_t> more(capacity / 2, 0xC3);

    long pages = 0;
    // The first field of /proc/self/statm is the process's total size in pages, turned into bytes
    // by the page size.
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t inUse = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    // Soft and hard limits alike: what is in use plus C/2 and 16 MiB of headroom.
    const rlimit cap{inUse + capacity / 2 + (16u << 20), inUse + capacity / 2 + (16u << 20)};
    if (pages <= 0 || setrlimit(RLIMIT_AS, &cap) != 0)
        return kNoCap;
    // If a block of C bytes can still be had, the cap does not bind and the test cannot tell
    // growth by need from doubling.
    if (void* twice = std::malloc(capacity)) {
        std::free(twice);
        return kCapLetTwiceThrough;
    }
    // C/2 more bytes need C + C/2 in all, which fits under the cap while 2C would not.
    if (f.Write(more.data(), 1, static_cast<uint32_t>(more.size())) != more.size())
        return kWriteFailed;
    const uint8_t* data = f.Data();
    const uint32_t end = capacity + static_cast<uint32_t>(more.size());
    // Size must be C + C/2 and capacity under 2C; byte 0 comes from chunk 0, byte 3 MiB + 7 from
    // chunk 3, the last old byte from chunk 63 or the top-up, and the new bytes are all 0xC3.
    if (f.Size() != static_cast<int32_t>(end) || f.Capacity() >= 2 * capacity || data[0] != 0 ||
        data[(3u << 20) + 7] != 3 || data[capacity - 1] != (rest.empty() ? 63 : 0x5A) || data[capacity] != 0xC3 ||
        data[end - 1] != 0xC3)
        return kWrongBytes;
    return kGrew;
}

} // namespace

TEST(RasterMemFile, GrowsByWhatIsNeededWhenTwiceCannotBeHad)
{
#ifdef ZR_TEST_SANITIZED
    GTEST_SKIP() << "a sanitizer's allocator takes address space of its own";
#endif
    // A 96 MiB stream under an address-space cap: doubling its 64 MiB asked for 128 and failed.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(GrowUnderCappedAddressSpace());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended on signal " << WTERMSIG(status);
    const int outcome = WEXITSTATUS(status);
    // A cap that cannot be set or does not bind leaves nothing to test here.
    if (outcome == kNoCap || outcome == kCapLetTwiceThrough)
        GTEST_SKIP() << "the address space cannot be capped here (" << outcome << ")";
    EXPECT_NE(outcome, kWriteFailed) << "the write failed where the memory it needs was there";
    EXPECT_EQ(outcome, kGrew);
}

TEST(RasterMemFile, OverwriteKeepsDataSize)
{
    CRasterMemFile f;
    ASSERT_TRUE(f.Open());
    std::vector<uint8_t> data(5000, 1);
    f.Write(data.data(), 1, 5000);
    // Overwriting inside the data leaves the size at 5000 and moves the position to 12.
    ASSERT_TRUE(f.Seek(10, SEEK_SET));
    uint8_t two[2] = {9, 9};
    EXPECT_EQ(f.Write(two, 1, 2), 2u);
    EXPECT_EQ(f.Size(), 5000);
    EXPECT_EQ(f.Tell(), 12);
}

TEST(RasterMemFile, SeeksAnswerAsAFilesDo)
{
    // The same 20 bytes in a file and in memory, the same seek from the same place: the same answer, position
    // and next byte. A place before the start fails and moves nothing; one past the end is taken.
    std::vector<uint8_t> bytes(20);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(0x40 + i);
    struct Case {
        int32_t from; // where the stream stands before the seek
        int32_t offset;
        int32_t origin;
    } cases[] = {
        {5, -1, SEEK_SET},  {5, INT32_MIN, SEEK_SET}, {5, 0, SEEK_SET},         {5, 19, SEEK_SET},
        {5, 25, SEEK_SET},  {5, INT32_MAX, SEEK_SET}, {5, -6, SEEK_CUR},        {5, -5, SEEK_CUR},
        {5, 7, SEEK_CUR},   {5, 40, SEEK_CUR},        {5, INT32_MIN, SEEK_CUR}, {5, -21, SEEK_END},
        {5, -20, SEEK_END}, {5, -4, SEEK_END},        {5, 3, SEEK_END},         {5, INT32_MIN, SEEK_END},
        {0, -1, SEEK_CUR},  {30, -31, SEEK_CUR},      {30, -30, SEEK_CUR},      {5, 1, 3},
        {5, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << ": " << c.offset << ", origin " << c.origin);
        FILE* fp = std::tmpfile();
        ASSERT_NE(fp, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), fp), bytes.size());
        // The file is wrapped after fwrite, and both streams are first seeked to the case's
        // starting place, which may lie past the end.
        CRasterIOFile file(fp);
        CRasterMemFile mem(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(file.Seek(c.from, SEEK_SET));
        ASSERT_TRUE(mem.Seek(c.from, SEEK_SET));
        // Origins 3 and -1 are neither SEEK_SET, SEEK_CUR nor SEEK_END; both streams must refuse
        // them alike.
        EXPECT_EQ(mem.Seek(c.offset, c.origin), file.Seek(c.offset, c.origin));
        EXPECT_EQ(mem.Tell(), file.Tell());
        // Past the end both give -1; otherwise the byte at the new place.
        EXPECT_EQ(mem.GetC(), file.GetC());
        std::fclose(fp);
    }
    // Past what a position can hold: a file's fseek takes it, memory refuses and stays.
    CRasterMemFile mem(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(mem.Seek(16, SEEK_SET));
    // 20 + INT32_MAX does not fit the 32-bit position, so the memory stream refuses and stays at
    // 16.
    EXPECT_FALSE(mem.Seek(INT32_MAX, SEEK_END));
    EXPECT_EQ(mem.Tell(), 16);
}

TEST(RasterMemFile, WriteAfterSeekPastEndZeroesTheGap)
{
    CRasterMemFile f;
    ASSERT_TRUE(f.Open());
    std::vector<uint8_t> junk(3000, 0xEE);
    // Closing frees the block, and the reopened stream may be handed the same memory still holding
    // 0xEE bytes.
    f.Write(junk.data(), 1, 3000);
    f.Close();
    // A fresh stream whose block may reuse the dirty memory.
    ASSERT_TRUE(f.Open());
    uint8_t abc[3] = {'a', 'b', 'c'};
    f.Write(abc, 1, 3);
    // A seek past the end is accepted; while there Error reports 1, Eof is true and reads return
    // nothing.
    ASSERT_TRUE(f.Seek(100, SEEK_SET));
    EXPECT_EQ(f.Error(), 1);
    EXPECT_TRUE(f.Eof());
    uint8_t r;
    EXPECT_EQ(f.Read(&r, 1, 1), 0u);
    uint8_t z = 'z';
    // Writing there fills the gap 3 to 99 with zeros, moves the size to 101 and clears the error.
    EXPECT_EQ(f.Write(&z, 1, 1), 1u);
    EXPECT_EQ(f.Size(), 101);
    EXPECT_EQ(f.Error(), 0);
    const uint8_t* buf = f.GetBuffer(false);
    EXPECT_EQ(std::memcmp(buf, "abc", 3), 0);
    for (int i = 3; i < 100; ++i)
        ASSERT_EQ(buf[i], 0) << i;
    EXPECT_EQ(buf[100], 'z');
    // PutC past the end zeroes too.
    ASSERT_TRUE(f.Seek(200, SEEK_SET));
    ASSERT_TRUE(f.PutC('y'));
    for (int i = 101; i < 200; ++i)
        ASSERT_EQ(f.GetBuffer(false)[i], 0) << i;
}

TEST(RasterMemFile, ReadCountsWholeItems)
{
    uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    CRasterMemFile f(data, 10);
    uint8_t out[12] = {};
    // Three items of 4 bytes ask for 12 of the 10 left: 2 whole items count, yet all 10 bytes are
    // copied and the position reaches 10.
    EXPECT_EQ(f.Read(out, 4, 3), 2u);
    EXPECT_EQ(f.Tell(), 10);
    EXPECT_EQ(out[9], 9);
    EXPECT_EQ(f.Read(out, 1, 1), 0u);
    // A null destination reads nothing.
    EXPECT_EQ(f.Read(nullptr, 1, 1), 0u);
}

TEST(RasterMemFile, HugeItemCountsNeverWrap)
{
    CRasterMemFile f;
    ASSERT_TRUE(f.Open());
    uint8_t b[4] = {};
    // 0x10000 × 0x10001 overflows 32 bits: refused, nothing changes.
    EXPECT_EQ(f.Write(b, 0x10000, 0x10001), 0u);
    EXPECT_EQ(f.Size(), 0);
    // A 4-byte write at INT32_MAX - 1 would end past the largest position and is refused; so is a
    // PutC at INT32_MAX.
    ASSERT_TRUE(f.Seek(INT32_MAX - 1, SEEK_SET));
    EXPECT_EQ(f.Write(b, 1, 4), 0u);
    ASSERT_TRUE(f.Seek(INT32_MAX, SEEK_SET));
    EXPECT_FALSE(f.PutC(1));
    EXPECT_EQ(f.Size(), 0);
    // The refused writes allocated nothing: size 0 and capacity still 1.
    EXPECT_EQ(f.Capacity(), 1u);
}

TEST(RasterMemFile, CallersBufferIsNeverResizedInPlace)
{
    // Not a malloc block: growing must copy, never realloc it.
    std::array<uint8_t, 8> caller{1, 2, 3, 4, 5, 6, 7, 8};
    CRasterMemFile f(caller.data(), 8);
    // Open fails because the stream already holds the caller's bytes.
    EXPECT_FALSE(f.Open());
    EXPECT_EQ(f.GetC(), 1);
    ASSERT_TRUE(f.Seek(0, SEEK_END));
    uint8_t more[4] = {9, 10, 11, 12};
    // Growing past 8 bytes copies into a new block; the caller's array keeps its values.
    EXPECT_EQ(f.Write(more, 1, 4), 4u);
    EXPECT_EQ(f.Size(), 12);
    const uint8_t* buf = f.GetBuffer(false);
    EXPECT_NE(buf, caller.data());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(buf[i], i + 1);
    EXPECT_EQ(caller[7], 8);
}

TEST(RasterMemFile, DetachHandsTheBlockOver)
{
    uint8_t* kept;
    {
        CRasterMemFile f;
        ASSERT_TRUE(f.Open());
        f.Write("hello", 1, 5);
        // With true the block is detached: the stream forgets it and the caller frees it with
        // free.
        kept = f.GetBuffer(true);
    }
    EXPECT_EQ(std::memcmp(kept, "hello", 5), 0);
    std::free(kept);
    {
        CRasterMemFile f;
        ASSERT_TRUE(f.Open());
        f.Write("x", 1, 1);
        f.GetBuffer(false); // the stream frees it (the leak checker would see otherwise)
    }
}

TEST(RasterMemFile, KeepingACallersBlockNeverFreesIt)
{
    // Reading a caller's (non-malloc) block in place and asking for it without detach leaves it the caller's.
    std::array<uint8_t, 4> caller{1, 2, 3, 4};
    {
        CRasterMemFile f(caller.data(), 4);
        // When nothing grew, the pointer handed back is the caller's own array.
        EXPECT_EQ(f.GetBuffer(false), caller.data());
    }
    EXPECT_EQ(caller[3], 4);
}

TEST(RasterMemFile, MoveLeavesOneOwner)
{
    CRasterMemFile a;
    ASSERT_TRUE(a.Open());
    a.Write("abc", 1, 3);
    CRasterMemFile b(std::move(a));
    // The moved-from streams answer -1 like unopened ones; the new owner keeps the 3 bytes.
    EXPECT_EQ(a.Size(), -1);
    EXPECT_EQ(b.Size(), 3);
    CRasterMemFile c;
    c = std::move(b);
    EXPECT_EQ(c.Size(), 3);
    EXPECT_EQ(b.Tell(), -1);
}

// A random sequence of operations checked against a plain model of bytes and a position.
TEST(RasterMemFile, MatchesModelOverRandomOperations)
{
    // A fixed seed makes each run repeat the same sequence.
    std::mt19937 rng(1234);
    CRasterMemFile f;
    ASSERT_TRUE(f.Open());
    std::vector<uint8_t> model;
    int64_t pos = 0;
    for (int step = 0; step < 5000; ++step) {
        int op = static_cast<int>(rng() % 5);
        if (op == 0) {
            uint32_t n = rng() % 300;
            std::vector<uint8_t> data(n);
            for (auto& d : data)
                d = static_cast<uint8_t>(rng());
            uint32_t wrote = f.Write(data.data(), 1, n);
            if (n == 0) {
                EXPECT_EQ(wrote, 0u);
                continue;
            }
            ASSERT_EQ(wrote, n);
            if (model.size() < static_cast<size_t>(pos + n))
                model.resize(pos + n, 0);
            std::memcpy(model.data() + pos, data.data(), n);
            pos += n;
        } else if (op == 1) {
            uint8_t c = static_cast<uint8_t>(rng());
            ASSERT_TRUE(f.PutC(c));
            if (model.size() < static_cast<size_t>(pos + 1))
                model.resize(pos + 1, 0);
            model[pos++] = c;
        } else if (op == 2) {
            int origin = static_cast<int>(rng() % 3);
            // Offsets range from -150 to 249, so seeks land before the start, inside and past the
            // end.
            int32_t off = static_cast<int32_t>(rng() % 400) - 150;
            int64_t base = origin == 0 ? 0 : origin == 1 ? pos : static_cast<int64_t>(model.size());
            // A seek succeeds whenever the target is not negative, even past the end.
            ASSERT_EQ(f.Seek(off, origin), base + off >= 0);
            if (base + off >= 0)
                pos = base + off;
        } else if (op == 3) {
            uint32_t size = 1 + rng() % 4, count = rng() % 50;
            // One byte more keeps the buffer non-empty when the count is 0.
            std::vector<uint8_t> out(size * count + 1);
            uint32_t got = f.Read(out.data(), size, count);
            int64_t left = std::max<int64_t>(0, static_cast<int64_t>(model.size()) - pos);
            // Bytes copied are what is left, up to size × count; the count returned is whole items
            // only, while the position moves by every byte copied.
            int64_t n = std::min<int64_t>(left, static_cast<int64_t>(size) * count);
            ASSERT_EQ(got, static_cast<uint32_t>(n / size));
            // With nothing copied the model is read at 0, so no pointer past its end is formed
            // when the position lies beyond the data.
            ASSERT_EQ(std::memcmp(out.data(), model.data() + (n ? pos : 0), static_cast<size_t>(n)), 0);
            pos += n;
        } else {
            // GetC returns -1 at or past the end without moving.
            int c = f.GetC();
            if (pos >= static_cast<int64_t>(model.size())) {
                ASSERT_EQ(c, -1);
            } else {
                ASSERT_EQ(c, model[pos]);
                ++pos;
            }
        }
        // Position, size and end-of-file state must match the model after every operation.
        ASSERT_EQ(f.Tell(), pos);
        ASSERT_EQ(f.Size(), static_cast<int32_t>(model.size()));
        ASSERT_EQ(f.Eof(), pos >= static_cast<int64_t>(model.size()));
    }
    ASSERT_EQ(std::memcmp(f.GetBuffer(false), model.data(), model.size()), 0);
}

TEST(RasterIOFile, FixedAnswersWithoutHandle)
{
    // With no handle, Tell gives 0 where the memory stream gives -1; the other answers match the
    // unopened memory stream.
    CRasterIOFile f;
    uint8_t b[2] = {};
    EXPECT_EQ(f.Tell(), 0);
    EXPECT_EQ(f.Size(), -1);
    EXPECT_EQ(f.Error(), -1);
    EXPECT_TRUE(f.Eof());
    EXPECT_FALSE(f.Flush());
    EXPECT_FALSE(f.Seek(0, SEEK_SET));
    EXPECT_EQ(f.Read(b, 1, 2), 0u);
    EXPECT_EQ(f.Write(b, 1, 2), 0u);
    EXPECT_FALSE(f.PutC(1));
    EXPECT_EQ(f.GetC(), -1);
    EXPECT_TRUE(f.Close());
}

TEST(RasterIOFile, CallersHandleStaysOpen)
{
    FILE* fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    {
        CRasterIOFile f(fp);
        // Open fails while the stream already holds a handle.
        EXPECT_FALSE(f.Open("/nonexistent", "rb"));
        EXPECT_EQ(f.Write("abcdef", 1, 6), 6u);
        ASSERT_TRUE(f.Seek(2, SEEK_SET));
        EXPECT_EQ(f.Size(), 6);
        EXPECT_EQ(f.Tell(), 2);
        EXPECT_EQ(f.GetC(), 'c');
        EXPECT_TRUE(f.PutC('Z'));
        EXPECT_TRUE(f.Close()); // no duty: nothing closed
    }
    // The caller's handle still works after the wrapper is gone, and shows the byte PutC
    // overwrote.
    EXPECT_EQ(std::fseek(fp, 0, SEEK_SET), 0);
    char back[7] = {};
    EXPECT_EQ(std::fread(back, 1, 6, fp), 6u);
    EXPECT_STREQ(back, "abcZef");
    std::fclose(fp);
}

TEST(RasterIOFile, OwnHandleIsClosed)
{
    std::string path = testing::TempDir() + "raster_iofile.bin";
    CRasterIOFile f;
    ASSERT_TRUE(f.Open(path.c_str(), "wb"));
    // A second Open fails while the first handle is held.
    EXPECT_FALSE(f.Open(path.c_str(), "wb"));
    EXPECT_EQ(f.Write("xyz", 1, 3), 3u);
    EXPECT_TRUE(f.Close());
    // Close shuts the handle the stream opened and clears it.
    EXPECT_EQ(f.GetHandle(), nullptr);
    CRasterIOFile g;
    ASSERT_TRUE(g.Open(path.c_str(), "rb"));
    EXPECT_EQ(g.Size(), 3);
    // The move hands the handle over, so h reads from the start while g has none.
    CRasterIOFile h(std::move(g));
    EXPECT_EQ(g.GetHandle(), nullptr);
    EXPECT_EQ(h.GetC(), 'x');
    std::remove(path.c_str());
}
