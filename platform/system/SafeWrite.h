// Writing a file so that a crash or a power cut leaves the old file or the new one whole, never a torn or
// empty one: a unique temporary beside the target, the file forced to disk, a rename, the folder forced to disk.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// How a write finds its target: in any letter case, reusing an existing file whose name differs only in case
// (the data files), or exactly as given (a file another program opens by that very name).
enum class TargetName { AnyCase, Exact };

// One write of one target. Open removes the stale temporaries of earlier writes of the same target, then
// makes a new one ("<target>.~<process>-<number>.tmp"); the caller writes into File(); Commit puts it in place.
// A write that is not committed removes its temporary and leaves the target as it was.
class CSafeFile {
public:
    explicit CSafeFile(std::string target, TargetName name = TargetName::AnyCase);
    ~CSafeFile();
    CSafeFile(const CSafeFile&) = delete;
    CSafeFile& operator=(const CSafeFile&) = delete;

    bool Open();
    FILE* File() const { return m_pFile; }
    bool Write(const void* data, size_t size);
    // Flush, force to disk, close: the temporary holds the whole new file, the target is not touched yet.
    bool Finish();
    // Finish when not done yet, rename over the target, force the folder to disk. Once renamed the file is in place:
    // a folder that cannot be forced to disk (one that may be written but not read) fails nothing and is told in
    // Warning().
    bool Commit();
    // Closes and removes the temporary.
    void Abandon();
    // Gives up the temporary unremoved, already finished (a caller that puts it in place later, InstallTemporary).
    std::string Release();

    const std::string& Target() const { return m_strTarget; }
    const std::string& Temporary() const { return m_strTemporary; }
    // Why the last step failed, naming the file ("" when none failed).
    const std::string& Error() const { return m_strError; }
    // Why the folder of a committed file could not be forced to disk, naming the file ("" when it was).
    const std::string& Warning() const { return m_strWarning; }

private:
    bool Fail(const std::string& what);

    std::string m_strTarget;
    std::string m_strTemporary;
    std::string m_strError;
    std::string m_strWarning;
    FILE* m_pFile = nullptr;
    bool m_bFinished = false;
};

// The whole file at once.
bool WriteFileSafely(const std::string& target, const void* data, size_t size, std::string* error = nullptr);
bool WriteFileSafely(const std::string& target, const std::string& bytes, std::string* error = nullptr);
// The whole file at once under exactly the name given; a file whose name differs in letter case is left alone.
// `warning` gets CSafeFile::Warning() ("" when the folder was synced).
bool WriteFileAsNamed(const std::string& target, const std::string& bytes, std::string* error = nullptr,
                      std::string* warning = nullptr);
// A copy of `from` (read whole, streamed) put in place as `to`.
bool CopyFileSafely(const std::string& from, const std::string& to, std::string* error = nullptr);

// The copy in two steps, for a file that may take its name only after another one was written: the copy
// lands in a finished temporary beside `to`; InstallTemporary renames it over `to` and forces the folder (a folder
// that cannot be forced fails nothing: the file is in place; `warning` tells it).
bool PrepareFileCopy(const std::string& from, const std::string& to, std::string* temporary,
                     std::string* error = nullptr);
bool InstallTemporary(const std::string& temporary, const std::string& to, std::string* error = nullptr,
                      std::string* warning = nullptr);
// Renames a finished temporary over `to`, the name as given, without forcing the folder (a caller that puts several
// files in place and forces their folders once).
bool RenameTemporary(const std::string& temporary, const std::string& to);
// Gives the file at `target` a second name, a temporary beside it that keeps the old file while a change may still
// be undone: a link, or a synced copy where the file system has none. A symbolic link is kept as a copy of the file it
// leads to (what the target gives a reader): the temporary is always a plain file. The folder's entry is not forced
// to disk.
bool KeepAside(const std::string& target, std::string* aside, std::string* error = nullptr);
// Removes a temporary that will not be put in place (errno kept).
void DiscardTemporary(const std::string& temporary);

// Forces a folder's entries onto the disk (after a rename or removal made outside these helpers).
bool SyncFolder(const std::string& folder);
// The folder that holds `path` ("." for a bare name).
std::string FolderOf(const std::string& path);

// The system's reason that ends an error of these helpers ("No space left on device"); the whole text when it
// has none.
std::string ReasonOf(const std::string& error);
// `what` followed by the reason errno now holds ("Cannot replace x: Permission denied").
std::string WithReason(const std::string& what);

// This process's id, and whether a process of an id is running (a writer whose leftovers are not stale).
long ProcessId();
bool IsProcessRunning(long pid);

// Whether a file named for process `pid` is left over: no writer holds it. A writer holds its temporaries and
// journals with a lock the system drops when the writer ends, whatever process takes its id later; a file system
// without such locks falls back on whether process `pid` runs. This process's own files count as held while
// HoldTemporary holds them.
bool IsLeftover(const std::string& path, long pid);
// As IsLeftover, but a file left over stays claimed (its lock taken, so no writer nor other recovery takes it) while
// `*claim` is open (-1 where no lock could be taken); close it with ReleaseFileLock.
bool ClaimLeftover(const std::string& path, long pid, int* claim);
// How a claim of one copy of a group's journal went: claimed (`*claim` open, or -1 where no lock could be taken),
// held by its writer at work, or gone.
enum class EJournalClaim { Claimed, Held, Gone };
// As ClaimLeftover, but where another recovery holds the journal (a writer's lock is shared, a recovery's exclusive)
// this waits until it lets go, and the journal is then claimed only while it is still there.
EJournalClaim ClaimJournal(const std::string& path, long pid, int* claim);
void HoldTemporary(const std::string& path, bool held);
// A writer's lock on the file at `path`, held while the descriptor returned is open (-1 when none could be taken).
int HoldFileLock(const std::string& path);
void ReleaseFileLock(int lock);

// Removes the temporaries that earlier writes of `target` left beside it: those of processes no longer
// running, of this process when no write of it holds them, and the numbered leftovers of the image
// library's former saves ("<target>.~<n>.tmp"). A temporary a journal of an unfinished group names stays, and all
// stay while a journal in the folder cannot be read. Returns how many were removed.
int RemoveStaleTemporaries(const std::string& target);
// Removes the temporaries "<name>.~<process>-<number>.tmp" in `folder` whose writers have ended (no lock held on them,
// and their process gone or this one without a write that holds them). Those a journal needs stay: every one of a
// writer that left a journal in the folder, in its Maps folder or in the data folder above, or that such a journal
// names, and all while one there cannot be read. Returns how many were removed.
int RemoveDeadWritersTemporaries(const std::string& folder);
// Whether a file name is one of the temporaries of `targetName` (both without folders).
bool IsTemporaryOf(const std::string& name, const std::string& targetName);

} // namespace platform
