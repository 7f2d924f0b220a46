// Score rules and end-of-scenario scoring: the rules file, the score table, "Score-Log.txt" and the messages.
#include "game/rules/Scoring.h"
#include "platform/system/FileLayer.h"
#include "platform/system/MessageBox.h"
#include "tests/support/SafeWriteCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace {

// Joins the rules data folder, fixed at build time by ZR_RULES_DATA, with a relative name using a
// forward slash.
std::string DataPath(const std::string& relative)
{
    return std::string(ZR_RULES_DATA) + "/" + relative;
}

std::string SourceFile(const std::string& relative)
{
    // Reads the whole file in binary, so CR LF pairs reach the parser unchanged. A missing file
    // leaves the stream failed and gives an empty string, which is why callers that compare
    // against expected text first assert that it is not empty.
    std::ifstream in(DataPath(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path TempFolder()
{
    // Two draws from std::random_device name the folder, so tests that run at the same time get
    // different folders. Each test that creates one removes it with remove_all at its end.
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("zr-rules-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Stands in for the game behind CScoring. Every lookup for a key it was not given returns 0. It
// counts FinalTally calls and records each posted message in order, so tests can read back ids and
// payloads.
class ScoreHost : public IScoringHost {
public:
    int32_t GetActivationTime(int32_t section, int32_t unit) const override
    {
        // The key is (section, unit), and the value is an activation time in HHMM. For example,
        // DemoState maps (1, 7) to 955.
        auto it = mapActivated.find({section, unit});
        return it == mapActivated.end() ? 0 : it->second;
    }
    int32_t GetFacilityTime(int32_t facility) const override
    {
        auto it = mapFacilities.find(facility);
        return it == mapFacilities.end() ? 0 : it->second;
    }
    // Indexes the five-entry array directly, so only sections 0 to 4 can be asked for.
    float GetResourcePoints(int32_t section) const override { return afPoints[section]; }
    int32_t GetIAPPenalty() const override { return nPenalty; }
    int32_t CountBurningTiles() const override { return nBurning; }
    int32_t CountChemicalTiles() const override { return nChemical; }
    int32_t CountVisibleSpills() const override { return nSpills; }
    int32_t CountObjects(int32_t type, bool includeHidden) const override
    {
        // includeHidden is part of the key. A count stored for (128, true) is therefore not
        // returned for (128, false).
        auto it = mapObjects.find({type, includeHidden});
        return it == mapObjects.end() ? 0 : it->second;
    }
    void FinalTally(CScoring& scoring) override
    {
        // Counting calls lets the EndScenario test check that the final tally runs exactly once.
        ++nTallies;
        scoring.AddStat(kStatAreaSquadsCalled, 0);
    }
    int32_t GetExpectedCost() const override { return nExpected; }
    void PostMessage(uint16_t id, const uint8_t* payload, size_t length) override
    {
        // Copies the payload into a vector the host owns, so the bytes stay readable after the
        // call returns.
        aPosted.push_back({id, std::vector<uint8_t>(payload, payload + length)});
    }

    std::map<std::pair<int32_t, int32_t>, int32_t> mapActivated;
    std::map<int32_t, int32_t> mapFacilities;
    std::map<std::pair<int32_t, bool>, int32_t> mapObjects;
    float afPoints[5] = {};
    int32_t nPenalty = 0, nBurning = 0, nChemical = 0, nSpills = 0, nExpected = 0;
    int nTallies = 0;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> aPosted;
};

class ScoringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Message boxes are recorded rather than shown, and the record is emptied, so
        // RecordedMessages holds only this test's boxes. The host is attached before the start
        // time is set.
        platform::SetMessageEcho(false);
        platform::ClearRecordedMessages();
        m_scoring.SetHost(&m_host);
        m_scoring.SetStart(930);
    }
    // Turns box echo back on for the tests that run after this one.
    void TearDown() override { platform::SetMessageEcho(true); }
    void Minutes(int count)
    {
        // Thirty GameStep calls make one game minute. Minutes(120) is therefore 3600 steps, which
        // takes the clock from the start at 930 to 1130.
        for (int i = 0; i < count * 30; ++i)
            m_scoring.GameStep(0);
    }
    // The demo scenario's state at 1130: activations, facilities, counts and statistics.
    void DemoState()
    {
        // Two hours from the 930 start brings the clock to the 1130 that the expected log
        // describes.
        Minutes(120);
        m_scoring.AddCost(12345.678f);
        m_host.nExpected = 20000;
        // Activation times in HHMM, keyed by (section, unit). A section-1 unit at 955 came up 25
        // minutes after the start.
        m_host.mapActivated = {{{0, 6}, 940}, {{1, 7}, 955}, {{1, 9}, 1030}, {{2, 1}, 1000}, {{3, 2}, 1015}};
        m_host.mapFacilities = {{0, 945}, {2, 1030}, {3, 1010}, {5, 1000}};
        m_host.mapObjects = {{{128, true}, 1}, {{12, false}, 2}, {{10, false}, 1}, {{8, false}, 4}};
        m_host.nPenalty = 6;
        m_host.nBurning = 4;
        m_host.nChemical = 30;
        m_host.nSpills = 2;
        const float points[5] = {100.7f, 50.0f, 25.2f, 0.0f, 12.9f};
        std::copy(std::begin(points), std::end(points), m_host.afPoints);
        // These values fill the statistics that the demo table scores against. Changing any of
        // them changes the reviewed expected log.
        const std::pair<EScoreStat, int32_t> stats[] = {
            {kStatThreatsKilled, 1},
            {kStatThreatsIncapacitated, 1},
            {kStatThreatsInCustody, 2},
            {kStatThreatsTotal, 4},
            {kStatThreatsAtCasualtyCenter, 1},
            {kStatCiviliansKilled, 2},
            {kStatCiviliansIncapacitated, 1},
            {kStatCiviliansAtCasualtyCenter, 1},
            {kStatCiviliansAtEvacuationCenter, 3},
            {kStatCivilianVehiclesDestroyed, 1},
            {kStatMediaTotal, 4},
            {kStatMediaAtMediaCenter, 1},
            {kStatResponderVehiclesDestroyed, 2},
            {kStatRespondersInCombat, 3},
            {kStatMediaInfiltration, 2},
            {kStatAnnoyableTicks, 100},
            {kStatTicksAnnoying, 25},
            {kStatAreaSquadsCalled, 4},
            {kStatAreaSquadsNotReturned, 1},
            {kStatExplosionSize1, 1},
            {kStatExplosionSize2, 1},
            {kStatGasHazards, 4},
            {kStatGasExplosions, 1},
            {kStatWaterHazards, 3},
            {kStatDebris, 5},
            {kStatFireTiles, 15},
            {kStatChemicalTiles, 3},
        };
        // SetStat replaces any earlier value, so this list is the whole demo state for these
        // statistics.
        for (const auto& [stat, value] : stats)
            m_scoring.SetStat(stat, value);
    }

    // Declared before m_scoring, so the host is built first and destroyed last, and the scoring
    // object never outlives the host it points to.
    ScoreHost m_host;
    CScoring m_scoring;
};

TEST_F(ScoringTest, ScoreRulesAreReadByPositionAndScaled)
{
    // The header row is skipped and each rule is read from the fifth field. A sixth field is
    // ignored, and "x" or "nan" read as 0. Both CR LF and bare LF line ends are accepted, as the
    // second parse below shows.
    m_scoring.ParseScoreRules("Rule,Name,Unit,,Value\r\n"
                              "Base,cost,per hour,,120\r\n"
                              ",,one,,2\r\n"
                              ",,two,,180,ignored\r\n"
                              ",,three,,360\r\n"
                              ",,four,,60\r\n"
                              ",,five,,30\r\n"
                              ",,six,,6\r\n"
                              ",,seven,,7\r\n"
                              ",,eight,,x\r\n"
                              ",,nine,,nan\r\n"
                              ",,ten,,10\r\n"
                              ",,eleven,,11\r\n");
    // Rows 2 and 3 are scaled by one sixtieth and one third, rows 4 to 6 by one sixtieth only, and
    // the rest are kept as written. The factors are spelled as float literals so EXPECT_FLOAT_EQ
    // compares values with the same rounding.
    const float expected[kScoreRuleCount] = {120,
                                             2,
                                             180 * 0.016666668f * 0.33333334f,
                                             360 * 0.016666668f * 0.33333334f,
                                             60 * 0.016666668f,
                                             30 * 0.016666668f,
                                             6 * 0.016666668f,
                                             7,
                                             0,
                                             0,
                                             10};
    for (int i = 0; i < kScoreRuleCount; ++i)
        EXPECT_FLOAT_EQ(m_scoring.GetScoreRule(i), expected[i]) << i;
    // Worked example: 180 times 1/60 is 3, and 3 times 1/3 is 1.
    EXPECT_FLOAT_EQ(m_scoring.GetScoreRule(2), 1.0f);
    // A short file leaves the missing rows at 0.
    m_scoring.ParseScoreRules("header\nBase,cost,per hour,,50\n");
    // Parsing again overwrites the earlier rules. Row 0 now holds 50 and every row the short file
    // lacks drops back to 0.
    EXPECT_FLOAT_EQ(m_scoring.GetScoreRule(0), 50.0f);
    EXPECT_FLOAT_EQ(m_scoring.GetScoreRule(1), 0.0f);
}

TEST_F(ScoringTest, MissingScoreRulesShowTheBoxAndLeaveZeros)
{
    const auto dir = TempFolder();
    // A missing file shows exactly one Error box, titled "Failed to open file", whose text is the
    // full path. The load returns false.
    EXPECT_FALSE(m_scoring.LoadScoreRules(dir.string(), "ScoreRules.csv"));
    const auto messages = platform::RecordedMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Failed to open file");
    EXPECT_EQ(messages[0].text, (dir / "ScoreRules.csv").string());
    EXPECT_EQ(messages[0].icon, platform::MessageIcon::Error);
    {
        std::ofstream out(dir / "ScoreRules.csv");
        out << "header\nBase,cost,per hour,,75\n";
    }
    // Once the file exists, the same folder and name load, and the value 75 in the fifth field
    // becomes rule 0.
    EXPECT_TRUE(m_scoring.LoadScoreRules(dir.string(), "ScoreRules.csv"));
    EXPECT_FLOAT_EQ(m_scoring.GetScoreRule(0), 75.0f);
    std::filesystem::remove_all(dir);
}

TEST_F(ScoringTest, ScoreLogMatchesTheReviewedText)
{
    DemoState();
    // ComputeScores takes the table's text plus a name used in messages, and returns the log text
    // that is compared below.
    const std::string log = m_scoring.ComputeScores(SourceFile("Demo Scores.csv"), "Demo Scores.csv");
    const std::string expected = SourceFile("ScoreLog.expected.txt");
    ASSERT_FALSE(expected.empty());
    // Line by line, so a difference names its line.
    std::istringstream got(log), want(expected);
    std::string a, b;
    int line = 0;
    while (std::getline(want, b)) {
        ++line;
        ASSERT_TRUE(std::getline(got, a)) << "missing line " << line;
        EXPECT_EQ(a, b) << "line " << line;
    }
    // Any line left over after the expected ones is reported. The whole-string check after it also
    // catches differences that getline hides, such as a final newline.
    EXPECT_FALSE(std::getline(got, a)) << "extra line " << a;
    EXPECT_EQ(log, expected);
    // 223.083334 points out of 390 is about 57.2 percent.
    EXPECT_NEAR(m_scoring.GetTotal(kScoreTotal), 223.083334f / 390.0f * 100.0f, 1e-3);
    EXPECT_FLOAT_EQ(m_scoring.GetTotal(kScoreLogisticsSection), 85.0f);
    EXPECT_FLOAT_EQ(m_scoring.GetTotal(kScoreUnused), 0.0f);
}

TEST_F(ScoringTest, WritesTheLogAndPostsTheClockAndTheTotals)
{
    const auto dir = TempFolder();
    // The table sits in the scenario's folder, which is where SetScenario leads EndScenario to
    // look for it.
    std::filesystem::copy_file(DataPath("Demo Scores.csv"), dir / "Demo Scores.csv");
    m_scoring.SetScenario(dir.string(), "Demo.zri");
    DemoState();
    platform::CRecordingFileLayer layer;
    {
        // The scope sends EndScenario's file calls to the recording layer. WroteSafely then checks
        // those calls for the log path, and no ".tmp" file is left behind.
        platform::CFileLayerScope scope(layer);
        m_scoring.EndScenario();
    }
    EXPECT_TRUE(fixtures::WroteSafely(layer.Calls(), (dir / "Score-Log.txt").string()));
    EXPECT_EQ(m_scoring.GetLogError(), "");
    EXPECT_EQ(m_host.nTallies, 1);
    std::ifstream in(dir / "Score-Log.txt", std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string expected = SourceFile("ScoreLog.expected.txt");
    // The first line names the table's full path, which differs from folder to folder. Only the
    // lines after it are compared with the expected file, whose own first line is skipped the same
    // way.
    const std::string firstLine = "scores based on " + (dir / "Demo Scores.csv").string() + "\n";
    EXPECT_EQ(log.substr(0, firstLine.size()), firstLine);
    EXPECT_EQ(log.substr(log.find('\n')), expected.substr(expected.find('\n')));
    EXPECT_FALSE(std::filesystem::exists(dir / "Score-Log.txt.tmp"));

    // The clock, the counts, then the totals (on which a client opens its de-briefing).
    ASSERT_EQ(m_host.aPosted.size(), 3u);
    // Id 30 carries the scoring clock state byte for byte. Id 68 carries the counts in
    // kFinalCountsSize bytes. Id 65 carries the totals in kFinalScoreSize bytes, and its first
    // four bytes hold the overall total as a float.
    EXPECT_EQ(m_host.aPosted[0].first, 30);
    const auto clock = m_scoring.GetClockState();
    EXPECT_EQ(m_host.aPosted[0].second, std::vector<uint8_t>(clock.begin(), clock.end()));
    EXPECT_EQ(m_host.aPosted[1].first, 68);
    ASSERT_EQ(m_host.aPosted[1].second.size(), kFinalCountsSize);
    EXPECT_EQ(m_host.aPosted[2].first, 65);
    ASSERT_EQ(m_host.aPosted[2].second.size(), kFinalScoreSize);
    float total = 0;
    // The float is copied out in host byte order rather than read through a cast pointer.
    std::memcpy(&total, m_host.aPosted[2].second.data(), 4);
    EXPECT_FLOAT_EQ(total, m_scoring.GetTotal(kScoreTotal));
    // A client overwrites its totals and its counts with the records.
    CScoring client;
    // A fresh client takes on the host's totals and counts from the two records alone.
    client.ApplyFinalScore(m_host.aPosted[2].second.data(), m_host.aPosted[2].second.size());
    EXPECT_FLOAT_EQ(client.GetTotal(kScoreIAP), m_scoring.GetTotal(kScoreIAP));
    std::vector<uint8_t> counts = m_host.aPosted[1].second;
    client.ApplyFinalCounts(counts.data(), counts.size());
    for (int stat = 0; stat < kStatCount; ++stat)
        EXPECT_EQ(client.GetStat(static_cast<EScoreStat>(stat)), m_scoring.GetStat(static_cast<EScoreStat>(stat)));
    ASSERT_GT(m_scoring.GetStat(kStatCiviliansKilled), 0);
    // A short record, or one with a count no game reaches, changes nothing.
    CScoring other;
    // A record one byte short is refused.
    other.ApplyFinalCounts(counts.data(), counts.size() - 1);
    // Setting the top byte of the debris count's four-byte field makes that count negative.
    // Because the whole record is then refused, the civilians-killed count stays 0 too.
    counts[4 * kStatDebris + 3] = 0x80; // negative
    other.ApplyFinalCounts(counts.data(), counts.size());
    EXPECT_EQ(other.GetStat(kStatCiviliansKilled), 0);
    std::filesystem::remove_all(dir);
}

TEST_F(ScoringTest, ALogThatCannotBeWrittenIsToldAndTheScoresStillGo)
{
    const auto dir = TempFolder();
    std::filesystem::copy_file(DataPath("Demo Scores.csv"), dir / "Demo Scores.csv");
    // A folder with the log's name blocks the write. WriteScores still returns 0, names the file
    // in GetLogError, and posts all three messages.
    std::filesystem::create_directory(dir / "Score-Log.txt"); // nothing can replace a folder
    m_scoring.SetScenario(dir.string(), "Demo.zri");
    EXPECT_EQ(m_scoring.WriteScores(), 0);
    EXPECT_NE(m_scoring.GetLogError().find("Score-Log.txt"), std::string::npos) << m_scoring.GetLogError();
    EXPECT_EQ(m_host.aPosted.size(), 3u); // the clock, the counts and the totals
    std::filesystem::remove(dir / "Score-Log.txt");
    // Once the folder is gone, the next write succeeds and the error text is cleared.
    EXPECT_EQ(m_scoring.WriteScores(), 0);
    EXPECT_EQ(m_scoring.GetLogError(), "");
    std::filesystem::remove_all(dir);
}

TEST_F(ScoringTest, SavedGameScenarioFindsTheTableInTheBaseFolder)
{
    const auto dir = TempFolder();
    std::filesystem::copy_file(DataPath("Demo Scores.csv"), dir / "Demo Scores.csv");
    // For a scenario under Saves with backslash separators, the table is looked up and the log
    // written in the base folder.
    m_scoring.SetScenario(dir.string(), "Saves\\Monday\\Demo.zri");
    EXPECT_EQ(m_scoring.WriteScores(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "Score-Log.txt"));
    std::filesystem::remove_all(dir);
}

// Without a table the end still reaches the players: the clock, the counts and totals of 0 go (a client opens its
// de-briefing on the totals), no log is written, and no box stops the host at the end (its player was told as the
// scenario loaded).
TEST_F(ScoringTest, AMissingTableEndsWithZerosForEveryPlayer)
{
    const auto dir = TempFolder();
    std::filesystem::copy_file(DataPath("Demo Scores.csv"), dir / "Demo Scores.csv");
    m_scoring.SetScenario(dir.string(), "Demo.zri");
    DemoState();
    // The first write, with the table present, gives nonzero totals. That proves the zeros below
    // come from the missing table.
    ASSERT_EQ(m_scoring.WriteScores(), 0);
    ASSERT_GT(m_scoring.GetTotal(kScoreTotal), 0.0f);
    std::filesystem::remove(dir / "Demo Scores.csv");
    std::filesystem::remove(dir / "Score-Log.txt");
    m_host.aPosted.clear();
    platform::ClearRecordedMessages();

    // A missing table returns -1 and records its path for GetTableMissing. It shows no box and
    // writes no log.
    EXPECT_EQ(m_scoring.WriteScores(), -1);
    EXPECT_EQ(m_scoring.GetTableMissing(), (dir / "Demo Scores.csv").string());
    EXPECT_TRUE(platform::RecordedMessages().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "Score-Log.txt"));
    ASSERT_EQ(m_host.aPosted.size(), 3u);
    EXPECT_EQ(m_host.aPosted[0].first, 30);
    EXPECT_EQ(m_host.aPosted[1].first, 68);
    const auto counts = m_scoring.GetFinalCounts();
    EXPECT_EQ(m_host.aPosted[1].second, std::vector<uint8_t>(counts.begin(), counts.end()));
    EXPECT_EQ(m_host.aPosted[2].first, 65);
    // Totals of 0 are sent as an all-zero record of full size, which still lets a client open its
    // de-briefing.
    EXPECT_EQ(m_host.aPosted[2].second, std::vector<uint8_t>(kFinalScoreSize, 0));
    for (int i = 0; i < kScoreCount; ++i)
        EXPECT_EQ(m_scoring.GetTotal(static_cast<EScoreTotal>(i)), 0.0f) << i;
    std::filesystem::remove_all(dir);
}

// A table with one row of every kind worth 10 points, and nothing counted.
std::string EmptyCountTable()
{
    // Three header lines come first. A row of six commas ends a block, and each "skipped" line is
    // the free line the parser passes over after a block. Every row is worth 10 points and no
    // statistic is set, so each ratio has a zero denominator.
    return "h\nh\nh\n"
           ",Command,Command,10,,0,5\n"
           ",,,,,,\n"
           ",,,,,,\n"
           ",IAP,,10,,0\n"
           ",Demobilization,,10\nskipped\n"
           ",,Fire Containment,10\n,,Chemical Containment,10\n,,Fire Remaining,10\n"
           ",,Chemical Sources Remaining,10\n,,Chemical Remaining,10\n,,Bombs Remaining,10\n"
           ",,Explosions,10\n,,Rubble,10\n"
           ",,Gas Hazards Cleared,10\n,,Electrical Hazards Cleared,10\n,,Water Hazards Cleared,10\n"
           ",,Debris Cleared,10\nskipped\n"
           ",,Civilian Fatalities,10\n,,Responder Fatalities,10\n,,Assaults,10\n"
           ",,,,,,\n"
           ",,Casualty Center Usage,10\n,,Threats Subdued,10,,,50\nskipped\n"
           ",,,,,,\n"
           ",,Media Center Usage,10\n,,Media Annoyance,10\n,,Media Infiltration,10\n";
}

TEST_F(ScoringTest, EmptyDenominatorsAwardFullPoints)
{
    // Before the first half-hour, with no threats, media, annoyable ticks, hazards or called squads.
    const std::string log = m_scoring.ComputeScores(EmptyCountTable(), "t");
    // None of the percentages or ratios may print a NaN or an infinity from dividing by zero.
    for (const char* bad : {"nan/", "/nan", "nan%", "inf"})
        EXPECT_EQ(log.find(bad), std::string::npos) << bad;
    const EScoreTotal full[] = {kScoreIAP,
                                kScoreDemobilization,
                                kScoreGasCleared,
                                kScoreElectricalCleared,
                                kScoreWaterCleared,
                                kScoreDebrisCleared,
                                kScoreThreatsSubdued,
                                kScoreMediaCenterUsage,
                                kScoreMediaAnnoyance,
                                kScoreMediaInfiltration,
                                kScoreFireRemaining,
                                kScoreCivilianFatalities};
    for (EScoreTotal total : full)
        EXPECT_FLOAT_EQ(m_scoring.GetTotal(total), 100.0f) << total;
    // Nobody down: the casualty center had nothing to do and awards nothing, as the table's rule says.
    EXPECT_FLOAT_EQ(m_scoring.GetTotal(kScoreCasualtyCenterUsage), 0.0f);
    // A full-points row prints as 10 of 10 and 100%.
    EXPECT_NE(log.find("IAP:\t\t\t\t 10/ 10\t100%\n"), std::string::npos);
}

TEST_F(ScoringTest, UnitTimelinessAndUnknownRows)
{
    // Activation times for the three units in the table, counted from the 930 start.
    m_host.mapActivated = {{{1, 7}, 945}, {{1, 9}, 955}, {{2, 0}, 50}};
    // The deadline is the sixth field and the lateness rate per minute the seventh. At 955 a unit
    // is 25 minutes in, which is 10 past a 15-minute deadline. At 5 percent a minute that halves
    // 10 points to 5.
    const std::string table = "h\nh\nh\n"
                              ",Operations,Fire Branch,10,,15,5\n"  // on its deadline: full
                              ",,hazmat group,10,,15,5\n"           // ten minutes late at 5 %: half
                              ",Planning,Resources Unit,10,,30,1\n" // activated after midnight: a day late
                              ",Nowhere,Command,40,,0,0\n"          // unknown section
                              ",Operations,Fire Brigade,40,,0,0\n"  // unknown unit
                              ",,,,,,\n";
    const std::string log = m_scoring.ComputeScores(table, "t");
    EXPECT_NE(log.find(" 10/ 10\t\tFire Branch\n  5/ 10\t\thazmat group\n  0/ 10\t\tResources Unit\n\n"),
              std::string::npos)
        << log;
    // The Units total is 15 of 30: the two unknown rows' 40 points are added to neither side.
    EXPECT_NE(log.find("Operations Section:\t\t 15/ 20\t 75%\n"), std::string::npos);
    EXPECT_NE(log.find("Units:\t\t\t\t 15/ 30\t 50%\n"), std::string::npos);
}

TEST_F(ScoringTest, EachBlockStartsOnTheLineAfterTheRowThatEndsTheOneBefore)
{
    // Command Post on the line right after the units' end row, IAP right after the facilities' end row.
    m_host.mapFacilities = {{0, 935}};
    std::string table = EmptyCountTable();
    // The facility row goes just before the second block end, so it starts on the line right after
    // the units' end row. Built at 935 against a 10-minute deadline, it earns its full 12 points.
    table.replace(table.find(",,,,,,\n,IAP"), 0, ",Command facilities,Command Post,12,,10,3\n");
    const std::string log = m_scoring.ComputeScores(table, "t");
    EXPECT_NE(log.find("Facilities:\t\t\t 12/ 12\t100%\n"), std::string::npos) << log;
    EXPECT_NE(log.find("IAP:\t\t\t\t 10/ 10\t100%\n"), std::string::npos);
    EXPECT_NE(log.find("Media Infiltration:\t\t 10/ 10\t100%\n"), std::string::npos);
    // A table laid out as the parser expects shows no damaged-file box.
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(ScoringTest, ATableReadOffByARowIsReportedOnceAndScoresNothingPastIt)
{
    m_scoring.SetStat(kStatCiviliansKilled, 2);
    const std::string table = EmptyCountTable();
    struct Case {
        const char* what;
        std::string table;
        const char* where;
    };
    // Each case shifts the layout by one row in a different way. The expected message names the
    // row and the field where the parser noticed it.
    const Case cases[] = {
        {"a spare line after the units' end row", std::string(table).insert(table.find(",,,,,,\n"), ",,,,,,\n"),
         "row 7, field \"Category\": an empty name stands where \"IAP\" belongs"},
        {"no free line after Demobilization",
         std::string(table).erase(table.find("skipped\n"), std::string("skipped\n").size()),
         "row 10, field \"Category\": \"Chemical Containment\" stands where \"Fire Containment\" belongs"},
        {"a table that stops early", table.substr(0, table.find(",,Explosions")),
         "row 16, field \"Category\": the table ends before \"Explosions\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ClearRecordedMessages();
        // A fresh CScoring with no host is used for each case, so nothing from an earlier parse
        // carries into the next.
        CScoring scoring;
        scoring.SetStart(930);
        scoring.SetStat(kStatCiviliansKilled, 2);
        const std::string log = scoring.ComputeScores(c.table, "Town Scores.csv");
        const auto shown = platform::RecordedMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Damaged data file");
        EXPECT_EQ(shown[0].text.rfind("\"Town Scores.csv\", " + std::string(c.where), 0), 0u) << shown[0].text;
        // Nothing past the damage is scored, and the log is whole.
        EXPECT_NE(log.find("Civilian Fatalities:\t\t  0/  0\t  0%\n"), std::string::npos) << log;
        EXPECT_NE(log.find("Resource Points Remaining\n"), std::string::npos);
    }
}

TEST_F(ScoringTest, TruncatedTablesScoreWhatTheyHold)
{
    const std::string full = EmptyCountTable();
    // Cuts every seven characters, starting from an empty table. Each truncated table must still
    // produce the log's closing Resource Points section.
    for (size_t cut = 0; cut < full.size(); cut += 7) {
        CScoring scoring;
        scoring.SetStart(930);
        const std::string log = scoring.ComputeScores(full.substr(0, cut), "t");
        EXPECT_NE(log.find("Resource Points Remaining\n"), std::string::npos) << cut;
    }
}

} // namespace
