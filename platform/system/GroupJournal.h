// The note a group of file changes leaves beside its files while it puts them in place: what each target becomes,
// where its new file and its old one wait, so that a crash half-way can be finished or undone the next time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace platform {

struct SGroupJournal {
    struct Entry {
        std::string target;    // relative to the journal's folder ("Maps/Quay.bmp", "../Quay.zra")
        std::string temporary; // the new file, a name beside the target; empty: the target is removed
        std::string old;       // the old file kept beside the target; empty: there was none
        uint64_t size = 0;     // the new file's length and fingerprint
        uint64_t hash = 0;
        uint64_t oldSize = 0; // the old file's (the file removed, for a removal), when there was one
        uint64_t oldHash = 0;
        bool oldKnown = true; // false in a note of the first version, which did not keep them
    };
    std::vector<Entry> entries;
};

// At most this many files in one group, and this many bytes in one name.
constexpr size_t kJournalMaxEntries = 64;
constexpr size_t kJournalMaxName = 4096;
// The version written; the first one (without the old files' fingerprints) is still read.
constexpr uint32_t kJournalVersion = 2;

// The bytes of a journal: "ZRGJ", the version, the entries, a fingerprint of all that.
std::string EncodeGroupJournal(const SGroupJournal& journal, uint32_t version = kJournalVersion);
// Reads a journal's bytes; false with the reason when they are cut short, damaged or name files oddly. A target is
// a plain name in the journal's folder, or one step between a data folder and its Maps folder ("Maps/<name>",
// "../<name>"); a temporary or old file is a temporary of its target ("<target>.~<process>-<number>.tmp") beside it.
// A version of no file (kNoFileSize with a fingerprint of 0, which earlier recoveries gave whatever was no plain file)
// is damage.
bool DecodeGroupJournal(const void* data, size_t size, SGroupJournal* journal, std::string* error);
constexpr uint64_t kNoFileSize = ~0ull;
// Whether a journal in `folder` may reach `target` (an entry's): "../<name>" only from a Maps folder.
bool TargetWithinGroup(const std::string& folder, const std::string& target);
// The folders a group with a journal in `folder` may span: `folder` itself, its Maps folder, and the data folder
// above it when it is a Maps folder.
std::vector<std::string> GroupFolders(const std::string& folder);
// `path` made absolute and lexically normal ("." for an empty one), as journals' paths are compared.
std::string NormalPath(const std::string& path);
// Whether the journal `name` ("<file>.~<process>-<number>.journal") found in `folder` names only the files of the save
// of <file>: that file last, put in place, with either a scenario's lists beside it ("<stem>.csv" and
// "<stem> Scores.csv", <file> without its last four characters, each put in place or removed) or an area map's
// picture in its Maps folder ("Maps/<title>.bmp", <file> without ".zra", put in place); seen from the Maps folder,
// "../<file>" and "<title>.bmp". False with the reason.
bool JournalFitsItsSave(const std::string& folder, const std::string& name, const SGroupJournal& journal,
                        std::string* why);

// The fingerprint of some bytes, and of a whole file (false when it is no plain file that can be read).
uint64_t Fingerprint(const void* data, size_t size, uint64_t seed = 0);
bool FingerprintFile(const std::string& path, uint64_t* size, uint64_t* hash);

// A path as a save or a recovery finds it: nothing there, a plain file read whole (its length and fingerprint), or
// something else (a folder, a device, a link that is not followed or leads to no plain file, a file that cannot be
// read), which has no version.
struct SFileVersion {
    enum class EKind { Missing, Plain, Other };
    EKind kind = EKind::Missing;
    uint64_t size = 0, hash = 0;
    std::string why; // Other: what is there instead ("is a folder", "cannot be read: Permission denied")
    bool Holds(uint64_t s, uint64_t h) const { return kind == EKind::Plain && size == s && hash == h; }
};
// Reads through the file layer (FileLayer().OpenRead); a symbolic link is followed only when `follow` says so.
SFileVersion ProbeFile(const std::string& path, bool follow);

// "<name>.~<process>-<number>.journal": a journal's file name, with the process that wrote it.
bool IsJournalName(const std::string& name, long* pid = nullptr);
// Reads the journal file at `path`; false with the reason.
bool ReadGroupJournal(const std::string& path, SGroupJournal* journal, std::string* error);

// The names (without folders) of the files the journals in `folder` still need. False when a journal there cannot
// be read: then none of its temporaries may be taken for stale.
bool NamesHeldByJournals(const std::string& folder, std::set<std::string>* names);

} // namespace platform
