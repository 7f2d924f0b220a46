// zr-netplay: the real game, headless, hosting or joining through the lobby (its quick starts, or its pages for a
// saved game) and driven by a script; it prints its mode changes and log lines, so a test can run several of them
// against each other.
#include "core/widgets/CPopupMenuView.h"
#include "core/world/Map2DLinked.h"
#include "core/world/Sprite.h"
#include "core/world/SpriteManager.h"
#include "core/world/StationData.h"
#include "game/app/Entry.h"
#include "game/rules/RulesGame.h"
#include "game/screens/debrief/DeBriefIF.h"
#include "game/screens/hud/HUD.h"
#include "game/screens/lobby/MPlayIF.h"
#include "game/screens/role/RoleIF.h"
#include "game/sim/Squad.h"
#include "game/sim/SquadGame.h"
#include "game/sim/SquadManager.h"
#include "net/session/NetGameSession.h"
#include "platform/system/Clock.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t g_bStop = 0;
volatile std::sig_atomic_t g_bGo = 0;

void OnSignal(int)
{
    g_bStop = 1;
}

// The runner's "go on" for a script waiting with wait-signal.
void OnGo(int)
{
    g_bGo = 1;
}

struct Options {
    std::string strData;
    bool bHost = false;
    std::string strJoin;
    std::string strBind = "127.0.0.1";
    int nPort = 19710;
    int nUdpPort = 19711;
    std::string strName;
    std::string strScript;
    std::string strResume; // a saved game the host resumes
};

// A script of one command a line; each waits (at most a minute, or what "patience" set) until it is done.
class CScript {
public:
    CScript(const Options& options, std::vector<std::string> lines) : m_options(options), m_aLines(std::move(lines)) {}

    // One idle tick of the game: start-up, output, then the current command.
    void Step(CGame& game)
    {
        Watch(game);
        ReportMode(game);
        WatchCalled(game);
        // A signal ends the program at once, as a second close of its window does.
        if (g_bStop) {
            game.LeaveNow();
            return;
        }
        if (!m_bStarted) {
            Start(game);
            return;
        }
        if (m_nLine >= m_aLines.size())
            return;
        const uint32_t now = platform::GetTickCount();
        if (!m_bLineStarted) {
            m_bLineStarted = true;
            m_uLineStarted = now;
        }
        if (Run(game, m_aLines[m_nLine])) {
            std::printf("done %s\n", m_aLines[m_nLine].c_str());
            std::fflush(stdout);
            ++m_nLine;
            m_bLineStarted = false;
        } else if (now - m_uLineStarted > m_uPatience) {
            CSquad* squad = FirstUnit(game);
            std::printf("timeout %s (mode 0x%x, roles 0x%x, squad at %.1f,%.1f state %d)\n", m_aLines[m_nLine].c_str(),
                        game.m_uMode, game.GetLocalRoleFlags(), squad ? squad->m_fX : -1.0f,
                        squad ? squad->m_fY : -1.0f, squad ? static_cast<int>(squad->m_nState) : -1);
            PrintMoving(game);
            if (game.m_pSquadGame)
                PrintPlaces(game);
            std::fflush(stdout);
            std::exit(3);
        }
    }

private:
    void Start(CGame& game)
    {
        if (game.m_uMode & (kModeTitle | kModeSponsorSplash | kModeMakerSplash)) {
            game.OnKeyDown(kVkReturn, 3);
            return;
        }
        if (!(game.m_uMode & kModeLobby) || !game.m_pLobby)
            return;
        m_bStarted = true;
        MPlayIF& lobby = *game.m_pLobby;
        if (!m_options.strName.empty())
            lobby.m_strPlayerName = m_options.strName.substr(0, MPlayIF::kNameMax);
        if (m_options.bHost) {
            if (m_options.strResume.empty())
                game.OnKeyDown(kVkF4, 3);
            else
                HostSavedGame(game);
            if (!game.m_pSession) {
                std::printf("host failed: %s\n", lobby.m_strNotice.c_str());
                std::fflush(stdout);
                std::exit(4);
            }
            std::printf("listening tcp %d udp %d\n", game.m_pSession->GetTcpPort(), game.m_pSession->GetUdpPort());
        } else {
            // The "Test Client" quick start, with the typed address of the host.
            lobby.OnKey(kVkF6);
            lobby.m_strHostAddress = m_options.strJoin.substr(0, MPlayIF::kAddressMax);
            // What the lobby tells while the join waits on the host (the files' progress among it).
            game.m_fnWhileWaiting = [&lobby, shown = std::string()]() mutable {
                if (lobby.m_strNotice != shown) {
                    shown = lobby.m_strNotice;
                    std::printf("lobby %s\n", shown.c_str());
                }
            };
            game.OnMouse(0x201, 0, 0, 1);
            game.m_fnWhileWaiting = nullptr;
            if (game.m_pSession)
                std::printf("joined as %d\n", game.m_pSession->GetLocalPlayerId());
            else
                std::printf("join failed: %s\n", lobby.m_strNotice.c_str());
        }
        std::fflush(stdout);
    }

