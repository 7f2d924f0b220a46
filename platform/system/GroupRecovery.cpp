// Finishing or undoing, whole, a group of file changes that a crash or a power cut cut short, from its journal.
#include "platform/system/FileLayer.h"
#include "platform/system/GroupJournal.h"
#include "platform/system/Paths.h"
#include "platform/system/SafeFileGroup.h"
#include "platform/system/SafeWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

using EKind = SFileVersion::EKind;

bool Exists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

std::string Lexical(const std::string& path)
{
    return std::filesystem::path(path).lexically_normal().generic_string();
}

// One file of the change as it is found now.
struct SFound {
    const SGroupJournal::Entry* entry = nullptr;
    std::string target, temporary, old;
    bool removal = false;
    SFileVersion now;         // the target, a symbolic link followed (a user's link to a shared file)
    SFileVersion fresh, kept; // the new file and the old one under their second names, which are never links
    bool isNew = false;       // the target is the new version (gone, for a removal)
    bool isOld = false;       // the target is the old version (gone when there was none)
    bool newWaits = false;    // the new file waits whole under its temporary name
    bool oldWaits = false;    // the old file waits whole under its second name
    // What this recovery did to it.
    bool movedIn = false;  // Finish: the new file took the target's name, or the target was removed
    bool movedOut = false; // Undo: the new file went back to its temporary name
    bool restored = false; // Undo: the old file took its name back

    bool Missing() const { return now.kind == EKind::Missing; }
    bool Done() const { return movedIn || movedOut || restored; }
    // A plain file there that the change did not write: written since.
    bool Foreign() const { return entry->oldKnown && now.kind == EKind::Plain && !isNew && !isOld; }
    bool CanFinish() const
    {
        if (removal)
            return isNew || isOld;
        return isNew || (newWaits && (isOld || Missing()));
    }
    bool CanUndo() const
    {
        if (isOld)
            return true;
        if (removal || Missing())
            return Missing() && oldWaits;
        // The new file goes back to its temporary name, never over something else there.
        const bool way = fresh.kind == EKind::Missing || newWaits;
        return isNew && way && (old.empty() || oldWaits);
    }
};

SFound Look(const std::string& folder, const SGroupJournal::Entry& e)
{
    SFound f;
    f.entry = &e;
    f.target = Lexical(JoinPath(folder, e.target));
    const std::string beside = FolderOf(f.target);
    f.temporary = e.temporary.empty() ? std::string() : JoinPath(beside, e.temporary);
    f.old = e.old.empty() ? std::string() : JoinPath(beside, e.old);
    f.removal = e.temporary.empty();
    f.now = ProbeFile(f.target, true);
    f.fresh = ProbeFile(f.temporary, false);
    f.kept = ProbeFile(f.old, false);
    f.newWaits = !f.removal && f.fresh.Holds(e.size, e.hash);
    // A note of the first version kept no fingerprint of the old file: its copy is taken as it is.
    f.oldWaits = !e.old.empty() && (e.oldKnown ? f.kept.Holds(e.oldSize, e.oldHash) : f.kept.kind == EKind::Plain);
    f.isNew = f.removal ? f.Missing() : f.now.Holds(e.size, e.hash);
    f.isOld = e.old.empty() ? f.Missing() : e.oldKnown && f.now.Holds(e.oldSize, e.oldHash);
    return f;
}

