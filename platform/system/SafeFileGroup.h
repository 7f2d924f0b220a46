// Several files put in place as one change (a document with the files that go with it): all of them, or, when a
// step fails, none, every file already replaced or removed put back.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Each new file is first written whole into a finished temporary beside its target (CSafeFile::Release,
// PrepareFileCopy). Commit puts them in place in the order given: a replaced file is swapped with its temporary,
// which holds the old file until the change is done, so at every moment each target is its old file or its new one,
// whole. A group of one change is a plain safe write.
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

private:
    enum class EDone { Nothing, Created, Swapped, Copied, Removed };
    struct Step {
        std::string temporary; // the new file, until it takes its name
        std::string target;    // as given, then the name written
        std::string old;       // the old file, kept until the change is done
        EDone done = EDone::Nothing;
    };
    bool Apply(Step& step, bool alone, std::string* error);
    void Undo(Step& step);
    // The first step whose folder could not be forced onto the disk, or none.
    const Step* SyncFolders() const;

    std::vector<Step> m_aSteps;
    std::string m_strFailed;
};

} // namespace platform
