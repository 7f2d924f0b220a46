// Lines let through at a steady rate after a first burst: the host's allowance for what a player sends, and a
// client's pace for what it sends itself.
#pragma once

#include <algorithm>
#include <cstdint>

class CLineRate {
public:
    static constexpr uint64_t kLine = 1000; // credit is kept in thousandths of a line

    CLineRate(uint64_t linesPerSecond, uint64_t burstLines) : m_uPerSecond(linesPerSecond), m_uBurst(burstLines) {}

    // Counts the milliseconds since the last call (none at the first, which starts with the whole burst in hand),
    // earns the lines they are worth up to the burst, and gives them back. A clock set back counts as `setBackMs`;
    // no span counts as more than an hour.
    uint64_t Advance(uint32_t now, uint64_t setBackMs)
    {
        if (!m_bStarted) {
            m_bStarted = true;
            m_uLast = now;
            m_uCredit = m_uBurst * kLine;
        }
        constexpr uint64_t kLongest = 3600000;
        const uint64_t elapsed =
            static_cast<int32_t>(now - m_uLast) < 0 ? setBackMs : std::min<uint64_t>(now - m_uLast, kLongest);
        m_uLast = now;
        m_uCredit = std::min(m_uCredit + elapsed * m_uPerSecond, m_uBurst * kLine);
        return elapsed;
    }
    // Spends a line when one is earned.
    bool Take()
    {
        if (m_uCredit < kLine)
            return false;
        m_uCredit -= kLine;
        return true;
    }

private:
    uint64_t m_uPerSecond, m_uBurst;
    bool m_bStarted = false;
    uint32_t m_uLast = 0;
    uint64_t m_uCredit = 0;
};