std::string Reason(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

std::set<std::string> FoldersOf(const std::vector<SFound>& found)
{
    std::set<std::string> folders;
    for (const SFound& f : found)
        folders.insert(FolderOf(f.target));
    return folders;
}

// Whether the change may be acted on at all, with the reason when not: every file it names is missing or a plain file
// that can be read, and a note of the first version touches only targets that hold its new version or are missing.
bool Usable(const std::vector<SFound>& found, SGroupRecovery* r)
{
    const auto plain = [r](const std::string& path, const SFileVersion& version) {
        if (version.kind != EKind::Other)
            return true;
        r->error = ShownFileName(path) + " " + version.why;
        return false;
    };
    for (const SFound& f : found)
        if (!plain(f.target, f.now) || !plain(f.temporary, f.fresh) || !plain(f.old, f.kept))
            return false;
    for (const SFound& f : found)
        if (!f.entry->oldKnown && !f.Missing() && !f.isNew) {
            r->error = ShownFileName(f.target) + " is not the new version the note records, and the note (of an "
                                                 "earlier version) cannot tell whether it is the old one";
            r->unusable = true;
            return false;
        }
    return true;
}

// Nothing is begun in a folder that cannot be changed.
bool CanChange(const std::vector<SFound>& found, std::string* error)
{
    for (const std::string& folder : FoldersOf(found))
        if (::access(folder.c_str(), W_OK | X_OK) != 0) {
            *error = Reason("Cannot change the files in " + folder);
            return false;
        }
    return true;
}

bool SyncFoldersOf(const std::vector<SFound>& found)
{
    bool ok = true;
    for (const std::string& folder : FoldersOf(found))
        ok = FileLayer().SyncFolder(folder) && ok;
    return ok;
}

// The new and old files the change no longer needs go, only while they hold what the journal recorded; an old file
// stays while its target is missing. Those removed are noted.
void RemoveLeftovers(const std::vector<SFound>& found, SGroupRecovery* r)
{
    for (const SFound& f : found) {
        const SGroupJournal::Entry& e = *f.entry;
        if (!f.temporary.empty() && ProbeFile(f.temporary, false).Holds(e.size, e.hash) &&
            FileLayer().Remove(f.temporary))
            r->removed.push_back(f.temporary);
        if (f.old.empty() || !(f.removal || Exists(f.target)))
            continue;
        const SFileVersion old = ProbeFile(f.old, false);
        if ((e.oldKnown ? old.Holds(e.oldSize, e.oldHash) : old.kind == EKind::Plain) && FileLayer().Remove(f.old))
            r->removed.push_back(f.old);
    }
}

// A step done by Finish is put back as it was found: the new file takes its temporary name again and a target that
// was there takes back its old file (a second link, so that the old file's own name stays as the journal says).
bool PutBackFinished(SFound& f)
{
    IFileLayer& layer = FileLayer();
    if (!f.movedIn)
        return true;
    if (!f.removal && !layer.Rename(f.target, f.temporary))
        return false;
    if (!f.Missing() && !f.old.empty() && !layer.Link(f.old, f.target) && !layer.Rename(f.old, f.target))
        return false;
    f.movedIn = false;
    return true;
}

// A step done by Undo is put back as it was found.
bool PutBackUndone(SFound& f)
{
    IFileLayer& layer = FileLayer();
    if (f.restored && !layer.Rename(f.target, f.old))
        return false;
    f.restored = false;
    if (f.movedOut && !layer.Rename(f.temporary, f.target))
        return false;
    f.movedOut = false;
    return true;
}

// After a failed step: what was done is put back, the folders synced.
bool Fail(std::vector<SFound>& found, const std::string& why, bool (*putBack)(SFound&), std::string* error)
{
    *error = why;
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        putBack(*it);
    SyncFoldersOf(found);
    return false;
}

// Every new file takes its name (a file the change removes goes), then the old files go.
bool Finish(std::vector<SFound>& found, SGroupRecovery* r)
{
    IFileLayer& layer = FileLayer();
    for (SFound& f : found) {
        if (f.isNew)
            continue;
        if (!(f.removal ? layer.Remove(f.target) : layer.Rename(f.temporary, f.target)))
            return Fail(found, Reason((f.removal ? "Cannot remove " : "Cannot replace ") + f.target), PutBackFinished,
                        &r->error);
        f.movedIn = true;
    }
    if (!SyncFoldersOf(found)) {
        r->error = Reason("Cannot sync the folder of " + found.front().target);
        return false;
    }
    RemoveLeftovers(found, r);
    return true;
}

// Every old file takes its name back and a file that had none goes (each new file kept under its temporary name
// until all are back), then the new files go.
bool Undo(std::vector<SFound>& found, SGroupRecovery* r)
{
    IFileLayer& layer = FileLayer();
    for (SFound& f : found) {
        if (f.isOld)
            continue;
        if (!f.removal && !f.Missing()) {
            if (!layer.Rename(f.target, f.temporary))
                return Fail(found, Reason("Cannot put back " + f.target), PutBackUndone, &r->error);
            f.movedOut = true;
        }
        if (!f.old.empty()) {
            if (!layer.Rename(f.old, f.target))
                return Fail(found, Reason("Cannot put back " + f.target), PutBackUndone, &r->error);
            f.restored = true;
        }
    }
    if (!SyncFoldersOf(found)) {
        r->error = Reason("Cannot sync the folder of " + found.front().target);
        return false;
    }
    RemoveLeftovers(found, r);
    return true;
}

// Every copy of the journal goes, the others first; a copy that cannot go is told.
void RemoveJournal(SGroupRecovery* r)
{
    IFileLayer& layer = FileLayer();
    for (size_t i = r->notes.size(); i-- > 0;) {
        const std::string& note = r->notes[i];
        if (!layer.Remove(note) && errno != ENOENT)
            r->noteKept = true;
        layer.SyncFolder(FolderOf(note));
    }
}

// Why neither finishing nor undoing can make the change whole: the file whose old version is lost.
std::string Stuck(const std::vector<SFound>& found)
{
    for (const SFound& f : found)
        if (!f.CanUndo()) {
            if (f.Missing() && !f.newWaits)
                return ShownFileName(f.target) + " is missing, and neither its new version nor its old one is kept";
            if (!f.old.empty() && !f.oldWaits)
                return "the old " + ShownFileName(f.target) + " is no longer there";
            return ShownFileName(f.temporary) + " holds something other than the new " + ShownFileName(f.target);
        }
    return "its files cannot be made whole";
}

// A file written since: the change is over and what was written since stays; what it kept of its files goes. An old
// file kept for a target that is gone is the only copy there is: the user decides.
void Supersede(std::vector<SFound>& found, SGroupRecovery* r)
{
    for (const SFound& f : found)
        if (f.Missing() && !f.removal && f.oldWaits) {
            r->error = ShownFileName(f.target) + " is missing, and its old version is kept as " + ShownFileName(f.old) +
                       ", while another of its files was written since";
            r->stuck = true;
            return;
        }
    if (!CanChange(found, &r->error))
        return;
    for (const SFound& f : found)
        if (f.Foreign())
            r->savedSince.push_back(f.target);
    RemoveLeftovers(found, r);
    RemoveJournal(r);
    r->outcome = SGroupRecovery::EOutcome::Superseded;
}

void Recover(const std::string& folder, const std::string& name, const SGroupJournal& journal, SGroupRecovery* r)
{
    if (!JournalFitsItsSave(folder, name, journal, &r->error)) {
        r->unusable = true;
        return;
    }
    std::vector<SFound> found;
    for (const SGroupJournal::Entry& e : journal.entries) {
        found.push_back(Look(folder, e));
        r->targets.push_back(found.back().target);
    }
    if (!Usable(found, r))
        return;
    if (std::any_of(found.begin(), found.end(), [](const SFound& f) { return f.Foreign(); }))
        return Supersede(found, r);
    const bool whole = std::all_of(found.begin(), found.end(), [](const SFound& f) { return f.CanFinish(); });
    if (!whole && !std::all_of(found.begin(), found.end(), [](const SFound& f) { return f.CanUndo(); })) {
        r->error = Stuck(found);
        r->stuck = true;
        return;
    }
    const bool done = CanChange(found, &r->error) && (whole ? Finish(found, r) : Undo(found, r));
    for (const SFound& f : found)
        if (f.Done())
            r->changed.push_back(f.target);
    if (!done)
        return;
    RemoveJournal(r);
    r->outcome = whole ? SGroupRecovery::EOutcome::Finished : SGroupRecovery::EOutcome::Undone;
}

// A journal's own temporary ("<journal>.~<process>-<number>.tmp"), left by a writer killed while writing it.
bool IsJournalTemporary(const std::string& name)
{
    const size_t mark = name.rfind(".journal.~");
    if (mark == std::string::npos)
        return false;
    const std::string journal = name.substr(0, mark + 8);
    return IsJournalName(journal) && IsTemporaryOf(name, journal);
}

long WriterOf(const std::string& name)
{
    const size_t mark = name.rfind(".~");
    return std::strtol(name.c_str() + mark + 2, nullptr, 10);
}

// The copies of a journal: the same name in each folder its entries reach, in the one order every recovery claims
// them in (so that two recoveries never wait for each other in a circle).
std::vector<std::string> CopiesOf(const std::string& folder, const std::string& name, const SGroupJournal& journal)
{
    std::vector<std::string> copies{JoinPath(folder, name)};
    for (const SGroupJournal::Entry& e : journal.entries) {
        const std::string copy = JoinPath(FolderOf(Lexical(JoinPath(folder, e.target))), name);
        if (std::none_of(copies.begin(), copies.end(),
                         [&](const auto& c) { return NormalPath(c) == NormalPath(copy); }))
            copies.push_back(copy);
    }
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return NormalPath(a) < NormalPath(b); });
    return copies;
}

