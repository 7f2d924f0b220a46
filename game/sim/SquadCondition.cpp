// Squad condition (health, contamination, fatigue, health state), cost accrual, the link check and the idle
// behaviour of civilians and threats: the authority's game step of one squad.
#include "core/world/PathData.h"
#include "core/world/Sprite.h"
#include "core/world/UnitTaskRecord.h"
#include "game/sim/Squad.h"
#include "game/sim/SquadManager.h"
#include "game/sim/SquadServices.h"

#include <algorithm>
#include <cmath>

namespace {

float FatigueRate(int action)
{
    switch (action) {
    case kActIdle:
        return -2.0f;
    case kActMoveSlowly:
        return 0.8f;
    case kActMove:
        return 3.0f;
    case kActAssault:
        return 4.0f;
    case kActSearchForBomb:
        return 1.0f;
    case kActEvacuate:
        return 1.7f;
    case kActEscort:
        return 1.0f;
    case kActSupervise:
        return 0.7f;
    case kActFirstAid:
        return 1.0f;
    case kActClearDebris:
    case kActFightFire:
    case kActFightHazard:
        return 2.0f;
    case kActDefuseBomb:
        return 1.2f;
    case kActNegotiate:
        return 0.5f;
    case kActUtilityWork:
        return 1.0f;
    case kActPerimeter:
        return 0.7f;
    case kActSubdued:
        return -1.0f;
    case kActClearObstruction:
        return 2.0f;
    default:
        return 0.0f;
    }
}

// The health floor: 10 % of the maximum, as the integer trunc(max x 10) / 100.
float HealthFloor(float maximum)
{
    // Integer division drops the fraction: a maximum of 85 gives 850 / 100 = 8, not 8.5.
    return static_cast<float>(TruncInt(maximum * 10.0f) / 100);
}

} // namespace

// The squad's path-grid cell is refreshed from its truncated position before anything reads
// m_pTile. With no grid the squad has no cell, and UpdateCondition then counts no fire, no
// chemical and no facility for it.
void CSquad::GameStep()
{
    CPathData* grid = m_pManager->GetPathGrid();
    m_pTile = grid ? grid->GetCellAt(TruncInt(m_fX), TruncInt(m_fY)) : nullptr;
    UpdateCondition();
    DoWork();
    // Idle behaviour gives orders, so it runs only when the services say this machine is the
    // authority.
    if (m_pManager && Services().bAuthority)
        IdleBehaviour();
    // A squad on the area map accrues no running cost. AccrueCost applies its own agency and
    // station checks to the rest.
    if (!OnAreaMap())
        AccrueCost();
}

void CSquad::UpdateVehicleCondition()
{
    if (m_nHealthState == kHealthKilled)
        return;
    ISquadWorld& world = Services().World();
    if (OnAreaMap()) {
        if (m_nFlags & kSqWaitAtStation) {
            // The timer drops by one each game step. At zero the wait flag becomes a path request,
            // the sprite's waiting mark is cleared and the next state is set to going to the
            // incident.
            if (--m_nTimer <= 0) {
                m_nTimer = 0;
                m_nFlags &= ~kSqWaitAtStation;
                m_nFlags |= kSqPathRequest;
                if (m_pSprite)
                    m_pSprite->m_Placement.Flags &= ~kSpriteWaiting;
                m_nNextState = kActGoToIncident;
            }
        }
    } else if (m_pTile && world.FireClassAt(m_pTile) > 0) {
        if (--m_nTimer <= 0) {
            // The chance in percent is a fifth of the truncated fire intensity. Intensity 60 gives
            // 12, so a roll of SquadRand() % 100 below 12 succeeds. On success an incident of type
            // 0 is applied at the vehicle's cell and health is set to 10 %, which
            // UpdateHealthState treats as destroyed because it tests <= 10. On failure the next
            // roll waits 6 steps.
            if (SquadRand() % 100 < TruncInt(world.FireIntensityAt(m_pTile)) / 5) {
                world.ApplyIncidentType(0, TruncInt(m_fX), TruncInt(m_fY));
                m_fHealthPct = 10.0f;
            } else {
                m_nTimer = 6;
            }
        }
    }
    // Runs on every path, so the carries modifier and efficiency stay current even when nothing
    // else changed.
    UpdateHealthState();
}

