// The game session over the transport: 24 player records, joins and leaves, the version check, clock
// synchronisation, text lines and status, file requests and blocks, and game messages with their chunks.
// Receive threads only check and queue; the window thread applies everything when it pops the queue.
#pragma once

#include "net/session/LineRate.h"
#include "net/session/MessageDeflater.h"
#include "net/session/SessionPackets.h"
#include "net/session/TextPacer.h"
#include "net/transport/NetManager.h"
#include "net/transport/NetMsgQueue.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr int kSessionMaxPlayers = 24;
constexpr int32_t kSendToAll = -2;

struct CSessionPlayer {
    static constexpr uint32_t kInUse = 0x1;
    static constexpr uint32_t kReplySent = 0x4;

    uint32_t m_uFlags = 0;
    uint32_t m_uRoleFlags = 0;
    int32_t m_nReserved = 0;
    int32_t m_nPlayerId = -1;
    std::string m_strName = "New Player"; // at most 32 characters
    // Which join this record holds (0: none): the session numbers every player it takes in, never twice, so a later
    // player on the same id is told from an earlier one.
    uint32_t m_uJoin = 0;

    // Free again: no flags, no roles, id -1, the default name.
    void Reset();
    bool InUse() const { return (m_uFlags & kInUse) != 0; }
};

// One packet queued for sending while the session has no connection (a test reads them).
struct COutboundPacket {
    int32_t nTo;
    std::vector<uint8_t> aBytes;
};

// What the session needs of the game object; without a message hook it works as if there were no game.
struct CSessionHooks {
    std::function<void(const std::string&, int32_t roleMask, int32_t kind, uint32_t colour, int32_t sender)>
        fnAddMessage;
    std::function<int32_t()> fnTimerBase;
    std::function<void(int32_t)> fnSetTimerBase;
    // Called while the version check waits, between its looks at the queue (a test drives its host here).
    std::function<void()> fnWhileWaiting;
};

// Clock synchronisation: ten offsets, applied at once the first time, after ten more samples the second time,
// then only when their average is 25 ms or more away.
class CClockSync {
public:
    void Clear();
    // One host clock sample against the timer's base; calls `rebase` when the timer is to be re-based.
    void OnSample(int32_t hostClock, int32_t base, const std::function<void(int32_t)>& rebase);
    int32_t Applied() const { return m_nApplied; }
    int32_t Since() const { return m_nSince; }

private:
    int32_t m_nApplied = 0;
    int32_t m_nSince = 0;
    std::array<int32_t, 10> m_anOffsets{};
};

// A player's allowance of text lines that the host relays and applies, set for people typing: a few lines a second
// with a small burst. A line over it is dropped; a player who keeps going over it is to be ended.
class CTextAllowance {
public:
    static constexpr uint64_t kLinesPerSecond = 4;
    static constexpr uint64_t kBurstLines = 8;
    // Dropped lines (one forgiven each second) beyond which the player is ended.
    static constexpr uint64_t kDroppedLimit = 32;
    enum class EVerdict { Take, Drop, End };

    EVerdict OnLine(uint32_t now);
    void Reset() { *this = CTextAllowance(); }

private:
    CLineRate m_rate{kLinesPerSecond, kBurstLines};
    uint64_t m_uDropped = 0; // thousandths of a line
};

// What one poll of the received queue may still take: entries, and milliseconds of the session's clock from its
// start.
struct CPollBudget {
    size_t nEntries = 0;
    uint32_t uStart = 0;
    uint32_t uMs = 0;
};

class CNetGameSession : public CNetManager {
public:
    static constexpr uint32_t kSessionStarted = 0x1;
    static constexpr uint32_t kRolesArrived = 0x2;
    static constexpr int kVersionWaitMs = 180000;
    // CheckVersion's results.
    static constexpr int kVersionSame = 21;
    static constexpr int kVersionRefused = 22;
    static constexpr int kVersionDiffers = 23;
    static constexpr int kVersionNoAnswer = 2;
    // A client's packets waiting in the host's received queue may take this many bytes; one more ends its
    // connection.
    static constexpr size_t kReceivedShareBytes = 1u << 20;
    // A dropped player's connection is closed once the drop is sent, or this long after at most.
    static constexpr uint32_t kDropGraceMs = 2000;
    // What a player is told of a line of theirs that does not reach the others (its opening words follow).
    static constexpr const char* kLineNotPassedOn = "Your line was not passed on, lines came faster than 4 a second: ";
    static constexpr const char* kLineNotSentWaiting = "Your line was not sent, too many lines were waiting to go: ";
    static constexpr const char* kLineNotSentLost = "Your line was not sent, the connection to the host is lost: ";

