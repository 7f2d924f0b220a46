// A journal found beside the files is input: it reaches only its own group's files, it belongs to its writer and not
// to a process id, and its recovery is done whole or not at all, saying which files it changed.
#include "CrashModel.h"
#include "SafeWriteFixture.h"

#include "platform/system/FileLayer.h"
#include "platform/system/GroupJournal.h"
#include "platform/system/SafeFileGroup.h"
#include "platform/system/SafeWrite.h"
#include "tests/support/JournalEntries.h"
#include "tests/support/KillAtStep.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using crashmodel::Files;
using EOutcome = platform::SGroupRecovery::EOutcome;
using Entry = platform::SGroupJournal::Entry;

using journal_entries::DeadProcess;
using journal_entries::Note;
using journal_entries::Replacing;

class GroupRecoveryTest : public SafeWriteTest {
protected:
    fs::path Pack() const { return m_dir / "pack"; }
    std::vector<platform::SGroupRecovery> RecoverPack() const
    {
        auto all = platform::RecoverFileGroups(Pack().string());
        for (auto& r : platform::RecoverFileGroups((Pack() / "Maps").string()))
            all.push_back(std::move(r));
        return all;
    }
};

// A note names files outside the data folder, or files of the folder the save never wrote: nothing is touched.
TEST_F(GroupRecoveryTest, ANoteReachesOnlyWhatItsSaveWrote)
{
    const std::string d = std::to_string(DeadProcess());
    const std::string journal = "Quay.zri.~" + d + "-1.journal";
    const Entry removeKeep = Replacing("../Keep.txt", "", "", "Keep.txt.~" + d + "-2.tmp", "another text");
    const Entry removeKeepFirst = Replacing("Keep.txt", "", "", "Keep.txt.~" + d + "-2.tmp", "unrelated");
    Entry replaceKeep = Replacing("Keep.txt", "Keep.txt.~" + d + "-3.tmp", "evil", "", "");
    // The designer's scenario, and a list of another one, with temporaries of writers beside them.
    const std::string millbrook = "Millbrook.zri.~" + d + "-7.journal";
    const Entry evilScenario = Replacing("Millbrook.zri", "Millbrook.zri.~" + d + "-4.tmp", "evil scenario",
                                         "Millbrook.zri.~" + d + "-8.tmp", "");
    const Entry removeScenario =
        Replacing("../Millbrook.zri", "", "", "Millbrook.zri.~" + d + "-8.tmp", "designer's scenario");
    const Entry otherList = Replacing("Other.csv", "Other.csv.~" + d + "-5.tmp", "evil list",
                                      "Other.csv.~" + d + "-9.tmp", "designer's list");
    const Entry quay = Replacing("Quay.zri", "Quay.zri.~" + d + "-6.tmp", "new scenario", "", "");
    const struct {
        const char* what;
        std::string at; // the note's path below the pack
        std::string bytes;
    } cases[] = {
        {"a removal one folder up", journal, Note({{"../outside.txt", "", "", 0, 0}})},
        {"a removal up through Maps", journal, Note({{"Maps/../../outside2.txt", "", "", 0, 0}})},
        {"a removal two folders up from Maps", "Maps/" + journal, Note({{"../../outside.txt", "", "", 0, 0}})},
        {"a removal of the first version one folder up", journal, Note({{"../outside.txt", "", "", 0, 0}}, 1)},
        {"a removal of a file holding something else", "Maps/" + journal, Note({removeKeep})},
        {"a removal of the first version without the old file", journal, Note({removeKeepFirst}, 1)},
        {"a file of the folder that held something else replaced", journal, Note({replaceKeep})},
        {"a note of the first version over a file its save did not leave", millbrook, Note({evilScenario}, 1)},
        {"a removal from Maps of a file of the data folder", "Maps/" + millbrook, Note({removeScenario})},
        {"a list of another scenario", journal, Note({otherList, quay})},
    };
    const Files before = {{"outside.txt", "outside"},
                          {"outside2.txt", "outside too"},
                          {"pack/Keep.txt", "unrelated"},
                          {"pack/Maps/Keep.bmp", "unrelated picture"},
                          {"pack/Keep.txt.~" + d + "-3.tmp", "evil"},
                          {"pack/Millbrook.zri", "designer's scenario"},
                          {"pack/Millbrook.zri.~" + d + "-4.tmp", "evil scenario"},
                          {"pack/Other.csv", "designer's list"},
                          {"pack/Other.csv.~" + d + "-5.tmp", "evil list"},
                          {"pack/Quay.zri.~" + d + "-6.tmp", "new scenario"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Files files = before;
        files["pack/" + c.at] = c.bytes;
        crashmodel::WriteTree(m_dir, files);
        for (const platform::SGroupRecovery& r : RecoverPack()) {
            EXPECT_TRUE(r.outcome == EOutcome::Failed || r.outcome == EOutcome::Superseded) << r.error;
            EXPECT_TRUE(r.changed.empty());
        }
        const Files after = crashmodel::ReadTree(m_dir);
        for (const char* kept : {"outside.txt", "outside2.txt", "pack/Keep.txt", "pack/Maps/Keep.bmp",
                                 "pack/Millbrook.zri", "pack/Other.csv"})
            EXPECT_EQ(after.count(kept) ? after.at(kept) : "(gone)", files.at(kept)) << kept;
    }
}

// A writer at work keeps its journal, and a save of a file it names waits for it; once the writer is gone its
// journal is recovered, whatever process now has its id.
TEST_F(GroupRecoveryTest, AJournalBelongsToItsWriterNotToItsProcessId)
{
    const Files before = {{"Quay.zri", "old scenario"}, {"Quay.csv", "old agencies"}};
    crashmodel::WriteTree(Pack(), before);
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Stops before its first file takes its place, the journal on the disk, until it is killed.
        class CStopLayer : public platform::CRecordingFileLayer {
        public:
            CStopLayer(std::string at, int ready, int go) : m_strAt(std::move(at)), m_nReady(ready), m_nGo(go) {}
            bool Rename(const std::string& from, const std::string& to) override
            {
                char c = 0;
                if (to == m_strAt && ::write(m_nReady, "x", 1) == 1)
                    (void)!::read(m_nGo, &c, 1);
                return CRecordingFileLayer::Rename(from, to);
            }

        private:
            std::string m_strAt;
            int m_nReady, m_nGo;
        } layer((Pack() / "Quay.csv").string(), ready[1], go[0]);
        platform::CFileLayerScope scope(layer);
        platform::CSafeFileGroup group;
        for (const auto& [name, text] : Files{{"Quay.csv", "new agencies"}, {"Quay.zri", "new scenario"}}) {
            platform::CSafeFile file((Pack() / name).string());
            if (!file.Open() || !file.Write(text.data(), text.size()))
                ::_exit(1);
            group.Replace(file.Release(), (Pack() / name).string());
        }
        group.Commit();
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the writer never reached its first rename";

    const Files held = crashmodel::ReadTree(Pack());
    EXPECT_TRUE(platform::RecoverFileGroups(Pack().string()).empty());
    std::string error;
    errno = 0;
    EXPECT_FALSE(platform::WriteFileSafely((Pack() / "Quay.zri").string(), std::string("meanwhile"), &error));
    EXPECT_EQ(errno, EBUSY);
    EXPECT_NE(error.find("still under way"), std::string::npos) << error;
    EXPECT_EQ(crashmodel::ReadTree(Pack()), held);

    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ::close(ready[0]);
    ::close(go[1]);
    // The journal now carries the id of a running process (this test's parent), with a temporary of a journal the
    // same writer was writing.
    const std::string running = std::to_string(::getppid());
    for (const auto& [name, bytes] : held)
        if (platform::IsJournalName(name)) {
            fs::rename(Pack() / name, Pack() / ("Quay.zri.~" + running + "-1.journal"));
            std::ofstream(Pack() / ("Quay.zri.~" + running + "-1.journal.~" + running + "-2.tmp")) << "cut short";
        }
    const auto results = platform::RecoverFileGroups(Pack().string());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, EOutcome::Finished) << results[0].error;
    EXPECT_EQ(crashmodel::ReadTree(Pack()), (Files{{"Quay.zri", "new scenario"}, {"Quay.csv", "new agencies"}}));
    EXPECT_TRUE(platform::WriteFileSafely((Pack() / "Quay.zri").string(), std::string("later"), &error)) << error;
}

