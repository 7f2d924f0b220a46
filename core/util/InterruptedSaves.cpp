// The words for the saves a crash cut short: what the recovery of their folder did.
#include "core/util/InterruptedSaves.h"

#include "platform/system/Paths.h"
#include "platform/system/SafeFileGroup.h"

const char* const kInterruptedSaveTitle = "Interrupted Save";

namespace {

std::string Listed(const std::vector<std::string>& files)
{
    std::string text;
    for (const std::string& file : files)
        text += "\n    " + platform::ShownFileName(file);
    return text;
}

// The note and its copies in the change's other folders, as the box names them: "<name>" (its folder is told
// beside it), then "its copy in <folder>" for each other one.
std::string Notes(const platform::SGroupRecovery& r, const std::string& name)
{
    std::string text = name;
    for (size_t i = 1; i < r.notes.size(); ++i) {
        const std::string copy = platform::ShownFileName(r.notes[i]);
        const size_t slash = copy.rfind('/');
        text += (i == 1 ? " there and its copy in " : " and in ") +
                (slash == std::string::npos ? std::string(".") : copy.substr(0, slash));
    }
    return text;
}

// The folder and the name of the note.
void SplitNote(const platform::SGroupRecovery& r, std::string* folder, std::string* note)
{
    const std::string path = platform::ShownFileName(r.journal);
    const size_t slash = path.rfind('/');
    *note = slash == std::string::npos ? path : path.substr(slash + 1);
    *folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// What to do about a change only the user can settle: a note that cannot be used, or files of which a version is
// lost. The file it was written for is the start of its name.
std::string Advice(const platform::SGroupRecovery& r)
{
    std::string folder, note;
    SplitNote(r, &folder, &note);
    const size_t mark = note.rfind(".~");
    const std::string saved = mark == std::string::npos ? note : note.substr(0, mark);
    return std::string(r.unusable ? "\nIt is not known which of that save's files are old or new."
                                  : "\nOnly you can tell which versions of its files to keep.") +
           " Check " + saved + " and the files that go with it in " + folder +
           " (copies kept beside them are named as they are, followed by \".~\" and numbers), keep the versions you "
           "want under their own names, then remove the note " +
           Notes(r, note) + ". Until then this message comes back, and the files it may name are kept.";
}

// The note's path, with the paths of its copies.
std::string NotePaths(const platform::SGroupRecovery& r)
{
    std::string text = platform::ShownFileName(r.journal);
    for (size_t i = 1; i < r.notes.size(); ++i)
        text += (i == 1 ? " with its copy " : " and ") + platform::ShownFileName(r.notes[i]);
    return text;
}

std::string Superseded(const platform::SGroupRecovery& r)
{
    std::string text = "A save was cut short before all its files were in place, and since then" +
                       Listed(r.savedSince) +
                       "\nhave been saved again. That earlier save is over: none of its files was changed";
    if (r.noteKept)
        text += std::string(r.removed.empty() ? "." : ", and the copies it had kept were removed.") + " Its note " +
                NotePaths(r) + " could not be removed.";
    else
        text += r.removed.empty() ? ", and its note was removed."
                                  : ", and its note and the copies it had kept were removed.";
    return text + " Its files:" + Listed(r.targets);
}

std::string Describe(const platform::SGroupRecovery& r)
{
    using EOutcome = platform::SGroupRecovery::EOutcome;
    const std::string kept =
        r.noteKept ? "\nIts note " + NotePaths(r) + " could not be removed; it is looked at again next time." : "";
    switch (r.outcome) {
    case EOutcome::Finished:
        return "A save was cut short before all its files were in place. It has now been finished:" +
               Listed(r.targets) + "\nare the files as they were saved." + kept;
    case EOutcome::Undone:
        return "A save was cut short before all its files were in place, and one of its new files is missing. It "
               "has been undone:" +
               Listed(r.targets) + "\nare the files as they were before that save." + kept;
    case EOutcome::Superseded:
        return Superseded(r);
    case EOutcome::Failed:
        break;
    }
    std::string text = "A save was cut short before all its files were in place, and it could not be finished or "
                       "undone: " +
                       r.error + ".";
    if (!r.targets.empty())
        text += "\nIts files:" + Listed(r.targets);
    if (!r.changed.empty())
        text += "\nThese files were changed and could not be put back:" + Listed(r.changed);
    else
        text += "\nNothing was changed.";
    if (r.unusable || r.stuck)
        return text + Advice(r);
    return text +
           "\nWhen that is put right, it is finished or undone the next time its folder is looked at. Its note is " +
           NotePaths(r) + "; the files it names are kept until then.";
}

} // namespace

std::vector<SInterruptedSave> RecoverInterruptedSaves(const std::string& folder, bool withMaps)
{
    std::vector<SInterruptedSave> saves;
    std::vector<std::string> folders{folder.empty() ? std::string(".") : folder};
    if (withMaps)
        folders.push_back(platform::JoinPath(folders.front(), "Maps"));
    // A change in both folders (an area map and its picture) is recovered and told once.
    for (const platform::SGroupRecovery& r : platform::RecoverFileGroups(folders)) {
        SInterruptedSave save;
        save.message = Describe(r);
        save.failed = r.outcome == platform::SGroupRecovery::EOutcome::Failed;
        save.journal = r.journal;
        save.files = r.targets;
        // A note that cannot be read is named after the last file of its change ("<file>.~<pid>-<n>.journal").
        const std::string name = platform::NormalizeSeparators(r.journal);
        const size_t slash = name.rfind('/');
        const size_t mark = name.rfind(".~");
        if (save.files.empty() && mark != std::string::npos && (slash == std::string::npos || mark > slash + 1))
            save.files.push_back(name.substr(0, mark));
        saves.push_back(std::move(save));
    }
    return saves;
}

std::vector<std::string> FinishInterruptedSaves(const std::string& folder, bool withMaps)
{
    std::vector<std::string> messages;
    for (const SInterruptedSave& save : RecoverInterruptedSaves(folder, withMaps))
        messages.push_back(save.message);
    return messages;
}
