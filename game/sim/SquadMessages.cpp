// The game messages that carry squad orders and changes, their handlers, station dispatch, deployment to the
// incident and the transfer of squads between the two maps.
#include "core/events/ZREvent.h"
#include "core/world/Map2DLinked.h"
#include "core/world/Sprite.h"
#include "core/world/SpriteManager.h"
#include "core/world/StationData.h"
#include "core/world/UnitTaskRecord.h"
#include "game/app/GameMessages.h"
#include "game/sim/Squad.h"
#include "game/sim/SquadManager.h"
#include "game/sim/SquadServices.h"
#include "core/util/ByteStream.h"
#include "platform/system/MessageBox.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Copies the 32 bits of an integer into a float without converting the value. Float fields travel
// this way in the integer slots of sync records and of the deployment message.
float FloatFromBits(int32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The inverse of FloatFromBits: the float's exact bits as an integer, so that a round trip gives
// back the same float.
int32_t BitsFromFloat(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// Four int32 words in order: player, order, squad number and target number. An order for a number
// that names no squad here is dropped. The target is looked up separately, so the order still goes
// through when the target number finds nothing.
void CSquadManager::ApplySquadOrder(const uint8_t* payload, size_t length)
{
    CByteReader r(payload, length);
    int32_t player = 0, order = 0, number = -1, target = -1;
    r.ReadI32(player);
    r.ReadI32(order);
    r.ReadI32(number);
    r.ReadI32(target);
    // The length must be exactly 16 bytes, so a longer payload is dropped even though its first
    // four words read cleanly.
    if (!r.Ok() || length != 16)
        return;
    CSquad* squad = FindSquad(number, 3);
    if (squad)
        squad->ApplyOrder(player, order, FindSquad(target, 3));
}

// Two counts (units u, vehicles v) and then u + v records of 13 words each, units first. Records
// are matched to squads by list position, not by squad number: record i goes to the i-th unit or
// vehicle of this manager.
void CSquadManager::ApplySyncRecords(const uint8_t* payload, size_t length)
{
    CByteReader r(payload, length);
    int32_t u = 0, v = 0;
    r.ReadI32(u);
    r.ReadI32(v);
    if (!r.Ok() || u < 0 || v < 0 ||
        kSyncHeaderSize + static_cast<uint64_t>(kSyncRecordSize) * (static_cast<uint64_t>(u) + v) > length)
        return;
    auto readRecord = [&r](int32_t(&f)[13]) {
        for (int32_t& x : f)
            r.ReadI32(x);
    };
    // Fields shared by both kinds: f[0] holds the health bits, f[2] the flags, f[3] the state,
    // f[9] the target number and f[12] the sprite placement flags.
    auto common = [&](CSquad* s, const int32_t(&f)[13]) {
        s->m_fHealthPct = FloatFromBits(f[0]);
        const uint32_t flags = static_cast<uint32_t>(f[2]);
        // Only bits 0x3C0 of the record's flags replace the local ones, and the position-changed
        // bit is masked out of them. Every other local flag is left as it was.
        s->m_nFlags = (s->m_nFlags & ~0x3C0u) | (flags & 0x3C0u & ~static_cast<uint32_t>(kSqPositionChanged));
        // The order is set only when the state differs, so a record that repeats the current state
        // does not restart it.
        if (f[3] != s->m_nState)
            s->SetOrder(f[3], true, true, true);
        // An order given on this machine that waits for its path keeps its target: the record was made before the
        // order reached the host. (It took the host's old target, none: the order went out without the vehicle to
        // get into, and the squad could not give up when the vehicle drove off.)
        if (!(s->m_nFlags & kSqPathRequest))
            s->m_pTarget = FindSquad(f[9], 3);
        // Only placement bits 0x460000 come from the record; the sprite's other placement bits
        // stay local.
        if (s->m_pSprite)
            s->m_pSprite->m_Placement.Flags = (s->m_pSprite->m_Placement.Flags & ~0x460000) | (f[12] & 0x460000);
    };
    // The walk runs over copies of the lists as they stood when the message arrived, so applying a
    // record cannot shift the indices that later records use.
    const std::vector<CSquad*> units = m_aUnits, vehicles = m_aVehicles;
    for (int32_t i = 0; i < u; ++i) {
        int32_t f[13];
        readRecord(f);
        // A record with no local squad at its index has still been read, so the next record starts
        // at its own offset.
        if (static_cast<size_t>(i) >= units.size())
            continue;
        CSquad* s = units[static_cast<size_t>(i)];
        s->m_fFatiguePct = FloatFromBits(f[1]);
        // The position in f[10] and f[11] is taken only when the record's position-changed bit is
        // set. It arrives as whole pixels and is stored as float.
        if (static_cast<uint32_t>(f[2]) & kSqPositionChanged) {
            s->m_fX = static_cast<float>(f[10]);
            s->m_fY = static_cast<float>(f[11]);
            if (s->m_pSprite)
                s->m_pSprite->SetWorldPosition(f[10], f[11]);
            // Seen from where it now stands (the old record left the sight of where it had been).
            s->SeeFromHere();
            Services().Redraw();
        }
        common(s, f);
        // f[8] (the link) is read for units only, and f[1] (fatigue) likewise.
        s->m_pLink = FindSquad(f[8], 3);
        s->UpdateHealthState();
    }
    for (int32_t i = 0; i < v; ++i) {
        int32_t f[13];
        readRecord(f);
        if (static_cast<size_t>(i) >= vehicles.size())
            continue;
        CSquad* s = vehicles[static_cast<size_t>(i)];
        common(s, f);
        // Vehicles take their four loaded slots from f[4] to f[7]. A number that finds no squad
        // gives that slot whatever FindSquad returns.
        for (int k = 0; k < 4; ++k)
            s->m_apLoaded[k] = FindSquad(f[4 + k], 3);
        s->UpdateHealthState();
    }
}

// Six floats (two speeds, a target and a position), then the squad number and the player, 32 bytes
// exactly. The squad applies them itself.
void CSquadManager::ApplySquadPosition(const uint8_t* payload, size_t length)
{
    CByteReader r(payload, length);
    float vx = 0, vy = 0, tx = 0, ty = 0, x = 0, y = 0;
    int32_t number = -1, player = -1;
    r.ReadFloat(vx);
    r.ReadFloat(vy);
    r.ReadFloat(tx);
    r.ReadFloat(ty);
    r.ReadFloat(x);
    r.ReadFloat(y);
    r.ReadI32(number);
    r.ReadI32(player);
    if (!r.Ok() || length != 32)
        return;
    if (CSquad* squad = FindSquad(number, 3))
        squad->ApplyPosition(vx, vy, tx, ty, x, y, player);
}

// A 16-byte payload of which the second word (the next state) and the third (the squad number) are
// used. The first word is read but not used, and the fourth is not read.
void CSquadManager::ApplySquadStatus(const uint8_t* payload, size_t length)
{
    CByteReader r(payload, length);
    int32_t zero = 0, next = 0, number = -1;
    r.ReadI32(zero);
    r.ReadI32(next);
    r.ReadI32(number);
    if (!r.Ok() || length != 16)
        return;
    if (CSquad* squad = FindSquad(number, 3))
        squad->SetOrder(next, true, true, true);
}

// Squad number, sound, volume and a loop flag. The sound plays only on the machine whose local
// player gave the squad its order.
void CSquadManager::ApplySquadSound(const uint8_t* payload, size_t length)
{
    CByteReader r(payload, length);
    int32_t number = -1, sound = 0, loop = 0;
    float volume = 0;
    r.ReadI32(number);
    r.ReadI32(sound);
    r.ReadFloat(volume);
    r.ReadI32(loop);
    if (!r.Ok() || length != 16)
        return;
    CSquad* squad = FindSquad(number, 3);
    CSquadServices& services = Services();
    if (!squad || squad->m_nOrderPlayer != services.nLocalPlayer)
        return;
    // Only a looping sound's channel is kept (it is the one stopped later).
    if (loop) {
        squad->StopLoopSound();
        squad->m_nSoundChannel = services.PlaySound(sound, volume, true);
    } else {
        services.PlaySound(sound, volume, false);
    }
}

// A four-byte squad number. Clearing the path-request and fast bits before going idle means no
// route is built later for the cancelled order.
void CSquadManager::ApplySquadCancel(const uint8_t* payload, size_t length)
{
    CByteReader r(payload, length);
    int32_t number = -1;
    r.ReadI32(number);
    if (!r.Ok() || length != 4)
        return;
    if (CSquad* squad = FindSquad(number, 3)) {
        squad->m_nFlags &= ~(kSqPathRequest | kSqFast);
        squad->SetOrder(kActIdle, true, false, true);
    }
}

// Creates nothing itself: it checks that the station line has a unit available and posts kind,
// service id, line and delay, the layout ApplyStationDispatch reads. It returns false without
// posting when the station, its data or the line is missing or nothing is available.
bool CSquadManager::RequestDispatch(CSprite* station, int line)
{
    CStationData* data = station ? station->m_pStationData : nullptr;
    CStationResource* resource = data ? data->GetResource(line) : nullptr;
    if (!resource || resource->m_nAvailable < 1)
        return false;
    CSquadServices& services = Services();
    // The delay lies between kDispatchDelayBase and kDispatchDelayBase + kDispatchDelaySpread − 1.
    // When bit 0x80 of UnitBits(0) is set it is halved with integer division, so 25 becomes 12.
    int delay = SquadRand() % kDispatchDelaySpread + kDispatchDelayBase;
    if (services.UnitBits(0) & 0x80)
        delay /= 2;
    CByteWriter w;
    w.WriteI32(data->m_nStationKind);
    w.WriteI32(station->m_Placement.ServiceId);
    w.WriteI32(line);
    w.WriteI32(delay);
    services.Post(kGmStationDispatch, w.Bytes(), w.Size());
    return true;
}

void CSquadManager::ApplyStationDispatch(const uint8_t* payload, size_t length)
{
    CByteReader r(payload, length);
    int32_t kind = 0, serviceId = 0, line = 0, delay = 0;
    r.ReadI32(kind);
    r.ReadI32(serviceId);
    r.ReadI32(line);
    r.ReadI32(delay);
    if (!r.Ok() || length != 16 || !m_pSprites)
        return;
    // The delay becomes a timer of delay x 30 steps: only what a dispatch request sends is taken.
    if (delay < kDispatchDelayMin || delay > kDispatchDelayMax) {
        platform::DebugOutput("Station dispatch dropped: a delay of " + std::to_string(delay) + " seconds");
        return;
    }
    // The station is looked up by kind and service id, and anything that is not a station sprite
    // is ignored without a message.
    CSprite* station = m_pSprites->FindSpriteBySubtype(kind, serviceId);
    if (station && station->Kind() == kStationSprite)
        DispatchFromStation(station, line, delay);
}

// Builds a unit and its carrier vehicle at the station, loads the unit into the vehicle and either
// parks the vehicle on call or sends it toward the incident. Every failure before the end returns
// false and removes what this call had created.
bool CSquadManager::DispatchFromStation(CSprite* station, int line, int delay)
{
    CStationData* data = station ? station->m_pStationData : nullptr;
    CStationResource* resource = data ? data->GetResource(line) : nullptr;
    if (!resource || resource->m_nAvailable < 1 || !m_pSprites)
        return false;
    // Everything must exist before anything is added.
    const CSprite* unitTemplate = m_pSprites->FindTemplateByName(resource->m_szName, kUnitSprite);
    if (!unitTemplate || !unitTemplate->m_pUnitTask)
        return false;
    const CSprite* vehicleTemplate =
        m_pSprites->FindTemplateByName(unitTemplate->m_pUnitTask->m_szCarrierName, kVehicleSprite);
    if (!vehicleTemplate)
        return false;
    // Template ids are indexes, found as pointer differences from the first template of each kind.
    // The templates found by name must therefore lie in the arrays GetTemplates returns.
    const CSprite* units = m_pSprites->GetTemplates(kUnitSprite);
    const CSprite* vehiclesBase = m_pSprites->GetTemplates(kVehicleSprite);
    CSquadServices& services = Services();
    const int32_t agencyBit = AgencyBitFromIndex(resource->m_AgencyIndex);
    const bool ownAgency = (static_cast<int32_t>(services.uLocalRoles) & agencyBit) != 0;

    CPlacement placement;
    placement.AgencyIndex = resource->m_AgencyIndex;
    placement.Type = kUnitSprite;
    placement.Id = static_cast<int32_t>(unitTemplate - units);
    placement.WorldX = station->m_Placement.WorldX;
    placement.WorldY = station->m_Placement.WorldY;
    CSprite* unitSprite = m_pSprites->CreateUnitSprite(placement, true);
    placement.Type = kVehicleSprite;
    placement.Id = static_cast<int32_t>(vehicleTemplate - vehiclesBase);
    CSprite* vehicleSprite = unitSprite ? m_pSprites->CreateVehicleSprite(placement, true) : nullptr;
    if (!vehicleSprite) {
        if (unitSprite)
            m_pSprites->RemoveSprite(unitSprite, true);
        return false;
    }
    // Squads are added only after both sprites exist. If the second squad cannot be made, the
    // first squad and both sprites are removed, so nothing is left half-built.
    CSquad* unit = AddSquad(kUnitSprite);
    CSquad* vehicle = unit ? AddSquad(kVehicleSprite) : nullptr;
    if (!vehicle) {
        if (unit)
            RemoveSquad(unit, true);
        m_pSprites->RemoveSprite(unitSprite, true);
        m_pSprites->RemoveSprite(vehicleSprite, true);
        return false;
    }
    unit->AttachSprite(unitSprite, this);
    unit->m_nFlags |= kSqAreaMap;
    if (resource->m_bOnCall == 1)
        unit->m_nFlags |= kSqAreaMap | kSqWaitAtStation;
    if (ownAgency)
        unitSprite->SetModifiers(kModUnitHighlight, true);

    // The available count drops only after every creation step has succeeded, so a failed dispatch
    // leaves the station's count as it was.
    --resource->m_nAvailable;
    vehicle->AttachSprite(vehicleSprite, this);
    vehicle->LoadSquad(unit, true, true);
    vehicle->m_nFlags |= kSqAreaMap;
    if (vehicle->m_pUnitRecord && vehicle->m_pUnitRecord->m_nCapacity > 0)
        vehicleSprite->SetModifiers(kModCarries, true);
    // An on-call vehicle is marked waiting and later goes idle at the station after its timer. Any
    // other vehicle heads for the incident.
    if (resource->m_bOnCall) {
        vehicleSprite->m_Placement.Flags |= kSpriteWaiting;
        vehicle->m_nFlags |= kSqWaitAtStation;
        vehicle->m_nNextState = kActIdle;
        vehicle->m_nTimer = delay * 30;
    } else {
        // Only the authority builds the route; the others follow its order and position messages.
        if (services.bAuthority)
            vehicle->m_nFlags |= kSqPathRequest;
        vehicle->m_nNextState = kActGoToIncident;
    }
    unit->m_pHomeStation = station;
    vehicle->m_pHomeStation = station;
    // The vehicle's record takes the speed of the station's route.
    if (vehicle->m_pUnitRecord)
        vehicle->m_pUnitRecord->m_fSpeed = data->m_fRouteSpeed;
    // Only the authority posts the cost: word 0, then the unit task's resource cost as a negative
    // float, so each dispatch is charged once.
    if (services.bAuthority) {
        CByteWriter w;
        w.WriteI32(0);
        w.WriteFloat(-static_cast<float>(unitTemplate->m_pUnitTask->m_nResourceCost));
        services.Post(kGmResourcePoints, w.Bytes(), w.Size());
    }
    if (ownAgency)
        vehicleSprite->SetModifiers(kModVehicleHighlight, true);
    m_pSprites->MarkAgencySprites(static_cast<int32_t>(services.uLocalRoles));
    // Called from its dispatch: a vehicle still on its way, or sent back to the incident, is one call. (It used
    // to count on each arrival at the incident, so demobilization could find more not returned than called.)
    ++services.Score().nAreaSquadsCalled;
    return true;
}

// Picks where a squad enters the other manager's map and where it should head, then posts the
// eight words (32 bytes) that ApplySquadDeployed requires. It sends nothing if no map or no edge
// tile is found.
void CSquadManager::DeployToIncident(CSquad* squad)
{
    if (!squad)
        return;
    CSquadServices& services = Services();
    CMap2DLinked* map = m_pOther && m_pOther->m_pMap ? m_pOther->m_pMap : m_pMap;
    if (!map)
        return;
    CStationData* station = squad->m_pHomeStation ? squad->m_pHomeStation->m_pStationData : nullptr;
    CMapCell* edge = nullptr;
    int direction = station ? station->m_nRouteDirection : -1;
    if (direction >= 0)
        edge = map->PickEdgeTile(direction, SquadRand);
    // This runs only when the station's direction gave no edge tile. It tries directions 0, 2, 4
    // and 6 in turn and keeps the one that worked, because the entry point below depends on it.
    for (int d : {0, 2, 4, 6}) {
        if (edge)
            break;
        edge = map->PickEdgeTile(d, SquadRand);
        direction = d;
    }
    if (!edge)
        return;
    // Tiles are 32 pixels. Direction 0 enters at the tile's column centre two tiles below it:
    // column 10, row 5 gives x = 336, y = 224. Direction 4 enters two tiles above, direction 2 two
    // tiles to the left, and any other direction two tiles to the right.
    const int c = edge->m_Position.m_nColumn, row = edge->m_Position.m_nRow;
    int x = 0, y = 0;
    switch (direction) {
    case 0:
        x = 32 * c + 16;
        y = 32 * row + 64;
        break;
    case 2:
        x = 32 * (c - 2);
        y = 32 * row + 16;
        break;
    case 4:
        x = 32 * c + 16;
        y = 32 * row - 64;
        break;
    default:
        x = 32 * (c + 2);
        y = 32 * row + 16;
        break;
    }
    int32_t flags = squad->IsVehicle() ? 0x1 : 0;
    // If no facility is found, tx and ty stay −1, and ApplySquadDeployed then lets the squad go
    // idle instead of routing it.
    int tx = -1, ty = -1;
    ISquadWorld& world = services.World();
    // The first facility found wins, in order base, command post, incident site. Its bit (0x2, 0x4
    // or 0x8) is added to bit 0x1, which marks a vehicle. The target is offset at random within 8
    // pixels in a subdivided cell, else within 32.
    const std::pair<int, int32_t> targets[] = {{kCodeBase, 0x2}, {kCodeCommandPost, 0x4}, {kCodeIncidentSite, 0x8}};
    for (const auto& [code, bit] : targets) {
        int fx = 0, fy = 0;
        bool subdivided = false;
        if (world.FindFacility(code, &fx, &fy, &subdivided)) {
            int spread = subdivided ? 8 : 32;
            tx = fx + SquadRand() % spread;
            ty = fy + SquadRand() % spread;
            flags |= bit;
            break;
        }
    }
    CByteWriter w;
    w.WriteI32(squad->Number());
    w.WriteI32(flags);
    w.WriteI32(x);
    w.WriteI32(y);
    w.WriteI32(tx);
    w.WriteI32(ty);
    w.WriteI32(BitsFromFloat(squad->m_pUnitRecord ? squad->m_pUnitRecord->m_fSpeed : 0.0f));
    w.WriteI32(services.nLocalPlayer);
    services.Post(kGmSquadDeployed, w.Bytes(), w.Size());
}

// A vehicle is looked up only in the vehicle list and only with a number at or above
// kVehicleNumberBase. Positions are set before the transfer, so the squad and its carried units
// reach the other manager already placed at the entry point.
void CSquadManager::ApplySquadDeployed(const uint8_t* payload, size_t length)
{
    CByteReader r(payload, length);
    int32_t number = -1, flags = 0, x = 0, y = 0, tx = -1, ty = -1, speed = 0, player = -1;
    for (int32_t* v : {&number, &flags, &x, &y, &tx, &ty, &speed, &player})
        r.ReadI32(*v);
    if (!r.Ok() || length != 32 || !m_pOther)
        return;
    CSquad* squad =
        (flags & 0x1) ? (number >= kVehicleNumberBase ? FindSquad(number, 2) : nullptr) : FindSquad(number, 3);
    if (!squad)
        return;
    CSquadServices& services = Services();
    squad->m_fX = squad->m_fDeployX = static_cast<float>(x);
    squad->m_fY = squad->m_fDeployY = static_cast<float>(y);
    squad->m_fReportedX = squad->m_fSeenX = squad->m_fX;
    squad->m_fReportedY = squad->m_fSeenY = squad->m_fY;
    squad->PlaceSprite();
    TransferSquad(squad);
    squad->CarryLoaded(true);
    if (squad->m_pUnitRecord)
        squad->m_pUnitRecord->m_fSpeed = FloatFromBits(speed);
    if (tx == -1 || ty == -1) {
        squad->SetState(kActIdle, true, true, true);
    } else {
        squad->m_nFlags |= kSqDeploying;
        // Only the machine of the player who deployed the squad sets its destination and asks for
        // a path. A squad heading for the base also moves fast.
        if (player == services.nLocalPlayer) {
            squad->m_nDestX = tx;
            squad->m_nDestY = ty;
            squad->m_nFlags |= kSqPathRequest;
            if (flags & 0x2)
                squad->m_nFlags |= kSqFast;
        }
        // The outcome is 9 for the base, 10 for the command post and 11 for the incident site.
        squad->m_nOutcome = (flags & 0x2) ? 9 : (flags & 0x4) ? 10 : 11;
        squad->m_nNextState = kActNotReady;
    }
    // After TransferSquad, m_pManager is the other manager. The sound plays only when bit 0x1 of
    // UnitBits(2) is set and the sprite matches the local roles.
    CSquadManager* scenario = squad->m_pManager;
    if (squad->m_pSprite && scenario && scenario->m_pSprites && (services.UnitBits(2) & 0x1)) {
        int32_t roles = static_cast<int32_t>(services.uLocalRoles);
        if (squad->m_pSprite->MatchesAgencyMask(scenario->m_pModeRecord, &roles, scenario->m_pSprites)) {
            services.PlaySound(11, 1.0f, false);
        }
    }
}

// Brings a squad back from the tactical map onto the route home, and at the authority starts that
// route. The id and a vehicle flag take eight bytes, but the payload must be 32.
void CSquadManager::ApplySquadAtStation(const uint8_t* payload, size_t length)
{
    CByteReader r(payload, length);
    int32_t id = -1, vehicle = 0;
    r.ReadI32(id);
    r.ReadI32(vehicle);
    // An id past the vehicle numbers names nothing (its vehicle number would overflow).
    if (!r.Ok() || length != 32 || !m_pOther || id < 0 || id > INT32_MAX - kVehicleNumberBase)
        return;
    CSquad* squad = vehicle ? FindSquad(id + kVehicleNumberBase, 2) : FindSquad(id, 3);
    if (!squad)
        return;
    CSquadServices& services = Services();
    services.LeaveTargetingFor(squad);
    TransferSquad(squad);
    // TransferSquad keeps only the gear and compliant flags, so kSqAreaMap has to be set again
    // afterwards.
    squad->m_nFlags |= kSqAreaMap;
    CStationData* station = squad->m_pHomeStation ? squad->m_pHomeStation->m_pStationData : nullptr;
    if (station && station->m_pRouteFromStation && station->m_pRouteFromStation->m_pTile) {
        const CPathTile* first = station->m_pRouteFromStation->m_pTile;
        squad->m_fX = static_cast<float>(first->m_nX);
        squad->m_fY = static_cast<float>(first->m_nY);
        squad->m_fReportedX = squad->m_fSeenX = squad->m_fX;
        squad->m_fReportedY = squad->m_fSeenY = squad->m_fY;
        squad->PlaceSprite();
        // What it carries comes along (it stood where the vehicle had left the tactical map).
        squad->CarryLoaded(true);
    }
    // Next state return-to-station. A squad whose home has no station data is marked released and
    // gets no waypoint or route.
    squad->SetState(kActIdle, true, true, true);
    squad->m_nNextState = kActReturnToStation;
    if (!station) {
        squad->m_nFlags |= kSqReleased; // nowhere to go back to
        return;
    }
    // The route starts from a one-node list at the route's incident end.
    if (station->m_pRouteFromStation && station->m_pRouteFromStation->m_pTile)
        squad->SetSingleWaypoint(station->m_pRouteFromStation->m_pTile->m_nX,
                                 station->m_pRouteFromStation->m_pTile->m_nY);
    if (services.bAuthority)
        squad->StartStationRoute(kActGoToStation);
}

// Marks a vehicle and the units it carries as released, and drops them from the local selection.
// Each carried unit gives its place back to the first slot at its home station with the same
// agency kind, not on call, and the same name ignoring case. Its home is its own station, else the
// vehicle's.
void CSquadManager::ApplySquadReleased(const uint8_t* payload, size_t length)
{
    CByteReader r(payload, length);
    int32_t id = -1, vehicle = 0;
    r.ReadI32(id);
    r.ReadI32(vehicle);
    if (!r.Ok() || length != 32 || id < 0 || id > INT32_MAX - kVehicleNumberBase)
        return;
    CSquad* squad = vehicle ? FindSquad(id + kVehicleNumberBase, 2) : FindSquad(id, 3);
    if (!squad)
        return;
    CSquadServices& services = Services();
    if (services.pSelected == squad)
        services.pSelected = nullptr;
    for (CSquad* loaded : squad->m_apLoaded) {
        if (!loaded)
            continue;
        if (services.pSelected == loaded)
            services.pSelected = nullptr;
        CSprite* home = loaded->m_pHomeStation ? loaded->m_pHomeStation : squad->m_pHomeStation;
        CStationData* data = home ? home->m_pStationData : nullptr;
        const char* name = loaded->m_pSprite ? loaded->m_pSprite->m_szName : "";
        for (int i = 0; data && i < CStationData::kResourceSlots; ++i) {
            CStationResource* res = data->GetResource(i);
            if (res && res->m_nAgencyKind == loaded->AgencyKind() && res->m_bOnCall == 0 &&
                strcasecmp(res->m_szName, name) == 0) {
                ++res->m_nAvailable;
                // A carried unit with no matching slot is not marked released here.
                loaded->m_nFlags |= kSqReleased;
                break;
            }
        }
    }
    squad->m_nFlags |= kSqReleased;
}

// Moves a squad from this manager to the other one. A vehicle also moves each loaded squad that
// this manager still holds. Loaded squads held elsewhere stay where they are.
void CSquadManager::TransferSquad(CSquad* squad)
{
    if (!squad || !m_pOther || !ContainsSquad(squad))
        return;
    CSquadManager* other = m_pOther;
    auto move = [&](CSquad* s, int kind) {
        RemoveSquad(s, false);
        // Removal does not delete the squad. Every flag but gear and compliant is cleared, so
        // callers set map and state flags after the transfer.
        s->m_nFlags &= kSqGear | kSqCompliant;
        other->AddSquad(kind, s);
        s->m_pManager = other;
        if (s->m_pSprite && other->m_pSprites)
            other->m_pSprites->AddSprite(s->m_pSprite, s->m_pSprite->m_Placement.ServiceId == 0);
    };
    if (!squad->IsVehicle()) {
        move(squad, kUnitSprite);
        return;
    }
    move(squad, kVehicleSprite);
    for (CSquad* loaded : squad->m_apLoaded)
        if (loaded && ContainsSquad(loaded))
            move(loaded, kUnitSprite);
}
