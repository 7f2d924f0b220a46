// Stations and their stock lines: stored form, deep copies, routes and the dispatch menu.
#include "core/world/StationData.h"

#include "core/widgets/CPopupMenu.h"
#include "core/widgets/CPopupMenuView.h"
#include "core/world/PathData.h"
#include "core/world/Sprite.h"
#include "core/world/SpriteManager.h"
#include "core/world/UnitTaskRecord.h"
#include "core/world/WorldPersist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

// Stations keep up to kResourceSlots stock lines as owned pointers, a waypoint list, and two
// linked route lists built from those waypoints. CStationData owns all of these and makes deep
// copies of them, so a copy never shares a stock line, route node or tile with its source. The
// route lists follow the waypoints only after BuildRoutes runs, and SetWaypoints frees the old
// lists. Serialize writes or reads the stored members in one fixed order. On load, stock lines are
// packed from slot 0 and each line's available count is reset. CheckDispatch decides whether a
// stock line may be sent, and BuildDispatchMenu makes one popup menu per station from those checks
// and then only refreshes it.
QF_IMPLEMENT_SERIAL(CStationResource, 2)
QF_IMPLEMENT_SERIAL(CStationData, 2)

void CopyName(char* field, int fieldSize, const char* text)
{
    // A zero or negative size leaves the field alone. Otherwise the strnlen bound of fieldSize - 1
    // always leaves room for at least one zero. For example, a field of 8 and "Harbour Station"
    // gives "Harbour" plus one zero, and null text gives a field of all zeros.
    if (fieldSize <= 0)
        return;
    // The text as far as it fits, then zeros to the field's end.
    const char* from = text ? text : "";
    const size_t length = strnlen(from, static_cast<size_t>(fieldSize - 1));
    std::memcpy(field, from, length);
    std::memset(field + length, 0, static_cast<size_t>(fieldSize) - length);
}

// ---- stock line ----

bool CStationResource::Serialize(QFArchive* archive)
{
    QFBeginSection(archive, "BaseClass");
    QFSerializeBase::Serialize(archive);
    QFEndSection(archive, "BaseClass");
    short version = QFSerializeVersion(archive, s_version);
    QFBeginSection(archive, "Members");
    // The written order of these values is the stored format, so loading and storing must keep it
    // identical.
    QFSerializeValue(archive, &m_nAgencyKind, "tmp");
    // Version 1 data has no agency index, so the kind read just above stands in for it.
    if (QFHasMember(archive, version, 2))
        QFSerializeValue(archive, &m_AgencyIndex, "m_AgencyIndex");
    else
        m_AgencyIndex = m_nAgencyKind;
    // The fixed char field goes through a std::string, and CopyName cuts it back to kNameSize on
    // load.
    std::string name = m_szName;
    QFSerializeValue(archive, &name, "str");
    QFSerializeValue(archive, &m_nResCount, "m_nResCount");
    QFSerializeValue(archive, &m_bOnCall, "tmp");
    // The available count is not stored. A loaded line starts with its full count, so units
    // dispatched before a save are available again after a load.
    if (archive->IsLoading()) {
        CopyName(m_szName, kNameSize, name.c_str());
        m_nAvailable = m_nResCount;
    }
    QFEndSection(archive, "Members");
    return true;
}

// Copies every member field by field, and a self-assignment returns at once.
void CStationResource::Assign(const CStationResource& other)
{
    if (this == &other)
        return;
    m_nAgencyKind = other.m_nAgencyKind;
    m_AgencyIndex = other.m_AgencyIndex;
    std::memcpy(m_szName, other.m_szName, sizeof(m_szName));
    // Forces a terminator even when the source field has none.
    m_szName[kNameSize - 1] = '\0';
    m_nResCount = other.m_nResCount;
    m_nAvailable = other.m_nAvailable;
    m_bOnCall = other.m_bOnCall;
}

// ---- station ----

CStationData::CStationData() = default;

// Frees every stock line, every route node with its tile, and the popup menu, all of which this
// object owns.
CStationData::~CStationData()
{
    FreeResources();
    FreeRoutes();
    delete m_pPopupMenu;
}

CStationData::CStationData(const CStationData& other) : QFSerializeBase()
{
    CopyFrom(other);
}

// The owned lists are freed before copying, because CopyFrom only fills slots and route lists and
// never frees them.
CStationData& CStationData::operator=(const CStationData& other)
{
    if (this != &other) {
        FreeResources();
        FreeRoutes();
        CopyFrom(other);
    }
    return *this;
}

