// A note of an interrupted save given as a pipe or a folder: the box says the note cannot be used, at once, where a
// pipe held the editor's start, and the game's listing, until another program wrote to it.
#include "core/util/InterruptedSaves.h"

#include "support/PipeInTheWay.h"
#include "tests/support/JournalEntries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;

TEST(InterruptedSavesGiven, ANoteThatIsAPipeOrAFolderIsToldAtOnce)
{
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("zr-interrupted-pipe-" + std::to_string(rd()));
    fs::create_directories(dir / "Maps");
    const std::string pid = std::to_string(journal_entries::DeadProcess());
    const std::string pipeNote = "Quay.zri.~" + pid + "-1.journal";
    const std::string folderNote = "Town.zra.~" + pid + "-2.journal";
    fixtures::PipeInTheWay pipe((dir / pipeNote).string());
    ASSERT_TRUE(pipe.Made());
    fs::create_directory(dir / "Maps" / folderNote);
    const std::vector<std::string> messages = FinishInterruptedSaves(dir.string(), true);
    EXPECT_FALSE(pipe.Released());
    ASSERT_EQ(messages.size(), 2u);
    std::string all = messages[0] + "\n" + messages[1];
    EXPECT_NE(all.find("then remove the note " + pipeNote), std::string::npos) << all;
    EXPECT_NE(all.find("then remove the note " + folderNote), std::string::npos) << all;
    EXPECT_TRUE(fs::is_directory(dir / "Maps" / folderNote));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
