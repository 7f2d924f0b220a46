// A network game over the minutes whose turns fire events: every machine stamps what the host tells with the
// host's time, in its log file, its message panel, its Incident History and its score lines, and the costs agree.
#include "game/app/Game.h"
#include "game/rules/RulesGame.h"
#include "game/screens/debrief/DeBriefIF.h"
#include "tests/game/net/NetGameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace netgame;

// The demo's spill fires two to four minutes after the opening fire, the school's hidden event at 0936: both at a
// minute's turn, both with a review entry and a score line.
constexpr int32_t kPlayUntil = 937;
// One authority step a tick: the fixture's tick adds 20 ms to this.
constexpr uint32_t kStepMs = 500;

std::string Words(const std::string& text)
{
    std::istringstream in(text);
    std::string words;
    for (std::string word; in >> word;)
        words += word + " ";
    return words;
}

// The log file's lines of the given tags: score lines whole, event lines as words (each machine wraps by its own
// panel's width).
struct FileLog {
    std::vector<std::string> scores;
    std::string events;
};

FileLog ReadLog(Player& p)
{
    FileLog log;
    std::istringstream in(demo_game::ReadFileText(p.dir / "ZR-Log.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Score,", 0) == 0)
            log.scores.push_back(line);
        else if (line.rfind("Event,Red,", 0) == 0 || line.rfind("Hidden Event,Red,", 0) == 0)
            log.events += Words(line.substr(line.find("Red,") + 4));
    }
    return log;
}

// The message panel's event messages, each one's pieces joined.
std::vector<std::string> PanelEvents(Player& p)
{
    std::map<int32_t, std::string> messages;
    for (const CLogLine& line : p.game->m_log.m_messages.aLines)
        if (line.nKind == kMsgEvent || line.nKind == kMsgHiddenEvent)
            messages[line.nMessage] += Words(line.strText);
    std::vector<std::string> out;
    for (auto& [number, text] : messages)
        out.push_back(std::move(text));
    return out;
}

// The Incident History: each entry's time, text and score text.
std::vector<std::string> History(Player& p)
{
    std::vector<std::string> out;
    for (const CReviewEntry& e : p.game->m_log.m_aReview)
        out.push_back(std::to_string(e.rec.nTime) + " " + e.strText + " / " + e.rec.strScoreText);
    return out;
}

class MinuteTurnTest : public NetGameFixture {};

TEST_F(MinuteTurnTest, EveryMachineStampsWhatAMinutesTurnFiresWithTheHostsTime)
{
    Player& host = Host();
    Player& ann = Join("Ann");
    ASSERT_TRUE(ann.G().m_pSession);
    ASSERT_TRUE(IntoPlay());
    CScoring& hostClock = host.game->m_pRules->m_scoring;
    CScoring& annClock = ann.game->m_pRules->m_scoring;

    // One authority step at a time, each taken in whole by the client before the next: at a minute's turn the
    // client hears the clock twice in a step, the second time with the minute's costs, so it waits for the whole
    // clock state and not for the tick alone.
    for (int step = 0; host.game->GetTimeOfDay() < kPlayUntil; ++step) {
        ASSERT_LT(step, 30 * 60) << host.game->GetTimeOfDay();
        m_clock->Advance(kStepMs);
        Tick();
        ASSERT_TRUE(Settle([&] { return annClock.GetClockState() == hostClock.GetClockState(); }));
    }
    ASSERT_EQ(ann.game->GetTimeOfDay(), host.game->GetTimeOfDay());

    const FileLog ours = ReadLog(host);
    const FileLog theirs = ReadLog(ann);
    // The minute's turns fired what this test is about.
    const auto has = [](const std::vector<std::string>& lines, const std::string& text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(has(ours.scores, "Score,Chemical spill on the loading dock,093"))
        << ::testing::PrintToString(ours.scores);
    ASSERT_TRUE(has(ours.scores, "Score,School moves children outside,0936 ")) << ::testing::PrintToString(ours.scores);
    EXPECT_EQ(theirs.scores, ours.scores);
    EXPECT_EQ(theirs.events, ours.events);
    EXPECT_EQ(History(ann), History(host));
    // The client, holding no role, shows every event; the host those of its roles, each as the client does.
    const std::vector<std::string> annPanel = PanelEvents(ann);
    const std::vector<std::string> hostPanel = PanelEvents(host);
    ASSERT_FALSE(hostPanel.empty());
    for (const std::string& message : hostPanel)
        EXPECT_TRUE(std::find(annPanel.begin(), annPanel.end(), message) != annPanel.end()) << message;
    EXPECT_EQ(annClock.GetCost(), hostClock.GetCost());

    // The scores at the end are the host's on every machine.
    host.G().PostGameSignal(kGmEndScenario);
    ASSERT_TRUE(Until([&] { return (host.G().m_uMode & kModeDebrief) && (ann.G().m_uMode & kModeDebrief); }));
    EXPECT_EQ(ann.game->m_pDebrief->m_anResults, host.game->m_pDebrief->m_anResults);
    EXPECT_EQ(ann.game->m_pDebrief->m_astrResultText, host.game->m_pDebrief->m_astrResultText);
}

} // namespace
