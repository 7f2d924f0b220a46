// The frame tick: a frame or one logic pass of the mode on polled clocks; role-table and IAP steps.
#include "game/app/Game.h"

#include "core/world/SpriteManager.h"
#include "game/screens/art/ArtList.h"
#include "game/screens/debrief/DeBriefIF.h"
#include "game/screens/eoc/EOC.h"
#include "game/screens/hud/HUD.h"
#include "game/screens/iap/IAP_PhaseIF.h"
#include "game/rules/RulesGame.h"
#include "core/util/ByteStream.h"
#include "net/session/NetGameSession.h"
#include "platform/system/Clock.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Every interval below is compared with ">" against now minus its clock, so each clock fires only
// once strictly more than its interval has passed; Until gives TimeToNextTick the same rule.
constexpr uint32_t kDrawInterval = 33;
constexpr uint32_t kLogicInterval = 30;
constexpr uint32_t kLobbyInterval = 250;
constexpr uint32_t kRoleInterval = 500;
constexpr uint32_t kAuthorityInterval = 500;
constexpr uint32_t kMovementInterval = 33;
constexpr uint32_t kPeriodicInterval = 2000;
// The head start puts the host-silence base 13 seconds ahead on the first play tick, so a client
// warns only after about 73 seconds without a refresh of that base, not 60.
constexpr uint32_t kSilenceLimit = 60000;
constexpr uint32_t kSilenceHeadStart = 13000;
constexpr uint32_t kAutoRepeat = 50;
constexpr uint32_t kSplashStay = 3000;
// The longest the loop rests while a session may queue messages (its threads cannot wake the loop).
constexpr uint32_t kNetworkPollWait = 5;

// Milliseconds from `now` until a clock armed at `clock` fires: strictly more than `interval` after it.
uint32_t Until(uint32_t clock, uint32_t interval, uint32_t now)
{
    // Unsigned subtraction keeps the result right when the tick count wraps. Example: clock 1000,
    // interval 33, now 1020 gives elapsed 20 and a wait of 14; at 1034 elapsed is 34, which is
    // more than 33, so the clock fires.
    const uint32_t elapsed = now - clock;
    return elapsed > interval ? 0 : interval + 1 - elapsed;
}

// Converts an hhmm time to minutes so that gaps across the hour come out right. Example: 1350
// gives 830 and 1420 gives 860, a gap of 30 rather than 70.
int32_t ToMinutes(int32_t hhmm)
{
    return (hhmm / 100) * 60 + hhmm % 100;
}

} // namespace

bool CGame::IsFrontEndMode() const
{
    return (m_uMode & kModeFrontEnd) != 0;
}

// Each call either draws a frame or runs one logic pass of the current mode, never both. Drawing
// clears m_bLogicPassSinceDraw, and a logic pass sets it, which lets TimeToNextTick keep a paused
// game stepping.
bool CGame::Tick()
{
    // Screen art beyond 800 x 600 ends the game with exit code 1 (the reader has told the user).
    if (ScreenFatalPending()) {
        ClearScreenFatal();
        m_uMode |= kModeQuit;
        Exit(1);
        return false;
    }
    if (m_bLeaving)
        return TickLeave();
    // This runs once, on the first tick outside the front end. TimeToNextTick returns 0 until it
    // has run.
    if (m_bFirstTick && !(m_uMode & kModeFrontEnd)) {
        m_bFirstTick = false;
        m_uHostSilenceBase = platform::GetTickCount() + kSilenceHeadStart;
    }
    const uint32_t now = platform::GetTickCount();
    if (now - m_uLastDraw > kDrawInterval) {
        Draw();
        if (!PresentFrame() && m_bWindowActive)
            RestoreSurfaces();
        ++m_stats.nFrames;
        // The clock is read again after presenting, so the next 33 ms are counted from the end of
        // the frame, not from the start of the tick.
        m_uLastDraw = platform::GetTickCount();
        m_bLogicPassSinceDraw = false;
        return GoesOn();
    }
    m_bLogicPassSinceDraw = true;
    if (m_uMode & kModeFrontEnd) {
        TickFrontEnd(now);
    } else if (m_uMode & (kModeQuit | kModeDebrief | kModeEnded | kModeCredits)) {
        TickEnd();
    } else {
        TickPlay(now);
    }
    return GoesOn();
}

