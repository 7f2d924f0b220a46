// Order behaviours: the work a squad does each game step in its current action, the tests by which squads
// find each other (assault, aid, evacuation, escort, towing, loading), and loading into vehicles.
#include "core/world/PathData.h"
#include "core/world/Sprite.h"
#include "core/world/SpriteManager.h"
#include "core/world/UnitTaskRecord.h"
#include "game/app/GameMessages.h"
#include "game/sim/Squad.h"
#include "game/sim/SquadManager.h"
#include "game/sim/SquadServices.h"
#include "core/util/ByteStream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Agency indices 0 to 11 map to bits 5 to 16, for example index 2 gives 32 << 2 = 128. Anything
// else, including a squad without a sprite, gives 0, so every flag test made with it fails.
uint32_t OwnAgencyBit(const CSquad* squad)
{
    int index = squad->m_pSprite ? squad->m_pSprite->m_Placement.AgencyIndex : -1;
    return index >= 0 && index <= 11 ? (32u << index) : 0u;
}

int Persons(const CSquad* s)
{
    // Without a unit record a squad counts as nobody, which makes every work product below zero.
    return s->m_pUnitRecord ? s->m_pUnitRecord->m_nPersons : 0;
}

// Damage drawn from a squad's damage range.
int DamageFrom(const CSquad* s)
{
    if (!s->m_pUnitRecord)
        return 0;
    int low = s->m_pUnitRecord->m_nDamageLow, high = s->m_pUnitRecord->m_nDamageHigh;
    // The spread is at least 1, so equal low and high give exactly low. Otherwise the result runs
    // from low to high - 1, for example low 5 and high 10 give 5 to 9.
    return SquadRand() % std::max(1, high - low) + low;
}

} // namespace

// ---- geometry and factors ----

bool CSquad::InRange(const CSquad* other, int range) const
{
    // A hidden squad is never in range of anything.
    if (!other || other->IsHidden())
        return false;
    // Positions are truncated to whole points and subtracted in 64 bits. The test is a square box
    // with strict bounds: with range 16, a difference of 15 is in range and 16 is not.
    const int64_t dx = static_cast<int64_t>(TruncInt(m_fX)) - TruncInt(other->m_fX);
    const int64_t dy = static_cast<int64_t>(TruncInt(m_fY)) - TruncInt(other->m_fY);
    return std::llabs(dx) < range && std::llabs(dy) < range;
}

bool CSquad::InSight(const CSquad* other) const
{
    CPathData* grid = m_pManager ? m_pManager->GetPathGrid() : nullptr;
    // Without a path grid or a squad to look at, sight is taken as clear.
    if (!grid || !other)
        return true;
    return grid->HasLineOfSight(TruncInt(m_fX), TruncInt(m_fY), TruncInt(other->m_fX), TruncInt(other->m_fY), 500);
}

bool CSquad::IsSeenBy(const CSquad* viewer) const
{
    if (!m_pSprite)
        return false;
    uint32_t flags = static_cast<uint32_t>(m_pSprite->m_Placement.Flags);
    // A squad is seen by the viewer when its sprite is drawn for everyone, or when it carries the
    // viewer's own agency bit.
    return (flags & kSpriteDrawn) || (flags & OwnAgencyBit(viewer));
}

float CSquad::AbilityFor(int action) const
{
    const CUnitTaskRecord* r = m_pUnitRecord;
    if (!r)
        return 0.0f;
    // Some actions share a record field: clearing an obstruction uses the debris ability and
    // towing uses the evacuation ability. Unlisted actions have no ability.
    switch (action) {
    case kActAssault:
        return r->m_fAssault;
    case kActSearchForBomb:
        return r->m_fSearchForBomb;
    case kActFirstAid:
        return r->m_fFirstAid;
    case kActClearDebris:
    case kActClearObstruction:
        return r->m_fClearDebris;
    case kActFightFire:
        return r->m_fFightFire;
    case kActFightHazard:
        return r->m_fFightHazard;
    case kActUtilityWork:
        return r->m_fUtilityWork;
    case kActPerimeter:
        return r->m_fPerimeter;
    case kActDefuseBomb:
        return r->m_fDefuseBomb;
    case kActNegotiate:
        return r->m_fNegotiate;
    case kActEvacuate:
    case kActTowVehicle:
        return r->m_fEvacuate;
    case kActEscort:
        return r->m_fEscort;
    case kActSupervise:
        return r->m_fSupervise;
    case kActDirect:
        return r->m_fDirect;
    default:
        return 0.0f;
    }
}

float CSquad::MediaFactor()
{
    for (CSquad* s : m_pManager->Units()) {
        // Only a standing, unlinked, non-vehicle unit of template 19 other than this squad counts.
        if (s == this || s->IsVehicle() || s->TemplateIndex() != 19 || s->IsDown() || s->m_pLink)
            continue;
        // The first such unit within 96 points and in sight halves the work and counts one tick in
        // the score; the search stops there.
        if (InRange(s, 96) && InSight(s)) {
            ++Services().Score().nTicksAnnoying;
            return 0.5f;
        }
    }
    return 1.0f;
}

float CSquad::AssistFactor(int action)
{
    // Only responders doing one of the listed field actions can be helped; everything else keeps
    // factor 1.
    if (!IsResponder())
        return 1.0f;
    switch (action) {
    case kActAssault:
    case kActSearchForBomb:
    case kActFirstAid:
    case kActClearDebris:
    case kActClearObstruction:
    case kActFightFire:
    case kActFightHazard:
    case kActUtilityWork:
    case kActPerimeter:
        break;
    default:
        return 1.0f;
    }
    CSquad* best = nullptr;
    float bestValue = 0.0f;
    for (CSquad* s : m_pManager->Vehicles()) {
        // Compliant and killed vehicles, and vehicles without a record, are skipped.
        if (s == this || s->IsCompliant() || s->IsKilled() || !s->m_pUnitRecord)
            continue;
        int a = s->m_nState;
        // Vehicles that are moving, holding a perimeter, unloading or not ready cannot help.
        if (a == kActMoveSlowly || a == kActMove || a == kActPerimeter || a == kActUnloadAll || a == kActNotReady)
            continue;
        // Each vehicle has its own reach: its detection range times 32 points.
        if (!s->InRange(this, s->m_pUnitRecord->m_nDetectionRange * 32))
            continue;
        float value = s->AbilityFor(action);
        // An ability of exactly 1.0 is no help; nor is none at all.
        if (value == 1.0f || value <= 0.0f)
            continue;
        // The highest ability wins; on a tie the vehicle with the longer detection range wins, and
        // otherwise the first one found stays.
        if (!best || value > bestValue ||
            (value == bestValue && s->m_pUnitRecord->m_nDetectionRange > best->m_pUnitRecord->m_nDetectionRange)) {
            best = s;
            bestValue = value;
        }
    }
    if (!best)
        return 1.0f;
    // Calling this has side effects: the chosen vehicle is switched to assisting this squad. A
    // vehicle already assisting keeps its old target, although its ability is still returned.
    if (best->m_nState != kActAssisting) {
        best->SetState(kActAssisting, true, false, true);
        best->m_pTarget = this;
    }
    // The ability itself is the multiplier: 1.5 adds half again to the work, and a value between 0
    // and 1 lessens it.
    return bestValue;
}

