// Steps a log panel through its whole scroll a row at a time and checks every page it draws against the messages it
// should show: each message whole, in order, a page as many rows as the panel draws, marked where a message goes on
// beyond the page.
#pragma once

#include "game/app/LogPager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace log_pages {

inline std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The words of each message of a list (its stored lines of one number joined), oldest first.
inline std::vector<std::vector<std::string>> MessageWords(const std::vector<CLogLine>& lines)
{
    std::vector<std::vector<std::string>> messages;
    int last = -1;
    for (const CLogLine& line : lines) {
        if (line.nMessage != last)
            messages.emplace_back();
        last = line.nMessage;
        for (std::string& w : Words(line.strText))
            messages.back().push_back(std::move(w));
    }
    return messages;
}

// A saved game's "ZR-Log.txt" as the game writes it in play, with the words of its messages: events and chat over
// several lines of the narrow panel of play (each line after a message's first marked with a blank in front, but one
// event written before lines were marked).
struct CSavedLog {
    std::string strText;
    std::vector<std::vector<std::string>> aWords;
};

inline CSavedLog SavedLog(int count = 6)
{
    CSavedLog log;
    auto add = [&log](const std::string& tag, const std::vector<std::string>& pieces, bool marked) {
        std::string message;
        for (size_t i = 0; i < pieces.size(); ++i) {
            log.strText += tag + (i > 0 && marked ? " " : "") + pieces[i] + "\n";
            message += pieces[i] + " ";
        }
        log.aWords.push_back(Words(message));
    };
    for (int n = 0; n < count; ++n) {
        const std::string k = std::to_string(n);
        add("Event,Red,",
            {"09" + std::to_string(30 + n) + " :  911 call " + k + ": a tanker has overturned",
             "on Route 9 near the Millbrook exit and", "is leaking fuel into the storm drain."},
            n != 2);
        add("Msg,Black,", {"Ann:  Engine " + k + " is on its way to the", "east gate, four minutes out."}, true);
        add("Msg,Black,", {"Bob:  ok " + k}, true);
    }
    return log;
}

// How a test drives a panel: to the top of its scroll, a row down, and a draw that gives the rows drawn, top first.
struct CPanelDriver {
    int nRows = 0;
    std::function<void()> top;
    std::function<void()> rowDown;
    std::function<std::vector<std::string>()> draw;
};

// From the top of the scroll to its end (a row down until the page stays): each page is as many rows as the panel
// draws, each step moves it by one row, and the rows seen hold every message's words in order, the page's first row
// marked where it continues a message and its last where the message goes on. Returns the number of pages.
inline int ExpectPagesByRows(const std::vector<std::vector<std::string>>& messages, const CPanelDriver& panel)
{
    const std::string mark = CLogPager::kGoesOn;
    panel.top();
    std::vector<std::vector<std::string>> pages{panel.draw()};
    for (int i = 0; i < 5000; ++i) {
        panel.rowDown();
        std::vector<std::string> page = panel.draw();
        if (page == pages.back())
            break;
        pages.push_back(std::move(page));
    }
    // The rows in order: the first page, then the row each step brought in at the bottom.
    auto unmarked = [&](std::string row) {
        if (row.rfind(mark, 0) == 0)
            row.erase(0, mark.size());
        if (row.size() >= mark.size() && row.compare(row.size() - mark.size(), mark.size(), mark) == 0)
            row.erase(row.size() - mark.size());
        return row;
    };
    std::vector<std::string> seen;
    for (const std::string& row : pages.front())
        seen.push_back(unmarked(row));
    if (pages.size() > 1) {
        EXPECT_EQ(static_cast<int>(pages.front().size()), panel.nRows) << "the first page is not a whole panel";
    }
    for (size_t p = 1; p < pages.size(); ++p) {
        EXPECT_EQ(static_cast<int>(pages[p].size()), panel.nRows) << "page " << p << " is not a whole panel";
        for (size_t r = 0; r + 1 < pages[p].size() && r + 1 < pages[p - 1].size(); ++r)
            EXPECT_EQ(unmarked(pages[p][r]), unmarked(pages[p - 1][r + 1])) << "page " << p << " did not move a row";
        seen.push_back(unmarked(pages[p].back()));
    }
    // Where each row starts and ends by the messages' words.
    std::vector<std::string> all;
    std::vector<size_t> ends; // word counts at which a message ends
    for (const auto& m : messages) {
        all.insert(all.end(), m.begin(), m.end());
        ends.push_back(all.size());
    }
    std::vector<std::string> drawn;
    std::vector<bool> starts{true}, finishes;
    for (const std::string& row : seen) {
        EXPECT_FALSE(row.empty()) << "a blank row";
        for (std::string& w : Words(row))
            drawn.push_back(std::move(w));
        const bool atEnd = std::find(ends.begin(), ends.end(), drawn.size()) != ends.end();
        finishes.push_back(atEnd);
        starts.push_back(atEnd);
    }
    EXPECT_EQ(drawn, all) << "the rows do not hold the messages";
    EXPECT_TRUE(finishes.empty() || finishes.back());
    for (size_t p = 0; p < pages.size(); ++p)
        for (size_t r = 0; r < pages[p].size(); ++r) {
            const size_t row = p + r;
            std::string expected = seen[row];
            if (r == 0 && !starts[row])
                expected = mark + expected;
            if (r + 1 == pages[p].size() && !finishes[row])
                expected += mark;
            EXPECT_EQ(pages[p][r], expected) << "page " << p << " row " << r;
        }
    return static_cast<int>(pages.size());
}

} // namespace log_pages
