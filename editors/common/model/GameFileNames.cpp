// The refusals of names and folders the game would not take, for every editor that saves such a file.
#include "editors/common/model/GameFileNames.h"

#include "core/util/FileNames.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

// The words are set by position, so their order must follow CGameFileKind's fields: extension,
// noun, nouns, aFile, files, takes, takesOne, takeIt, blankShown.
const CGameFileKind kScenarioFile{".zri",
                                  "scenario",
                                  "scenarios",
                                  "A scenario file",
                                  "scenario files",
                                  "lists",
                                  "lists a scenario",
                                  "list the scenario",
                                  "the game's lobby would list it as an empty entry"};
// With "uses" for takes, the extension refusal reads "The game uses only area-map files whose
// names end in ".zra"".
const CGameFileKind kAreaMapFile{".zra",
                                 "area map",
                                 "area maps",
                                 "An area-map file",
                                 "area-map files",
                                 "uses",
                                 "pairs an area map with a scenario",
                                 "pair the area map with a scenario",
                                 "the game's lobby would list its scenario as an empty entry"};

std::string GameFileNameRefusal(const std::string& fileName, const CGameFileKind& kind)
{
    const std::string extension = kind.extension;
    const std::string noun = kind.noun;
    // As many trailing characters as the extension has are cut off, and std::min keeps a name
    // shorter than the extension from underflowing. Example: "Millbrook.zra" (13) minus 4 gives
    // "Millbrook", and "a" gives an empty name.
    const std::string name = fileName.substr(0, fileName.size() - std::min(fileName.size(), extension.size()));
    std::string title;
    platform::FileNameText(name, &title);
    // Each refused case returns its own message at once. Only Taken goes on to the blank check
    // below.
    switch (JudgeGameFileName(fileName, extension)) {
    case EGameFileName::OtherExtension:
        return std::string("The game ") + kind.takes + " only " + kind.files + " whose names end in \"" + extension +
               "\":\n" + platform::ShownFileName(fileName) + "\n\nSave the " + noun + " under a name that ends in \"" +
               extension + "\".";
    case EGameFileName::NoName:
        return std::string(kind.aFile) + " needs a name before its \"" + extension + "\".\n\nSave the " + noun +
               " under a name.";
    case EGameFileName::LeavesFolder:
        return "\"" + title + "\" holds a \\, / or :, which mark folders and drives, so the game would not " +
               kind.takeIt + ".\n\nSave the " + noun + " under a name without them.";
    case EGameFileName::OnlyDots:
        return "A name of only dots names a folder, not a file: the game would not " + std::string(kind.takeIt) +
               ".\n\nSave the " + noun + " under a name with letters or digits.";
    case EGameFileName::Unshown:
        return "The game cannot show every character of \"" + title +
               "\" (each '?' stands for one it lacks), so it would not " + kind.takeIt + ".\n\nSave the " + noun +
               " under a name of letters, digits and the signs of Western European languages.";
    case EGameFileName::TooLong:
        return std::string("The game ") + kind.takesOne + " only when its name has at most " +
               std::to_string(kListedNameMax) + " characters; \"" + title + "\" has " + std::to_string(title.size()) +
               ".\n\nSave the " + noun + " under a shorter name.";
    case EGameFileName::Taken:
        break;
    }
    // A name the judge accepts is still refused when ShowsAsBlank holds. An empty result means the
    // game would take the name.
    if (ShowsAsBlank(title))
        return "A name of only spaces shows as nothing: " + std::string(kind.blankShown) + ".\n\nSave the " + noun +
               " under a name with letters or digits.";
    return std::string();
}

std::string GameFolderRefusal(const std::string& path, const std::string& dataFolder, const CGameFileKind& kind)
{
    // A bare file name has no parent, so its folder is taken to be the working directory.
    fs::path folder = fs::path(platform::NormalizeSeparators(path)).parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code ec;
    // Both folders are resolved in letter case and compared by fs::equivalent, so the same folder
    // reached by another spelling passes. With the error_code, a folder that does not exist makes
    // equivalent return false, which gives the refusal.
    if (fs::equivalent(platform::ResolvePathCase(folder.string()),
                       platform::ResolvePathCase(dataFolder.empty() ? "." : dataFolder), ec))
        return std::string();
    // The message names both the data folder and the folder that was chosen.
    return std::string("The game ") + kind.takes + " only the " + kind.nouns + " in the data folder itself:\n" +
           platform::ShownFileName(dataFolder) + "\n\nSave the " + kind.noun + " there, not in\n" +
           platform::ShownFileName(folder.string());
}