float CSquad::Work(int action, float ability, bool withAssist)
{
    // For example, agency factor 1, 4 persons, ability 0.5, efficiency 1 and a halving media
    // factor give 1.0. With the assist, that is then multiplied by the helping vehicle's ability.
    float work = Services().SquadFactor(action, AgencyKind()) * static_cast<float>(Persons(this)) * ability *
                 m_fEfficiency * MediaFactor();
    if (withAssist)
        work *= AssistFactor(action);
    return work;
}

void CSquad::EndAction()
{
    SetState(kActIdle, true, true, true);
}

void CSquad::SendTo(CSquad* other, int x, int y)
{
    if (!other)
        return;
    // The destination changes only when the point lies on the map. The path request and the slow
    // move are set either way, so for an off-map point the squad heads for its old destination.
    if (other->InMap(x, y)) {
        other->m_nDestX = x;
        other->m_nDestY = y;
    }
    other->m_nFlags |= kSqPathRequest;
    other->m_nNextState = kActMoveSlowly;
}

// ---- target tests ----

bool CSquad::CanAssault(const CSquad* other) const
{
    if (!other || other == this || other->IsDown() || !other->m_pSprite)
        return false;
    // Responders may attack only non-compliant squads of agency kind 6; other squads may attack
    // anyone who is standing.
    if (IsResponder() && !(other->AgencyKind() == 6 && !other->IsCompliant()))
        return false;
    return other->IsSeenBy(this) && InRange(other, 20) && InSight(other);
}

CSquad* CSquad::BestAssaultTarget() const
{
    CSquad* best = nullptr;
    const uint32_t own = OwnAgencyBit(this);
    for (CSquad* s : m_pManager->Units()) {
        // Besides passing the assault test, the target's sprite must carry this squad's agency
        // bit.
        if (!CanAssault(s) || !(static_cast<uint32_t>(s->m_pSprite->m_Placement.Flags) & own))
            continue;
        // The target with the highest top damage wins; on a tie the first one found stays.
        if (!best || s->m_pUnitRecord->m_nDamageHigh > best->m_pUnitRecord->m_nDamageHigh)
            best = s;
    }
    return best;
}

bool CSquad::CanAid(const CSquad* other) const
{
    if (!other || other->IsKilled() || !other->m_pUnitRecord)
        return false;
    // Non-compliant kind-6 squads are never treated.
    if (other->AgencyKind() == 6 && !other->IsCompliant())
        return false;
    int a = other->m_nState;
    // Only squads that are idle, already under first aid, or incapacitated can be treated, within
    // a 16-point box and in sight.
    if (a != kActIdle && a != kActFirstAid && a != kActIncapacitated)
        return false;
    if (!other->IsSeenBy(this) || !InRange(other, 16) || !InSight(other))
        return false;
    // Any contamination makes a squad treatable before the health test, and this includes the
    // aiding squad itself.
    if (other->m_fContamination > 0.0f)
        return true;
    // Otherwise the squad must be below full health, and the aider's persons times its first-aid
    // ability must exceed 0.5; for example 1 person needs an ability above 0.5.
    return other->m_fHealthPct < 100.0f && Persons(this) * AbilityFor(kActFirstAid) > 0.5f && other != this;
}

bool CSquad::CanDirect(const CSquad* other) const
{
    if (!other || other == this || other->IsDown() || other->m_pLink || !other->IsCompliant() || other->IsLoaded())
        return false;
    if (!other->m_pUnitRecord || other->m_pUnitRecord->m_fDirect <= 0.0f || !other->m_pSprite)
        return false;
    // Only squads whose sprite carries this squad's agency bit can be directed, within 64 points
    // and in sight.
    if (!(static_cast<uint32_t>(other->m_pSprite->m_Placement.Flags) & OwnAgencyBit(this)))
        return false;
    return InRange(other, 64) && InSight(other);
}

bool CSquad::CanSupervise(const CSquad* other) const
{
    if (!other || other == this || other->IsDown() || !other->IsCompliant() || other->IsVehicle() ||
        other->m_nState != kActIdle)
        return false;
    // A squad linked to someone else can still be supervised by a kind-6 squad, but by no other
    // kind.
    if (other->m_pLink && other->m_pLink != this && AgencyKind() != 6)
        return false;
    return other->IsSeenBy(this) && InRange(other, 40) && InSight(other);
}

bool CSquad::CanLoad(const CSquad* other) const
{
    if (!other || !other->IsCompliant() || other->IsVehicle() || other->IsLoaded() || !other->m_pSprite)
        return false;
    if (!(static_cast<uint32_t>(other->m_pSprite->m_Placement.Flags) & OwnAgencyBit(this)))
        return false;
    // Downed squads must be within 16 points; standing ones within 64.
    if (!InRange(other, other->IsDown() ? 16 : 64))
        return false;
    // The capacity and slot test is a dry run of LoadSquad with apply and force both false.
    return const_cast<CSquad*>(this)->LoadSquad(const_cast<CSquad*>(other), false, false);
}

bool CSquad::HasRoomFor(const CSquad* unit) const
{
    // Only a vehicle that is not compliant, not killed, not moving and has a positive capacity can
    // take anyone.
    if (!IsVehicle() || IsCompliant() || IsKilled() || IsMovingAction(m_nState) || !m_pUnitRecord ||
        m_pUnitRecord->m_nCapacity <= 0 || !unit)
        return false;
    int persons = Persons(unit);
    bool freeSlot = false;
    for (CSquad* s : m_apLoaded) {
        if (s)
            persons += Persons(s);
        else
            freeSlot = true;
    }
    // Both a free slot and room in the head count are needed. For example, capacity 6 with 2 and 3
    // persons aboard takes a 1-person unit, as long as a slot is empty.
    return freeSlot && persons <= m_pUnitRecord->m_nCapacity;
}

