// A client's text pacing: lines wait in order and leave at a steady rate while few are on their way.
#include "net/session/TextPacer.h"

#include <iterator>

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
    // A clock set back counts as no time.
    m_rate.Advance(now, 0);
    std::vector<Packet> due;
    while (!m_aWaiting.empty() && m_auSentAt.size() < kOnTheirWay && m_rate.Take()) {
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
