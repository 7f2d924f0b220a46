// Fuzzes the transport's connections end to end over loopback. An input is a script of steps: raw peers connect to a
// real host session and send it bytes split anywhere, or close; real client sessions join the host or a raw host
// that the script speaks for; the sessions poll, send lines, game messages and requests, drop players and leave; the
// clock moves past the liveness and join deadlines. After each step the script waits, on what the connection threads
// say they have done, until they have handled everything the step caused, so an input runs the same way each time.
// Every wait is bounded, and each input ends with every session destroyed and every thread joined.
#include "ConnectionFuzz.h"
#include "net/session/NetGameSession.h"
#include "net/transport/NetPlayer.h"
#include "platform/net/Socket.h"
#include "platform/net/Tcp.h"
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

using namespace connfuzz;
using platform::net::IoResult;
using platform::net::TcpSocket;

constexpr uint8_t kLoopbackBytes[4] = {127, 0, 0, 1};
constexpr size_t kPeers = 5; // more than a host has slots for
constexpr size_t kClients = 2;
constexpr int kMostSteps = 160;
constexpr uint32_t kClockStart = 1000;
constexpr const char* kVersion = "1.503";
// The version check's log cannot be opened there: nothing is written.
constexpr const char* kNoLogFolder = "/dev/null/none";
// Clock steps around the deadlines (ping 5 s, join 10 s, frame grace, admission and silence 30 s, leave, version).
constexpr uint32_t kClockSteps[] = {1, 50, 500, 1000, 2000, 2600, 4999, 5001, 7600, 9999, 10001, 29999, 30001, 180001};

// A raw peer of the host, driven by the script.
struct Peer {
    TcpSocket socket;
    bool bOpen = false;
    uint64_t uSent = 0;         // what the host's connection is to have handled
    NetPlayer* pHost = nullptr; // the host's connection for it, while its slot is not taken again
};

// A real client session, joined to the host or to a raw host that the script speaks for.
struct Client {
    std::unique_ptr<CNetGameSession> session;
    bool bToHost = false;
    NetPlayer* pHost = nullptr; // its connection on the host
    TcpSocket fake;             // the raw host
    bool bFakeOpen = false;
    uint64_t uFakeSent = 0;
};

// What a settled connection must show.
enum class ERule {
    Fed,     // has handled every byte sent to it (`uExpect`), or has ended
    MustEnd, // its peer is gone: it ends
    Paired,  // a real client's connection and the host's for it: nothing in flight either way, or both ended
};

struct Watch {
    const NetPlayer* pConnection;
    ERule eRule;
    uint64_t uExpect = 0;
    size_t nPartner = 0; // Paired: the index of the other end
};

class Run {
public:
    // The script's first byte sets up the host: whether it requires accounts, and its slots (one to three clients).
    explicit Run(Script& script) : m_script(script)
    {
        const uint8_t setup = m_script.U8();
        StartHost((setup & 1) != 0, 2 + (setup >> 1) % 3);
    }
    ~Run()
    {
        for (Client& client : m_clients)
            client.session.reset();
        m_host.reset();
    }

    // Runs the steps, each settled before the next but for those the script runs together (their threads meet).
    void Play()
    {
        bool moved = false;
        for (int step = 0; step < kMostSteps && !m_script.Done(); ++step) {
            moved = Step() || moved;
            if (m_nTogether > 0) {
                --m_nTogether;
                continue;
            }
            Settle(moved);
            Check();
            moved = false;
        }
    }

private:
    CNetConfig Config(int port)
    {
        CNetConfig config;
        config.nTcpPort = port;
        config.nUdpPort = 0;
        config.uBindAddress = kLoopback;
        config.fnObserve = [this] { m_observer.Notify(); };
        return config;
    }

    CSessionHooks Hooks()
    {
        CSessionHooks hooks;
        hooks.fnAddMessage = [](const std::string& text, int32_t, int32_t, uint32_t, int32_t) {
            if (text.size() > 2 * kTextMax)
                Fail("a log line longer than any line or notice");
        };
        hooks.fnTimerBase = [this] { return m_nTimerBase; };
        hooks.fnSetTimerBase = [this](int32_t base) { m_nTimerBase = base; };
        hooks.fnWhileWaiting = [this] {
            if (m_fnWhileWaiting)
                m_fnWhileWaiting();
        };
        return hooks;
    }

