// A group of files put in place is all old or all new after a crash at any point: every state a power cut could
// leave, a crash in the recovery itself, and a writer killed at each step; a damaged journal loses nothing.
#include "CrashModel.h"
#include "SafeWriteFixture.h"
#include "tests/support/KillAtStep.h"

#include "platform/system/FileLayer.h"
#include "platform/system/GroupJournal.h"
#include "platform/system/SafeFileGroup.h"
#include "platform/system/SafeWrite.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using crashmodel::Files;
using EOutcome = platform::SGroupRecovery::EOutcome;

struct Target {
    std::string name;                  // relative to the root
    std::optional<std::string> before; // none: not there
    std::optional<std::string> after;
};

// A scenario over another one with its two lists, the scores going (the scenario saved has none); an area map over
// another one, its picture new in Maps.
const std::vector<Target> kScenario = {{"Quay.csv", "old agencies", "new agencies"},
                                       {"Quay Scores.csv", "old scores", std::nullopt},
                                       {"Quay.zri", "old scenario", "new scenario"}};
const std::vector<Target> kAreaMap = {{"Maps/Other.bmp", std::nullopt, "new picture"},
                                      {"Other.zra", "old area map", "new area map"}};

class GroupCrashTest : public SafeWriteTest {
protected:
    static Files Before(const std::vector<Target>& targets)
    {
        Files files = {{"Keep.txt", "unrelated"}};
        for (const Target& t : targets) {
            if (t.before)
                files[t.name] = *t.before;
            if (t.name.rfind("Maps/", 0) == 0)
                files["Maps/Keep.bmp"] = "unrelated picture"; // the folder is there
        }
        return files;
    }
    // Stages and commits the group under `root`.
    static void Save(const fs::path& root, const std::vector<Target>& targets)
    {
        platform::CSafeFileGroup group;
        for (const Target& t : targets) {
            const std::string target = (root / t.name).string();
            if (!t.after) {
                group.Remove(target);
                continue;
            }
            platform::CSafeFile file(target);
            ASSERT_TRUE(file.Open() && file.Write(t.after->data(), t.after->size())) << file.Error();
            group.Replace(file.Release(), target);
        }
        std::string error;
        ASSERT_TRUE(group.Commit(&error)) << error;
    }
    static std::vector<platform::SGroupRecovery> Recover(const fs::path& root)
    {
        std::vector<platform::SGroupRecovery> all = platform::RecoverFileGroups(root.string());
        if (fs::is_directory(root / "Maps"))
            for (auto& r : platform::RecoverFileGroups((root / "Maps").string()))
                all.push_back(std::move(r));
        return all;
    }
    // Whether the targets in `files` are all old or all new; which, in `which`.
    static bool Whole(const Files& files, const std::vector<Target>& targets, std::string* which)
    {
        bool old = true, fresh = true;
        for (const Target& t : targets) {
            const std::optional<std::string> now =
                files.count(t.name) ? std::optional<std::string>(files.at(t.name)) : std::nullopt;
            old = old && now == t.before;
            fresh = fresh && now == t.after;
        }
        *which = old ? "old" : fresh ? "new" : "mixed";
        return old || fresh;
    }
    // The temporaries of writers ("<name>.~<process>-<number>.tmp").
    static std::vector<std::string> Temporaries(const Files& files)
    {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files)
            if (name.find(".~") != std::string::npos && name.size() > 4 &&
                name.compare(name.size() - 4, 4, ".tmp") == 0)
                names.push_back(name);
        return names;
    }
    static bool HasJournal(const Files& files)
    {
        for (const auto& [name, bytes] : files)
            if (platform::IsJournalName(fs::path(name).filename().string()))
                return true;
        return false;
    }
    // Recovers a crash state in place and checks it: whole, no journal nor temporary left, told, and nothing more to
    // do.
    void CheckRecovered(const fs::path& root, const std::vector<Target>& targets, bool* finished) const
    {
        const bool journal = HasJournal(crashmodel::ReadTree(root));
        const auto results = Recover(root);
        for (const auto& r : results)
            EXPECT_NE(r.outcome, EOutcome::Failed) << r.error;
        if (journal) {
            EXPECT_FALSE(results.empty());
        }
        const Files after = crashmodel::ReadTree(root);
        std::string which;
        EXPECT_TRUE(Whole(after, targets, &which)) << which;
        EXPECT_EQ(after.at("Keep.txt"), "unrelated");
        EXPECT_FALSE(HasJournal(after));
        EXPECT_EQ(Temporaries(after), std::vector<std::string>{});
        EXPECT_TRUE(Recover(root).empty());
        if (!results.empty() && results.front().outcome == EOutcome::Finished)
            *finished = true;
    }
};

