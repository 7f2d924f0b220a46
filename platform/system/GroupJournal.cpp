// A group's journal: its bytes written field by field and read back with every length checked.
#include "platform/system/GroupJournal.h"

#include "platform/system/FileLayer.h"
#include "platform/system/Paths.h"
#include "platform/system/SafeWrite.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Every encoded journal begins with these four bytes, and DecodeGroupJournal refuses any buffer
// that does not.
constexpr char kMagic[4] = {'Z', 'R', 'G', 'J'};
// ReadGroupJournal stops reading once it holds more than this many bytes (1 MiB) and refuses the
// file, so a large file costs at most this much plus one read block.
constexpr size_t kMaxJournalBytes = 1u << 20;
const char* const kJournalTail = ".journal";

// Writes least significant byte first: 0x01020304 becomes the bytes 04 03 02 01, which
// CReader::Number reads back in the same order.
void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The length goes first as four bytes, then the raw bytes with no terminator; the reading side
// refuses lengths above kJournalMaxName.
void PutName(std::string& out, const std::string& name)
{
    PutU32(out, static_cast<uint32_t>(name.size()));
    out += name;
}

// Reads from a span of bytes; every read fails once one runs past the end.
class CReader {
public:
    CReader(const unsigned char* data, size_t size) : m_p(data), m_nLeft(size) {}
    // Failure is sticky: after one short read every later Take, Number and Name fails too, so a
    // caller may read a whole entry and check OK() once.
    bool Take(void* to, size_t n)
    {
        if (!m_bOK || n > m_nLeft)
            return m_bOK = false;
        std::memcpy(to, m_p, n);
        m_p += n;
        m_nLeft -= n;
        return true;
    }
    // Only widths up to 8 fit the buffer; on failure the result is 0.
    uint64_t Number(int bytes)
    {
        unsigned char b[8] = {};
        if (!Take(b, static_cast<size_t>(bytes)))
            return 0;
        uint64_t v = 0;
        // Rebuilds a little-endian value from the last byte down: bytes 04 03 02 01 give
        // 0x01020304.
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | b[i];
        return v;
    }
    bool Name(std::string* name)
    {
        // The length is checked against the cap and against the bytes left before anything is
        // copied, so a damaged length fails without a large allocation.
        const uint64_t length = Number(4);
        if (!m_bOK || length > kJournalMaxName || length > m_nLeft)
            return m_bOK = false;
        name->assign(reinterpret_cast<const char*>(m_p), static_cast<size_t>(length));
        m_p += length;
        m_nLeft -= static_cast<size_t>(length);
        return true;
    }
    bool OK() const { return m_bOK; }
    size_t Left() const { return m_nLeft; }

private:
    const unsigned char* m_p;
    size_t m_nLeft;
    bool m_bOK = true;
};

