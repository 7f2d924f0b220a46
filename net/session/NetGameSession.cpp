// The game session: records, the received queue and its events, sending packets, the version check.
#include "net/session/NetGameSession.h"

#include "core/util/ByteStream.h"
#include "net/transport/NetPlayer.h"
#include "platform/system/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Events the receive threads queue for the window thread (never on the wire: received packets of these
// types are refused by the check).
enum EQueuedEvent : uint16_t {
    kEventOwnId = 0xFF01,
    kEventPlayerInfo = 0xFF02,
    kEventDelete = 0xFF03,
    kEventTimeSync = 0xFF04,
};

constexpr int kSessionWaitSliceMs = 50;

bool IsDeflated(uint16_t id)
{
    return (id >= 42 && id <= 49) || id == 51 || id == 52;
}

// A line's opening words, quoted, for telling its sender about it.
std::string OpeningWords(const std::string& text)
{
    constexpr size_t kShown = 40;
    return "\"" + (text.size() > kShown ? text.substr(0, kShown) + "..." : text) + "\"";
}

} // namespace

void CSessionPlayer::Reset()
{
    // The old reset kept the role flags: a newcomer on the id inherited ready, the Zoranth or the drop mark.
    m_uFlags = 0;
    m_uRoleFlags = 0;
    m_nReserved = 0;
    m_nPlayerId = -1;
    m_strName = "New Player";
    m_uJoin = 0;
}

// ---- clock synchronisation ----

void CClockSync::Clear()
{
    m_nApplied = 0;
    m_nSince = 0;
    m_anOffsets.fill(0);
}

void CClockSync::OnSample(int32_t hostClock, int32_t base, const std::function<void(int32_t)>& rebase)
{
    std::rotate(m_anOffsets.begin(), m_anOffsets.begin() + 1, m_anOffsets.end());
    m_anOffsets.back() = static_cast<int32_t>(static_cast<uint32_t>(hostClock) - static_cast<uint32_t>(base));
    int64_t sum = 0;
    for (int32_t offset : m_anOffsets)
        sum += offset;
    const int32_t average = static_cast<int32_t>(sum / 10);
    ++m_nSince;
    if (m_nApplied == 0) {
        rebase(hostClock);
    } else {
        if (m_nSince < 10)
            return;
        if (m_nApplied >= 2 && std::abs(average) < 25)
            return;
        rebase(static_cast<int32_t>(static_cast<uint32_t>(average) + static_cast<uint32_t>(base)));
    }
    ++m_nApplied;
    m_nSince = 0;
}

// ---- text allowance ----

// However a link bunches a paced client's lines, the host's allowance takes them all.
static_assert(CTextPacer::kOnTheirWay + CTextPacer::kBurstLines <= CTextAllowance::kBurstLines &&
                  CTextPacer::kLinesPerSecond < CTextAllowance::kLinesPerSecond,
              "a paced client's lines stay within the host's text allowance");

CTextAllowance::EVerdict CTextAllowance::OnLine(uint32_t now)
{
    constexpr uint64_t kLine = CLineRate::kLine;
    // Milliseconds since the last line (a clock set back counts as a long pause).
    const uint64_t elapsed = m_rate.Advance(now, 3600000);
    m_uDropped = m_uDropped > elapsed ? m_uDropped - elapsed : 0;
    if (m_rate.Take())
        return EVerdict::Take;
    m_uDropped += kLine;
    return m_uDropped > kDroppedLimit * kLine ? EVerdict::End : EVerdict::Drop;
}

// ---- construction ----

CNetGameSession::CNetGameSession(int maxPlayers, CNetConfig config)
    : CNetManager(maxPlayers, std::move(config)), m_aPlayers(kMaxRecords),
      m_anQueuedFrom(static_cast<size_t>(GetTableSize()) + 1), m_aTextAllowance(m_anQueuedFrom.size()),
      m_abDropSent(m_anQueuedFrom.size(), false)
{
}

CNetGameSession::~CNetGameSession()
{
    // The threads end before the records and the queue they hand to go.
    StopNetwork();
}

void CNetGameSession::SetLocalPlayerId(int32_t id)
{
    SetOwnId(id);
}

CSessionPlayer* CNetGameSession::Record(int32_t id)
{
    return id >= 0 && id < SlotCount() ? &m_aPlayers[static_cast<size_t>(id)] : nullptr;
}

