// The briefing of a network game on the host and on a client, at the start and reopened from the Command menu in
// play, for a new game and a resumed saved one: the scenario's page as a single play of it shows it.
#include "game/app/Game.h"
#include "game/screens/briefing/BriefingIF.h"
#include "game/screens/iap/IAP_PhaseIF.h"
#include "game/screens/lobby/MPlayIF.h"
#include "core/widgets/CPopupMenu.h"
#include "core/widgets/CPopupMenuView.h"
#include "core/display/CDisplay.h"
#include "core/display/CSurface.h"
#include "platform/display/PixelSurface.h"
#include "tests/game/net/NetGameFixture.h"
#include "tests/support/DisplayFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace netgame;

constexpr int kCommandX = 110, kCommandY = 468; // inside the HUD's Command button
constexpr int kItemBriefing = 9;

// What a player's briefing shows: its lines, its date apart (a page built on another day says another), and the
// pixels of its text area on the screen.
struct Shown {
    std::vector<std::string> lines;
    std::string date;
    std::vector<uint16_t> pixels;
};

class NetBriefingTest : public NetGameFixture {
protected:
    static int32_t Pack(int x, int y) { return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (x & 0xFFFF)); }
    static void Click(Player& p, int x, int y)
    {
        p.G().OnMouse(0x200, 0, Pack(x, y), 0);
        p.G().OnMouse(0x201, 1, Pack(x, y), 1);
        p.G().OnMouse(0x202, 0, Pack(x, y), 2);
    }
    // The game's screen drawn now, kept under the build tree as `shot`, and what its briefing shows.
    static Shown BriefingOf(Player& p, const std::string& shot)
    {
        Shown shown;
        CGame& game = p.G();
        const std::string marker = ", the time is";
        for (std::string line : game.m_pBriefingText->m_aLines) {
            const size_t at = line.find(marker);
            if (line.rfind("Today is ", 0) == 0 && at != std::string::npos) {
                shown.date = line.substr(0, at);
                line = "Today is" + line.substr(at);
            }
            shown.lines.push_back(line);
        }
        game.Draw();
        EXPECT_EQ(game.m_pDisplay->Present(), DD_OK);
        const platform::PixelSurface& screen = *game.m_pDisplay->GetPrimary()->GetPixels();
        EXPECT_TRUE(fixtures::SaveSurfaceBmp(screen, shot + ".bmp"));
        const RECT& r = game.m_pBriefing->m_rcText;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                shown.pixels.push_back(screen.GetPixel(x, y));
        return shown;
    }
    // The demo's briefing in a single play, its player gone afterwards.
    Shown SinglePlay()
    {
        Player& single = NewPlayer(0);
        single.G().m_pLobby->m_strChosenName = "Millbrook.zri";
        EXPECT_TRUE(single.G().StartOrJoinGame());
        EXPECT_TRUE(single.G().m_uMode & kModeBriefing);
        Shown shown = BriefingOf(single, "briefing_single");
        m_players.clear();
        return shown;
    }
    static void ExpectShows(const Shown& shown, const Shown& single, const std::string& who)
    {
        SCOPED_TRACE(who);
        ASSERT_GT(single.lines.size(), 5u); // title, date, wind, and the description
        EXPECT_EQ(shown.lines, single.lines);
        // The same text draws the same page (unless midnight came between the two).
        if (shown.date == single.date) {
            EXPECT_TRUE(shown.pixels == single.pixels) << "the text area differs from the single play's";
        }
    }
    // The host (first player) and the client `client`: each shows the single play's briefing at the start, and again
    // when it reopens it from the Command menu in play.
    void ExpectBriefingEverywhere(const Shown& single, Player& client, const std::string& name)
    {
        Player& host = *m_players.front();
        ASSERT_TRUE(client.G().m_pSession) << client.G().m_pLobby->m_strNotice;
        for (Player* p : {&host, &client}) {
            const std::string who = name + (p == &host ? "_host" : "_client");
            ASSERT_TRUE(p->G().m_uMode & kModeBriefing) << who;
            ASSERT_TRUE(p->G().m_pBriefing->m_bShown) << who;
            ExpectShows(BriefingOf(*p, "briefing_" + who), single, who);
        }
        ASSERT_TRUE(IntoPlay());
        for (Player* p : {&host, &client}) {
            const std::string who = name + (p == &host ? "_host" : "_client") + "_reopened";
            // The plan the game opens for the Zoranth at the start is submitted first.
            if (const IAP_PhaseIF* plan = p->G().m_pIAP.get(); plan && plan->m_bShown) {
                const RECT submit = plan->ButtonRect(0);
                Click(*p, (submit.left + submit.right) / 2, (submit.top + submit.bottom) / 2);
                ASSERT_FALSE(plan->m_bShown) << who;
            }
            Click(*p, kCommandX, kCommandY);
            CPopupMenuView* view = p->G().m_pPopupView.get();
            CPopupMenu* menu = view && view->IsShown() ? view->GetOpenMenu() : nullptr;
            ASSERT_TRUE(menu) << who;
            int row = -1;
            for (int i = 0; i < menu->GetCount(); ++i)
                if (menu->GetItem(i)->nValue == kItemBriefing)
                    row = i;
            ASSERT_GE(row, 0) << who;
            Click(*p, menu->GetX() + 10,
                  menu->GetY() + view->GetEdgeHeight() + row * view->GetItemHeight() + view->GetItemHeight() / 2);
            ASSERT_TRUE(p->G().m_uMode & kModeBriefingReopened) << who;
            ExpectShows(BriefingOf(*p, "briefing_" + who), single, who);
        }
    }
};

TEST_F(NetBriefingTest, ANewGameShowsTheScenariosBriefingOnTheHostAndTheClient)
{
    const Shown single = SinglePlay();
    Host();
    ExpectBriefingEverywhere(single, Join("Ann"), "new");
}

TEST_F(NetBriefingTest, AResumedSavedGameShowsTheScenariosBriefingOnTheHostAndTheClient)
{
    const Shown single = SinglePlay();
    ResumingHost(SavedDemo("Kept", 4));
    ExpectBriefingEverywhere(single, Join("Ann"), "resumed");
}

} // namespace