    // Hosts the saved game of --resume as a player does in the lobby: "Network Game", "Host", "Saved Game", the
    // name picked in the list with its arrows, then "Next".
    void HostSavedGame(CGame& game)
    {
        MPlayIF& lobby = *game.m_pLobby;
        for (int button : {1, 6, 3})
            ClickOn(game, lobby.m_rcButtons[static_cast<size_t>(button)]);
        for (size_t i = 0; i < lobby.m_aList.size() && lobby.GetSelectedName() != m_options.strResume; ++i)
            ClickOn(game, lobby.m_rcArrowDown);
        if (lobby.GetSelectedName() != m_options.strResume) {
            std::printf("no saved game %s among the %zu listed\n", m_options.strResume.c_str(), lobby.m_aList.size());
            return;
        }
        std::printf("resuming %s\n", m_options.strResume.c_str());
        ClickOn(game, lobby.m_rcNext);
    }

    // Saves the game in play as its player does: the Options menu's "Save", the name typed and Enter.
    bool Save(CGame& game, const std::string& name)
    {
        if (!game.m_pHUD || !(game.m_uMode & kModeRunning))
            return false;
        HUD& hud = *game.m_pHUD;
        hud.m_nHover = 3; // the pointer on the Options button
        hud.OnLeftClick(0, 0, 1, game.m_pPopupView.get());
        hud.OnPopupChoice(2, nullptr);
        if (game.m_pPopupView)
            game.m_pPopupView->SetShown(false);
        if (!(game.m_uMode & kModeSaving)) {
            std::printf("save refused: the Options menu offers no save here\n");
            std::exit(3);
        }
        for (char c : name + "\r")
            game.OnChar(static_cast<uint8_t>(c));
        if (!HasLog("The game was saved as \"" + name + "\"")) {
            std::printf("save failed %s\n", name.c_str());
            std::exit(3);
        }
        std::printf("saved %s\n", name.c_str());
        return true;
    }

    static std::string ModeName(const CGame& game)
    {
        const uint32_t m = game.m_uMode;
        if (m & kModeQuit)
            return "quit";
        if (m & kModeCredits)
            return "credits";
        if (m & kModeDebrief)
            return "debrief";
        if (m & kModeLobby)
            return "lobby";
        if (m & kModeBriefing)
            return "briefing";
        if (m & kModeRoleSelect)
            return "role";
        if (m & kModeFrontEnd)
            return "splash";
        return "play";
    }

    void ReportMode(const CGame& game)
    {
        const std::string mode = ModeName(game);
        if (mode != m_strMode) {
            m_strMode = mode;
            std::printf("mode %s\n", mode.c_str());
            std::fflush(stdout);
        }
    }

    // Every log line as it is added (a scenario start clears the log, not what was printed).
    void Watch(CGame& game)
    {
        if (m_bWatching)
            return;
        m_bWatching = true;
        game.m_fnLogObserver = [this](const std::string& line) {
            std::printf("log %s\n", line.c_str());
            m_aSeen.push_back(line);
        };
    }

    static std::string Rest(const std::string& line)
    {
        const size_t blank = line.find(' ');
        return blank == std::string::npos ? std::string() : line.substr(blank + 1);
    }