bool CSquad::LoadSquad(CSquad* squad, bool apply, bool force)
{
    if (!IsVehicle() || !squad || squad->IsVehicle() || squad->IsLoaded() || !m_pUnitRecord)
        return false;
    int persons = Persons(squad);
    for (CSquad* s : m_apLoaded)
        if (s)
            persons += Persons(s);
    // Force skips only the capacity check; a free slot is still needed below.
    if (persons > m_pUnitRecord->m_nCapacity && !force)
        return false;
    for (CSquad*& slot : m_apLoaded) {
        if (slot)
            continue;
        // With apply false this only reports that a slot is free, changing nothing.
        if (apply) {
            slot = squad;
            if (squad->m_pSprite)
                squad->m_pSprite->m_Placement.Flags |= kSpriteLoaded;
        }
        return true;
    }
    return false;
}

CSquad* CSquad::FindCasualty(bool apply)
{
    // Incapacitated squads rank 0 to 3 and other downed squads 4 to 7. Within each band the order
    // is kind 5, then responders (kinds 0 to 4), then kind 6, then the rest. For example, an
    // incapacitated responder ranks 1 and a merely downed kind-5 squad ranks 4.
    auto rank = [](const CSquad* s) {
        int kind = s->AgencyKind();
        bool responder = kind >= 0 && kind <= 4;
        if (s->m_nHealthState == kHealthIncapacitated)
            return kind == 5 ? 0 : responder ? 1 : kind == 6 ? 2 : 3;
        return 4 + (kind == 5 ? 0 : responder ? 1 : kind == 6 ? 2 : 3);
    };
    CSquad* best = nullptr;
    for (CSquad* s : m_pManager->Units()) {
        if (s == this || !s->IsDown() || s->IsLoaded() || !InRange(s, 16))
            continue;
        // A casualty held by a kind-6 squad other than itself is left alone.
        if (s->m_pLink && s->m_pLink != s && s->m_pLink->AgencyKind() == 6)
            continue;
        // A lower rank wins; within a rank, the lower health percentage wins.
        if (!best || rank(s) < rank(best) || (rank(s) == rank(best) && s->m_fHealthPct < best->m_fHealthPct))
            best = s;
    }
    if (best && apply) {
        best->m_pLink = this;
        m_pTarget = best;
        SendTo(best, TruncInt(m_fX), TruncInt(m_fY));
        Services().Notify(kNotifyActionStarted, this, kActEvacuate);
        // Outcome 0 ends the search phase in WorkEvacuate, which from then on keeps calling the
        // casualty over.
        m_nOutcome = 0;
    }
    return best;
}

bool CSquad::GatherFollowers(bool apply)
{
    bool any = false;
    const bool threat = AgencyKind() == 6;
    for (CSquad* s : m_pManager->Units()) {
        // Followers are compliant, standing, not loaded, within 32 points and in sight.
        if (s == this || !s->IsCompliant() || s->IsDown() || s->IsLoaded() || !InRange(s, 32) || !InSight(s))
            continue;
        // Squads held by a kind-6 squad can be led away only by another kind-6 squad.
        if (!threat && s->m_pLink && s->m_pLink != s && s->m_pLink->AgencyKind() == 6)
            continue;
        any = true;
        // A dry run stops at the first possible follower.
        if (!apply)
            return true;
        s->m_pLink = this;
        SendTo(s, TruncInt(m_fX), TruncInt(m_fY));
    }
    if (any && apply) {
        Services().Notify(kNotifyActionStarted, this, kActEscort);
        m_nOutcome = 0;
        // The timer of 4 gives four quiet steps before WorkEscort first calls the followers again.
        m_nTimer = 4;
    }
    return any;
}

CSquad* CSquad::FindTowVehicle(bool apply)
{
    for (CSquad* s : m_pManager->Vehicles()) {
        if (s == this || s->IsHidden() || !InRange(s, 16))
            continue;
        // A responder vehicle can be towed only once it is killed.
        if (s->IsResponder() && !s->IsKilled())
            continue;
        // A vehicle already linked to a squad that is towing is skipped. The first fitting vehicle
        // is taken, not the nearest one.
        if (s->m_pLink && s->m_pLink->m_nState == kActTowVehicle)
            continue;
        if (apply) {
            s->m_pLink = this;
            m_pTarget = s;
            Services().Notify(kNotifyActionStarted, this, kActTowVehicle);
            SendTo(s, TruncInt(m_fX), TruncInt(m_fY));
            m_nTimer = 1;
            m_nOutcome = 0;
        }
        return s;
    }
    return nullptr;
}

// ---- work per action ----