// Renames onto some targets fail; a second list of paths fails to be put back as well.
class CFailingLayer : public platform::CRecordingFileLayer {
public:
    std::vector<std::string> m_aNoRenameTo, m_aNoRenameFrom;
    bool m_bNoLinks = false;
    bool Rename(const std::string& from, const std::string& to) override
    {
        for (const std::string& path : m_aNoRenameTo)
            if (to == path)
                return Refuse();
        for (const std::string& path : m_aNoRenameFrom)
            if (from == path)
                return Refuse();
        return CRecordingFileLayer::Rename(from, to);
    }
    bool Link(const std::string& from, const std::string& to) override
    {
        return m_bNoLinks ? Refuse() : CRecordingFileLayer::Link(from, to);
    }

private:
    static bool Refuse()
    {
        errno = EACCES;
        return false;
    }
};

// The names of an area map's save ("Other.zra" with its picture "Maps/Other.bmp") by a dead writer, and its note's
// two copies, in the data folder and in Maps.
struct CutAreaMap {
    const std::string d = std::to_string(DeadProcess());
    const std::string bmpNew = "Other.bmp.~" + d + "-1.tmp", bmpOld = "Other.bmp.~" + d + "-2.tmp";
    const std::string zraNew = "Other.zra.~" + d + "-3.tmp", zraOld = "Other.zra.~" + d + "-4.tmp";
    const std::string journal = "Other.zra.~" + d + "-5.journal";
    std::string DataNote() const
    {
        return Note({Replacing("Maps/Other.bmp", bmpNew, "new picture", bmpOld, "old picture"),
                     Replacing("Other.zra", zraNew, "new area map", zraOld, "old area map")});
    }
    std::string MapsNote() const
    {
        return Note({Replacing("Other.bmp", bmpNew, "new picture", bmpOld, "old picture"),
                     Replacing("../Other.zra", zraNew, "new area map", zraOld, "old area map")});
    }
};

