// Leaving a game: a client's last lines go out at their pace until the host has them, then the quit, then every
// connection closes once what is queued for it has been sent and read. Each wait lasts as long as the liveness rule
// keeps a silent peer, so a link that comes back within it costs no line.
#include "net/session/NetGameSession.h"

#include <algorithm>

namespace {

// What one step of a leave takes from the received queue at most.
constexpr size_t kLeavePollEntries = 256;
constexpr uint32_t kLeavePollMs = 20;
// Connections still open this long after their own bound are left to the session's close.
constexpr uint32_t kLeaveCloseSlackMs = 500;

} // namespace

size_t CNetGameSession::LinesNotThrough()
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_textPacer.Waiting() + m_textPacer.OnTheirWay();
}

void CNetGameSession::BeginLeave()
{
    if (m_eLeave != ELeave::Staying)
        return;
    m_aLeaveNotices.clear();
    m_eLeave = ELeave::Lines;
    m_nLeaveLeft = LinesNotThrough();
    m_uLeaveMoved = Now();
    SendWaitingLines();
}

CNetGameSession::ELeave CNetGameSession::StepLeave()
{
    if (m_eLeave == ELeave::Lines) {
        // The player's own lines come back from the host as it passes them on; each lets the next one go.
        std::vector<uint8_t> packet;
        CPollBudget budget = PollBudget(kLeavePollEntries, kLeavePollMs);
        while (PopMessage(packet, &budget)) {
        }
        const size_t left = LinesNotThrough();
        const uint32_t now = Now();
        if (left < m_nLeaveLeft) {
            m_nLeaveLeft = left;
            m_uLeaveMoved = now;
        }
        // (The old leave gave up after 5 s without headway: a link back after a drop of a few seconds had not
        // resent yet, and the lines were lost.)
        if (left == 0 || !IsClientConnectionUp() || now - m_uLeaveMoved >= LeaveBoundMs())
            CloseForLeave();
    }
    if (m_eLeave == ELeave::Closing &&
        (OpenConnections() == 0 || Now() - m_uLeaveMoved > LeaveBoundMs() + kLeaveCloseSlackMs))
        m_eLeave = ELeave::Left;
    return m_eLeave;
}

void CNetGameSession::CloseForLeave()
{
    // The quit goes behind the last line; the host sees the close after both.
    SendQuit();
    EndConnections(LeaveBoundMs());
    m_uLeaveMoved = Now();
    m_eLeave = ELeave::Closing;
}

void CNetGameSession::LeaveNow()
{
    if (m_eLeave == ELeave::Staying) {
        m_aLeaveNotices.clear();
        m_eLeave = ELeave::Lines;
    }
    if (m_eLeave == ELeave::Lines)
        SendQuit();
    m_eLeave = ELeave::Left;
}

CNetGameSession::CLeaveProgress CNetGameSession::LeaveProgress()
{
    CLeaveProgress progress;
    progress.eState = m_eLeave;
    if (m_eLeave != ELeave::Lines && m_eLeave != ELeave::Closing)
        return progress;
    progress.nLines = m_eLeave == ELeave::Lines ? LinesNotThrough() : 0;
    progress.nPeers = OpenConnections();
    progress.uStillMs = Now() - m_uLeaveMoved;
    progress.uGivesUpInMs = LeaveBoundMs() - std::min(progress.uStillMs, LeaveBoundMs());
    return progress;
}
