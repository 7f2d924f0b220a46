// The squad manager: its two lists, lookups, picking, the steps over its squads, synchronisation records,
// end-of-scenario counts and its saved-game block.
#include "game/sim/SquadManager.h"

#include "core/events/ZREvent.h"
#include "core/widgets/CPopupMenu.h"
#include "core/world/Map2DLinked.h"
#include "core/world/PathData.h"
#include "core/world/Sprite.h"
#include "core/world/SpriteManager.h"
#include "core/world/StationData.h"
#include "core/world/UnitTaskRecord.h"
#include "game/app/GameMessages.h"
#include "game/sim/Squad.h"
#include "game/sim/SquadServices.h"
#include "core/util/ByteStream.h"
#include "platform/system/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <set>

QF_IMPLEMENT_SERIAL(CSquadManager, 1)

namespace {
// Services of a manager that was never given any (tests of lists alone).
CSquadServices& FallbackServices()
{
    // All managers without services share this one static object.
    static CSquadServices services;
    return services;
}

// Ten int32 fields in a fixed order, 40 bytes. ReadPlacement reads the same order, so the two
// lists must change together.
void WritePlacement(CByteWriter& out, const CPlacement& p)
{
    for (int32_t v :
         {p.AgencyIndex, p.Flags, p.Id, p.Type, p.ServiceId, p.WorldX, p.WorldY, p.Modifiers, p.Extra1, p.Extra2})
        out.WriteI32(v);
}

void ReadPlacement(CByteReader& in, CPlacement& p)
{
    for (int32_t* v : {&p.AgencyIndex, &p.Flags, &p.Id, &p.Type, &p.ServiceId, &p.WorldX, &p.WorldY, &p.Modifiers,
                       &p.Extra1, &p.Extra2})
        in.ReadI32(*v);
}

} // namespace

CSquadManager::CSquadManager()
{
    // Until BuildSyncMessage replaces it, the sync buffer is a zeroed header of kSyncHeaderSize
    // bytes.
    m_aSyncBuffer.assign(kSyncHeaderSize, 0);
}

CSquadManager::~CSquadManager()
{
    // Both lists go; pointers between squads of this manager die with them, the other manager's into this one
    // are cleared.
    std::vector<CSquad*> all = m_aUnits;
    all.insert(all.end(), m_aVehicles.begin(), m_aVehicles.end());
    m_aUnits.clear();
    m_aVehicles.clear();
    for (CSquad* s : all) {
        if (m_pOther) {
            for (const auto* list : {&m_pOther->m_aUnits, &m_pOther->m_aVehicles}) {
                for (CSquad* o : *list) {
                    // Links, targets and loaded slots in the other manager that point at this
                    // squad are cleared before it is deleted. Pointers within this manager are not
                    // swept, because all its squads go.
                    if (o->m_pLink == s)
                        o->m_pLink = nullptr;
                    if (o->m_pTarget == s)
                        o->m_pTarget = nullptr;
                    for (CSquad*& l : o->m_apLoaded)
                        if (l == s)
                            l = nullptr;
                }
            }
        }
        if (m_pServices) {
            if (m_pServices->pSelected == s)
                m_pServices->pSelected = nullptr;
            if (m_pServices->pOrderSquad == s)
                m_pServices->pOrderSquad = nullptr;
        }
        delete s;
    }
    // The back-pointer is cleared only if it points here.
    if (m_pOther && m_pOther->m_pOther == this)
        m_pOther->m_pOther = nullptr;
}

CSquadServices& CSquadManager::Services() const
{
    return m_pServices ? *m_pServices : FallbackServices();
}

// After storing the shared objects, one squad is made for each unit or vehicle sprite already in
// the sprite list, in list order, so new squad ids follow the sprite order. With no sprite manager
// no squads are made.
void CSquadManager::Attach(CSpriteManager* sprites, CSquadManager* other, CMap2DLinked* map, CDisplay* display,
                           const CModeRecord* modeRecord, CEOCUnitData* eoc, CPathData* pathGrid)
{
    m_pSprites = sprites;
    m_pOther = other;
    m_pMap = map;
    m_pDisplay = display;
    m_pModeRecord = modeRecord;
    m_pEOC = eoc;
    m_pPathGrid = pathGrid;
    if (!sprites)
        return;
    for (CSprite* s = sprites->GetHead(); s; s = s->m_pNext) {
        int kind = s->Kind();
        if (kind != kUnitSprite && kind != kVehicleSprite)
            continue;
        if (CSquad* squad = AddSquad(kind))
            squad->AttachSprite(s, this);
    }
}

int CSquadManager::MapWidth() const
{
    // A map cell is 32 world units, so 50 columns give 1600. Without a map, or with no columns or
    // rows, the size is 3200 by 2400.
    return m_pMap && m_pMap->GetColumns() > 0 ? m_pMap->GetColumns() * 32 : 3200;
}

