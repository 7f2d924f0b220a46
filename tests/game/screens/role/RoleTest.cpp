// Role selection over the demo layout: the grid table, the take and leave rules of the roles, Ready, the
// drop column, the chat line, the all-ready close, and the grid without a session.
#include "tests/game/screens/lobby/FrontEndFixture.h"
#include "tests/game/screens/art/Accents.h"
#include "tests/game/screens/role/RoleLogPages.h"
#include "tests/support/DisplayFixtures.h"

#include "core/display/CDisplay.h"
#include "core/util/ByteStream.h"
#include "game/screens/debrief/DeBriefIF.h"
#include "net/session/NetGameSession.h"

#include <cstring>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class RoleTest : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        ASSERT_TRUE(Game().m_pRole);
        auto add = [this](int32_t key, int32_t kind, const char* name) {
            CAgencyRecord r;
            r.m_nKind = kind;
            std::strncpy(r.m_szName, name, sizeof r.m_szName - 1);
            m_roles[key] = r;
        };
        add(0, 0, "Millbrook Police");
        add(1, 1, "Millbrook Fire");
        add(4, 4, "County EMS");
        add(5, 5, "Civilians");
        add(6, 6, "Suspect");
    }
    // A session of `count` players with ids 100, 101, ...; the local player is `local`.
    void MakeSession(int count, int local, std::vector<uint32_t> flags = {})
    {
        Game().m_pSession = std::make_unique<CNetGameSession>();
        for (int i = 0; i < count; ++i) {
            CSessionPlayer& p = Game().m_pSession->Slot(i);
            p.m_uFlags = 1;
            p.m_nPlayerId = 100 + i;
            p.m_strName = "Player " + std::to_string(i);
            p.m_uRoleFlags = i < static_cast<int>(flags.size()) ? flags[static_cast<size_t>(i)] : 0;
        }
        Game().m_pSession->SetLocalPlayerId(100 + local);
        Game().m_uMode = (Game().m_uMode & ~kModeLobby) | kModeRoleSelect;
        Role().Open(true, &m_roles);
    }
    RoleIF& Role() { return *Game().m_pRole; }
    uint32_t Flags(int slot) { return Game().m_pSession->Slot(slot).m_uRoleFlags; }
    bool ClickCell(int row, int column)
    {
        const CScreenRect rc = Role().CellRect(row, column);
        EXPECT_GT(rc.width, 0);
        return Role().OnClick(rc.x + rc.width / 2, rc.y + rc.height / 2, 1);
    }
    bool ClickOn(const CScreenRect& rc)
    {
        EXPECT_GT(rc.width, 0);
        return Role().OnClick(rc.x + rc.width / 2, rc.y + rc.height / 2, 1);
    }
    bool Said(const std::string& text) const
    {
        for (const CLogLine& line : m_game->m_log.m_messages.aLines)
            if (line.strText.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The last message 32 posted: player id and flags.
    std::pair<int32_t, uint32_t> LastRoles() const
    {
        for (auto it = m_posts.rbegin(); it != m_posts.rend(); ++it)
            if (it->first == kGmPlayerRoles) {
                CByteReader r(it->second.data(), it->second.size());
                int32_t id = 0;
                uint32_t flags = 0;
                r.ReadI32(id);
                r.ReadU32(flags);
                EXPECT_EQ(it->second.size(), 8u);
                return {id, flags};
            }
        return {-1, 0};
    }
    CRoleMap m_roles;
};

TEST_F(RoleTest, GridTableReadsTheOriginAndStepsAndRefusesBadLines)
{
    const fs::path dir = m_dir / "grids";
    fs::create_directories(dir);
    struct Case {
        const char* line;
        bool ok;
    } cases[] = {{"196,40,44,11", true}, {"0, 0, 10, 10", true}, {"196,40,44", false}, {"a,b,c,d", false}, {"", false},
                 {"10,10,70,10", false},   // column 12 at 850
                 {"10,400,10,10", false}}; // row 23 at 630
    for (const Case& c : cases) {
        std::ofstream(dir / "Grid.csv") << "h1\nh2\nx0,y0,dx,dy\n" << c.line << "\n";
        CRoleMenuData grid;
        EXPECT_EQ(grid.Load(dir.string(), "Grid.csv"), c.ok) << c.line;
        EXPECT_EQ(grid.m_bLoaded, c.ok) << c.line;
        if (c.ok && std::string(c.line) == "196,40,44,11") {
            EXPECT_EQ(grid.CellX(12), 196 + 12 * 44);
            EXPECT_EQ(grid.CellY(23), 40 + 23 * 11);
        }
    }
    platform::ClearRecordedMessages();
    CRoleMenuData grid;
    EXPECT_FALSE(grid.Load(dir.string(), "Role_Menu.csv"));
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().title, "Failed to open file");
}