void CSquad::DoWork()
{
    ISquadWorld& world = Services().World();
    const int x = TruncInt(m_fX), y = TruncInt(m_fY);
    switch (m_nState) {
    case kActMoveSlowly:
    case kActMove:
        if (IsVehicle())
            PlayDriveSound();
        else if (TemplateIndex() == 19 && m_pTile && world.FacilityAt(m_pTile) == kCodeIncidentSite)
            m_nFlags |= kSqInfiltrated;
        break;
    case kActAssault:
        WorkAssault();
        break;
    case kActSearchForBomb:
        WorkSearchForBomb();
        break;
    case kActEvacuate:
    case kActTowVehicle:
        WorkEvacuate();
        break;
    case kActEscort:
        WorkEscort();
        break;
    case kActSupervise:
        WorkSupervise();
        break;
    case kActFirstAid:
        WorkFirstAid();
        break;
    case kActClearDebris:
        WorkClearDebris();
        break;
    case kActFightFire:
        WorkFightFire();
        break;
    case kActFightHazard:
        WorkFightHazard();
        break;
    case kActDefuseBomb:
        WorkDefuse();
        break;
    case kActNegotiate:
        WorkNegotiate();
        break;
    case kActUtilityWork:
        WorkUtility();
        break;
    case kActPerimeter:
        WorkPerimeter();
        break;
    case kActLoadSquad:
        WorkLoad();
        break;
    case kActUnloadAll:
        WorkUnload();
        break;
    case kActGetInVehicle:
        WorkGetIn();
        break;
    case kActAssisting:
        WorkAssisting();
        break;
    case kActExplode:
        world.ApplyIncidentType(2, x, y);
        EndAction();
        break;
    case kActStartFire:
        // The fire size is 5, 10 or 15.
        world.StartFire(x, y, (SquadRand() % 3) * 5 + 5);
        EndAction();
        break;
    case kActSpillChemical:
        // Each hazard entry is followed by SendBatch so that it goes out at once.
        world.AddChemicalEntry(x, y, world.SpillFactor());
        world.SendBatch();
        EndAction();
        break;
    case kActSabotageGas:
    case kActSabotageWater:
    case kActSabotageElectricity: {
        int code = m_nState == kActSabotageGas     ? kCodeGasLeak
                   : m_nState == kActSabotageWater ? kCodeWaterLeak
                                                   : kCodeElectrical;
        world.AddHazardEntry(x, y, code, 1.0f);
        world.SendBatch();
        EndAction();
        break;
    }
    case kActGoToIncident:
    case kActReturnToIncident: {
        CSpriteManager* sprites = m_pManager->GetSpriteManager();
        const CSprite* templates = sprites ? sprites->GetTemplates(kVehicleSprite) : nullptr;
        int index = TemplateIndex();
        // Before deploying, a vehicle's speed is refreshed from its sprite template, but only when
        // the template index is within the template count.
        if (IsVehicle() && templates && index >= 0 && index < sprites->GetTemplateCount(kVehicleSprite) &&
            templates[index].m_pUnitTask && m_pUnitRecord)
            m_pUnitRecord->m_fSpeed = templates[index].m_pUnitTask->m_fSpeed;
        m_pManager->DeployToIncident(this);
        break;
    }
    case kActGoToStation: {
        // The message is 32 bytes: the squad ID, 1 for a vehicle or 0 otherwise, then 24 zero
        // bytes.
        CByteWriter w;
        w.WriteI32(m_nID);
        w.WriteI32(IsVehicle() ? 1 : 0);
        w.WriteZeros(24);
        Services().Post(kGmSquadAtStation, w.Bytes(), w.Size());
        break;
    }
    case kActReturnToStation:
        // Only vehicles report their release, always with the vehicle value 1.
        if (IsVehicle()) {
            CByteWriter w;
            w.WriteI32(m_nID);
            w.WriteI32(1);
            w.WriteZeros(24);
            Services().Post(kGmSquadReleased, w.Bytes(), w.Size());
        }
        break;
    case kActNotReady:
        WorkNotReady();
        break;
    case kActHidden:
        if (m_pSprite)
            m_pSprite->m_Placement.Flags |= kSpriteHidden;
        EndAction();
        break;
    case kActDirect:
        EndAction();
        break;
    case kActSetKilled:
    case kActSetIncapacitated:
    case kActSetWounded:
    case kActSetInjured:
        WorkSetHealth(m_nState);
        break;
    case kActClearObstruction:
        WorkClearObstruction();
        break;
    default:
        break;
    }
}

void CSquad::WorkSearchForBomb()
{
    CSquadServices& services = Services();
    ++services.Score().nAnnoyableTicks;
    // The first step only sets the time. With p as the work value, n = 1 + 10(1 - p), floored at
    // 1, and the time is 31 plus 0 to 29 plus 0 to n - 1 times 30. For example p = 0.5 gives n = 6
    // and 31 to 210 steps, while p of 1 or more gives 31 to 60.
    if (m_nTimer == 0) {
        float p = Work(kActSearchForBomb, AbilityFor(kActSearchForBomb));
        int n = 1 + TruncInt(10.0f * std::max(0.0f, 1.0f - p));
        int first = SquadRand() % 30;
        m_nTimer = first + (SquadRand() % n) * 30 + 31;
        return;
    }
    // The search resolves on the step where the countdown reaches zero.
    if (--m_nTimer > 0)
        return;
    ISquadWorld& world = services.World();
    bool hidden = false;
    // A bomb on the squad's tile is revealed, which is what lets WorkDefuse act on it; either way
    // a sound plays and the search ends.
    if (m_pTile && world.ObjectAt(m_pTile, &hidden) == kCodeBomb) {
        world.RevealBomb(m_pTile);
        PlayActionSound(24, false);
    } else {
        PlayActionSound(23, false);
    }
    EndAction();
}

void CSquad::WorkEvacuate()
{
    const bool tow = m_nState == kActTowVehicle;
    // Outcome 12 means the target has not yet been chosen. A successful pick sets outcome 0, so
    // this branch runs until a casualty or a towable vehicle is found, or it ends the action.
    if (m_nOutcome == 12) {
        bool found = tow ? FindTowVehicle(true) != nullptr : FindCasualty(true) != nullptr;
        if (!found) {
            EndAction();
            return;
        }
        if (tow)
            PlayActionSound(41, false, 0.35f);
        return;
    }
    if (!m_pTarget) {
        EndAction();
        return;
    }
    // The timer goes from 1 to 0 on every step, so the target is sent to this squad's current
    // position on every step.
    if (m_nTimer > 0)
        --m_nTimer;
    if (m_nTimer <= 0) {
        SendTo(m_pTarget, TruncInt(m_fX), TruncInt(m_fY));
        m_nTimer = 1;
    }
}

void CSquad::WorkEscort()
{
    // As in WorkEvacuate, outcome 12 marks the gathering phase, which ends when GatherFollowers
    // applies and sets outcome 0.
    if (m_nOutcome == 12) {
        if (!GatherFollowers(true))
            EndAction();
        else
            PlayActionSound(28, false);
        return;
    }
    // The timer of 4 makes the followers get called to this squad's position on every fifth step;
    // the escort ends once nobody is linked to it.
    if (m_nTimer > 0) {
        --m_nTimer;
        return;
    }
    m_nTimer = 4;
    bool any = false;
    for (CSquad* s : m_pManager->Units()) {
        if (s->m_pLink == this && s != this) {
            SendTo(s, TruncInt(m_fX), TruncInt(m_fY));
            any = true;
        }
    }
    if (!any)
        EndAction();
}

void CSquad::WorkSupervise()
{
    bool any = false;
    // Every step links each squad that can be supervised; supervision ends on a step that finds
    // none.
    for (CSquad* s : m_pManager->Units()) {
        if (CanSupervise(s)) {
            s->m_pLink = this;
            any = true;
        }
    }
    if (!any)
        EndAction();
}