    void StartHost(bool accounts, int players)
    {
        m_host = std::make_unique<CNetGameSession>(players, Config(0));
        m_host->SetHooks(Hooks());
        if (accounts && !LoadUsers(*m_host))
            Fail("the user list could not be written or read");
        if (!m_host->StartHost("127.0.0.1", "Host Player", 0, accounts))
            m_host.reset();
    }

    // ---- the steps ----

    // One step of the script; true when it moved the clock.
    bool Step()
    {
        // The host's poll first: a run of zeros in an input polls instead of starting threads.
        enum : uint8_t {
            kHostPoll,
            kPeerBytes,
            kPeerFrame,
            kPeerRepeat,
            kPeerClose,
            kPeerConnect,
            kHostLine,
            kHostGame,
            kHostDrop,
            kHostStatus,
            kHostLeave,
            kHostEnd,
            kClientStart,
            kFakeBytes,
            kFakeFrame,
            kFakeClose,
            kClientPoll,
            kClientLine,
            kClientGame,
            kClientRequest,
            kClientLeave,
            kClientEnd,
            kClientVersion,
            kClock,
            kTogether,
            kDiscovery,
            kStepKinds
        };
        switch (m_script.U8() % kStepKinds) {
        case kPeerConnect:
            ConnectPeer();
            break;
        case kPeerBytes: {
            Peer& peer = m_peers[m_script.U8() % kPeers];
            SendPeer(peer, m_script.Take(m_script.Length()));
            break;
        }
        case kPeerFrame: {
            Peer& peer = m_peers[m_script.U8() % kPeers];
            SendPeer(peer, ScriptFrame(m_script));
            break;
        }
        case kPeerRepeat: {
            Peer& peer = m_peers[m_script.U8() % kPeers];
            const size_t times = m_script.U16() % 2048 + 1;
            const Bytes frame = ScriptFrame(m_script);
            Bytes bytes;
            for (size_t i = 0; i < times; ++i)
                bytes.insert(bytes.end(), frame.begin(), frame.end());
            SendPeer(peer, bytes);
            break;
        }
        case kPeerClose: {
            Peer& peer = m_peers[m_script.U8() % kPeers];
            Drain(peer.socket);
            peer.socket.Close();
            peer.bOpen = false;
            break;
        }
        case kHostPoll:
            PollHost(m_script.U8());
            break;
        case kHostLine:
            if (m_host)
                m_host->SendTextMessage(m_script.Text(), -1, m_script.U8() % 4, m_script.U8());
            break;
        case kHostGame:
            if (m_host)
                SendGame(*m_host);
            break;
        case kHostDrop:
            if (m_host) {
                uint8_t payload[8] = {};
                WriteI32At(payload, m_script.U8() % 6);
                WriteI32At(payload + 4, m_script.U8());
                m_host->SendGameMessage(40, payload, sizeof payload);
            }
            break;
        case kHostStatus:
            if (m_host)
                m_host->SendPlayerStatus(static_cast<int8_t>(m_script.U8()), m_script.U8());
            break;
        case kHostLeave:
            if (m_host)
                Leave(*m_host);
            break;
        case kHostEnd:
            EndHost();
            break;
        case kClientStart:
            StartClient(m_clients[m_script.U8() % kClients]);
            break;
        case kFakeBytes: {
            Client& client = m_clients[m_script.U8() % kClients];
            SendFake(client, m_script.Take(m_script.Length()));
            break;
        }
        case kFakeFrame: {
            Client& client = m_clients[m_script.U8() % kClients];
            SendFake(client, ScriptFrame(m_script));
            break;
        }
        case kFakeClose: {
            Client& client = m_clients[m_script.U8() % kClients];
            Drain(client.fake);
            client.fake.Close();
            client.bFakeOpen = false;
            break;
        }
        case kClientPoll: {
            Client& client = m_clients[m_script.U8() % kClients];
            if (client.session)
                Poll(*client.session, m_script.U8(), false);
            break;
        }
        case kClientLine: {
            Client& client = m_clients[m_script.U8() % kClients];
            const size_t times = m_script.U8() % 80 + 1;
            const std::string text = m_script.Text();
            for (size_t i = 0; client.session && i < times; ++i)
                client.session->SendTextMessage(text, -1, 0, 0);
            break;
        }
        case kClientGame: {
            Client& client = m_clients[m_script.U8() % kClients];
            if (client.session)
                SendGame(*client.session);
            break;
        }
        case kClientRequest:
            Request(m_clients[m_script.U8() % kClients]);
            break;
        case kClientLeave: {
            Client& client = m_clients[m_script.U8() % kClients];
            if (client.session)
                Leave(*client.session);
            break;
        }
        case kClientEnd:
            EndClient(m_clients[m_script.U8() % kClients]);
            break;
        case kClientVersion:
            return CheckVersion(m_clients[m_script.U8() % kClients]);
        case kClock: {
            const uint8_t pick = m_script.U8();
            constexpr size_t kSteps = sizeof kClockSteps / sizeof kClockSteps[0];
            Advance(pick < kSteps ? kClockSteps[pick] : pick * 97u);
            return true;
        }
        case kTogether:
            m_nTogether = m_script.U8() % 8;
            break;
        case kDiscovery:
            Discover(m_script.Take(m_script.U8() % 8));
            break;
        }
        return false;
    }