int CSquadManager::MapHeight() const
{
    return m_pMap && m_pMap->GetRows() > 0 ? m_pMap->GetRows() * 32 : 2400;
}

// ---- lists ----

CSquad* CSquadManager::AddSquad(int kind, CSquad* squad)
{
    // Any kind other than the unit sprite goes to the vehicle list. Ids come from a counter that
    // only grows: after ids 1 to 3 and the removal of 2, the next id is 4. A squad passed in is
    // renumbered the same way. If the allocation fails, null is returned and the counter is
    // unchanged.
    std::vector<CSquad*>& list = kind == kUnitSprite ? m_aUnits : m_aVehicles;
    int32_t& count = kind == kUnitSprite ? m_nUnitCount : m_nVehicleCount;
    if (!squad) {
        squad = new (std::nothrow) CSquad(count + 1);
        if (!squad)
            return nullptr;
    }
    ++count;
    squad->m_nID = count;
    list.push_back(squad);
    return squad;
}

// Removes the squad from the first list that holds it; a squad in neither list keeps its sprite
// and is not deleted. The sprite is unlinked from the sprite manager, and with deleteIt
// DeleteSquad frees both the squad and the sprite.
void CSquadManager::RemoveSquad(CSquad* squad, bool deleteIt)
{
    if (!squad)
        return;
    bool found = false;
    for (auto* list : {&m_aUnits, &m_aVehicles}) {
        auto it = std::find(list->begin(), list->end(), squad);
        if (it != list->end()) {
            list->erase(it);
            found = true;
            break;
        }
    }
    if (!found)
        return;
    if (squad->m_pSprite && m_pSprites)
        m_pSprites->RemoveSprite(squad->m_pSprite, false);
    if (deleteIt)
        DeleteSquad(squad);
}

// Clears links, targets and loaded slots that name the squad in both managers, then leaves
// targeting and drops the selection.
void CSquadManager::SweepPointersTo(const CSquad* squad)
{
    for (CSquadManager* manager : {this, m_pOther}) {
        if (!manager)
            continue;
        for (const auto* list : {&manager->m_aUnits, &manager->m_aVehicles}) {
            for (CSquad* o : *list) {
                if (o->m_pLink == squad)
                    o->m_pLink = nullptr;
                if (o->m_pTarget == squad)
                    o->m_pTarget = nullptr;
                for (CSquad*& l : o->m_apLoaded)
                    if (l == squad)
                        l = nullptr;
            }
        }
    }
    CSquadServices& services = Services();
    services.LeaveTargetingFor(squad);
    if (services.pSelected == squad)
        services.pSelected = nullptr;
}

void CSquadManager::DeleteSquad(CSquad* squad)
{
    // The pointers are swept and the sprite pointer read before the squad is freed.
    SweepPointersTo(squad);
    CSprite* sprite = squad->m_pSprite;
    delete squad;
    // The sprite was unlinked from its manager on removal; nothing else holds it.
    if (sprite) {
        sprite->DetachSharedImages();
        delete sprite;
    }
}

bool CSquadManager::Owns(const CSquad* squad) const
{
    // Judged by the squad's manager pointer, not by list membership. The step loops test it on
    // each snapshot entry.
    return squad && squad->m_pManager == this;
}

// Numbers at or above kVehicleNumberBase are vehicle numbers (base + id) and search only the
// vehicles, whatever the mask. Smaller numbers search the units with bit 0x1, then the vehicles
// with bit 0x2. A negative number, such as GetSquadNumber's -1 for null, finds nothing.
CSquad* CSquadManager::FindSquad(int32_t number, int mask) const
{
    if (number < 0)
        return nullptr;
    auto byId = [](const std::vector<CSquad*>& list, int32_t id) -> CSquad* {
        for (CSquad* s : list)
            if (s->m_nID == id)
                return s;
        return nullptr;
    };
    if (number >= kVehicleNumberBase)
        return byId(m_aVehicles, number - kVehicleNumberBase);
    CSquad* found = nullptr;
    if (mask & 0x1)
        found = byId(m_aUnits, number);
    if (!found && (mask & 0x2))
        found = byId(m_aVehicles, number);
    return found;
}

int32_t CSquadManager::GetSquadNumber(const CSquad* squad)
{
    if (!squad)
        return -1;
    return squad->IsVehicle() ? squad->m_nID + kVehicleNumberBase : squad->m_nID;
}

// Here bit 0x2 selects the units and 0x1 the vehicles, units first. The first squad whose sprite's
// service id and agency kind both match is returned.
CSquad* CSquadManager::FindSquadBySprite(int32_t serviceId, int32_t agencyKind, int mask) const
{
    auto search = [&](const std::vector<CSquad*>& list) -> CSquad* {
        for (CSquad* s : list)
            if (s->m_pSprite && s->m_pSprite->m_Placement.ServiceId == serviceId && s->AgencyKind() == agencyKind)
                return s;
        return nullptr;
    };
    CSquad* found = nullptr;
    if (mask & 0x2)
        found = search(m_aUnits);
    if (!found && (mask & 0x1))
        found = search(m_aVehicles);
    return found;
}

