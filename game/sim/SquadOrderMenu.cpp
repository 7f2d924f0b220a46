// The order menu of a selected squad: the orders that fit it now, greyed where a rule or an ICS unit says no, and
// for each greyed order what it still needs.
#include "core/widgets/CPopupMenu.h"
#include "core/world/ICSNames.h"
#include "core/world/Sprite.h"
#include "core/world/UnitTaskRecord.h"
#include "game/screens/eoc/EOCUnitData.h"
#include "game/sim/Squad.h"
#include "game/sim/SquadManager.h"
#include "game/sim/SquadServices.h"

#include <bit>

namespace {

// What an order still needs: each missing piece a phrase; the order's item is greyed while any is missing.
class COrderNeeds {
public:
    explicit COrderNeeds(const CSquadServices& services) : m_services(services) {}

    // An ICS unit of a section (its bit in the activated mask) active, or the rule waived.
    COrderNeeds& Unit(int section, uint32_t bit) { return Units(section, bit, -1, 0); }
    // Either of two units active (or the rule waived).
    COrderNeeds& Units(int section, uint32_t bit, int otherSection, uint32_t otherBit)
    {
        // The rule passes when it is waived, when the first unit's bit is set in its section's
        // mask, or when a second section is given (not negative) and its bit is set there. Unit
        // passes section -1, so only its first unit is ever checked.
        if (m_services.Waived() || (m_services.UnitBits(section) & bit) ||
            (otherSection >= 0 && (m_services.UnitBits(otherSection) & otherBit)))
            return *this;
        // For example, Units(2, 0x2, 3, 0x2) with neither unit active adds one phrase, "the
        // <first> or the <second> active in the EOC", so an either-or rule still counts as a
        // single missing piece.
        std::string names = UnitName(section, bit);
        if (otherSection >= 0)
            names += " or " + UnitName(otherSection, otherBit);
        m_aMissing.push_back(names + " active in the EOC");
        return *this;
    }
    // Something the squad needs around it now.
    COrderNeeds& Present(bool present, const char* what)
    {
        if (!present)
            m_aMissing.emplace_back(what);
        return *this;
    }
    // "<order> needs <a> and <b>.", or empty when nothing is missing.
    std::string Reason(int order) const
    {
        if (m_aMissing.empty())
            return {};
        // The phrases are joined as a list: one gives "<order> needs a.", two give "a and b", and
        // three give "a, b and c".
        std::string text = std::string(GetActionName(order)) + " needs ";
        for (size_t i = 0; i < m_aMissing.size(); ++i)
            text += (i == 0 ? "" : i + 1 == m_aMissing.size() ? " and " : ", ") + m_aMissing[i];
        return text + ".";
    }

private:
    std::string UnitName(int section, uint32_t bit) const
    {
        // countr_zero picks the lowest set bit as the unit index within the section, so 0x4 names
        // unit 2 and 0x10000 names unit 16.
        const int unit = std::countr_zero(bit);
        // A name is looked up only when an EOC is attached and both indices are in range.
        // Otherwise, or when the stored name is empty, the phrase falls back to "the unit it
        // needs".
        const char* name = m_services.pEOC && section >= 0 && section < kSections && unit < kUnitsPerSection
                               ? m_services.pEOC->Unit(section, unit).szName
                               : "";
        return *name ? std::string("the ") + name : std::string("the unit it needs");
    }

    const CSquadServices& m_services;
    std::vector<std::string> m_aMissing;
};

} // namespace

std::string CSquadManager::GetOrderRefusal(int index) const
{
    // An index that is negative or past the kept refusals gives an empty string, the same answer
    // as for an enabled item.
    return index >= 0 && static_cast<size_t>(index) < m_aOrderRefusals.size()
               ? m_aOrderRefusals[static_cast<size_t>(index)]
               : std::string();
}

