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

void CTextPacer::GiveUpStale(uint32_t now, uint32_t giveUpMs)
{
    while (!m_aOnTheirWay.empty() && now - m_aOnTheirWay.front().uAt >= giveUpMs)
        m_aOnTheirWay.pop_front();
}

std::vector<CTextPacer::Packet> CTextPacer::TakeDue(uint32_t now)
{
    // A clock set back counts as no time.
    m_rate.Advance(now, 0);
    std::vector<Packet> due;
    while (!m_aWaiting.empty() && m_aOnTheirWay.size() < kOnTheirWay && m_rate.Take()) {
        m_aOnTheirWay.push_back({now, m_aWaiting.front()});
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

std::vector<CTextPacer::Packet> CTextPacer::TakeOnTheirWay()
{
    std::vector<Packet> sent;
    for (Sent& line : m_aOnTheirWay)
        sent.push_back(std::move(line.packet));
    m_aOnTheirWay.clear();
    return sent;
}

void CTextPacer::OnReturned()
{
    if (!m_aOnTheirWay.empty())
        m_aOnTheirWay.pop_front();
}
