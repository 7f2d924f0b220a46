// Loading a scenario whose files were given as pipes: the scenario, its area map, its agency list or the game's info
// file. Each is refused, or left out where it has a stand-in, at once; a pipe held the load until another program
// wrote to it.
#include "game/app/ScenarioLoad.h"
#include "support/PipeInTheWay.h"
#include "tests/game/app/DemoGame.h"

#include "core/world/WorldContext.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class ScenarioLoadPipesTest : public demo_game::DemoFolderTest {};

TEST_F(ScenarioLoadPipesTest, APipeInAScenarioFilesPlaceIsNeverWaitedOn)
{
    CGame& game = m_run->Game();
    const struct {
        const char* file;
        bool loads; // the common agency list stands in for the scenario's own
    } cases[] = {{"Millbrook.zri", false}, {"Millbrook.zra", false}, {"GameInfo.txt", false}, {"Millbrook.csv", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string kept = (m_dir / (std::string(c.file) + ".kept")).string();
        fs::rename(m_dir / c.file, kept);
        {
            fixtures::PipeInTheWay pipe((m_dir / c.file).string());
            ASSERT_TRUE(pipe.Made());
            platform::ClearRecordedMessages();
            game.m_strScenarioName = "Millbrook.zri";
            EXPECT_EQ(game.LoadScenario(), c.loads);
            EXPECT_FALSE(pipe.Released());
            if (!c.loads) {
                EXPECT_FALSE(game.m_pMap);
                EXPECT_FALSE(platform::RecordedMessages().empty());
            }
            game.ReleaseScenario();
        }
        fs::rename(kept, m_dir / c.file);
    }
}

} // namespace
