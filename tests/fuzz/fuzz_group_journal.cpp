// Fuzzes the reader of a group's journal: bytes it accepts name every file beside its target and write back the same.
#include "platform/system/GroupJournal.h"

#include <cstdint>
#include <cstdlib>
#include <string>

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
    for (const auto& e : journal.entries)
        if (e.target.empty() || e.target.front() == '/' || e.temporary.find('/') != std::string::npos ||
            e.old.find('/') != std::string::npos)
            std::abort();
    if (platform::EncodeGroupJournal(journal) != std::string(reinterpret_cast<const char*>(data), size))
        std::abort();
    return 0;
}