    static void ClickOn(CGame& game, const CScreenRect& rc)
    {
        const int x = rc.x + rc.width / 2, y = rc.y + rc.height / 2;
        game.OnMouse(0x201, 1, static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x)), 1);
    }

    // Every line seen so far counts, also those a scenario start has cleared from the log.
    bool HasLog(const std::string& text) const
    {
        for (const std::string& line : m_aSeen)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    CSquad* FirstUnit(CGame& game) const { return Unit(game, 0); }
    static CSquad* Unit(CGame& game, size_t index)
    {
        CSquadManager* scenario = game.m_pSquadGame ? game.m_pSquadGame->Scenario() : nullptr;
        return scenario && index < scenario->Units().size() ? scenario->Units()[index] : nullptr;
    }
    // Both maps' squads, the tactical map's first.
    static std::vector<CSquad*> AllSquads(CGame& game)
    {
        std::vector<CSquad*> all;
        if (game.m_pSquadGame)
            for (CSquadManager* manager : {game.m_pSquadGame->Scenario(), game.m_pSquadGame->Area()})
                if (manager)
                    all.insert(all.end(), manager->Units().begin(), manager->Units().end());
        return all;
    }
    // Every squad of both maps, vehicles too.
    static std::vector<CSquad*> Everyone(CGame& game)
    {
        std::vector<CSquad*> all;
        if (game.m_pSquadGame)
            for (CSquadManager* manager : {game.m_pSquadGame->Scenario(), game.m_pSquadGame->Area()})
                if (manager)
                    for (const auto* list : {&manager->Units(), &manager->Vehicles()})
                        all.insert(all.end(), list->begin(), list->end());
        return all;
    }

    bool Run(CGame& game, const std::string& line);
    bool RunCalled(CGame& game, const std::string& word, const std::string& rest);
    bool Order(CGame& game, size_t index, int distance);
    void WatchCalled(CGame& game);
    static std::vector<CSquad*> Called(CGame& game, bool area);
    static void PrintPlaces(CGame& game);
    static bool AllStill(CGame& game);
    static void PrintSquads(CGame& game);
    static void PrintMoving(CGame& game);
    static void PrintResults(CGame& game);

    Options m_options;
    std::vector<std::string> m_aLines;
    size_t m_nLine = 0;
    bool m_bLineStarted = false;
    uint32_t m_uLastClick = 0;
    uint32_t m_uLineStarted = 0;
    bool m_bStarted = false;
    std::string m_strMode;
    bool m_bWatching = false;
    std::vector<std::string> m_aSeen;
    float m_fStartX = -1, m_fStartY = -1;
    size_t m_nWatched = 0;                  // the squad wait-moved looks at
    uint32_t m_uPatience = 60000;           // how long a line may wait
    std::map<int32_t, int> m_aCalledStates; // the last state printed of each called vehicle on the tactical map
};

