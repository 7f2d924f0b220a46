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

bool Exists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

std::string Normal(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::absolute(path, ec).lexically_normal().generic_string();
}

// A file as found now: whether it is there and what it holds.
struct SVersion {
    bool there = false;
    uint64_t size = 0, hash = 0;
};

SVersion Probe(const std::string& path)
{
    SVersion v;
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return v;
    v.there = true;
    if (!S_ISREG(st.st_mode) || !FingerprintFile(path, &v.size, &v.hash)) {
        v.size = ~0ull; // no file's version
        v.hash = 0;
    }
    return v;
}

// One file of the change as it is found now.
struct SFound {
    const SGroupJournal::Entry* entry = nullptr;
    std::string target, temporary, old;
    bool removal = false;
    bool isNew = false;    // the target is the new version (gone, for a removal)
    bool isOld = false;    // the target is the old version (gone when there was none, or while its old file waits)
    bool newWaits = false; // the new file waits whole under its temporary name
    bool oldWaits = false; // the old file waits whole under its second name
    bool done = false;     // changed by this recovery
};

SFound Look(const std::string& folder, const SGroupJournal::Entry& e)
{
    SFound f;
    f.entry = &e;
    f.target = std::filesystem::path(JoinPath(folder, e.target)).lexically_normal().generic_string();
    const std::string beside = FolderOf(f.target);
    f.temporary = e.temporary.empty() ? std::string() : JoinPath(beside, e.temporary);
    f.old = e.old.empty() ? std::string() : JoinPath(beside, e.old);
    f.removal = e.temporary.empty();
    const SVersion target = Probe(f.target), fresh = Probe(f.temporary), old = Probe(f.old);
    const auto holdsNew = [&](const SVersion& v) { return v.there && v.size == e.size && v.hash == e.hash; };
    // A note of the first version kept no fingerprint of the old file: the old file itself tells.
    const auto holdsOld = [&](const SVersion& v) {
        return v.there && (e.oldKnown ? v.size == e.oldSize && v.hash == e.oldHash
                                      : old.there && v.size == old.size && v.hash == old.hash);
    };
    f.newWaits = !f.removal && holdsNew(fresh);
    f.oldWaits = !e.old.empty() && (e.oldKnown ? holdsOld(old) : old.there);
    f.isNew = f.removal ? !target.there : holdsNew(target);
    if (e.old.empty())
        f.isOld = !target.there;
    else
        f.isOld = holdsOld(target) || (!target.there && f.oldWaits) ||
                  // the first version's undo puts the old file back under the target's name
                  (!e.oldKnown && !old.there && target.there && !f.removal && !f.isNew);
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
// stays while its target is missing.
void RemoveLeftovers(const std::vector<SFound>& found)
{
    for (const SFound& f : found) {
        const SGroupJournal::Entry& e = *f.entry;
        const SVersion fresh = Probe(f.temporary), old = Probe(f.old);
        if (fresh.there && fresh.size == e.size && fresh.hash == e.hash)
            FileLayer().Remove(f.temporary);
        if (old.there && (!e.oldKnown || (old.size == e.oldSize && old.hash == e.oldHash)) &&
            (f.removal || Exists(f.target)))
            FileLayer().Remove(f.old);
    }
}

// The target of a step done by Finish takes back what it held: the new file its temporary name, the old one the
// target's (a second link, so that the old file's own name stays as the journal says).
bool PutBackFinished(SFound& f)
{
    IFileLayer& layer = FileLayer();
    if (!f.removal && !layer.Rename(f.target, f.temporary))
        return false;
    if (!f.old.empty() && !layer.Link(f.old, f.target) && !layer.Rename(f.old, f.target))
        return false;
    f.done = false;
    return true;
}

// Every new file takes its name, then the old files go. A step that fails puts back those done.
bool Finish(std::vector<SFound>& found, std::string* error)
{
    IFileLayer& layer = FileLayer();
    for (SFound& f : found) {
        if (f.isNew)
            continue;
        const bool ok = f.removal ? !Exists(f.target) || layer.Remove(f.target) : layer.Rename(f.temporary, f.target);
        if (!ok) {
            *error = Reason((f.removal ? "Cannot remove " : "Cannot replace ") + f.target);
            for (SFound& back : found)
                if (back.done)
                    PutBackFinished(back);
            SyncFoldersOf(found);
            return false;
        }
        f.done = true;
    }
    if (!SyncFoldersOf(found)) {
        *error = Reason("Cannot sync the folder of " + found.front().target);
        return false;
    }
    RemoveLeftovers(found);
    return true;
}

// The target of a step done by Undo takes back the new file.
bool PutBackUndone(SFound& f)
{
    IFileLayer& layer = FileLayer();
    if (!f.old.empty() && Exists(f.target) && !layer.Rename(f.target, f.old))
        return false;
    if (!f.removal && !layer.Rename(f.temporary, f.target))
        return false;
    f.done = false;
    return true;
}

// Every old file takes its name back and a file that had none goes (each new file kept under its temporary name
// until all are back), then the new files go.
bool Undo(std::vector<SFound>& found, std::string* error)
{
    IFileLayer& layer = FileLayer();
    for (SFound& f : found) {
        if (f.isOld)
            continue;
        bool ok = f.removal || layer.Rename(f.target, f.temporary);
        if (ok && !f.old.empty() && !layer.Rename(f.old, f.target)) {
            const int why = errno;
            f.done = !f.removal && !layer.Rename(f.temporary, f.target);
            errno = why;
            ok = false;
        }
        if (!ok) {
            *error = Reason("Cannot put back " + f.target);
            for (SFound& back : found)
                if (back.done)
                    PutBackUndone(back);
            SyncFoldersOf(found);
            return false;
        }
        f.done = true;
    }
    if (!SyncFoldersOf(found)) {
        *error = Reason("Cannot sync the folder of " + found.front().target);
        return false;
    }
    RemoveLeftovers(found);
    return true;
}

// The journal's copies in the group's other folders, then this one.
void RemoveJournal(const std::string& folder, const std::string& name, const std::vector<SFound>& found)
{
    IFileLayer& layer = FileLayer();
    std::set<std::string> done{Normal(folder)};
    for (const SFound& f : found) {
        const std::string other = FolderOf(f.target);
        if (done.insert(Normal(other)).second && Exists(JoinPath(other, name))) {
            layer.Remove(JoinPath(other, name));
            layer.SyncFolder(other);
        }
    }
    layer.Remove(JoinPath(folder, name));
    layer.SyncFolder(folder);
}

void Recover(const std::string& folder, const std::string& name, const SGroupJournal& journal, SGroupRecovery* r)
{
    for (const SGroupJournal::Entry& e : journal.entries)
        if (!TargetWithinGroup(folder, e.target)) {
            r->error = "the note names a file outside its save's folders (" + e.target + ")";
            r->unusable = true;
            return;
        }
    std::vector<SFound> found;
    for (const SGroupJournal::Entry& e : journal.entries) {
        found.push_back(Look(folder, e));
        r->targets.push_back(found.back().target);
    }
    // A file written since: this change is over, and what was written since stays.
    for (const SFound& f : found)
        if (!f.isNew && !f.isOld)
            r->savedSince.push_back(f.target);
    if (!r->savedSince.empty()) {
        RemoveLeftovers(found);
        RemoveJournal(folder, name, found);
        r->outcome = SGroupRecovery::EOutcome::Superseded;
        return;
    }
    const bool whole = std::all_of(found.begin(), found.end(), [](const SFound& f) {
        return f.isNew || (f.isOld && (f.removal || f.newWaits));
    });
    if (!whole)
        for (const SFound& f : found)
            if (!f.isOld && !f.old.empty() && !f.oldWaits) {
                r->error = "the old " + ShownFileName(f.target) + " is no longer there";
                return;
            }
    const bool done = CanChange(found, &r->error) && (whole ? Finish(found, &r->error) : Undo(found, &r->error));
    for (const SFound& f : found)
        if (f.done)
            r->changed.push_back(f.target);
    if (!done)
        return;
    RemoveJournal(folder, name, found);
    r->outcome = whole ? SGroupRecovery::EOutcome::Finished : SGroupRecovery::EOutcome::Undone;
}

// Recovers the journal `name` in `folder`, claimed from its dead writer.
SGroupRecovery RecoverClaimed(const std::string& folder, const std::string& name)
{
    SGroupRecovery r;
    r.journal = JoinPath(folder, name);
    SGroupJournal journal;
    if (ReadGroupJournal(r.journal, &journal, &r.error))
        Recover(folder, name, journal, &r);
    else
        r.unusable = true;
    return r;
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

} // namespace

std::vector<SGroupRecovery> RecoverFileGroups(const std::string& folder)
{
    std::vector<std::string> names = FileLayer().ListFolder(folder);
    std::sort(names.begin(), names.end());
    std::vector<SGroupRecovery> results;
    for (const std::string& name : names) {
        long pid = 0;
        const std::string path = JoinPath(folder, name);
        if (IsJournalTemporary(name)) {
            if (IsLeftover(path, WriterOf(name)))
                FileLayer().Remove(path);
            continue;
        }
        // A writer still at work keeps its journal.
        int claim = -1;
        if (!IsJournalName(name, &pid) || !ClaimLeftover(path, pid, &claim))
            continue;
        results.push_back(RecoverClaimed(folder, name));
        ReleaseFileLock(claim);
    }
    return results;
}

bool SettleGroupsNaming(const std::string& target, std::string* error)
{
    const std::string folder = FolderOf(target);
    const std::string wanted = Normal(target);
    std::vector<std::string> names = FileLayer().ListFolder(folder);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        long pid = 0;
        SGroupJournal journal;
        const std::string path = JoinPath(folder, name);
        if (!IsJournalName(name, &pid) || !ReadGroupJournal(path, &journal, nullptr))
            continue;
        const bool naming = std::any_of(journal.entries.begin(), journal.entries.end(), [&](const auto& e) {
            return Normal(JoinPath(folder, e.target)) == wanted;
        });
        if (!naming)
            continue;
        int claim = -1;
        if (!ClaimLeftover(path, pid, &claim)) {
            if (!Exists(path))
                continue; // finished meanwhile
            *error = "Cannot replace " + target + ": another save of it is still under way (its note is " +
                     ShownFileName(path) + ")";
            errno = EBUSY;
            return false;
        }
        const SGroupRecovery r = RecoverClaimed(folder, name);
        ReleaseFileLock(claim);
        if (r.outcome == SGroupRecovery::EOutcome::Failed) {
            *error = "Cannot replace " + target + ": an earlier save of it was cut short and cannot be finished or "
                     "undone (" + r.error + "; its note is " + ShownFileName(path) + ")";
            errno = EBUSY;
            return false;
        }
    }
    return true;
}

} // namespace platform