// The hit box is the frame centred on the vehicle, using the zoom-1 frame at zoom 1 and the zoom-0
// frame otherwise; edges count. A vehicle at (100, 100) with a 40 by 20 frame covers x 80..120 and
// y 90..110. The bounds are computed in 64 bits.
CSquad* CSquadManager::FindVehicleAt(int x, int y, bool skipHidden, int32_t agencyMask) const
{
    for (CSquad* s : m_aVehicles) {
        CSprite* sprite = s->m_pSprite;
        if (!sprite || (skipHidden && s->IsHidden()))
            continue;
        if (!(AgencyBitFromIndex(sprite->m_Placement.AgencyIndex) & agencyMask))
            continue;
        int zoom = sprite->m_nZoom == 1 ? 1 : 0;
        int w = sprite->m_anFrameWidth[zoom], h = sprite->m_anFrameHeight[zoom];
        const int64_t left = int64_t{TruncInt(s->m_fX)} - w / 2, top = int64_t{TruncInt(s->m_fY)} - h / 2;
        if (x >= left && x <= left + w && y >= top && y <= top + h)
            return s;
    }
    return nullptr;
}

// Gathers up to 20 drawn squads, units first, whose screen rectangle holds the point. The
// rectangle's top-left is the sprite's screen position. Hidden or loaded units are skipped, but
// vehicles are not. The candidate with the highest depth key wins.
CSquad* CSquadManager::PickSquadsAt(const CSquadPickPoint& point)
{
    std::vector<CSquad*> candidates;
    auto consider = [&](const std::vector<CSquad*>& list, bool units) {
        for (CSquad* s : list) {
            if (candidates.size() >= 20)
                return;
            CSprite* sprite = s->m_pSprite;
            if (!sprite || !(sprite->m_Placement.Flags & kSpriteDrawn))
                continue;
            if (units && (sprite->m_Placement.Flags & (kSpriteHidden | kSpriteLoaded)))
                continue;
            int zoom = sprite->m_nZoom == 1 ? 1 : 0;
            int left = sprite->m_nScreenX, top = sprite->m_nScreenY;
            if (point.x >= left && point.x <= left + sprite->m_anFrameWidth[zoom] && point.y >= top &&
                point.y <= top + sprite->m_anFrameHeight[zoom])
                candidates.push_back(s);
        }
    };
    if (point.nListMask & 0x1)
        consider(m_aUnits, true);
    if (point.nListMask & 0x2)
        consider(m_aVehicles, false);
    if (candidates.empty())
        return nullptr;
    if (point.pSelected && std::find(candidates.begin(), candidates.end(), point.pSelected) != candidates.end())
        Services().LeaveTargetingFor(point.pSelected);
    // Cycling first gives duplicated depth keys new values above the highest one. Each key then
    // becomes (key + 1) % count + 100: keys 100, 101 and 102 become 102, 100 and 101, so the
    // lowest comes to the top. A sprite is re-added only if it was linked.
    if (point.bCycle) {
        int32_t k = candidates[0]->m_pSprite->m_nDepthKey;
        for (CSquad* s : candidates)
            k = std::max(k, s->m_pSprite->m_nDepthKey);
        for (size_t i = 0; i < candidates.size(); ++i)
            for (size_t j = i + 1; j < candidates.size(); ++j)
                if (candidates[j]->m_pSprite->m_nDepthKey == candidates[i]->m_pSprite->m_nDepthKey)
                    candidates[j]->m_pSprite->m_nDepthKey = ++k;
        const int32_t count = static_cast<int32_t>(candidates.size());
        for (CSquad* s : candidates) {
            CSprite* sprite = s->m_pSprite;
            bool linked = m_pSprites && m_pSprites->RemoveSprite(sprite, false);
            sprite->m_nDepthKey = (sprite->m_nDepthKey + 1) % count + 100;
            if (linked)
                m_pSprites->AddSprite(sprite, false);
        }
    }
    CSquad* best = candidates[0];
    for (CSquad* s : candidates)
        if (s->m_pSprite->m_nDepthKey > best->m_pSprite->m_nDepthKey)
            best = s;
    return best;
}

CSquad* CSquadManager::ContainsSquad(const CSquad* squad) const
{
    // Compares pointers only, never dereferencing them.
    for (const auto* list : {&m_aUnits, &m_aVehicles})
        for (CSquad* s : *list)
            if (s == squad)
                return s;
    return nullptr;
}

// Only squads whose sprite flags already carry the bit get it in their vis flags.
void CSquadManager::MarkSideForRecheck(uint32_t agencyBit)
{
    for (const auto* list : {&m_aUnits, &m_aVehicles})
        for (CSquad* s : *list)
            if (s->m_pSprite && (static_cast<uint32_t>(s->m_pSprite->m_Placement.Flags) & agencyBit))
                s->m_nVisFlags |= agencyBit;
}

