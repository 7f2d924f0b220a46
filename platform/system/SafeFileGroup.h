// Several files put in place as one change (a document with the files that go with it): all of them, or, when a
// step fails, none, every file already replaced or removed put back.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Each new file is first written whole into a finished temporary beside its target (CSafeFile::Release,
// PrepareFileCopy). Commit keeps every old file under a second name, writes a journal naming all of them into each
// folder of the group and forces it onto the disk, then puts the new files in place in the order given, forces the
// folders, and only then lets the journal and the old files go. A crash or a power cut on the way leaves the journal:
// RecoverFileGroups then finishes the change or undoes it, whole. A group of one change is a plain safe write.
class CSafeFileGroup {
public:
    CSafeFileGroup() = default;
    // Temporaries not put in place, and old files kept for an undo, are removed.
    ~CSafeFileGroup();
    CSafeFileGroup(const CSafeFileGroup&) = delete;
    CSafeFileGroup& operator=(const CSafeFileGroup&) = delete;

    // `temporary` becomes `target` (found in any letter case); the group owns the temporary from now on.
    void Replace(const std::string& temporary, const std::string& target);
    // `target` goes with the change; nothing happens when there is none.
    void Remove(const std::string& target);

    // Puts everything in place and forces the folders onto the disk. False when a step fails, every target then
    // as it was: `error` says why, FailedTarget() names the file and errno is the failed call's.
    bool Commit(std::string* error = nullptr);
    const std::string& FailedTarget() const { return m_strFailed; }
    // When an earlier save of one of its files kept the group from going ahead (one still under way, or one cut short
    // that cannot be finished or undone), why, in words for the user after the file's name; else empty.
    const std::string& BlockedBy() const { return m_strReason; }

private:
    struct Step {
        std::string temporary; // the new file, until it takes its name
        std::string target;    // as given, then the name written
        std::string old;       // the old file's second name, kept until the change is done
        bool there = false;    // the target was there before the change
        bool done = false;
    };
    bool Prepare(std::string* error);
    bool WriteJournals(std::string* error);
    bool WriteJournal(const std::string& path, const std::string& bytes, std::string* error);
    void ReleaseJournalLocks();
    bool Apply(Step& step, std::string* error);
    bool Undo(Step& step);
    void RemoveJournals();
    // The first step whose folder could not be forced onto the disk, or none.
    const Step* SyncFolders() const;
    // Undoes what was done after step `step` failed (FailedTarget), errno kept.
    void Fail(size_t step);

    std::vector<Step> m_aSteps;
    std::vector<std::string> m_aJournals;
    std::vector<int> m_aJournalLocks; // held while the change is under way: the journals' writer is at work
    std::string m_strFailed;
    std::string m_strReason;
};

// What became of a change that a journal left behind.
struct SGroupRecovery {
    // Superseded: a file of the change was written since (it holds neither its old version nor its new one): the
    // change is over, its journal and leftovers are removed and its files are left as they are.
    enum class EOutcome { Finished, Undone, Failed, Superseded };
    EOutcome outcome = EOutcome::Failed;
    std::string journal;                 // its path
    std::vector<std::string> notes;      // every copy of it found (the journal first), one in each folder of the change
    std::vector<std::string> targets;    // the files of the change
    std::string error;                   // why it could not be finished or undone
    std::vector<std::string> changed;    // the files this recovery replaced, put back or removed (and, when it failed,
                                         // could not put back as they were)
    std::vector<std::string> savedSince; // Superseded: the files written since
    std::vector<std::string> removed;    // the copies the change had kept of its new and old files, removed
    bool noteKept = false; // done, but a copy of the journal could not be removed (it is looked at again next time)
    bool unusable = false; // the journal cannot be read, or names files no save of a group writes; it is kept
    bool stuck = false;    // a file of the change is in neither its old version nor its new one, and no copy of the
                           // missing version is kept: only the user can tell which to keep
};

// Finishes or undoes, each whole, the changes whose journals are in `folder` and whose writers have ended: finished
// when every new file is there, else undone. A journal is a claim that is checked: the files it names must be those of
// the save it is named after (JournalFitsItsSave), plain files that can be read (a target may be a symbolic link to
// one) or missing, and a target is replaced or removed only while it holds the old or the new version its journal
// recorded (a journal of the first version, which recorded no old versions: only while it holds the new one or is
// missing). A journal that cannot be used is left with everything it may name. A change is recovered by one recovery
// at a time: every copy of its journal is claimed first, and a recovery that finds one claimed waits for the other
// and says nothing of a change it finished. What dead writers left of their journals' own temporaries, and of the
// temporaries of their files that no journal needs, goes too.
std::vector<SGroupRecovery> RecoverFileGroups(const std::string& folder);
// The same over several folders (a data folder and its Maps folder): a change with a copy of its journal in more than
// one of them is recovered and told once.
std::vector<SGroupRecovery> RecoverFileGroups(const std::vector<std::string>& folders);

// Before a new write of `target`: the changes left pending in its folder that name it are settled first (a dead
// writer's is recovered). False with the reason (errno EBUSY) while such a change's writer is still at work, or when
// it cannot be finished or undone: the new write must not go ahead into a mix. `reason` gets the words after the
// file's name.
bool SettleGroupsNaming(const std::string& target, std::string* error, std::string* reason = nullptr);

} // namespace platform
