// File names taken from files and packets before they become paths, and the names the game's lists can show.
#pragma once

#include <cstddef>
#include <string>

// True for a plain file name: not empty, no folder separators, no drive, not "." or "..", printable.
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

// The name under which the game lists a scenario file ("Town" for "Town.zri", the extension in any case), or empty
// when the game lists no file of that name: another extension, nothing before it, or a name too long to hold.
std::string ScenarioListName(const std::string& fileName);