TEST_F(GroupCrashTest, EveryStateACrashLeavesIsRecoveredWhole)
{
    const struct {
        const char* what;
        const std::vector<Target>* targets;
        bool links;
    } cases[] = {{"a scenario and its lists", &kScenario, true},
                 {"without links", &kScenario, false},
                 {"an area map and its picture", &kAreaMap, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Files> states = crashmodel::CrashStates(
            Before(*c.targets), m_dir, [&](const fs::path& root) { Save(root, *c.targets); }, c.links);
        // Without a recovery some states are mixed: that is what the journal is for.
        bool mixed = false, finished = false;
        std::string which;
        for (const Files& state : states)
            mixed = mixed || !Whole(state, *c.targets, &which);
        EXPECT_TRUE(mixed);
        for (size_t i = 0; i < states.size(); ++i) {
            SCOPED_TRACE("state " + std::to_string(i));
            const fs::path root = m_dir / "crash";
            crashmodel::WriteTree(root, states[i]);
            CheckRecovered(root, *c.targets, &finished);
            if (HasJournal(states[i])) {
                // A crash in the recovery itself leaves a state the next recovery makes whole.
                for (const Files& again :
                     crashmodel::CrashStates(states[i], m_dir, [](const fs::path& r) { Recover(r); })) {
                    crashmodel::WriteTree(root, again);
                    CheckRecovered(root, *c.targets, &finished);
                }
            }
            if (HasFailure())
                return;
        }
        EXPECT_TRUE(finished);
    }
}

TEST_F(GroupCrashTest, AWriterKilledAtEachStepIsRecoveredWhole)
{
    bool finished = false, completed = false;
    for (int step = 1; !completed && step < 100; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        const fs::path root = m_dir / "kill";
        crashmodel::WriteTree(root, Before(kScenario));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            fixtures::CKillAtStep layer(step);
            platform::CFileLayerScope scope(layer);
            Save(root, kScenario);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(completed || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL));
        CheckRecovered(root, kScenario, &finished);
        if (completed) {
            std::string which;
            EXPECT_TRUE(Whole(crashmodel::ReadTree(root), kScenario, &which) && which == "new");
        }
    }
    EXPECT_TRUE(completed);
    EXPECT_TRUE(finished);
}

// A file of the change written since the crash (by another editor, without a look at the journal): the change is
// over, and what was written since stays, whatever state the crash left.
TEST_F(GroupCrashTest, AFileWrittenSinceIsNeverOverwrittenByTheRecovery)
{
    const fs::path root = m_dir / "since";
    for (const Files& state :
         crashmodel::CrashStates(Before(kScenario), m_dir, [&](const fs::path& r) { Save(r, kScenario); })) {
        if (!HasJournal(state))
            continue;
        Files written = state;
        written["Quay.zri"] = "written since";
        crashmodel::WriteTree(root, written);
        const auto results = Recover(root);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].outcome, EOutcome::Superseded) << results[0].error;
        EXPECT_EQ(results[0].savedSince, std::vector<std::string>{(root / "Quay.zri").string()});
        const Files after = crashmodel::ReadTree(root);
        EXPECT_FALSE(HasJournal(after));
        for (const auto& [name, bytes] : after) {
            const std::string file = name;
            const bool target =
                std::any_of(kScenario.begin(), kScenario.end(), [&](const Target& t) { return t.name == file; });
            EXPECT_TRUE(target || name == "Keep.txt") << name << " is left";
            EXPECT_EQ(bytes, written.at(name)) << name;
        }
        if (HasFailure())
            return;
    }
}