// For a journal that cannot be read: the files of its name in the folders a change may span with it (its Maps folder,
// or the data folder above a Maps folder), in the same order.
std::vector<std::string> NamesakesOf(const std::string& folder, const std::string& name)
{
    std::vector<std::string> copies{JoinPath(folder, name)};
    const std::vector<std::string> folders = GroupFolders(folder);
    for (size_t i = 1; i < folders.size(); ++i)
        if (const std::string other = JoinPath(folders[i], name); Exists(other))
            copies.push_back(other);
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return NormalPath(a) < NormalPath(b); });
    return copies;
}

// The entries of a journal in `folder`, their targets as full paths: two copies of one journal give the same.
std::vector<SGroupJournal::Entry> Resolved(const std::string& folder, SGroupJournal journal)
{
    for (SGroupJournal::Entry& e : journal.entries)
        e.target = NormalPath(JoinPath(folder, e.target));
    return journal.entries;
}

bool SameEntries(const std::vector<SGroupJournal::Entry>& a, const std::vector<SGroupJournal::Entry>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.target == y.target && x.temporary == y.temporary && x.old == y.old && x.size == y.size &&
               x.hash == y.hash && x.oldSize == y.oldSize && x.oldHash == y.oldHash && x.oldKnown == y.oldKnown;
    });
}

