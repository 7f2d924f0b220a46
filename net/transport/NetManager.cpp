// The network object: host and client start, routing, frame dispatch, accepting and losing connections.
#include "net/transport/NetManager.h"

#include "net/transport/NetPlayer.h"
#include "net/transport/UserList.h"
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"

#include <chrono>
#include <cstring>

namespace {

// Wakes a waiter this often so a test's hand-driven clock is seen.
constexpr int kWaitSliceMs = 50;

} // namespace

// A maxPlayers of zero or less becomes 1. StartHost creates one slot fewer than this size because
// the host is id 0 and holds no slot, so 4 gives slots for ids 1 to 3.
CNetManager::CNetManager(int maxPlayers, CNetConfig config)
    : m_config(std::move(config)), m_nTableSize(maxPlayers < 1 ? 1 : maxPlayers)
{
    // A nonzero configured bind address wins; zero asks the platform for this machine's own
    // address.
    m_uLocalAddress = m_config.uBindAddress ? m_config.uBindAddress : platform::net::OwnAddress();
}

CNetManager::~CNetManager()
{
    // The network is stopped before the accounts are freed, so no connection thread can still
    // reach an account being deleted.
    StopNetwork();
    std::lock_guard<std::recursive_mutex> guard(m_userLock);
    while (void* item = m_users.PopFront())
        delete static_cast<CUserAccount*>(item);
}

void CNetManager::StopNetwork()
{
    m_bStopping = true;
    if (m_pListener)
        m_pListener->Stop();
    if (m_pClient)
        m_pClient->Close();
    for (auto& connection : m_aTable)
        connection->Close();
}

uint32_t CNetManager::Now() const
{
    return m_config.fnClock ? m_config.fnClock() : platform::GetTickCount();
}

bool CNetManager::ClockIsDriven() const
{
    return m_config.fnClock || platform::IsClockDriven();
}

// ---- user list ----

bool CNetManager::LoadUserList(const std::string& path)
{
    // The file is parsed into a local vector first, so a load or parse failure leaves the list and
    // m_nUserCount untouched; on success copies are appended to whatever accounts the list already
    // holds.
    CBinaryFile file;
    std::vector<uint8_t> bytes;
    if (!file.Load(path, bytes))
        return false;
    std::vector<CUserAccount> accounts;
    int32_t count = 0;
    if (!ParseUserList(bytes.data(), bytes.size(), accounts, &count))
        return false;
    std::lock_guard<std::recursive_mutex> guard(m_userLock);
    m_nUserCount = count;
    for (const CUserAccount& account : accounts)
        m_users.PushBack(new CUserAccount(account));
    return true;
}

CUserAccount* CNetManager::FindUserByName(const std::string& name)
{
    // The lock is recursive because OnJoinRequest already holds it when it calls this, and the
    // search also moves the list's cursor.
    std::lock_guard<std::recursive_mutex> guard(m_userLock);
    // Compared within the 32 characters a name field holds.
    for (CNetList::Node* node = m_users.Head(); node; node = node->pNext) {
        auto* account = static_cast<CUserAccount*>(node->pItem);
        if (FieldText(account->m_szName) == name.substr(0, 32)) {
            m_users.m_pCursor = node;
            return account;
        }
    }
    return nullptr;
}

CUserAccount* CNetManager::FindUserById(int32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(m_userLock);
    for (CNetList::Node* node = m_users.Head(); node; node = node->pNext) {
        auto* account = static_cast<CUserAccount*>(node->pItem);
        if (account->m_nPlayerId == id) {
            m_users.m_pCursor = node;
            return account;
        }
    }
    return nullptr;
}

// ---- start ----

