// The name under which the game lists a scenario file and takes it as a path: the one rule the lobby, the scenario
// editor and saved games share.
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

// Dots inside a name are ordinary; a name is refused as a path only where it could leave its folder: a separator,
// a drive mark, dots alone. Every name the lobby lists is one the game takes as a path (saves, hosting).
TEST(FileNamesTest, DotsInsideAScenarioNameAreOrdinary)
{
    const std::string endsInDots = std::string(47, 'w') + "..";
    const struct {
        std::string file;
        std::string listed; // empty: the lobby passes over it
        bool path;          // taken as a scenario's path
    } cases[] = {
        {"Brand Hauptstr..zri", "Brand Hauptstr.", true},
        {"Warten... dann Brand.zri", "Warten... dann Brand", true},
        {"...dann Brand.zri", "...dann Brand", true},
        {"..Brand.zri", "..Brand", true},
        {endsInDots + ".zri", endsInDots, true}, // 49 characters
        {endsInDots + "..zri", "", true},        // 50: too long for the list, still no way out of the folder
        {"\xC3\x9C"
         "bung Fl\xC3\xBC"
         "ssigkeit...zri",
         "\xC3\x9C"
         "bung Fl\xC3\xBC"
         "ssigkeit..",
         true},
        {"..zri", "", false}, // "." before the extension
        {"...zri", "", false},
        {"....zri", "", false},
        {"../Brand.zri", "", false},
        {"Maps/Brand.zri", "", false},
        {"..\\Brand.zri", "", false},
        {"Lage\\Nord.zri", "", false},
        {"C:Brand.zri", "", false},
        {"Brand\nNord.zri", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ScenarioListName(c.file), c.listed);
        EXPECT_EQ(IsScenarioFileName(c.file), c.path);
    }
    for (const char* dots : {".", "..", "...", "...."})
        EXPECT_FALSE(IsBareFileName(dots)) << dots;
    EXPECT_TRUE(IsBareFileName("a...b"));
}

TEST(FileNamesTest, ASavedGameNameFitsTheListUpToFortyNineCharacters)
{
    EXPECT_TRUE(FitsGameList(std::string(49, 's')));
    EXPECT_FALSE(FitsGameList(std::string(50, 's')));
    EXPECT_FALSE(FitsGameList(""));
}

} // namespace
