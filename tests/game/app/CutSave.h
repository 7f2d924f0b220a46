// A scenario's save cut short the way a crash cuts it: its writer killed while it put the scenario and its lists in
// place, leaving the new agency list beside the old scenario and the journal that can finish or undo the change.
#pragma once

#include "platform/system/FileLayer.h"
#include "platform/system/GroupJournal.h"
#include "platform/system/SafeFileGroup.h"
#include "platform/system/SafeWrite.h"
#include "tests/support/KillAtStep.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace cutsave {

namespace fs = std::filesystem;

// What is left beside the journal: everything a recovery needs, the new scenario gone (it can only be undone), the
// old agency list gone too (it can be neither), or a journal that cannot be read.
enum class ELeft { Finishable, Undoable, Stuck, Damaged };

inline std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool HasJournal(const fs::path& folder)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (platform::IsJournalName(it->path().filename().string()))
            return true;
    return false;
}

// A scenario "<stem>" made from the demo's Millbrook files in a folder, saved over by a writer that is killed.
class CCutSave {
public:
    // The files of the change, in the order the scenario editor puts them in place.
    static std::vector<std::string> Names(const std::string& stem)
    {
        return {stem + ".csv", stem + " Scores.csv", stem + ".zri"};
    }

    CCutSave(const fs::path& demo, std::string stem) : m_stem(std::move(stem))
    {
        const std::vector<std::string> names = Names(m_stem);
        const char* sources[] = {"Millbrook.csv", "Millbrook Scores.csv", "Millbrook.zri"};
        // The new files read as well as the old ones; a last line or bytes past the archive tell them apart.
        for (size_t i = 0; i < names.size(); ++i) {
            m_old.push_back(Read(demo / sources[i]));
            m_new.push_back(m_old.back() + (i == 2 ? "new scenario" : "\n"));
        }
        m_areaMap = Read(demo / "Millbrook.zra");
    }

    // The old scenario with its area map in `folder` as they were, then the save cut short there as `left` says.
    // False when no writer killed on the way left the new agency list beside the old scenario.
    bool MakeIn(const fs::path& folder, ELeft left)
    {
        const fs::path scratch = Scratch();
        bool made = false;
        for (int step = 1; step < 60 && !made; ++step) {
            fs::remove_all(scratch);
            fs::create_directories(scratch);
            for (size_t i = 0; i < m_old.size(); ++i)
                Write(scratch / Names(m_stem)[i], m_old[i]);
            if (!Kill(scratch, step))
                break;
            const std::vector<std::string> now = Now(scratch);
            made = HasJournal(scratch) && now[0] == m_new[0] && now[2] == m_old[2];
        }
        if (made)
            made = Leave(scratch, left);
        if (made) {
            Write(scratch / (m_stem + ".zra"), m_areaMap);
            fs::copy(scratch, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        fs::remove_all(scratch);
        return made;
    }

    // The three files' bytes in `folder` now.
    std::vector<std::string> Now(const fs::path& folder) const
    {
        std::vector<std::string> bytes;
        for (const std::string& name : Names(m_stem))
            bytes.push_back(fs::exists(folder / name) ? Read(folder / name) : std::string("<none>"));
        return bytes;
    }
    // "old", "new" or "mixed": what the files in `folder` are.
    std::string Which(const fs::path& folder) const
    {
        const std::vector<std::string> now = Now(folder);
        return now == m_old ? "old" : now == m_new ? "new" : "mixed";
    }

    const std::string& Stem() const { return m_stem; }

private:
    static fs::path Scratch()
    {
        std::random_device rd;
        return fs::temp_directory_path() / ("zr-cut-" + std::to_string(rd()) + std::to_string(rd()));
    }
    // The writer in a child process, killed before its `step`'th rename, link or removal. False when the save
    // completed (no step was left to kill it at) or the child did not end as either.
    bool Kill(const fs::path& folder, int step) const
    {
        const pid_t child = ::fork();
        if (child < 0)
            return false;
        if (child == 0) {
            fixtures::CKillAtStep layer(step);
            platform::CFileLayerScope scope(layer);
            platform::CSafeFileGroup group;
            for (size_t i = 0; i < m_new.size(); ++i) {
                const std::string target = (folder / Names(m_stem)[i]).string();
                platform::CSafeFile file(target);
                if (!file.Open() || !file.Write(m_new[i].data(), m_new[i].size()))
                    ::_exit(2);
                group.Replace(file.Release(), target);
            }
            ::_exit(group.Commit() ? 0 : 3);
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child)
            return false;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    // Takes away what `left` says from the state the killed writer left in `folder`.
    bool Leave(const fs::path& folder, ELeft left) const
    {
        fs::path journal;
        for (const auto& entry : fs::directory_iterator(folder))
            if (platform::IsJournalName(entry.path().filename().string()))
                journal = entry.path();
        platform::SGroupJournal note;
        std::string error;
        if (journal.empty() || !platform::ReadGroupJournal(journal.string(), &note, &error))
            return false;
        const auto entryOf = [&](const std::string& name) -> const platform::SGroupJournal::Entry* {
            for (const auto& e : note.entries)
                if (fs::path(e.target).filename() == name)
                    return &e;
            return nullptr;
        };
        const auto* scenario = entryOf(m_stem + ".zri");
        const auto* agencies = entryOf(m_stem + ".csv");
        if (!scenario || !agencies || scenario->temporary.empty() || agencies->old.empty())
            return false;
        std::error_code ec;
        switch (left) {
        case ELeft::Finishable:
            return true;
        case ELeft::Stuck:
            if (!fs::remove(folder / agencies->old, ec))
                return false;
            [[fallthrough]];
        case ELeft::Undoable:
            return fs::remove(folder / scenario->temporary, ec);
        case ELeft::Damaged: {
            std::string bytes = Read(journal);
            bytes[bytes.size() / 2] ^= 0x20;
            Write(journal, bytes);
            return true;
        }
        }
        return false;
    }

    std::string m_stem;
    std::vector<std::string> m_old, m_new;
    std::string m_areaMap;
};

} // namespace cutsave