CSessionPlayer* CNetGameSession::FindPlayer(int32_t playerId)
{
    for (auto& player : m_aPlayers)
        if (player.InUse() && player.m_nPlayerId == playerId)
            return &player;
    return nullptr;
}

CSessionPlayer* CNetGameSession::GetLocalPlayer()
{
    return FindPlayer(GetPlayerId());
}

// ---- sending ----

void CNetGameSession::SendPacket(int32_t to, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return;
    if (IsConnected()) {
        SendAppData(to, bytes.data(), bytes.size(), m_answering);
        return;
    }
    std::lock_guard<std::mutex> guard(m_outboundLock);
    m_aOutbound.push_back({to, bytes});
}

void CNetGameSession::SendPackets(int32_t to, const std::vector<std::vector<uint8_t>>& packets)
{
    if (IsConnected()) {
        SendAppData(to, packets, m_answering);
        return;
    }
    for (const auto& packet : packets)
        SendPacket(to, packet);
}

void CNetGameSession::SendGameMessage(uint16_t id, const void* payload, size_t length)
{
    if (m_bQuitSent)
        return;
    int32_t target = IsHost() ? kSendToAll : 0;
    const bool drop = IsHost() && id == 40 && length >= 4;
    if (drop) {
        target = LoadI32LE(static_cast<const uint8_t*>(payload));
        // Once is enough: the connection ends after it (the game repeats the drop until the player is gone).
        if (target >= 0 && static_cast<size_t>(target) < m_abDropSent.size() &&
            m_abDropSent[static_cast<size_t>(target)])
            return;
    }
    const int32_t sender = GetPlayerId();
    if (!IsDeflated(id)) {
        if (length > kMaxPayload) {
            platform::DebugOutput("Data to be sent is too large for network");
            return;
        }
        SendPacket(target, BuildGamePacket(sender, id, 0, payload, length));
        if (drop)
            EndDropped(target);
        return;
    }
    if (!m_deflater.Deflate(static_cast<const uint8_t*>(payload), length))
        return;
    const uint8_t* block = m_deflater.Output().data();
    const size_t total = m_deflater.Output().size();
    // The chunks go together: a connection's sender takes them in one wake-up and one write.
    std::vector<std::vector<uint8_t>>& chunks = m_aChunks;
    chunks.clear();
    uint16_t number = 1;
    for (size_t pos = 0; pos < total; pos += kMaxPayload) {
        const size_t n = std::min(kMaxPayload, total - pos);
        const bool last = pos + n >= total;
        chunks.push_back(BuildGamePacket(sender, id, last ? 0 : number++, block + pos, n));
    }
    if (!chunks.empty())
        SendPackets(target, chunks);
}

void CNetGameSession::EndDropped(int32_t id)
{
    // A dropped program need not help: its connection is closed once the drop is on its way.
    NetPlayer* connection = FindConnection(id);
    if (!connection || id < 1 || static_cast<size_t>(id) >= m_abDropSent.size() || AskerGone(id))
        return;
    m_abDropSent[static_cast<size_t>(id)] = true;
    connection->EndAfterSent(kDropGraceMs);
}

void CNetGameSession::SendGameSignal(uint16_t id)
{
    const uint8_t zeros[4] = {};
    SendGameMessage(id, zeros, sizeof zeros);
}

void CNetGameSession::SendTextMessage(const std::string& text, int32_t roleMask, int32_t kind, uint32_t colour)
{
    std::vector<uint8_t> packet = BuildTextPacket(GetPlayerId(), kind, roleMask, colour, text);
    if (!GetClientConnection()) {
        SendPacket(kSendToAll, packet);
        return;
    }
    // (The old client sent each line at once: after a silence its backlog reached the host together, and the host's
    // allowance dropped all but eight of it unseen.)
    bool kept = false;
    {
        std::lock_guard<std::mutex> guard(m_textLock);
        kept = m_textPacer.Add(std::move(packet));
    }
    if (!kept)
        AddLogLine(kLineNotSentWaiting + OpeningWords(text));
    SendWaitingLines();
}

size_t CNetGameSession::WaitingLines()
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_textPacer.Waiting();
}

