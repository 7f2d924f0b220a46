// A journal found beside the files is input: it reaches only its own group's files, it belongs to its writer and not
// to a process id, and its recovery is done whole or not at all, saying which files it changed.
#include "CrashModel.h"
#include "SafeWriteFixture.h"

#include "platform/system/FileLayer.h"
#include "platform/system/GroupJournal.h"
#include "platform/system/SafeFileGroup.h"
#include "platform/system/SafeWrite.h"
#include "tests/support/JournalEntries.h"

#include <csignal>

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
    };
    const Files before = {{"outside.txt", "outside"},
                          {"outside2.txt", "outside too"},
                          {"pack/Keep.txt", "unrelated"},
                          {"pack/Maps/Keep.bmp", "unrelated picture"},
                          {"pack/Keep.txt.~" + d + "-3.tmp", "evil"}};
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
        for (const char* kept : {"outside.txt", "outside2.txt", "pack/Keep.txt", "pack/Maps/Keep.bmp"})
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

// An area map's save cut short before its files took their places, its picture in Maps: a recovery that cannot put
// the area map in place puts the picture back, and says which files it could not put back.
TEST_F(GroupRecoveryTest, ARecoveryIsWholeOrPutBackAndSaysWhatItChanged)
{
    const std::string d = std::to_string(DeadProcess());
    const std::string bmpNew = "Other.bmp.~" + d + "-1.tmp", bmpOld = "Other.bmp.~" + d + "-2.tmp";
    const std::string zraNew = "Other.zra.~" + d + "-3.tmp", zraOld = "Other.zra.~" + d + "-4.tmp";
    const std::string journal = "Other.zra.~" + d + "-5.journal";
    const Files pending = {
        {"Maps/Other.bmp", "old picture"},
        {"Maps/" + bmpNew, "new picture"},
        {"Maps/" + bmpOld, "old picture"},
        {"Other.zra", "old area map"},
        {zraNew, "new area map"},
        {zraOld, "old area map"},
        {journal, Note({Replacing("Maps/Other.bmp", bmpNew, "new picture", bmpOld, "old picture"),
                        Replacing("Other.zra", zraNew, "new area map", zraOld, "old area map")})},
        {"Maps/" + journal, Note({Replacing("Other.bmp", bmpNew, "new picture", bmpOld, "old picture"),
                                  Replacing("../Other.zra", zraNew, "new area map", zraOld, "old area map")})},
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

} // namespace
