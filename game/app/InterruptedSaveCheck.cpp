// Saves cut short in the game's folders: finished or undone and told, or their files refused while they stay.
#include "game/app/InterruptedSaveCheck.h"

#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"

#include <filesystem>

namespace {

// One key for every spelling of a path: absolute, without "." or "..", letter case aside.
std::string PathKey(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(platform::ResolvePathCase(path)), ec);
    if (ec)
        p = fs::path(platform::NormalizeSeparators(path));
    return platform::FileNameKey(p.lexically_normal().generic_string());
}

} // namespace

void CInterruptedSaveCheck::Recover(const std::string& folder)
{
    std::vector<SInterruptedSave>& failed = m_failed[PathKey(folder)];
    failed.clear();
    for (SInterruptedSave& save : RecoverInterruptedSaves(folder, true)) {
        // A note kept (it could be neither finished nor undone) is found again at every look: told once.
        if (!save.failed || m_told.insert(save.journal + '\n' + save.message).second)
            platform::ShowMessageBox(save.message, kInterruptedSaveTitle, platform::MessageIcon::Warning);
        if (save.failed)
            failed.push_back(std::move(save));
    }
}

std::string CInterruptedSaveCheck::Refusal(const std::string& path) const
{
    bool any = false;
    for (const auto& [where, saves] : m_failed)
        any = any || !saves.empty();
    if (!any)
        return {};
    const std::string key = PathKey(path);
    for (const auto& [where, saves] : m_failed)
        for (const SInterruptedSave& save : saves)
            for (const std::string& file : save.files)
                if (PathKey(file) == key)
                    return save.message;
    return {};
}

std::string CInterruptedSaveCheck::Refusal(const std::vector<std::string>& paths) const
{
    for (const std::string& path : paths)
        if (std::string why = Refusal(path); !why.empty())
            return why;
    return {};
}

std::string RefusedScenarioText(const std::string& path, const std::string& why)
{
    return platform::ShownFileName(path) + " cannot be played as it is now.\n" + why;
}

std::string RefusedScenarioFiles(const CInterruptedSaveCheck& saves, const std::string& scenario)
{
    if (scenario.size() <= 4)
        return {};
    const std::string stem = scenario.substr(0, scenario.size() - 4);
    for (const std::string& file : {scenario, stem + ".zra", stem + ".csv", stem + " Scores.csv"})
        if (std::string why = saves.Refusal(file); !why.empty())
            return RefusedScenarioText(file, why);
    return {};
}
