// Game messages: posting under authority, polling the session, reassembly, the dispatcher and its handlers.
#include "game/app/Game.h"

#include "game/app/FileTransfer.h"
#include "game/screens/eoc/EOC.h"
#include "game/screens/iap/IAP_PhaseIF.h"
#include "game/rules/RulesGame.h"
#include "game/sim/IncidentWorld.h"
#include "game/sim/SquadGame.h"
#include "core/util/ByteStream.h"
#include "net/session/NetGameSession.h"
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"

#include <cstring>

namespace {

constexpr size_t kNoticeMax = 420;

size_t Slot(uint16_t id)
{
    return static_cast<size_t>(id - kGameMessageFirst);
}

// Ids only the authority posts: a client's copy is dropped (no client makes the others exit or ends the game).
// Obstruction removals (63) and map markers (66) may start on any machine.
bool IsAuthorityOnly(uint16_t id)
{
    switch (id) {
    case kGmClockState:
    case kGmRoleTable:
    case kGmStarted:
    case kGmSaveBegin:
    case kGmSaveEnd:
    case kGmDropPlayer:
    case kGmEventBatch:
    case kGmSquadSync:
    case kGmAreaSquadSync:
    case kGmResourcePoints:
    case kGmSectionChiefs:
    case kGmScoreChange:
    case kGmFinalScore:
    case kGmFinalCounts:
        return true;
    default:
        return false;
    }
}

// Ids a host relays to every client; a client applies them.
bool IsRelayed(uint16_t id)
{
    switch (id) {
    case kGmClockState:
    case kGmStarted:
    case kGmDropPlayer:
    case kGmScoreChange:
    case kGmIAPPenalty:
    case kGmFinalScore:
    case kGmFinalCounts:
        return false;
    default:
        return true;
    }
}

} // namespace

void CGame::SetMessageHandler(uint16_t id, MessageHandler handler)
{
    if (IsGameMessageId(id))
        m_aHandlers[Slot(id)] = std::move(handler);
}