void CNetGameSession::SendWaitingLines()
{
    std::vector<CTextPacer::Packet> due, unsure, lost;
    {
        std::lock_guard<std::mutex> guard(m_textLock);
        if (m_textPacer.Waiting() == 0)
            return;
        const uint32_t now = Now();
        if (!IsClientConnectionUp()) {
            // A leave tells the lines in the order they were typed: those on their way went first.
            if (m_eLeave != ELeave::Staying)
                unsure = m_textPacer.TakeOnTheirWay();
            lost = m_textPacer.TakeAll();
        } else {
            // A line not back within the liveness limit no longer holds the others, but a leave waits on: what does
            // not come back by its end is told.
            if (m_eLeave == ELeave::Staying)
                m_textPacer.GiveUpStale(now, Liveness().uSilenceMs);
            due = m_textPacer.TakeDue(now);
        }
    }
    for (const auto& packet : due)
        SendPacket(kSendToAll, packet);
    for (const auto& packet : unsure)
        TellLine(kLineUnsureLeft, packet);
    for (const auto& packet : lost)
        TellLine(kLineNotSentLost, packet);
}

void CNetGameSession::GiveUpLines()
{
    std::vector<CTextPacer::Packet> sent, waiting;
    {
        std::lock_guard<std::mutex> guard(m_textLock);
        sent = m_textPacer.TakeOnTheirWay();
        waiting = m_textPacer.TakeAll();
    }
    for (const auto& packet : sent)
        TellLine(kLineUnsureLeft, packet);
    for (const auto& packet : waiting)
        TellLine(kLineNotSentLeft, packet);
}

void CNetGameSession::TellLine(const char* why, const std::vector<uint8_t>& packet)
{
    const std::string text = why + OpeningWords(TextOf(packet.data(), packet.size()));
    if (m_eLeave != ELeave::Staying)
        m_aLeaveNotices.push_back(text);
    AddLogLine(text);
}

void CNetGameSession::TellNotPassedOn(const CNetOrigin& to, const uint8_t* line, size_t length)
{
    // A receive thread: straight to its own connection.
    const std::string text = kLineNotPassedOn + OpeningWords(TextOf(line, length));
    const std::vector<uint8_t> packet = BuildTextPacket(GetPlayerId(), 1, -1, 0, text);
    SendAppData(to.nId, packet.data(), packet.size(), to);
}

bool CNetGameSession::AskerGone(int32_t id)
{
    return m_answering.Names(id) && !IdStillTheirs(m_answering);
}

void CNetGameSession::SendPlayerStatus(int32_t id, uint16_t status)
{
    SendPacket(kSendToAll, BuildStatusPacket(id, status));
}

void CNetGameSession::SendLocalPlayerStatus(uint16_t status)
{
    SendPlayerStatus(GetPlayerId(), status);
}

bool CNetGameSession::SendQuit()
{
    if (m_bQuitSent)
        return IsHost();
    // (The old quit sent every waiting line at once, over the host's allowance, and the close that followed dropped
    // what was still queued. A leave sends them at their pace first: see StepLeave.)
    GiveUpLines();
    SendPacket(0, BuildQuitPacket(GetPlayerId()));
    m_uSessionFlags &= ~(kSessionStarted | kRolesArrived);
    m_bQuitSent = true;
    return IsHost();
}

void CNetGameSession::SendJoinReply(int32_t playerId, bool refused, const std::string& version)
{
    // Only a player let in is announced, to the others and in the host's own records. It is let in before its
    // reply goes, so what it sends on the reply is taken. A connection that asked and is gone lets no one in: not
    // whoever took its id since.
    if (AskerGone(playerId))
        return;
    const uint64_t asker = m_answering.Names(playerId) ? m_answering.uSerial : 0;
    if (!refused && CNetManager::IsHost() && Admit(playerId, asker)) {
        if (NetPlayer* connection = FindConnection(playerId))
            ApplyPlayerInfo(connection->GetName(), playerId);
    }
    SendPacket(playerId, BuildJoinReply(GetPlayerId(), refused, version));
    if (CSessionPlayer* p = FindPlayer(playerId))
        p->m_uFlags |= CSessionPlayer::kReplySent;
}