// Whether every other copy found says what the journal says.
bool CopiesAgree(const std::string& folder, const SGroupJournal& journal, SGroupRecovery* r)
{
    const std::vector<SGroupJournal::Entry> own = Resolved(folder, journal);
    for (size_t i = 1; i < r->notes.size(); ++i) {
        SGroupJournal copy;
        std::string why;
        if (!ReadGroupJournal(r->notes[i], &copy, &why) || !SameEntries(own, Resolved(FolderOf(r->notes[i]), copy))) {
            r->error =
                "its copy " + ShownFileName(r->notes[i]) + " says otherwise" + (why.empty() ? "" : " (" + why + ")");
            r->unusable = true;
            return false;
        }
    }
    return true;
}

enum class ENote { Recovered, Held, Gone };

// Recovers the journal `name` in `folder` once every copy of it is claimed: Held while its writer is at work (or
// another program's recovery cannot be asked), Gone when another recovery ended it first.
ENote RecoverNote(const std::string& folder, const std::string& name, long pid, SGroupRecovery* r)
{
    r->journal = JoinPath(folder, name);
    SGroupJournal journal;
    // One that cannot be read names no other copy: those of its name beside it are told with it.
    const std::vector<std::string> copies =
        ReadGroupJournal(r->journal, &journal, nullptr) ? CopiesOf(folder, name, journal) : NamesakesOf(folder, name);
    std::vector<int> claims;
    ENote state = ENote::Recovered;
    for (const std::string& copy : copies) {
        int claim = -1;
        const EJournalClaim c = ClaimJournal(copy, pid, &claim);
        const bool own = NormalPath(copy) == NormalPath(r->journal);
        if (c == EJournalClaim::Held || (c == EJournalClaim::Gone && own)) {
            state = c == EJournalClaim::Held ? ENote::Held : ENote::Gone;
            break;
        }
        if (c == EJournalClaim::Claimed) {
            claims.push_back(claim);
            if (!own)
                r->notes.push_back(copy);
        }
    }
    if (state == ENote::Recovered) {
        r->notes.insert(r->notes.begin(), r->journal);
        if (!ReadGroupJournal(r->journal, &journal, &r->error))
            r->unusable = true;
        else if (CopiesAgree(folder, journal, r))
            Recover(folder, name, journal, r);
    }
    for (int claim : claims)
        ReleaseFileLock(claim);
    return state;
}

} // namespace