// An area map's save cut short before its files took their places, its picture in Maps: a recovery that cannot put
// the area map in place puts the picture back, and says which files it could not put back.
TEST_F(GroupRecoveryTest, ARecoveryIsWholeOrPutBackAndSaysWhatItChanged)
{
    const CutAreaMap cut;
    const std::string &bmpNew = cut.bmpNew, &bmpOld = cut.bmpOld, &zraNew = cut.zraNew, &zraOld = cut.zraOld;
    const std::string& journal = cut.journal;
    const Files pending = {
        {"Maps/Other.bmp", "old picture"}, {"Maps/" + bmpNew, "new picture"},
        {"Maps/" + bmpOld, "old picture"}, {"Other.zra", "old area map"},
        {zraNew, "new area map"},          {zraOld, "old area map"},
        {journal, cut.DataNote()},         {"Maps/" + journal, cut.MapsNote()},
    };
    const std::string bmp = (Pack() / "Maps/Other.bmp").string();
    for (bool putBackFails : {false, true}) {
        SCOPED_TRACE(putBackFails ? "the picture cannot be put back" : "the picture is put back");
        crashmodel::WriteTree(Pack(), pending);
        {
            CFailingLayer layer;
            layer.m_aNoRenameTo = {(Pack() / "Other.zra").string()};
            if (putBackFails) {
                layer.m_aNoRenameFrom = {bmp};
                layer.m_bNoLinks = true;
            }
            platform::CFileLayerScope scope(layer);
            // The journal's copy in Maps is tried too, and fails the same way.
            const auto results = RecoverPack();
            ASSERT_EQ(results.size(), 2u);
            EXPECT_EQ(results[1].outcome, EOutcome::Failed);
            EXPECT_EQ(results[0].outcome, EOutcome::Failed);
            EXPECT_NE(results[0].error.find("Other.zra"), std::string::npos) << results[0].error;
            EXPECT_EQ(results[0].changed, putBackFails ? std::vector<std::string>{bmp} : std::vector<std::string>{});
        }
        const Files after = crashmodel::ReadTree(Pack());
        if (!putBackFails)
            EXPECT_EQ(after, pending);
        else
            EXPECT_EQ(after.at("Maps/Other.bmp"), "new picture");
        // Once the area map can be put in place, the save is finished whole.
        const auto results = RecoverPack();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].outcome, EOutcome::Finished) << results[0].error;
        EXPECT_EQ(crashmodel::ReadTree(Pack()),
                  (Files{{"Maps/Other.bmp", "new picture"}, {"Other.zra", "new area map"}}));
    }
}