bool CScript::Run(CGame& game, const std::string& line)
{
    const std::string word = line.substr(0, line.find(' '));
    const std::string rest = Rest(line);
    RoleIF* role = game.m_pRole.get();
    if (word == "wait-mode")
        return ModeName(game) == rest;
    if (word == "briefing") {
        if (!(game.m_uMode & kModeBriefing))
            return false;
        game.OnKeyDown(kVkF4, 3);
        return true;
    }
    if (word == "wait-players") {
        if (!role || !(game.m_uMode & kModeRoleSelect))
            return false;
        role->RefreshPlayers();
        return static_cast<int>(role->m_aPlayers.size()) == std::atoi(rest.c_str());
    }
    if (word == "take" || word == "ready") {
        // Clicked again (now and then) until the own row carries the bit: a refusal may only mean the role
        // table has not come yet.
        const uint32_t bit = word == "ready" ? RoleIF::kReady : 1u << std::atoi(rest.c_str());
        // Over a slow link the game may start before this machine's row shows the bit.
        if (game.m_pSession && (game.GetLocalRoleFlags() & bit))
            return true;
        if (!role || !(game.m_uMode & kModeRoleSelect) || !game.m_pSession)
            return false;
        role->RefreshPlayers();
        const uint32_t now = platform::GetTickCount();
        if (role->m_nLocalRow >= 0 && now - m_uLastClick > 500) {
            m_uLastClick = now;
            ClickOn(game,
                    word == "ready" ? role->m_rcMain : role->CellRect(role->m_nLocalRow, std::atoi(rest.c_str())));
        }
        return false;
    }
    if (word == "chat") {
        if (game.m_uMode & kModeRoleSelect) {
            role->m_strChat = rest;
            ClickOn(game, role->m_rcSend);
        } else {
            for (char c : rest + "\r")
                game.OnChatKey(static_cast<uint8_t>(c));
        }
        return true;
    }
    if (word == "wait-log")
        return HasLog(rest);
    if (word == "post") {
        game.PostGameSignal(static_cast<uint16_t>(std::atoi(rest.c_str())));
        return true;
    }
    if (word == "wait-bit" || word == "wait-clear") {
        const uint32_t bit = static_cast<uint32_t>(std::strtoul(rest.c_str(), nullptr, 0));
        return ((game.m_uMode & bit) != 0) == (word == "wait-bit");
    }
    if (word == "order") {
        // "order [N [DISTANCE]]": unit N moves DISTANCE pixels east or west (64 or 96 when not given).
        m_nWatched = static_cast<size_t>(std::atoi(rest.c_str()));
        const std::string distance = Rest(rest);
        return Order(game, m_nWatched, distance.empty() ? 0 : std::atoi(distance.c_str()));
    }
    if (word == "cancel") {
        // Unit N's order is cancelled through the order menu.
        CSquad* squad = Unit(game, static_cast<size_t>(std::atoi(rest.c_str())));
        if (!squad || !(game.m_uMode & kModeRunning))
            return false;
        game.SelectSquad(squad);
        game.m_nInputState = 1;
        game.OnOrderMenuChoice(kActCancel);
        std::printf("order cancelled for squad %d at %.9g %.9g\n", CSquadManager::GetSquadNumber(squad), squad->m_fX,
                    squad->m_fY);
        return true;
    }
    if (word == "wait-still")
        return AllStill(game);
    if (word == "squads") {
        PrintSquads(game);
        return true;
    }
    if (word == "shown") {
        // The lines the message log holds now, as its panel shows them.
        for (const CLogLine& shown : game.m_log.m_messages.aLines)
            std::printf("shown %s\n", shown.strText.c_str());
        std::printf("shown end\n");
        return true;
    }
    if (word == "results") {
        PrintResults(game);
        return true;
    }
    if (word == "wait-moved") {
        CSquad* squad = Unit(game, m_nWatched);
        if (!squad)
            return false;
        if (m_fStartX < 0) {
            m_fStartX = squad->m_fX;
            m_fStartY = squad->m_fY;
        }
        return squad->m_fX != m_fStartX || squad->m_fY != m_fStartY;
    }
    if (word == "note-squad") {
        m_nWatched = static_cast<size_t>(std::atoi(rest.c_str()));
        if (CSquad* squad = Unit(game, m_nWatched)) {
            m_fStartX = squad->m_fX;
            m_fStartY = squad->m_fY;
            return true;
        }
        return false;
    }
    if (word == "expect-refused") {
        if (!game.m_pLobby || game.m_pLobby->m_strNotice.find("already started") == std::string::npos)
            return false;
        std::printf("refused: %s\n", game.m_pLobby->m_strNotice.c_str());
        game.m_uMode |= kModeQuit;
        return true;
    }
    if (word == "quit" || word == "leave") {
        game.m_uMode |= kModeQuit;
        return true;
    }
    if (word == "wait-signal") {
        if (!g_bGo)
            return false;
        g_bGo = 0;
        return true;
    }
    if (word == "serve")
        return false; // until a signal ends the program
    if (word == "save")
        return Save(game, rest);
    if (word == "patience") {
        m_uPatience = static_cast<uint32_t>(std::atoi(rest.c_str())) * 1000u;
        return true;
    }
    if (word == "dispatch" || word == "wait-called" || word == "unload-called" || word == "places")
        return RunCalled(game, word, rest);
    std::printf("unknown command %s\n", line.c_str());
    std::exit(2);
}