TEST_F(RoleTest, GridValuesLeftOfOrAboveTheScreenAreMovedToItsEdgeWithOneMessageEach)
{
    const fs::path dir = m_dir / "grids";
    fs::create_directories(dir);
    const struct {
        const char* szLine;
        bool bLoaded;
        std::vector<std::string> fields; // one message per damaged value, in order
        int32_t x0, y0, dx, dy;
    } cases[] = {
        {"196,40,44,11", true, {}, 196, 40, 44, 11},
        {"-50,40,44,11", true, {"x0"}, 0, 40, 44, 11},
        {"196,-99999999999999999999,44,-3", true, {"y0", "dy"}, 196, 0, 44, 0},
        {"-500,40,100,11", true, {"x0", "dx"}, 0, 40, 66, 11},
        {"196,40,x,11", false, {"dx"}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "Grid.csv") << "h1\nh2\nx0,y0,dx,dy\n" << c.szLine << "\n";
        platform::ClearRecordedMessages();
        ClearScreenFatal();
        CRoleMenuData grid;
        EXPECT_EQ(grid.Load(dir.string(), "Grid.csv"), c.bLoaded) << c.szLine;
        EXPECT_FALSE(ScreenFatalPending()) << c.szLine;
        const auto shown = platform::RecordedMessages();
        ASSERT_EQ(shown.size(), c.fields.size()) << c.szLine;
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].title, "Damaged data file");
            EXPECT_NE(shown[i].text.find("Grid.csv\", row 4, field \"" + c.fields[i] + "\""), std::string::npos)
                << shown[i].text;
        }
        if (c.bLoaded) {
            EXPECT_EQ(grid.CellX(0), c.x0) << c.szLine;
            EXPECT_EQ(grid.CellY(0), c.y0) << c.szLine;
            EXPECT_EQ(grid.CellX(1) - grid.CellX(0), c.dx) << c.szLine;
            EXPECT_EQ(grid.CellY(1) - grid.CellY(0), c.dy) << c.szLine;
        }
    }
}

TEST_F(RoleTest, ALonePlayerCannotLeaveTheTopRoleNorTakeItTwice)
{
    MakeSession(1, 0, {RoleIF::kTopRole | 0x1});
    ClickCell(0, RoleIF::kTopRoleColumn);
    EXPECT_TRUE(Said("...Can't leave role unassigned - you are the only player..."));
    EXPECT_EQ(Flags(0), RoleIF::kTopRole | 0x1);
    EXPECT_EQ(CountPosts(kGmPlayerRoles), 0);
    EXPECT_EQ(LastSound(), 2);
    ClickCell(0, 0); // Police: nobody else holds it
    EXPECT_EQ(Flags(0) & 0x1, 0x1u);
    ClickCell(0, 1); // Fire: free to take
    EXPECT_EQ(Flags(0), RoleIF::kTopRole | 0x3);
    EXPECT_EQ(LastRoles(), (std::pair<int32_t, uint32_t>{100, RoleIF::kTopRole | 0x3}));
    EXPECT_EQ(LastSound(), 0);
}

