// Joins an incident world to the game object's message posting, sound and message log.
#include "game/sim/IncidentWorldGame.h"

#include "core/events/ZREventsData.h"
#include "core/world/ICSNames.h"
#include "core/world/ScenarioData.h"
#include "game/app/Game.h"
#include "game/app/MessageLog.h"
#include "game/screens/eoc/EOC.h"
#include "game/sim/IncidentWorld.h"

namespace {

// The name of the smallest named zone of the scenario whose box holds the point, empty when none does.
std::string ZoneNameAt(const CGame& game, int x, int y)
{
    // With no scenario or no event data the search below runs over an empty list, so the result is
    // an empty name.
    const CZREventsData* events = game.m_pScenario ? game.m_pScenario->m_pEvents : nullptr;
    std::string name;
    // The smallest area seen so far; it starts at the largest value so the first matching zone
    // always wins.
    int64_t smallest = INT64_MAX;
    for (const CTacticalMapZone* zone : events ? events->m_vZones : std::vector<CTacticalMapZone*>{}) {
        if (!zone || zone->GetName().empty() || !zone->ContainsPoint(x, y))
            continue;
        const auto& box = zone->m_rcBoundingBox;
        // The sides are widened to 64 bits before subtracting and multiplying, so wide boxes
        // cannot overflow int.
        const int64_t area =
            (static_cast<int64_t>(box.right) - box.left) * (static_cast<int64_t>(box.bottom) - box.top);
        // Strictly smaller only, so among zones of equal area the first one in the list keeps the
        // name.
        if (area < smallest) {
            smallest = area;
            name = zone->GetName();
        }
    }
    return name;
}

} // namespace

std::string FacilitySetUpText(const CGame& game, const CIncidentWorld& world, int kind, int x, int y)
{
    // Kinds outside the facility range give an empty string; inside it, kind minus the first kind
    // indexes the name table.
    if (kind < kIncFacilityFirst || kind > kIncFacilityLast)
        return {};
    std::string text = std::string(g_aszFacilityNames[kind - kIncFacilityFirst]) + " set up";
    CSiteLocation site;
    const bool located = world.GetSiteLocation(x, y, site);
    const std::string zone = ZoneNameAt(game, x, y);
    // The cases are tried in order: inside the site, then touching it at 0 meters, then a distance
    // and direction, for example " 60 meters West of the incident site".
    if (located && site.bInside)
        text += " at the incident site";
    else if (located && site.nMetres == 0)
        text += " beside the incident site";
    else if (located)
        text += " " + std::to_string(site.nMetres) + " meters " + SiteDirectionName(site.nDirection) +
                " of the incident site";
    // With a site location the zone follows in brackets; without one it becomes " at <zone>", and
    // with neither the text ends in " on the tactical map".
    if (!zone.empty())
        text += located ? " (" + zone + ")" : " at " + zone;
    else if (!located)
        text += " on the tactical map";
    return text + ".";
}

void ConnectIncidentWorld(CGame& game, CIncidentWorld& world)
{
    // The current links are copied, changed and written back by SetLinks below. A sound or
    // facility-flag pointer already set is kept, while the post and facility callbacks are always
    // replaced.
    CIncidentLinks links = world.GetLinks();
    // The callbacks hold the game, and the world too, by reference, so both must outlive the
    // world's use of these links.
    links.fnPost = [&game](uint16_t id, const uint8_t* payload, size_t length) {
        game.PostGameMessage(id, payload, length);
    };
    if (!links.pSound)
        links.pSound = game.IncidentSound();
    if (!links.pFacilityFlags && game.m_pEOCUnitData)
        links.pFacilityFlags = &game.m_pEOCUnitData->m_uFacilityFlags;
    // Placing a facility is told in every player's log, with where it went.
    links.fnFacilitySet = [&game, &world](int kind, int x, int y) {
        game.AddMessage(FacilitySetUpText(game, world, kind, x, y), -1, kMsgEvent, 0, kSenderSystem);
    };
    world.SetLinks(links);
}