// Returns how many milliseconds to rest before Tick has something to do: the smallest wait over
// the clocks that the current mode's Tick branch checks, or 0 to run at once. Its branches must
// follow Tick, TickFrontEnd, TickEnd and TickPlay; a clock missed here leaves that step late until
// some other clock wakes the loop.
uint32_t CGame::TimeToNextTick()
{
    if (m_bLeaving)
        return LeaveWait();
    // A pending screen fatal, a quit and the first play tick are each handled on the very next
    // Tick.
    if (ScreenFatalPending() || (m_uMode & kModeQuit) || (m_bFirstTick && !(m_uMode & kModeFrontEnd)))
        return 0;
    const uint32_t now = platform::GetTickCount();
    uint32_t wait = Until(m_uLastDraw, kDrawInterval, now);
    const auto due = [&wait](uint32_t ms) { wait = std::min(wait, ms); };
    // Messages left queued are polled at once; else the poll comes round again soon.
    const auto poll = [&] { due(m_pSession->QueuedCount() > 0 ? 0 : kNetworkPollWait); };
    if (m_uMode & kModeFrontEnd) {
        // TickFrontEnd stamps m_uLobbyEntered on its first pass; until then the splash wait has no
        // base.
        if (m_uLobbyEntered == 0)
            return 0;
        if (m_uMode & (kModeTitle | kModeSponsorSplash | kModeMakerSplash))
            due(Until(m_uLobbyEntered, kSplashStay, now));
        if (m_pSession) {
            poll();
            due(Until(m_uLogicClock, kLobbyInterval, now));
        }
    } else if (m_uMode & (kModeQuit | kModeDebrief | kModeEnded | kModeCredits)) {
        // TickEnd does the scenario's ending work on the next pass and then clears kModeEnded, so
        // this returns 0 only once.
        if (m_uMode & kModeEnded)
            return 0;
        if ((m_uMode & kModeDebrief) && m_pSession)
            poll();
    } else {
        if (m_pSession)
            poll();
        if (m_uMode & kModePaused) {
            // The paused pass (first plan review, message panel) has no clock: one runs after every frame, as
            // between the frames of a loop that never rested. Resting until the next frame alone starved it.
            if (!m_bLogicPassSinceDraw)
                return 0;
            // While input state 2 holds, LogicStep repeats a scroll or chat action every 50 ms, so
            // the rest must end in time for the next repeat.
            if (m_nInputState == 2)
                due(Until(m_uLastAutoRepeat, kAutoRepeat, now));
            return wait;
        }
        due(Until(m_uLogicClock, kLogicInterval, now));
        if (m_bAuthority)
            due(Until(m_uAuthorityClock, kAuthorityInterval, now));
        if (m_bMovementEnabled) {
            if (!m_bAuthority && !m_bSilenceWarned) {
                // The difference is signed because the base can lie ahead of now during the head
                // start. Example: since = -13000 gives a wait of 73001 ms. Once the difference
                // passes the limit the wait is 0, and TickPlay posts the warning.
                const int64_t since = static_cast<int64_t>(now) - static_cast<int64_t>(m_uHostSilenceBase);
                const int64_t limit = kSilenceLimit;
                due(std::llabs(since) > limit ? 0 : static_cast<uint32_t>(limit + 1 - since));
            }
            due(Until(m_uMovementClock, kMovementInterval, now));
        }
        due(Until(m_uPeriodicClock, kPeriodicInterval, now));
    }
    return wait;
}