// Whether no squad on either map, vehicles too, moves or waits for a path.
bool CScript::AllStill(CGame& game)
{
    const std::vector<CSquad*> all = Everyone(game);
    for (CSquad* squad : all)
        if ((squad->m_nFlags & kSqMoving) || squad->m_pWaypoints || squad->m_pNewWaypoints || squad->m_fVelX != 0.0f ||
            squad->m_fVelY != 0.0f || squad->m_nDestX >= 0)
            return false;
    return !all.empty();
}

// One line a squad: its map, number, exact position and state, then "squads end". The state is the one a change
// already received puts it in: such a change waits for the next movement step, and none runs after the end.
void CScript::PrintSquads(CGame& game)
{
    for (CSquad* squad : AllSquads(game)) {
        const int state = squad->m_nRequestedState != 0 ? squad->m_nRequestedState : squad->m_nState;
        std::printf("squad %s %d %.9g %.9g state %d health %d\n", squad->OnAreaMap() ? "area" : "tactical",
                    CSquadManager::GetSquadNumber(squad), squad->m_fX, squad->m_fY, state, squad->m_nHealthState);
    }
    std::printf("squads end\n");
}

// The squads that move or wait for a path (they keep wait-still waiting), with what holds them.
void CScript::PrintMoving(CGame& game)
{
    for (CSquad* squad : Everyone(game))
        if ((squad->m_nFlags & kSqMoving) || squad->m_pWaypoints || squad->m_pNewWaypoints || squad->m_fVelX != 0.0f ||
            squad->m_fVelY != 0.0f || squad->m_nDestX >= 0)
            std::printf("moving squad %d at %.9g %.9g state %d next %d flags 0x%x velocity %g %g destination %d %d "
                        "waypoints %s new %s\n",
                        CSquadManager::GetSquadNumber(squad), squad->m_fX, squad->m_fY,
                        static_cast<int>(squad->m_nState), squad->m_nNextState, squad->m_nFlags,
                        static_cast<double>(squad->m_fVelX), static_cast<double>(squad->m_fVelY), squad->m_nDestX,
                        squad->m_nDestY, squad->m_pWaypoints ? "yes" : "no", squad->m_pNewWaypoints ? "yes" : "no");
}

// What the de-briefing shows, and the score totals and counts behind it.
void CScript::PrintResults(CGame& game)
{
    std::string shown, totals, counts;
    if (game.m_pDebrief)
        for (int32_t value : game.m_pDebrief->m_anResults)
            shown += " " + std::to_string(value);
    if (game.m_pRules) {
        const CScoring& scoring = game.m_pRules->m_scoring;
        for (int i = 0; i < kScoreCount; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, " %.9g",
                          static_cast<double>(scoring.GetTotal(static_cast<EScoreTotal>(i))));
            totals += text;
        }
        for (int i = 0; i < kStatCount; ++i)
            counts += " " + std::to_string(scoring.GetStat(static_cast<EScoreStat>(i)));
    }
    std::printf("debrief-shown%s\nscore-totals%s\nscore-counts%s\n", shown.c_str(), totals.c_str(), counts.c_str());
}

// Orders a unit of the scenario (by its index) to a point beside it, through the order menu and a map click.
bool CScript::Order(CGame& game, size_t index, int distance)
{
    CSquad* squad = Unit(game, index);
    if (!squad || !game.m_pMap || !(game.m_uMode & kModeRunning))
        return false;
    m_fStartX = squad->m_fX;
    m_fStartY = squad->m_fY;
    const int wx = static_cast<int>(squad->m_fX), wy = static_cast<int>(squad->m_fY);
    game.m_pMap->CenterViewAt(&game.m_pSquadGame->m_rcView, wx, wy);
    game.RefreshView();
    game.SelectSquad(squad);
    game.m_nInputState = 1;
    if (!game.OnOrderMenuChoice(3))
        return false;
    const std::vector<int> offsets =
        distance > 0 ? std::vector<int>{distance, -distance} : std::vector<int>{64, -64, 96, -96};
    for (int dx : offsets) {
        int sx = 0, sy = 0;
        if (!game.m_pMap->WorldToView(game.m_pSquadGame->m_rcView, &sx, &sy, wx + dx, wy))
            continue;
        const int32_t at = static_cast<int32_t>((static_cast<uint32_t>(sy) << 16) | static_cast<uint32_t>(sx));
        game.OnMouse(0x201, 1, at, 1);
        game.OnMouse(0x202, 0, at, 2);
        if (game.m_nInputState == 0) {
            std::printf("order given to squad %d\n", CSquadManager::GetSquadNumber(squad));
            return true;
        }
    }
    return false;
}

