// File names taken from files and packets before they become paths, and the names the game's lists can show.
#pragma once

#include <cstddef>
#include <string>

// True for a plain file name, one that stays in its folder: not empty, no folder separators, no drive, not made of
// dots alone, printable. Dots inside a name are ordinary ("Brand Hauptstr..zri").
bool IsBareFileName(const std::string& name);

// The longest name the game's scenario and saved-game lists hold: a scenario's file name without its ".zri", a
// saved game's folder name.
constexpr size_t kListedNameMax = 49;

// Whether the game's lists can hold a file name: one to kListedNameMax characters as the game's text shows them,
// each one it can show.
bool FitsGameList(const std::string& name);

// Whether a file name ends in `extension` (".zra"), in any case.
bool HasFileExtension(const std::string& fileName, const std::string& extension);
// The characters of the game's text that show as blank space: the space and the no-break space.
constexpr const char* kBlankCharacters = " \xA0";
// Whether a name in the game's text shows as nothing: empty, or blank characters alone.
bool ShowsAsBlank(const std::string& text);

// Whether a file name ends in ".zri", in any case.
bool HasScenarioExtension(const std::string& fileName);

// A scenario's file name as the game uses it as a path (the lobby's choice, the host's name, a saved game's header):
// a plain file name (IsBareFileName) ending in ".zri", in any case, after a name that is not made of dots alone.
bool IsScenarioFileName(const std::string& fileName);

// Whether the game takes a file of the data folder by its name as one of a kind (".zri" scenarios, ".zra" area
// maps), and if not, the first reason, in this order.
enum class EGameFileName {
    Taken,
    OtherExtension, // the name does not end in the extension
    NoName,         // nothing before the extension
    LeavesFolder,   // a folder separator or a drive mark (/ \ :)
    OnlyDots,       // the name before the extension is dots alone
    Unshown,        // a character the game's text cannot show
    TooLong,        // more than kListedNameMax characters before the extension, as shown
};
EGameFileName JudgeGameFileName(const std::string& fileName, const std::string& extension);

// The name under which the game lists a scenario file ("Town" for "Town.zri", the extension in any case), or empty
// when JudgeGameFileName does not take it. Every name listed is an IsScenarioFileName with ".zri".
std::string ScenarioListName(const std::string& fileName);