// Expects empty slots and empty route lists, as after construction or after FreeResources and
// FreeRoutes.
void CStationData::CopyFrom(const CStationData& other)
{
    for (int i = 0; i < kResourceSlots; ++i) {
        if (other.m_paResources[i]) {
            // Empty source slots stay empty at the same index, so the slot positions match the
            // source's.
            m_paResources[i] = new CStationResource();
            m_paResources[i]->Assign(*other.m_paResources[i]);
        }
    }
    std::memcpy(m_szName, other.m_szName, sizeof(m_szName));
    m_nStationKind = other.m_nStationKind;
    m_AgencyIndex = other.m_AgencyIndex;
    m_pptWaypoints = other.m_pptWaypoints;
    m_nNumWaypoints = other.m_nNumWaypoints;
    m_nMinutesToSite = other.m_nMinutesToSite;
    m_fRouteSpeed = other.m_fRouteSpeed;
    m_nRouteDirection = other.m_nRouteDirection;
    m_nInfoPage = other.m_nInfoPage;
    // Each list is copied through a pointer to its tail link. Nodes are appended, so the copy
    // keeps the source order, and a node without a tile gets a new tile at (0,0).
    CRouteNode** lists[2] = {&m_pRouteFromStation, &m_pRouteToStation};
    const CRouteNode* sources[2] = {other.m_pRouteFromStation, other.m_pRouteToStation};
    for (int l = 0; l < 2; ++l) {
        CRouteNode** tail = lists[l];
        for (const CRouteNode* n = sources[l]; n; n = n->m_pNext) {
            auto* copy = new CRouteNode();
            copy->m_pTile = new CPathTile();
            copy->m_pTile->m_nX = n->m_pTile ? n->m_pTile->m_nX : 0;
            copy->m_pTile->m_nY = n->m_pTile ? n->m_pTile->m_nY : 0;
            *tail = copy;
            tail = &copy->m_pNext;
        }
    }
}

// Every slot is left null, so the object can be refilled or destroyed again without a double
// delete.
void CStationData::FreeResources()
{
    for (CStationResource*& r : m_paResources) {
        delete r;
        r = nullptr;
    }
}

// Each node's tile is deleted with the node. Both heads end up null.
void CStationData::FreeRoutes()
{
    for (CRouteNode** list : {&m_pRouteFromStation, &m_pRouteToStation}) {
        while (*list) {
            CRouteNode* next = (*list)->m_pNext;
            delete (*list)->m_pTile;
            delete *list;
            *list = next;
        }
    }
}

void CStationData::SetName(const char* name)
{
    CopyName(m_szName, kNameSize, name);
}

// Takes the first empty slot. When every slot is full, the line is silently dropped.
void CStationData::AddResource(const CStationResource& resource)
{
    for (CStationResource*& slot : m_paResources) {
        if (!slot) {
            slot = new CStationResource();
            slot->Assign(resource);
            return;
        }
    }
}

// The route lists are freed here but not rebuilt; BuildRoutes must run before they follow the new
// points. The direction and speed keep their old values until then.
void CStationData::SetWaypoints(std::vector<POINT> points)
{
    FreeRoutes(); // the lists were built from the old points
    m_pptWaypoints = std::move(points);
    m_nNumWaypoints = static_cast<int32_t>(m_pptWaypoints.size());
}

// Returns null for an index out of range as well as for an empty slot.
CStationResource* CStationData::GetResource(int index) const
{
    return index >= 0 && index < kResourceSlots ? m_paResources[index] : nullptr;
}

void CStationData::StoreMembers(QFArchive* archive)
{
    std::string name = m_szName;
    QFSerializeValue(archive, &name, "str");
    QFSerializeValue(archive, &m_nStationKind, "tmp");
    QFSerializeValue(archive, &m_AgencyIndex, "m_AgencyIndex");
    QFSerializeValue(archive, &m_nMinutesToSite, "m_nMinutesToSite");
    // The count is taken from the vector so it always matches the points written after it.
    int32_t count = static_cast<int32_t>(m_pptWaypoints.size());
    QFSerializeValue(archive, &count, "m_nNumWaypoints");
    for (POINT& p : m_pptWaypoints) {
        QFSerializeLong(archive, &p.x, "m_pptWaypoints[i].x");
        QFSerializeLong(archive, &p.y, "m_pptWaypoints[i].y");
    }
    // Only filled slots are counted and written, so a gap such as {A, null, B} is stored as two
    // lines.
    int32_t resources = 0;
    for (CStationResource* r : m_paResources)
        resources += r != nullptr;
    QFSerializeValue(archive, &resources, "nCount");
    for (CStationResource*& r : m_paResources)
        if (r)
            QFSerializePointer(archive, &r, "m_paResources[i]");
}