    // A datagram to the host's discovery port; the query "TNMG" gets the session's description.
    void Discover(const Bytes& query)
    {
        if (!m_host || (!m_discovery.IsOpen() && !(m_discovery.Open() && m_discovery.Bind(kLoopback, 0))))
            return;
        const platform::net::SocketAddress host{kLoopback, static_cast<uint16_t>(m_host->GetUdpPort())};
        if (m_discovery.SendTo(host, query.data(), static_cast<int>(query.size())) != static_cast<int>(query.size()) ||
            query != Bytes{'T', 'N', 'M', 'G'})
            return;
        // Answers to earlier queries may wait before this one's: the last one tells.
        uint8_t answer[64];
        int got = -1;
        while (m_discovery.WaitReadable(got < 0 ? kWaitMs * 1000 : 0) == platform::net::WaitResult::Ready)
            got = m_discovery.ReceiveFrom(answer, sizeof answer);
        NetSessionInfo info;
        if (got >= 0 && (!NetSessionInfo::Decode(answer, static_cast<size_t>(got), info) ||
                         info.nMaxPlayers != m_host->GetTableSize() || info.uAddress != kLoopback))
            Fail("the discovery answer is not the host's description");
    }

    // A new raw peer; it learns its id from the host, or sees the host close it (no slot).
    void ConnectPeer()
    {
        if (!m_host)
            return;
        for (Peer& peer : m_peers) {
            if (peer.bOpen)
                continue;
            // The peer's last connection on the host may still be ending (steps run together): it is watched on.
            if (peer.pHost)
                m_orphans.push_back(peer.pHost);
            peer = Peer();
            if (!peer.socket.Open() || !peer.socket.Connect(kLoopback, m_host->GetTcpPort(), kWaitMs))
                return;
            peer.bOpen = true;
            const int32_t id = ReadPlayerId(peer.socket);
            if (id != -1)
                TakeSlot(m_host->FindConnection(id), peer.pHost);
            return;
        }
    }

    // A connection that started on a host slot: whoever held the slot before has ended and lets it go.
    void TakeSlot(NetPlayer* connection, NetPlayer*& holder)
    {
        for (Peer& peer : m_peers)
            if (peer.pHost == connection)
                peer.pHost = nullptr;
        for (Client& client : m_clients)
            if (client.pHost == connection)
                client.pHost = nullptr;
        std::erase(m_orphans, connection);
        holder = connection;
    }

    void SendPeer(Peer& peer, const Bytes& bytes)
    {
        if (peer.bOpen)
            peer.uSent += SendAll(peer.socket, bytes);
    }

    void SendFake(Client& client, const Bytes& bytes)
    {
        if (client.session && client.bFakeOpen)
            client.uFakeSent += SendAll(client.fake, bytes);
    }