    explicit CNetGameSession(int maxPlayers = kSessionMaxPlayers, CNetConfig config = {});
    ~CNetGameSession() override;

    void SetHooks(CSessionHooks hooks) { m_hooks = std::move(hooks); }

    // Players.
    CSessionPlayer* FindPlayer(int32_t playerId);
    CSessionPlayer* GetLocalPlayer();
    CSessionPlayer& Slot(int index) { return m_aPlayers[static_cast<size_t>(index)]; }
    int SlotCount() const { return static_cast<int>(m_aPlayers.size()); }
    int32_t GetLocalPlayerId() const { return GetPlayerId(); }
    // A session without a connection acting as the host or as a client with this id (tests, tools).
    void SetLocalPlayerId(int32_t id);
    void SetHost(bool host) { m_bOfflineHost = host; }
    bool IsHost() const { return CNetManager::IsHost() || m_bOfflineHost; }
    uint32_t GetSessionFlags() const { return m_uSessionFlags; }
    void MarkStarted() { m_uSessionFlags |= kSessionStarted; }

    // Packets.
    // Frames a game message (ids 42 to 49, 51, 52 deflated and chunked) for the host, or from the host for all
    // (message 40 for the player its payload names). The caller applies it under authority.
    void SendGameMessage(uint16_t id, const void* payload, size_t length);
    void SendGameSignal(uint16_t id);
    // A line for everyone. A client's lines wait their turn to leave (CTextPacer): they reach the host within its
    // allowance whatever the link does; one that cannot go is told in the log.
    void SendTextMessage(const std::string& text, int32_t roleMask, int32_t kind, uint32_t colour);
    // A client's own lines still waiting to leave.
    size_t WaitingLines();
    void SendPlayerStatus(int32_t id, uint16_t status);
    void SendLocalPlayerStatus(uint16_t status);
    // Tells the host this player quits (once); true on the host itself. A client's lines not through by then do not
    // go: each is told.
    bool SendQuit();
    bool IsClosed() const { return !(m_uSessionFlags & kSessionStarted) && m_bQuitSent; }
    void SendJoinReply(int32_t playerId, bool refused, const std::string& version);
    // File blocks of kind 9, 11, ... 19 of a whole buffer to one player; nothing for another kind or no data.
    void SendFileBlocks(int32_t playerId, int16_t kind, const uint8_t* data, size_t size);
    bool SendScenarioNames(int32_t playerId, const std::string& scenario, bool noSavedGame,
                           const std::string& savedGame);
    void SendRequest(int16_t kind);
    void SendVersionRequest();

    // The oldest queued game packet (type 14), after applying every player, text, status and clock event
    // queued before it; false when none is left. One call takes at most what was queued when it began. With a
    // `budget`, no entry is taken once its entries are used up (each taken entry counts it down) or its time
    // has run, so a caller's loop ends in bounded time however fast packets come; the rest stays queued in order.
    // On the host, what a client sent is dropped once another connection has taken its id (but for the lines and
    // status passed on already); until the next call, what the host sends in answer to it reaches no later holder
    // of the sender's id.
    // The packets held back come first, in order.
    bool PopMessage(std::vector<uint8_t>& packet, CPollBudget* budget = nullptr);
    // As PopMessage, but passes over the packets held back: only what is queued.
    bool PopQueued(std::vector<uint8_t>& packet, CPollBudget* budget = nullptr);
    // Keeps the packet taken last for a later PopMessage, behind those held already, with its sender as it came: a
    // caller that may not apply it now (a message box is open) answers what it can and holds back the rest. A kept
    // packet whose sender's id another connection has taken meanwhile is dropped when its turn comes, and so are
    // those of a connection ended for its conduct.
    // With `most` packets held already, one from a connection makes room first: the connection whose packets take the
    // most of the hold is ended for its conduct and they go (this one too when it is theirs: false). What came from
    // no connection (the session's own leaves, a host's packets at a client) is kept whatever the count, and so is
    // one when no connection's packets are held.
    bool HoldBack(std::vector<uint8_t> packet, size_t most = SIZE_MAX);
    size_t HeldCount() const { return m_held.size(); }
    // Whether player `id` is the one it was when the packet taken last came in: false when that player has left and
    // another joined on the id since (a packet held back is applied after both). True when no player holds the id.
    bool NamesSamePlayer(int32_t id);
    // A budget of at most `entries` entries and `ms` milliseconds from now.
    CPollBudget PollBudget(size_t entries, uint32_t ms) const { return {entries, Now(), ms}; }
    // How many entries the received queue holds now (the main loop does not rest while some wait).
    size_t QueuedCount() { return m_received.Count() + m_held.size(); }
    // What a client's packets take in the received queue now (bytes).
    size_t QueuedBytesFrom(int32_t id) const;
    // As PopMessage, but waits up to `waitMs` for one to come.
    bool WaitMessage(std::vector<uint8_t>& packet, int waitMs);
    // 21 same version, 22 refused (the scenario runs), 23 another version (in `hostVersion`), 2 no answer in
    // 180 s or the host is gone. On the host 21 at once. "VersionLog.txt" is written in `logFolder`.
    int CheckVersion(const std::string& ownVersion, std::string& hostVersion, const std::string& logFolder = ".");

