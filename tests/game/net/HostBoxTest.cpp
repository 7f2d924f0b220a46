// The whole game program hosting while its box about the missing score list is open, on SDL's dummy video driver: a
// client joins meanwhile, is not dropped however long the box stays, and plays on with the host once it is answered;
// a player who leaves while another takes its id, and players who flood the host, leave the door open and the
// newcomer listed; a stop signal while the box is open ends the program.
#include "game/app/Entry.h"
#include "game/app/GameMessages.h"
#include "game/screens/lobby/MPlayIF.h"
#include "net/session/SessionFixture.h"
#include "platform/system/StopSignals.h"
#include "tests/game/net/DummyVideo.h"
#include "tests/game/net/NetGameFixture.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>

namespace {

using namespace netgame;
using nettest::Bytes;

constexpr const char* kScoreBoxTitle = "Failed to open file";

// A player's roles, Command and Ready, as it sends them (a game packet the box holds back).
Bytes RolesFrame(int32_t id)
{
    uint8_t roles[8];
    WriteI32At(roles, id);
    WriteI32At(roles + 4, static_cast<int32_t>(RoleIF::kTopRole | RoleIF::kReady));
    return nettest::Frame(GNSYS_APP_DATA, 0, MakeGamePacket(id, kGmPlayerRoles, 0, roles, sizeof roles));
}

Bytes Repeated(const Bytes& frame, size_t count)
{
    Bytes out;
    out.reserve(frame.size() * count);
    for (size_t i = 0; i < count; ++i)
        out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

void Push(uint32_t type, int32_t key = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// A box that waits as a modal one does, until the test answers it or a stop closes it; each turn of its loop serves
// the program (as the real box does) and then runs the test's step.
struct CModalBox : platform::IMessageBoxBackend {
    std::function<void(const platform::MessageRecord&)> fnTurn;
    bool bAnswered = false;
    std::vector<std::string> aTitles;
    int nClosedByStop = 0;
    void Show(const platform::MessageRecord& message) override
    {
        aTitles.push_back(message.title);
        bAnswered = false;
        while (!bAnswered) {
            if (!platform::ServeOpenMessageBox()) {
                ++nClosedByStop;
                return;
            }
            if (fnTurn)
                fnTurn(message);
        }
    }
};

class HostBoxTest : public NetGameFixture {
protected:
    void SetUp() override
    {
        NetGameFixture::SetUp();
        m_dir = demo_game::CDemoGame::CopyDemoData();
        fs::remove(m_dir / "Millbrook Scores.csv");
        std::ofstream ini(m_dir / "ZR.ini", std::ios::binary);
        ini << "Name: Hal\nWindowed 1\nAStarLog 0\nSound 0\nIncidentOrders 0\nHost \nSkipSplash 1\n";
        platform::SetMessageBoxBackend(&m_box);
    }
    void TearDown() override
    {
        platform::SetMessageBoxBackend(nullptr);
        NetGameFixture::TearDown();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // The host's program: the lobby's quick host (F4) once the lobby shows; `idle` after each idle tick.
    CEntryOptions HostOptions(const std::function<void(CGame&)>& idle)
    {
        CEntryOptions options;
        options.game.strBaseFolder = m_dir.string();
        options.game.fnExit = [](int) {};
        options.game.fnPlaySound = [](int, float) {};
        options.game.nTcpPort = 0;
        options.game.nUdpPort = 0;
        options.game.strBindAddress = "127.0.0.1";
        options.bInstallMessageBoxBackend = false;
        options.fnWait = [this](platform::EventPump&, uint32_t ms) { m_clock->Advance(ms); };
        options.fnIdle = [this, idle](CGame& game, platform::EventPump&, long ticks) {
            ASSERT_LT(ticks, 400000) << "the program did not end";
            if (!m_bHostPressed && (game.m_uMode & kModeLobby) && game.m_pLobby && game.m_pLobby->m_bShown) {
                m_bHostPressed = true;
                Push(SDL_KEYDOWN, SDLK_F4);
            }
            idle(game);
        };
        return options;
    }
    // The client's tick and the host's service while the box is open, the clock moved 20 ms first only when both
    // sides' connections wait for it alone (and woken to look at it): true when it moved.
    bool StepWithBoxOpen(CGame& host, Player& client)
    {
        CNetGameSession* a = host.m_pSession.get();
        CNetGameSession* b = client.game->m_pSession.get();
        const bool move = a && b && nettest::WaitsForTheClock(*a) && nettest::WaitsForTheClock(*b);
        if (move)
            m_clock->Advance(20);
        client.G().Tick();
        g_pGame = &host;
        if (move) {
            a->NudgeConnections();
            b->NudgeConnections();
        }
        return move;
    }
    // A client that joins by the quick start while the host's box stays open: each of its waits turns the box once,
    // the clock moved 5 ms.
    Player& JoinWhileBoxOpen(CGame& host, const std::string& name)
    {
        Player& client = NewPlayer(host.m_pSession->GetTcpPort());
        client.G().m_pLobby->m_strPlayerName = name;
        client.G().m_fnWhileWaiting = [this, &host, &client] {
            g_pGame = &host;
            m_clock->Advance(5);
            platform::ServeOpenMessageBox();
            g_pGame = client.game.get();
        };
        client.G().OnKeyDown(kF6, 3);
        client.G().m_fnWhileWaiting = nullptr;
        g_pGame = &host;
        return client;
    }
    static bool Joined(Player& p)
    {
        return p.game && p.game->m_pSession && (p.game->m_uMode & kModeBriefing) && !(p.game->m_uMode & kModeLobby);
    }
    // Turns the host's box, the clients ticking between, until `done` (bounded).
    bool ServeBoxUntil(CGame& host, const std::vector<Player*>& clients, const std::function<bool()>& done)
    {
        return nettest::WaitUntil(
            [&] {
                for (Player* client : clients)
                    if (client->game)
                        client->G().Tick();
                g_pGame = &host;
                platform::ServeOpenMessageBox();
                return done();
            },
            30000);
    }

    fs::path m_dir;
    CModalBox m_box;
    bool m_bHostPressed = false;
};

TEST_F(HostBoxTest, AClientJoinsWhileTheHostsBoxIsOpenAndIsNotDropped)
{
    Player* client = nullptr;
    bool joined = false, stayed = false, quitPushed = false, goOn = false;
    int32_t clientId = -1;
    m_box.fnTurn = [&](const platform::MessageRecord& message) {
        if (message.title != kScoreBoxTitle) {
            m_box.bAnswered = true;
            return;
        }
        // One turn does it all: the box is answered when the turn ends, however it ends.
        m_box.bAnswered = true;
        CGame& host = *g_pGame;
        ASSERT_TRUE(host.m_pSession && host.m_pSession->IsHost());
        client = &NewPlayer(host.m_pSession->GetTcpPort());
        client->G().m_pLobby->m_strPlayerName = "Ann";
        // The client's join waits inside its call; the host's box loop turns meanwhile.
        client->G().m_fnWhileWaiting = [&] {
            g_pGame = &host;
            m_clock->Advance(5);
            platform::ServeOpenMessageBox();
            g_pGame = client->game.get();
        };
        client->G().OnKeyDown(kF6, 3);
        client->G().m_fnWhileWaiting = nullptr;
        g_pGame = &host;
        joined = client->game->m_pSession && (client->game->m_uMode & kModeBriefing) &&
                 !(client->game->m_uMode & kModeLobby);
        ASSERT_TRUE(joined) << client->game->m_pLobby->m_strNotice;
        clientId = client->Id();
        // The box stays open well past the client's 30 s wait for a file: the client stays.
        int moved = 0;
        ASSERT_TRUE(nettest::WaitUntil(
            [&] {
                moved += StepWithBoxOpen(host, *client);
                platform::ServeOpenMessageBox();
                return moved * 20 >= 40000;
            },
            120000));
        stayed = client->game->m_pSession && !(client->game->m_uMode & kModeLobby) &&
                 host.m_pSession->FindPlayer(clientId) != nullptr;
    };
    const CEntryOptions options = HostOptions([&](CGame& host) {
        if (!client)
            return;
        client->G().Tick();
        g_pGame = &host;
        // With the box answered, host and client go on together: the host sees the client in its briefing.
        const bool together = (host.m_uMode & kModeBriefing) && host.m_pSession &&
                              host.m_pSession->FindPlayer(clientId) && client->game->m_pSession;
        if (!quitPushed && (together || !joined)) {
            goOn = together;
            quitPushed = true;
            Push(SDL_QUIT);
        }
    });
    EXPECT_EQ(RunGame(options), 0);
    ASSERT_FALSE(m_box.aTitles.empty());
    EXPECT_EQ(m_box.aTitles.front(), kScoreBoxTitle);
    EXPECT_TRUE(joined);
    EXPECT_TRUE(stayed) << "the client was dropped while the host's box was open";
    EXPECT_TRUE(goOn) << "host and client did not go on together after the box";
}

TEST_F(HostBoxTest, AStopSignalWhileTheBoxIsOpenEndsTheProgram)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // As a program started from a terminal finds it (one started in the background finds SIGINT ignored).
        std::signal(signal, SIG_DFL);
        platform::CStopSignals stops;
        m_bHostPressed = false;
        m_box.aTitles.clear();
        m_box.nClosedByStop = 0;
        int turns = 0;
        m_box.fnTurn = [&](const platform::MessageRecord&) {
            if (++turns == 3)
                std::raise(signal);
            // Answered by hand when the stop did not close it.
            m_box.bAnswered = turns >= 100;
        };
        EXPECT_EQ(RunGame(HostOptions([](CGame&) {})), 0);
        ASSERT_EQ(m_box.aTitles.size(), 1u) << "a box waited after the stop";
        EXPECT_EQ(m_box.aTitles.front(), kScoreBoxTitle);
        EXPECT_EQ(m_box.nClosedByStop, 1);
        EXPECT_EQ(turns, 3) << "the box stayed open after the stop";
    }
}

TEST_F(HostBoxTest, APlayerWhoJoinsOnTheIdOfOneWhoLeftWhileTheBoxWasOpenStaysListedAndReady)
{
    Player* cat = nullptr;
    int32_t id = -1;
    bool listed = false, ready = false, quitPushed = false;
    m_box.fnTurn = [&](const platform::MessageRecord& message) {
        m_box.bAnswered = true;
        if (message.title != kScoreBoxTitle)
            return;
        CGame& host = *g_pGame;
        Player& bob = JoinWhileBoxOpen(host, "Bob");
        ASSERT_TRUE(Joined(bob)) << bob.game->m_pLobby->m_strNotice;
        id = bob.Id();
        // Bob's program ends: the host takes his leave while its box stays open, and the next player gets his id.
        bob.game.reset();
        g_pGame = &host;
        ASSERT_TRUE(ServeBoxUntil(
            host, {}, [&] { return !host.m_pSession->FindConnection(id) && !host.m_pSession->FindPlayer(id); }));
        cat = &JoinWhileBoxOpen(host, "Cat");
        ASSERT_TRUE(Joined(*cat)) << cat->game->m_pLobby->m_strNotice;
        ASSERT_EQ(cat->Id(), id);
    };
    long after = 0;
    const CEntryOptions options = HostOptions([&](CGame& host) {
        if (m_box.aTitles.empty() || quitPushed)
            return;
        if (cat && cat->game)
            cat->G().Tick();
        g_pGame = &host;
        // The box answered, what it held is applied: Bob's leave ends Bob alone. Cat says Ready.
        const bool applied = (host.m_uMode & kModeBriefing) && host.m_pSession && host.m_pSession->HeldCount() == 0 &&
                             host.m_pSession->QueuedCount() == 0;
        const CSessionPlayer* newcomer = host.m_pSession ? host.m_pSession->FindPlayer(id) : nullptr;
        if (cat && applied && !listed) {
            listed = newcomer && newcomer->m_strName == "Cat";
            uint8_t roles[8];
            WriteI32At(roles, id);
            WriteI32At(roles + 4, static_cast<int32_t>(RoleIF::kReady));
            cat->G().PostGameMessage(kGmPlayerRoles, roles, sizeof roles);
            g_pGame = &host;
        }
        ready = listed && newcomer && (newcomer->m_uRoleFlags & RoleIF::kReady);
        if (!cat || ready || (applied && !listed) || ++after > 20000) {
            quitPushed = true;
            Push(SDL_QUIT);
        }
    });
    EXPECT_EQ(RunGame(options), 0);
    ASSERT_TRUE(cat);
    EXPECT_TRUE(listed) << "the host does not list the player who took the id of one who left";
    EXPECT_TRUE(ready) << "the host did not take the newcomer's Ready";
}

TEST_F(HostBoxTest, PlayersWhoFloodWhileTheBoxIsOpenAreEndedWithWhatTheyHeldAndTheNextPlayerIsLetIn)
{
    bool letIn = false;
    size_t peak[2] = {0, 0}, left[2] = {SIZE_MAX, SIZE_MAX};
    m_box.fnTurn = [&](const platform::MessageRecord& message) {
        m_box.bAnswered = true;
        if (message.title != kScoreBoxTitle)
            return;
        CGame& host = *g_pGame;
        CNetGameSession& session = *host.m_pSession;
        const int port = session.GetTcpPort();
        const Bytes batch = Repeated(RolesFrame(1), 512);
        // Each has its roles held by the box, batch after batch. The first then sends faster than the host takes, over
        // its share of the host's queue; the second goes on until the box holds as much as it may.
        for (int flooder = 0; flooder < 2; ++flooder) {
            SCOPED_TRACE(flooder);
            const size_t before = session.HeldCount();
            auto peer = nettest::RawJoin(port, "Flood", 1);
            peer->Send(nettest::Frame(GNSYS_APP_DATA, 0, BuildRequestPacket(kPacketVersionRequest, 1)));
            ASSERT_TRUE(ServeBoxUntil(host, {}, [&] { return session.FindPlayer(1) != nullptr; }));
            for (int i = 0; i < (flooder == 0 ? 2 : 16) && peer->SendWhole(batch); ++i) {
                const size_t sent = (static_cast<size_t>(i) + 1) * 512;
                ServeBoxUntil(host, {}, [&] {
                    peak[flooder] = std::max(peak[flooder], session.HeldCount());
                    return session.HeldCount() >= std::min(before + sent, CGame::kHeldMost) ||
                           !session.FindConnection(1);
                });
            }
            if (flooder == 0)
                peer->SendWhole(Repeated(RolesFrame(1), 4096));
            // Its end reaches the hold from its receiving thread, which may be the last of its threads to end.
            ServeBoxUntil(host, {}, [&] {
                return !session.FindConnection(1) && !session.FindPlayer(1) && session.HeldCount() <= before + 1;
            });
            ASSERT_FALSE(session.FindConnection(1) || session.FindPlayer(1));
            left[flooder] = session.HeldCount() - before;
        }
        // The next player asks for its version and is let in.
        auto next = nettest::RawJoin(port, "Dee", 1);
        next->Send(nettest::Frame(GNSYS_APP_DATA, 0, BuildRequestPacket(kPacketVersionRequest, 1)));
        ServeBoxUntil(host, {}, [&] { return session.FindPlayer(1) != nullptr; });
        const Bytes reply = next->ReadFrameOfType(GNSYS_APP_DATA);
        letIn = reply.size() > kFrameHeader + 2 && reply[kFrameHeader + 2] == kPacketJoinAccepted;
    };
    EXPECT_EQ(RunGame(HostOptions([&](CGame&) {
                  if (!m_box.aTitles.empty())
                      Push(SDL_QUIT);
              })),
              0);
    // The hold had the first's two batches when it was ended, and was full, but for a turn of the box's, of the
    // second's.
    EXPECT_EQ(peak[0], 1024u);
    EXPECT_GT(peak[1], CGame::kHeldMost - CGame::kPollMostEntries);
    // Of each, at most its leave stays held.
    EXPECT_LE(left[0], 1u) << "the packets of a player ended over its share stay held";
    EXPECT_LE(left[1], 1u) << "the packets of a player that filled the hold stay held";
    EXPECT_TRUE(letIn) << "the next player was not answered";
}

} // namespace
