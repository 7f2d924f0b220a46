// A client's text pacing: lines wait in order and leave at a steady rate while few are on their way.
#include "net/session/TextPacer.h"

#include <algorithm>

namespace {
constexpr uint64_t kLine = 1000;
}

bool CTextPacer::Add(Packet packet)
{
    if (m_aWaiting.size() >= kWaitingMost)
        return false;
    m_aWaiting.push_back(std::move(packet));
    return true;
}

std::vector<CTextPacer::Packet> CTextPacer::TakeDue(uint32_t now, uint32_t giveUpMs)
{
    while (!m_auSentAt.empty() && now - m_auSentAt.front() >= giveUpMs)
        m_auSentAt.pop_front();
    if (!m_bStarted) {
        m_bStarted = true;
        m_uLast = now;
        m_uCredit = kBurstLines * kLine;
    }
    // A clock set back counts as no time.
    const uint64_t elapsed = static_cast<int32_t>(now - m_uLast) > 0 ? now - m_uLast : 0;
    m_uLast = now;
    m_uCredit = std::min(m_uCredit + elapsed * kLinesPerSecond, kBurstLines * kLine);
    std::vector<Packet> due;
    while (!m_aWaiting.empty() && m_auSentAt.size() < kOnTheirWay && m_uCredit >= kLine) {
        m_uCredit -= kLine;
        m_auSentAt.push_back(now);
        due.push_back(std::move(m_aWaiting.front()));
        m_aWaiting.pop_front();
    }
    return due;
}

std::vector<CTextPacer::Packet> CTextPacer::TakeAll()
{
    std::vector<Packet> all(std::make_move_iterator(m_aWaiting.begin()), std::make_move_iterator(m_aWaiting.end()));
    m_aWaiting.clear();
    return all;
}

void CTextPacer::OnReturned()
{
    if (!m_auSentAt.empty())
        m_auSentAt.pop_front();
}
