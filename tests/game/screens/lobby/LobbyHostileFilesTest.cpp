// The lobby's lists over a data folder given with pipes in files' places: each is left out at once, where the listing
// of saved games waited for another program to write to the pipe.
#include "core/util/ByteStream.h"
#include "game/app/SavedGame.h"
#include "game/screens/lobby/MPlayIF.h"
#include "platform/system/MessageBox.h"
#include "support/PipeInTheWay.h"
#include "tests/game/app/DemoGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(LobbyHostileFiles, PipesInTheSavesAndScenariosPlacesAreLeftOutAtOnce)
{
    platform::SetMessageEcho(false);
    const fs::path dir = demo_game::NewTempFolder("lobby-pipes");
    CByteWriter header;
    WriteSaveHeader(header, {"1.0", "Millbrook.zri", 930});
    fs::create_directories(dir / "Saves" / "Kept");
    std::ofstream(dir / "Saves" / "Kept" / "SaveData.zrd", std::ios::binary)
        << std::string(header.Data().begin(), header.Data().end()) << "blocks";
    fs::create_directories(dir / "Saves" / "Trap");
    fixtures::PipeInTheWay save((dir / "Saves" / "Trap" / "SaveData.zrd").string());
    fixtures::PipeInTheWay scenario((dir / "Trap.zri").string());
    fixtures::PipeInTheWay map((dir / "Trap.zra").string());
    ASSERT_TRUE(save.Made() && scenario.Made() && map.Made());

    int unreadable = -1;
    EXPECT_EQ(MPlayIF::ListSavedGames(dir.string(), &unreadable), std::vector<std::string>{"Kept"});
    EXPECT_EQ(unreadable, 1);
    EXPECT_TRUE(MPlayIF::ListScenarios(dir.string()).empty());
    EXPECT_FALSE(save.Released());
    EXPECT_FALSE(scenario.Released());
    EXPECT_FALSE(map.Released());
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
