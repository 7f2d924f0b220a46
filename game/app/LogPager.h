// A log panel's pages: every message of a stored list wrapped whole to the panel, pages of the rows it draws, scrolled
// by those rows, and a mark where a message goes on beyond the page.
#pragma once

#include "game/app/MessageLog.h"

#include <functional>
#include <string>
#include <vector>

// The panel a pager lays its rows out for.
struct CLogPanel {
    int nWidth = 0; // what a row may measure, the room for a mark kept (0: each stored line is a row)
    int nRows = 0;  // rows a page holds
    std::function<int(const std::string&)> measure;
};

// A row of a page as it is drawn.
struct CPageRow {
    std::string strText; // marked where its message goes on before the page's first row or after its last
    int nLine = 0;       // index of its message's first stored line, whose colour and style it takes
};

// Where a scroll put a page.
struct CLogScroll {
    int nPos = 0; // the list position that ends the page
    bool bMoved = false;
    int nBottom = 0; // rows from the top through the page's last one
    int nTotal = 0;  // rows of the whole list
};

// One panel's view of a list. A list's position counts the stored lines shown through the page's end (all of them: the
// page follows new lines); the page ends at the last row that position reaches, or, while the position is the one its
// own scroll set, at the row it scrolled to.
class CLogPager {
public:
    static constexpr const char* kGoesOn = "...";

    // The page for position `pos` over the list's first `count` lines (all when negative).
    std::vector<CPageRow> Page(const CLogList& list, int pos, const CLogPanel& panel, int count = -1);
    // A scroll from position `pos` by CMessageLog::ScrollTarget's kinds; the position stays when the page is at that
    // end already.
    CLogScroll Scroll(int kind, const CLogList& list, int pos, const CLogPanel& panel, int count = -1);

private:
    const std::vector<CPanelRow>& Rows(const CLogList& list, int count, const CLogPanel& panel);
    int Bottom(const std::vector<CPanelRow>& rows, const CLogList& list, int pos, int count, int page) const;
    static int PositionOf(const std::vector<CPanelRow>& rows, int bottom, int count);

    // The rows of the list as last wrapped, kept while the list, its lines counted and the width stay, and extended
    // while lines are only added.
    const CLogList* m_pList = nullptr;
    uint32_t m_nEdits = 0;
    uint32_t m_nRemovals = 0;
    int m_nCount = -1;
    int m_nWidth = -1;
    std::vector<CPanelRow> m_aRows;
    // The row the last scroll ended the page with, and the position it set.
    const CLogList* m_pScrolled = nullptr;
    int m_nBottom = 0;
    int m_nScrolledPos = -1;
};