void CGame::InstallHandlers()
{
    auto setBit = [this](uint32_t bit) { return [this, bit](const uint8_t*, size_t) { m_uMode |= bit; }; };
    auto clearBit = [this](uint32_t bit) { return [this, bit](const uint8_t*, size_t) { m_uMode &= ~bit; }; };
    SetMessageHandler(kGmClockState, [this](const uint8_t* p, size_t n) { ApplyClockState(p, n); });
    SetMessageHandler(kGmPlayerRoles, [this](const uint8_t* p, size_t n) {
        CByteReader r(p, n);
        int32_t id = 0;
        uint32_t flags = 0;
        r.ReadI32(id);
        r.ReadU32(flags);
        // Roles held back while a box was open are not those of a later player on the id.
        if (r.Ok() && (!m_pSession || m_pSession->NamesSamePlayer(id)))
            SetPlayerRoleFlags(id, flags);
    });
    SetMessageHandler(kGmRoleTable, [this](const uint8_t* p, size_t n) { ApplyRoleTableUpdate(p, n); });
    SetMessageHandler(kGmStarted, [this](const uint8_t*, size_t) {
        // The game's log begins at the start signal on every machine, not at each machine's own start: a line told
        // between the two is in the log it shows in play and in its file. (A host in role selection showed a line
        // from a client already in play, then cleared it at its own start: its file, which saves keep and joining
        // players receive, lacked a line the clients' files had.)
        if ((m_uMode & kModeFrontEnd) && !(m_uMode & kModeStarted))
            BeginGameLog();
        m_uMode |= kModeStarted;
    });
    SetMessageHandler(kGmPause, setBit(kModePaused));
    SetMessageHandler(kGmResume, clearBit(kModePaused));
    SetMessageHandler(kGmSaveBegin, setBit(kModeSaving));
    SetMessageHandler(kGmSaveEnd, clearBit(kModeSaving));
    SetMessageHandler(kGmDropPlayer, [this](const uint8_t*, size_t) {
        // A dropped client ends at once; the authority ignores it.
        if (!m_bAuthority)
            Exit(0);
    });
    SetMessageHandler(kGmUnitUpdate, [this](const uint8_t* p, size_t n) {
        if (!m_pEOCUnitData)
            return;
        m_pEOCUnitData->ApplyUnitUpdate(p, n);
        if (m_pEOC) {
            m_pEOC->ApplyUnitUpdate(p, n);
            m_pEOC->ResetSectionPanel(-1);
            m_pEOC->MarkActivatedUnits(-1, -1);
            if (!m_bAuthority)
                m_pEOC->DrawResourcePoints();
        }
    });
    SetMessageHandler(kGmEndScenario, [this](const uint8_t*, size_t) {
        m_uMode &= ~(kModeRunning | kModeStarted);
        m_uMode |= kModeEnded;
    });
    SetMessageHandler(kGmResourcePoints, [this](const uint8_t* p, size_t n) {
        if (m_pEOCUnitData)
            m_pEOCUnitData->ApplyResourcePoints(p, n);
    });
    SetMessageHandler(kGmAllocation, [this](const uint8_t* p, size_t n) {
        if (m_pEOCUnitData)
            m_pEOCUnitData->ApplyAllocation(p, n);
    });
    SetMessageHandler(kGmSectionChiefs, [this](const uint8_t* p, size_t n) {
        if (m_pEOCUnitData)
            m_pEOCUnitData->ApplySectionChiefs(p, n);
    });
    SetMessageHandler(kGmScoreChange, [this](const uint8_t* p, size_t n) { ApplyScoreChange(p, n); });
    SetMessageHandler(kGmIAPSubmitted, setBit(kModeIAPApproval));
    SetMessageHandler(kGmIAPApproved, clearBit(kModeIAPApproval));
    SetMessageHandler(kGmIAPReviewDue, setBit(kModeIAPReview));
    SetMessageHandler(kGmIAPReviewed, clearBit(kModeIAPReview));
    SetMessageHandler(kGmIAPPenalty, [this](const uint8_t* p, size_t n) {
        CByteReader r(p, n);
        int32_t value = 0;
        if (m_bAuthority && r.ReadI32(value) && m_pIAP)
            IAP_PhaseIF::AddPenalty(m_pIAP->m_nPenaltyTotal, value);
    });
    SetMessageHandler(kGmFinalScore, [this](const uint8_t* p, size_t n) {
        if (n == m_aFinalScore.size())
            std::memcpy(m_aFinalScore.data(), p, n);
        if (m_bAuthority)
            m_pRules->m_scoring.ApplyFinalScore(p, n);
        else
            m_pRules->m_scoring.ApplyHostFinalScore(p, n);
    });
    // The counts travel too: a client's own were never counted (the old de-briefing showed it zeros).
    SetMessageHandler(kGmFinalCounts,
                      [this](const uint8_t* p, size_t n) { m_pRules->m_scoring.ApplyFinalCounts(p, n); });
    SetMessageHandler(kGmEventBatch, [this](const uint8_t* p, size_t n) {
        if (m_pIncidentWorld)
            m_pIncidentWorld->ApplyTileUpdates(p, n);
    });
    SetMessageHandler(kGmMapObject, [this](const uint8_t* p, size_t n) {
        if (m_pIncidentWorld)
            m_pIncidentWorld->ApplyMapObjectRecord(p, n);
    });
    SetMessageHandler(kGmHazardSprites, [this](const uint8_t* p, size_t n) {
        if (m_pIncidentWorld)
            m_pIncidentWorld->SpawnSpritePair(p, n);
    });
    // Squad and station messages (31, 34, 41, 44 to 49, 55 to 58, 67) are applied by the squad managers, which
    // install their handlers as they land.
}

void CGame::PostGameMessage(uint16_t id, const void* payload, size_t length)
{
    if (!IsGameMessageId(id))
        return;
    if (m_pSession)
        m_pSession->SendGameMessage(id, payload, length);
    if (m_fnPostObserver)
        m_fnPostObserver(id, static_cast<const uint8_t*>(payload), length);
    // Under authority the message is applied here, through the same handler a received copy takes.
    if (m_bAuthority)
        ApplyGameMessage(id, static_cast<const uint8_t*>(payload), length, false);
}

void CGame::PostGameSignal(uint16_t id)
{
    const uint8_t zeros[4] = {};
    PostGameMessage(id, zeros, sizeof zeros);
}