// Every name below `root` with what it is: a file's bytes, where a link leads, or a folder.
std::map<std::string, std::string> Kinds(const fs::path& root)
{
    std::map<std::string, std::string> kinds;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string& kind = kinds[e.path().lexically_relative(root).generic_string()];
        if (e.is_symlink()) {
            kind = "link to " + fs::read_symlink(e.path()).string();
        } else if (e.is_directory()) {
            kind = "folder";
        } else {
            std::ifstream in(e.path(), std::ios::binary);
            kind = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        }
    }
    return kinds;
}

// A note that names a folder, a link or a file that cannot be read, or records a version no file has (what earlier
// recoveries gave whatever was no plain file): nothing is touched, and the recovery says which file and why.
TEST_F(GroupRecoveryTest, OnlyPlainFilesItCanReadAreActedOn)
{
    const std::string d = std::to_string(DeadProcess());
    const auto tmp = [&](const std::string& name, int n) { return name + ".~" + d + "-" + std::to_string(n) + ".tmp"; };
    // A new scenario whose new file is gone: the change can only be undone.
    const Entry gone = Replacing("Quay.zri", tmp("Quay.zri", 2), "new scenario", "", "");
    const auto noFile = [&](const std::string& folder) {
        Entry e = Replacing(folder, tmp(folder, 3), "", "", "");
        e.size = platform::kNoFileSize;
        e.hash = 0;
        return e;
    };
    Entry linkedOld = Replacing("Quay.csv", tmp("Quay.csv", 5), "new list", tmp("Quay.csv", 4), "outside");
    Entry linkedNoFile = linkedOld;
    linkedNoFile.oldSize = platform::kNoFileSize;
    linkedNoFile.oldHash = 0;
    // The scenario and a list of it ready to be finished, the scores already removed.
    const Entry scenario =
        Replacing("Quay.zri", tmp("Quay.zri", 7), "new scenario", tmp("Quay.zri", 8), "old scenario");
    const Entry scores = Replacing("Quay Scores.csv", "", "", tmp("Quay Scores.csv", 6), "old scores");
    const Entry list = Replacing("Quay.csv", tmp("Quay.csv", 9), "new list", tmp("Quay.csv", 10), "old list");
    const Files ready = {{"pack/Quay.zri", "old scenario"},
                         {"pack/" + tmp("Quay.zri", 7), "new scenario"},
                         {"pack/" + tmp("Quay.zri", 8), "old scenario"},
                         {"pack/Quay.csv", "old list"},
                         {"pack/" + tmp("Quay.csv", 9), "new list"},
                         {"pack/" + tmp("Quay.csv", 10), "old list"},
                         {"pack/" + tmp("Quay Scores.csv", 6), "old scores"}};
    const struct {
        const char* what;
        std::string note;
        Files files;
        std::vector<std::string> folders; // below the pack
        std::string link;                 // below the pack, to ../../outside.txt
        std::string unreadable;           // below the pack
        std::string told;                 // in the reason
    } cases[] = {
        {"the Maps folder with a version of no file", Note({noFile("Maps"), gone}), {}, {}, "", "", "damaged"},
        {"the Saves folder with a version of no file", Note({noFile("Saves"), gone}), {}, {}, "", "", "damaged"},
        {"an empty folder with a version of no file", Note({noFile("Empty"), gone}), {}, {"Empty"}, "", "", "damaged"},
        {"an old file kept as a link out, with a version of no file",
         Note({linkedNoFile, gone}),
         {{"pack/Quay.csv", "new list"}},
         {},
         tmp("Quay.csv", 4),
         "",
         "damaged"},
        {"an old file kept as a link out",
         Note({linkedOld, gone}),
         {{"pack/Quay.csv", "new list"}},
         {},
         tmp("Quay.csv", 4),
         "",
         tmp("Quay.csv", 4) + " is a symbolic link"},
        {"a folder in the place of a list",
         Note({scores, scenario}),
         ready,
         {"Quay Scores.csv"},
         "",
         "",
         "Quay Scores.csv is a folder"},
        {"a list that cannot be read",
         Note({list, scenario}),
         ready,
         {},
         "",
         "Quay.csv",
         "Quay.csv cannot be read: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Files files = c.files;
        files["outside.txt"] = "outside";
        files["pack/Maps/Keep.bmp"] = "picture";
        files["pack/Saves/Game.sav"] = "saved game";
        files["pack/Quay.zri.~" + d + "-1.journal"] = c.note;
        crashmodel::WriteTree(m_dir, files);
        for (const std::string& folder : c.folders)
            fs::create_directories(Pack() / folder);
        if (!c.link.empty())
            fs::create_symlink("../outside.txt", Pack() / c.link);
        platform::CRecordingFileLayer layer;
        if (!c.unreadable.empty()) {
            // Root reads any file: the file layer's reads refuse it as they would another user.
            layer.FailReadsOf((Pack() / c.unreadable).string());
            if (::geteuid() != 0)
                fs::permissions(Pack() / c.unreadable, fs::perms::none);
        }
        const std::map<std::string, std::string> before = Kinds(m_dir);
        std::vector<platform::SGroupRecovery> results;
        {
            platform::CFileLayerScope scope(layer);
            results = RecoverPack();
        }
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].outcome, EOutcome::Failed);
        EXPECT_TRUE(results[0].changed.empty());
        EXPECT_NE(results[0].error.find(c.told), std::string::npos) << results[0].error;
        EXPECT_EQ(Kinds(m_dir), before);
        if (!c.unreadable.empty())
            fs::permissions(Pack() / c.unreadable, fs::perms::owner_all);
    }
}

