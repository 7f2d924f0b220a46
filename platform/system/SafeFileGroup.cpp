// Several safe writes put in place together: swaps with the old files kept for an undo until all are in place.
#include "platform/system/SafeFileGroup.h"

#include "platform/system/FileLayer.h"
#include "platform/system/Paths.h"
#include "platform/system/SafeWrite.h"

#include <cerrno>
#include <cstring>
#include <set>

#include <sys/stat.h>

namespace platform {
namespace {

// Whether a file is there (a folder of that name counts: nothing is written over it).
bool Exists(const std::string& path, bool* folder)
{
    struct stat st {};
    const bool there = ::lstat(path.c_str(), &st) == 0;
    *folder = there && S_ISDIR(st.st_mode);
    return there;
}

// A file system or kernel that cannot swap two names in one step.
bool CannotSwap(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

std::string WithReason(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

CSafeFileGroup::~CSafeFileGroup()
{
    for (Step& step : m_aSteps) {
        if (!step.temporary.empty())
            DiscardTemporary(step.temporary);
        if (!step.old.empty())
            DiscardTemporary(step.old);
    }
}

void CSafeFileGroup::Replace(const std::string& temporary, const std::string& target)
{
    m_aSteps.push_back(Step{temporary, target, {}, EDone::Nothing});
}

void CSafeFileGroup::Remove(const std::string& target)
{
    m_aSteps.push_back(Step{{}, target, {}, EDone::Nothing});
}

bool CSafeFileGroup::Apply(Step& step, bool alone, std::string* error)
{
    IFileLayer& layer = FileLayer();
    step.target = ResolveWritePath(step.target);
    bool folder = false;
    const bool there = Exists(step.target, &folder);
    if (folder) {
        errno = EISDIR;
        *error = WithReason("Cannot replace " + step.target);
        return false;
    }
    if (step.temporary.empty()) {
        if (!there)
            return true;
        // Kept under a temporary name of its own until the change is done.
        CSafeFile aside(step.target);
        if (aside.Open())
            step.old = aside.Release();
        if (step.old.empty() || !layer.Rename(step.target, step.old)) {
            *error = step.old.empty() ? aside.Error() : WithReason("Cannot remove " + step.target);
            if (!step.old.empty())
                DiscardTemporary(step.old);
            step.old.clear();
            return false;
        }
        step.done = EDone::Removed;
        return true;
    }
    if (!there || alone) {
        // Nothing to keep: a new file, or one change that has nothing after it to undo.
        if (!RenameTemporary(step.temporary, step.target)) {
            *error = WithReason("Cannot replace " + step.target);
            return false;
        }
        step.temporary.clear();
        step.done = there ? EDone::Nothing : EDone::Created;
        return true;
    }
    if (layer.Exchange(step.temporary, step.target)) {
        step.old = step.temporary; // the temporary's name now holds the old file
        step.temporary.clear();
        step.done = EDone::Swapped;
        return true;
    }
    if (!CannotSwap(errno)) {
        *error = WithReason("Cannot replace " + step.target);
        return false;
    }
    // No swap here: a copy of the old file is kept, then the new one renamed over it.
    if (!PrepareFileCopy(step.target, step.target, &step.old, error))
        return false;
    if (!RenameTemporary(step.temporary, step.target)) {
        *error = WithReason("Cannot replace " + step.target);
        DiscardTemporary(step.old);
        step.old.clear();
        return false;
    }
    step.temporary.clear();
    step.done = EDone::Copied;
    return true;
}

void CSafeFileGroup::Undo(Step& step)
{
    IFileLayer& layer = FileLayer();
    switch (step.done) {
    case EDone::Created:
        layer.Remove(step.target);
        break;
    case EDone::Swapped:
        if (layer.Exchange(step.old, step.target))
            DiscardTemporary(step.old); // now the new file
        step.old.clear();
        break;
    case EDone::Copied:
    case EDone::Removed:
        if (RenameTemporary(step.old, step.target))
            step.old.clear();
        break;
    case EDone::Nothing:
        break;
    }
    step.done = EDone::Nothing;
}

const CSafeFileGroup::Step* CSafeFileGroup::SyncFolders() const
{
    std::set<std::string> folders;
    const Step* failed = nullptr;
    for (const Step& step : m_aSteps)
        if (folders.insert(FolderOf(step.target)).second && !FileLayer().SyncFolder(FolderOf(step.target)) && !failed)
            failed = &step;
    return failed;
}

bool CSafeFileGroup::Commit(std::string* error)
{
    std::string why;
    m_strFailed.clear();
    const bool alone = m_aSteps.size() == 1;
    size_t done = 0;
    for (; done < m_aSteps.size(); ++done)
        if (!Apply(m_aSteps[done], alone, &why)) {
            m_strFailed = m_aSteps[done].target;
            break;
        }
    if (m_strFailed.empty())
        if (const Step* unsynced = SyncFolders()) {
            why = WithReason("Cannot sync the folder of " + unsynced->target);
            m_strFailed = unsynced->target;
        }
    if (!m_strFailed.empty()) {
        const int failed = errno;
        while (done > 0)
            Undo(m_aSteps[--done]);
        SyncFolders();
        for (Step& step : m_aSteps)
            if (!step.temporary.empty())
                DiscardTemporary(step.temporary);
        m_aSteps.clear();
        if (error)
            *error = why;
        errno = failed;
        return false;
    }
    // Every new file is in place and on the disk: the old ones go.
    bool kept = false;
    for (Step& step : m_aSteps)
        if (!step.old.empty()) {
            DiscardTemporary(step.old);
            step.old.clear();
            kept = true;
        }
    if (kept)
        SyncFolders();
    m_aSteps.clear();
    return true;
}

} // namespace platform