// Compares letter by letter with case folded, after the lengths match; "maps" and "MAPS" both
// match "Maps".
bool SameLetters(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A file name alone: no folder, no "." or "..".
bool PlainName(const std::string& name)
{
    // An embedded NUL is refused as well, since std::string can hold one that c_str() would cut
    // short.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The folder part of a target: none, the Maps folder below, or the data folder above.
bool KnownStep(const std::string& step)
{
    return step.empty() || step == ".." || SameLetters(step, "Maps");
}

// A name beside the target, one of its temporaries of a writer's own shape ("<target>.~<process>-<number>.tmp").
bool BesideTarget(const std::string& name, const std::string& target)
{
    // An empty name is allowed: an empty temporary marks a removal, an empty old name means there
    // was no old file.
    if (name.empty())
        return true;
    const std::string base = BaseName(target);
    // The search for '-' starts past "<base>.~", so the dash has to fall in the part after the
    // target's own name.
    return PlainName(name) && IsTemporaryOf(name, base) && name.find('-', base.size() + 2) != std::string::npos;
}

// Splits at the first slash only, so "Maps/Quay.bmp" gives step "Maps" and name "Quay.bmp", while
// "a/b/c" leaves "b/c", which PlainName refuses.
bool WellNamed(const SGroupJournal::Entry& e)
{
    const size_t slash = e.target.find('/');
    const std::string step = slash == std::string::npos ? std::string() : e.target.substr(0, slash);
    const std::string name = slash == std::string::npos ? e.target : e.target.substr(slash + 1);
    if (!KnownStep(step) || !PlainName(name))
        return false;
    // One file cannot serve as both the new version and the kept old one.
    if (!e.temporary.empty() && e.temporary == e.old)
        return false;
    return BesideTarget(e.temporary, e.target) && BesideTarget(e.old, e.target);
}

SFileVersion Other(const std::string& why)
{
    SFileVersion v;
    v.kind = SFileVersion::EKind::Other;
    v.why = why;
    return v;
}

// A version no file has: what an earlier recovery gave a path that was no plain file.
bool NoFileVersion(uint64_t size, uint64_t hash)
{
    return size == kNoFileSize && hash == 0;
}

bool Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

// A nonzero seed carries on from an earlier result, so hashing a file block by block gives the
// same value as hashing it in one call.
uint64_t Fingerprint(const void* data, size_t size, uint64_t seed)
{
    // FNV-1a, 64 bits.
    uint64_t h = seed ? seed : 14695981039346656037ull;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// The size and hash are written even when the result is false; a path that is missing or not a
// plain file leaves both at 0.
bool FingerprintFile(const std::string& path, uint64_t* size, uint64_t* hash)
{
    const SFileVersion v = ProbeFile(path, true);
    *size = v.size;
    *hash = v.hash;
    return v.kind == SFileVersion::EKind::Plain;
}

// lstat is used first so a link is seen as a link; an empty path, or one that fails with ENOENT,
// comes back as Missing, and any other error comes back as Other.
SFileVersion ProbeFile(const std::string& path, bool follow)
{
    SFileVersion v;
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        if (!path.empty() && errno != ENOENT)
            return Other(std::string("cannot be looked at: ") + std::strerror(errno));
        return v;
    }
    if (S_ISLNK(st.st_mode)) {
        if (!follow)
            return Other("is a symbolic link");
        if (::stat(path.c_str(), &st) != 0)
            return Other("is a symbolic link that leads nowhere");
    }
    if (!S_ISREG(st.st_mode))
        return Other(S_ISDIR(st.st_mode) ? "is a folder" : "is not a plain file");
    const int fd = FileLayer().OpenRead(path, follow);
    if (fd < 0)
        return Other(std::string("cannot be read: ") + std::strerror(errno));
    // What was opened, not what the name showed a moment before.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Other("is not a plain file");
    }
    // A 64 KiB block on the stack, read repeatedly until end of file.
    char block[65536];
    uint64_t h = Fingerprint(nullptr, 0), total = 0;
    ssize_t got = 0;
    // The loop goes on after EINTR and stops at end of file (0) or at any other error.
    while ((got = ::read(fd, block, sizeof block)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) {
            h = Fingerprint(block, static_cast<size_t>(got), h);
            total += static_cast<uint64_t>(got);
        }
    // errno is saved before close(), which may change it.
    const int why = errno;
    ::close(fd);
    if (got < 0)
        return Other(std::string("cannot be read: ") + std::strerror(why));
    v.kind = SFileVersion::EKind::Plain;
    v.size = total;
    v.hash = h;
    return v;
}

// A target without a leading "../" is always accepted; "../<name>" only when the folder's last
// component is Maps in any case, after trailing slashes are stripped ("/data/Maps/" counts as
// "/data/Maps").
bool TargetWithinGroup(const std::string& folder, const std::string& target)
{
    if (target.compare(0, 3, "../") != 0)
        return true;
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    return SameLetters(BaseName(f), "Maps");
}

std::vector<std::string> GroupFolders(const std::string& folder)
{
    // Listed in this order: the folder, its Maps folder, then the parent folder, which is added
    // only when the folder itself is a Maps folder.
    std::vector<std::string> folders{folder, ResolvePathCase(JoinPath(folder, "Maps"))};
    const std::string here = NormalPath(folder);
    if (FileNameKey(BaseName(here)) == FileNameKey("Maps"))
        folders.push_back(FolderOf(here));
    return folders;
}

// Lexical only, so links are not resolved: "data/Maps/." becomes "<cwd>/data/Maps" once the
// trailing slash is dropped; a lone "/" stays as it is.
std::string NormalPath(const std::string& path)
{
    std::error_code ec;
    std::string normal = std::filesystem::absolute(path.empty() ? "." : path, ec).lexically_normal().generic_string();
    // "folder/." is "folder/": the folder's own name last.
    if (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

bool JournalFitsItsSave(const std::string& folder, const std::string& name, const SGroupJournal& journal,
                        std::string* why)
{
    // The saved file is whatever precedes the last ".~": "Quay.zra.~12-3.journal" gives
    // "Quay.zra".
    const size_t mark = name.rfind(".~");
    const std::string file = mark == std::string::npos ? std::string() : name.substr(0, mark);
    if (!PlainName(file) || journal.entries.empty()) {
        *why = "the note is not named after the file it saves";
        return false;
    }
    // The file the note is named after is put in place last.
    const SGroupJournal::Entry& own = journal.entries.back();
    const bool fromMaps = own.target == "../" + file;
    if ((own.target != file && !fromMaps) || !TargetWithinGroup(folder, own.target) || own.temporary.empty()) {
        *why = "the note does not save " + file + " last, as a save of it does";
        return false;
    }
    // Drops the last four characters: "Quay.zra" gives stem "Quay" and picture "Quay.bmp"; a name
    // shorter than four is used whole.
    const std::string stem = file.size() >= 4 ? file.substr(0, file.size() - 4) : file;
    const bool areaMap = file.size() > 4 && SameLetters(file.substr(file.size() - 4), ".zra");
    const std::string picture = stem + ".bmp";
    // What each other entry may be, each at most once: the two lists, or the picture.
    bool lists = false, seen[3] = {false, false, false};
    for (size_t i = 0; i + 1 < journal.entries.size(); ++i) {
        const SGroupJournal::Entry& e = journal.entries[i];
        const size_t slash = e.target.find('/');
        const std::string step = slash == std::string::npos ? std::string() : e.target.substr(0, slash);
        const std::string base = slash == std::string::npos ? e.target : e.target.substr(slash + 1);
        int kind = -1;
        // A list counts only when the note is not in the Maps folder and the target sits in the
        // same folder; the picture counts only for a ".zra" file and only when it is put in place
        // rather than removed.
        if (!fromMaps && step.empty() && !SameFileName(base, file))
            kind = SameFileName(base, stem + ".csv") ? 0 : SameFileName(base, stem + " Scores.csv") ? 1 : -1;
        else if (areaMap && (fromMaps ? step.empty() : SameLetters(step, "Maps")) && SameFileName(base, picture) &&
                 !e.temporary.empty())
            kind = 2;
        // Refuses an unknown file, a second copy of one kind, and any mix of lists with the
        // picture, in either order.
        if (kind < 0 || seen[kind] || (kind == 2 ? lists : seen[2])) {
            *why = "the note names " + e.target + ", which a save of " + file + " does not write";
            return false;
        }
        seen[kind] = true;
        lists = lists || kind < 2;
    }
    return true;
}

// Version 1 leaves out the old file's size and hash; the trailing fingerprint covers every byte
// written before it.
std::string EncodeGroupJournal(const SGroupJournal& journal, uint32_t version)
{
    std::string out(kMagic, sizeof kMagic);
    PutU32(out, version);
    PutU32(out, static_cast<uint32_t>(journal.entries.size()));
    for (const SGroupJournal::Entry& e : journal.entries) {
        PutName(out, e.target);
        PutName(out, e.temporary);
        PutName(out, e.old);
        PutU64(out, e.size);
        PutU64(out, e.hash);
        if (version >= 2) {
            PutU64(out, e.oldSize);
            PutU64(out, e.oldHash);
        }
    }
    PutU64(out, Fingerprint(out.data(), out.size()));
    return out;
}

// The output is cleared first, so it is left empty on any failure.
bool DecodeGroupJournal(const void* data, size_t size, SGroupJournal* journal, std::string* error)
{
    journal->entries.clear();
    // The smallest possible buffer is 20 bytes: magic, version, count and the trailing
    // fingerprint.
    if (size < 4 + 4 + 4 + 8)
        return Fail(error, "the note is cut short");
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    CReader tail(bytes + size - 8, 8);
    // The fingerprint is checked before any field is parsed, so any altered byte is reported as
    // damage.
    if (tail.Number(8) != Fingerprint(bytes, size - 8))
        return Fail(error, "the note is damaged");
    CReader in(bytes, size - 8);
    char magic[4] = {};
    in.Take(magic, sizeof magic);
    if (std::memcmp(magic, kMagic, sizeof magic) != 0)
        return Fail(error, "the note is not a save's");
    const uint64_t version = in.Number(4);
    if (version != 1 && version != kJournalVersion)
        return Fail(error, "the note is of another version");
    const uint64_t count = in.Number(4);
    // A note with no entries is refused, just as one with too many is.
    if (count == 0 || count > kJournalMaxEntries)
        return Fail(error, "the note names no files, or too many");
    SGroupJournal read;
    // The checks in the loop run only while the reader is still good, so a truncated entry is
    // reported as cut short rather than as oddly named.
    for (uint64_t i = 0; i < count && in.OK(); ++i) {
        SGroupJournal::Entry e;
        in.Name(&e.target);
        in.Name(&e.temporary);
        in.Name(&e.old);
        e.size = in.Number(8);
        e.hash = in.Number(8);
        if (version >= 2) {
            e.oldSize = in.Number(8);
            e.oldHash = in.Number(8);
        } else {
            // A version 1 note keeps oldSize and oldHash at 0 and marks them unknown.
            e.oldKnown = false;
        }
        if (in.OK() && !WellNamed(e))
            return Fail(error, "the note names a file oddly");
        if (in.OK() && (NoFileVersion(e.size, e.hash) || NoFileVersion(e.oldSize, e.oldHash)))
            return Fail(error, "the note is damaged");
        read.entries.push_back(std::move(e));
    }
    // Bytes left over between the last entry and the fingerprint count as a cut-short note too.
    if (!in.OK() || in.Left() != 0)
        return Fail(error, "the note is cut short");
    *journal = std::move(read);
    return true;
}

// For "Quay.zra.~123-4.journal" the token is "123-4" and pid becomes 123; digits are required on
// both sides of the first dash, and any later dash fails the digit test.
bool IsJournalName(const std::string& name, long* pid)
{
    const size_t tail = std::strlen(kJournalTail);
    const size_t mark = name.rfind(".~");
    // A ".~" at position 0 is refused, so the name has to have a part before it.
    if (mark == std::string::npos || mark == 0 || name.size() <= tail ||
        name.compare(name.size() - tail, tail, kJournalTail) != 0)
        return false;
    const std::string token = name.substr(mark + 2, name.size() - tail - mark - 2);
    const size_t dash = token.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == token.size() || token.size() > 21)
        return false;
    for (size_t i = 0; i < token.size(); ++i)
        if (i != dash && !std::isdigit(static_cast<unsigned char>(token[i])))
            return false;
    if (pid)
        *pid = std::strtol(token.substr(0, dash).c_str(), nullptr, 10);
    return true;
}

bool ReadGroupJournal(const std::string& path, SGroupJournal* journal, std::string* error)
{
    FILE* in = OpenFile(path, "rb");
    if (!in) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    std::string bytes;
    char block[65536];
    size_t got = 0;
    // Checking the size before each read stops the loop as soon as the limit is passed, instead of
    // reading the whole file.
    while (bytes.size() <= kMaxJournalBytes && (got = std::fread(block, 1, sizeof block, in)) > 0)
        bytes.append(block, got);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed)
        return Fail(error, "the note cannot be read");
    if (bytes.size() > kMaxJournalBytes)
        return Fail(error, "the note is too long");
    return DecodeGroupJournal(bytes.data(), bytes.size(), journal, error);
}

// An unreadable journal makes the result false, but the remaining journals are still read.
bool NamesHeldByJournals(const std::string& folder, std::set<std::string>* names)
{
    bool allRead = true;
    for (const std::string& name : FileLayer().ListFolder(folder)) {
        if (!IsJournalName(name))
            continue;
        SGroupJournal journal;
        if (!ReadGroupJournal(JoinPath(folder, name), &journal, nullptr)) {
            allRead = false;
            continue;
        }
        // Only targets in this folder count here: a temporary or old name sits beside its target,
        // so names for "Maps/…" or "../…" targets belong to another folder.
        for (const SGroupJournal::Entry& e : journal.entries)
            if (e.target.find('/') == std::string::npos) {
                names->insert(e.temporary);
                names->insert(e.old);
            }
    }
    // Removals and entries without an old file add empty names, which are dropped here.
    names->erase(std::string());
    return allRead;
}

} // namespace platform