void CGame::TickFrontEnd(uint32_t now)
{
    // The same stamp starts the splash timer, and TimeToNextTick uses it to tell that the front
    // end has begun.
    if (m_uLobbyEntered == 0)
        m_uLobbyEntered = platform::GetTickCount();
    // A splash advances after more than 3 seconds without input.
    if ((m_uMode & (kModeTitle | kModeSponsorSplash | kModeMakerSplash)) && now - m_uLobbyEntered > kSplashStay) {
        AdvanceSplash();
        // The timer restarts from now so that each following splash also stays its full time.
        m_uLobbyEntered = now;
    }
    if (!m_pSession)
        return;
    PollNetwork();
    // Lobby work runs every 250 ms or more. Only the authority builds the role table, repeats the
    // drop notices and checks whether all players are ready.
    if (now - m_uLogicClock > kLobbyInterval) {
        m_uLogicClock = platform::GetTickCount();
        if (m_uMode & kModeStarted)
            OnKeyDown(kVkPseudoStart, 0);
        if (m_bAuthority) {
            BuildRoleTable();
            SendDropNotices();
            CheckAllPlayersReady();
        }
    }
}

void CGame::TickEnd()
{
    // Ending runs once, because the flags cleared below stop it from repeating. ChargeOpenIAP
    // comes before EndScenario so the late penalty is posted before the scenario ends.
    if (m_uMode & kModeEnded) {
        SetMouseCursor(1);
        if (m_bAuthority) {
            ChargeOpenIAP();
            m_pRules->EndScenario();
            EndGame();
        }
        m_uMode &= ~(kModeEnded | kModeRunning | kModeStarted);
    } else if ((m_uMode & kModeDebrief) && m_pSession) {
        PollNetwork();
    }
}

void CGame::TickPlay(uint32_t now)
{
    if (m_pSession)
        PollNetwork();
    // While paused, the reminders and one logic step run on every pass. The silence base is reset
    // so that the pause does not count as the host going quiet.
    if (m_uMode & kModePaused) {
        CheckIAPReminders(GetTimeOfDay());
        LogicStep(now);
        m_uHostSilenceBase = platform::GetTickCount();
        return;
    }
    if (now - m_uLogicClock > kLogicInterval) {
        m_uLogicClock = platform::GetTickCount();
        // The role clock is tested only when the logic clock fires, so the table is rebuilt at
        // most once per logic pass, roughly every 500 ms.
        if (m_pSession && now - m_uRoleClock > kRoleInterval) {
            m_uRoleClock = platform::GetTickCount();
            // A started game becomes running here, on the first role pass after the start.
            if ((m_uMode & kModeStarted) && !(m_uMode & kModeRunning))
                m_uMode |= kModeRunning;
            if (m_bAuthority)
                BuildRoleTable();
        }
        LogicStep(now);
    }
    if (m_bAuthority && now - m_uAuthorityClock > kAuthorityInterval) {
        AuthorityStep();
        // This clock is stamped after the step, so the next 500 ms count from the step's end.
        m_uAuthorityClock = platform::GetTickCount();
    }
    if (m_bMovementEnabled) {
        if (!m_bAuthority && !m_bSilenceWarned) {
            int64_t diff = static_cast<int64_t>(now) - static_cast<int64_t>(m_uHostSilenceBase);
            if (std::llabs(diff) > kSilenceLimit) {
                m_bSilenceWarned = true;
                AddMessage("* No update messages from the host have been received in the last 60 seconds *",
                           static_cast<int32_t>(kRoleMask), kMsgEvent, kSilenceColour, kSenderSystem);
            }
        }
        if (now - m_uMovementClock > kMovementInterval) {
            MovementStep(now);
            // The movement clock takes the tick's own now, while the logic and authority clocks
            // read the time again.
            m_uMovementClock = now;
        }
    }
    if (now - m_uPeriodicClock > kPeriodicInterval)
        PeriodicStep(now);
}

