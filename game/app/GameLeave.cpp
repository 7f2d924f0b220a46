// Leaving a network game: the loop runs on while the player's last lines go out and the connections close, the
// window saying so once the wait is felt, and that it still tries once headway stops; what did not go is told before
// the window closes.
#include "game/app/Game.h"

#include "core/display/CDisplay.h"
#include "net/session/NetGameSession.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"

#include <cstdio>

namespace {

constexpr uint32_t kLeaveDrawMs = 33;
// A leave shorter than this is not shown.
constexpr uint32_t kLeaveFeltMs = 250;
// The longest the loop rests while leaving (the session's threads cannot wake it).
constexpr uint32_t kLeavePollMs = 5;
// A leave without headway this long says it is still trying, and for how long more.
constexpr uint32_t kLeaveStillTellMs = 2000;
// Lines of their own a leaving player is told of in the box; the rest are counted.
constexpr size_t kToldMost = 12;

} // namespace

bool CGame::GoesOn()
{
    return !(m_uMode & kModeQuit) || BeginLeave();
}

bool CGame::BeginLeave()
{
    if (m_bLeaving || !m_pSession || !m_pSession->IsConnected())
        return false;
    m_bLeaving = true;
    m_uLeaveBegan = platform::GetTickCount();
    m_pSession->BeginLeave();
    return true;
}

bool CGame::OnQuitMessage()
{
    if (m_bLeaving) {
        LeaveNow();
        return false;
    }
    m_uMode |= kModeQuit;
    return BeginLeave();
}

void CGame::LeaveNow()
{
    m_uMode |= kModeQuit;
    if (!m_pSession)
        return;
    m_pSession->LeaveNow();
    FinishLeave();
}

bool CGame::TickLeave()
{
    if (m_pSession && m_pSession->StepLeave() != CNetGameSession::ELeave::Left) {
        const uint32_t now = platform::GetTickCount();
        if (now - m_uLastDraw > kLeaveDrawMs) {
            Draw();
            if (now - m_uLeaveBegan >= kLeaveFeltMs)
                DrawLeaving();
            if (!PresentFrame() && m_bWindowActive)
                RestoreSurfaces();
            ++m_stats.nFrames;
            m_uLastDraw = now;
        }
        return true;
    }
    FinishLeave();
    return false;
}

uint32_t CGame::LeaveWait() const
{
    const uint32_t since = platform::GetTickCount() - m_uLastDraw;
    const uint32_t draw = since > kLeaveDrawMs ? 0 : kLeaveDrawMs + 1 - since;
    return draw < kLeavePollMs ? draw : kLeavePollMs;
}

void CGame::FinishLeave()
{
    std::vector<std::string> told;
    if (m_pSession)
        told = m_pSession->LeaveNotices();
    m_pSession.reset();
    m_bLeaving = false;
    if (told.empty())
        return;
    // The log goes with the program: what did not go is told where the player sees it.
    std::string text;
    for (size_t i = 0; i < told.size() && i < kToldMost; ++i)
        text += told[i] + "\n";
    if (told.size() > kToldMost)
        text += "... and " + std::to_string(told.size() - kToldMost) + " more lines of yours.\n";
    platform::ShowMessageBox(text, "Leaving the game", platform::MessageIcon::Warning);
}

std::string CGame::LeavingText()
{
    if (!m_pSession)
        return {};
    const CNetGameSession::CLeaveProgress leave = m_pSession->LeaveProgress();
    const bool lines = leave.eState == CNetGameSession::ELeave::Lines && leave.nLines > 0;
    const std::string count = leave.nLines == 1 ? "line" : std::to_string(leave.nLines) + " lines";
    if (leave.uStillMs < kLeaveStillTellMs || leave.nPeers == 0) {
        if (lines)
            return "Sending your last " + count + " to the other players before you leave. Esc leaves at once.";
        return "Leaving the game. Esc leaves at once.";
    }
    // No headway for a while: the link is down or slow, and the leave keeps trying until the liveness limit.
    const std::string who = m_pSession->GetClientConnection() ? "the host"
                            : leave.nPeers == 1               ? "1 player"
                                                              : std::to_string(leave.nPeers) + " players";
    const std::string more = std::to_string((leave.uGivesUpInMs + 999) / 1000) + " s more at most";
    if (lines)
        return "Still trying to reach " + who + " with your last " + count + ", " + more + ". Esc leaves at once.";
    return "Still trying to reach " + who + " before you leave, " + more + ". Esc leaves at once.";
}

void CGame::DrawLeaving()
{
    CSurface* back = m_pDisplay && m_pDisplay->IsUsable() ? m_pDisplay->GetBackBuffer() : nullptr;
    platform::gdi::DeviceContext* dc = nullptr;
    if (!back || back->GetDC(&dc) != DD_OK || !dc)
        return;
    dc->FillSolidRect(RECT{0, 0, m_nClientWidth, 22}, RGB(0, 0, 0));
    dc->SetBkMode(platform::gdi::TRANSPARENT);
    dc->SetTextColor(RGB(255, 255, 255));
    const std::string text = LeavingText();
    dc->TextOut(8, 4, text.c_str(), -1);
    back->ReleaseDC(dc);
}