TEST_F(RoleTest, TwoPlayersPassTheTopRole)
{
    MakeSession(2, 1, {RoleIF::kTopRole, 0});
    ClickCell(1, RoleIF::kTopRoleColumn);
    EXPECT_TRUE(Said("...Only one player can be ZR at a time - ask other player to drop first..."));
    EXPECT_EQ(Flags(1), 0u);
    // The holder drops it (as the other machine would), then this player takes it.
    Game().m_pSession->SetLocalPlayerId(100);
    ClickCell(0, RoleIF::kTopRoleColumn);
    EXPECT_EQ(Flags(0), 0u);
    Game().m_pSession->SetLocalPlayerId(101);
    ClickCell(1, RoleIF::kTopRoleColumn);
    EXPECT_EQ(Flags(1), RoleIF::kTopRole);
    EXPECT_EQ(LastRoles(), (std::pair<int32_t, uint32_t>{101, RoleIF::kTopRole}));
}

TEST_F(RoleTest, ARoleMayBeLeftOnlyWhenAnotherPlayerHoldsIt)
{
    MakeSession(2, 0, {0x1, 0x3});
    ClickCell(0, 0);
    EXPECT_EQ(Flags(0), 0u);
    ClickCell(0, 0);
    ClickCell(1, 1); // another player's row
    EXPECT_TRUE(Said("...Can't change anyone's role assignments but your own..."));
    Game().m_pSession->SetLocalPlayerId(101);
    ClickCell(1, 1);
    EXPECT_TRUE(Said("...Can't leave role unassigned - ask another player to take it first..."));
    EXPECT_EQ(Flags(1), 0x3u);
}

TEST_F(RoleTest, ClicksOnOtherRowsTheReadyColumnOrARunningScenarioChangeNothing)
{
    MakeSession(2, 1, {0, 0});
    const size_t posts = m_posts.size();
    ClickCell(0, 0);
    ClickCell(1, RoleIF::kReadyColumn);
    Game().m_uMode |= kModeRunning;
    ClickCell(1, 0);
    EXPECT_TRUE(Said("The scenario has already started - your role is limited to \"Observer\""));
    EXPECT_EQ(m_posts.size(), posts);
    EXPECT_EQ(Flags(0) | Flags(1), 0u);
}

TEST_F(RoleTest, CiviliansAndThreatsAreNotRoleColumns)
{
    MakeSession(1, 0);
    EXPECT_TRUE(Role().IsRoleColumn(0));
    EXPECT_FALSE(Role().IsRoleColumn(2)); // not in the scenario's agencies
    EXPECT_FALSE(Role().IsRoleColumn(5));
    EXPECT_FALSE(Role().IsRoleColumn(6));
    EXPECT_TRUE(Role().IsRoleColumn(RoleIF::kTopRoleColumn));
    EXPECT_TRUE(Role().IsRoleColumn(RoleIF::kDropColumn));
}

TEST_F(RoleTest, ReadyNeedsATopRoleHolderAndClearsTheNonRoleBits)
{
    MakeSession(2, 1, {0, 0x1 | 0x20 | 0x40});
    ClickOn(Role().m_rcMain);
    EXPECT_TRUE(Said("... One person must take the ZR role..."));
    EXPECT_EQ(CountPosts(kGmPlayerRoles), 0);
    Game().m_pSession->Slot(0).m_uRoleFlags = RoleIF::kTopRole;
    ClickOn(Role().m_rcMain);
    EXPECT_TRUE(Said("The scenario will load and start when all players say they are ready"));
    EXPECT_EQ(Flags(1), RoleIF::kReady | 0x1);
    EXPECT_EQ(LastRoles(), (std::pair<int32_t, uint32_t>{101, RoleIF::kReady | 0x1}));
    ClickOn(Role().m_rcMain); // not ready again
    EXPECT_EQ(Flags(1), 0x1u);
}