void CNetGameSession::SendFileBlocks(int32_t playerId, int16_t kind, const uint8_t* data, size_t size)
{
    if (!IsHost() || kind < kPacketFileFirst || kind > kPacketAgenciesBlock || kind % 2 == 0 || !data || size == 0)
        return;
    size_t sent = 0;
    int32_t counter = 1;
    const uint16_t totalKB = static_cast<uint16_t>(std::min<size_t>((size + 1023) / 1024, 0xFFFF));
    while (sent < size) {
        const size_t n = std::min(size - sent, kMaxPayload);
        const bool last = sent + n == size;
        SendPacket(playerId, BuildFileBlock(kind, GetPlayerId(), last ? 0 : counter++, data + sent, n, totalKB));
        sent += n;
    }
}

bool CNetGameSession::SendScenarioNames(int32_t playerId, const std::string& scenario, bool noSavedGame,
                                        const std::string& savedGame)
{
    if (!IsHost())
        return false;
    std::vector<uint8_t> packet = BuildNamesPacket(GetPlayerId(), noSavedGame, savedGame, scenario);
    if (packet.empty()) {
        platform::DebugOutput("SendScenarioNames: a name does not fit 63 characters");
        return false;
    }
    SendPacket(playerId, packet);
    return true;
}

void CNetGameSession::SendRequest(int16_t kind)
{
    if (kind == kPacketNamesRequest || (kind >= kPacketScenarioRequest && kind <= kPacketFileLast && kind % 2 == 0))
        SendPacket(0, BuildRequestPacket(kind, GetPlayerId()));
}

void CNetGameSession::SendVersionRequest()
{
    SendPacket(0, BuildRequestPacket(kPacketVersionRequest, GetPlayerId()));
}

std::vector<COutboundPacket> CNetGameSession::TakeOutbound()
{
    std::lock_guard<std::mutex> guard(m_outboundLock);
    std::vector<COutboundPacket> out;
    out.swap(m_aOutbound);
    return out;
}

// ---- receive threads: check and queue ----

bool CNetGameSession::QueueCopy(const uint8_t* data, size_t length, const CNetOrigin& origin, bool passedOn)
{
    CNetBuffer* buffer = m_received.GetBuffer(kGamePacketSize);
    if (!buffer)
        return false; // a failed allocation drops the packet
    std::memset(buffer->pData, 0, kGamePacketSize);
    std::memcpy(buffer->pData, data, std::min(length, kGamePacketSize));
    if (origin.nId >= 0) {
        buffer->nOrigin = origin.nId;
        buffer->uSerial = origin.uSerial;
        buffer->bCounted = true;
        m_anQueuedFrom[static_cast<size_t>(origin.nId)] += buffer->nSize;
    }
    buffer->bPassedOn = passedOn;
    if (m_received.PushBack(buffer))
        return true;
    Unqueued(*buffer);
    return false;
}

void CNetGameSession::Unqueued(const CNetBuffer& buffer)
{
    if (buffer.bCounted && buffer.nOrigin >= 0 && static_cast<size_t>(buffer.nOrigin) < m_anQueuedFrom.size())
        m_anQueuedFrom[static_cast<size_t>(buffer.nOrigin)] -= buffer.nSize;
}

size_t CNetGameSession::QueuedBytesFrom(int32_t id) const
{
    return id >= 0 && static_cast<size_t>(id) < m_anQueuedFrom.size() ? m_anQueuedFrom[static_cast<size_t>(id)].load()
                                                                      : 0;
}

void CNetGameSession::QueueEvent(uint16_t type, int32_t a, const std::string& text)
{
    CByteWriter w;
    w.WriteU16(type);
    w.WriteU16(0);
    w.WriteI32(a);
    w.WriteFixedString(text.substr(0, 32), 33);
    QueueCopy(w.Bytes(), w.Size());
}

