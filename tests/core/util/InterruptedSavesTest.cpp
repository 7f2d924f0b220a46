// The words of the Interrupted Save boxes: what a recovery did, what it could not put back, and what to do about a
// note that cannot be used.
#include "core/util/InterruptedSaves.h"

#include "platform/system/FileLayer.h"
#include "platform/system/GroupJournal.h"
#include "tests/support/JournalEntries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Entry = platform::SGroupJournal::Entry;

using journal_entries::Note;
using journal_entries::Replacing;

std::string Pid()
{
    return std::to_string(journal_entries::DeadProcess());
}

// Renames onto the area map fail, and so does putting the picture back.
class CStuckLayer : public platform::CRecordingFileLayer {
public:
    std::string m_strNoRenameTo, m_strNoRenameFrom;
    bool Rename(const std::string& from, const std::string& to) override
    {
        if (to == m_strNoRenameTo || from == m_strNoRenameFrom) {
            errno = EACCES;
            return false;
        }
        return CRecordingFileLayer::Rename(from, to);
    }
    bool Link(const std::string& from, const std::string& to) override
    {
        if (!m_strNoRenameFrom.empty()) {
            errno = EACCES;
            return false;
        }
        return CRecordingFileLayer::Link(from, to);
    }
};

class InterruptedSavesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        m_dir = fs::temp_directory_path() / ("zr-interrupted-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_dir / "pack/Maps");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    void Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    std::vector<std::string> Finish() const { return FinishInterruptedSaves((m_dir / "pack").string(), true); }
    fs::path m_dir;
};

// A damaged note, or one naming a file outside its folders, is kept and the box says what to do about it.
TEST_F(InterruptedSavesTest, ANoteThatCannotBeUsedSaysWhatToDo)
{
    const std::string note = "Quay.zri.~" + Pid() + "-1.journal";
    for (const std::string& bytes : {std::string("ZRGJ damaged"), Note({{"../outside.txt", "", "", 0, 0}})}) {
        Put("outside.txt", "outside");
        Put("pack/" + note, bytes);
        for (int time = 0; time < 2; ++time) {
            const std::vector<std::string> messages = Finish();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].find("finished:"), std::string::npos) << messages[0];
            EXPECT_NE(messages[0].find("Check Quay.zri"), std::string::npos) << messages[0];
            EXPECT_NE(messages[0].find("then remove the note " + note), std::string::npos) << messages[0];
        }
        EXPECT_TRUE(fs::exists(m_dir / "outside.txt"));
    }
}

// A file of the save written since: the box says the save is over and which file was written since.
TEST_F(InterruptedSavesTest, AFileWrittenSinceIsNamed)
{
    const std::string d = Pid();
    Put("pack/Quay.zri", "written since");
    Put("pack/Quay.zri.~" + d + "-1.tmp", "new scenario");
    Put("pack/Quay.zri.~" + d + "-3.journal",
        Note({Replacing("Quay.zri", "Quay.zri.~" + d + "-1.tmp", "new scenario", "", "")}));
    const std::vector<std::string> messages = Finish();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Quay.zri\nhave been saved again"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("none of its files was changed"), std::string::npos) << messages[0];
}

// A recovery that fails half-way says "Nothing was changed" only when it put back what it did, and else names the
// files it left changed.
TEST_F(InterruptedSavesTest, AFailedRecoveryNamesTheFilesItChanged)
{
    const std::string d = Pid();
    const std::string bmpNew = "Other.bmp.~" + d + "-1.tmp", bmpOld = "Other.bmp.~" + d + "-2.tmp";
    const std::string zraNew = "Other.zra.~" + d + "-3.tmp", zraOld = "Other.zra.~" + d + "-4.tmp";
    for (bool putBackFails : {false, true}) {
        SCOPED_TRACE(putBackFails ? "the picture cannot be put back" : "the picture is put back");
        fs::remove_all(m_dir / "pack");
        fs::create_directories(m_dir / "pack/Maps");
        Put("pack/Maps/Other.bmp", "old picture");
        Put("pack/Maps/" + bmpNew, "new picture");
        Put("pack/Maps/" + bmpOld, "old picture");
        Put("pack/Other.zra", "old area map");
        Put("pack/" + zraNew, "new area map");
        Put("pack/" + zraOld, "old area map");
        Put("pack/Other.zra.~" + d + "-5.journal",
            Note({Replacing("Maps/Other.bmp", bmpNew, "new picture", bmpOld, "old picture"),
                  Replacing("Other.zra", zraNew, "new area map", zraOld, "old area map")}));
        CStuckLayer layer;
        layer.m_strNoRenameTo = (m_dir / "pack/Other.zra").string();
        if (putBackFails)
            layer.m_strNoRenameFrom = (m_dir / "pack/Maps/Other.bmp").string();
        platform::CFileLayerScope scope(layer);
        const std::vector<std::string> messages = Finish();
        ASSERT_EQ(messages.size(), 1u);
        const std::string& text = messages[0];
        EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
        EXPECT_EQ(text.find("Nothing was changed") != std::string::npos, !putBackFails) << text;
        const size_t changed = text.find("changed and could not be put back:");
        EXPECT_EQ(changed != std::string::npos, putBackFails) << text;
        if (putBackFails) {
            EXPECT_NE(text.find("Other.bmp\n", changed), std::string::npos) << text;
        }
    }
}

