// The name under which the game lists a scenario file: the one rule the lobby and the scenario editor share.
#include "core/util/FileNames.h"

#include <gtest/gtest.h>

namespace {

// `n` times o-umlaut, as the system names it (two bytes each).
std::string Umlauts(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "\xC3\xB6";
    return out;
}

TEST(FileNamesTest, AScenarioIsListedByItsNameWithoutExtensionOfAtMostFortyNineCharacters)
{
    const std::string longest(49, 'm');
    const struct {
        std::string file;
        std::string listed;
    } cases[] = {
        {"Millbrook.zri", "Millbrook"},
        {"Town.ZRI", "Town"},           // the extension in any case
        {"Harbor.v2.zri", "Harbor.v2"}, // only the last extension goes
        {longest + ".zri", longest},    // the longest the list holds
        {longest + "x.zri", ""},        // one character more
        {"A Harbor exercise scenario for the county drill team 2026.zri", ""},
        {".zri", ""},      // nothing before the extension
        {"Millbrook", ""}, // no extension
        {"Millbrook.zre", ""},
        {"Millbrook.zri.bak", ""},
        // Counted in the characters shown, not in the bytes of the system's name.
        {Umlauts(25) + std::string(25, 'y') + ".zri", ""},                                 // 50 characters
        {Umlauts(25) + std::string(24, 'y') + ".zri", Umlauts(25) + std::string(24, 'y')}, // 49 in 74 bytes
        {"Plan \xE6\x9D\xB1.zri", ""}, // a character the game cannot show
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScenarioListName(c.file), c.listed) << c.file;
}

TEST(FileNamesTest, ASavedGameNameFitsTheListUpToFortyNineCharacters)
{
    EXPECT_TRUE(FitsGameList(std::string(49, 's')));
    EXPECT_FALSE(FitsGameList(std::string(50, 's')));
    EXPECT_FALSE(FitsGameList(""));
}

} // namespace