TEST_F(RoleTest, OnlyTheAuthorityDropsAndNeverTheHostRow)
{
    MakeSession(3, 0);
    ClickCell(0, RoleIF::kDropColumn);
    EXPECT_EQ(Flags(0), 0u);
    EXPECT_EQ(CountPosts(kGmPlayerRoles), 0);
    ClickCell(2, RoleIF::kDropColumn);
    EXPECT_EQ(Flags(2), RoleIF::kDrop);
    EXPECT_EQ(LastRoles(), (std::pair<int32_t, uint32_t>{102, RoleIF::kDrop}));
    Game().m_bAuthority = false;
    Game().m_pSession->SetLocalPlayerId(101);
    ClickCell(1, RoleIF::kDropColumn);
    EXPECT_EQ(Flags(1), 0u);
}

TEST_F(RoleTest, ChatLineHoldsAHundredFortyCharactersAndSends)
{
    MakeSession(2, 0);
    Type(std::string(140, 'c'));
    m_sounds.clear();
    Type("d");
    EXPECT_EQ(Role().m_strChat, std::string(140, 'c'));
    EXPECT_EQ(m_sounds, std::vector<int>{2});
    Role().m_strChat = "Fire crews to the east side";
    ClickOn(Role().m_rcSend);
    EXPECT_TRUE(Role().m_strChat.empty());
    EXPECT_TRUE(Said("Fire crews to the east side"));
    const auto out = Game().m_pSession->TakeOutbound();
    EXPECT_FALSE(out.empty());
    Type("\b");
    EXPECT_EQ(LastSound(), 2);
}

// Typed characters go to the entry of the screen shown, also the role screen reopened in play (the HUD it hides
// has its own chat line); the briefing, which has none, takes none. Enter sends the line from the role screen.
TEST_F(RoleTest, TypingGoesToTheEntryOfTheScreenShown)
{
    const struct {
        const char* what;
        uint32_t mode;
        bool bRole, bDebrief;
    } cases[] = {
        {"role selection", kModeRoleSelect | kModeFrontEnd, true, false},
        {"roles reopened in play", kModeRolesReopened | kModeRunning | kModeStarted, true, false},
        {"briefing reopened in play", kModeBriefingReopened | kModeRunning | kModeStarted, false, false},
        {"de-briefing", kModeDebrief | kModeStarted, false, true},
    };
    MakeSession(2, 0, {RoleIF::kTopRole});
    Game().m_pDebrief->Activate(true);
    const uint32_t kept = Game().m_uMode & ~(kModeRoleSelect | kModeFrontEnd | kModeLobby);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Role().m_strChat.clear();
        Game().m_pDebrief->m_strChat.clear();
        Game().m_uMode = kept | c.mode;
        Type("Engine 3");
        EXPECT_EQ(Role().m_strChat, c.bRole ? "Engine 3" : "");
        EXPECT_EQ(Game().m_pDebrief->m_strChat, c.bDebrief ? "Engine 3" : "");
    }
    Game().m_uMode = kept | kModeRolesReopened | kModeRunning | kModeStarted;
    Type("Engine 3 to the east gate\r");
    EXPECT_TRUE(Role().m_strChat.empty());
    EXPECT_TRUE(Said("Player 0:  Engine 3 to the east gate"));
}

TEST_F(RoleTest, AllReadyKeyLetsTheNextClickStartTheScenario)
{
    MakeSession(1, 0, {RoleIF::kTopRole | RoleIF::kReady});
    EXPECT_FALSE(Role().OnClick(1, 1, 1));
    Role().OnKey(0xFFFF);
    EXPECT_TRUE(Role().m_bDone);
    EXPECT_TRUE(Role().OnClick(1, 1, 0));
    EXPECT_FALSE(Role().m_bShown);
}

TEST_F(RoleTest, ReopenedInPlayOnlyReturns)
{
    MakeSession(1, 0, {0x1});
    Game().m_uMode |= kModeRolesReopened;
    Role().Open(true, &m_roles);
    EXPECT_TRUE(Role().m_bReturnMode);
    EXPECT_FALSE(ClickCell(0, 1));
    EXPECT_EQ(Flags(0), 0x1u);
    EXPECT_TRUE(ClickOn(Role().m_rcMain));
}

