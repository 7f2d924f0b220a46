// The ICS name maps, agency, on-call and action name tables.
#include "core/world/ICSNames.h"

namespace {

// One row of a name table: a name and the index it maps to; each builder below passes a static
// array of these to Fill.
struct Entry {
    const char* name;
    int32_t index;
};

// Copies each entry into the map in array order, so a name listed twice would keep its later
// index. "Neutral" is added last, which makes it -1 even if an entry used that name. Lookup also
// answers -1 for an unknown name, so a caller cannot tell "Neutral" from an unknown name by the
// result alone.
template <size_t N> void Fill(ICSNameMap& map, const Entry (&entries)[N])
{
    for (const Entry& e : entries)
        map[e.name] = e.index;
    map["Neutral"] = -1;
}

// Each builder gives its own instantiation and so its own function-local static map. The map is
// built on the first call, from any translation unit and at any time, and C++ runs that
// initialisation once even under concurrent first calls. Every later call returns the same object.
template <void (*Build)(ICSNameMap&)> const ICSNameMap& Table()
{
    static const ICSNameMap map = [] {
        ICSNameMap m;
        Build(m);
        return m;
    }();
    return map;
}

// Uses find rather than operator[], so the const map is not changed and an unknown name is not
// inserted; a missing name gives -1.
int32_t Lookup(const ICSNameMap& map, const std::string& name)
{
    auto it = map.find(name);
    return it == map.end() ? -1 : it->second;
}

} // namespace

// Long and short names share indices 0 to 4: "Operations Section" and "Operations" both give 1.
// This table's long finance name is "Finance Section", while the position table uses
// "Finance/Administration Section" for the same index 4.
void BuildSectionTable(ICSNameMap& map)
{
    static const Entry entries[] = {
        {"Command Section", 0},   {"Operations Section", 1}, {"Planning Section", 2},
        {"Logistics Section", 3}, {"Finance Section", 4},    {"Command", 0},
        {"Operations", 1},        {"Planning", 2},           {"Logistics", 3},
        {"Finance/Admin", 4},
    };
    Fill(map, entries);
}

// Indices 0 to 7. The five sections have short forms, and the officers at 5 and 6 have
// abbreviations ("PIO" and "SSO"). "Liaison Officer" (7) is reachable only by its long name.
void BuildPositionTable(ICSNameMap& map)
{
    static const Entry entries[] = {
        {"Command Section", 0},
        {"Operations Section", 1},
        {"Planning Section", 2},
        {"Logistics Section", 3},
        {"Finance/Administration Section", 4},
        {"Public Information Officer", 5},
        {"Safety Officer", 6},
        {"Liaison Officer", 7},
        {"Command", 0},
        {"Operations", 1},
        {"Planning", 2},
        {"Logistics", 3},
        {"Finance/Admin", 4},
        {"PIO", 5},
        {"SSO", 6},
    };
    Fill(map, entries);
}

// Indices 0 to 16, written out long and then short. Indices 4, 6, 7, 9 and 15 have no short form.
// For example, "K-9 Group" gives 4, but no abbreviated name does.
void BuildOperationsTable(ICSNameMap& map)
{
    static const Entry entries[] = {
        {"Law Operations Group", 0},
        {"Staging Area Manager", 1},
        {"Law Enforcement Branch", 2},
        {"Traffic Control Group", 3},
        {"K-9 Group", 4},
        {"Bomb Disposal Group", 5},
        {"SWAT Group", 6},
        {"Fire Branch", 7},
        {"Fire Operations Group", 8},
        {"HAZMAT Group", 9},
        {"Public Health Branch", 10},
        {"Public Health Group", 11},
        {"Emergency Services Branch", 12},
        {"Emergency Medical Services Group", 13},
        {"Public Works Branch", 14},
        {"Utilities Group", 15},
        {"Public Works Group", 16},
        {"Law Ops Group", 0},
        {"Staging Area Mgr.", 1},
        {"Law Enf. Branch", 2},
        {"Traffic Group", 3},
        {"Bomb Group", 5},
        {"Fire Ops Group", 8},
        {"Health Branch", 10},
        {"Health Group", 11},
        {"EMS Branch", 12},
        {"EMS Group", 13},
        {"Public Works Br.", 14},
        {"Public Works Grp.", 16},
    };
    Fill(map, entries);
}

// Indices 0 to 8; only 1 ("Comm. Unit") and 6 ("Ground Support") also have short forms.
void BuildLogisticsTable(ICSNameMap& map)
{
    static const Entry entries[] = {
        {"Service Branch", 0}, {"Communications Unit", 1}, {"Medical Unit", 2},        {"Base Manager", 3},
        {"Support Branch", 4}, {"Supply Unit", 5},         {"Ground Support Unit", 6}, {"Facilities Unit", 7},
        {"Food Unit", 8},      {"Comm. Unit", 1},          {"Ground Support", 6},
    };
    Fill(map, entries);
}

// Indices 0 to 4, each with a short form: "Tech Specialists" gives 4, like "Technical Specialists
// Unit".
void BuildPlanningTable(ICSNameMap& map)
{
    static const Entry entries[] = {
        {"Resources Unit", 0},
        {"Situation Unit", 1},
        {"Demobilization Unit", 2},
        {"Documentation Unit", 3},
        {"Technical Specialists Unit", 4},
        {"Resources", 0},
        {"Situation", 1},
        {"Demobilization", 2},
        {"Documentation", 3},
        {"Tech Specialists", 4},
    };
    Fill(map, entries);
}

