// Finishing or undoing, whole, a group of file changes that a crash or a power cut cut short, from its journal.
#include "platform/system/FileLayer.h"
#include "platform/system/GroupJournal.h"
#include "platform/system/Paths.h"
#include "platform/system/SafeFileGroup.h"
#include "platform/system/SafeWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include <sys/stat.h>

namespace platform {
namespace {

bool Exists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

// Two names of one file (a rename between them would change nothing).
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string SameFolderKey(const std::string& folder)
{
    std::error_code ec;
    return std::filesystem::absolute(folder, ec).lexically_normal().generic_string();
}

// One file of the change as it is found now.
struct SFound {
    const SGroupJournal::Entry* entry = nullptr;
    std::string target, temporary, old;
    bool applied = false; // the target is the new file (or is gone, for a removal)
    bool pending = false; // the new file waits whole under its temporary name (the target is there, for a removal)
};

bool HoldsNew(const std::string& path, const SGroupJournal::Entry& e)
{
    uint64_t size = 0, hash = 0;
    return Exists(path) && FingerprintFile(path, &size, &hash) && size == e.size && hash == e.hash;
}

SFound Look(const std::string& folder, const SGroupJournal::Entry& e)
{
    SFound f;
    f.entry = &e;
    f.target = JoinPath(folder, e.target);
    const std::string beside = FolderOf(f.target);
    f.temporary = e.temporary.empty() ? std::string() : JoinPath(beside, e.temporary);
    f.old = e.old.empty() ? std::string() : JoinPath(beside, e.old);
    if (e.temporary.empty()) {
        f.applied = !Exists(f.target);
        f.pending = !f.applied;
    } else {
        f.pending = HoldsNew(f.temporary, e);
        f.applied = !f.pending && !Exists(f.temporary) && HoldsNew(f.target, e);
    }
    return f;
}

std::string Reason(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

bool SyncFoldersOf(const std::vector<SFound>& found)
{
    std::set<std::string> folders;
    bool ok = true;
    for (const SFound& f : found)
        if (folders.insert(FolderOf(f.target)).second)
            ok = FileLayer().SyncFolder(FolderOf(f.target)) && ok;
    return ok;
}

// Once the group's folders are synced, the files of one kind that are no longer needed (the old ones after a
// finished change, the new ones after an undo) go.
bool SyncAndRemove(const std::vector<SFound>& found, std::string SFound::*leftover, std::string* error)
{
    if (!SyncFoldersOf(found)) {
        *error = Reason("Cannot sync the folder of " + found.front().target);
        return false;
    }
    for (const SFound& f : found)
        if (Exists(f.*leftover))
            FileLayer().Remove(f.*leftover);
    return true;
}

// Every new file takes its name, then the old files go.
bool Finish(std::vector<SFound>& found, std::string* error)
{
    IFileLayer& layer = FileLayer();
    for (SFound& f : found) {
        if (!f.pending)
            continue;
        const bool ok = f.temporary.empty() ? layer.Remove(f.target) : layer.Rename(f.temporary, f.target);
        if (!ok) {
            *error = Reason((f.temporary.empty() ? "Cannot remove " : "Cannot replace ") + f.target);
            return false;
        }
    }
    return SyncAndRemove(found, &SFound::old, error);
}

// Every old file takes its name back, a file that had none goes, then the new files go.
bool Undo(std::vector<SFound>& found, std::string* error)
{
    IFileLayer& layer = FileLayer();
    // Nothing is touched unless every old file can come back.
    for (const SFound& f : found) {
        const bool lost = f.old.empty() ? false
                                        : !Exists(f.old) && (f.entry->temporary.empty() ? !Exists(f.target)
                                                                                        : HoldsNew(f.target, *f.entry));
        if (lost) {
            *error = "the old " + ShownFileName(f.target) + " is no longer there";
            return false;
        }
    }
    for (const SFound& f : found) {
        bool ok = true;
        if (Exists(f.old))
            ok = SameFile(f.old, f.target) ? layer.Remove(f.old) : layer.Rename(f.old, f.target);
        else if (f.old.empty() && !f.entry->temporary.empty() && HoldsNew(f.target, *f.entry))
            ok = layer.Remove(f.target);
        if (!ok) {
            *error = Reason("Cannot put back " + f.target);
            return false;
        }
    }
    return SyncAndRemove(found, &SFound::temporary, error);
}

// The journal's copies in the group's other folders, then this one.
void RemoveJournal(const std::string& folder, const std::string& name, const std::vector<SFound>& found)
{
    IFileLayer& layer = FileLayer();
    const std::string here = SameFolderKey(folder);
    std::set<std::string> done{here};
    for (const SFound& f : found) {
        const std::string other = FolderOf(f.target);
        if (done.insert(SameFolderKey(other)).second && Exists(JoinPath(other, name))) {
            layer.Remove(JoinPath(other, name));
            layer.SyncFolder(other);
        }
    }
    layer.Remove(JoinPath(folder, name));
    layer.SyncFolder(folder);
}

void Recover(const std::string& folder, const std::string& name, const SGroupJournal& journal, SGroupRecovery* r)
{
    std::vector<SFound> found;
    for (const SGroupJournal::Entry& e : journal.entries) {
        found.push_back(Look(folder, e));
        r->targets.push_back(found.back().target);
    }
    const bool whole = std::all_of(found.begin(), found.end(), [](const SFound& f) { return f.applied || f.pending; });
    const bool done = whole ? Finish(found, &r->error) : Undo(found, &r->error);
    if (!done) {
        r->outcome = SGroupRecovery::EOutcome::Failed;
        return;
    }
    RemoveJournal(folder, name, found);
    r->outcome = whole ? SGroupRecovery::EOutcome::Finished : SGroupRecovery::EOutcome::Undone;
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
        // A writer still at work keeps its journal.
        if (!IsJournalName(name, &pid) || !IsLeftover(path, pid))
            continue;
        SGroupRecovery r;
        r.journal = path;
        SGroupJournal journal;
        if (ReadGroupJournal(path, &journal, &r.error))
            Recover(folder, name, journal, &r);
        results.push_back(std::move(r));
    }
    return results;
}

} // namespace platform