CPopupMenu* CSquadManager::BuildOrderMenu(CSquad* squad)
{
    // Each build replaces the menu kept from the previous build. The refusals are cleared with it
    // so that their indices match the new menu's items.
    m_pOrderMenu = std::make_unique<CPopupMenu>(0, true);
    m_aOrderRefusals.clear();
    CPopupMenu* menu = m_pOrderMenu.get();
    // Without a squad or its task record, the caller gets an empty menu.
    if (!squad || !squad->m_pUnitRecord)
        return menu;
    CSquadServices& services = Services();
    const CUnitTaskRecord& r = *squad->m_pUnitRecord;
    const bool waived = services.Waived();
    // Each call starts a fresh needs list, so the rules chained for one order never carry over to
    // the next.
    auto needs = [&services] { return COrderNeeds(services); };
    // Adds an item; one that still needs something is greyed, and why is kept with it. Past 20 items nothing is
    // added (or greyed).
    auto add = [this, menu](int order, const COrderNeeds* missing = nullptr) {
        const int index = menu->AddItem(GetActionName(order), order);
        // A negative index means the item was not added, so no refusal is stored for it.
        if (index < 0)
            return;
        const std::string why = missing ? missing->Reason(order) : std::string();
        if (!why.empty())
            menu->SetEnabled(index, false);
        // Growing the list to index + 1 fills any skipped slots with empty strings, which keeps
        // refusals lined up with item indices.
        m_aOrderRefusals.resize(static_cast<size_t>(index) + 1);
        m_aOrderRefusals[static_cast<size_t>(index)] = why;
    };
    auto addNeeding = [&add](int order, const COrderNeeds& missing) { add(order, &missing); };
    if (squad->OnAreaMap()) {
        // On the area map only two orders and Info are offered. A squad whose status is already
        // the return to its station is offered the return to the incident instead.
        add(squad->GetStatusIndex() == kActReturnToStation ? kActReturnToIncident : kActReturnToStation);
        add(kActInfo);
        return menu;
    }
    add(kActMove);
    if (squad->IsVehicle()) {
        if (r.m_nCapacity > 0) {
            addNeeding(kActUnloadAll, needs().Present(squad->HasLoadedSquads(), "squads on board"));
            bool canLoad = false;
            // One loadable unit is enough. After canLoad turns true, the || skips the remaining
            // CanLoad calls.
            for (CSquad* s : m_aUnits)
                canLoad = canLoad || squad->CanLoad(s);
            addNeeding(kActLoadSquad, needs().Present(canLoad, "someone it can take on board close by: a civilian, "
                                                               "a casualty or a subdued person it has room for"));
        }
        // For vehicles, these record fields are compared against exactly 1.0, unlike the > 0 tests
        // used for squads on foot.
        if (r.m_fEvacuate != 1.0f)
            addNeeding(kActTowVehicle, needs()
                                           .Unit(1, 0x10000)
                                           .Present(squad->FindTowVehicle(false) != nullptr,
                                                    "a vehicle to tow beside it, not in tow already: a wreck, "
                                                    "or a civilian's or a suspect's vehicle"));
        if (r.m_fPerimeter != 1.0f)
            addNeeding(kActPerimeter, needs().Unit(1, 0x8));
        // Go to station is always listed for a vehicle. When both the unit and a home station are
        // missing, the refusal names both.
        addNeeding(kActGoToStation,
                   needs().Unit(2, 0x4).Present(squad->m_pHomeStation != nullptr, "a home station to go to"));
    } else {
        bool room = false;
        // The squad can get in as soon as any vehicle has room for it; HasRoomFor is not called
        // again after the first yes.
        for (CSquad* v : m_aVehicles)
            room = room || v->HasRoomFor(squad);
        addNeeding(kActGetInVehicle, needs().Present(room, "a vehicle with room for it: one standing still, with a "
                                                           "free place and seats for all its members"));
        if (r.m_fAssault > 0.0f)
            addNeeding(kActAssault, needs().Unit(1, 0x4));
        if (r.m_fSearchForBomb > 0.0f)
            addNeeding(kActSearchForBomb, needs().Unit(1, 0x4));
        // Defuse, fight fire, first aid, perimeter, supervise and clear obstruction are added
        // without needs, so they are never greyed.
        if (r.m_fDefuseBomb > 0.0f)
            add(kActDefuseBomb);
        if (r.m_fFightFire > 0.0f)
            add(kActFightFire);
        if (r.m_fFightHazard > 0.0f)
            addNeeding(kActFightHazard, needs().Unit(1, 0x200));
        if (r.m_fFirstAid > 0.0f)
            add(kActFirstAid);
        if (r.m_fEvacuate > 0.0f)
            addNeeding(kActEvacuate, needs().Unit(1, 0x1000).Present(squad->FindCasualty(false) != nullptr,
                                                                     "a casualty down beside the squad"));
        if (r.m_fEscort > 0.0f)
            addNeeding(kActEscort, needs().Present(squad->GatherFollowers(false),
                                                   "someone to lead within a tile and in sight: a civilian or a "
                                                   "subdued person on their feet"));
        if (r.m_fDirect > 0.0f) {
            bool direct = false;
            for (CSquad* s : m_aUnits)
                direct = direct || squad->CanDirect(s);
            addNeeding(kActDirect, needs().Present(direct, "someone to direct within two tiles and in sight: a "
                                                           "civilian or a subdued person on their feet who takes "
                                                           "directions"));
        }
        if (r.m_fPerimeter > 0.0f)
            add(kActPerimeter);
        if (r.m_fSupervise > 0.0f)
            add(kActSupervise);
        // Negotiate is satisfied by either of two units in different sections.
        if (r.m_fNegotiate > 0.0f)
            addNeeding(kActNegotiate, needs().Units(2, 0x2, 3, 0x2));
        if (r.m_fUtilityWork > 0.0f)
            addNeeding(kActUtilityWork, needs().Unit(1, 0x4000));
        if (r.m_fClearDebris > 0.0f) {
            addNeeding(kActClearDebris, needs().Unit(1, 0x4000));
            add(kActClearObstruction);
        }
        // The scenario orders appear only when option bit 0x2 is set or the rules are waived, and
        // they are never greyed.
        if ((m_nOptions & 0x2) || waived) {
            for (int order :
                 {kActExplode, kActStartFire, kActSpillChemical, kActSabotageGas, kActSabotageWater,
                  kActSabotageElectricity, kActSetKilled, kActSetIncapacitated, kActSetWounded, kActSetInjured})
                add(order);
        }
    }
    if (waived)
        add(kActHidden);
    // Cancel and Info close every menu except the area map's one, which returned earlier with its
    // own Info.
    add(kActCancel);
    add(kActInfo);
    return menu;
}