    // A client session, to the host or to a raw host of its own.
    void StartClient(Client& client)
    {
        if (client.session)
            return;
        const bool toHost = (m_script.U8() & 1) && m_host;
        const std::string name = m_script.Text(40);
        client = Client();
        client.bToHost = toHost;
        TcpSocket listener;
        int port = 0;
        if (toHost) {
            port = m_host->GetTcpPort();
        } else {
            if (!listener.Open() || !listener.Bind(kLoopback, 0) || !listener.Listen(1) ||
                !listener.SetNonBlocking(true))
                return;
            port = listener.LocalPort();
        }
        client.session = std::make_unique<CNetGameSession>(kSessionMaxPlayers, Config(port));
        client.session->SetHooks(Hooks());
        if (!client.session->Connect(name, kLoopbackBytes))
            return;
        if (!toHost) {
            for (int tries = 0; tries < 40 && !client.fake.IsOpen(); ++tries) {
                if (listener.Accept(&client.fake) != IoResult::Done)
                    WaitSocket(listener, false);
            }
            client.bFakeOpen = client.fake.IsOpen();
            return;
        }
        // The host's first frame names the client's slot, unless the host has none and closes it.
        const NetPlayer* connection = client.session->GetClientConnection();
        m_observer.WaitFor([&] {
            const CNetProgress p = connection->Progress();
            return client.session->GetPlayerId() != -1 || p.bStopping || p.nThreadsLeft == 0;
        });
        const int32_t id = client.session->GetPlayerId();
        if (id != -1)
            TakeSlot(m_host->FindConnection(id), client.pHost);
    }

    void EndClient(Client& client)
    {
        if (client.pHost)
            m_orphans.push_back(client.pHost);
        client.session.reset();
        client = Client();
    }

    void EndHost()
    {
        m_host.reset();
        for (Peer& peer : m_peers)
            peer.pHost = nullptr;
        for (Client& client : m_clients)
            client.pHost = nullptr;
        m_orphans.clear();
    }

    // The window thread's poll: applies what came; the host answers requests as the game does.
    void Poll(CNetGameSession& session, uint8_t how, bool answer)
    {
        CPollBudget budget = session.PollBudget(how >> 2, 20);
        std::vector<uint8_t> packet;
        while (session.PopMessage(packet, how & 2 ? &budget : nullptr)) {
            if (packet.size() != kGamePacketSize || packet[0] != kTypeGame)
                Fail("a poll gave something other than a whole game packet");
            if (answer)
                Answer(packet, (how & 1) != 0);
        }
    }

    void PollHost(uint8_t how)
    {
        if (m_host)
            Poll(*m_host, how, true);
    }

    void Answer(const std::vector<uint8_t>& packet, bool refuse)
    {
        static const std::vector<uint8_t> file(1100, 0x5A);
        const int kind = ReadU16At(packet.data() + 2);
        const int32_t sender = ReadI32At(packet.data() + 4);
        if (kind == kPacketVersionRequest) {
            m_host->SendJoinReply(sender, refuse, kVersion);
        } else if (kind == kPacketNamesRequest) {
            m_host->SendScenarioNames(sender, "Scenario", true, "");
        } else if (kind >= kPacketScenarioRequest && kind <= kPacketFileLast && kind % 2 == 0) {
            m_host->SendFileBlocks(sender, static_cast<int16_t>(kind - 1), file.data(), file.size());
        } else if (kind == kPacketGame && ReadU16At(packet.data() + 10) == 0) {
            // The authority posts a whole message again for everyone.
            const uint16_t id = ReadU16At(packet.data() + 8);
            const size_t length = std::min<size_t>(ReadU16At(packet.data() + 12), kMaxPayload);
            if (!(id >= 42 && id <= 52 && id != 50))
                m_host->SendGameMessage(id, packet.data() + kGameHeader, length);
        }
    }

    void SendGame(CNetGameSession& session)
    {
        const uint16_t id = static_cast<uint16_t>(30 + m_script.U8() % 38);
        const Bytes payload = m_script.Take(m_script.Length());
        session.SendGameMessage(id, payload.data(), payload.size());
    }

    void Leave(CNetGameSession& session)
    {
        switch (m_script.U8() % 3) {
        case 0:
            session.BeginLeave();
            break;
        case 1:
            session.StepLeave();
            break;
        default:
            session.LeaveNow();
            break;
        }
    }