    // Leaving the game, on the window thread. A client's waiting lines go on leaving at their pace (so the host's
    // allowance takes them) until the host has passed each on; then the quit goes, and every connection closes once
    // what is queued for it is sent and read. Each wait lasts as long as the liveness rule keeps a silent peer
    // (LeaveBoundMs): lines that make no headway for that long are given up and told, and the close takes that long
    // at most.
    enum class ELeave { Staying, Lines, Closing, Left };
    static constexpr const char* kLineNotSentLeft = "Your line was not sent before you left: ";
    static constexpr const char* kLineUnsureLeft = "Your line may not have reached the others before you left: ";
    // Where a leave stands, for the window.
    struct CLeaveProgress {
        ELeave eState = ELeave::Staying;
        size_t nLines = 0;         // the player's lines not through yet
        int nPeers = 0;            // connections still open
        uint32_t uStillMs = 0;     // since the last headway (a line through, or the close begun)
        uint32_t uGivesUpInMs = 0; // until this wait is given up without headway
    };
    // How long a leave waits without headway: as long as a silent peer keeps its place.
    uint32_t LeaveBoundMs() const { return Liveness().uSilenceMs; }
    void BeginLeave();
    // One step: applies what came (lines, joins and leaves; game packets are dropped), sends the lines due, and moves
    // on once the lines are through or stalled, or once the connections have closed.
    ELeave StepLeave();
    // Leaves at once: lines not through are told and the quit goes; the connections close with the session.
    void LeaveNow();
    ELeave LeaveState() const { return m_eLeave; }
    // A client's own lines waiting to leave or on their way and not yet back from the host.
    size_t LinesNotThrough();
    // What the player was told of their lines that did not go, since the leave began.
    const std::vector<std::string>& LeaveNotices() const { return m_aLeaveNotices; }
    CLeaveProgress LeaveProgress();

    // Puts a received session packet through the same check and queue as one from the wire (tests, fuzzing).
    void PushInbound(const std::vector<uint8_t>& packet);
    // What was queued for sending while the session had no connection.
    std::vector<COutboundPacket> TakeOutbound();
    const CClockSync& ClockSync() const { return m_clockSync; }

protected:
    void OnDeletePlayer(int32_t id) override;
    bool OnAppData(const uint8_t* data, size_t length, int32_t fromId, bool passedOn) override;
    void OnPlayerId(int32_t id) override;
    void OnPlayerInfo(const std::string& name, int32_t id) override;
    void OnTimeSync(int32_t hostClock) override;
    void OnOwnIdKnown() override;
    void OnReceiveEnded(const CNetOrigin& origin, bool discard) override;
    // The host lets a player in (announces it) with its join reply, not at its join request.
    bool AdmitsOnJoin() const override { return false; }

private:
    // Window thread: on behalf of the sender of the packet being answered (m_answering).
    void SendPacket(int32_t to, const std::vector<uint8_t>& bytes);
    // Several packets for one target, queued together.
    void SendPackets(int32_t to, const std::vector<std::vector<uint8_t>>& packets);
    // Closes a dropped player's connection once the drop is sent.
    void EndDropped(int32_t id);
    // Sends the client's waiting lines that may go now; tells of those that cannot.
    void SendWaitingLines();
    // Tells the player of their lines still waiting or on their way that they did not go (or may not have).
    void GiveUpLines();
    // Tells the player of one of their lines in the log (and keeps the notice while leaving).
    void TellLine(const char* why, const std::vector<uint8_t>& packet);
    void CloseForLeave();
    // Tells a player whose line the host dropped (receive thread).
    void TellNotPassedOn(const CNetOrigin& to, const uint8_t* line, size_t length);
    // Whether what is answered now is for `id` and another connection has taken that id since the one that asked.
    bool AskerGone(int32_t id);
    void QueueEvent(uint16_t type, int32_t a, const std::string& text = {});
    // False when the packet could not be queued. `passedOn`: the host relays it, so it stays when its origin's
    // backlog is dropped.
    bool QueueCopy(const uint8_t* data, size_t length, const CNetOrigin& origin = {}, bool passedOn = false);
    void Unqueued(const CNetBuffer& buffer);
    // Applies one queued event on the window thread; true when `packet` is to go to the caller.
    bool ApplyQueued(std::vector<uint8_t>& packet);
    void ApplyPlayerId(int32_t id);
    void ApplyPlayerInfo(const std::string& name, int32_t id);
    void ApplyDeletePlayer(int32_t id, std::vector<uint8_t>& packet);
    void ApplyRoles(const uint8_t* data, size_t size);
    // A record taken in: in use, with its id, name and the next join number.
    void TakeIn(CSessionPlayer& record, int32_t id, const std::string& name);
    // Drops the held packets of connections ended for their conduct since the last look; with `taken` (or when there
    // were such), also those whose sender's id another connection has taken (PopMessage passes over them anyway).
    void DropDeadHeld(bool taken);
    // Ends the connection whose packets take the most of the hold and drops them; its holder, or none.
    CNetOrigin EndMostHeld();
    void AddLogLine(const std::string& text);
    CSessionPlayer* Record(int32_t id);