// Without a unit record nothing changes, and vehicles take the vehicle path. For a person, harm a
// comes from the tile, the casualty center can heal, then the loss b is taken and health is
// clamped. Fatigue then moves by the action's rate, and the health state is recomputed from both
// percentages.
void CSquad::UpdateCondition()
{
    if (!m_pUnitRecord)
        return;
    if (IsVehicle()) {
        UpdateVehicleCondition();
        return;
    }
    CSquadServices& services = Services();
    ISquadWorld& world = services.World();
    const float maximum = m_pUnitRecord->m_fMaxHealth;
    float a = 0.0f;
    // A squad loaded in a vehicle, or one with no cell, takes no heat or chemical harm.
    if (!IsLoaded() && m_pTile) {
        static const float kHeat[4] = {0.0f, 2.0f, 10.0f, 50.0f};
        // The fire class is clamped into 0..3 to index the four heat values, so class 5 reads as
        // 50.
        int band = std::clamp(world.FireClassAt(m_pTile), 0, 3);
        float heat = kHeat[band];
        float chemical = world.ChemicalAt(m_pTile) / 32.0f;
        int kind = AgencyKind();
        // Gear scales heat and chemicals by the world's factors, and only for agency kinds 1 and
        // 4.
        if ((m_nFlags & kSqGear) && (kind == 1 || kind == 4)) {
            heat *= world.GearHeatFactor();
            chemical *= world.GearChemicalFactor();
        }
        // Example: fire class 2 gives heat 10 and chemical 160 gives 5, so a = 10; below, that
        // becomes a health loss of 10 / 30 per step.
        a = std::max(heat, chemical);
    }
    const int facility = m_pTile ? world.FacilityAt(m_pTile) : 0;
    // At a casualty center the harm is zeroed. A squad heals only if it is not killed, is not a
    // non-compliant kind 6, and is idle, in first aid or incapacitated. c is 0.9, or 0.99 with bit
    // 0x400 of unit bits 1, and is multiplied by 1.2 with bit 0x800. At c = 0.9, contamination
    // falls by 0.03 and health rises by 0.06 per step, before the loss below.
    if (facility == kCodeCasualtyCenter) {
        a = 0.0f;
        bool uncompliantThreat = AgencyKind() == 6 && !IsCompliant();
        if (!IsKilled() && !uncompliantThreat &&
            (m_nState == kActIdle || m_nState == kActFirstAid || m_nState == kActIncapacitated)) {
            float c = (services.UnitBits(1) & 0x400) ? 0.99f : 0.9f;
            if (services.UnitBits(1) & 0x800)
                c *= 1.2f;
            if (m_fContamination > 0.0f)
                m_fContamination -= c / 30.0f;
            if (m_fHealthPct < 100.0f)
                m_fHealth += c / 15.0f;
        }
    }
    // The loss is the larger of a / 30 and the current contamination, so lasting contamination
    // keeps draining health after the squad leaves the hazard. The healing above has already been
    // added, so the net change is c / 15 - b.
    const float b = std::max(a / 30.0f, m_fContamination);
    m_fHealth -= b;
    // An incapacitated squad cannot heal past 60 % of its maximum, truncated the same way as
    // HealthFloor. No squad falls below the 10 % floor.
    const float ceiling =
        m_nHealthState == kHealthIncapacitated ? static_cast<float>(TruncInt(maximum * 60.0f) / 100) : maximum;
    m_fHealth = std::max(HealthFloor(maximum), std::min(m_fHealth, ceiling));
    // A zero or negative maximum reports 100 %.
    m_fHealthPct = maximum > 0.0f ? Percent(m_fHealth, maximum) : 100.0f;
    // At the floor (<= 10 %) contamination is cleared. Between 10 and 90 % it becomes b, so harm
    // taken this step turns into lasting contamination. At 90 % or more it is left as it is.
    if (m_fHealthPct <= 10.0f)
        m_fContamination = 0.0f;
    else if (m_fHealthPct <= 90.0f)
        m_fContamination = std::max(b, m_fContamination);

    // Positive (working) rates are scaled by the work rate when bit 0x20 of unit bits 3 is set.
    // Negative (resting) rates are scaled by the rest rate at a base, staging area or casualty
    // center, and by the recovery rate with bit 0x100. An injured squad's change is scaled by the
    // injured rate in either direction.
    float e = FatigueRate(m_nState) / 30.0f;
    if (e > 0.0f && (services.UnitBits(3) & 0x20))
        e *= m_fWorkRate;
    if (e < 0.0f) {
        if (facility == kCodeBase || facility == kCodeStagingArea || facility == kCodeCasualtyCenter)
            e *= m_fRestRate;
        if (services.UnitBits(3) & 0x100)
            e *= m_fRecoveryRate;
    }
    if (m_nHealthState == kHealthInjured)
        e *= m_fInjuredRate;
    const float maxFatigue = m_pUnitRecord->m_fMaxFatigue;
    // Fatigue stays within 0..maxFatigue. A maximum of zero or less pins both fatigue and its
    // percentage at 0.
    m_fFatigue = std::clamp(m_fFatigue + e, 0.0f, std::max(maxFatigue, 0.0f));
    m_fFatiguePct = maxFatigue > 0.0f ? Percent(m_fFatigue, maxFatigue) : 0.0f;
    UpdateHealthState();
}