bool CNetGameSession::OnAppData(const uint8_t* data, size_t length, int32_t fromId, bool passedOn)
{
    std::string why;
    const bool fromClient = CNetManager::IsHost();
    if (!CheckSessionPacket(data, length, fromClient, fromId, &why)) {
        platform::DebugOutput("Session packet dropped: " + why);
        return false;
    }
    const uint16_t type = static_cast<uint16_t>(data[0] | data[1] << 8);
    const bool counted = fromClient && fromId >= 1 && static_cast<size_t>(fromId) < m_anQueuedFrom.size();
    CNetOrigin from;
    if (fromClient) {
        // The old host queued a joined player's lines and game packets before it let the player in, and
        // applied them (as from "Unknown Name") after it had ended the connection. Before a player is let in,
        // only what joining needs is taken.
        const NetPlayer* connection = FindConnection(fromId);
        if (!counted || !connection || (!connection->IsAdmitted() && !IsJoiningPacket(data, length)))
            return false;
        // This receive thread's own connection: its start stays the same while the thread runs.
        from = {fromId, connection->GetSerial()};
        // The old host relayed and applied every line however fast it came.
        if (type == kTypeText) {
            switch (m_aTextAllowance[static_cast<size_t>(fromId)].OnLine(Now())) {
            case CTextAllowance::EVerdict::Take:
                break;
            case CTextAllowance::EVerdict::Drop:
                // (The old host dropped it unseen: its sender believed everyone had it.)
                TellNotPassedOn(from, data, length);
                return false;
            case CTextAllowance::EVerdict::End:
                EndOverLimit(fromId);
                return false;
            }
        }
    }
    // On the host every client has its share of the queue the window thread drains: one that sends faster
    // than that is ended, and the others are still served.
    if (counted && m_anQueuedFrom[static_cast<size_t>(fromId)].load() + kGamePacketSize > kReceivedShareBytes) {
        EndOverLimit(fromId);
        return false;
    }
    // Lines and status go on to the others as they come: the host applies them as every other machine does,
    // even should their sender be ended before the window thread takes them. (The old host dropped them with the
    // ended flooder's backlog, so its log lacked lines every player saw.)
    const bool relayed = type == kTypeText || type == kTypeStatus;
    if (!QueueCopy(data, length, from, relayed && passedOn))
        return false;
    return relayed;
}

void CNetGameSession::OnReceiveEnded(const CNetOrigin& origin, bool discard)
{
    const int32_t id = origin.nId;
    if (id < 1 || static_cast<size_t>(id) >= m_anQueuedFrom.size())
        return;
    m_aTextAllowance[static_cast<size_t>(id)].Reset();
    // What a connection ended for its conduct, or never let in, queued goes with it, but for what the host has
    // passed on already (the others apply that). What another queued is applied as it comes, unless its id is
    // taken first (see PopMessage); none of it counts to whoever takes the id next.
    m_anQueuedFrom[static_cast<size_t>(id)] -= m_received.Disown(id, origin.uSerial, discard);
    // So do its packets held back (the window thread drops them at its next look).
    if (discard) {
        std::lock_guard<std::mutex> guard(m_endedLock);
        m_aEnded.push_back(origin);
    }
}

void CNetGameSession::PushInbound(const std::vector<uint8_t>& packet)
{
    std::string why;
    const bool fromClient = IsHost();
    const int32_t from = packet.size() >= 8 ? LoadI32LE(packet.data() + 4) : -1;
    if (CheckSessionPacket(packet.data(), packet.size(), fromClient, from, &why))
        QueueCopy(packet.data(), packet.size());
}

void CNetGameSession::OnPlayerId(int32_t id)
{
    QueueEvent(kEventOwnId, id);
}

void CNetGameSession::OnPlayerInfo(const std::string& name, int32_t id)
{
    CNetManager::OnPlayerInfo(name, id);
    if (id >= 0 && id < kMaxRecords)
        QueueEvent(kEventPlayerInfo, id, name);
}

void CNetGameSession::OnDeletePlayer(int32_t id)
{
    if (id >= 0 && id < kMaxRecords)
        QueueEvent(kEventDelete, id);
}

void CNetGameSession::OnTimeSync(int32_t hostClock)
{
    QueueEvent(kEventTimeSync, hostClock);
}

void CNetGameSession::OnOwnIdKnown()
{
    // A waiter on the queue looks at the connection again.
    QueueEvent(0xFF00, 0);
}

// ---- window thread: apply ----

namespace {

bool Spent(const CPollBudget* budget, uint32_t now)
{
    return budget && (budget->nEntries == 0 || now - budget->uStart >= budget->uMs);
}

} // namespace

bool CNetGameSession::PopMessage(std::vector<uint8_t>& packet, CPollBudget* budget)
{
    m_answering = {};
    m_uAnsweringJoins = kJoinsNow;
    DropDeadHeld(false);
    while (!m_held.empty()) {
        if (Spent(budget, Now()))
            return false;
        CHeldPacket held = std::move(m_held.front());
        m_held.pop_front();
        if (budget)
            --budget->nEntries;
        if (held.origin.nId >= 1 && !held.bPassedOn && !IdStillTheirs(held.origin))
            continue;
        packet = std::move(held.aBytes);
        m_answering = held.origin;
        m_bAnsweringPassedOn = held.bPassedOn;
        m_uAnsweringJoins = held.uJoins;
        return true;
    }
    return PopQueued(packet, budget);
}