void CGame::AuthorityStep()
{
    ++m_stats.nAuthoritySteps;
    // The scoring clock's game step: clock and costs, hazard spread, the squads' work and synchronisation.
    m_pRules->GameStep();
    PostClockState();
    // A unit update is posted only on the passes where the EOC data's Tick reports a change.
    if (m_pEOCUnitData && m_pEOCUnitData->Tick(GetTimeOfDay()))
        PostGameMessage(kGmUnitUpdate, m_pEOCUnitData->UpdateRecord().data(), kUnitUpdateSize);
}

void CGame::PostClockState()
{
    // The last clock state is kept in m_aClockState, and the same bytes are posted.
    m_aClockState = m_pRules->m_scoring.GetClockState();
    PostGameMessage(kGmClockState, m_aClockState.data(), m_aClockState.size());
}

void CGame::MovementStep(uint32_t now)
{
    ++m_stats.nMovementSteps;
    const uint32_t logistics = m_pEOCUnitData ? m_pEOCUnitData->m_aSections[3].uActivated : 0;
    // kModeAllCommand is set when the local player holds no role in kRoleMask or section 3 has bit
    // 0x2 activated. Nothing in this code clears it.
    if (!(GetLocalRoleFlags() & kRoleMask) || (logistics & 0x2))
        m_uMode |= kModeAllCommand;
    m_pRules->MovementStep(now);
}

void CGame::PeriodicStep(uint32_t now)
{
    ++m_stats.nPeriodicSteps;
    CheckIAPReminders(GetTimeOfDay());
    // Terrain features under the units drawn last frame are hidden or blended.
    if (m_pSprites)
        m_pSprites->UpdateFeatureOverlaps(m_pMap.get());
    // PeriodicStep stamps its own clock, so TickPlay does not.
    m_uPeriodicClock = now;
    if (m_pHUD)
        m_pHUD->DrawInfoPanel(m_pDisplay.get(), -1);
    if (m_pEOC && m_pEOC->m_bShown)
        m_pEOC->DrawResourcePoints();
}

void CGame::LogicStep(uint32_t now)
{
    ++m_stats.nLogicSteps;
    if (m_nInputState == 2 && now - m_uLastAutoRepeat > kAutoRepeat) {
        m_uLastAutoRepeat = now;
        switch (m_nHudSubState) {
        case 1:
            ScrollMap(0, -1);
            break;
        case 2:
            ScrollMap(0, 1);
            break;
        case 3:
            ScrollMap(-1, 0);
            break;
        case 4:
            ScrollMap(1, 0);
            break;
        case 13:
            ScrollMessageLog(0);
            break;
        case 14:
            ScrollMessageLog(1);
            break;
        case 15:
            // State 15 acts once: the substate goes back to 0, so the chat key is not repeated
            // every 50 ms.
            OnChatKey(13);
            m_nHudSubState = 0;
            break;
        default:
            break;
        }
    }
    // The panel's layout follows the message state, and its colours whether play runs: a client's restored log,
    // drawn before the host's start arrived, is drawn again once it has.
    const uint32_t panelState = m_uMessageState | (m_uMode & kModeRunning);
    if (panelState != m_uLastPanelState) {
        if (m_pHUD)
            m_pHUD->DrawMessages();
        m_uLastPanelState = panelState;
    }
}

