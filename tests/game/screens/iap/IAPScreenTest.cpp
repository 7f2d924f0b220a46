// The IAP phase screen over the demo scenario: modes by role, percentage steps, approval, rejection, the saved delay.
#include "core/display/CDisplay.h"
#include "game/screens/art/ScreenKit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "tests/game/screens/eoc/EOCFixture.h"
#include "tests/support/DisplayFixtures.h"

namespace {

// Adds two helpers to the screen fixture: SetPlan fills the working rows that a test then submits,
// and PlanPayload reads back what the screen posted, so a test can compare a plan going in with
// the message coming out.
class IAPScreenTest : public ScreenFixture {
public:
    // Writes each value into nProposed of work rows 0, 1, 2 … in order; rows after the last value
    // keep what Open gave them.
    void SetPlan(std::initializer_list<int32_t> values)
    {
        size_t s = 0;
        for (int32_t v : values)
            Iap().m_aWork[s++].nProposed = v;
    }
    // Decodes the payload of the last kGmAllocation post as back-to-back int32 values, stopping at
    // the first read that fails; with no such post the result is empty.
    std::vector<int32_t> PlanPayload() const
    {
        std::vector<int32_t> values;
        const CPost* post = LastPost(kGmAllocation);
        if (!post)
            return values;
        CByteReader in(post->payload.data(), post->payload.size());
        int32_t v = 0;
        while (in.ReadI32(v))
            values.push_back(v);
        return values;
    }
};

// Row 2's allocation is set before Open, so the 30 seen in both the working and the base copy can
// only come from the current allocation.
TEST_F(IAPScreenTest, SinglePlayStartsFromTheCurrentAllocation)
{
    Data().m_aSections[2].nAllocation = 30;
    Iap().Open(IAP_PhaseIF::kModeSingle);
    EXPECT_TRUE(Iap().m_bShown);
    EXPECT_EQ(Iap().m_uMode, IAP_PhaseIF::kModeSingle);
    EXPECT_EQ(Iap().m_aWork[2].nProposed, 30);
    EXPECT_EQ(Iap().m_aBase[2].nProposed, 30);
    EXPECT_EQ(Iap().ButtonCaption(0, false), "Submit");
    EXPECT_EQ(Iap().ButtonCaption(1, false), "");
}

// Arrow 0 raises a row by 10. m_run->Step() sits between clicks because a second step inside the
// same 100 ms is dropped (see the next test), so the refusals here come from the caps: 30 for row
// 0, 80 for row 1 (70 -> 80, then refused), and 0 as the floor for row 4 with arrow 1.
TEST_F(IAPScreenTest, CommandStopsAtThirtyAndOthersAtEighty)
{
    Iap().Open(IAP_PhaseIF::kModeSingle);
    EXPECT_TRUE(Iap().StepPercentage(0, 0)); // 20 -> 30
    EXPECT_EQ(Iap().m_aWork[0].nProposed, 30);
    m_run->Step();
    EXPECT_FALSE(Iap().StepPercentage(0, 0));
    EXPECT_EQ(Iap().m_aWork[0].nProposed, 30);
    Iap().m_aWork[1].nProposed = 70;
    EXPECT_TRUE(Iap().StepPercentage(1, 0));
    m_run->Step();
    EXPECT_FALSE(Iap().StepPercentage(1, 0));
    EXPECT_EQ(Iap().m_aWork[1].nProposed, 80);
    Iap().m_aWork[4].nProposed = 0;
    EXPECT_FALSE(Iap().StepPercentage(4, 1));
    EXPECT_EQ(Iap().m_aWork[4].nProposed, 0);
}

// The second click lands inside the same step and changes nothing; once m_run->Step() has advanced
// time, the third click lowers row 3 again, from 10 to 0.
TEST_F(IAPScreenTest, TwoClicksWithinAHundredMillisecondsStepOnce)
{
    Iap().Open(IAP_PhaseIF::kModeSingle);
    ClickIap(Iap().ArrowRect(3, 1));
    ClickIap(Iap().ArrowRect(3, 1));
    EXPECT_EQ(Iap().m_aWork[3].nProposed, 10);
    m_run->Step();
    ClickIap(Iap().ArrowRect(3, 1));
    EXPECT_EQ(Iap().m_aWork[3].nProposed, 0);
}

// The first plan sums to 110 and is refused with sound 2, with no post and the review flag kept.
// The second sums to 100 and is approved. Its payload holds ten values: the allocation, then the
// proposal, which are the same in single play.
TEST_F(IAPScreenTest, ApprovalNeedsExactlyOneHundred)
{
    Game().m_uMode |= kModePaused | kModeIAPReview;
    Iap().Open(IAP_PhaseIF::kModeSingle);
    SetPlan({30, 20, 20, 20, 20});
    ClickIap(Iap().ButtonRect(0));
    EXPECT_EQ(LastSound(), 2);
    EXPECT_TRUE(Iap().m_bShown);
    EXPECT_EQ(CountPosts(kGmAllocation), 0);
    // A refused plan is not a review.
    EXPECT_EQ(CountPosts(kGmIAPReviewed), 0);
    EXPECT_TRUE(Game().m_uMode & kModeIAPReview);
    EXPECT_EQ(Iap().ButtonCaption(0, true), "Not 100 %");

    SetPlan({30, 20, 20, 20, 10});
    ClickIap(Iap().ButtonRect(0));
    EXPECT_FALSE(Iap().m_bShown);
    EXPECT_EQ(PlanPayload(), (std::vector<int32_t>{30, 20, 20, 20, 10, 30, 20, 20, 20, 10}));
    EXPECT_EQ(Data().m_aSections[0].nAllocation, 30);
    EXPECT_EQ(Data().m_aSections[4].nAllocation, 10);
    EXPECT_EQ(CountPosts(kGmIAPReviewed), 1);
    EXPECT_FALSE(Game().m_uMode & kModeIAPReview);
    EXPECT_EQ(CountPosts(kGmIAPPenalty), 1);
    EXPECT_EQ(CountPosts(kGmIAPApproved), 1);
    EXPECT_FALSE(Game().m_uMode & kModePaused);
    // The log's lines joined: a message may take several.
    std::string told;
    for (const CLogLine& line : Game().m_log.m_messages.aLines)
        told += line.strText + " ";
    EXPECT_NE(told.find("The Zoranth has approved"), std::string::npos) << told;
}

// The 0x4000 role without kModeIAPReview only views: there is no Submit caption, the arrows
// refuse, and Exit closes the screen without posting.
TEST_F(IAPScreenTest, PlanningOutsideItsStateOnlyViews)
{
    MakeNetworked(0x4000);
    Iap().Open(0x4000);
    EXPECT_EQ(Iap().m_uMode, IAP_PhaseIF::kModeView);
    EXPECT_EQ(Iap().ButtonCaption(0, false), "");
    EXPECT_EQ(Iap().ButtonCaption(1, false), "Exit");
    EXPECT_FALSE(Iap().StepPercentage(1, 0));
    ClickIap(Iap().ButtonRect(1));
    EXPECT_FALSE(Iap().m_bShown);
    EXPECT_EQ(CountPosts(kGmAllocation), 0);
    EXPECT_EQ(CountPosts(kGmIAPReviewed), 0); // looking is not reviewing
}

// With kModeIAPReview set, the same role proposes. The payload starts with the unchanged
// allocation (five 20s) and then the proposal, and only nProposed takes the new values while the
// mode moves from review to approval.
TEST_F(IAPScreenTest, PlanningSubmitsOnlyTheProposal)
{
    MakeNetworked(0x4000);
    Game().m_uMode |= kModeIAPReview;
    Iap().Open(0x4000);
    ASSERT_EQ(Iap().m_uMode, IAP_PhaseIF::kModePropose);
    SetPlan({30, 30, 20, 10, 10});
    ASSERT_TRUE(Iap().PressButton(0));
    EXPECT_EQ(PlanPayload(), (std::vector<int32_t>{20, 20, 20, 20, 20, 30, 30, 20, 10, 10}));
    EXPECT_EQ(Data().m_aSections[0].nAllocation, 20);
    EXPECT_EQ(Data().m_aSections[1].nProposed, 30);
    EXPECT_EQ(CountPosts(kGmIAPSubmitted), 1);
    EXPECT_TRUE(Game().m_uMode & kModeIAPApproval);
    EXPECT_FALSE(Game().m_uMode & kModeIAPReview);
}

// In approve mode, Reject posts no allocation but still posts the approval message and a
// review-due message, and it moves the flags back from approval to review.
TEST_F(IAPScreenTest, ZoranthRejectsBackToPlanning)
{
    MakeNetworked(0x400);
    Game().m_uMode |= kModeIAPApproval;
    Iap().Open(0x400);
    ASSERT_EQ(Iap().m_uMode, IAP_PhaseIF::kModeApprove);
    EXPECT_EQ(Iap().ButtonCaption(1, false), "Reject");
    ASSERT_TRUE(Iap().PressButton(1));
    EXPECT_EQ(CountPosts(kGmAllocation), 0);
    EXPECT_EQ(CountPosts(kGmIAPApproved), 1);
    EXPECT_EQ(CountPosts(kGmIAPReviewDue), 1);
    EXPECT_FALSE(Game().m_uMode & kModeIAPApproval);
    EXPECT_TRUE(Game().m_uMode & kModeIAPReview);
}

TEST_F(IAPScreenTest, RightClickOnARowShowsItsChiefsInfo)
{
    Iap().Open(IAP_PhaseIF::kModeSingle);
    // Button 2 is a right click, and it shows the info of the unit in row 2 of side 0.
    ClickIap(Iap().RowRect(2), 2);
    ASSERT_TRUE(Game().m_pInfoBox->m_bShown);
    EXPECT_EQ(Game().m_pInfoBox->m_nEntry, Data().Unit(0, 2).nInfoTextId);
    // The help button replaces the row's info with entry 26 and leaves the IAP screen open.
    ClickIap(Iap().ButtonRect(2));
    EXPECT_EQ(Game().m_pInfoBox->m_nEntry, 26);
    EXPECT_EQ(Game().m_pInfoBox->m_strTitle, "About the IAP");
    EXPECT_TRUE(Iap().m_bShown);
}

TEST_F(IAPScreenTest, AccumulatedDelaySurvivesASave)
{
    // Two penalties of 5 and 10 add up to 15 before the save, and the save and load must keep that
    // sum.
    for (int32_t delay : {5, 10}) {
        CByteWriter w;
        w.WriteI32(delay);
        Game().PostGameMessage(kGmIAPPenalty, w.Bytes(), w.Size());
    }
    EXPECT_EQ(Iap().m_nPenaltyTotal, 15);
    ASSERT_TRUE(Game().SaveGame("iap"));
    ASSERT_TRUE(m_run->LoadSaved("iap"));
    EXPECT_EQ(Game().m_pIAP->m_nPenaltyTotal, 15);
}

// Every mode's explanation, after its two blank lines, fits the panel the layout gives it.
TEST_F(IAPScreenTest, EveryExplanationFitsItsPanel)
{
    // Row 1 of the art is the explanation panel. The 8x8 surface is only there to give the device
    // context a font to measure with.
    const CArtRow& panel = Iap().Art().Row(1);
    ASSERT_GT(panel.width, 16);
    auto font = MakeArial(16, true);
    platform::PixelSurface surface;
    ASSERT_TRUE(surface.Create(8, 8));
    platform::gdi::DeviceContext dc(surface);
    dc.SelectFont(font.get());
    for (uint32_t mode :
         {IAP_PhaseIF::kModeSingle, IAP_PhaseIF::kModePropose, IAP_PhaseIF::kModeApprove, IAP_PhaseIF::kModeView}) {
        Iap().m_uMode = mode;
        const std::string text = "\n\n" + Iap().ExplanationText();
        RECT rect{8, 0, panel.width - 8, 0};
        // DT_CALCRECT measures without drawing and sets rect.bottom to the height the wrapped text
        // needs within the width, which is inset 8 on each side; that height must leave 4 pixels
        // at the panel's foot.
        dc.DrawText(text.c_str(), -1, &rect, platform::gdi::DT_WORDBREAK | platform::gdi::DT_CALCRECT);
        EXPECT_LE(rect.bottom, panel.height - 4) << "mode " << mode;
    }
}

// The first IAP of play, as the game opens it over the map and the HUD.
TEST_F(IAPScreenTest, ScreenshotOfTheFirstIAP)
{
    // Reminder check 0 opens the first IAP by itself, which the assert confirms, so the screenshot
    // shows it as play does.
    Game().CheckIAPReminders(0);
    ASSERT_TRUE(Iap().m_bShown);
    Game().Draw();
    ASSERT_TRUE(fixtures::SaveSurfaceBmp(*Game().m_pDisplay->GetBackBuffer()->GetPixels(), "iap_first.bmp"));
}

TEST_F(IAPScreenTest, ScreenshotOfSinglePlay)
{
    Iap().Open(IAP_PhaseIF::kModeSingle);
    CSurface* back = Game().m_pDisplay->GetBackBuffer();
    ASSERT_TRUE(back);
    // The back buffer is cleared so that the picture holds only the IAP screen.
    Game().m_pDisplay->Clear(true);
    Iap().Draw(back);
    ASSERT_TRUE(fixtures::SaveSurfaceBmp(*back->GetPixels(), "iap_screenshot.bmp"));
}

} // namespace

TEST(IAPPenalty, AddsOnlyAReminderStepAndStopsAtItsLimit)
{
    // Each case gives the total before the call, the amount to add, the total expected after, and
    // whether AddPenalty reports an addition.
    const struct {
        int32_t total, amount, after;
        bool added;
    } cases[] = {
        {0, 30, 30, true},
        {0, 0, 0, false},
        {0, -30, 0, false},
        {0, INT32_MAX, 0, false},
        {IAP_PhaseIF::kMaxPenaltyTotal - 10, 30, IAP_PhaseIF::kMaxPenaltyTotal, true},
    };
    // Zero, negative and INT32_MAX amounts are refused and leave the total as it was. An amount of
    // 30 on a total 10 below kMaxPenaltyTotal is accepted but stops at the limit.
    for (const auto& c : cases) {
        int32_t total = c.total;
        EXPECT_EQ(IAP_PhaseIF::AddPenalty(total, c.amount), c.added) << c.amount;
        EXPECT_EQ(total, c.after) << c.amount;
    }
}