void CSquad::WorkFirstAid()
{
    ++Services().Score().nAnnoyableTicks;
    PlayActionSound(22, false);
    // The aid amount is worked out once per step. Each treatable squad loses aid/30 contamination
    // and gains aid/15 health, so aid 3 removes 0.1 contamination and adds 0.2 health.
    const float aid = Work(kActFirstAid, AbilityFor(kActFirstAid));
    bool any = false;
    for (CSquad* s : m_pManager->Units()) {
        if (!CanAid(s))
            continue;
        s->AddContamination(-aid / 30.0f);
        s->AddHealth(aid / 15.0f);
        any = true;
    }
    if (!any)
        EndAction();
}

// Hazard work: a roll against the chance (percent) sets success (outcome 7) with a time of base to 2 x base - 1
// steps, or failure with base steps; when the time has run out after a success the hazard at the squad goes.
void CSquad::RollHazardWork(float chance, int base)
{
    // The roll is 0 to 99, so a chance of 100 or more always succeeds. With base 60, success takes
    // 60 to 119 steps; failure waits 60 steps and then the work rolls again.
    if (static_cast<float>(SquadRand() % 100) < chance) {
        m_nOutcome = 7;
        m_nTimer = SquadRand() % base + base;
    } else {
        m_nOutcome = 0;
        m_nTimer = base;
    }
}

void CSquad::FinishHazardWork(ISquadWorld& world)
{
    // The countdown stops at zero; there the next step rolls again or, with outcome 7, the work is done.
    m_nTimer = m_nTimer > 1 ? m_nTimer - 1 : 0;
    if (m_nTimer > 0 || m_nOutcome != 7)
        return;
    world.AddHazardEntry(TruncInt(m_fX), TruncInt(m_fY), -1, 0.0f);
    world.SendBatch();
    EndAction();
}

void CSquad::WorkClearDebris()
{
    CSquadServices& services = Services();
    ++services.Score().nAnnoyableTicks;
    ISquadWorld& world = services.World();
    if (m_nTimer == 0) {
        bool hidden = false;
        // No debris on the squad's tile ends the action; otherwise the work value is used directly
        // as the percent chance.
        if (!m_pTile || world.ObjectAt(m_pTile, &hidden) != kCodeDebris) {
            EndAction();
            return;
        }
        PlayActionSound(5, false);
        float work = Work(kActClearDebris, AbilityFor(kActClearDebris));
        RollHazardWork(work, 60);
        return;
    }
    FinishHazardWork(world);
}

void CSquad::WorkFightFire()
{
    CSquadServices& services = Services();
    ISquadWorld& world = services.World();
    CPathData* grid = m_pManager->GetPathGrid();
    // The action lasts as long as fire remains within 2 of the squad's tile.
    if (!m_pTile || !world.FireWithin(m_pTile, 2)) {
        EndAction();
        return;
    }
    ++services.Score().nAnnoyableTicks;
    // Unlike Work, efficiency is left out here and applied in the amounts below.
    const float w = services.SquadFactor(kActFightFire, AgencyKind()) * static_cast<float>(Persons(this)) *
                    AbilityFor(kActFightFire) * MediaFactor() * AssistFactor(kActFightFire);
    // The near amount is 20 to 39, scaled by the world's fire-fighting factor, efficiency and
    // w/30. It is set into m_fVisitAmount just before the two radius-3 visits that are handed this
    // squad.
    float near = static_cast<float>(SquadRand() % 20 + 20) * world.FireFightingFactor() * m_fEfficiency * w / 30.0f;
    if (grid) {
        m_fVisitAmount = near;
        grid->VisitTilesAround(3, m_pTile, 0, this);
        grid->VisitTilesAround(3, m_pTile, 1, this);
    }
    // The far amount is 5 to 19 and is not scaled by the fire-fighting factor; it goes to the
    // third visit kind.
    float far = static_cast<float>(SquadRand() % 15 + 5) * m_fEfficiency * w / 30.0f;
    if (grid) {
        m_fVisitAmount = far;
        grid->VisitTilesAround(3, m_pTile, 2, this);
    }
    PlayActionSound(9, false, 0.5f);
}

void CSquad::WorkFightHazard()
{
    CSquadServices& services = Services();
    ISquadWorld& world = services.World();
    CPathData* grid = m_pManager->GetPathGrid();
    // The action lasts as long as a chemical remains within 1 of the squad's tile.
    if (!m_pTile || !world.ChemicalWithin(m_pTile, 1)) {
        EndAction();
        return;
    }
    ++services.Score().nAnnoyableTicks;
    const float w = services.SquadFactor(kActFightHazard, AgencyKind()) * static_cast<float>(Persons(this)) *
                    AbilityFor(kActFightHazard) * MediaFactor() * AssistFactor(kActFightHazard);
    // The amount is 50 to 89 times efficiency times w/30. The second radius-5 visit gets half of
    // it.
    float amount = static_cast<float>(SquadRand() % 40 + 50) * m_fEfficiency * w / 30.0f;
    if (grid) {
        m_fVisitAmount = amount;
        grid->VisitTilesAround(5, m_pTile, 0, this);
        m_fVisitAmount = amount * 0.5f;
        grid->VisitTilesAround(5, m_pTile, 1, this);
    }
    PlayActionSound(27, false);
}

void CSquad::WorkUtility()
{
    CSquadServices& services = Services();
    ++services.Score().nAnnoyableTicks;
    ISquadWorld& world = services.World();
    if (m_nTimer == 0) {
        bool hidden = false;
        int code = m_pTile ? world.ObjectAt(m_pTile, &hidden) : -1;
        // Only object codes from water leak to gas leak count; this relies on the codes in between
        // being utility faults.
        if (code < kCodeWaterLeak || code > kCodeGasLeak) {
            EndAction();
            return;
        }
        PlayActionSound(32, false);
        float chance = Work(kActUtilityWork, AbilityFor(kActUtilityWork));
        int index = TemplateIndex();
        // Template 12 matches electrical faults and template 13 matches the others. Any other
        // pairing keeps 40% of the chance; for example, a chance of 50 becomes 20.
        bool matches = (code == kCodeElectrical && index == 12) || (code != kCodeElectrical && index == 13);
        if (!matches)
            chance *= 0.4f;
        // Utility work uses base 90: 90 to 179 steps on success, or a 90-step wait before the next
        // roll.
        RollHazardWork(chance, 90);
        return;
    }
    FinishHazardWork(world);
}