// Puts the squad into a down action and marks it compliant. It then sets, in this manager, the
// recheck bit 32 << agency index on each squad whose sprite flags already carry that bit; index 3
// gives 256. An index outside 0..11 skips the recheck.
void CSquad::GoDown(int action, bool report)
{
    SetState(action, true, false, report);
    m_nFlags |= kSqCompliant;
    if (m_pManager && m_pSprite) {
        int index = m_pSprite->m_Placement.AgencyIndex;
        if (index >= 0 && index <= 11)
            m_pManager->MarkSideForRecheck(32u << index);
    }
}

void CSquad::UpdateHealthState()
{
    if (!m_pSprite)
        return;
    if (IsVehicle()) {
        // The != kHealthKilled test makes destruction happen only once. On the area map a vehicle
        // is never destroyed here.
        if (!OnAreaMap() && m_fHealthPct <= 10.0f && m_nHealthState != kHealthKilled) {
            m_pSprite->SetModifiers(kModDestroyed, true);
            m_nHealthState = kHealthKilled;
            Stop();
            m_nFlags |= kSqKilledOnce;
            Services().LeaveTargetingFor(this);
            SetState(kActKilled, true, true, true);
        }
        // The carries modifier shows only when loaded squads exist and the record has a capacity
        // above 0. A vehicle's efficiency is always set to 1.
        bool carries = HasLoadedSquads() && m_pUnitRecord && m_pUnitRecord->m_nCapacity > 0;
        m_pSprite->SetModifiers(kModCarries, carries);
        m_fEfficiency = 1.0f;
        return;
    }
    if ((m_nFlags & kSqGear) && !(m_pSprite->m_Placement.Modifiers & kModGear))
        m_pSprite->SetModifiers(kModGear, true);
    // 60 % exactly is incapacitated and 90 % exactly is well.
    int state = m_fHealthPct <= 10.0f   ? kHealthKilled
                : m_fHealthPct <= 60.0f ? kHealthIncapacitated
                : m_fHealthPct < 90.0f  ? kHealthInjured
                                        : kHealthWell;
    // Modifiers and the down action change only on a transition, so a squad already killed is not
    // reported again each step. A return to injured or well clears the down modifiers but sets no
    // new action.
    if (state != m_nHealthState) {
        m_nHealthState = state;
        m_pSprite->SetModifiers(kModKilled, state == kHealthKilled);
        m_pSprite->SetModifiers(kModIncapacitated, state == kHealthIncapacitated);
        m_pSprite->SetModifiers(kModInjured, state == kHealthInjured);
        if (state == kHealthKilled)
            GoDown(kActKilled, true);
        else if (state == kHealthIncapacitated)
            GoDown(kActIncapacitated, true);
    }
    // Above 75 % fatigue gives level 2 at half efficiency, above 50 % gives level 1 at 0.75, and
    // anything else gives level 0 at full. 75 % exactly is level 1.
    if (m_fFatiguePct > 75.0f) {
        m_nFatigueLevel = 2;
        m_fEfficiency = 0.5f;
    } else if (m_fFatiguePct > 50.0f) {
        m_nFatigueLevel = 1;
        m_fEfficiency = 0.75f;
    } else {
        m_nFatigueLevel = 0;
        m_fEfficiency = 1.0f;
    }
}