// Tests only the units. Any unit whose centred frame box, at least 1 by 1, holds the point adds
// bit 0x1 if the squad can assault it and 0x2 if it can aid it, so overlapping units can set both.
int CSquadManager::CursorTargets(int x, int y, CSquad* squad, CPathData*) const
{
    if (!squad)
        return 0;
    int bits = 0;
    for (CSquad* other : m_aUnits) {
        CSprite* sprite = other->m_pSprite;
        if (!sprite)
            continue;
        int zoom = sprite->m_nZoom == 1 ? 1 : 0;
        int w = std::max(sprite->m_anFrameWidth[zoom], 1), h = std::max(sprite->m_anFrameHeight[zoom], 1);
        const int64_t left = int64_t{TruncInt(other->m_fX)} - w / 2, top = int64_t{TruncInt(other->m_fY)} - h / 2;
        if (x < left || x > left + w || y < top || y > top + h)
            continue;
        if (squad->CanAssault(other))
            bits |= 0x1;
        if (squad->CanAid(other))
            bits |= 0x2;
    }
    return bits;
}

// ---- steps ----

void CSquadManager::MovementStep()
{
    // Steps run over a snapshot because removal changes the lists. A squad flagged as released is
    // removed and deleted instead of moving.
    for (const std::vector<CSquad*>* list : {&m_aUnits, &m_aVehicles}) {
        for (CSquad* s : Snapshot(*list)) {
            if (!Owns(s))
                continue;
            if (s->m_nFlags & kSqReleased)
                RemoveSquad(s, true);
            else
                s->MovementStep();
        }
    }
}

// A killed unit with no link is skipped. Other units step and then check their link if still
// owned. Vehicles check their link before stepping. After both lists the synchronisation goes out
// under messageId.
void CSquadManager::GameStep(uint16_t messageId)
{
    for (CSquad* s : Snapshot(m_aUnits)) {
        if (!Owns(s))
            continue;
        if (s->m_nHealthState == kHealthKilled && !s->m_pLink)
            continue;
        if (s->m_nFlags & kSqReleased) {
            RemoveSquad(s, true);
            continue;
        }
        s->GameStep();
        if (Owns(s))
            s->LinkCheck();
    }
    for (CSquad* s : Snapshot(m_aVehicles)) {
        if (!Owns(s))
            continue;
        if (s->m_nFlags & kSqReleased) {
            RemoveSquad(s, true);
            continue;
        }
        s->LinkCheck();
        s->GameStep();
    }
    PostSync(messageId);
}

void CSquadManager::PostSync(uint16_t messageId)
{
    // Nothing is posted when both lists are empty.
    if (m_aUnits.empty() && m_aVehicles.empty())
        return;
    std::vector<uint8_t> message = BuildSyncMessage();
    Services().Post(messageId, message.data(), message.size());
}

// A record holds health %, fatigue % (0 for vehicles), flags masked to 0x3C0, state, one number
// per loaded slot (vehicles only, else 0), the link number (units only), the target number, the
// position (a unit with the position-changed flag, else 0, 0), and sprite flags masked to
// 0x460000.
void CSquadManager::WriteSyncRecord(CByteWriter& out, CSquad* s, bool vehicle)
{
    out.WriteFloat(s->m_fHealthPct);
    out.WriteFloat(vehicle ? 0.0f : s->m_fFatiguePct);
    const uint32_t flags = s->m_nFlags & 0x3C0;
    out.WriteU32(flags);
    out.WriteI32(s->m_nState);
    for (CSquad* loaded : s->m_apLoaded)
        out.WriteI32(vehicle ? GetSquadNumber(loaded) : 0);
    out.WriteI32(vehicle ? 0 : GetSquadNumber(s->m_pLink));
    out.WriteI32(GetSquadNumber(s->m_pTarget));
    if (!vehicle && (flags & kSqPositionChanged)) {
        out.WriteI32(TruncInt(s->m_fX));
        out.WriteI32(TruncInt(s->m_fY));
    } else {
        out.WriteI32(0);
        out.WriteI32(0);
    }
    out.WriteI32(s->m_pSprite ? (s->m_pSprite->m_Placement.Flags & 0x460000) : 0);
    // Clearing the flag here means a unit's position is sent once per change.
    if (!vehicle)
        s->m_nFlags &= ~kSqPositionChanged;
}

std::vector<uint8_t> CSquadManager::BuildSyncMessage()
{
    // Units take priority within kSyncMaxRecords, and vehicles get what remains: with a cap of M,
    // 10 units and M vehicles give 10 and M - 10. The message, two int32 counts followed by the
    // records, is kept in m_aSyncBuffer and returned.
    const size_t units = std::min<size_t>(m_aUnits.size(), kSyncMaxRecords);
    const size_t vehicles = std::min<size_t>(m_aVehicles.size(), kSyncMaxRecords - units);
    CByteWriter out;
    out.WriteI32(static_cast<int32_t>(units));
    out.WriteI32(static_cast<int32_t>(vehicles));
    for (size_t i = 0; i < units; ++i)
        WriteSyncRecord(out, m_aUnits[i], false);
    for (size_t i = 0; i < vehicles; ++i)
        WriteSyncRecord(out, m_aVehicles[i], true);
    m_aSyncBuffer = out.Data();
    return m_aSyncBuffer;
}