void CSquad::WorkPerimeter()
{
    CSquadServices& services = Services();
    ++services.Score().nAnnoyableTicks;
    // The timer climbs from 0 to 6, so the perimeter acts on every seventh step.
    if (m_nTimer < 6) {
        ++m_nTimer;
        return;
    }
    m_nTimer = 0;
    const bool vehicle = IsVehicle();
    const float ability = AbilityFor(kActPerimeter);
    // The range is 60 points, scaled by the media and assist factors; a vehicle's range is also
    // scaled by its ability.
    float range = MediaFactor() * AssistFactor(kActPerimeter) * 60.0f;
    if (vehicle)
        range *= ability;
    const float factor = services.SquadFactor(kActPerimeter, AgencyKind());
    // A vehicle's chance is factor times ability times 60; a squad on foot uses factor times
    // persons times ability times efficiency. For example, factor 1, 3 persons, ability 0.8 and
    // efficiency 1 give 2.4, a 3 in 100 roll.
    const float chance =
        vehicle ? factor * ability * 60.0f : factor * static_cast<float>(Persons(this)) * ability * m_fEfficiency;
    const int r = TruncInt(range);
    // Each candidate gets its own roll. A held squad is linked to this squad, stopped, silenced
    // and marked as idle, and its next state is cleared.
    auto hold = [&](CSquad* s) {
        if (static_cast<float>(SquadRand() % 100) >= chance)
            return;
        s->m_pLink = this;
        s->Stop();
        s->StopLoopSound();
        if (s->m_pSprite)
            s->m_pSprite->m_Placement.Flags |= kSpriteIdleMarker;
        s->SetIdleMarker(true);
        s->m_nNextState = 0;
    };
    // Units also need to be in sight; vehicles only need to be in range.
    for (CSquad* s : m_pManager->Units())
        if (s != this && s->IsCompliant() && !s->m_pLink && !s->IsDown() && s->m_nState != kActSubdued &&
            InRange(s, r) && InSight(s))
            hold(s);
    for (CSquad* s : m_pManager->Vehicles())
        if (s != this && s->IsCompliant() && !s->m_pLink && !s->IsKilled() && InRange(s, r))
            hold(s);
}

void CSquad::WorkLoad()
{
    // The first step orders the target to get in at this vehicle's position, with this vehicle as
    // its target.
    if (m_nTimer == 0) {
        if (!m_pTarget) {
            EndAction();
            return;
        }
        m_pTarget->GiveOrder(m_nOrderPlayer, kActGetInVehicle, TruncInt(m_fX), TruncInt(m_fY), kSqPathRequest, this);
        m_pTarget->m_pLink = this;
        m_nTimer = 1;
        return;
    }
    // Loading ends once the target has left the manager or is no longer getting in; WorkGetIn does
    // the actual loading.
    if (!m_pTarget || !m_pManager->ContainsSquad(m_pTarget) || m_pTarget->GetStatusIndex() != kActGetInVehicle) {
        m_pTarget = nullptr;
        EndAction();
    }
}

void CSquad::WorkUnload()
{
    CPathData* grid = m_pManager->GetPathGrid();
    for (CSquad*& slot : m_apLoaded) {
        CSquad* s = slot;
        if (!s)
            continue;
        for (int attempt = 0; attempt < 20; ++attempt) {
            // The offsets span -6 to 11 points across and -8 to 11 points down; for example, rolls
            // of 1, 3, 0 and 2 give +9 and -6.
            int x = TruncInt(m_fX) + (SquadRand() % 2) * 12 + SquadRand() % 6 - 6;
            int y = TruncInt(m_fY) + (SquadRand() % 2) * 16 + SquadRand() % 4 - 8;
            // Off the map (no tile) counts as blocked.
            CPathTile* tile = grid && InMap(x, y) ? grid->GetTileAt(x, y) : nullptr;
            // Impassable tiles and tiles of type 162 are rejected.
            if (!tile || tile->m_abyCosts[kFootCost] == CPathTile::kImpassable || tile->m_byTileType == 162)
                continue;
            s->m_fX = static_cast<float>(x);
            s->m_fY = static_cast<float>(y);
            s->m_fReportedX = s->m_fSeenX = s->m_fX;
            s->m_fReportedY = s->m_fSeenY = s->m_fY;
            if (s->m_pSprite)
                s->m_pSprite->m_Placement.Flags &= ~kSpriteLoaded;
            s->PlaceSprite();
            s->m_nFlags |= kSqPositionChanged;
            s->m_nVisFlags |= kVisFirstPass;
            // A squad that finds no place in 20 tries stays in its slot, although the unloading
            // still ends below.
            slot = nullptr;
            // Every machine's copy stands where it was put, standing still, and is seen from there. (Only the
            // synchronisation told of it, without a new sight: a machine that had the unit elsewhere kept seeing
            // from there.)
            s->PostPosition(0.0f, 0.0f, s->m_fX, s->m_fY);
            Services().Redraw();
            PlayActionSound(21, false, 0.75f);
            break;
        }
    }
    EndAction();
}

void CSquad::WorkGetIn()
{
    // Loading here is never forced, so a full vehicle or one without a free slot leaves the squad
    // outside; either way the action lasts one step.
    if (m_pTarget && m_pTarget->LoadSquad(this, true, false))
        PlayActionSound(21, false, 0.75f);
    m_pTarget = nullptr;
    EndAction();
}

void CSquad::WorkAssisting()
{
    CSquad* assisted = m_pTarget;
    // Assisting goes on while the assisted squad is standing and its state lies outside the
    // idle-to-move span of the action order; otherwise it ends.
    if (assisted && !assisted->IsDown() && (assisted->m_nState < kActIdle || assisted->m_nState > kActMove))
        return;
    m_pTarget = nullptr;
    EndAction();
}

void CSquad::TakeDamage(const CSquad* winner, float contaminationFactor)
{
    float damage = static_cast<float>(DamageFrom(winner));
    // A kind-0 squad with the gear flag halves the damage on 70 rolls in 100.
    if (AgencyKind() == 0 && (m_nFlags & kSqGear) && SquadRand() % 100 < 70)
        damage *= 0.5f;
    AddHealth(-damage);
    // Contamination grows by damage times the factor over 30; for example, 9 damage with factor 1
    // adds 0.3.
    AddContamination(damage * contaminationFactor / 30.0f);
}