// Squads called out from stations (vehicles, with the units they carried out) and every squad's place:
//   dispatch LINE        the first station that can sends line LINE out, as its menu's choice does;
//   wait-called ready    every vehicle called out stands idle at the incident (its wait over);
//   wait-called in N     N vehicles called out have come on the tactical map;
//   wait-called idle N   N vehicles called out stand idle on the tactical map (their wait over);
//   wait-called out N    N units called out stand idle out of their vehicles on the tactical map;
//   unload-called        the first called vehicle on the tactical map that carries a squad is ordered to unload
//                        through the order menu, at its place on this machine;
//   places               one line a squad of both maps, vehicles too, and whether it rides in a vehicle.
bool CScript::RunCalled(CGame& game, const std::string& word, const std::string& rest)
{
    if (!game.m_pSquadGame)
        return false;
    if (word == "places") {
        PrintPlaces(game);
        return true;
    }
    if (!(game.m_uMode & kModeRunning) || !game.m_pAreaSprites || !game.m_pSquadGame->Scenario() ||
        !game.m_pSquadGame->Area())
        return false;
    if (word == "dispatch") {
        const int line = std::atoi(rest.c_str());
        for (CSprite* s = game.m_pAreaSprites->GetHead(); s; s = s->m_pNext) {
            if (s->Kind() == kStationSprite && s->m_pStationData &&
                game.m_pSquadGame->Area()->RequestDispatch(s, line)) {
                std::printf("dispatch from station %d line %d\n", s->m_Placement.ServiceId, line);
                return true;
            }
        }
        return false;
    }
    if (word == "wait-called") {
        const std::vector<CSquad*> tactical = Called(game, false);
        if (rest == "ready") {
            if (tactical.empty() || !Called(game, true).empty())
                return false;
            for (CSquad* v : tactical)
                if (v->m_nState != kActIdle || v->m_nRequestedState != 0 || (v->m_nFlags & (kSqDeploying | kSqMoving)))
                    return false;
            return true;
        }
        if (rest.rfind("in ", 0) == 0)
            return static_cast<int>(tactical.size()) >= std::atoi(Rest(rest).c_str());
        if (rest.rfind("idle ", 0) == 0) {
            int idle = 0;
            for (CSquad* v : tactical)
                idle +=
                    v->m_nState == kActIdle && v->m_nRequestedState == 0 && !(v->m_nFlags & (kSqDeploying | kSqMoving));
            return idle >= std::atoi(Rest(rest).c_str());
        }
        if (rest.rfind("out ", 0) != 0) {
            std::printf("unknown command wait-called %s\n", rest.c_str());
            std::exit(2);
        }
        int out = 0;
        for (CSquad* u : game.m_pSquadGame->Scenario()->Units())
            out += u->m_pHomeStation && !u->IsLoaded() && u->m_nState == kActIdle && !(u->m_nFlags & kSqMoving);
        return out >= std::atoi(Rest(rest).c_str());
    }
    // unload-called
    for (CSquad* v : Called(game, false)) {
        if (!v->HasLoadedSquads())
            continue;
        game.SelectSquad(v);
        game.m_nInputState = 1;
        game.OnOrderMenuChoice(kActUnloadAll);
        std::printf("order unload to squad %d at %.9g %.9g\n", CSquadManager::GetSquadNumber(v), v->m_fX, v->m_fY);
        return true;
    }
    return false;
}