// Stages and commits a scenario with its list below `pack`, the list first.
void SaveQuay(const fs::path& pack, const std::string& list, const std::string& scenario)
{
    platform::CSafeFileGroup group;
    for (const auto& [name, text] : Files{{"Quay.csv", list}, {"Quay.zri", scenario}}) {
        platform::CSafeFile file((pack / name).string());
        if (!file.Open() || !file.Write(text.data(), text.size()))
            ::_exit(2);
        group.Replace(file.Release(), (pack / name).string());
    }
    ::_exit(group.Commit() ? 0 : 3);
}

// A list kept as a link to a table several scenarios share, and a save over it killed at each step: the next look
// finishes or undoes it whole, the shared table untouched and nothing of the save left.
TEST_F(GroupRecoveryTest, ASaveOverALinkedListIsRecoveredWholeAtEveryStep)
{
    const Files shared = {{"shared/Agencies.csv", "shared agencies"}, {"pack/Maps/Keep.bmp", "picture"}};
    Files old = shared, fresh = shared;
    old["pack/Quay.csv"] = "shared agencies";
    old["pack/Quay.zri"] = "old scenario";
    fresh["pack/Quay.csv"] = "new agencies";
    fresh["pack/Quay.zri"] = "new scenario";
    bool completed = false, finished = false;
    for (int step = 1; !completed && step < 60; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        Files files = shared;
        files["pack/Quay.zri"] = "old scenario";
        crashmodel::WriteTree(m_dir, files);
        fs::create_symlink("../shared/Agencies.csv", Pack() / "Quay.csv");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            fixtures::CKillAtStep layer(step);
            platform::CFileLayerScope scope(layer);
            SaveQuay(Pack(), "new agencies", "new scenario");
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(completed || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << status;
        for (const platform::SGroupRecovery& r : RecoverPack()) {
            EXPECT_NE(r.outcome, EOutcome::Failed) << r.error;
            finished = finished || r.outcome == EOutcome::Finished;
        }
        // Links followed: a link left over reads as a file too.
        const Files after = crashmodel::ReadTree(m_dir);
        EXPECT_TRUE(after == old || after == fresh) << ::testing::PrintToString(after);
        if (completed) {
            EXPECT_EQ(after, fresh);
        }
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(completed);
    EXPECT_TRUE(finished);
}

// Holds the first rename made through it until it is let go.
class CFirstRenameHeld : public platform::CRecordingFileLayer {
public:
    bool Rename(const std::string& from, const std::string& to) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_bHeld) {
            m_bHeld = true;
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_bGo; });
        }
        lock.unlock();
        return CRecordingFileLayer::Rename(from, to);
    }
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_bHeld; });
    }
    void Go()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bGo = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bHeld = false, m_bGo = false;
};

