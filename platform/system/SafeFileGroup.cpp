// Several safe writes put in place together: the old files kept under second names and a journal on the disk until
// every new file is in place.
#include "platform/system/SafeFileGroup.h"

#include "platform/system/FileLayer.h"
#include "platform/system/GroupJournal.h"
#include "platform/system/Paths.h"
#include "platform/system/SafeWrite.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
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

std::atomic<unsigned> g_nextJournal{0};

// `path` as seen from `folder`.
std::string RelativeTo(const std::string& path, const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path from = fs::absolute(folder, ec).lexically_normal();
    const fs::path to = fs::absolute(path, ec).lexically_normal();
    return to.lexically_relative(from).generic_string();
}

} // namespace

CSafeFileGroup::~CSafeFileGroup()
{
    ReleaseJournalLocks();
    for (Step& step : m_aSteps) {
        if (!step.temporary.empty())
            DiscardTemporary(step.temporary);
        if (!step.old.empty())
            DiscardTemporary(step.old);
    }
}

void CSafeFileGroup::Replace(const std::string& temporary, const std::string& target)
{
    m_aSteps.push_back(Step{temporary, target, {}, false, false});
}

void CSafeFileGroup::Remove(const std::string& target)
{
    m_aSteps.push_back(Step{{}, target, {}, false, false});
}

bool CSafeFileGroup::Prepare(std::string* error)
{
    const bool alone = m_aSteps.size() == 1;
    for (size_t i = 0; i < m_aSteps.size(); ++i) {
        Step& step = m_aSteps[i];
        step.target = ResolveWritePath(step.target);
        // A save cut short that names this file is settled first; one still under way keeps its files.
        if (!SettleGroupsNaming(step.target, error, &m_strReason)) {
            Fail(i);
            return false;
        }
        bool folder = false;
        const bool there = Exists(step.target, &folder);
        if (folder) {
            errno = EISDIR;
            *error = WithReason("Cannot replace " + step.target);
            Fail(i);
            return false;
        }
        // The old file's second name holds it until the change is done; one change alone needs no undo.
        if (there && !alone && !KeepAside(step.target, &step.old, error)) {
            if (error->empty())
                *error = WithReason("Cannot replace " + step.target);
            Fail(i);
            return false;
        }
        step.there = there;
    }
    return true;
}

bool CSafeFileGroup::WriteJournals(std::string* error)
{
    SGroupJournal journal;
    for (size_t i = 0; i < m_aSteps.size(); ++i) {
        const Step& step = m_aSteps[i];
        if (step.temporary.empty() && !step.there)
            continue; // nothing to remove
        SGroupJournal::Entry e;
        e.temporary = BaseName(step.temporary);
        e.old = BaseName(step.old);
        // Recorded as a recovery finds them: plain files of their own, read whole.
        const SFileVersion fresh = ProbeFile(step.temporary, false);
        if (!step.temporary.empty() && fresh.kind != SFileVersion::EKind::Plain) {
            *error = "Cannot read " + step.temporary + ": it " + fresh.why;
            Fail(i);
            return false;
        }
        // What the target holds before the change: a recovery touches it only while it holds this or the new file.
        const SFileVersion old = ProbeFile(step.old, false);
        if (!step.old.empty() && old.kind != SFileVersion::EKind::Plain) {
            *error = "Cannot read " + step.target + ": it " + old.why;
            Fail(i);
            return false;
        }
        e.size = fresh.size;
        e.hash = fresh.hash;
        e.oldSize = old.size;
        e.oldHash = old.hash;
        e.target = step.target;
        journal.entries.push_back(std::move(e));
    }
    // One copy in each folder of the group, all on the disk (with the folders' entries of the old files) before
    // anything is renamed.
    const std::string name = BaseName(m_aSteps.back().target) + ".~" + std::to_string(ProcessId()) + "-" +
                             std::to_string(g_nextJournal++) + ".journal";
    std::set<std::string> folders;
    for (const Step& step : m_aSteps) {
        const std::string folder = FolderOf(step.target);
        if (!folders.insert(folder).second)
            continue;
        SGroupJournal copy = journal;
        for (SGroupJournal::Entry& e : copy.entries)
            e.target = RelativeTo(e.target, folder);
        const std::string path = JoinPath(folder, name);
        HoldTemporary(path, true);
        m_aJournals.push_back(path);
        if (!WriteJournal(path, EncodeGroupJournal(copy), error)) {
            Fail(m_aSteps.size() - 1);
            return false;
        }
    }
    return true;
}

