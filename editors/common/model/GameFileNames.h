// The names under which the game finds what the editors write in its data folder (a scenario the lobby lists, an area
// map it pairs with the scenario of its name), and why a name or a folder will not do, in the editors' words.
#pragma once

#include <string>

// A kind of file the game takes from the data folder by its name, with the words the refusals use.
struct CGameFileKind {
    const char* extension;  // ".zri"
    const char* noun;       // "scenario"
    const char* nouns;      // "scenarios"
    const char* aFile;      // "A scenario file"
    const char* files;      // "scenario files"
    const char* takes;      // "lists": what the game does with the files it finds
    const char* takesOne;   // "lists a scenario"
    const char* takeIt;     // "list the scenario"
    const char* blankShown; // what the lobby would show for a name of only spaces
};
extern const CGameFileKind kScenarioFile;
extern const CGameFileKind kAreaMapFile;

// Why the game would not take a file of that name (no folder), in the editors' words: what JudgeGameFileName refuses,
// and a name of only spaces, which the lobby would show as nothing. Empty when it would.
std::string GameFileNameRefusal(const std::string& fileName, const CGameFileKind& kind);

// Why the game would not find a file saved at `path`: it looks only in the data folder itself, not in the folders in
// it nor elsewhere. Empty when the file's folder is the data folder.
std::string GameFolderRefusal(const std::string& path, const std::string& dataFolder, const CGameFileKind& kind);