// ---- after a load, score ----

void CSquadManager::ResumeAfterLoad()
{
    // The current view is set to 1 while the squads resume and to 0 afterwards.
    CSquadServices& services = Services();
    if (services.pCurrentView)
        *services.pCurrentView = 1;
    // A squad whose movement the saved game gave back goes on along its path as it is; for the others (saves
    // that do not hold it) the path is asked for again and speed and next state are judged from the action.
    for (CSquad* s : Snapshot(m_aUnits)) {
        if (s->m_bMovementLoaded) {
            s->m_bMovementLoaded = false;
        } else if (s->m_nFlags & kSqMoving) {
            s->m_nFlags &= ~kSqMoving;
            s->m_nFlags |= kSqPathRequest;
            if (s->m_nState == kActMove)
                s->m_nFlags |= kSqFast;
            if (s->m_nState == kActMove || s->m_nState == kActEvacuate || s->m_nState == kActEscort)
                s->m_nNextState = s->m_nState;
        }
        // Each squad's health state is recomputed from its loaded percentages.
        s->UpdateHealthState();
    }
    for (CSquad* s : Snapshot(m_aVehicles)) {
        if (s->m_bMovementLoaded) {
            s->m_bMovementLoaded = false;
        } else if (s->OnAreaMap()) {
            // Only the authority builds routes; the others follow its messages.
            if (services.bAuthority)
                s->StartStationRoute(s->GetStatusIndex());
        } else if (s->m_nFlags & kSqMoving) {
            s->m_nFlags &= ~kSqMoving;
            s->m_nFlags |= kSqPathRequest;
            // Slow moves and perimeter ask for fast paths. Slow move, perimeter and tow come back
            // as the next state, or not-ready when the vehicle is deploying.
            int state = s->m_nState;
            if (state == kActMoveSlowly || state == kActPerimeter)
                s->m_nFlags |= kSqFast;
            if (state == kActMoveSlowly || state == kActPerimeter || state == kActTowVehicle)
                s->m_nNextState = (s->m_nFlags & kSqDeploying) ? kActNotReady : state;
        }
        s->UpdateHealthState();
    }
    if (services.pCurrentView)
        *services.pCurrentView = 0;
}

void CSquadManager::RestoreRouteSpeeds()
{
    // The speed is written into the unit record, not into the squad.
    for (CSquad* s : m_aVehicles)
        if (s->OnAreaMap() && s->m_pHomeStation && s->m_pHomeStation->m_pStationData && s->m_pUnitRecord)
            s->m_pUnitRecord->m_fSpeed = s->m_pHomeStation->m_pStationData->m_fRouteSpeed;
}

void CSquadManager::CountForScore()
{
    // Adds into the shared score without resetting it, so a second call doubles the counts. Each
    // boolean adds 0 or 1.
    CSquadScoreCounts& score = Services().Score();
    ISquadWorld& world = Services().World();
    for (CSquad* s : m_aUnits) {
        if (s->IsHidden())
            continue;
        CPathTile* cell = m_pPathGrid ? m_pPathGrid->GetCellAt(TruncInt(s->m_fX), TruncInt(s->m_fY)) : nullptr;
        int facility = cell ? world.FacilityAt(cell) : 0;
        int kind = s->AgencyKind();
        bool killed = s->m_nHealthState == kHealthKilled;
        bool incapacitated = s->m_nHealthState == kHealthIncapacitated;
        // Kind 5: killed and incapacitated are counted, down ones at a casualty center, and
        // standing ones at an evacuation center. Template 19 units are also counted as media, as
        // infiltrated, and at the media center.
        if (kind == 5) {
            score.nCiviliansKilled += killed;
            score.nCiviliansIncapacitated += incapacitated;
            score.nCiviliansDownAtCasualty += s->IsDown() && facility == kCodeCasualtyCenter;
            score.nCiviliansEvacuated += !s->IsDown() && facility == kCodeEvacuationCenter;
            if (!s->IsVehicle() && s->TemplateIndex() == 19) {
                ++score.nMediaUnits;
                score.nMediaInfiltrated += (s->m_nFlags & kSqInfiltrated) != 0;
                score.nMediaAtCenter += facility == kCodeMediaCenter;
            }
        } else if (kind == 6) {
            // Every visible kind 6 is counted. Subdued means compliant and up; killed,
            // incapacitated or subdued threats at a casualty center are counted there too.
            ++score.nThreats;
            score.nThreatsKilled += killed;
            score.nThreatsIncapacitated += incapacitated;
            bool subdued = s->IsCompliant() && !s->IsDown();
            score.nThreatsSubdued += subdued;
            score.nThreatsAtCasualty += (killed || incapacitated || subdued) && facility == kCodeCasualtyCenter;
        } else if (s->IsResponder()) {
            score.nRespondersKilled += killed;
            score.nRespondersIncapacitated += incapacitated;
            score.nRespondersDownAtCasualty += s->IsDown() && facility == kCodeCasualtyCenter;
        }
    }
    for (CSquad* s : m_aVehicles) {
        // Not returned is counted over the called vehicles (those with a home station), as the calls are: a
        // destroyed or hidden one never went home. (A destroyed one used to count as returned.)
        score.nVehiclesNotReturned += s->m_pHomeStation != nullptr && !(s->m_nFlags & kSqReleased);
        // Hidden vehicles count toward not returned above, but not toward destroyed.
        if (s->IsHidden())
            continue;
        bool destroyed = s->m_nHealthState == kHealthKilled;
        if (s->IsResponder())
            score.nVehiclesDestroyed += destroyed;
        else if (s->AgencyKind() == 5)
            score.nCivilianVehiclesDestroyed += destroyed;
    }
}

