// The plain file-name rule and the rule for names the game lists, shared by the game and the editors.
#include "core/util/FileNames.h"

#include "platform/system/Paths.h"

#include <cctype>

bool IsBareFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    for (unsigned char c : name)
        if (c < 32 || c == '/' || c == '\\' || c == ':' || c == 127)
            return false;
    return true;
}

bool FitsGameList(const std::string& name)
{
    std::string text;
    return platform::FileNameText(name, &text) && !text.empty() && text.size() <= kListedNameMax;
}

bool HasScenarioExtension(const std::string& fileName)
{
    static const char kExtension[] = ".zri";
    constexpr size_t kExtensionSize = sizeof kExtension - 1;
    if (fileName.size() < kExtensionSize)
        return false;
    const size_t dot = fileName.size() - kExtensionSize;
    for (size_t i = 0; i < kExtensionSize; ++i)
        if (std::tolower(static_cast<unsigned char>(fileName[dot + i])) != kExtension[i])
            return false;
    return true;
}

std::string ScenarioListName(const std::string& fileName)
{
    if (!HasScenarioExtension(fileName))
        return {};
    const std::string name = fileName.substr(0, fileName.size() - 4);
    return FitsGameList(name) ? name : std::string();
}
