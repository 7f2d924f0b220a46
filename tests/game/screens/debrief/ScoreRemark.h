// Whether a de-briefing's text holds one of its scenario's graded score remarks.
#pragma once

#include "core/world/ScenarioData.h"
#include "game/screens/debrief/DeBriefText.h"

#include <sstream>
#include <string>
#include <vector>

namespace debrief_text {

// The words of a text, one blank between them.
inline std::string Flat(const std::string& text)
{
    std::istringstream in(text);
    std::string flat;
    for (std::string w; in >> w;)
        flat += (flat.empty() ? "" : " ") + w;
    return flat;
}

// True when the text holds the start (its first 40 characters) of any of the remarks.
inline bool HoldsRemark(const CDeBriefText& text, const std::vector<std::string>& remarks)
{
    std::string all;
    for (const std::string& line : text.m_aLines)
        all += line + " ";
    all = Flat(all);
    for (const std::string& remark : remarks) {
        const std::string start = Flat(remark).substr(0, 40);
        if (!start.empty() && all.find(start) != std::string::npos)
            return true;
    }
    return false;
}

inline bool HoldsScoreRemark(const CDeBriefText& text, const CScenarioData& scenario)
{
    return HoldsRemark(text, scenario.m_vScoreMessages);
}

} // namespace debrief_text
