// The game's log panels that follow the list the scroll keys move: the role screen's log box and the HUD's message
// panel, each paged by the rows it draws, and their scroll.
#include "game/app/Game.h"

#include "game/screens/hud/HUD.h"
#include "game/screens/role/RoleIF.h"

#include <algorithm>

bool CGame::RoleLogScrolls() const
{
    return (m_uMode & (kModeRoleSelect | kModeRolesReopened)) && m_pRole && m_pRole->LogRows() > 0 &&
           m_pRole->LogTextWidth() > 0;
}

CLogPanel CGame::RoleLogPanel() const
{
    CLogPanel panel;
    if (!m_pRole)
        return panel;
    const RoleIF* role = m_pRole.get();
    panel.nWidth = role->LogTextWidth();
    panel.nRows = role->LogRows();
    panel.measure = [role](const std::string& t) { return role->MeasureLogText(t); };
    return panel;
}

CLogPanel CGame::MessagePanel() const
{
    CLogPanel panel;
    panel.nRows = HudPageSize();
    if (!m_pHUD)
        return panel;
    HUD* hud = m_pHUD.get();
    panel.nWidth = hud->MessagePanelWidth();
    panel.measure = [hud](const std::string& t) { return hud->MeasureMessageText(t); };
    return panel;
}

std::vector<CPageRow> CGame::FillLogPage(CLogPager& pager, const CLogPanel& panel)
{
    m_aView.clear();
    if (panel.nRows <= 0)
        return {};
    const CLogList& list = ScrolledList();
    std::vector<CPageRow> page = pager.Page(list, list.nScroll, panel);
    // One view line a row, its message's first: the colours and styles of the rows.
    for (const CPageRow& row : page)
        m_aView.push_back(list.aLines[static_cast<size_t>(row.nLine)]);
    return page;
}

std::vector<CPageRow> CGame::FillRoleLogPage()
{
    if (!m_pRole || m_pRole->LogRows() <= 0 || m_pRole->LogTextWidth() <= 0) {
        m_aView.clear();
        return {};
    }
    return FillLogPage(m_rolePager, RoleLogPanel());
}

std::vector<CPageRow> CGame::FillMessagePage()
{
    return FillLogPage(m_messagePager, MessagePanel());
}

float CGame::ScrollMessageLog(int kind)
{
    const bool role = RoleLogScrolls();
    CLogList& list = ScrolledList();
    const CLogScroll scroll =
        (role ? m_rolePager : m_messagePager).Scroll(kind, list, list.nScroll, role ? RoleLogPanel() : MessagePanel());
    if (scroll.nTotal == 0) {
        PlaySound(2);
        return 0.0f;
    }
    if (!scroll.bMoved) {
        PlaySound(2);
    } else {
        // The list's position follows, as far as the page's last row reaches, for the other panel.
        SetMessageScroll(scroll.nPos);
        PlaySound(0);
        if ((m_uMode & kModeStarted) && m_pHUD)
            m_pHUD->DrawMessages();
    }
    return static_cast<float>(scroll.nBottom) / static_cast<float>(scroll.nTotal);
}