void CSquadManager::AccrueFinalCost()
{
    // Adds the cost rate × 7200 for each responder with a home station and a record that is still
    // up (units) or not killed (vehicles); a rate of 0.5 adds 3600. Agency kind and staging area
    // are not checked here.
    CSquadScoreCounts& score = Services().Score();
    for (CSquad* s : m_aUnits)
        if (s->IsResponder() && !s->IsDown() && s->m_pHomeStation && s->m_pUnitRecord)
            score.fRunningCost += s->m_pUnitRecord->m_fCostRate * 7200.0f;
    for (CSquad* s : m_aVehicles)
        if (s->IsResponder() && !s->IsKilled() && s->m_pHomeStation && s->m_pUnitRecord)
            score.fRunningCost += s->m_pUnitRecord->m_fCostRate * 7200.0f;
}

// ---- saved game ----

void CSquadManager::Save(CByteWriter& out) const
{
    // Block order: the negotiation factor, then for units and then vehicles the id counter, the
    // record count, and per squad its number, placement and SaveState. A squad without a sprite
    // writes a default placement. Load expects each record to be kSquadRecordSize bytes.
    out.WriteFloat(m_fNegotiationFactor);
    auto writeList = [&](const std::vector<CSquad*>& list, int32_t count) {
        out.WriteI32(count);
        out.WriteI32(static_cast<int32_t>(list.size()));
        for (CSquad* s : list) {
            out.WriteI32(GetSquadNumber(s));
            CPlacement placement;
            if (s->m_pSprite)
                placement = s->m_pSprite->m_Placement;
            WritePlacement(out, placement);
            s->SaveState(out);
        }
    };
    writeList(m_aUnits, m_nUnitCount);
    writeList(m_aVehicles, m_nVehicleCount);
}

bool CSquadManager::OnSavedMap(double x, double y) const
{
    // The area map has no tile map here: its bitmap's size is not known, only that it is a picture's.
    const int w = m_pMap ? MapWidth() : 65535, h = m_pMap ? MapHeight() : 65535;
    // Edges count: with 50 columns, x from 0 to 1600 inclusive is on the map.
    return x >= 0 && x <= w && y >= 0 && y <= h;
}