// Whether some process or thread waits for a lock on the file `path`.
bool SomeoneWaitsToLock(const fs::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        if (line.find("->") == std::string::npos)
            continue;
        std::istringstream fields(line);
        for (std::string field; fields >> field;) {
            const size_t colon = field.rfind(':');
            if (std::count(field.begin(), field.end(), ':') == 2 &&
                field.substr(colon + 1) == std::to_string(st.st_ino))
                return true;
        }
    }
    return false;
}

// Two programs start together on an area map's save cut short, one looking at the data folder and one at Maps, where
// each finds a copy of its note: one recovers it while the other waits, and the other then has nothing to say.
TEST_F(GroupRecoveryTest, TwoRecoveriesOfOneSaveAreOneAfterTheOther)
{
    const CutAreaMap cut;
    const std::string &bmpOld = cut.bmpOld, &zraNew = cut.zraNew, &zraOld = cut.zraOld;
    const std::string& journal = cut.journal;
    // The picture in place, the area map not yet.
    crashmodel::WriteTree(Pack(), {{"Maps/Other.bmp", "new picture"},
                                   {"Maps/" + bmpOld, "old picture"},
                                   {"Other.zra", "old area map"},
                                   {zraNew, "new area map"},
                                   {zraOld, "old area map"},
                                   {journal, cut.DataNote()},
                                   {"Maps/" + journal, cut.MapsNote()}});
    CFirstRenameHeld layer;
    platform::CFileLayerScope scope(layer);
    std::vector<platform::SGroupRecovery> first, second;
    std::thread data([&] { first = platform::RecoverFileGroups(Pack().string()); });
    ASSERT_TRUE(layer.WaitHeld());
    std::atomic<bool> done{false};
    std::thread maps([&] {
        second = platform::RecoverFileGroups((Pack() / "Maps").string());
        done = true;
    });
    // The second goes as far as it can while the first is held: to its end, or to a wait for the first.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && !SomeoneWaitsToLock(Pack() / "Maps" / journal) && !SomeoneWaitsToLock(Pack() / journal) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    layer.Go();
    data.join();
    maps.join();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].outcome, EOutcome::Finished) << first[0].error;
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(crashmodel::ReadTree(Pack()), (Files{{"Maps/Other.bmp", "new picture"}, {"Other.zra", "new area map"}}));
}

} // namespace