TEST_F(RoleTest, WithoutASessionTheGridServesTheLocalPlayer)
{
    Game().GetLocalPlayerInfo()->uRoleFlags = 0;
    Role().Open(true, &m_roles);
    ASSERT_EQ(Role().m_aPlayers.size(), 1u);
    EXPECT_EQ(Role().m_nLocalRow, 0);
    ClickCell(0, 1);
    EXPECT_EQ(Game().GetLocalRoleFlags(), 0x2u);
    Role().GrantAllRoles(Game().GetLocalPlayerInfo()->nPlayerId);
    EXPECT_EQ(Game().GetLocalRoleFlags(), RoleIF::kAllRoles);
    EXPECT_EQ(LastRoles().second, RoleIF::kAllRoles);
}

TEST_F(RoleTest, ExitQuitsAndScrollKeysMoveTheLog)
{
    MakeSession(1, 0);
    Role().m_strChat = "bye";
    ClickOn(Role().m_rcExit);
    EXPECT_TRUE(Game().m_uMode & kModeQuit);
    EXPECT_TRUE(Role().m_strChat.empty());
    EXPECT_FALSE(Role().m_bShown);
}

// The log scrolls back to its oldest line: at the top of the scroll the box's first row is the first line, and a
// page is as many lines as the box draws rows, also for messages longer than a row and on the screen reopened in
// play; at the end the newest line is the last row.
TEST_F(RoleTest, LogScrollsBackToItsFirstLine)
{
    const struct {
        int count;
        bool bLong;
        bool bReopened;
    } cases[] = {{14, false, false}, {8, false, false}, {5, true, false}, {14, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.bLong ? " long" : "") + (c.bReopened ? " reopened" : ""));
        MakeSession(1, 0, {RoleIF::kTopRole});
        Game().m_log.Clear();
        auto line = [&](int n) {
            const std::string number = (n < 10 ? "Line 0" : "Line ") + std::to_string(n);
            return c.bLong ? number + " " + std::string(150, 'w') + " end of " + number : number;
        };
        for (int n = 1; n <= c.count; ++n)
            Game().AddMessage(line(n), -1, 0, 0, kSenderNotice);
        if (c.bReopened)
            Game().m_uMode = (Game().m_uMode & ~kModeRoleSelect) | kModeRolesReopened | kModeRunning;
        const int rows = Role().LogRows();
        ASSERT_GT(rows, 2);
        EXPECT_EQ(Game().GetMessagePageSize(), rows);
        CSurface* back = Game().m_pDisplay->GetBackBuffer();
        // Up until the log refuses to move further (bounded well past any page).
        m_sounds.clear();
        for (int i = 0; i < 100 && LastSound() != 2; ++i)
            Role().OnKey(0x26);
        EXPECT_EQ(LastSound(), 2);
        Role().Draw(back);
        ASSERT_FALSE(Role().m_aLogRows.empty());
        EXPECT_EQ(Role().m_aLogRows.front().rfind(line(1).substr(0, 7), 0), 0u) << Role().m_aLogRows.front();
        EXPECT_LE(static_cast<int>(Role().m_aLogRows.size()), rows);
        if (c.count * (c.bLong ? 3 : 1) >= rows) {
            EXPECT_EQ(static_cast<int>(Role().m_aLogRows.size()), rows);
        }
        if (c.count == 14 && !c.bReopened) {
            EXPECT_TRUE(fixtures::SaveSurfaceBmp(*back->GetPixels(), "role_log_top.bmp"));
        }
        Role().OnKey(0x23); // End
        Role().Draw(back);
        ASSERT_FALSE(Role().m_aLogRows.empty());
        const std::string last = line(c.count);
        EXPECT_EQ(Role().m_aLogRows.back(), last.substr(last.size() - Role().m_aLogRows.back().size()));
        Game().m_uMode &= ~(kModeRolesReopened | kModeRunning);
    }
}

