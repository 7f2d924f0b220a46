// Fuzzes the reader of a group's journal: bytes it accepts name only the group's own files and write back the same, and
// a journal taken for a save's names that save's file last, with at most its two lists or its picture.
#include "platform/system/GroupJournal.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::SGroupJournal journal;
    std::string error;
    if (!platform::DecodeGroupJournal(data, size, &journal, &error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (journal.entries.empty() || journal.entries.size() > platform::kJournalMaxEntries)
        std::abort();
    for (const auto& e : journal.entries) {
        const size_t slash = e.target.find('/');
        const std::string step = slash == std::string::npos ? "" : e.target.substr(0, slash);
        const std::string name = slash == std::string::npos ? e.target : e.target.substr(slash + 1);
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
            (step != "" && step != ".." && step.size() != 4) || e.temporary.find('/') != std::string::npos ||
            e.old.find('/') != std::string::npos || (!e.temporary.empty() && e.temporary == e.old))
            std::abort();
    }
    // Taken for the save it is named after: that file last, put in place, and at most two more.
    const std::string last = journal.entries.back().target;
    for (const auto& [folder, name] : {std::pair<const char*, std::string>{"/data", last + ".~1-2.journal"},
                                       {"/data/Maps", last.substr(last.rfind('/') + 1) + ".~1-2.journal"}}) {
        std::string why;
        if (!platform::JournalFitsItsSave(folder, name, journal, &why)) {
            if (why.empty())
                std::abort();
            continue;
        }
        const std::string file = name.substr(0, name.rfind(".~"));
        if (journal.entries.size() > 3 || journal.entries.back().temporary.empty() ||
            (last != file && last != "../" + file))
            std::abort();
    }
    // A note of the first version reads back as written in that version.
    const uint32_t version = size > 4 ? data[4] : 0;
    if (platform::EncodeGroupJournal(journal, version) != std::string(reinterpret_cast<const char*>(data), size))
        std::abort();
    return 0;
}