bool CNetManager::SetHostAddress(const std::string& text)
{
    const std::string copy = text.substr(0, 32);
    const size_t scan = copy.size() < 15 ? copy.size() : 15;
    int dots = 0;
    for (size_t i = 0; i < scan; ++i) {
        const char c = copy[i];
        if (c == '.') {
            if (++dots > 3)
                return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    if (dots != 3)
        return false;
    std::array<uint8_t, 4> bytes{};
    size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        size_t end = copy.find('.', start);
        // A part running past the scanned prefix is cut at scan, so text after 15 characters never
        // adds digits.
        if (end == std::string::npos || end > scan)
            end = scan;
        // atoi of the part: its digits, an empty part 0; only the low 8 bits are kept.
        uint32_t value = 0;
        for (size_t i = start; i < end; ++i)
            value = value * 10 + static_cast<uint32_t>(copy[i] - '0');
        bytes[static_cast<size_t>(part)] = static_cast<uint8_t>(value);
        start = end + 1;
    }
    m_aHostAddress = bytes;
    return true;
}

bool CNetManager::StartHost(const std::string& name, const std::string& ownName, int32_t sessionValue,
                            bool accountsRequired)
{
    // The accounts flag is written before the already-started check, so it takes the new value
    // even when this call returns false.
    if (accountsRequired)
        m_uState |= kAccountsRequired;
    else
        m_uState &= ~kAccountsRequired;
    if (m_pListener || m_pClient)
        return false;
    // The slots exist before the listener can accept into them.
    m_aTable.clear();
    // Slot i serves id i + 1, so the ids run from 1 up to m_nTableSize - 1.
    for (int i = 1; i < m_nTableSize; ++i)
        m_aTable.push_back(std::make_unique<NetPlayer>(this));
    m_strOwnName = ownName.substr(0, kNameField);
    m_nOwnId = 0;
    m_pListener = std::make_unique<CNetListener>(this);
    if (!m_pListener->Start(name, sessionValue, m_nTableSize, m_uLocalAddress, m_config.nTcpPort, m_config.nUdpPort)) {
        // A failed listener start undoes the slots and the own id, leaving the object able to try
        // StartHost or Connect again.
        m_pListener.reset();
        m_aTable.clear();
        m_nOwnId = -1;
        return false;
    }
    m_bHosting = true;
    // The host announces its own id, 0, to the layer above once it listens.
    OnPlayerId(0);
    return true;
}

bool CNetManager::Connect(const std::string& ownName, const uint8_t* address)
{
    m_strOwnName = ownName.substr(0, kNameField);
    if (m_pClient)
        return false;
    m_aTable.clear();
    const uint8_t* a = address ? address : m_aHostAddress.data();
    const uint32_t host =
        static_cast<uint32_t>(a[0]) << 24 | static_cast<uint32_t>(a[1]) << 16 | static_cast<uint32_t>(a[2]) << 8 | a[3];
    platform::net::TcpSocket socket;
    if (!socket.Open() || !socket.Connect(host, m_config.nTcpPort, kConnectTimeoutMs)) {
        platform::DebugOutput("Connect failed: " + platform::net::FormatAddress(host) + " port " +
                              std::to_string(m_config.nTcpPort));
        return false;
    }
    auto client = std::make_unique<NetPlayer>(this);
    // The client connection is in place before its threads can report anything.
    NetPlayer* raw = client.get();
    m_pClient = std::move(client);
    // A client connection starts with id 0 and false for the host side; the host's own id arrives
    // later in a player-id frame.
    return raw->Start(std::move(socket), 0, kBufferSize, false);
}

bool CNetManager::JoinSession(const NetSessionInfo& info, const std::string& ownName)
{
    const uint8_t address[4] = {static_cast<uint8_t>(info.uAddress >> 24), static_cast<uint8_t>(info.uAddress >> 16),
                                static_cast<uint8_t>(info.uAddress >> 8), static_cast<uint8_t>(info.uAddress)};
    return Connect(ownName, address);
}

bool CNetManager::SendJoinRequest(const std::string& name, const std::string& password)
{
    const uint32_t start = Now();
    {
        std::unique_lock<std::mutex> lock(m_idLock);
        // The wait ends when the id is known, the join wait has run out, or the client connection
        // is down. Each slice re-reads Now() so a hand-driven clock can end it, and the unsigned
        // subtraction stays right across a tick-count wrap.
        while (m_nOwnId.load() == -1 && Now() - start <= static_cast<uint32_t>(kJoinIdWaitMs) && IsClientConnectionUp())
            m_idKnown.wait_for(lock, std::chrono::milliseconds(kWaitSliceMs));
    }
    if (m_nOwnId.load() == -1)
        return false;
    uint8_t frame[76];
    // The 76 bytes are the 12-byte header, a 32-byte name at 12 and a 32-byte password at 44.
    WriteFrameHeader(frame, 76, GNSYS_JOIN_REQUEST, 0, 0);
    WriteNameField(frame + 12, name);
    WriteNameField(frame + 44, password);
    RouteMessage(frame);
    return true;
}

// ---- state ----

bool CNetManager::IsHost() const
{
    // Read by the connection threads too: a flag set once the listener listens, not the listener's socket.
    return m_bHosting.load();
}

bool CNetManager::IsConnected() const
{
    // True as soon as a host or client object exists, even if its connection has since dropped;
    // IsClientConnectionUp also checks the client connection's activity.
    return m_pClient || m_pListener;
}

bool CNetManager::IsClientConnectionUp() const
{
    return m_pClient && m_pClient->IsActive();
}

int32_t CNetManager::GetHostId() const
{
    // A client always sees the host as id 0; on the host side there is no host id to report.
    return m_pClient ? 0 : -1;
}

int CNetManager::GetTcpPort() const
{
    return m_pListener ? m_pListener->TcpPort() : -1;
}

int CNetManager::GetUdpPort() const
{
    return m_pListener ? m_pListener->UdpPort() : -1;
}

NetPlayer* CNetManager::FindConnection(int32_t id)
{
    // A free slot reports id -1, so asking for -1 must not return the first free slot.
    if (id == -1)
        return nullptr;
    for (auto& connection : m_aTable)
        if (connection->GetId() == id)
            return connection.get();
    return nullptr;
}

bool CNetManager::IdStillTheirs(const CNetOrigin& origin) const
{
    // Slot i is id i + 1 and keeps the serial of its last start until the next.
    const size_t slot = static_cast<size_t>(origin.nId) - 1;
    // An id of 0 or less casts to a huge slot, but the nId >= 1 test rejects it first. Id 3 checks
    // slot 2 against the serial recorded when it was handed out.
    return origin.nId >= 1 && slot < m_aTable.size() && m_aTable[slot]->GetSerial() == origin.uSerial;
}

// ---- sending ----

void CNetManager::SendAppData(int32_t target, const void* data, size_t length, CNetOrigin onBehalf)
{
    // A client hands the raw bytes to its one connection; only the host builds the frame here.
    if (m_pClient) {
        m_pClient->SendAppData(target, data, length);
        return;
    }
    if (length > kAppDataMax) {
        platform::DebugOutput("SendAppData: " + std::to_string(length) + " bytes do not fit one frame");
        return;
    }
    // One frame, copied to each connection.
    uint8_t frame[kFrameMax];
    // The total length is body plus header, so 20 bytes of data give a 32-byte frame.
    WriteFrameHeader(frame, static_cast<int32_t>(length + kFrameHeader), GNSYS_APP_DATA, NextAppDataSequence(), target);
    if (length)
        std::memcpy(frame + kFrameHeader, data, length);
    RouteFrom(frame, true, onBehalf);
}

void CNetManager::SendAppData(int32_t target, const std::vector<std::vector<uint8_t>>& pieces, CNetOrigin onBehalf)
{
    std::vector<uint8_t> bytes;
    std::vector<size_t> starts;
    for (const auto& piece : pieces) {
        // An oversized piece is dropped alone; the remaining pieces are still sent in their order.
        if (piece.size() > kAppDataMax) {
            platform::DebugOutput("SendAppData: " + std::to_string(piece.size()) + " bytes do not fit one frame");
            continue;
        }
        // Offsets are kept rather than pointers because later resizes may move the buffer;
        // pointers are formed only after every frame is written.
        starts.push_back(bytes.size());
        bytes.resize(bytes.size() + kFrameHeader + piece.size());
        uint8_t* frame = bytes.data() + starts.back();
        WriteFrameHeader(frame, static_cast<int32_t>(piece.size() + kFrameHeader), GNSYS_APP_DATA,
                         NextAppDataSequence(), target);
        if (!piece.empty())
            std::memcpy(frame + kFrameHeader, piece.data(), piece.size());
    }
    if (starts.empty())
        return;
    std::vector<const uint8_t*> frames;
    for (size_t start : starts)
        frames.push_back(bytes.data() + start);
    if (m_pClient)
        m_pClient->QueueMessages(frames.data(), frames.size());
    else
        RouteFrom(frames.data(), frames.size(), true, onBehalf);
}

void CNetManager::RouteMessage(const uint8_t* frame)
{
    if (m_pClient) {
        m_pClient->QueueMessage(frame);
        return;
    }
    // False for joinedOnly lets system frames reach connections that have not yet joined.
    RouteFrom(frame, false);
}

void CNetManager::RouteFrom(const uint8_t* const* frames, size_t count, bool joinedOnly, CNetOrigin onBehalf)
{
    // The target comes from the first frame alone, so every frame of one call must share it; the
    // SendAppData overloads build each batch with one target.
    const int32_t target = ReadI32At(frames[0] + 8);
    for (size_t i = 0; i < m_aTable.size(); ++i) {
        NetPlayer& connection = *m_aTable[i];
        // Slot i is always id i + 1: whoever holds the id on whose behalf this goes gets it only while it is that
        // holder (looked at as it queues, so a new start cannot slip in between).
        const uint64_t serial = onBehalf.Names(static_cast<int32_t>(i) + 1) ? onBehalf.uSerial : 0;
        // Broadcasts go to every connection with joinedOnly deciding who is skipped; a direct
        // target of 1 or more reaches only the slot holding that id, and target 0, the host,
        // matches no slot.
        if (target == kTargetAll)
            connection.QueueMessages(frames, count, -1, joinedOnly, serial);
        else if (target >= 1 && connection.GetId() == target)
            connection.QueueMessages(frames, count, target, false, serial);
    }
}

void CNetManager::RouteFrom(const uint8_t* frame, bool joinedOnly, CNetOrigin onBehalf)
{
    RouteFrom(&frame, 1, joinedOnly, onBehalf);
}

void CNetManager::SendPlayerInfo(int32_t target, const std::string& name, int32_t id)
{
    uint8_t frame[48];
    // The 48 bytes are the header, the 4-byte id at 12 and the 32-byte name at 16.
    WriteFrameHeader(frame, 48, GNSYS_PLAYER_INFO, 0, target);
    WriteI32At(frame + 12, id);
    WriteNameField(frame + 16, name);
    RouteMessage(frame);
}

void CNetManager::SendAllPlayerInfo(int32_t newId)
{
    // The host's own entry goes first, then every other connection already joined and admitted, so
    // the new player learns the whole table without seeing itself twice.
    SendPlayerInfo(newId, m_strOwnName, m_nOwnId.load());
    for (auto& connection : m_aTable) {
        const int32_t id = connection->GetId();
        if (id != newId && connection->IsJoined() && connection->IsAdmitted())
            SendPlayerInfo(newId, connection->GetName(), id);
    }
}

void CNetManager::SendDeletePlayer(int32_t id)
{
    uint8_t frame[16];
    WriteFrameHeader(frame, 16, GNSYS_DELETE_PLAYER, 0, kTargetAll);
    WriteI32At(frame + 12, id);
    RouteMessage(frame);
}

void CNetManager::SendPingReply()
{
    uint8_t frame[16];
    WriteFrameHeader(frame, 16, GNSYS_PING_REPLY, 0, 0);
    WriteI32At(frame + 12, m_nOwnId.load());
    // Only a client answers pings, and its reply is queued as urgent; on the host nothing is sent.
    if (m_pClient)
        m_pClient->QueueUrgentMessage(frame);
}

void CNetManager::SendPing(int32_t id)
{
    if (NetPlayer* connection = FindConnection(id))
        connection->QueuePing();
}

// ---- receiving ----

void CNetManager::Dispatch(const uint8_t* frame, int32_t length, int32_t connectionId, NetPlayer& connection)
{
    // Which side this is follows from whether a client connection exists, and it decides which
    // frame types FrameAllowed lets through.
    const bool atHost = !m_pClient;
    // A frame of 5 to 11 bytes passes the length check but holds no whole header.
    if (length < static_cast<int32_t>(kFrameHeader)) {
        platform::DebugOutput("GNSYS : frame of " + std::to_string(length) + " bytes refused");
        return;
    }
    const uint16_t type = ReadU16At(frame + 4);
    const int32_t target = ReadI32At(frame + 8);
    if (!FrameAllowed(type, length, atHost)) {
        platform::DebugOutput("GNSYS : frame " + std::to_string(type) + " of " + std::to_string(length) +
                              " bytes refused");
        return;
    }
    const uint8_t* body = frame + kFrameHeader;
    switch (type) {
    case GNSYS_PLAYER_INFO: {
        const int32_t id = ReadI32At(body);
        platform::DebugOutput("GNSYS_PLAYER_INFO:");
        OnPlayerInfo(ReadNameField(body + 4), id);
        break;
    }
    case GNSYS_DELETE_PLAYER:
        platform::DebugOutput("GNSYS_DELETE_PLAYER");
        OnDeletePlayer(ReadI32At(body));
        break;
    case GNSYS_PLAYER_ID: {
        const int32_t id = ReadI32At(body);
        // The id must be valid and the frame addressed to it, so a player-id frame meant for
        // another id changes nothing.
        if (id < 1 || id != target)
            return;
        {
            // The id is set under m_idLock so a SendJoinRequest waiter between its check and its
            // wait cannot miss the notify that follows.
            std::lock_guard<std::mutex> lock(m_idLock);
            m_nOwnId = id;
        }
        m_idKnown.notify_all();
        platform::DebugOutput("Received PlayerID");
        OnPlayerId(id);
        OnOwnIdKnown();
        break;
    }
    case GNSYS_PING:
        // A client's ping only tells the host the client is there (its bytes came); the host keeps its own clock.
        // A host's ping names the client it is for.
        if (atHost || target != m_nOwnId.load())
            return;
        // The host's clock value goes up before the reply, which carries this client's own id.
        OnTimeSync(ReadI32At(body));
        SendPingReply();
        break;
    case GNSYS_PING_REPLY: {
        const int32_t id = ReadI32At(body);
        // A reply counts only when it names the connection it came in on, so one client cannot
        // answer for another.
        if (id == connectionId)
            connection.OnPingReply(Now());
        break;
    }
    case GNSYS_APP_DATA: {
        if (atHost && !connection.IsJoined())
            return; // nothing but the join before the join
        // What a player not let in (yet) sends is for the host alone.
        NetPlayer* to = atHost && target != kTargetAll && target != 0 ? FindConnection(target) : nullptr;
        const bool passedOn = atHost && connection.IsAdmitted() && (target == kTargetAll || (to && to->IsJoined()));
        if (length == static_cast<int32_t>(kFrameHeader))
            platform::DebugOutput("GNSYS_APP_DATA - 0 or less bytes left:");
        // OnAppData sees whether the frame would be passed on and returns whether to relay it;
        // both must hold before the host forwards.
        const bool relay = OnAppData(body, static_cast<size_t>(length) - kFrameHeader, connectionId, passedOn);
        // The host passes a client's lines and status on, unchanged, to all or to one joined player.
        if (relay && passedOn) {
            if (target == kTargetAll)
                RouteFrom(frame, true);
            else
                to->QueueMessage(frame, target, true);
        }
        break;
    }
    case GNSYS_JOIN_REQUEST: {
        // A join request on a connection already joined is ignored, so its name cannot be changed
        // by a second request.
        if (connection.IsJoined())
            return;
        OnJoinRequest(ReadNameField(body), ReadNameField(body + 32), connectionId);
        break;
    }
    case GNSYS_JOIN_RESULT:
        JoinResult(ReadI32At(body));
        break;
    default:
        platform::DebugOutput("GNSYS : Unknown message");
        break;
    }
}

void CNetManager::OnJoinRequest(const std::string& name, const std::string& password, int32_t connectionId)
{
    int32_t result = kJoinAccepted;
    NetPlayer* connection = FindConnection(connectionId);
    // A missing connection or empty name is refused before accounts are consulted, so connection
    // is never dereferenced on that path.
    if (!connection || name.empty())
        result = kJoinRefused;
    // Accounts are checked only while the result is still accepted; a missing account gives
    // no-such-user and a failed login gives refused.
    if (result == kJoinAccepted && (m_uState.load() & kAccountsRequired)) {
        std::lock_guard<std::recursive_mutex> guard(m_userLock);
        CUserAccount* account = FindUserByName(name);
        if (!account)
            result = kJoinNoSuchUser;
        else if (!account->Login(name, password, connectionId))
            result = kJoinRefused;
    }
    if (result == kJoinAccepted) {
        connection->SetName(name);
        // Admitting may wait for a later Admit call, depending on AdmitsOnJoin.
        if (AdmitsOnJoin())
            Admit(connectionId);
    }
    uint8_t frame[16];
    // The result goes to the requesting connection alone, whether accepted or not.
    WriteFrameHeader(frame, 16, GNSYS_JOIN_RESULT, 0, connectionId);
    WriteI32At(frame + 12, result);
    RouteMessage(frame);
}

bool CNetManager::Admit(int32_t id, uint64_t serial)
{
    // Only the host admits; the serial lets SetAdmitted refuse a connection whose slot has since
    // started for someone else, and a refusal stops the player-info announcement.
    NetPlayer* connection = m_pClient ? nullptr : FindConnection(id);
    if (!connection || !connection->IsJoined() || !connection->SetAdmitted(serial))
        return false;
    const std::string name = connection->GetName();
    OnPlayerInfo(name, id);
    SendPlayerInfo(kTargetAll, name, id);
    return true;
}

void CNetManager::EndOverLimit(int32_t id)
{
    if (NetPlayer* connection = m_pClient ? m_pClient.get() : FindConnection(id))
        connection->EndOverLimit();
}

void CNetManager::EndOverLimit(const CNetOrigin& holder)
{
    // Slot i is always id i + 1.
    const size_t slot = static_cast<size_t>(holder.nId) - 1;
    // The holder's serial goes to the slot, so a connection that reused the slot under a later
    // start is left running.
    if (!m_pClient && holder.nId >= 1 && slot < m_aTable.size())
        m_aTable[slot]->EndOverLimit(holder.uSerial);
}

void CNetManager::EndConnections(uint32_t graceMs)
{
    {
        // An accept under way finishes first, so the connection it starts is in the table below.
        std::lock_guard<std::mutex> guard(m_acceptLock);
        // Setting the flag under the accept lock means every later OnAccept returns at once and no
        // slot can start after the loop below has passed it.
        m_bStopping = true;
    }
    if (m_pClient)
        m_pClient->EndAfterSent(graceMs);
    for (auto& connection : m_aTable)
        connection->EndAfterSent(graceMs);
}

int CNetManager::OpenConnections() const
{
    // Connections are counted by whether their threads still run, so a connection that has been
    // told to end is counted until its threads are gone.
    int open = m_pClient && m_pClient->HasThreads() ? 1 : 0;
    for (const auto& connection : m_aTable)
        open += connection->HasThreads() ? 1 : 0;
    return open;
}

void CNetManager::NudgeConnections()
{
    if (m_pClient)
        m_pClient->Nudge();
    for (auto& connection : m_aTable)
        connection->Nudge();
}

void CNetManager::OnPlayerInfo(const std::string& name, int32_t id)
{
    if (!m_pClient) {
        // At the host a name is taken only for a connection not yet joined; once joined, a name
        // already set by the join stays.
        if (NetPlayer* connection = FindConnection(id))
            if (!connection->IsJoined())
                connection->SetName(name);
    }
}

void CNetManager::JoinResult(int32_t code)
{
    uint32_t bits = 0;
    // Each known result code, and 256 too, maps to its own bit pattern; any other code is passed
    // up without changing the state.
    switch (code) {
    case kJoinAccepted:
        bits = 0x10;
        break;
    case kJoinNoSuchUser:
        bits = 0x60;
        break;
    case kJoinRefused:
        bits = 0xA0;
        break;
    case 256:
        bits = 0x120;
        break;
    default:
        OnJoinResult(code);
        return;
    }
    uint32_t state = m_uState.load();
    // The loop replaces only the join-result bits and keeps the other state bits; on a failed
    // exchange state holds the current value and the swap is retried.
    while (!m_uState.compare_exchange_weak(state, (state & ~kJoinResultBits) | bits)) {
    }
    OnJoinResult(code);
}

// ---- accepting and losing ----

void CNetManager::OnAccept(platform::net::TcpSocket socket)
{
    std::lock_guard<std::mutex> guard(m_acceptLock);
    // Once stopping, the accepted socket is dropped without a slot or an id.
    if (m_bStopping.load())
        return;
    NetPlayer* slot = nullptr;
    int32_t id = -1;
    // The lowest free slot is taken, so ids are reused from 1 upward.
    for (size_t i = 0; i < m_aTable.size(); ++i) {
        if (m_aTable[i]->GetId() == -1) {
            slot = m_aTable[i].get();
            id = static_cast<int32_t>(i) + 1;
            break;
        }
    }
    if (!slot) {
        // No slot: the connection is closed at once (its peer never gets an id).
        platform::DebugOutput("OnAccept: no free slot; the connection is closed");
        return;
    }
    // A lost connection is closed (its threads joined) before its slot starts again.
    slot->Close();
    if (!slot->Start(std::move(socket), id, kBufferSize, true))
        return;
    // The player count rises only after the slot has started, and the discovery answer reports it
    // from then on.
    const int count = ++m_nPlayerCount;
    if (m_pListener)
        m_pListener->SetPlayers(count);
    uint8_t frame[16];
    // The player-id frame is queued before the player infos, so the new client knows its own id
    // before it learns the others.
    WriteFrameHeader(frame, 16, GNSYS_PLAYER_ID, 0, id);
    WriteI32At(frame + 12, id);
    RouteMessage(frame);
    SendAllPlayerInfo(id);
}

void CNetManager::OnConnectionLost(NetPlayer& connection)
{
    const int32_t id = connection.GetId();
    {
        std::lock_guard<std::recursive_mutex> guard(m_userLock);
        // The account is logged out before the active check, so a connection lost twice still
        // leaves its account free.
        if (CUserAccount* account = FindUserById(id))
            account->Logout();
    }
    // An inactive connection has already been handled, so a second loss report does nothing more.
    if (!connection.IsActive())
        return;
    // The slot is freed before the stopping check, so OnAccept can reuse it even during shutdown.
    connection.MarkFree();
    if (m_bStopping.load())
        return;
    OnDeletePlayer(id);
    if (!m_pClient) {
        SendDeletePlayer(id);
        const int count = --m_nPlayerCount;
        // The count reported to discovery never falls below 0.
        if (m_pListener)
            m_pListener->SetPlayers(count < 0 ? 0 : count);
    }
    // A client that lost its host wakes whoever waits for its id.
    m_idKnown.notify_all();
    // On the host this also wakes any waiter, though only a client waits for its own id.
    OnOwnIdKnown();
}

// ---- the listener ----

CNetListener::~CNetListener()
{
    Stop();
}

bool CNetListener::Start(const std::string& name, int32_t value, int maxPlayers, uint32_t address, int tcpPort,
                         int udpPort)
{
    {
        std::lock_guard<std::mutex> guard(m_infoLock);
        // The info is written under m_infoLock because the discovery thread reads it through
        // Info(). A maxPlayers above 255 keeps only its low byte.
        m_info.strName = name.substr(0, 32);
        m_info.nValue = value;
        m_info.nPlayers = 0;
        m_info.nMaxPlayers = static_cast<uint8_t>(maxPlayers);
        m_info.uAddress = address;
    }
    if (!m_tcp.Open() || !m_tcp.SetReuseAddress(true) || !m_tcp.Bind(address, tcpPort) || !m_tcp.Listen(16) ||
        !m_tcp.SetNonBlocking(true)) {
        platform::DebugOutput("Listener: TCP " + platform::net::FormatAddress(address) + " port " +
                              std::to_string(tcpPort) + " failed, error " + std::to_string(m_tcp.LastError()));
        m_tcp.Close();
        return false;
    }
    // The port is read back from the socket, not taken from the argument.
    m_nTcpPort = m_tcp.LocalPort();
    m_stop.Reset();
    m_uFlags |= kAccepting;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    // A discovery port that cannot be bound only logs; hosting goes on without answering discovery
    // queries.
    if (m_udp.Open() && m_udp.Bind(address, udpPort)) {
        m_nUdpPort = m_udp.LocalPort();
        m_uFlags |= kDiscovering;
        m_discoveryThread = std::thread([this] { DiscoveryLoop(); });
    } else {
        platform::DebugOutput("Listener: discovery port " + std::to_string(udpPort) + " could not be bound");
        m_udp.Close();
    }
    return true;
}

void CNetListener::Stop()
{
    // The signal wakes both loops out of WaitAny; the sockets are closed only after the threads
    // are joined, so no loop waits on a closed handle.
    m_stop.Signal();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    if (m_discoveryThread.joinable())
        m_discoveryThread.join();
    m_tcp.Close();
    m_udp.Close();
}

void CNetListener::SetPlayers(int count)
{
    std::lock_guard<std::mutex> guard(m_infoLock);
    // A count above 255 keeps only its low byte.
    m_info.nPlayers = static_cast<uint8_t>(count);
}

NetSessionInfo CNetListener::Info() const
{
    std::lock_guard<std::mutex> guard(m_infoLock);
    return m_info;
}

void CNetListener::AcceptLoop()
{
    using platform::net::WaitItem;
    for (;;) {
        WaitItem items[2];
        items[0].nHandle = m_tcp.Handle();
        items[0].bRead = true;
        items[1].nHandle = m_stop.Handle();
        items[1].bRead = true;
        // A failed wait or the stop handle ends the loop; the stop check comes before any accept,
        // so a stop that arrives with pending connections still stops.
        if (platform::net::WaitAny(items, 2, -1) < 0 || items[1].bReadable)
            break;
        if (!items[0].bReadable)
            continue;
        // Every pending connection is accepted on one wakeup, until the socket reports it would
        // block or an error.
        for (;;) {
            platform::net::TcpSocket accepted;
            const platform::net::IoResult r = m_tcp.Accept(&accepted);
            if (r == platform::net::IoResult::WouldBlock)
                break;
            if (r != platform::net::IoResult::Done) {
                platform::DebugOutput("Listener: accept failed, error " + std::to_string(m_tcp.LastError()));
                break;
            }
            m_pOwner->OnAccept(std::move(accepted));
        }
    }
    m_uFlags &= ~kAccepting;
}

void CNetListener::DiscoveryLoop()
{
    using platform::net::WaitItem;
    for (;;) {
        WaitItem items[2];
        items[0].nHandle = m_udp.Handle();
        items[0].bRead = true;
        items[1].nHandle = m_stop.Handle();
        items[1].bRead = true;
        if (platform::net::WaitAny(items, 2, -1) < 0 || items[1].bReadable)
            break;
        if (!items[0].bReadable)
            continue;
        uint8_t query[4];
        platform::net::SocketAddress from;
        // A longer datagram is reported as cut (not as four bytes), so "TNMGx" gets no answer.
        const int got = m_udp.ReceiveFrom(query, sizeof query, &from);
        if (got == 4 && std::memcmp(query, "TNMG", 4) == 0) {
            const auto answer = Info().Encode();
            m_udp.SendTo(from, answer.data(), static_cast<int>(answer.size()));
        }
    }
    m_uFlags &= ~kDiscovering;
}