    void Request(Client& client)
    {
        if (!client.session)
            return;
        CNetGameSession& session = *client.session;
        switch (m_script.U8() % 6) {
        case 0:
            session.SendVersionRequest();
            break;
        case 1:
            session.SendRequest(static_cast<int16_t>(m_script.U8() % 24));
            break;
        case 2: {
            const std::string name = m_script.Text(40);
            // Asked only when it cannot wait: the own id is known or the connection is gone.
            if (session.GetPlayerId() != -1 || !session.IsClientConnectionUp())
                session.SendJoinRequest(name, "zrplayer");
            break;
        }
        case 3:
            session.SendLocalPlayerStatus(m_script.U8());
            break;
        case 4:
            session.SendQuit();
            break;
        default:
            session.SendGameSignal(static_cast<uint16_t>(30 + m_script.U8() % 38));
            break;
        }
    }

    // The version check, with the host answering once it has the request; the clock then runs out the wait. A
    // status packet pushed at each look wakes the wait at once. True when the clock moved.
    bool CheckVersion(Client& client)
    {
        if (!client.session)
            return false;
        CNetGameSession& session = *client.session;
        bool looked = false, moved = false;
        m_fnWhileWaiting = [&] {
            if (!looked) {
                looked = true;
                if (client.bToHost && m_host) {
                    Settle(false);
                    PollHost(0);
                    Settle(false);
                }
            } else if (session.QueuedCount() == 0) {
                Advance(CNetGameSession::kVersionWaitMs + 1);
                moved = true;
            } else {
                return;
            }
            session.PushInbound(BuildStatusPacket(0, 0));
        };
        std::string hostVersion;
        const int result = session.CheckVersion(kVersion, hostVersion, kNoLogFolder);
        m_fnWhileWaiting = nullptr;
        if (result == CNetGameSession::kVersionSame && hostVersion != kVersion)
            Fail("the version check found the same version in another text");
        return moved;
    }

    // Moves the clock and wakes every connection's threads to look at it.
    void Advance(uint32_t ms)
    {
        m_clock.Advance(ms);
        if (m_host)
            m_host->NudgeConnections();
        for (Client& client : m_clients)
            if (client.session)
                client.session->NudgeConnections();
    }

    // ---- waiting ----

    std::vector<Watch> Watches() const
    {
        std::vector<Watch> watches;
        for (const Peer& peer : m_peers)
            if (peer.pHost)
                watches.push_back({peer.pHost, peer.bOpen ? ERule::Fed : ERule::MustEnd, peer.uSent});
        for (const Client& client : m_clients) {
            const NetPlayer* connection = client.session ? client.session->GetClientConnection() : nullptr;
            if (!connection)
                continue;
            if (!client.bToHost) {
                watches.push_back({connection, client.bFakeOpen ? ERule::Fed : ERule::MustEnd, client.uFakeSent});
            } else if (!client.pHost) {
                watches.push_back({connection, ERule::MustEnd});
            } else {
                watches.push_back({connection, ERule::Paired, 0, watches.size() + 1});
                watches.push_back({client.pHost, ERule::Paired, 0, watches.size() - 1});
            }
        }
        for (const NetPlayer* orphan : m_orphans)
            watches.push_back({orphan, ERule::MustEnd});
        return watches;
    }

    static std::vector<CNetProgress> Look(const std::vector<Watch>& watches)
    {
        std::vector<CNetProgress> look;
        for (const Watch& watch : watches)
            look.push_back(watch.pConnection->Progress());
        return look;
    }

    bool Settled(const std::vector<Watch>& watches, bool moved)
    {
        for (Peer& peer : m_peers)
            Drain(peer.socket);
        for (Client& client : m_clients)
            Drain(client.fake);
        // Two looks that agree: nothing moved between them, so what they show held at one time.
        const std::vector<CNetProgress> first = Look(watches);
        const std::vector<CNetProgress> look = Look(watches);
        if (first != look)
            return false;
        const uint32_t now = m_clock.Now();
        for (size_t i = 0; i < watches.size(); ++i) {
            const CNetProgress& p = look[i];
            if (p.nThreadsLeft == 0)
                continue;
            if (p.bStopping || watches[i].eRule == ERule::MustEnd)
                return false;
            if (moved && (p.uReceiverAt != now || p.uSenderAt != now))
                return false;
            if (watches[i].eRule == ERule::Fed && p.uRead != watches[i].uExpect)
                return false;
            if (watches[i].eRule == ERule::Paired) {
                const CNetProgress& other = look[watches[i].nPartner];
                // An end on either side reaches the other.
                if (other.nThreadsLeft == 0 || p.bEnding || other.bEnding)
                    return false;
                if (p.uQueued != p.uSent || p.uSent != other.uRead)
                    return false;
            }
        }
        return true;
    }