    std::vector<CSessionPlayer> m_aPlayers;
    uint32_t m_uSessionFlags = 0;
    bool m_bQuitSent = false;
    bool m_bOfflineHost = false;
    CClockSync m_clockSync;
    CNetMsgQueue m_received;
    CNetOrigin m_answering;            // the sender of the packet the window thread took last (host)
    bool m_bAnsweringPassedOn = false; // that packet was passed on to the others when it came
    // Packets held back (window thread): each with its sender, whether it was passed on, and the last join number
    // given when it came in.
    struct CHeldPacket {
        CNetOrigin origin;
        bool bPassedOn = false;
        uint32_t uJoins = 0;
        std::vector<uint8_t> aBytes;
    };
    std::deque<CHeldPacket> m_held;
    static constexpr uint32_t kJoinsNow = UINT32_MAX;
    uint32_t m_uJoins = 0;                  // the last join number given (window thread)
    uint32_t m_uAnsweringJoins = kJoinsNow; // the last join number given when the packet taken last came in
    // Connections ended for their conduct whose held packets are still to go (receive threads add, the window thread
    // takes).
    std::mutex m_endedLock;
    std::vector<CNetOrigin> m_aEnded;
    CMessageDeflater m_deflater; // window thread
    std::vector<std::vector<uint8_t>> m_aChunks;
    // Per connection id: its packets' bytes in the received queue (host), and a drop sent (window thread).
    std::vector<std::atomic<size_t>> m_anQueuedFrom;
    // Per connection id: its text allowance (its receive thread alone).
    std::vector<CTextAllowance> m_aTextAllowance;
    std::vector<bool> m_abDropSent;
    CSessionHooks m_hooks;
    std::mutex m_textLock; // the pacer
    CTextPacer m_textPacer;
    std::mutex m_outboundLock;
    std::vector<COutboundPacket> m_aOutbound;
    // Leaving (window thread).
    ELeave m_eLeave = ELeave::Staying;
    size_t m_nLeaveLeft = 0;    // lines not through at the last headway
    uint32_t m_uLeaveMoved = 0; // when a line last came back (or the leave began, or its close)
    std::vector<std::string> m_aLeaveNotices;
};

// The host's set-up record: its address, its player's name, the player count and whether accounts are needed.
struct CHostSettings {
    std::string strAddress; // the dotted own address (at most 79 characters)
    std::string strPlayerName = "Host Player";
    int32_t nMaxPlayers = kSessionMaxPlayers;
    int32_t nAccountsRequired = 0;

    // The own address (the configured bind address, else the machine's), "Host Player", 24, no accounts.
    void SetDefaults(const CNetConfig& config);
    // False without an address; an empty name becomes "H:" and the address.
    bool Validate();
    // Starts hosting into `session` (made when there is none); false, with no session left, on failure.
    bool StartHost(std::unique_ptr<CNetGameSession>& session, const CNetConfig& config, int32_t sessionValue);
    // Command 5: stops hosting when connected, else starts it. Always 0.
    int HandleCommand(int command, std::unique_ptr<CNetGameSession>& session, const CNetConfig& config,
                      int32_t sessionValue);
};

// The inbound form of one game-message packet (type 14, kind 3).
std::vector<uint8_t> MakeGamePacket(int32_t sender, uint16_t id, uint16_t chunk, const void* payload, size_t length);