void CGame::ApplyGameMessage(uint16_t id, const uint8_t* payload, size_t length, bool received)
{
    if (!IsGameMessageId(id) || !PayloadFits(id, length))
        return;
    switch (id) {
    case kGmClockState:
        // Only a client takes the host's clock.
        if (m_bAuthority)
            return;
        break;
    case kGmDropPlayer:
        if (!received)
            return;
        break;
    case kGmFinalScore:
        if (received) {
            m_aHandlers[Slot(id)](payload, length);
            EndGame();
            return;
        }
        break;
    default:
        break;
    }
    if (const MessageHandler& handler = m_aHandlers[Slot(id)])
        handler(payload, length);
}

void CGame::Relay(uint16_t id, const uint8_t* payload, size_t length, bool)
{
    if (m_bAuthority && IsRelayed(id))
        PostGameMessage(id, payload, length);
    else
        ApplyGameMessage(id, payload, length, true);
}

void CGame::DispatchGameMessage(int sender, const uint8_t* message, size_t size)
{
    CByteReader r(message, size);
    uint16_t id = 0, chunk = 0, length = 0;
    r.ReadU16(id);
    r.ReadU16(chunk);
    r.ReadU16(length);
    // The length must fit a packet and what actually arrived.
    if (!r.Ok() || length > kMaxChunkPayload || length > r.Remaining() || !IsGameMessageId(id))
        return;
    // Under authority every received message is a client's.
    if (m_bAuthority && IsAuthorityOnly(id)) {
        platform::DebugOutput("Game message " + std::to_string(id) + " from player " + std::to_string(sender) +
                              " dropped: only the host posts it");
        return;
    }
    const uint8_t* payload = r.Current();
    if (IsChunkedMessage(id)) {
        std::vector<uint8_t> whole;
        if (m_reassembler.AddChunk(sender, chunk, payload, length, whole) != CMessageReassembler::EResult::Complete)
            return;
        if (!PayloadFits(id, whole.size()))
            return;
        if (m_bAuthority)
            PostGameMessage(id, whole.data(), whole.size());
        else
            ApplyGameMessage(id, whole.data(), whole.size(), true);
        return;
    }
    if (!PayloadFits(id, length))
        return;
    if (m_bAuthority && id == kGmPlayerRoles) {
        int32_t named = -1;
        CByteReader(payload, length).ReadI32(named);
        if (named != sender) {
            platform::DebugOutput("Roles of player " + std::to_string(named) + " from player " +
                                  std::to_string(sender) + " dropped");
            return;
        }
    }
    // A squad's report sent before its machine heard that the host stopped the squad goes no further.
    if (m_bAuthority && m_pSquadGame && !m_pSquadGame->TakesReport(id, sender, payload, length)) {
        platform::DebugOutput("Game message " + std::to_string(id) + " from player " + std::to_string(sender) +
                              " dropped: it reports a movement the host has stopped");
        return;
    }
    Relay(id, payload, length, true);
}

void CGame::ApplyClockState(const uint8_t* payload, size_t length)
{
    m_uHostSilenceBase = platform::GetTickCount();
    if (m_bSilenceWarned) {
        AddMessage("* Your connection to the player hosting the game has been established. *",
                   static_cast<int32_t>(kRoleMask), kMsgEvent, kSilenceColour, kSenderSystem);
        m_bSilenceWarned = false;
    }
    std::memcpy(m_aClockState.data(), payload, std::min(length, m_aClockState.size()));
    m_pRules->m_scoring.ApplyClockState(payload, length);
    m_nTimeOfDay = m_pRules->m_scoring.GetCurrentTime();
    m_nStartTime = m_pRules->m_scoring.GetStartTime();
}