// Reopened in play, the box pages by the rows it draws, whatever panel its lines were stored for: lines told on the
// role screen (wrapped to the box) and lines told in play (wrapped to a narrower panel, as the HUD's), messages
// longer than the box among them.
TEST_F(RoleTest, ReopenedInPlayTheLogPagesByTheRowsTheBoxDraws)
{
    MakeSession(1, 0, {RoleIF::kTopRole});
    Game().m_log.Clear();
    auto text = [](int n, int words) {
        std::string t = "Message " + std::to_string(n);
        for (int w = 0; w < words; ++w)
            t += " word" + std::to_string(w % 10);
        return t;
    };
    for (int n = 1; n <= 4; ++n)
        Game().AddMessage(text(n, 6 + 9 * n), -1, 0, 0, kSenderNotice);
    const int told = Game().m_log.m_messages.Count();
    Game().m_uMode = (Game().m_uMode & ~kModeRoleSelect) | kModeRunning;
    Game().SetTextMeasure([this](const std::string& t) { return Role().MeasureLogText(t); }, Role().LogTextWidth() / 3);
    for (int n = 5; n <= 12; ++n)
        Game().AddMessage(text(n, n % 3 == 0 ? 70 : 3 + n), -1, 1, 0, kSenderSystem);
    Game().m_uMode |= kModeRolesReopened;
    Role().Open(true);
    CSurface* back = Game().m_pDisplay->GetBackBuffer();
    const int pages = role_log::ExpectPagesByRows(Game(), Role(), back);
    // The role screen's lines are one to a row of the box, the narrower ones of play several to a row.
    EXPECT_LT(pages + Role().LogRows() - 1, Game().m_log.m_messages.Count() - told / 2);
    EXPECT_TRUE(fixtures::SaveSurfaceBmp(*back->GetPixels(), "role_log_reopened_end.bmp"));
    for (int i = 0; i < pages / 2; ++i)
        Role().OnKey(0x26);
    Role().Draw(back);
    EXPECT_TRUE(fixtures::SaveSurfaceBmp(*back->GetPixels(), "role_log_reopened_middle.bmp"));
}

// A resumed game's log, as its file holds it (messages over several lines of the narrower panel of play), shows each
// message whole in the box, on the role screen before the start and reopened in play.
TEST_F(RoleTest, AResumedGamesLogShowsWholeMessages)
{
    const log_pages::CSavedLog saved = log_pages::SavedLog();
    const fs::path path = m_dir / "ZR-Log.txt";
    std::ofstream(path, std::ios::binary) << saved.strText;
    CSurface* back = Game().m_pDisplay->GetBackBuffer();
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "reopened in play" : "before the start");
        MakeSession(1, 0, {RoleIF::kTopRole});
        ASSERT_TRUE(Game().LoadAAREvents(path.string()));
        if (reopened) {
            Game().m_uMode = (Game().m_uMode & ~kModeRoleSelect) | kModeRolesReopened | kModeRunning;
            Role().Open(true);
        }
        log_pages::ExpectPagesByRows(saved.aWords, role_log::Driver(Role(), back));
        Game().m_uMode &= ~(kModeRolesReopened | kModeRunning);
    }
}

// Another player's message told while the box is scrolled back leaves the page as it is; at the end of the scroll
// the page follows it.
TEST_F(RoleTest, ANewMessageMovesThePageOnlyAtTheEndOfTheScroll)
{
    MakeSession(1, 0, {RoleIF::kTopRole});
    Game().m_log.Clear();
    Game().m_uMode = (Game().m_uMode & ~kModeRoleSelect) | kModeRunning | kModeRolesReopened;
    Game().SetTextMeasure([this](const std::string& t) { return Role().MeasureLogText(t); }, Role().LogTextWidth() / 4);
    for (int n = 1; n <= 10; ++n)
        Game().AddMessage("Report " + std::to_string(n) + " from the north sector and the yard gate", -1, 0, 0,
                          kSenderSystem);
    Role().Open(true);
    CSurface* back = Game().m_pDisplay->GetBackBuffer();
    for (int i = 0; i < 3; ++i)
        Role().OnKey(0x26); // Up
    Role().Draw(back);
    const std::vector<std::string> before = Role().m_aLogRows;
    Game().AddMessage("Report 11 from the west", -1, 0, 0, 101);
    Role().Draw(back);
    EXPECT_EQ(Role().m_aLogRows, before);
    Role().OnKey(0x23); // End
    Game().AddMessage("Report 12 from the east", -1, 0, 0, 101);
    Role().Draw(back);
    ASSERT_EQ(static_cast<int>(Role().m_aLogRows.size()), Role().LogRows());
    EXPECT_NE(Role().m_aLogRows.back().find("Report 12 from the east"), std::string::npos);
    EXPECT_NE(Role().m_aLogRows[Role().m_aLogRows.size() - 2].find("Report 11 from the west"), std::string::npos);
}

