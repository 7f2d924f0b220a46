// A trainee's first minutes of the shipped demo, played through the game's own input from the lobby: the
// briefing, the first plan, the Command Post, the Staging Area, a dispatch, a save and a load; at each step what
// the screen shows is what the game holds. Screenshots of the steps go to the test's folder in the build tree.
#include "core/display/CDisplay.h"
#include "core/widgets/CPopupMenuView.h"
#include "core/world/Map2DLinked.h"
#include "core/world/PathData.h"
#include "core/world/Sprite.h"
#include "core/world/SpriteManager.h"
#include "core/world/StationData.h"
#include "game/rules/TimeHHMM.h"
#include "game/screens/briefing/BriefingIF.h"
#include "game/screens/eoc/EOC.h"
#include "game/screens/eoc/EOCUnitData.h"
#include "game/screens/hud/HUD.h"
#include "game/screens/iap/IAP_PhaseIF.h"
#include "game/screens/lobby/MPlayIF.h"
#include "game/sim/IncidentWorld.h"
#include "game/sim/SimRandom.h"
#include "game/sim/SquadTypes.h"
#include "tests/game/app/DemoGame.h"
#include "tests/support/DisplayFixtures.h"
#include "tools/demo/TownPlan.h"

#include <algorithm>
#include <cstring>

namespace {

namespace fs = std::filesystem;

// Points inside the demo bar's buttons.
constexpr int kCommandX = 110, kCommandY = 468;
constexpr int kMapSwitchX = 45, kMapSwitchY = 503;
constexpr int kOptionsX = 180, kOptionsY = 503;
// Command items and Options items by position.
constexpr int kItemEOC = 1, kItemCommandPost = 2, kItemStagingArea = 4;
constexpr int kItemSave = 2;

class FirstMinutesTest : public demo_game::DemoRunsTest {
protected:
    void SetUp() override
    {
        DemoRunsTest::SetUp();
        m_folder = fixtures::TestFolder();
    }
    void TearDown() override
    {
        g_pGame = nullptr;
        m_run.reset();
        m_clock.reset();
        DemoRunsTest::TearDown();
    }

    // A game at the lobby over its own copy of the demo data (or over the folder of an earlier one).
    CGame& Open(const fs::path& folder = {})
    {
        if (folder.empty()) {
            m_run = NewRun();
        } else {
            m_run = std::make_unique<demo_game::CDemoGame>(folder);
        }
        // This test's clock drives the game (the run's own was made last).
        const uint32_t now = platform::GetTickCount();
        m_clock.reset();
        m_clock = std::make_unique<platform::ManualClock>(now);
        CGame& game = m_run->Game();
        g_pGame = &game;
        EXPECT_TRUE(game.LoadFrontEnd());
        game.m_uMode = kModeLobby | kModeFrontEnd | kModeSound;
        return game;
    }
    CGame& G() { return m_run->Game(); }
    CIncidentWorld& World() { return *G().m_pIncidentWorld; }

