// The running scenario's operations over the game's rules.
#include "game/app/ScenarioLoadRuntime.h"

#include "game/app/Game.h"
#include "game/rules/RulesGame.h"
#include "game/sim/SquadGame.h"

// The scenario, its name and the score-rule list name go to the rules first. Only then are the
// scoring clock's start and current times copied into the game, so the game's copies come from the
// scenario just started.
void CScenarioRuntime::Start()
{
    m_game.m_pRules->StartScenario(m_game.m_pScenario.get(), m_names.strScenario,
                                   m_info.aNames[CGameInfo::kScoreRuleList]);
    m_game.m_nStartTime = m_game.m_pRules->m_scoring.GetStartTime();
    m_game.m_nTimeOfDay = m_game.m_pRules->m_scoring.GetCurrentTime();
}

// After each rules step, the game's time of day is taken again from the scoring clock, so it
// follows the step's advance.
void CScenarioRuntime::GameStep()
{
    m_game.m_pRules->GameStep();
    m_game.m_nTimeOfDay = m_game.m_pRules->m_scoring.GetCurrentTime();
}

void CScenarioRuntime::MovementStep(uint32_t now)
{
    m_game.m_pRules->MovementStep(now);
}

void CScenarioRuntime::EndScenario()
{
    m_game.m_pRules->EndScenario();
}

int32_t CScenarioRuntime::GetCurrentTime() const
{
    return m_game.m_pRules->m_scoring.GetCurrentTime();
}

float CScenarioRuntime::GetCost() const
{
    return m_game.m_pRules->m_scoring.GetCost();
}

std::array<uint8_t, 32> CScenarioRuntime::GetClockState() const
{
    return m_game.m_pRules->m_scoring.GetClockState();
}

namespace {

// The squads' running counts and the statistics that the final tally sets from them. A saved game keeps the
// counts in these statistics, which stay unused until that tally.
struct CRunningCount {
    // A pointer to member that selects one of the squad game's counters; it is paired with the
    // statistic slot that carries that counter in a save.
    int32_t CSquadScoreCounts::*pCount;
    EScoreStat eStat;
};
constexpr CRunningCount kRunningCounts[] = {
    {&CSquadScoreCounts::nAssaults, kStatRespondersInCombat},
    {&CSquadScoreCounts::nAnnoyableTicks, kStatAnnoyableTicks},
    {&CSquadScoreCounts::nTicksAnnoying, kStatTicksAnnoying},
    {&CSquadScoreCounts::nAreaSquadsCalled, kStatAreaSquadsCalled},
};

} // namespace

// Before the scoring state is written, each running squad count is copied into its statistic, so
// the saved block holds them. Without a squad game, the statistics are written as they stand.
void CScenarioRuntime::SaveScoring(CByteWriter& out) const
{
    CScoring& scoring = m_game.m_pRules->m_scoring;
    if (m_game.m_pSquadGame)
        for (const CRunningCount& c : kRunningCounts)
            scoring.SetStat(c.eStat, m_game.m_pSquadGame->m_score.*c.pCount);
    scoring.SaveState(out);
}

void CScenarioRuntime::SaveEngine(CByteWriter& out) const
{
    m_game.m_pRules->m_engine.Save(out);
}

// This mirrors SaveScoring. When the state loads, the four statistics are copied back into the
// squad counts; when it fails, nothing is copied and false is returned.
bool CScenarioRuntime::LoadScoring(CByteReader& in)
{
    const CScoring& scoring = m_game.m_pRules->m_scoring;
    if (!m_game.m_pRules->m_scoring.LoadState(in))
        return false;
    if (m_game.m_pSquadGame)
        for (const CRunningCount& c : kRunningCounts)
            m_game.m_pSquadGame->m_score.*c.pCount = scoring.GetStat(c.eStat);
    return true;
}

bool CScenarioRuntime::LoadEngine(CByteReader& in)
{
    return m_game.m_pRules->m_engine.Load(in);
}

// The engine is restored first; then the game's time of day is taken from the loaded clock. Its
// last two decimal digits become the last announced minute.
void CScenarioRuntime::RestoreAfterLoad()
{
    m_game.m_pRules->m_engine.RestoreAfterLoad();
    m_game.m_nTimeOfDay = m_game.m_pRules->m_scoring.GetCurrentTime();
    CScoring::SetLastAnnouncedMinute(m_game.m_nTimeOfDay % 100);
}