// Reads one record's fields in order without touching any squad, then checks their ranges: the
// list's number range, placement type, agency index 0..31, template id, positions on the map,
// finite amounts 0..1e9, actions below kActionCount, timer 0..kSquadTimerMax, squad numbers at
// least -1, and agreement with an existing squad of the same id.
bool CSquadManager::IsPossibleRecord(const uint8_t* record, bool vehicles) const
{
    CByteReader in(record, kSquadRecordSize);
    int32_t number = 0;
    CPlacement p;
    in.ReadI32(number);
    ReadPlacement(in, p);
    int32_t stationKind = 0, serviceId = 0, link = 0, lastX = 0, lastY = 0;
    uint32_t flags = 0;
    float amounts[3] = {}, points[6] = {};
    uint8_t state = 0;
    int32_t next = 0, target = 0, timer = 0, outcome = 0, loaded[4] = {}, channel = 0, wx = 0, wy = 0;
    in.ReadI32(stationKind);
    in.ReadI32(serviceId);
    in.ReadI32(link);
    in.ReadU32(flags);
    for (float& v : amounts)
        in.ReadFloat(v);
    in.ReadI32(lastX);
    in.ReadI32(lastY);
    for (float& v : points)
        in.ReadFloat(v);
    in.ReadU8(state);
    for (int32_t* v :
         {&next, &target, &timer, &outcome, &loaded[0], &loaded[1], &loaded[2], &loaded[3], &channel, &wx, &wy})
        in.ReadI32(*v);
    // A record cut short fails before any range test.
    if (!in.Ok())
        return false;
    auto onMap = [this](double x, double y) { return OnSavedMap(x, y); };
    auto squadNumber = [](int32_t n) { return n >= -1; };
    const int kind = vehicles ? kVehicleSprite : kUnitSprite;
    // The number's range first: a vehicle's below its base would overflow the id arithmetic.
    if (vehicles ? number <= kVehicleNumberBase : (number < 1 || number >= kVehicleNumberBase))
        return false;
    // With no sprite manager, or no templates, any non-negative template id passes.
    const int templates = m_pSprites ? m_pSprites->GetTemplateCount(kind) : 0;
    bool ok = p.Type == kind && p.AgencyIndex >= 0 && p.AgencyIndex < 32 && p.Id >= 0 &&
              (templates == 0 || p.Id < templates) && onMap(p.WorldX, p.WorldY);
    ok = ok && (stationKind == -1 || stationKind >= 0) && serviceId >= -1 && squadNumber(link) && squadNumber(target);
    for (float v : amounts)
        ok = ok && std::isfinite(v) && v >= 0.0f && v <= 1.0e9f;
    // Deploy, position and reported position: all on the map.
    for (int i = 0; i < 6; i += 2)
        ok = ok && std::isfinite(points[i]) && std::isfinite(points[i + 1]) && onMap(points[i], points[i + 1]);
    // The pair (-1, -1) passes without the map test.
    ok = ok && ((lastX == -1 && lastY == -1) || onMap(lastX, lastY)) && onMap(wx, wy);
    ok = ok && state < kActionCount && next >= 0 && next < kActionCount;
    ok = ok && timer >= 0 && timer <= kSquadTimerMax;
    for (int32_t n : loaded)
        ok = ok && squadNumber(n);
    // A squad the game has keeps its agency and template for good: a record of its id names the same.
    const int32_t id = vehicles ? number - kVehicleNumberBase : number;
    for (const CSquad* s : vehicles ? m_aVehicles : m_aUnits)
        if (ok && s->m_nID == id && s->m_pSprite)
            ok = s->m_pSprite->m_Placement.AgencyIndex == p.AgencyIndex && s->m_pSprite->m_Placement.Id == p.Id;
    return ok;
}

// Works in two passes. A probe reader checks the counts, the sizes, the id counters, each record
// and duplicate numbers within a list, and returns false before anything changes. Only then are
// records applied to matching squads, new squads built, and squads missing from the block removed.
bool CSquadManager::Load(CByteReader& in)
{
    // Check the whole block's shape first: a short or bad block changes nothing.
    {
        CByteReader probe(in.Current(), in.Remaining());
        float factor = 0;
        probe.ReadFloat(factor);
        for (int list = 0; list < 2; ++list) {
            int32_t count = 0, n = 0;
            probe.ReadI32(count);
            probe.ReadI32(n);
            // The product is taken in 64 bits, so a huge count cannot wrap past the size test.
            if (!probe.Ok() || n < 0 || count < 0 || static_cast<uint64_t>(n) * kSquadRecordSize > probe.Remaining()) {
                platform::DebugOutput("Saved squads: block too short");
                return false;
            }
            // Unit numbers stay below the vehicles' base, so the id counters do too.
            const int32_t maxCount = list == 0 ? kVehicleNumberBase - 1 : INT32_MAX - kVehicleNumberBase;
            if (count > maxCount) {
                platform::DebugOutput("Saved squads: impossible id counter " + std::to_string(count));
                return false;
            }
            std::set<int32_t> numbers;
            for (int32_t i = 0; i < n; ++i) {
                const uint8_t* record = probe.Current();
                int32_t number = 0;
                CByteReader(record, 4).ReadI32(number);
                // A number repeated within one list fails the whole block.
                if (!IsPossibleRecord(record, list == 1) || !numbers.insert(number).second) {
                    platform::DebugOutput("Saved squads: impossible record " + std::to_string(number));
                    return false;
                }
                probe.Skip(kSquadRecordSize);
            }
        }
        if (!probe.Ok())
            return false;
    }
    // Every current squad starts as a ghost. Each one a record matches is struck off, and the rest
    // are removed after reading.
    std::set<CSquad*> ghosts(m_aUnits.begin(), m_aUnits.end());
    ghosts.insert(m_aVehicles.begin(), m_aVehicles.end());
    in.ReadFloat(m_fNegotiationFactor);
    for (int list = 0; list < 2; ++list) {
        const bool vehicles = list == 1;
        int32_t storedCount = 0, n = 0;
        in.ReadI32(storedCount);
        in.ReadI32(n);
        for (int32_t i = 0; i < n; ++i) {
            // Each record is read from its own 149 bytes (checked above).
            CByteReader record(in.Current(), kSquadRecordSize);
            in.Skip(kSquadRecordSize);
            int32_t number = 0;
            CPlacement placement;
            record.ReadI32(number);
            ReadPlacement(record, placement);
            // The list is chosen by the number. The probe already made numbers agree with the part
            // of the block they sit in.
            const bool vehicleNumber = number >= kVehicleNumberBase;
            const int32_t id = vehicleNumber ? number - kVehicleNumberBase : number;
            const int kind = vehicleNumber ? kVehicleSprite : kUnitSprite;
            const std::vector<CSquad*>& target = vehicleNumber ? m_aVehicles : m_aUnits;
            CSquad* squad = nullptr;
            for (CSquad* s : target)
                if (s->m_nID == id)
                    squad = s;
            // A matched squad takes the saved placement. An unmatched positive id gets a new
            // sprite and squad, and the squad's id is then overwritten with the saved one.
            if (squad && ghosts.count(squad)) {
                ghosts.erase(squad);
                if (squad->m_pSprite)
                    squad->m_pSprite->m_Placement = placement;
            } else if (!squad && id > 0 && m_pSprites) {
                placement.Type = kind;
                CSprite* sprite = vehicleNumber ? m_pSprites->CreateVehicleSprite(placement, false)
                                                : m_pSprites->CreateUnitSprite(placement, false);
                if (sprite) {
                    squad = AddSquad(kind);
                    if (squad) {
                        squad->AttachSprite(sprite, this);
                        squad->m_nID = id;
                        sprite->m_Placement = placement;
                    } else {
                        m_pSprites->RemoveSprite(sprite, true);
                    }
                }
            } else {
                squad = nullptr; // the same id twice, or no sprite to make: the record is skipped
            }
            // A record with no squad, or one that LoadState refuses, is logged and skipped, and
            // loading goes on.
            if (!squad || !squad->LoadState(record))
                platform::DebugOutput("Saved squads: record " + std::to_string(number) + " skipped");
        }
        (vehicles ? m_nVehicleCount : m_nUnitCount) = storedCount;
    }
    // Squads of the scenario that the saved game no longer has (back at their station, or on the other map).
    for (CSquad* ghost : ghosts)
        RemoveSquad(ghost, true);
    // The id counters never fall below a squad the game has; a squad that went with the ghosts does not count.
    for (int list = 0; list < 2; ++list) {
        // Each counter is raised to the highest id present, so AddSquad never repeats a loaded id:
        // a stored counter of 5 with a squad of id 8 gives 8, and the next new id is 9.
        int32_t& count = list == 1 ? m_nVehicleCount : m_nUnitCount;
        for (CSquad* s : list == 1 ? m_aVehicles : m_aUnits)
            count = std::max(count, s->m_nID);
    }
    return in.Ok();
}