void CSquad::Subdue()
{
    Stop();
    SetIdleMarker(false);
    // Subdued squads become compliant, which keeps them out of later assaults by responders and
    // out of negotiation.
    m_nFlags |= kSqCompliant;
    SetState(kActSubdued, false, false, true);
    m_nVisFlags |= kVisSubdued;
}

void CSquad::WorkAssault()
{
    CSquadServices& services = Services();
    ISquadWorld& world = services.World();
    if (m_nTimer == 0) {
        // Responders choose their target again on every start; other squads keep a target they
        // were given.
        if (IsResponder() || !m_pTarget)
            m_pTarget = BestAssaultTarget();
        CSquad* target = m_pTarget;
        if (!target) {
            EndAction();
            return;
        }
        // Strength is truncated to a whole number and used as a percent chance per roll.
        auto strength = [&](const CSquad* s) {
            return TruncInt(services.SquadFactor(kActAssault, s->AgencyKind()) * static_cast<float>(Persons(s)) *
                            s->AbilityFor(kActAssault) * s->m_fEfficiency);
        };
        const int a = strength(this), d = strength(target);
        if (a < 1 && d < 1) {
            m_pTarget = nullptr;
            EndAction();
            return;
        }
        // Only a sharpshooter on foot (template 1) gets an extra first roll in each round.
        const bool sharpshooter = !IsVehicle() && TemplateIndex() == 1;
        int winner = 0, r = 0;
        // A long run of misses is cut off (each round has a real chance to decide when a or d is at least 1).
        for (r = 1; r <= 1000 && !winner; ++r) {
            // The roll order is the sharpshooter's shot, then the defender, then the attacker, so
            // the defender strikes first against an ordinary attacker.
            if (sharpshooter && SquadRand() % 100 < a)
                winner = 1;
            else if (SquadRand() % 100 < d)
                winner = 2;
            else if (SquadRand() % 100 < a)
                winner = 1;
            if (winner)
                break;
        }
        if (!winner) {
            m_pTarget = nullptr;
            EndAction();
            return;
        }
        m_nOutcome = winner;
        // The break leaves r at the deciding round. The time is 30r - 29 plus 0 to 29: round 1
        // gives 1 to 30 steps, and round 3 gives 61 to 90.
        m_nTimer = SquadRand() % 30 + 30 * r - 29;
        // The target is set idle for the length of the fight.
        target->SetState(kActIdle, true, true, true);
        ++services.Score().nAssaults;
        PlayActionSound(10, false);
        return;
    }
    if (!m_pTarget) {
        EndAction();
        return;
    }
    if (--m_nTimer > 0) {
        // A shot sound plays on every even step of the countdown, chosen by the timer modulo 3.
        if (m_nTimer % 2 == 0) {
            static const int kShots[3] = {10, 12, 13};
            PlayActionSound(kShots[m_nTimer % 3], true);
        }
        return;
    }
    CSquad* target = m_pTarget;
    const float factor = world.ContaminationFactor();
    // Outcome 1 means this squad won; otherwise the target did.
    CSquad* loser = m_nOutcome == 1 ? target : this;
    const CSquad* winner = m_nOutcome == 1 ? this : target;
    loser->TakeDamage(winner, factor);
    if (loser->AgencyKind() == 6 && !loser->IsCompliant())
        loser->Subdue();
    // Bystander chances are percents: 15 from this squad's fire (2 for a sharpshooter) and 35 from
    // the target's (5 for a sharpshooter).
    const int c1 = (!IsVehicle() && TemplateIndex() == 1) ? 2 : 15;
    const int c2 = (!target->IsVehicle() && target->TemplateIndex() == 1) ? 5 : 35;
    for (CSquad* s : m_pManager->Units()) {
        if (s == this || s == target || s->IsKilled() || !InRange(s, 32) || !InSight(s))
            continue;
        float x = 0.0f;
        if (SquadRand() % 100 < c1)
            x = static_cast<float>(DamageFrom(this));
        // The target's roll comes second, so when both hit, the target's damage replaces this
        // squad's rather than adding to it.
        if (SquadRand() % 100 < c2)
            x = static_cast<float>(DamageFrom(target));
        if (x != 0.0f) {
            s->AddHealth(-x);
            s->AddContamination(x * factor / 30.0f);
        }
    }
    m_pTarget = nullptr;
    EndAction();
}

void CSquad::WorkDefuse()
{
    CSquadServices& services = Services();
    ISquadWorld& world = services.World();
    const int x = TruncInt(m_fX), y = TruncInt(m_fY);
    if (m_nTimer == 0) {
        bool hidden = false;
        // Only a revealed bomb can be worked on.
        if (!m_pTile || world.ObjectAt(m_pTile, &hidden) != kCodeBomb || hidden) {
            EndAction();
            return;
        }
        ++services.Score().nAnnoyableTicks;
        const float p = services.SquadFactor(kActDefuseBomb, AgencyKind()) * static_cast<float>(Persons(this)) *
                        AbilityFor(kActDefuseBomb) * MediaFactor();
        // With p as the work value, the success chance is p times efficiency times 25 percent; for
        // example, p = 2 and efficiency 1 give 50. Failing that, a second roll of (1 - p) times 10
        // percent sets off the bomb, and otherwise outcome 0 tries again after 30 steps.
        if (static_cast<float>(SquadRand() % 100) < p * m_fEfficiency * 25.0f)
            m_nOutcome = 3;
        else if (static_cast<float>(SquadRand() % 100) < (1.0f - p) * 10.0f)
            m_nOutcome = 4;
        else
            m_nOutcome = 0;
        m_nTimer = m_nOutcome ? SquadRand() % 30 + 1 : 30;
        return;
    }
    // Outcome 0 counts down to zero and waits there, and the next step starts a new attempt.
    if (--m_nTimer > 0 || (m_nOutcome != 3 && m_nOutcome != 4))
        return;
    if (m_nOutcome == 3) {
        world.AddHazardEntry(x, y, -1, 0.0f);
        // Success removes the bomb entry and puts a defused marker in its place.
        world.AddHazardEntry(x, y, kCodeBombDefused, 0.0f);
        world.SendBatch();
        PlayActionSound(25, false);
    } else {
        // On failure the bomb's stored value, truncated, is the incident type applied at the
        // squad's position.
        int type = m_pTile ? TruncInt(world.ObjectValueAt(m_pTile)) : 0;
        world.AddHazardEntry(x, y, -1, 0.0f);
        world.SendBatch();
        world.ApplyIncidentType(type, x, y);
    }
    EndAction();
}