    // Waits until the connections have handled everything the step caused; after the clock moved, until each has
    // looked at it.
    void Settle(bool moved)
    {
        const std::vector<Watch> watches = Watches();
        if (!m_observer.WaitFor([&] { return Settled(watches, moved); }))
            NotSettled(watches);
    }

    // A connection that has not handled what it was sent, not ended when its peer went, or not looked at the clock
    // within the bound is stuck: the input is reported with what each connection shows.
    [[noreturn]] void NotSettled(const std::vector<Watch>& watches) const
    {
        const std::vector<CNetProgress> look = Look(watches);
        std::fprintf(stderr, "connections not settled at %u ms:\n", m_clock.Now());
        for (size_t i = 0; i < watches.size(); ++i) {
            const CNetProgress& p = look[i];
            std::fprintf(stderr,
                         "  rule %d expect %llu: read %llu queued %llu sent %llu, looked %u/%u, threads %d%s%s\n",
                         static_cast<int>(watches[i].eRule), static_cast<unsigned long long>(watches[i].uExpect),
                         static_cast<unsigned long long>(p.uRead), static_cast<unsigned long long>(p.uQueued),
                         static_cast<unsigned long long>(p.uSent), p.uReceiverAt, p.uSenderAt, p.nThreadsLeft,
                         p.bStopping ? ", stopping" : "", p.bEnding ? ", ending" : "");
        }
        std::abort();
    }

    // What must hold once the connections are settled.
    void Check()
    {
        std::vector<CNetGameSession*> sessions;
        if (m_host)
            sessions.push_back(m_host.get());
        for (Client& client : m_clients)
            if (client.session)
                sessions.push_back(client.session.get());
        for (CNetGameSession* session : sessions) {
            for (int i = 0; i < session->SlotCount(); ++i) {
                const CSessionPlayer& player = session->Slot(i);
                if (player.m_strName.size() > kNameField || (player.InUse() && player.m_nPlayerId != i))
                    Fail("a player record holds a name over 32 characters or another player's id");
            }
        }
        // Every connection the host started and has not lost counts as a player.
        if (m_host && m_host->LeaveState() == CNetGameSession::ELeave::Staying) {
            int live = 0;
            for (const Watch& watch : Watches())
                live += watch.pConnection->Progress().nThreadsLeft > 0 && IsHostSide(watch.pConnection);
            if (m_host->GetPlayerCount() != live)
                Fail("the host's player count differs from its live connections");
        }
    }

    bool IsHostSide(const NetPlayer* connection) const
    {
        for (int32_t id = 1; id < m_host->GetTableSize(); ++id)
            if (m_host->FindConnection(id) == connection)
                return true;
        return false;
    }

    Script& m_script;
    platform::ManualClock m_clock{kClockStart}; // outlives every session
    Observer m_observer;
    int32_t m_nTimerBase = 0;
    std::function<void()> m_fnWhileWaiting;
    int m_nTogether = 0; // steps still to run before the next settle
    platform::net::UdpSocket m_discovery;
    std::unique_ptr<CNetGameSession> m_host;
    std::array<Peer, kPeers> m_peers;
    std::array<Client, kClients> m_clients;
    std::vector<NetPlayer*> m_orphans; // host connections whose client session went: each ends
};

} // namespace

// A connection thread needs little stack (the game gives each 64 KiB). Small stacks stay in the thread library's cache
// from one input to the next instead of being mapped anew for every thread, which costs more than the input itself.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 512 * 1024);
    pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::SetMessageEcho(false);
    Script script(data, size);
    {
        Run run(script);
        run.Play();
    }
    // The debug lines are kept in a global record: an input leaves nothing behind.
    platform::ClearRecordedMessages();
    return 0;
}