// A save written over since its note: the box says its note and copies were removed only when they were.
TEST_F(InterruptedSavesTest, ABoxSaysRemovedOnlyOfWhatWasRemoved)
{
    const std::string d = Pid();
    for (bool removals : {false, true}) {
        SCOPED_TRACE(removals ? "removals work" : "removals fail");
        Put("pack/Quay.zri", "written since");
        Put("pack/Quay.zri.~" + d + "-1.tmp", "new scenario");
        Put("pack/Quay.zri.~" + d + "-3.journal",
            Note({Replacing("Quay.zri", "Quay.zri.~" + d + "-1.tmp", "new scenario", "", "")}));
        platform::CRecordingFileLayer layer;
        if (!removals)
            layer.FailCallsStartingWith("remove ", EACCES);
        std::vector<std::string> messages;
        {
            platform::CFileLayerScope scope(layer);
            messages = Finish();
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].find("were removed") != std::string::npos, removals) << messages[0];
        EXPECT_EQ(messages[0].find("could not be removed") != std::string::npos, !removals) << messages[0];
        EXPECT_EQ(fs::exists(m_dir / ("pack/Quay.zri.~" + d + "-3.journal")), !removals);
        EXPECT_EQ(fs::exists(m_dir / ("pack/Quay.zri.~" + d + "-1.tmp")), !removals);
    }
}

// An area map's save that can be neither finished nor undone, or whose note is damaged in the data folder, its note in
// the data folder and in Maps: told once at each look, with what to check and both copies of the note to remove.
TEST_F(InterruptedSavesTest, ASaveInTwoFoldersThatNeedsTheUserIsToldOnceWithWhatToCheck)
{
    const std::string d = Pid();
    const std::string bmpNew = "Other.bmp.~" + d + "-1.tmp", bmpOld = "Other.bmp.~" + d + "-2.tmp";
    const std::string zraNew = "Other.zra.~" + d + "-3.tmp", zraOld = "Other.zra.~" + d + "-4.tmp";
    const std::string note = "Other.zra.~" + d + "-5.journal";
    const std::string pack = (m_dir / "pack").string();
    const std::string inData = Note({Replacing("Maps/Other.bmp", bmpNew, "new picture", bmpOld, "old picture"),
                                     Replacing("Other.zra", zraNew, "new area map", zraOld, "old area map")});
    const struct {
        const char* what;
        std::string dataNote;
        std::string reason;
    } cases[] = {
        {"stuck", inData, "the old " + pack + "/Maps/Other.bmp is no longer there"},
        {"damaged", inData.substr(0, inData.size() - 1) + "x", "the note is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The new picture in place and its old one gone; the new area map gone.
        Put("pack/Maps/Other.bmp", "new picture");
        Put("pack/Other.zra", "old area map");
        Put("pack/" + zraOld, "old area map");
        Put("pack/" + note, c.dataNote);
        Put("pack/Maps/" + note, Note({Replacing("Other.bmp", bmpNew, "new picture", bmpOld, "old picture"),
                                       Replacing("../Other.zra", zraNew, "new area map", zraOld, "old area map")}));
        for (int look = 0; look < 2; ++look) {
            const std::vector<std::string> messages = Finish();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find(c.reason), std::string::npos) << messages[0];
            EXPECT_NE(messages[0].find("Check Other.zra and the files that go with it in " + pack), std::string::npos)
                << messages[0];
            EXPECT_NE(messages[0].find("remove the note " + note + " there and its copy in " + pack + "/Maps."),
                      std::string::npos)
                << messages[0];
        }
        EXPECT_TRUE(fs::exists(m_dir / "pack" / note));
        EXPECT_TRUE(fs::exists(m_dir / "pack/Maps" / note));
        EXPECT_TRUE(fs::exists(m_dir / "pack" / zraOld));
    }
}

} // namespace
