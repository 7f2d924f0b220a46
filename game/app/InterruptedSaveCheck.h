// The game's look at saves a crash cut short in a folder before it lists, loads or sends a scenario from there.
#pragma once

#include "core/util/InterruptedSaves.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CInterruptedSaveCheck {
public:
    // Finishes or undoes each save cut short in `folder` and its "Maps" folder, each told in a box as the editors
    // tell it. One that can be neither is told once; its files are refused until a later look finds it gone.
    void Recover(const std::string& folder);
    // Why `path` is not whole ("" when nothing known holds it back): the words of the save that left it so.
    std::string Refusal(const std::string& path) const;
    // The first refusal among `paths`.
    std::string Refusal(const std::vector<std::string>& paths) const;

private:
    // The saves left as they were, by the folder whose look found them.
    std::map<std::string, std::vector<SInterruptedSave>> m_failed;
    std::set<std::string> m_told; // journal and words already shown
};

// The text a refused scenario is told with: which file and why.
std::string RefusedScenarioText(const std::string& path, const std::string& why);
// Why the scenario archive at `scenario` (".zri") cannot be played as it is: its archive, area map, agency list or
// score table is a file of a cut save that could be neither finished nor undone. "" when none is.
std::string RefusedScenarioFiles(const CInterruptedSaveCheck& saves, const std::string& scenario);
