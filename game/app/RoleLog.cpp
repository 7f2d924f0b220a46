// The role screen's log box: the scrolled list wrapped again to the box, its page and its scroll by drawn rows.
#include "game/app/Game.h"

#include "game/screens/hud/HUD.h"
#include "game/screens/role/RoleIF.h"

#include <algorithm>

bool CGame::RoleLogScrolls() const
{
    return (m_uMode & (kModeRoleSelect | kModeRolesReopened)) && m_pRole && m_pRole->LogRows() > 0 &&
           m_pRole->LogTextWidth() > 0;
}

const std::vector<CPanelRow>& CGame::RoleLogRows()
{
    const CLogList& list = ScrolledList();
    const int width = m_pRole->LogTextWidth();
    if (m_roleLog.pList != &list || m_roleLog.nEdits != list.nEdits || m_roleLog.nWidth != width) {
        m_roleLog.aRows = CMessageLog::WrapListToWidth(
            list.aLines, width, [this](const std::string& t) { return m_pRole->MeasureLogText(t); });
        m_roleLog.pList = &list;
        m_roleLog.nEdits = list.nEdits;
        m_roleLog.nWidth = width;
    }
    return m_roleLog.aRows;
}

int CGame::RoleLogBottom()
{
    const std::vector<CPanelRow>& rows = RoleLogRows();
    const CLogList& list = ScrolledList();
    const int total = static_cast<int>(rows.size());
    int bottom = m_roleLog.nBottom;
    // The row the screen scrolled to holds while the list's position is the one it set; a position set elsewhere
    // (the HUD, new lines followed at the end) ends the page with the row that reaches its line.
    const bool kept = m_roleLog.pScrolled == &list && m_roleLog.nScroll == list.nScroll && bottom >= 1 &&
                      bottom <= total && rows[static_cast<size_t>(bottom - 1)].nUpTo == list.nScroll;
    if (!kept) {
        bottom = 0;
        if (list.nScroll >= list.Count())
            bottom = total;
        else
            while (bottom < total && rows[static_cast<size_t>(bottom)].nUpTo <= list.nScroll)
                ++bottom;
    }
    return std::clamp(bottom, std::min(m_pRole->LogRows(), total), total);
}

std::vector<CPanelRow> CGame::FillRoleLogPage()
{
    m_aView.clear();
    if (!m_pRole || m_pRole->LogRows() <= 0 || m_pRole->LogTextWidth() <= 0)
        return {};
    const std::vector<CPanelRow>& rows = RoleLogRows();
    const int bottom = RoleLogBottom();
    const int first = std::max(0, bottom - m_pRole->LogRows());
    std::vector<CPanelRow> page(rows.begin() + first, rows.begin() + bottom);
    const CLogList& list = ScrolledList();
    for (const CPanelRow& row : page)
        m_aView.push_back(list.aLines[static_cast<size_t>(row.nLine)]);
    return page;
}

float CGame::ScrollRoleLog(int kind)
{
    CLogList& list = ScrolledList();
    const std::vector<CPanelRow>& rows = RoleLogRows();
    const int total = static_cast<int>(rows.size());
    if (total == 0) {
        PlaySound(2);
        return 0.0f;
    }
    const int page = m_pRole->LogRows();
    const int pos = RoleLogBottom();
    const int wanted = CMessageLog::ScrollTarget(kind, pos, page, total);
    if (wanted == pos) {
        PlaySound(2);
    } else {
        // The list's position follows, as far as the page's last row reaches, for the panels of play.
        SetMessageScroll(rows[static_cast<size_t>(wanted - 1)].nUpTo);
        m_roleLog.pScrolled = &list;
        m_roleLog.nBottom = wanted;
        m_roleLog.nScroll = list.nScroll;
        PlaySound(0);
        if ((m_uMode & kModeStarted) && m_pHUD)
            m_pHUD->DrawMessages();
    }
    return static_cast<float>(wanted) / static_cast<float>(total);
}