void CGame::CheckIAPReminders(int32_t timeOfDay)
{
    // No reminders come while the IAP panel is shown, so the 30-minute period waits until it is
    // closed.
    if (!m_pIAP || m_pIAP->m_bShown)
        return;
    const uint32_t roles = GetLocalRoleFlags();
    const bool single = (m_uMode & kModeSingle) != 0;
    const int32_t elapsed = ToMinutes(timeOfDay) - ToMinutes(m_nIAPMark);
    // The first call opens the plan straightaway: in single play it also pauses, and in a network
    // game only a commander gets it. It then sets the mark from which the 30-minute periods are
    // counted.
    if (m_bFirstIAP) {
        PostGameSignal(kGmIAPReviewDue);
        if (single) {
            m_pIAP->Open(0x20000);
            if (!(m_uMode & kModePaused))
                TogglePause();
        } else if (roles & kRoleCommand) {
            m_pIAP->Open(0x20000);
        }
        // A time of day of 0 falls back to the start time, so the first period is not measured
        // from 0000.
        m_nIAPMark = timeOfDay != 0 ? timeOfDay : m_nStartTime;
        m_bFirstIAP = false;
        return;
    }
    // Example: mark 0930 and now 1000 give 600 - 570 = 30, so the period ends and the checks below
    // run.
    if (elapsed < 30)
        return;
    m_nIAPMark = timeOfDay;
    bool penalised = false;
    // An approval still owed costs a full 30-minute penalty and is then counted as approved.
    if ((single || (roles & kRoleCommand)) && (m_uMode & kModeIAPApproval)) {
        SendNotice("You failed to approve the current Incident Action Plan submitted by the Planning Section within "
                   "the required 30-minute time period.  This will result in a reduction to your score.",
                   kMsgEvent, 0xC85555, static_cast<int32_t>(kRoleCommand));
        PostIAPPenalty(30);
        PostGameSignal(kGmIAPApproved);
        penalised = true;
    }
    if (single || (roles & kRolePlanningChief)) {
        if (m_uMode & kModeIAPReview) {
            SendNotice("You failed to review and update the Incident Action Plan within the last 30 minutes",
                       kMsgHiddenEvent, 0xC85555, -1);
            // A missed review costs the whole period, more than any review made late in it. (It used to cost
            // nothing, so a player who never reviewed scored better than one who reviewed late.)
            if (!penalised)
                PostIAPPenalty(30);
        } else {
            SendNotice("You successfully reviewed and updated the Incident Action Plan within the last 30 minutes",
                       kMsgHiddenEvent, 0xC85555, -1);
            PostGameSignal(kGmIAPReviewDue);
        }
        SendNotice("You need to review and possibly update the Incident Action Plan within the next 30 minutes.  "
                   "Failure to do so will result in a reduction to your score.",
                   kMsgEvent, 0xC85555, static_cast<int32_t>(kRolePlanningChief));
    }
}

void CGame::PostIAPPenalty(int32_t minutes)
{
    // The penalty message carries just the minutes as a single 32-bit value.
    CByteWriter w;
    w.WriteI32(minutes);
    PostGameMessage(kGmIAPPenalty, w.Bytes(), w.Size());
}

void CGame::ChargeOpenIAP()
{
    // A review or an approval still owed when the scenario ends is late by the time since the mark, as it
    // would be were it done that moment: leaving it undone never scores better than doing it late.
    if (m_bFirstIAP || !(m_uMode & (kModeIAPReview | kModeIAPApproval)))
        return;
    // The late time is capped at 30 minutes, the same as a full missed period. The flags are
    // cleared afterwards, so the charge is made only once.
    const int32_t late = GetTimeSinceIAPMark();
    if (late > 0)
        PostIAPPenalty(std::min<int32_t>(late, 30));
    m_uMode &= ~(kModeIAPReview | kModeIAPApproval);
}