    static int32_t Pack(int x, int y) { return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (x & 0xFFFF)); }
    void Click(int x, int y, uint32_t buttons = 1)
    {
        G().OnMouse(0x200, 0, Pack(x, y), 0);
        G().OnMouse(0x201, buttons, Pack(x, y), 1);
        G().OnMouse(0x202, 0, Pack(x, y), 2);
    }
    void ClickRect(const RECT& r) { Click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    void Key(uint32_t code) { G().OnKeyDown(code, 3); }
    void Type(const std::string& text)
    {
        for (char c : text)
            G().OnChar(static_cast<uint8_t>(c));
    }
    // Chooses the line of the open pop-up menu that carries a value.
    bool Choose(int value)
    {
        CPopupMenuView* view = G().m_pPopupView.get();
        CPopupMenu* menu = view && view->IsShown() ? view->GetOpenMenu() : nullptr;
        for (int i = 0; menu && i < menu->GetCount(); ++i) {
            if (menu->GetItem(i)->nValue != value)
                continue;
            Click(menu->GetX() + 10,
                  menu->GetY() + view->GetEdgeHeight() + i * view->GetItemHeight() + view->GetItemHeight() / 2);
            return true;
        }
        return false;
    }
    bool MenuItem(int x, int y, int value, uint32_t buttons = 1)
    {
        Click(x, y, buttons);
        return Choose(value);
    }
    // The game's own tick, 10 ms at a time.
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_clock->Advance(10);
            G().Tick();
        }
    }
    int32_t Now() { return G().m_pRuntime->GetCurrentTime(); }
    void Minutes(int count)
    {
        const int32_t until = AddTimeHHMM(Now(), count);
        for (int guard = 0; guard < 100000 && Now() != until; ++guard)
            Ticks(1);
        ASSERT_EQ(Now(), until);
    }
    // Game minutes, at most `limit`, until `done` holds.
    bool MinutesUntil(int limit, const std::function<bool()>& done)
    {
        for (int i = 0; i < limit && !done(); ++i)
            Minutes(1);
        return done();
    }
    void CentreOn(int wx, int wy)
    {
        G().m_pMap->CenterViewAt(&G().m_pSquadGame->m_rcView, wx, wy);
        G().RefreshView();
    }
    bool ToScreen(int wx, int wy, int& x, int& y)
    {
        return G().m_pMap->WorldToView(G().m_pSquadGame->m_rcView, &x, &y, wx, wy);
    }
    static std::pair<int, int> Middle(const demo::NamedRect& r)
    {
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    const CIncidentNode* ZoneAt(const demo::NamedRect& r)
    {
        const auto [x, y] = Middle(r);
        return World().ZoneNodeAt(G().m_pPathData->GetTileAt(x, y));
    }

    // The picture on the screen, kept as a BMP in the test's folder.
    void Shot(const std::string& name)
    {
        G().Draw();
        ASSERT_EQ(G().m_pDisplay->Present(), DD_OK);
        std::string file = std::to_string(++m_nShots) + "_" + name + ".bmp";
        std::replace(file.begin(), file.end(), ' ', '_');
        EXPECT_TRUE(fixtures::SaveSurfaceBmp(*G().m_pDisplay->GetPrimary()->GetPixels(), m_folder + "/" + file));
    }
    // The message panel shows the log's newest line, and the words given somewhere on its page.
    void ExpectPanelShowsTheLog(const std::string& words = {})
    {
        const auto& lines = G().m_log.m_messages.aLines;
        ASSERT_FALSE(lines.empty());
        std::string page;
        for (const std::string& row : G().m_pHUD->m_aMessageRows)
            page += (page.empty() ? "" : " ") + row;
        EXPECT_GE(page.size(), lines.back().strText.size());
        EXPECT_EQ(page.substr(page.size() - std::min(page.size(), lines.back().strText.size())), lines.back().strText)
            << page;
        if (!words.empty()) {
            EXPECT_NE(page.find(words), std::string::npos) << words << " not in: " << page;
        }
    }
    // The whole log as one text, its wrapped lines joined again.
    std::string LogText()
    {
        std::string text;
        for (const CLogLine& line : G().m_log.m_messages.aLines)
            text += line.strText + " ";
        return text;
    }
    bool InfoShows(const std::string& text)
    {
        G().m_pHUD->DrawInfoPanel(nullptr, -1);
        const auto& texts = G().m_pHUD->m_aInfoTexts;
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // A Command item's facility placed on the middle of a zone, with a click off it first.
    void PlaceFacility(int item, const demo::NamedRect& zone, const std::string& name, int code)
    {
        ASSERT_TRUE(MenuItem(kCommandX, kCommandY, item)) << name;
        ASSERT_EQ(G().m_nInputState, item + 3) << name;
        EXPECT_EQ(G().m_nZoomLevel, 1); // the wide view, the flagged zones shown
        Shot("placing_" + name);
        Click(5, 5); // the map's corner: no flagged zone there
        EXPECT_EQ(G().m_nInputState, item + 3);
        G().Draw();
        ExpectPanelShowsTheLog("The " + name + " goes on a flagged zone");
        const auto [wx, wy] = Middle(zone);
        int sx = 0, sy = 0;
        ASSERT_TRUE(ToScreen(wx, wy, sx, sy));
        Click(sx, sy);
        EXPECT_EQ(G().m_nInputState, 0);
        const CIncidentNode* node = ZoneAt(zone);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_nType, code);
        // Its picture at the wide view's place, and its name and cue card in the info panel.
        ASSERT_NE(node->m_pSprite, nullptr);
        // The log's last line tells what was set up, and where, in place of the hint to click a marked area.
        G().Draw();
        ExpectPanelShowsTheLog(name + " set up ");
        Shot(name);
        EXPECT_EQ(node->m_pSprite->m_nZoom, 1);
        EXPECT_NEAR(node->m_pSprite->m_nScreenX + node->m_pSprite->m_anFrameWidth[1] / 2, sx, 4);
        G().m_pHUD->ShowInfo(HUD::kInfoSprite, node->m_pSprite);
        EXPECT_TRUE(InfoShows(name));
        Key(kVkAdd); // back to the close view
    }
    // Command > EOC: a unit of a section ordered with Done, after `grant` Resource Points moved to the section on
    // the Command tab.
    void OrderUnit(int section, int unit, int grant = 0)
    {
        ASSERT_TRUE(MenuItem(kCommandX, kCommandY, kItemEOC));
        ASSERT_TRUE(G().m_pEOC->m_bShown);
        ClickRect(G().m_pEOC->TabRect(0));
        for (int i = 0; i < grant; ++i) {
            Ticks(11); // one move per 100 ms
            ClickRect(G().m_pEOC->ArrowRect(section, 0));
        }
        ClickRect(G().m_pEOC->TabRect(section));
        ClickRect(G().m_pEOC->UnitRect(section, unit));
        Shot("eoc_" + std::to_string(section) + "_" + std::to_string(unit));
        ClickRect(G().m_pEOC->DoneRect());
        EXPECT_FALSE(G().m_pEOC->m_bShown);
        EXPECT_FALSE(G().m_uMode & kModePaused);
        EXPECT_TRUE(G().m_pEOCUnitData->m_aSections[static_cast<size_t>(section)].uOrdered & (1u << unit));
    }
    bool UnitActive(int section, int unit)
    {
        return G().m_pEOCUnitData->m_aSections[static_cast<size_t>(section)].uActivated & (1u << unit);
    }

    std::unique_ptr<demo_game::CDemoGame> m_run;
    std::unique_ptr<platform::ManualClock> m_clock;
    std::string m_folder;
    int m_nShots = 0;
    const demo::TownPlan m_plan = demo::MakeMillbrookPlan();
};