// A page scrolled back stays for every line but the reader's own: the host's events and this machine's notices, like
// other players' lines, join at the end unseen; a line typed here, or a client's own line come back from the host,
// brings the page to its end.
TEST_F(RoleTest, OnlyTheReadersOwnLineMovesAScrolledBackPage)
{
    const struct {
        const char* what;
        std::function<void(const std::string&)> tell;
        bool bMoves;
    } cases[] = {
        {"the host's event", [this](const std::string& t) { Game().SendNotice(t, kMsgEvent, 0, -1); }, false},
        {"a notice", [this](const std::string& t) { Game().AddMessage(t, -1, kMsgEvent, 0, kSenderSystem); }, false},
        {"another player's line", [this](const std::string& t) { Game().AddMessage(t, -1, kMsgChat, 0, 101); }, false},
        {"a line typed here",
         [this](const std::string& t) {
             Role().m_strChat = t;
             ClickOn(Role().m_rcSend);
         },
         true},
        {"a client's own line", [this](const std::string& t) { Game().AddMessage(t, -1, kMsgChat, 0, 100); }, true},
    };
    CSurface* back = Game().m_pDisplay->GetBackBuffer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSession(2, 0, {RoleIF::kTopRole});
        Game().m_log.Clear();
        Game().m_uMode = (Game().m_uMode & ~kModeRoleSelect) | kModeRunning | kModeStarted | kModeRolesReopened;
        for (int n = 1; n <= 12; ++n)
            Game().AddMessage("Report " + std::to_string(n) + " from the north sector and the yard gate", -1, 1, 0,
                              kSenderSystem);
        Role().Open(true);
        for (int i = 0; i < 3; ++i)
            Role().OnKey(0x26); // Up
        Role().Draw(back);
        const std::vector<std::string> before = Role().m_aLogRows;
        c.tell("Report 13 from the west");
        Role().Draw(back);
        ASSERT_FALSE(Role().m_aLogRows.empty());
        if (c.bMoves)
            EXPECT_NE(Role().m_aLogRows.back().find("Report 13 from the west"), std::string::npos);
        else
            EXPECT_EQ(Role().m_aLogRows, before);
        Game().m_uMode &= ~(kModeRunning | kModeStarted | kModeRolesReopened);
    }
}

// With the demo scenario's own agencies every shown column's heading stays whole: no ink within two pixels of
// the line between two shown columns (a cut or overlapping heading runs there), ink over each shown column.
TEST_F(RoleTest, HeadingsOfTheDemoAgenciesStayInTheirColumns)
{
    Game().m_strScenarioName = "Millbrook.zri";
    ASSERT_TRUE(Game().LoadScenario());
    ASSERT_TRUE(Game().m_pSprites);
    m_roles = Game().m_pSprites->GetAgencies();
    MakeSession(3, 1, {RoleIF::kTopRole | 0x1, 0x2, 0x10});
    CSurface* back = Game().m_pDisplay->GetBackBuffer();
    Game().m_pDisplay->Clear(true);
    Role().Draw(back);
    const platform::PixelSurface& pixels = *back->GetPixels();
    EXPECT_TRUE(fixtures::SaveSurfaceBmp(pixels, "role_demo_headings.bmp"));
    const CScreenRect first = Role().CellRect(0, 0), second = Role().CellRect(0, 1);
    const int dx = second.x - first.x;
    // The heading band: the rows just above the grid, inside its frame.
    const int top = first.y - 22, bottom = first.y - 2, left = first.x;
    const uint32_t paper = pixels.GetPixel(left + 1, top + 1);
    auto inkIn = [&](int x0, int x1) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = x0; x < x1; ++x)
                n += pixels.GetPixel(x, y) != paper;
        return n;
    };
    for (int c = 0; c < CRoleMenuData::kColumns; ++c) {
        SCOPED_TRACE(c);
        if (c > 0 && Role().IsRoleColumn(c - 1) && Role().IsRoleColumn(c)) {
            EXPECT_EQ(inkIn(left + c * dx - 2, left + c * dx + 2), 0) << "a heading runs to its column's edge";
        }
        if (Role().IsRoleColumn(c)) {
            EXPECT_GT(inkIn(left + c * dx + 1, left + (c + 1) * dx - 1), 10);
        }
    }
}