// Indices 0 to 3; "Time Unit" (0) has no short form, while "Cost" and "Cost Unit" both give 3.
void BuildFinanceTable(ICSNameMap& map)
{
    static const Entry entries[] = {
        {"Time Unit", 0},
        {"Compensation and Claims Unit", 1},
        {"Procurement Unit", 2},
        {"Cost Unit", 3},
        {"Compensation", 1},
        {"Procurement", 2},
        {"Cost", 3},
    };
    Fill(map, entries);
}

// The position in this array is the facility index, and BuildFacilityTable maps each name back to
// that position. Name-to-index and index-to-name therefore come from one list. Adding a facility
// means raising kFacilityNameCount in the header, because the compiler rejects more initialisers
// than the declared size.
const char* const g_aszFacilityNames[kFacilityNameCount] = {
    "Command Post",      "Base",         "Staging Area", "Casualty Collection Center",
    "Evacuation Center", "Media Center", "Heliport",     "Incident Site",
};

// Builds from g_aszFacilityNames rather than an Entry list: "Heliport" at position 6 maps to 6. As
// in Fill, "Neutral" is added last as -1.
void BuildFacilityTable(ICSNameMap& map)
{
    for (int32_t i = 0; i < kFacilityNameCount; ++i)
        map[g_aszFacilityNames[i]] = i;
    map["Neutral"] = -1;
}

// Built in the fixed order: sections, positions, operations, logistics, planning, finance, facilities.
const ICSNameMap& g_mapSectionIndex = Table<BuildSectionTable>();
// Each reference binds to the static that Table creates, so it is the very map the matching Lookup
// function searches, not a copy.
const ICSNameMap& g_mapPositionIndex = Table<BuildPositionTable>();
const ICSNameMap& g_mapOperationsIndex = Table<BuildOperationsTable>();
const ICSNameMap& g_mapLogisticsIndex = Table<BuildLogisticsTable>();
const ICSNameMap& g_mapPlanningIndex = Table<BuildPlanningTable>();
const ICSNameMap& g_mapFinanceIndex = Table<BuildFinanceTable>();
const ICSNameMap& g_mapFacilityIndex = Table<BuildFacilityTable>();

// Goes through Table<> rather than g_mapSectionIndex, so the lookup works even before this file's
// references have been bound. The other six lookups follow the same pattern.
int32_t LookupSectionIndex(const std::string& name)
{
    return Lookup(Table<BuildSectionTable>(), name);
}
int32_t LookupPositionIndex(const std::string& name)
{
    return Lookup(Table<BuildPositionTable>(), name);
}
int32_t LookupOperationsIndex(const std::string& name)
{
    return Lookup(Table<BuildOperationsTable>(), name);
}
int32_t LookupLogisticsIndex(const std::string& name)
{
    return Lookup(Table<BuildLogisticsTable>(), name);
}
int32_t LookupPlanningIndex(const std::string& name)
{
    return Lookup(Table<BuildPlanningTable>(), name);
}
int32_t LookupFinanceIndex(const std::string& name)
{
    return Lookup(Table<BuildFinanceTable>(), name);
}
int32_t LookupFacilityIndex(const std::string& name)
{
    return Lookup(Table<BuildFacilityTable>(), name);
}

// Fixed rows of kAgencyNameSize chars, indexed by agency kind. The compiler rejects more than
// kAgencyNameCount names.
const char g_aszAgencyNames[kAgencyNameCount][kAgencyNameSize] = {
    "Police", "Fire", "School", "PW", "EMS", "Civs", "Threat", "Incident Site", "Waypoint Marker",
};

// Shares the agency row width kAgencyNameSize rather than having its own size.
const char g_aszOnCallNames[kOnCallNameCount][kAgencyNameSize] = {"At station", "On call"};

// The row number is the action number, and the list holds exactly 45 names to match
// kActionNameCount. For example, 4 is "Assault" and 38 is "Tow Vehicle". Inserting a name shifts
// every later action number.
const char g_aszActionNames[kActionNameCount][kActionNameSize] = {
    "None",
    "Idle",
    "Move Slowly",
    "Move",
    "Assault",
    "Search For Bomb",
    "Evacuate",
    "Escort",
    "Supervise",
    "First Aid",
    "Clear Debris",
    "Fight Fire",
    "Fight Hazard",
    "Defuse Bomb",
    "Negotiate",
    "Utility Work",
    "Perimeter",
    "Load A Squad",
    "Unload All Squads",
    "Get In Vehicle",
    "Assisting",
    "Cancel",
    "Info",
    "Explode",
    "Start Fire",
    "Spill Chemical",
    "Sabotage Gas",
    "Sabotage Water",
    "Sabotage Electricity",
    "Go to Incident",
    "Go to Station",
    "Return to Station",
    "Return to Incident",
    "(Incapacitated)",
    "(KIA)",
    "(Subdued)",
    "(Not Ready)",
    "(Hidden)",
    "Tow Vehicle",
    "Direct",
    "Set To Killed",
    "Set To Incapacitated",
    "Set To Wounded",
    "Set To Injured",
    "Clear Obstruction",
};

// For example, 8 gives "Waypoint Marker", while 9 or -1 gives nullptr, which callers must check
// before use.
const char* GetAgencyName(int32_t kind)
{
    return kind >= 0 && kind < kAgencyNameCount ? g_aszAgencyNames[kind] : nullptr;
}

// 44 gives "Clear Obstruction"; 45 or any negative number gives nullptr.
const char* GetActionName(int32_t action)
{
    return action >= 0 && action < kActionNameCount ? g_aszActionNames[action] : nullptr;
}