// Two writers: one killed at each step of its save of a scenario, then a second one saving two of its files, killed
// at each step too. The second settles what the first left before it writes; after a last recovery the first save
// is whole, and the second's files are both its own or neither.
TEST_F(GroupCrashTest, ASecondWriterKilledAtEachStepNeverMixesWithTheFirst)
{
    const std::vector<Target> second = {{"Quay.csv", std::nullopt, "second agencies"},
                                        {"Quay.zri", std::nullopt, "second scenario"}};
    const std::vector<Target> rest = {kScenario[1]};
    // Runs `save` in a child killed at step `step`; whether it ran to its end.
    const auto killedAt = [](int step, const std::function<void()>& save) {
        const pid_t child = ::fork();
        if (child == 0) {
            fixtures::CKillAtStep layer(step);
            platform::CFileLayerScope scope(layer);
            save();
            ::_exit(testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                    (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL));
        return WIFEXITED(status);
    };
    const fs::path root = m_dir / "two";
    bool firstDone = false;
    for (int first = 1; !firstDone && first < 100; ++first) {
        bool secondDone = false;
        for (int step = 1; !secondDone && step < 100; ++step) {
            SCOPED_TRACE("first killed at " + std::to_string(first) + ", second at " + std::to_string(step));
            crashmodel::WriteTree(root, Before(kScenario));
            firstDone = killedAt(first, [&] { Save(root, kScenario); });
            secondDone = killedAt(step, [&] { Save(root, second); });
            for (const auto& r : Recover(root))
                EXPECT_NE(r.outcome, EOutcome::Failed) << r.error;
            const Files after = crashmodel::ReadTree(root);
            EXPECT_FALSE(HasJournal(after));
            const bool zri = after.count("Quay.zri") && after.at("Quay.zri") == "second scenario";
            const bool csv = after.count("Quay.csv") && after.at("Quay.csv") == "second agencies";
            EXPECT_EQ(zri, csv);
            EXPECT_TRUE(!secondDone || zri);
            std::string which;
            EXPECT_TRUE(Whole(after, zri ? rest : kScenario, &which)) << which;
            if (HasFailure())
                return;
        }
    }
    EXPECT_TRUE(firstDone);
}

// A journal left with one new file gone: the change is undone whole. With an old file gone as well, nothing is
// touched and the reason is told; a damaged journal is told too, and its temporaries are not taken for stale.
TEST_F(GroupCrashTest, AChangeThatCannotBeFinishedIsUndoneOrLeftAsItIs)
{
    const fs::path root = m_dir / "left";
    Files journaled;
    for (const Files& state :
         crashmodel::CrashStates(Before(kScenario), m_dir, [&](const fs::path& r) { Save(r, kScenario); })) {
        std::string which;
        if (HasJournal(state) && !Whole(state, kScenario, &which) && state.size() > journaled.size())
            journaled = state; // mixed, with the most names kept
    }
    ASSERT_FALSE(journaled.empty());
    // The name other than `besides` that holds `text`.
    const auto namedIn = [](const Files& files, const std::string& text, const std::string& besides = "") {
        for (const auto& [name, bytes] : files)
            if (bytes == text && name != besides)
                return name;
        return std::string();
    };

    // The new scenario still waiting under its temporary goes missing: undone.
    Files state = journaled;
    const std::string waiting = namedIn(state, "new scenario");
    ASSERT_NE(waiting, "Quay.zri");
    state.erase(waiting);
    crashmodel::WriteTree(root, state);
    auto results = Recover(root);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, EOutcome::Undone);
    EXPECT_EQ(results[0].targets.size(), 3u);
    std::string which;
    EXPECT_TRUE(Whole(crashmodel::ReadTree(root), kScenario, &which) && which == "old") << which;

    // And the old agencies kept aside too, the new ones in place: nothing can be put back, nothing is touched.
    ASSERT_EQ(state.at("Quay.csv"), "new agencies");
    state.erase(namedIn(state, "old agencies", "Quay.csv"));
    crashmodel::WriteTree(root, state);
    results = Recover(root);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, EOutcome::Failed);
    EXPECT_NE(results[0].error.find("Quay.csv"), std::string::npos) << results[0].error;
    EXPECT_EQ(crashmodel::ReadTree(root), state);

    // A damaged journal: told, everything kept, and a later write of the scenario removes none of its temporaries.
    state = journaled;
    for (auto& [name, bytes] : state)
        if (platform::IsJournalName(name))
            bytes[bytes.size() / 2] ^= 0x20;
    crashmodel::WriteTree(root, state);
    results = Recover(root);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, EOutcome::Failed);
    EXPECT_EQ(results[0].error, "the note is damaged");
    EXPECT_EQ(crashmodel::ReadTree(root), state);
    EXPECT_EQ(platform::RemoveStaleTemporaries((root / "Quay.zri").string()), 0);
    EXPECT_TRUE(platform::WriteFileSafely((root / "Quay.csv").string(), std::string("written later")));
    Files later = state;
    later["Quay.csv"] = "written later";
    EXPECT_EQ(crashmodel::ReadTree(root), later);
}

// A list the user deleted by hand after the crash: the recovery puts its old version back, or finishes the save with
// its new one, never leaving it missing, and nothing of the save is left.
TEST_F(GroupCrashTest, AFileDeletedSinceIsPutBackOrFinished)
{
    const fs::path root = m_dir / "deleted";
    bool undone = false;
    for (const Files& state :
         crashmodel::CrashStates(Before(kScenario), m_dir, [&](const fs::path& r) { Save(r, kScenario); })) {
        if (!HasJournal(state) || state.count("Quay.csv") == 0)
            continue;
        Files deleted = state;
        deleted.erase("Quay.csv");
        crashmodel::WriteTree(root, deleted);
        const auto results = Recover(root);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_NE(results[0].outcome, EOutcome::Failed) << results[0].error;
        const Files after = crashmodel::ReadTree(root);
        std::string which;
        EXPECT_TRUE(Whole(after, kScenario, &which)) << which;
        EXPECT_EQ(Temporaries(after), std::vector<std::string>{});
        undone = undone || results[0].outcome == EOutcome::Undone;
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(undone);
}

} // namespace
