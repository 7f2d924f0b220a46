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

// What to do about a note that cannot be used: the file it was written for is the start of its name.
std::string Advice(const platform::SGroupRecovery& r)
{
    const std::string path = platform::ShownFileName(r.journal);
    const size_t slash = path.rfind('/');
    const std::string note = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const size_t mark = note.rfind(".~");
    const std::string saved = mark == std::string::npos ? note : note.substr(0, mark);
    return "\nIt is not known which of that save's files are old or new. Check " + saved +
           " and the files that go with it in " + folder +
           " (copies kept beside them are named as they are, followed by \".~\" and numbers), keep the versions you "
           "want under their own names, then remove the note " +
           note + ". Until then this message comes back, and the files it may name are kept.";
}

std::string Describe(const platform::SGroupRecovery& r)
{
    using EOutcome = platform::SGroupRecovery::EOutcome;
    switch (r.outcome) {
    case EOutcome::Finished:
        return "A save was cut short before all its files were in place. It has now been finished:" +
               Listed(r.targets) + "\nare the files as they were saved.";
    case EOutcome::Undone:
        return "A save was cut short before all its files were in place, and one of its new files is missing. It "
               "has been undone:" +
               Listed(r.targets) + "\nare the files as they were before that save.";
    case EOutcome::Superseded:
        return "A save was cut short before all its files were in place, and since then" + Listed(r.savedSince) +
               "\nhave been saved again. That earlier save is over: none of its files was changed, and its note and "
               "copies were removed. Its files:" +
               Listed(r.targets);
    case EOutcome::Failed:
        break;
    }
    std::string text = "A save was cut short before all its files were in place, and it could not be finished or "
                       "undone: " +
                       r.error + ".";
    if (!r.targets.empty())
        text += "\nIts files:" + Listed(r.targets);
    if (r.unusable)
        return text + Advice(r);
    if (!r.changed.empty())
        return text + "\nThese files were changed and could not be put back:" + Listed(r.changed) +
               "\nIts note is " + platform::ShownFileName(r.journal) + "; the files it names are kept.";
    return text + "\nNothing was changed. Its note is " + platform::ShownFileName(r.journal) +
           "; the files it names are kept.";
}

} // namespace

std::vector<SInterruptedSave> RecoverInterruptedSaves(const std::string& folder, bool withMaps)
{
    std::vector<SInterruptedSave> saves;
    std::vector<std::string> folders{folder.empty() ? std::string(".") : folder};
    if (withMaps)
        folders.push_back(platform::JoinPath(folders.front(), "Maps"));
    for (const std::string& f : folders)
        for (const platform::SGroupRecovery& r : platform::RecoverFileGroups(f)) {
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