std::vector<SGroupRecovery> RecoverFileGroups(const std::vector<std::string>& folders)
{
    std::vector<SGroupRecovery> results;
    std::set<std::string> told; // the names of the journals recovered: one name in every folder of a change
    for (const std::string& folder : folders) {
        std::vector<std::string> names = FileLayer().ListFolder(folder);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            long pid = 0;
            const std::string path = JoinPath(folder, name);
            if (IsJournalTemporary(name)) {
                if (IsLeftover(path, WriterOf(name)))
                    FileLayer().Remove(path);
                continue;
            }
            // A writer still at work keeps its journal.
            SGroupRecovery r;
            if (!IsJournalName(name, &pid) || told.count(name) != 0 ||
                RecoverNote(folder, name, pid, &r) != ENote::Recovered)
                continue;
            told.insert(name);
            results.push_back(std::move(r));
        }
    }
    for (const std::string& folder : folders)
        RemoveDeadWritersTemporaries(folder);
    return results;
}

std::vector<SGroupRecovery> RecoverFileGroups(const std::string& folder)
{
    return RecoverFileGroups(std::vector<std::string>{folder});
}

bool SettleGroupsNaming(const std::string& target, std::string* error, std::string* reason)
{
    const std::string folder = FolderOf(target);
    const std::string wanted = NormalPath(target);
    std::vector<std::string> names = FileLayer().ListFolder(folder);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        long pid = 0;
        SGroupJournal journal;
        const std::string path = JoinPath(folder, name);
        if (!IsJournalName(name, &pid) || !ReadGroupJournal(path, &journal, nullptr))
            continue;
        const bool naming = std::any_of(journal.entries.begin(), journal.entries.end(), [&](const auto& e) {
            return NormalPath(JoinPath(folder, e.target)) == wanted;
        });
        if (!naming)
            continue;
        SGroupRecovery r;
        const ENote state = RecoverNote(folder, name, pid, &r);
        std::string why;
        if (state == ENote::Held)
            why = "another save of it is still under way (its note is " + ShownFileName(path) + ")";
        else if (state == ENote::Recovered && r.outcome == SGroupRecovery::EOutcome::Failed)
            why = "an earlier save of it was cut short and cannot be finished or undone (" + r.error +
                  "; its note is " + ShownFileName(path) + ")";
        if (why.empty())
            continue;
        *error = "Cannot replace " + target + ": " + why;
        if (reason)
            *reason = why;
        errno = EBUSY;
        return false;
    }
    return true;
}

} // namespace platform