TEST_F(FirstMinutesTest, BriefingPlanFacilitiesDispatchSaveAndLoadShowWhatTheGameHolds)
{
    CGame& game = Open();
    // The lobby's single play of the demo: the briefing, then play at F4.
    game.m_pLobby->m_strChosenName = "Millbrook.zri";
    ASSERT_TRUE(game.StartOrJoinGame());
    ASSERT_TRUE(game.m_pBriefing->m_bShown);
    Shot("briefing");
    Key(kVkF4);
    ASSERT_TRUE(G().m_uMode & kModeRunning);

    // The first plan opens by itself and pauses the game; the trainee approves it.
    for (int i = 0; i < 1000 && !G().m_pIAP->m_bShown; ++i)
        Ticks(1);
    ASSERT_TRUE(G().m_pIAP->m_bShown);
    EXPECT_TRUE(G().m_uMode & kModePaused);
    Shot("plan");
    ClickRect(G().m_pIAP->ButtonRect(0));
    EXPECT_FALSE(G().m_pIAP->m_bShown);
    if (G().m_uMode & kModePaused)
        Key(kVkPause);
    ASSERT_FALSE(G().m_uMode & kModePaused);
    Minutes(1);
    Shot("play");
    ExpectPanelShowsTheLog();

    // The Command Post, west of the yard, once the incident has put its first object on the map.
    const demo::NamedRect& west = m_plan.zones.at(5);
    const demo::NamedRect& carPark = m_plan.zones.at(3);
    ASSERT_TRUE(MinutesUntil(20, [&] { return World().Objects().Size() > 0; }));
    PlaceFacility(kItemCommandPost, west, "Command Post", 191);

    // The patrol walks to the site by its order menu; the first unit on scene brings Command its Resource Points.
    const demo::NamedRect& site = m_plan.zones.at(0);
    CSquad* patrol = G().m_pSquadGame->Scenario()->Units().front();
    CentreOn(static_cast<int>(patrol->m_fX), static_cast<int>(patrol->m_fY));
    G().Draw();
    int px = 0, py = 0;
    ASSERT_TRUE(ToScreen(static_cast<int>(patrol->m_fX), static_cast<int>(patrol->m_fY), px, py));
    // Evacuate is greyed for the patrol: a click on it leaves the menu open and says what it needs.
    ASSERT_TRUE(MenuItem(px, py, kActEvacuate, 2));
    EXPECT_TRUE(G().m_pPopupView->IsShown());
    G().Draw();
    ExpectPanelShowsTheLog(
        "Evacuate needs the Emergency Services Branch active in the EOC and a casualty down beside the squad.");
    Shot("greyed_order");
    ASSERT_TRUE(Choose(kActMove));
    Shot("order_move");
    int tx = 0, ty = 0;
    ASSERT_TRUE(ToScreen(site.left + 48, site.top + 48, tx, ty));
    Click(tx, ty);
    EXPECT_EQ(patrol->m_nNextState, kActMove);
    const CEOCSection& command = G().m_pEOCUnitData->m_aSections[0];
    ASSERT_TRUE(MinutesUntil(10, [&] { return command.fResourcePoints >= 10.0f; }));

    // The Operations chief, then, once he is in place, the Staging Area Manager: the Staging Area opens.
    OrderUnit(0, 1);
    ASSERT_TRUE(MinutesUntil(
        10, [&] { return UnitActive(0, 1) && ZoneAt(carPark) && ZoneAt(carPark)->m_nType == kIncFlaggedZone; }));
    ASSERT_TRUE(MinutesUntil(10, [&] { return command.fResourcePoints >= 3.0f; }));
    OrderUnit(1, 1, 3);
    ASSERT_TRUE(MinutesUntil(10, [&] { return UnitActive(1, 1); }));
    PlaceFacility(kItemStagingArea, carPark, "Staging Area", 193);

    // A dispatch from the first fire station on the area map: its page counts one engine fewer.
    ASSERT_TRUE(MinutesUntil(10, [&] { return command.fResourcePoints >= 10.0f; }));
    Click(kMapSwitchX, kMapSwitchY);
    ASSERT_EQ(G().m_nView, 1);
    G().Draw();
    CSprite* station = nullptr;
    for (CSprite* s = G().m_pAreaSprites->GetHead(); s; s = s->m_pNext)
        if (s->Kind() == kStationSprite && std::string(s->m_szName) == "Millbrook Fire Station 1")
            station = s;
    ASSERT_NE(station, nullptr);
    const CStationResource* engines = station->m_pStationData->GetResource(0);
    ASSERT_NE(engines, nullptr);
    const int before = engines->m_nAvailable;
    int sx = 0, sy = 0;
    station->GetScreenPosition(&sx, &sy);
    sx += (station->m_rcSource.right - station->m_rcSource.left) / 2;
    sy += (station->m_rcSource.bottom - station->m_rcSource.top) / 2;
    ASSERT_TRUE(MenuItem(sx, sy, 0, 2));
    ASSERT_EQ(engines->m_nAvailable, before - 1);
    Shot("dispatch");
    const std::string line = std::to_string(before - 1) + " - " + engines->m_szName + "(s) " +
                             (engines->m_bOnCall ? "On Call" : "At Station");
    EXPECT_TRUE(InfoShows(line)) << line;
    Click(kMapSwitchX, kMapSwitchY);
    ASSERT_EQ(G().m_nView, 0);

    // A keypad zoom types nothing into the chat line.
    Key(kVkSubtract);
    Type("-");
    EXPECT_EQ(G().m_pHUD->m_strChat, "");
    Key(kVkAdd);
    Type("+");

    // Options > Save Game, named and saved with Enter. The saved log is the one shown as the save began.
    Minutes(1);
    G().Draw();
    const std::vector<std::string> page = G().m_pHUD->m_aMessageRows;
    ASSERT_TRUE(MenuItem(kOptionsX, kOptionsY, kItemSave));
    ASSERT_TRUE(G().m_pHUD->m_bSaveOpen);
    Type("Ten minutes\r");
    ASSERT_FALSE(G().m_pHUD->m_bSaveOpen);
    ASSERT_TRUE(fs::exists(m_folders.back() / "Saves" / "Ten minutes" / "SaveData.zrd"));
    G().Draw();
    ExpectPanelShowsTheLog("The game was saved as \"Ten minutes\".");
    Shot("saved");
    const int32_t savedAt = Now();
    const int facilities = static_cast<int>(G().m_pEOCUnitData->m_uFacilityFlags);

    // The lobby of a new run on the same folder loads it: the briefing again, then the game as it was saved.
    const fs::path folder = m_folders.back();
    m_run.reset();
    Open(folder);
    G().m_uMode |= kModeFromSave;
    G().m_pLobby->m_strChosenName = "Ten minutes";
    ASSERT_TRUE(G().StartOrJoinGame());
    Key(kVkF4);
    ASSERT_TRUE(G().m_uMode & kModeRunning);
    Shot("loaded");
    EXPECT_EQ(Now(), savedAt);
    EXPECT_EQ(G().m_pHUD->m_aMessageRows, page);
    EXPECT_EQ(static_cast<int>(G().m_pEOCUnitData->m_uFacilityFlags), facilities);
    EXPECT_EQ(ZoneAt(west)->m_nType, 191);
    EXPECT_EQ(ZoneAt(carPark)->m_nType, 193);
    Ticks(100);
    ExpectPanelShowsTheLog();
}