// Clamps health between the floor and the maximum; there is no 60 % incapacitated ceiling here.
// Refreshes the percentage and returns whether health changed, or false with no unit record. It
// does not call UpdateHealthState.
bool CSquad::AddHealth(float delta)
{
    if (!m_pUnitRecord)
        return false;
    const float maximum = m_pUnitRecord->m_fMaxHealth;
    float before = m_fHealth;
    m_fHealth = std::max(HealthFloor(maximum), std::min(m_fHealth + delta, maximum));
    m_fHealthPct = maximum > 0.0f ? Percent(m_fHealth, maximum) : 100.0f;
    return m_fHealth != before;
}

// Clamps contamination into 0..100 and returns whether it changed, so a delta at a bound returns
// false.
bool CSquad::AddContamination(float delta)
{
    float before = m_fContamination;
    m_fContamination = std::clamp(m_fContamination + delta, 0.0f, 100.0f);
    return m_fContamination != before;
}

// Each step, agency kinds 0, 1, 3 and 4 that have a unit record and a home station add the
// record's cost rate to the running cost. A vehicle standing at a staging area pays a quarter, so
// rate 8 adds 2.
void CSquad::AccrueCost()
{
    int kind = AgencyKind();
    if (!m_pUnitRecord || !m_pHomeStation || kind < 0 || kind > 4 || kind == 2)
        return;
    float rate = 1.0f;
    if (IsVehicle() && m_pTile && Services().World().FacilityAt(m_pTile) == kCodeStagingArea)
        rate = 0.25f;
    Services().Score().fRunningCost += m_pUnitRecord->m_fCostRate * rate;
}

// A link to another squad lasts only while the holder is up and in one of the holding actions. An
// escort also ends once this squad is down. On release the squad goes back to its health state's
// action, or subdued, or idle. An unlinked person on a facility cell may link to itself instead.
void CSquad::LinkCheck()
{
    if (m_pLink && m_pLink != this) {
        const CSquad* holder = m_pLink;
        const int action = holder->m_nState;
        bool keep =
            !holder->IsDown() && (action == kActEvacuate || action == kActEscort || action == kActSupervise ||
                                  action == kActPerimeter || action == kActLoadSquad || action == kActTowVehicle);
        if (keep && action == kActEscort && IsDown())
            keep = false;
        if (keep)
            return;
        // Incapacitated and killed report only when their once flag is not yet set. A compliant
        // kind 6 becomes subdued without a report.
        if (m_nHealthState == kHealthIncapacitated) {
            bool report = !(m_nFlags & kSqIncapacitatedOnce);
            SetState(kActIncapacitated, true, false, report);
        } else if (m_nHealthState == kHealthKilled) {
            bool report = !(m_nFlags & kSqKilledOnce);
            SetState(kActKilled, true, false, report);
        } else if (AgencyKind() == 6 && IsCompliant()) {
            SetState(kActSubdued, true, false, false);
        } else {
            SetState(kActIdle, true, true, true);
        }
        m_pLink = nullptr;
        return;
    }
    // Any remaining link, including a self-link, is kept. Only an unlinked person with a cell can
    // arrive.
    if (m_pLink || IsVehicle() || !m_pTile)
        return;
    const int index = TemplateIndex();
    const int facility = Services().World().FacilityAt(m_pTile);
    // Templates 16 to 18 at an evacuation center, and template 19 at a media center, link to
    // themselves and end their action. The self-link then stops IdleBehaviour's fleeing and
    // seeking for them.
    if ((index >= 16 && index <= 18 && facility == kCodeEvacuationCenter) ||
        (index == 19 && facility == kCodeMediaCenter)) {
        m_pLink = this;
        EndAction();
    }
}

