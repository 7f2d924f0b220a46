// Steps the role screen's log box through its whole scroll a row at a time and checks every page it draws against
// the messages of the game's log.
#pragma once

#include "game/app/Game.h"
#include "game/screens/role/RoleIF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace role_log {

inline std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The words of each message of the message log (its stored lines joined), oldest first.
inline std::vector<std::vector<std::string>> MessageWords(const CGame& game)
{
    std::vector<std::vector<std::string>> messages;
    int last = -1;
    for (const CLogLine& line : game.m_log.m_messages.aLines) {
        if (line.nMessage != last)
            messages.emplace_back();
        last = line.nMessage;
        for (std::string& w : Words(line.strText))
            messages.back().push_back(std::move(w));
    }
    return messages;
}

// From the top of the scroll (Home) to its end (Down until the page stays): each page is as many rows as the box
// draws, each step moves it by one row, and the rows seen hold every message's words in order, the page's first row
// marked where it continues a message and its last where the message goes on. Returns the number of pages.
inline int ExpectPagesByRows(CGame& game, RoleIF& role, CSurface* target)
{
    const int rows = role.LogRows();
    const std::string mark = RoleIF::kGoesOn;
    role.OnKey(0x24); // Home
    role.Draw(target);
    std::vector<std::vector<std::string>> pages{role.m_aLogRows};
    for (int i = 0; i < 5000; ++i) {
        role.OnKey(0x28); // Down
        role.Draw(target);
        if (role.m_aLogRows == pages.back())
            break;
        pages.push_back(role.m_aLogRows);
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
    for (size_t p = 1; p < pages.size(); ++p) {
        EXPECT_EQ(static_cast<int>(pages[p].size()), rows) << "page " << p << " is not a whole box";
        for (size_t r = 0; r + 1 < pages[p].size() && r + 1 < pages[p - 1].size(); ++r)
            EXPECT_EQ(unmarked(pages[p][r]), unmarked(pages[p - 1][r + 1])) << "page " << p << " did not move a row";
        seen.push_back(unmarked(pages[p].back()));
    }
    // Where each row starts and ends by the messages' words.
    const std::vector<std::vector<std::string>> messages = MessageWords(game);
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

} // namespace role_log