// Posts every slot's role flags, with 0 for slots the session lacks. It also gathers the roles
// held by occupied slots. When that set or the player count changes, slot 0 takes the free roles
// and the section chiefs are posted again.
void CGame::BuildRoleTable()
{
    if (!m_pSession)
        return;
    CByteWriter w;
    uint32_t roleOr = 0;
    int count = 0;
    for (int i = 0; i < kMaxPlayers; ++i) {
        CSessionPlayer* p = i < m_pSession->SlotCount() ? &m_pSession->Slot(i) : nullptr;
        w.WriteU32(p ? p->m_uRoleFlags : 0);
        if (p && p->m_nPlayerId != -1) {
            ++count;
            roleOr |= p->m_uRoleFlags & kRoleMask;
        }
    }
    PostGameMessage(kGmRoleTable, w.Bytes(), w.Size());
    if (roleOr != m_uLastRoleOr || count != m_nLastRoleCount) {
        CSessionPlayer& host = m_pSession->Slot(0);
        uint32_t taken = 0;
        // Bits 11 and 12 are never taken. Bits above 12 are taken only if someone held them on the
        // last pass, that is, when a player gave them up. Bit 10 is taken only while play runs or
        // when players have left.
        for (int j = 0; j <= 16; ++j) {
            if (j == 11 || j == 12)
                continue;
            const uint32_t bit = 1u << j;
            if (roleOr & bit)
                continue;
            if (j > 12 && !(m_uLastRoleOr & bit))
                continue;
            if (j == 10 && !((m_uMode & kModeRunning) || count < m_nLastRoleCount))
                continue;
            // Roles that the scenario lists as kinds 5 and 6 are excluded once the sprite manager lands.
            taken |= bit;
        }
        if (taken) {
            host.m_uRoleFlags |= taken;
            CByteWriter r;
            r.WriteI32(host.m_nPlayerId);
            r.WriteU32(host.m_uRoleFlags);
            PostGameMessage(kGmPlayerRoles, r.Bytes(), r.Size());
            // The section chiefs: the last occupied slot holding each chief bit wins.
            const uint32_t chiefBits[kSections] = {kRoleCommand, kRoleOperationsChief, kRolePlanningChief,
                                                   kRoleLogisticsChief, kRoleFinanceChief};
            CByteWriter c;
            for (uint32_t bit : chiefBits) {
                int16_t holder = -1;
                for (int i = 0; i < m_pSession->SlotCount(); ++i) {
                    CSessionPlayer& p = m_pSession->Slot(i);
                    if (p.m_nPlayerId != -1 && (p.m_uRoleFlags & bit))
                        holder = static_cast<int16_t>(p.m_nPlayerId);
                }
                c.WriteI16(holder);
            }
            // Five chiefs at two bytes each make 10 bytes, padded with 22 zeros to a fixed 32.
            c.WriteZeros(32 - c.Size());
            PostGameMessage(kGmSectionChiefs, c.Bytes(), c.Size());
        }
    }
    // The set and count are stored on every pass, so a change is acted on only once.
    m_uLastRoleOr = roleOr;
    m_nLastRoleCount = count;
}

void CGame::SendDropNotices()
{
    if (!m_pSession)
        return;
    // A notice is posted on every lobby pass for as long as a player's drop flag stays set.
    for (int i = 0; i < m_pSession->SlotCount(); ++i) {
        CSessionPlayer& p = m_pSession->Slot(i);
        if (p.m_nPlayerId != -1 && (p.m_uRoleFlags & kRoleDrop)) {
            CByteWriter w;
            w.WriteI32(p.m_nPlayerId);
            w.WriteU32(p.m_uRoleFlags);
            PostGameMessage(kGmDropPlayer, w.Bytes(), w.Size());
        }
    }
}

// Posts the start signal on every lobby pass once all occupied slots are ready. It returns at the
// first slot not ready, and posts nothing when no slot is occupied.
void CGame::CheckAllPlayersReady()
{
    if (!m_pSession)
        return;
    int occupied = 0;
    for (int i = 0; i < m_pSession->SlotCount(); ++i) {
        CSessionPlayer& p = m_pSession->Slot(i);
        if (p.m_nPlayerId == -1)
            continue;
        ++occupied;
        if (!(p.m_uRoleFlags & kRoleReady))
            return;
    }
    if (occupied)
        PostGameSignal(kGmStarted);
}
