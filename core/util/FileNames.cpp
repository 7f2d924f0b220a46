// The plain file-name rule and the rule for names the game lists, shared by the game and the editors.
#include "core/util/FileNames.h"

#include "platform/system/Paths.h"

#include <cctype>

namespace {

bool OnlyDots(const std::string& name)
{
    // An empty string counts as dots alone, since it has no other character; IsScenarioFileName
    // relies on this to refuse ".zri" by itself.
    return name.find_first_not_of('.') == std::string::npos;
}

bool HasFolderMark(const std::string& name)
{
    return name.find_first_of("/\\:") != std::string::npos;
}

} // namespace

bool IsBareFileName(const std::string& name)
{
    if (name.empty() || OnlyDots(name) || name.size() > 255)
        return false;
    // Bytes 128 and above pass, so names in multibyte encodings stay bare; only control bytes, DEL
    // and the three separators fail.
    for (unsigned char c : name)
        if (c < 32 || c == '/' || c == '\\' || c == ':' || c == 127)
            return false;
    return true;
}

bool FitsGameList(const std::string& name)
{
    std::string text;
    // The length limit applies to the text FileNameText produces, not to the bytes of the name.
    return platform::FileNameText(name, &text) && !text.empty() && text.size() <= kListedNameMax;
}

bool HasFileExtension(const std::string& fileName, const std::string& extension)
{
    if (fileName.size() < extension.size())
        return false;
    // Compares the last extension.size() characters case-blind: "Map.ZRA" ends in ".zra"; an empty
    // extension matches any name.
    const size_t dot = fileName.size() - extension.size();
    for (size_t i = 0; i < extension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(fileName[dot + i])) !=
            std::tolower(static_cast<unsigned char>(extension[i])))
            return false;
    return true;
}

bool ShowsAsBlank(const std::string& text)
{
    return text.find_first_not_of(kBlankCharacters) == std::string::npos;
}

bool HasScenarioExtension(const std::string& fileName)
{
    return HasFileExtension(fileName, ".zri");
}

bool IsScenarioFileName(const std::string& fileName)
{
    const size_t extension = 4; // ".zri"
    return IsBareFileName(fileName) && HasScenarioExtension(fileName) &&
           !OnlyDots(fileName.substr(0, fileName.size() - extension));
}

EGameFileName JudgeGameFileName(const std::string& fileName, const std::string& extension)
{
    if (!HasFileExtension(fileName, extension))
        return EGameFileName::OtherExtension;
    const std::string name = fileName.substr(0, fileName.size() - extension.size());
    std::string text;
    // FileNameText runs before the checks, but its result is used only after the folder and dot
    // checks, so reasons follow the enum's order: "a/b.zri" gives LeavesFolder, "..zri" gives
    // OnlyDots.
    const bool shown = platform::FileNameText(name, &text);
    if (name.empty())
        return EGameFileName::NoName;
    if (HasFolderMark(name))
        return EGameFileName::LeavesFolder;
    if (OnlyDots(name))
        return EGameFileName::OnlyDots;
    if (!shown)
        return EGameFileName::Unshown;
    if (text.size() > kListedNameMax)
        return EGameFileName::TooLong;
    return EGameFileName::Taken;
}

std::string ScenarioListName(const std::string& fileName)
{
    if (JudgeGameFileName(fileName, ".zri") != EGameFileName::Taken)
        return {};
    // Taken guarantees the ".zri" ending, four characters long: "Town.ZRI" lists as "Town".
    return fileName.substr(0, fileName.size() - 4);
}