// Only idle, visible, unloaded, up people who are not responders act here: they flee
// contamination, and template 19 squads seek working responders.
void CSquad::IdleBehaviour()
{
    if (IsResponder() || IsVehicle() || IsHidden() || IsLoaded() || IsDown() || m_nState != kActIdle)
        return;
    ISquadWorld& world = Services().World();
    // A squad linked to a holder that is not supervising or on perimeter does not flee; a
    // self-link counts as such a holder.
    const bool heldElsewhere = m_pLink && m_pLink->m_nState != kActSupervise && m_pLink->m_nState != kActPerimeter;
    // A contaminated person below 90 % health walks slowly toward the world's safest cell, offset
    // by 0..31 on each axis and clamped to the map. A squad already on that cell falls through.
    if (!heldElsewhere && m_fContamination > 0.0f && m_fHealthPct < 90.0f && m_pTile) {
        CPathTile* safest = world.SafestCell(m_pTile);
        if (safest && safest != m_pTile) {
            int x = std::clamp(safest->m_nX + SquadRand() % 32, 0, m_pManager->MapWidth() - 1);
            int y = std::clamp(safest->m_nY + SquadRand() % 32, 0, m_pManager->MapHeight() - 1);
            GiveOrder(-1, kActMoveSlowly, x, y, kSqPathRequest | kSqFast, nullptr);
            return;
        }
    }
    // Only unlinked template 19 squads go on. The timer spaces their searches 120 steps apart.
    if (TemplateIndex() != 19 || m_pLink)
        return;
    if (m_nTimer > 0) {
        --m_nTimer;
        return;
    }
    // A target qualifies when it is a visible, up responder in one of the listed work actions,
    // within range and in sight.
    auto qualifies = [this](const CSquad* s, int range) {
        if (!s || !s->IsResponder() || s->IsHidden() || s->IsDown())
            return false;
        int a = s->m_nState;
        bool working = a == kActSearchForBomb || a == kActFirstAid || a == kActClearDebris || a == kActFightFire ||
                       a == kActDefuseBomb || a == kActNegotiate || a == kActUtilityWork;
        return working && InRange(s, range) && InSight(s);
    };
    // The current target is kept while this manager still lists it and it qualifies within 96.
    // Otherwise the first responder in list order that qualifies within 192 is taken, and the
    // squad moves to a point 16 either side of it.
    if (!(m_pTarget && m_pManager->ContainsSquad(m_pTarget) && qualifies(m_pTarget, 96))) {
        m_pTarget = nullptr;
        for (CSquad* s : m_pManager->Units()) {
            if (s != this && qualifies(s, 192)) {
                m_pTarget = s;
                // The offset is added in 64 bits so it cannot overflow before the clamp.
                int x = static_cast<int>(std::clamp<int64_t>(int64_t{TruncInt(s->m_fX)} + SquadRand() % 32 - 16, 0,
                                                             m_pManager->MapWidth() - 1));
                int y = static_cast<int>(std::clamp<int64_t>(int64_t{TruncInt(s->m_fY)} + SquadRand() % 32 - 16, 0,
                                                             m_pManager->MapHeight() - 1));
                GiveOrder(-1, kActMoveSlowly, x, y, kSqPathRequest, s);
                break;
            }
        }
    }
    // Reset whether or not a target was found or kept.
    m_nTimer = 120;
}