void CSquad::WorkNegotiate()
{
    CSquadServices& services = Services();
    ++services.Score().nAnnoyableTicks;
    auto talking = [](const CSquad* s) { return s && (s->m_nState == kActIdle || s->m_nState == kActSupervise); };
    if (m_nTimer == 0) {
        for (CSquad* s : m_pManager->Units()) {
            // Only one negotiation runs at a time; a second negotiator ends at once.
            if (s != this && !s->IsDown() && s->m_nState == kActNegotiate) {
                EndAction();
                return;
            }
        }
        // With the waiver or bit 0x2 of unit bits 3, distance does not matter; otherwise the
        // target must be within 48 points.
        const bool anywhere = services.Waived() || (services.UnitBits(3) & 0x2);
        CSquad* target = nullptr;
        for (CSquad* s : m_pManager->Units()) {
            if (s->AgencyKind() != 6 || s->IsCompliant() || s->IsHidden() || !talking(s) || !s->m_pUnitRecord)
                continue;
            if (!anywhere && !InRange(s, 48))
                continue;
            // The kind-6 squad with the lowest negotiate value is chosen.
            if (!target || s->m_pUnitRecord->m_fNegotiate < target->m_pUnitRecord->m_fNegotiate)
                target = s;
        }
        if (!target) {
            EndAction();
            return;
        }
        m_pTarget = target;
        // t is the inverse of the target's efficiency, or 1 when that is not positive.
        const float t = target->m_fEfficiency > 0.0f ? 1.0f / target->m_fEfficiency : 1.0f;
        // The first roll is the target's refusal, t times persons times its negotiate value
        // percent, and it leads to failure (outcome 5). A target that has stopped talking fails as
        // well.
        if (static_cast<float>(SquadRand() % 100) <
                t * static_cast<float>(Persons(target)) * target->m_pUnitRecord->m_fNegotiate ||
            !talking(target)) {
            m_nOutcome = 5;
        } else {
            float chance = services.SquadFactor(kActNegotiate, AgencyKind()) * static_cast<float>(Persons(this)) *
                           AbilityFor(kActNegotiate) * m_fEfficiency * m_pManager->m_fNegotiationFactor *
                           MediaFactor() * t;
            // Otherwise success (outcome 6) is rolled against the agency factor, persons, ability,
            // efficiency, the manager's negotiation factor, media factor and t. Outcome 0 retries
            // after 30 steps.
            m_nOutcome = static_cast<float>(SquadRand() % 100) < chance ? 6 : 0;
        }
        m_nTimer = m_nOutcome ? SquadRand() % 30 + 1 : 30;
        PlayActionSound(29, false);
        return;
    }
    if (!m_pTarget) {
        EndAction();
        return;
    }
    // A target that leaves the idle or supervise state during the countdown turns it into a
    // failure.
    if (!talking(m_pTarget))
        m_nOutcome = 5;
    if (--m_nTimer > 0 || (m_nOutcome != 5 && m_nOutcome != 6))
        return;
    if (m_nOutcome == 5) {
        PlayActionSound(31, true);
        // Each failure lowers the shared negotiation factor by 0.05, never below zero, so later
        // talks get harder.
        m_pManager->m_fNegotiationFactor = std::max(0.0f, m_pManager->m_fNegotiationFactor - 0.05f);
    } else {
        PlayActionSound(30, true);
        m_pTarget->m_nFlags |= kSqCompliant;
        m_pTarget->SetState(kActSubdued, true, true, true);
        m_pTarget->m_nVisFlags |= kVisSubdued;
    }
    EndAction();
}

void CSquad::WorkNotReady()
{
    if (m_nTimer > 0)
        --m_nTimer;
    if (m_nTimer > 0)
        return;
    // After the countdown, outcome 10 adds 60 more steps and outcome 11 adds 120. The squad
    // becomes idle and loses the deploying flag only on a later expiry with outcome 0.
    switch (m_nOutcome) {
    case 10:
        m_nOutcome = 0;
        m_nTimer = 60;
        break;
    case 11:
        m_nOutcome = 0;
        m_nTimer = 120;
        break;
    default:
        SetState(kActIdle, true, true, true);
        m_nFlags &= ~kSqDeploying;
        break;
    }
}

void CSquad::WorkSetHealth(int action)
{
    if (!m_pUnitRecord)
        return;
    const float m = m_pUnitRecord->m_fMaxHealth;
    // The spread is at least 1, so a small maximum health never divides by zero.
    auto spread = [](float from, float to) { return std::max(1, TruncInt(to - from)); };
    // The health bands are fractions of the maximum. Killed is 10%, incapacitated 10% to below
    // 60%, wounded 60% to below 90%, and anything else 90% to below 100%. For example, a maximum
    // of 100 gives an incapacitated squad 10 to 59.
    switch (action) {
    case kActSetKilled:
        m_fHealth = m * 0.1f;
        break;
    case kActSetIncapacitated:
        m_fHealth = m * 0.1f + static_cast<float>(SquadRand() % spread(m * 0.1f, m * 0.6f));
        AddContamination(1.0f / 120.0f);
        break;
    case kActSetWounded:
        m_fHealth = m * 0.6f + static_cast<float>(SquadRand() % spread(m * 0.6f, m * 0.9f));
        AddContamination(1.0f / 120.0f);
        break;
    default:
        m_fHealth = m * 0.9f + static_cast<float>(SquadRand() % spread(m * 0.9f, m));
        break;
    }
    EndAction();
}

void CSquad::WorkClearObstruction()
{
    ISquadWorld& world = Services().World();
    int obstruction = world.ObstructionAt(TruncInt(m_fX), TruncInt(m_fY));
    if (obstruction < 0) {
        EndAction();
        return;
    }
    // The agency factor is the obstruction one, while the ability and assist are the debris ones.
    float work = Services().SquadFactor(kActClearObstruction, AgencyKind()) * static_cast<float>(Persons(this)) *
                 AbilityFor(kActClearDebris) * m_fEfficiency * MediaFactor() * AssistFactor(kActClearDebris);
    // This runs on every step until no obstruction remains at the squad's position.
    world.WorkObstruction(obstruction, work);
    PlayActionSound(4, false);
}
