// Reads arbitrary bytes as a "ZR-Log.txt" sent by a host: the lists stay within their bounds, and a panel's pages of
// them hold whole panels of rows that name lines of the list.
#include "game/app/LogPager.h"
#include "game/app/MessageLog.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMessageLog log;
    log.LoadAAREventsFromText(std::string(reinterpret_cast<const char*>(data), size));
    if (log.m_messages.Count() >= static_cast<int>(kLogCapacity) ||
        log.m_events.Count() >= static_cast<int>(kLogCapacity) || log.m_aReview.size() >= kLogCapacity)
        std::abort();
    for (const auto& line : log.m_messages.aLines)
        if (line.strText.size() > kLogLineMax)
            std::abort();
    auto view = log.FillView(39, false);
    if (view.size() > 39)
        std::abort();
    CLogPager pager;
    const CLogPanel panel{120, 7, [](const std::string& t) { return static_cast<int>(t.size()) * 6; }};
    for (int kind : {4, 1, 3, 5, 2}) {
        const CLogScroll scroll = pager.Scroll(kind, log.m_messages, log.m_messages.nScroll, panel);
        log.m_messages.nScroll = scroll.nPos;
        const std::vector<CPageRow> page = pager.Page(log.m_messages, log.m_messages.nScroll, panel);
        if (page.size() > 7 || (scroll.nTotal >= 7 && page.size() != 7))
            std::abort();
        for (const CPageRow& row : page)
            if (row.nLine < 0 || row.nLine >= log.m_messages.Count())
                std::abort();
    }
    return 0;
}