bool CStationData::LoadMembers(QFArchive* archive, short version)
{
    std::string name;
    QFSerializeValue(archive, &name, "str");
    SetName(name.c_str());
    QFSerializeValue(archive, &m_nStationKind, "tmp");
    if (QFHasMember(archive, version, 2))
        QFSerializeValue(archive, &m_AgencyIndex, "m_AgencyIndex");
    else
        m_AgencyIndex = m_nStationKind;
    QFSerializeValue(archive, &m_nMinutesToSite, "m_nMinutesToSite");
    int32_t count = 0;
    QFSerializeValue(archive, &count, "m_nNumWaypoints");
    // The points are kept as they are read, so a count larger than the file allocates no more than it holds.
    m_pptWaypoints.clear();
    // Reading stops at the first failure, and a point whose read failed is not kept.
    for (int32_t i = 0; i < count && !archive->Failed(); ++i) {
        POINT p;
        QFSerializeLong(archive, &p.x, "m_pptWaypoints[i].x");
        QFSerializeLong(archive, &p.y, "m_pptWaypoints[i].y");
        if (!archive->Failed())
            m_pptWaypoints.push_back(p);
    }
    m_nNumWaypoints = static_cast<int32_t>(m_pptWaypoints.size());
    int32_t resources = 0;
    QFSerializeValue(archive, &resources, "nCount");
    // Old stock lines are freed before new ones are read into the slots from 0.
    FreeResources();
    for (int32_t i = 0; i < resources && !archive->Failed(); ++i) {
        if (i < kResourceSlots)
            QFSerializePointer(archive, &m_paResources[i], "m_paResources[i]");
        else
            QFDropPointer<CStationResource>(archive, "m_paResources[i]"); // six slots: the rest are read and dropped
    }
    // Slots are filled from 0 without gaps.
    int to = 0;
    // Closes gaps left by null pointers read from the archive. For example, {A, null, B} becomes
    // {A, B, null} while keeping the order.
    for (int from = 0; from < kResourceSlots; ++from) {
        CStationResource* r = m_paResources[from];
        m_paResources[from] = nullptr;
        if (r)
            m_paResources[to++] = r;
    }
    return !archive->Failed();
}

bool CStationData::Serialize(QFArchive* archive)
{
    QFBeginSection(archive, "BaseClass");
    QFSerializeBase::Serialize(archive);
    QFEndSection(archive, "BaseClass");
    short version = QFSerializeVersion(archive, s_version);
    QFBeginSection(archive, "Members");
    bool ok = true;
    if (archive->IsStoring())
        StoreMembers(archive);
    else
        ok = LoadMembers(archive, version);
    QFEndSection(archive, "Members");
    return ok;
}

// ---- routes ----

void CStationData::BuildRoutes()
{
    // The count is always resynced to the vector. With no points, the old route lists, direction
    // and speed are kept.
    int n = static_cast<int>(m_pptWaypoints.size());
    m_nNumWaypoints = n;
    if (n <= 0)
        return;
    FreeRoutes();
    const std::vector<POINT>& p = m_pptWaypoints;
    // A single waypoint has no last segment: heading 0.
    m_nRouteDirection = 0;
    // The heading comes from the last segment's larger axis. For example, (10,10) to (20,12) has
    // dx 10 > dy 2 with x rising, so it is 6. Equal axes fall to the y branch, where y not rising
    // gives 4.
    if (n >= 2) {
        int64_t dx = static_cast<int64_t>(p[n - 1].x) - p[n - 2].x;
        int64_t dy = static_cast<int64_t>(p[n - 1].y) - p[n - 2].y;
        if (std::llabs(dx) > std::llabs(dy))
            m_nRouteDirection = p[n - 1].x > p[n - 2].x ? 6 : 2;
        else
            m_nRouteDirection = p[n - 1].y > p[n - 2].y ? 0 : 4;
    }
    // Prepends, so each list ends up in the reverse order of its pushes.
    auto push = [](CRouteNode** list, const POINT& point) {
        auto* node = new CRouteNode();
        node->m_pTile = new CPathTile();
        node->m_pTile->m_nX = point.x;
        node->m_pTile->m_nY = point.y;
        node->m_pNext = *list;
        *list = node;
    };
    // Pushed first to last, so m_pRouteFromStation runs from the last waypoint back to the first.
    for (int i = 0; i < n; ++i)
        push(&m_pRouteFromStation, p[i]);
    // Pushed last to first, so m_pRouteToStation runs from the first waypoint to the last.
    for (int i = n - 1; i >= 0; --i)
        push(&m_pRouteToStation, p[i]);
    float length = 0.0f;
    // The length is the sum of the straight segments. For example, (0,0) to (30,40) gives 50.
    for (int i = 1; i < n; ++i) {
        double dx = static_cast<double>(p[i].x) - p[i - 1].x;
        double dy = static_cast<double>(p[i].y) - p[i - 1].y;
        length = static_cast<float>(length + std::sqrt(dx * dx + dy * dy));
    }
    // A travel time of 0 (or less) counts as one minute.
    int minutes = std::max(m_nMinutesToSite, 1);
    // With that length of 50 and 10 minutes, the speed is 50 / 10 * 5 = 25.
    m_fRouteSpeed = static_cast<float>(length / minutes * 5.0);
}