// The vehicles called out from stations, on the area map or on the tactical map.
std::vector<CSquad*> CScript::Called(CGame& game, bool area)
{
    std::vector<CSquad*> called;
    CSquadManager* manager = area ? game.m_pSquadGame->Area() : game.m_pSquadGame->Scenario();
    if (manager)
        for (CSquad* v : manager->Vehicles())
            if (v->m_pHomeStation)
                called.push_back(v);
    return called;
}

// Prints "called NUMBER state S at X Y" when a called vehicle comes on the tactical map and at each change of its
// state there.
void CScript::WatchCalled(CGame& game)
{
    if (!game.m_pSquadGame || !(game.m_uMode & kModeRunning))
        return;
    for (CSquad* v : Called(game, false)) {
        const int32_t number = CSquadManager::GetSquadNumber(v);
        const auto it = m_aCalledStates.find(number);
        if (it != m_aCalledStates.end() && it->second == v->m_nState)
            continue;
        m_aCalledStates[number] = v->m_nState;
        std::printf("called %d state %d at %.9g %.9g\n", number, static_cast<int>(v->m_nState), v->m_fX, v->m_fY);
        std::fflush(stdout);
    }
}

// "place MAP NUMBER X Y state S loaded L called C" for every unit and vehicle of both maps (C: called out from a
// station), then "places end"; the state is the one a change already received puts it in, as for "squads".
void CScript::PrintPlaces(CGame& game)
{
    for (CSquadManager* manager : {game.m_pSquadGame->Scenario(), game.m_pSquadGame->Area()}) {
        if (!manager)
            continue;
        for (const auto* list : {&manager->Units(), &manager->Vehicles()})
            for (CSquad* squad : *list) {
                const int state = squad->m_nRequestedState != 0 ? squad->m_nRequestedState : squad->m_nState;
                std::printf("place %s %d %.9g %.9g state %d loaded %d called %d\n",
                            squad->OnAreaMap() ? "area" : "tactical", CSquadManager::GetSquadNumber(squad), squad->m_fX,
                            squad->m_fY, state, squad->IsLoaded() ? 1 : 0, squad->m_pHomeStation ? 1 : 0);
            }
    }
    std::printf("places end\n");
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string value;
        if (a == "--host")
            o.bHost = true;
        else if (a == "--data" && next(value))
            o.strData = value;
        else if (a == "--join" && next(value))
            o.strJoin = value;
        else if (a == "--bind" && next(value))
            o.strBind = value;
        else if (a == "--port" && next(value))
            o.nPort = std::atoi(value.c_str());
        else if (a == "--udp-port" && next(value))
            o.nUdpPort = std::atoi(value.c_str());
        else if (a == "--name" && next(value))
            o.strName = value;
        else if (a == "--script" && next(value))
            o.strScript = value;
        else if (a == "--resume" && next(value))
            o.strResume = value;
        else
            return false;
    }
    return !o.strData.empty() && (o.bHost != !o.strJoin.empty()) && (o.bHost || o.strResume.empty());
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: zr-netplay --data DIR (--host | --join ADDR) [--bind ADDR] [--port N] "
                             "[--udp-port N] [--name NAME] [--script FILE] [--resume SAVE]\n");
        return 2;
    }
    std::vector<std::string> lines;
    if (!options.strScript.empty()) {
        std::ifstream in(options.strScript);
        if (!in) {
            std::fprintf(stderr, "zr-netplay: cannot read %s\n", options.strScript.c_str());
            return 2;
        }
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#')
                lines.push_back(line);
    }
    // Headless: no window system (the dummy driver loads no graphics libraries), no sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGUSR1, OnGo);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    CScript script(options, lines);
    CEntryOptions entry;
    entry.game.strBaseFolder = options.strData;
    entry.game.nTcpPort = options.nPort;
    entry.game.nUdpPort = options.nUdpPort;
    entry.game.strBindAddress = options.strBind;
    entry.game.fnPlaySound = [](int, float) {};
    entry.bInstallMessageBoxBackend = false;
    entry.fnIdle = [&script](CGame& game, platform::EventPump&, long) {
        script.Step(game);
        // A headless player leaves the processor to the others between idle ticks.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const int code = RunGame(entry);
    std::printf("exit %d\n", code);
    return code;
}