bool CNetGameSession::HoldBack(std::vector<uint8_t> packet, size_t most)
{
    const CNetOrigin from = m_answering;
    if (m_held.size() >= most && from.nId >= 1) {
        DropDeadHeld(true);
        // (The old hold stopped taking at its limit: a flooder's packets kept it full after the flooder was ended,
        // and no joining player was answered again while the box stayed open.)
        const CNetOrigin ended = m_held.size() >= most ? EndMostHeld() : CNetOrigin{};
        if (ended.nId == from.nId && ended.uSerial == from.uSerial && !m_bAnsweringPassedOn)
            return false;
    }
    const uint32_t joins = m_uAnsweringJoins == kJoinsNow ? m_uJoins : m_uAnsweringJoins;
    m_held.push_back({from, m_bAnsweringPassedOn, joins, std::move(packet)});
    return true;
}

void CNetGameSession::DropDeadHeld(bool taken)
{
    std::vector<CNetOrigin> ended;
    {
        std::lock_guard<std::mutex> guard(m_endedLock);
        ended.swap(m_aEnded);
    }
    if (m_held.empty() || (ended.empty() && !taken))
        return;
    std::erase_if(m_held, [&](const CHeldPacket& held) {
        if (held.origin.nId < 1 || held.bPassedOn)
            return false;
        if (!IdStillTheirs(held.origin))
            return true;
        return std::any_of(ended.begin(), ended.end(), [&](const CNetOrigin& o) {
            return o.nId == held.origin.nId && o.uSerial == held.origin.uSerial;
        });
    });
}

CNetOrigin CNetGameSession::EndMostHeld()
{
    // Only what was not passed on counts, and every sender in the hold still holds its id (DropDeadHeld).
    std::vector<size_t> counts(m_anQueuedFrom.size(), 0);
    CNetOrigin most;
    size_t mostCount = 0;
    for (const CHeldPacket& held : m_held) {
        const size_t id = static_cast<size_t>(held.origin.nId);
        if (held.origin.nId < 1 || held.bPassedOn || id >= counts.size())
            continue;
        if (++counts[id] > mostCount) {
            mostCount = counts[id];
            most = held.origin;
        }
    }
    if (most.nId < 1)
        return most;
    platform::DebugOutput("Player " + std::to_string(most.nId) + " filled the packets held back: the connection ends");
    EndOverLimit(most);
    std::erase_if(m_held, [&](const CHeldPacket& held) {
        return !held.bPassedOn && held.origin.nId == most.nId && held.origin.uSerial == most.uSerial;
    });
    return most;
}

bool CNetGameSession::NamesSamePlayer(int32_t id)
{
    const CSessionPlayer* player = FindPlayer(id);
    return !player || m_uAnsweringJoins == kJoinsNow || player->m_uJoin <= m_uAnsweringJoins;
}

bool CNetGameSession::PopQueued(std::vector<uint8_t>& packet, CPollBudget* budget)
{
    m_answering = {};
    m_uAnsweringJoins = kJoinsNow;
    DropDeadHeld(false);
    SendWaitingLines();
    CNetBuffer* taken[1];
    for (size_t left = m_received.Count(); left > 0; --left) {
        if (Spent(budget, Now()))
            break;
        if (m_received.TakeFront(taken, 1) != 1)
            break;
        if (budget)
            --budget->nEntries;
        const CNetOrigin origin{taken[0]->nOrigin, taken[0]->uSerial};
        // What a closed connection sent is still its own until another takes its id; from then on nothing of it is
        // applied or answered. (The old host applied it after it had given the id to the next player, and answered
        // it in that player's name.)
        const bool passedOn = taken[0]->bPassedOn;
        const bool gone = origin.nId >= 1 && !passedOn && !IdStillTheirs(origin);
        if (!gone)
            packet.assign(taken[0]->pData, taken[0]->pData + taken[0]->nSize);
        Unqueued(*taken[0]);
        m_received.ReturnBuffer(taken[0]);
        if (gone)
            continue;
        m_answering = origin;
        m_bAnsweringPassedOn = passedOn;
        if (ApplyQueued(packet))
            return true;
        m_answering = {};
    }
    return false;
}

