// Pages of a stored log for a panel: whole messages wrapped to it, paged and scrolled by its rows, marked where cut.
#include "game/app/LogPager.h"

#include <algorithm>
#include <span>

// The rows are cached by list, width, edit count and line count; a call with all four unchanged
// returns them as they are.
const std::vector<CPanelRow>& CLogPager::Rows(const CLogList& list, int count, const CLogPanel& panel)
{
    // Without a measure, WrapListToWidth makes each stored line a row, so the width is keyed as 0
    // and a change of nWidth alone causes no rewrap.
    const int width = panel.measure ? panel.nWidth : 0;
    const bool same = m_pList == &list && m_nWidth == width;
    if (same && m_nEdits == list.nEdits && m_nCount == count)
        return m_aRows;
    // Lines only added at the end since: the rows before the last message stand, and it and the new ones are wrapped.
    size_t from = 0;
    // Reuse needs the same list and width, no trim since the last wrap (a trim shifts every stored
    // index the rows hold), no fewer lines and some rows; otherwise all rows are wrapped again.
    if (same && m_nRemovals == list.nRemovals && count >= m_nCount && !m_aRows.empty()) {
        from = static_cast<size_t>(m_aRows.back().nLine);
        while (!m_aRows.empty() && m_aRows.back().nLine >= static_cast<int>(from))
            m_aRows.pop_back();
    } else {
        m_aRows.clear();
    }
    const std::span<const CLogLine> lines(list.aLines.data() + from, static_cast<size_t>(count) - from);
    for (CPanelRow& row : CMessageLog::WrapListToWidth(lines, width, panel.measure)) {
        // WrapListToWidth counts from the span's start; adding from makes nLine and nUpTo index
        // the whole list.
        row.nLine += static_cast<int>(from);
        row.nUpTo += static_cast<int>(from);
        m_aRows.push_back(std::move(row));
    }
    m_pList = &list;
    m_nEdits = list.nEdits;
    m_nRemovals = list.nRemovals;
    m_nCount = count;
    m_nWidth = width;
    return m_aRows;
}

int CLogPager::PositionOf(const std::vector<CPanelRow>& rows, int bottom, int count)
{
    // A page that ends short of the last row ends short of the list too, so new lines do not move it.
    if (bottom >= static_cast<int>(rows.size()))
        return count;
    return std::min(rows[static_cast<size_t>(bottom - 1)].nUpTo, std::max(0, count - 1));
}

int CLogPager::Bottom(const std::vector<CPanelRow>& rows, const CLogList& list, int pos, int count, int page) const
{
    const int total = static_cast<int>(rows.size());
    int bottom = 0;
    // Several rows of one wrapped message share a position, so the row the last scroll stopped at
    // is kept while the position is the one it set and still maps back to that row.
    if (m_pScrolled == &list && m_nScrolledPos == pos && m_nBottom >= 1 && m_nBottom <= total &&
        PositionOf(rows, m_nBottom, count) == pos)
        bottom = m_nBottom;
    else if (pos >= count)
        bottom = total;
    else
        while (bottom < total && rows[static_cast<size_t>(bottom)].nUpTo <= pos)
            ++bottom;
    // Otherwise the page ends after the last row whose nUpTo is within pos: nUpTo 1, 1, 3, 5, 6
    // with pos 5 give 4. The clamp fills the first page: page 3, 5 rows, bottom 0 becomes 3.
    return std::clamp(bottom, std::min(std::max(page, 1), total), total);
}

std::vector<CPageRow> CLogPager::Page(const CLogList& list, int pos, const CLogPanel& panel, int count)
{
    count = count < 0 ? list.Count() : std::min(count, list.Count());
    const std::vector<CPanelRow>& rows = Rows(list, count, panel);
    const int bottom = Bottom(rows, list, pos, count, panel.nRows);
    const int first = std::max(0, bottom - std::max(panel.nRows, 1));
    std::vector<CPageRow> page;
    for (int r = first; r < bottom; ++r) {
        const CPanelRow& row = rows[static_cast<size_t>(r)];
        CPageRow shown{row.strText, row.nLine};
        if (r == first && !row.bFirst)
            shown.strText = kGoesOn + shown.strText;
        if (r + 1 == bottom && !row.bLast)
            shown.strText += kGoesOn;
        page.push_back(std::move(shown));
    }
    return page;
}

CLogScroll CLogPager::Scroll(int kind, const CLogList& list, int pos, const CLogPanel& panel, int count)
{
    count = count < 0 ? list.Count() : std::min(count, list.Count());
    const std::vector<CPanelRow>& rows = Rows(list, count, panel);
    CLogScroll result;
    result.nPos = pos;
    result.nTotal = static_cast<int>(rows.size());
    if (rows.empty())
        return result;
    const int page = std::max(panel.nRows, 1);
    const int bottom = Bottom(rows, list, pos, count, page);
    result.nBottom = CMessageLog::ScrollTarget(kind, bottom, page, result.nTotal);
    if (result.nBottom == bottom)
        return result;
    result.bMoved = true;
    result.nPos = PositionOf(rows, result.nBottom, count);
    // Kept so the next Bottom for this position lands on this very row, even inside a message
    // whose rows all share it.
    m_pScrolled = &list;
    m_nBottom = result.nBottom;
    m_nScrolledPos = result.nPos;
    return result;
}