// Each squad turns its saved numbers back into pointers. Then every squad loaded in a vehicle gets
// the loaded sprite flag, which PickSquadsAt uses to skip units.
void CSquadManager::ResolveLoadedLinks()
{
    for (const auto* list : {&m_aUnits, &m_aVehicles})
        for (CSquad* s : *list)
            s->ResolveLoadedLinks();
    for (CSquad* s : m_aVehicles)
        for (CSquad* loaded : s->m_apLoaded)
            if (loaded && loaded->m_pSprite)
                loaded->m_pSprite->m_Placement.Flags |= kSpriteLoaded;
}

// Builds the block in memory and writes it in one call. True only if every byte was written.
bool CSquadManager::Save(FILE* file) const
{
    if (!file)
        return false;
    CByteWriter out;
    Save(out);
    return std::fwrite(out.Bytes(), 1, out.Size(), file) == out.Size();
}

// Reads from the current position only as many bytes as the block's counts call for, so data that
// follows stays unread. Layout: 12 bytes, unit records, 8 bytes, vehicle records; 2 units and 1
// vehicle take 12 + 2R + 8 + R bytes. On failure the position goes back to the start.
bool CSquadManager::Load(FILE* file)
{
    if (!file)
        return false;
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(file);
    // After measuring the file's length, the position returns to where the block starts.
    std::fseek(file, start, SEEK_SET);
    // Reads the block piece by piece, each count bounded by the bytes the file still holds.
    std::vector<uint8_t> block;
    auto take = [&](size_t count) {
        // The bound is the bytes left after the start, so an oversized count fails before anything
        // is allocated.
        if (count > static_cast<size_t>(end - start) - block.size())
            return false;
        size_t at = block.size();
        block.resize(at + count);
        return std::fread(block.data() + at, 1, count, file) == count;
    };
    auto count = [&](size_t at) {
        int32_t n = 0;
        CByteReader r(block.data() + at, 4);
        r.ReadI32(n);
        return n;
    };
    bool ok = take(12);
    int32_t n = ok ? count(8) : -1;
    ok = ok && n >= 0 && take(static_cast<size_t>(n) * kSquadRecordSize) && take(8);
    int32_t m = ok ? count(block.size() - 4) : -1;
    ok = ok && m >= 0 && take(static_cast<size_t>(m) * kSquadRecordSize);
    if (ok) {
        CByteReader in(block.data(), block.size());
        ok = Load(in);
    }
    if (!ok)
        std::fseek(file, start, SEEK_SET);
    return ok;
}