bool CNetGameSession::WaitMessage(std::vector<uint8_t>& packet, int waitMs)
{
    if (PopMessage(packet))
        return true;
    if (waitMs > 0)
        m_received.WaitForBuffer(waitMs);
    return PopMessage(packet);
}

bool CNetGameSession::ApplyQueued(std::vector<uint8_t>& packet)
{
    const uint8_t* p = packet.data();
    const uint16_t type = static_cast<uint16_t>(p[0] | p[1] << 8);
    const int32_t a = LoadI32LE(p + 4);
    switch (type) {
    case kTypeGame:
        return true;
    case kTypeText:
        // A client's own line back from the host: the next waiting one may go.
        if (GetClientConnection() && a == GetPlayerId()) {
            {
                std::lock_guard<std::mutex> guard(m_textLock);
                m_textPacer.OnReturned();
            }
            SendWaitingLines();
        }
        if (m_hooks.fnAddMessage)
            m_hooks.fnAddMessage(TextOf(p, packet.size()), LoadI32LE(p + 12), LoadI32LE(p + 8),
                                 static_cast<uint32_t>(LoadI32LE(p + 16)), a);
        return false;
    case kTypeStatus:
        packet = BuildRequestPacket(kPacketPlayersChanged, GetPlayerId());
        packet.resize(kGamePacketSize, 0);
        return true;
    case kTypeQuit:
        if (CSessionPlayer* player = FindPlayer(a))
            player->m_uFlags &= ~CSessionPlayer::kReplySent;
        return false;
    case kTypeRoles:
        ApplyRoles(p, packet.size());
        return false;
    case kEventOwnId:
        ApplyPlayerId(a);
        return false;
    case kEventPlayerInfo:
        ApplyPlayerInfo(FieldString(p + 8, 32), a);
        return false;
    case kEventDelete:
        ApplyDeletePlayer(a, packet);
        return true;
    case kEventTimeSync:
        if (!m_hooks.fnTimerBase || !m_hooks.fnSetTimerBase) {
            m_clockSync.Clear();
            return false;
        }
        m_clockSync.OnSample(a, m_hooks.fnTimerBase(), m_hooks.fnSetTimerBase);
        return false;
    default:
        return false;
    }
}

void CNetGameSession::AddLogLine(const std::string& text)
{
    if (m_hooks.fnAddMessage)
        m_hooks.fnAddMessage(text, -1, 1, 0, -3);
}

void CNetGameSession::ApplyPlayerId(int32_t id)
{
    CSessionPlayer* record = Record(id);
    if (!record || record->InUse())
        return;
    TakeIn(*record, id, GetPlayerName());
}

void CNetGameSession::TakeIn(CSessionPlayer& record, int32_t id, const std::string& name)
{
    record.m_uFlags = CSessionPlayer::kInUse;
    record.m_nPlayerId = id;
    record.m_strName = name;
    record.m_uJoin = ++m_uJoins;
}

void CNetGameSession::ApplyPlayerInfo(const std::string& name, int32_t id)
{
    CSessionPlayer* record = Record(id);
    if (!record || record->InUse())
        return;
    if (!CNetManager::IsHost())
        AddLogLine(name + " has joined the game");
    TakeIn(*record, id, name);
}

void CNetGameSession::ApplyDeletePlayer(int32_t id, std::vector<uint8_t>& packet)
{
    if (id >= 0 && static_cast<size_t>(id) < m_abDropSent.size())
        m_abDropSent[static_cast<size_t>(id)] = false;
    uint32_t join = 0;
    if (CSessionPlayer* player = FindPlayer(id)) {
        AddLogLine(player->m_strName + " has left the game");
        join = player->m_uJoin;
        player->Reset();
    }
    // The leave names the join that ended: told late (held back), it is not taken for a later player on the id.
    packet = BuildPlayerLeftPacket(GetPlayerId(), id, join);
}