void CGame::ServeWhileBoxOpen()
{
    if (!m_pSession)
        return;
    std::vector<uint8_t> packet;
    CPollBudget budget = m_pSession->PollBudget(kPollMostEntries, kPollMostMs);
    // However much is held, joining players are answered and leaves applied: a sender that fills the hold is ended.
    while (m_pSession && m_pSession->PopQueued(packet, &budget)) {
        CByteReader r(packet.data(), packet.size());
        int16_t type = 0, kind = 0;
        int32_t sender = 0;
        r.ReadI16(type);
        r.ReadI16(kind);
        r.ReadI32(sender);
        if (!r.Ok())
            continue;
        // A file is answered once this machine keeps it (the box may have come while the game was loading).
        const int slot = FileSlotOfRequest(kind);
        const bool answerable = kind == kPacketNamesRequest || kind == kPacketVersionRequest ||
                                (slot >= 0 && !m_aSendFiles[static_cast<size_t>(slot)].empty());
        if (answerable) {
            AnswerRequest(kind, sender);
            continue;
        }
        // A status was passed on as it came and asks nothing of the game.
        if (kind == kPacketPlayersChanged)
            continue;
        // The leave of a connection never let in ended no player: nothing it sent waits behind it.
        const CPlayerLeft left = ReadPlayerLeft(packet.data(), packet.size());
        if (kind == kPacketPlayerLeft && left.uJoin == 0) {
            OnPlayerLeft(left.nId, 0);
            continue;
        }
        m_pSession->HoldBack(std::move(packet), kHeldMost);
    }
}

void CGame::PollNetwork()
{
    if (!m_pSession)
        return;
    std::vector<uint8_t> packet;
    // The old poll applied everything queued when it began, for seconds when a peer had filled the queue. One
    // poll now works for a bounded time and count: however fast players send, the tick goes on.
    CPollBudget budget = m_pSession->PollBudget(kPollMostEntries, kPollMostMs);
    while (m_pSession && m_pSession->PopMessage(packet, &budget)) {
        CByteReader r(packet.data(), packet.size());
        int16_t type = 0, kind = 0;
        int32_t sender = 0;
        r.ReadI16(type);
        r.ReadI16(kind);
        r.ReadI32(sender);
        if (!r.Ok())
            continue;
        switch (kind) {
        case kPacketPlayerLeft: {
            const CPlayerLeft leave = ReadPlayerLeft(packet.data(), packet.size());
            OnPlayerLeft(leave.nId, leave.uJoin);
            break;
        }
        case kPacketGame:
            if (!(m_uMode & kModeJoinRefused))
                DispatchGameMessage(sender, r.Current(), r.Remaining());
            break;
        case kPacketNamesRequest:
        case kPacketVersionRequest:
        case kPacketScenarioRequest:
        case kPacketAreaMapRequest:
        case kPacketBitmapRequest:
        case kPacketLogRequest:
        case kPacketSaveDataRequest:
        case kPacketAgenciesRequest:
            AnswerRequest(kind, sender);
            break;
        default:
            break;
        }
    }
}

void CGame::SendNotice(const std::string& text, int32_t kind, uint32_t colour, int32_t roleMask)
{
    Tell(text, kind, colour, roleMask, kSenderSystem);
}

void CGame::SendChatLine(const std::string& text)
{
    Tell(text, kMsgChat, 0, -1, kSenderOwnLine);
}

void CGame::Tell(const std::string& text, int32_t kind, uint32_t colour, int32_t roleMask, int32_t localSender)
{
    std::string line = text.size() > kNoticeMax ? text.substr(0, kNoticeMax - 1) : text;
    if ((m_uMode & kModeNetworked) && m_pSession)
        m_pSession->SendTextMessage(line, roleMask, kind, colour);
    if (m_bAuthority)
        AddMessage(line, roleMask, kind, colour, localSender);
}

void CGame::SetPlayerRoleFlags(int32_t playerId, uint32_t flags)
{
    if (!m_pSession) {
        if (playerId == m_localPlayer.nPlayerId)
            m_localPlayer.uRoleFlags = flags;
        return;
    }
    for (int i = 0; i < m_pSession->SlotCount(); ++i) {
        CSessionPlayer& p = m_pSession->Slot(i);
        if (p.m_nPlayerId == playerId && playerId != -1) {
            p.m_uRoleFlags = flags;
            return;
        }
    }
}

void CGame::ApplyRoleTableUpdate(const uint8_t* payload, size_t length)
{
    if (!m_pSession || length != 4 * kMaxPlayers)
        return;
    CByteReader r(payload, length);
    for (int i = 0; i < kMaxPlayers; ++i) {
        uint32_t flags = 0;
        r.ReadU32(flags);
        // A table held back while a box was open leaves a later player on an id as it is.
        if (i < m_pSession->SlotCount() && m_pSession->Slot(i).m_nPlayerId != -1 &&
            m_pSession->NamesSamePlayer(m_pSession->Slot(i).m_nPlayerId))
            m_pSession->Slot(i).m_uRoleFlags = flags;
    }
}
