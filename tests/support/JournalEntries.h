// Journals made by hand for recovery tests: entries with their fingerprints, the encoded note, a writer that has ended.
#pragma once

#include "platform/system/GroupJournal.h"

#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace journal_entries {

using Entry = platform::SGroupJournal::Entry;

// The id of a process that has ended.
inline long DeadProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// An entry replacing `target` (relative to the journal's folder) with the new text waiting in `temporary`, the old
// text kept in `old`.
inline Entry Replacing(const std::string& target, const std::string& temporary, const std::string& fresh,
                       const std::string& old, const std::string& before)
{
    Entry e;
    e.target = target;
    e.temporary = temporary;
    e.old = old;
    e.size = fresh.size();
    e.hash = platform::Fingerprint(fresh.data(), fresh.size());
    e.oldSize = before.size();
    e.oldHash = platform::Fingerprint(before.data(), before.size());
    return e;
}

inline std::string Note(const std::vector<Entry>& entries, uint32_t version = platform::kJournalVersion)
{
    platform::SGroupJournal journal;
    journal.entries = entries;
    return platform::EncodeGroupJournal(journal, version);
}

} // namespace journal_entries
