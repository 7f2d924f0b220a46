// Leaving a network game: the loop runs on while the player's last lines go out and the connections close, the
// window saying so once the wait is felt; what did not go is told before the window closes.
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
    if (m_pSession->LeaveState() == CNetGameSession::ELeave::Lines) {
        const size_t left = m_pSession->LinesNotThrough();
        return "Sending your last " + std::string(left == 1 ? "line" : std::to_string(left) + " lines") +
               " to the other players before you leave. Esc leaves at once.";
    }
    return "Leaving the game. Esc leaves at once.";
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