bool CSafeFileGroup::WriteJournal(const std::string& path, const std::string& bytes, std::string* error)
{
    // The lock is taken before the journal has its name: a recovery never finds it unheld while this writer works.
    CSafeFile file(path, TargetName::Exact);
    if (file.Open() && file.Write(bytes.data(), bytes.size()) && file.Finish()) {
        m_aJournalLocks.push_back(HoldFileLock(file.Temporary()));
        // The journal must be on the disk before any file moves: a folder that cannot be synced fails the group.
        if (file.Commit() && file.Warning().empty())
            return true;
    }
    *error = file.Warning().empty() ? file.Error() : file.Warning();
    return false;
}

bool CSafeFileGroup::Apply(Step& step, std::string* error)
{
    if (step.temporary.empty() && !step.there)
        return true; // nothing to remove
    const bool ok =
        step.temporary.empty() ? FileLayer().Remove(step.target) : RenameTemporary(step.temporary, step.target);
    if (!ok) {
        *error = WithReason((step.temporary.empty() ? "Cannot remove " : "Cannot replace ") + step.target);
        return false;
    }
    step.temporary.clear();
    step.done = true;
    return true;
}

bool CSafeFileGroup::Undo(Step& step)
{
    if (!step.done)
        return true;
    // The old file takes its name back; a target that had none goes. One change alone kept no old file: its new
    // file stays.
    bool ok = true;
    if (!step.old.empty())
        ok = RenameTemporary(step.old, step.target);
    else if (!step.there)
        ok = FileLayer().Remove(step.target);
    if (ok) {
        step.old.clear();
        step.done = false;
    }
    return ok;
}

void CSafeFileGroup::RemoveJournals()
{
    for (const std::string& journal : m_aJournals) {
        DiscardTemporary(journal);
        HoldTemporary(journal, false);
    }
    m_aJournals.clear();
    ReleaseJournalLocks();
}

void CSafeFileGroup::ReleaseJournalLocks()
{
    for (int lock : m_aJournalLocks)
        ReleaseFileLock(lock);
    m_aJournalLocks.clear();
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

void CSafeFileGroup::Fail(size_t failed)
{
    const int why = errno;
    m_strFailed = m_aSteps[failed].target;
    bool undone = true, touched = false;
    for (size_t i = m_aSteps.size(); i-- > 0;) {
        touched = touched || m_aSteps[i].done;
        undone = Undo(m_aSteps[i]) && undone;
    }
    // Nothing put in place: the old files never left.
    undone = undone && (!touched || !SyncFolders());
    if (undone) {
        RemoveJournals();
    } else {
        // The journal on the disk still names the old files and what is left of the new ones: a recovery needs
        // them.
        for (Step& step : m_aSteps) {
            if (!step.old.empty())
                HoldTemporary(step.old, false);
            step.old.clear();
            step.temporary.clear();
        }
        for (const std::string& journal : m_aJournals)
            HoldTemporary(journal, false);
        m_aJournals.clear();
        ReleaseJournalLocks();
    }
    for (Step& step : m_aSteps) {
        if (!step.temporary.empty())
            DiscardTemporary(step.temporary);
        if (!step.old.empty())
            DiscardTemporary(step.old);
    }
    m_aSteps.clear();
    errno = why;
}

bool CSafeFileGroup::Commit(std::string* error)
{
    std::string why;
    m_strFailed.clear();
    m_strReason.clear();
    m_aJournals.clear();
    const auto failed = [&] {
        if (error)
            *error = why;
        return false;
    };
    if (m_aSteps.empty())
        return true;
    if (!Prepare(&why) || (m_aSteps.size() > 1 && !WriteJournals(&why)))
        return failed();
    for (size_t i = 0; i < m_aSteps.size(); ++i)
        if (!Apply(m_aSteps[i], &why)) {
            Fail(i);
            return failed();
        }
    if (const Step* unsynced = SyncFolders()) {
        why = WithReason("Cannot sync the folder of " + unsynced->target);
        Fail(static_cast<size_t>(unsynced - m_aSteps.data()));
        return failed();
    }
    // Every new file is in place and on the disk: the journal and the old files go.
    const bool kept = !m_aJournals.empty();
    RemoveJournals();
    for (Step& step : m_aSteps)
        if (!step.old.empty()) {
            DiscardTemporary(step.old);
            step.old.clear();
        }
    if (kept)
        SyncFolders();
    m_aSteps.clear();
    return true;
}

} // namespace platform