void CNetGameSession::ApplyRoles(const uint8_t* data, size_t size)
{
    m_uSessionFlags |= kRolesArrived;
    if (!m_hooks.fnAddMessage)
        return;
    const uint32_t count = static_cast<uint32_t>(LoadI32LE(data + 12));
    for (uint32_t i = 0; i < count && 16 + 8 * (i + 1) <= size; ++i) {
        const uint8_t* entry = data + 16 + 8 * i;
        if (CSessionPlayer* player = FindPlayer(LoadI32LE(entry)))
            player->m_uRoleFlags = static_cast<uint32_t>(entry[4] | entry[5] << 8);
    }
}

// ---- the version check ----

int CNetGameSession::CheckVersion(const std::string& ownVersion, std::string& hostVersion, const std::string& logFolder)
{
    FILE* log = std::fopen((logFolder + "/VersionLog.txt").c_str(), "w");
    if (IsHost()) {
        hostVersion = ownVersion;
        if (log) {
            std::fprintf(log, "Opening VersionLog.txt\n\nYou are the host and your version is %s\n",
                         ownVersion.c_str());
            std::fclose(log);
        }
        for (auto& player : m_aPlayers)
            player.m_uFlags &= CSessionPlayer::kInUse;
        return kVersionSame;
    }
    const uint32_t start = Now();
    SendVersionRequest();
    int result = kVersionNoAnswer;
    std::vector<uint8_t> packet;
    // The old wait ended the program after 180 s; it now reports no answer, as it does when the host is gone.
    while (Now() - start <= static_cast<uint32_t>(kVersionWaitMs)) {
        if (m_hooks.fnWhileWaiting)
            m_hooks.fnWhileWaiting();
        if (!WaitMessage(packet, kSessionWaitSliceMs)) {
            const uint32_t state = GetState();
            const bool refused = (state & kJoinResultBits) && !(state & 0x10);
            if (!IsClientConnectionUp() || refused)
                break;
            continue;
        }
        const int kind = packet[2] | packet[3] << 8;
        if (kind == kPacketJoinAccepted) {
            hostVersion = FieldString(packet.data() + 8, kVersionField);
            if (log)
                std::fprintf(log, "Opening VersionLog.txt\n\nHost Version is %s, Your Version is %s\n",
                             hostVersion.c_str(), ownVersion.c_str());
            result = hostVersion == ownVersion ? kVersionSame : kVersionDiffers;
            break;
        }
        if (kind == kPacketJoinRefused) {
            result = kVersionRefused;
            break;
        }
    }
    if (log)
        std::fclose(log);
    if (result == kVersionSame)
        SendLocalPlayerStatus(1);
    return result;
}

// ---- host set-up ----

void CHostSettings::SetDefaults(const CNetConfig& config)
{
    strAddress = platform::net::FormatAddress(config.uBindAddress ? config.uBindAddress : platform::net::OwnAddress());
    strPlayerName = "Host Player";
    nMaxPlayers = kSessionMaxPlayers;
    nAccountsRequired = 0;
}

bool CHostSettings::Validate()
{
    if (strAddress.empty())
        return false;
    if (strPlayerName.empty())
        strPlayerName = "H:" + strAddress;
    return nMaxPlayers > 0;
}

bool CHostSettings::StartHost(std::unique_ptr<CNetGameSession>& session, const CNetConfig& config, int32_t sessionValue)
{
    if (!Validate())
        return false;
    if (!session) {
        session = std::make_unique<CNetGameSession>(nMaxPlayers, config);
        if (!session->StartHost(strAddress, strPlayerName, sessionValue, nAccountsRequired != 0)) {
            session.reset();
            return false;
        }
    } else if (!session->IsConnected()) {
        if (!session->StartHost(strAddress, strPlayerName, sessionValue, nAccountsRequired != 0))
            return false;
    }
    if (session->IsConnected())
        session->SendLocalPlayerStatus(1);
    return true;
}

int CHostSettings::HandleCommand(int command, std::unique_ptr<CNetGameSession>& session, const CNetConfig& config,
                                 int32_t sessionValue)
{
    if (command != 5)
        return 0;
    if (session && session->IsConnected()) {
        session.reset();
        return 0;
    }
    if (StartHost(session, config, sessionValue) && session)
        session->SendLocalPlayerStatus(1);
    return 0;
}

std::vector<uint8_t> MakeGamePacket(int32_t sender, uint16_t id, uint16_t chunk, const void* payload, size_t length)
{
    return BuildGamePacket(sender, id, chunk, payload, length);
}