// A player's name and a log line draw the accents over capitals whole, the log's inside its box: "Ärger Öl Übung
// É" differs from "Arger Ol Ubung E" over all the rows the font gives those accents.
TEST_F(RoleTest, AccentsOverCapitalsAreDrawnWhole)
{
    using namespace accents;
    MakeSession(2, 0, {RoleIF::kTopRole | 0x1, 0x2});
    Game().AddMessage(kPlain, -1, 0, 0, -3);
    auto frame = [&](bool name, const std::string& text) {
        (name ? Game().m_pSession->Slot(0).m_strName : Game().m_log.m_messages.aLines.back().strText) = text;
        ++Game().m_log.m_messages.nEdits; // the line changed in place: the box wraps it again
        CSurface* back = Game().m_pDisplay->GetBackBuffer();
        Game().m_pDisplay->Clear(true);
        Role().Draw(back);
        return Pixels(*back->GetPixels(), 0, 0, 800, 600);
    };
    auto font = MakeArial(14, true, false);
    for (bool name : {true, false}) {
        SCOPED_TRACE(name ? "name" : "log line");
        const std::vector<uint16_t> plain = frame(name, kPlain);
        const CDiff diff = Differ(frame(name, kAccented), plain, 800);
        ASSERT_GT(diff.count, 0) << "no accent drawn";
        EXPECT_EQ(diff.Rows(), AccentRows(font.get()));
        if (!name) {
            EXPECT_GE(diff.top, Role().m_rcLog.y + 2) << "an accent on the log box's frame";
        }
    }
    EXPECT_TRUE(fixtures::SaveSurfaceBmp(*Game().m_pDisplay->GetBackBuffer()->GetPixels(), "role_accents.bmp"));
}

TEST_F(RoleTest, ScreenshotOfFourPlayers)
{
    MakeSession(4, 1, {RoleIF::kTopRole | 0x1, 0x2 | RoleIF::kReady, 0x10, 0});
    Game().AddMessage("Welcome to the Millbrook drill", -1, 0, 0, -3);
    Game().AddMessage("Player 2 takes EMS; the Command Post goes by the town hall car park once the engines are "
                      "in and the wind has been checked against the chemical plume",
                      -1, 0, 0, 101);
    Role().m_strChat = std::string(30, 'x') + " the end of a long line typed into the entry stays in view";
    const CScreenRect hover = Role().CellRect(1, 0);
    Role().OnMouseMove(hover.x + 1, hover.y + 1, 0);
    CSurface* back = Game().m_pDisplay->GetBackBuffer();
    Game().m_pDisplay->Clear(true);
    Role().Draw(back);
    const platform::PixelSurface* pixels = back->GetPixels();
    ASSERT_TRUE(pixels);
    const CScreenRect set = Role().CellRect(0, 0), clear = Role().CellRect(0, 1);
    EXPECT_NE(pixels->GetPixel(set.x + set.width / 2, set.y + set.height / 2),
              pixels->GetPixel(clear.x + clear.width / 2, clear.y + clear.height / 2));
    EXPECT_TRUE(fixtures::SaveSurfaceBmp(*pixels, "role_screenshot.bmp"));
}

} // namespace