// The greyed Set Command Post says what it waits for, also after a spill the log told of and a blast whose event
// tells of debris but left no debris object: the reason says a spreading spill is no such object and a blast may
// leave none, so it does not gainsay the log; the device reported at 09:45 then opens the item.
TEST_F(FirstMinutesTest, TheGreyedCommandPostSaysWhatItWaitsForEvenAfterABlastWithoutDebris)
{
    CGame& game = Open();
    SeedSimRandom(29); // a run whose blast at 09:42 leaves no debris
    game.m_pLobby->m_strChosenName = "Millbrook.zri";
    ASSERT_TRUE(game.StartOrJoinGame());
    Key(kVkF4);
    for (int i = 0; i < 1000 && !G().m_pIAP->m_bShown; ++i)
        Ticks(1);
    ASSERT_TRUE(G().m_pIAP->m_bShown);
    ClickRect(G().m_pIAP->ButtonRect(0));
    if (G().m_uMode & kModePaused)
        Key(kVkPause);
    ASSERT_TRUE(MinutesUntil(15, [&] {
        return LogText().find("Debris is scattered over the yard") != std::string::npos;
    })) << "no blast in this run: choose a seed whose blast comes at 09:42";
    ASSERT_EQ(Now(), 942);
    ASSERT_EQ(World().Objects().Size(), 0)
        << "the blast left debris in this run: choose a seed whose blast leaves none";

    const std::string why = "The ICS facilities open once the incident puts its first hazard object on the map: a "
                            "gas or water leak, live wires, a device, debris, burnt ground or residue. None yet (a "
                            "fire or a spill is not one; a blast may leave no debris).";
    ASSERT_TRUE(MenuItem(kCommandX, kCommandY, kItemCommandPost));
    EXPECT_TRUE(G().m_pPopupView->IsShown()); // greyed: the menu stays
    G().Draw();
    ExpectPanelShowsTheLog();
    Shot("greyed_command_post");
    // The reason takes more rows than the panel's page: the page ends with it, its first row marked as going on, and a
    // row back at a time brings in the rest of it.
    const auto& rows = G().m_pHUD->m_aMessageRows;
    auto unmarked = [](std::string row) {
        return row.rfind(CLogPager::kGoesOn, 0) == 0 ? row.substr(std::strlen(CLogPager::kGoesOn)) : row;
    };
    std::string told;
    for (const std::string& row : rows)
        told += (told.empty() ? "" : " ") + unmarked(row);
    for (int i = 0; i < 10 && told.find(why) == std::string::npos && !rows.empty(); ++i) {
        G().ScrollMessageLog(0); // a row back
        told = unmarked(rows.front()) + " " + told;
    }
    EXPECT_NE(told.find(why), std::string::npos) << told;
    G().ScrollMessageLog(5); // back to the end, which follows new lines
    Key(kVkEscape);

    ASSERT_TRUE(MinutesUntil(5, [&] { return World().Objects().Size() > 0; }));
    EXPECT_EQ(Now(), 945);
    PlaceFacility(kItemCommandPost, m_plan.zones.at(5), "Command Post", 191);
    EXPECT_NE(LogText().find("Command Post set up 100 meters West of the incident site (West of the yard)."),
              std::string::npos);
}

} // namespace