// ---- dispatch menu ----

namespace {
// "Dispatch <name> - <cost> RP(s)[ (On Call)]" with the name cut so the line fits the menu's 100 characters.
std::string DispatchText(const char* name, int cost, bool onCall)
{
    char suffix[64];
    std::snprintf(suffix, sizeof(suffix), " - %d RP(s)%s", cost, onCall ? " (On Call)" : "");
    std::string text = "Dispatch ";
    // The 99 characters leave room for a terminator within 100. For a cost of 12 and no on-call
    // flag, the suffix " - 12 RP(s)" has 11 characters, so the name may use 99 - 9 - 11 = 79.
    size_t room = 99 - text.size() - std::strlen(suffix);
    text += std::string(name).substr(0, room);
    return text + suffix;
}

// The Operations unit whose activation a unit template needs before it can be dispatched, -1 none.
int GateUnit(int templateIndex)
{
    // The result is a bit number in the operations mask passed to CheckDispatch.
    switch (templateIndex) {
    case 1:
        return 6;
    case 2:
        return 4;
    case 3:
        return 5;
    case 15:
        return 13;
    default:
        return -1;
    }
}
} // namespace

CStationData::CDispatchCheck CStationData::CheckDispatch(int index, const CSpriteManager* manager, float budget,
                                                         uint32_t operationsMask) const
{
    // When the slot is empty, no manager is given, or no unit template has the line's name, the
    // default-constructed check is returned.
    CDispatchCheck check;
    const CStationResource* r = GetResource(index);
    const CSprite* unit = r && manager ? manager->FindTemplateByName(r->m_szName, kUnitSprite) : nullptr;
    if (!unit)
        return check;
    // A template without a unit task costs nothing.
    check.nCost = unit->m_pUnitTask ? unit->m_pUnitTask->m_nResourceCost : 0;
    const int gate = GateUnit(unit->m_Placement.Id);
    // Only the first failing test is reported: nothing left comes before the cost, and the cost
    // comes before the gate. For example, template 2 needs bit 4 (value 16) set in operationsMask.
    if (r->m_nAvailable <= 0)
        check.eBlock = kDispatchNoneLeft;
    else if (static_cast<float>(check.nCost) > budget)
        check.eBlock = kDispatchTooCostly;
    else if (gate >= 0 && !(operationsMask & (1u << gate))) {
        check.eBlock = kDispatchGated;
        check.nOperationsUnit = gate;
    } else
        check.eBlock = kDispatchOpen;
    return check;
}

bool CStationData::BuildDispatchMenu(int x, int y, CPopupMenuView* view, const CSpriteManager* manager, float budget,
                                     uint32_t operationsMask)
{
    bool created = false;
    // The menu is made only once per station.
    if (!m_pPopupMenu) {
        m_pPopupMenu = new CPopupMenu(0, true);
        created = true;
    }
    for (int i = 0; i < kResourceSlots; ++i) {
        CStationResource* r = m_paResources[i];
        if (!r)
            continue;
        const CDispatchCheck check = CheckDispatch(i, manager, budget, operationsMask);
        // Items are added only when the menu is made. Later calls refresh only the enabled state,
        // so the item text keeps the cost shown at creation.
        if (created)
            m_anMenuItem[i] =
                m_pPopupMenu->AddItem(DispatchText(r->m_szName, check.nCost, r->m_bOnCall != 0).c_str(), i);
        // A negative item id means no item to update.
        if (m_anMenuItem[i] >= 0)
            m_pPopupMenu->SetEnabled(m_anMenuItem[i], check.eBlock == kDispatchOpen);
    }
    // "Info" is added after the stock lines, so it stays the last item.
    if (created)
        m_pPopupMenu->AddItem("Info", kInfoValue);
    // Returns false with no view or when the view cannot open the menu; otherwise returns what
    // Render reports.
    if (!view || !view->Open(m_pPopupMenu, x, y))
        return false;
    return view->Render();
}
