// Storing, wrapping, trimming and paging the players' logs, and writing and reading "ZR-Log.txt".
#include "game/app/MessageLog.h"

#include "core/util/TextLine.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>

namespace {

constexpr size_t kFileLineMax = 1024; // longer lines in a log file are malformed

bool EqualsNoCase(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// A line break inside a text would end its record early in the file, and the rest would be read
// back as a line of its own.
std::string OneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

// strtol skips leading blanks and takes a sign; after the digits only blanks and tabs may follow,
// so " +5" and "0930 " parse while "12x" fails. On failure value is left unchanged.
bool ParseInt(const std::string& field, int32_t& value)
{
    const char* s = field.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

// "tag,colour,text": false when the line has fewer than three fields.
bool SplitTagged(const std::string& line, std::string& tag, std::string& colour, std::string& text)
{
    size_t first = line.find(',');
    if (first == std::string::npos)
        return false;
    size_t second = line.find(',', first + 1);
    if (second == std::string::npos)
        return false;
    tag = line.substr(0, first);
    colour = line.substr(first + 1, second - first - 1);
    // Any further commas stay in the text, which is cut to kLogLineMax characters.
    text = line.substr(second + 1, kLogLineMax);
    return true;
}

// The last index in [first, last] at which `holds` is true, or `none` when it is true at none, for a `holds`
// that is true up to some index and false after it. Steps from `first` by doubling strides, then halves the
// gap: a short answer costs a few short measures, not one per index.
template <typename Holds> size_t LastHolding(size_t first, size_t last, size_t none, Holds holds)
{
    if (first > last || !holds(first))
        return none;
    size_t good = first;
    size_t bad = last + 1;
    // With holds true up to 6 in [0, 100]: probes 1, 3 and 7 leave good 3 and bad 7, then mids 5
    // and 6 hold and 6 is returned.
    for (size_t stride = 1; good < last; stride *= 2) {
        const size_t probe = last - good > stride ? good + stride : last;
        if (!holds(probe)) {
            bad = probe;
            break;
        }
        good = probe;
    }
    while (bad - good > 1) {
        const size_t mid = good + (bad - good) / 2;
        if (holds(mid))
            good = mid;
        else
            bad = mid;
    }
    return good;
}

// Whether an event line begins with the time its message is told at ("0930 :  ", "H 0930 :  ", or "H:  " before any
// scenario): the first line of an event's message does.
bool BeginsWithEventTime(const std::string& text)
{
    // "H " is skipped before the digits; four or five digits must then be followed by " : ", as in
    // "H 0930 : ".
    size_t at = text.compare(0, 2, "H ") == 0 ? 2 : 0;
    if (text.compare(0, 3, "H: ") == 0)
        return true;
    const size_t digits = at;
    while (at < text.size() && at - digits < 5 && text[at] >= '0' && text[at] <= '9')
        ++at;
    return at - digits >= 4 && text.compare(at, 3, " : ") == 0;
}

template <typename T> void TrimOldestHalf(std::vector<T>& items, int& scroll)
{
    // Only a full list is trimmed; the scroll counts lines through the page's end, so it drops by
    // as many to keep the same lines shown, or goes to 0 when they went.
    if (items.size() < kLogCapacity)
        return;
    size_t drop = kLogCapacity / 2;
    items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(drop));
    scroll = std::max(0, scroll - static_cast<int>(drop));
}

} // namespace

void CLogList::Add(CLogLine line, bool toEnd)
{
    // Taken before the push: a view that showed the end follows the new line; toEnd makes any view
    // follow.
    bool atEnd = nScroll >= Count();
    ++nEdits;
    aLines.push_back(std::move(line));
    if (atEnd || toEnd)
        nScroll = Count();
    const size_t before = aLines.size();
    TrimOldestHalf(aLines, nScroll);
    // nEdits changes on every add, nRemovals only when a trim dropped lines: CLogPager keeps its
    // wrapped rows across adds, not across a trim, which shifts every index.
    if (aLines.size() < before)
        ++nRemovals;
}

std::vector<std::string> CMessageLog::WrapText(const std::string& text, int width)
{
    std::vector<std::string> pieces;
    // The window is the width plus 17 characters, at least 18. With width 1, "aaaaaaaaaa
    // bbbbbbbbbbbbbb" is cut at its blank into the ten a's, then the 14 b's, shorter than the
    // window.
    const size_t limit = static_cast<size_t>(std::max(width, 1)) + 17;
    size_t pos = 0;
    while (text.size() - pos >= limit) {
        std::string window = text.substr(pos, limit);
        // A window with no blank is cut hard at its end; otherwise the blank is dropped and the
        // next piece starts after it.
        size_t blank = window.rfind(' ');
        if (blank == std::string::npos) {
            pieces.push_back(window);
            pos += limit;
        } else {
            pieces.push_back(window.substr(0, blank));
            pos += blank + 1;
        }
    }
    // A cut that ends the text leaves no empty last line.
    if (pos < text.size() || pieces.empty())
        pieces.push_back(text.substr(pos));
    return pieces;
}

std::vector<std::string> CMessageLog::WrapTextToWidth(const std::string& text, int panelWidth,
                                                      const std::function<int(const std::string&)>& measure)
{
    std::vector<std::string> lines;
    const size_t n = text.size();
    std::string span;
    // A line must measure strictly less than the panel width.
    auto fits = [&](size_t from, size_t to) {
        span.assign(text, from, to - from);
        return measure(span) < panelWidth;
    };
    std::vector<size_t> ends; // ends of the words from the line's start, found as far as the searches look
    size_t scanned = 0;
    // Word ends are found only as far as a probe asks, so a short line measures a few words of a
    // long text; past the last word it gives npos.
    auto wordEnd = [&](size_t j) {
        while (ends.size() <= j && scanned < n) {
            size_t k = scanned;
            while (k < n && text[k] == ' ')
                ++k;
            if (k >= n) {
                scanned = n;
                break;
            }
            while (k < n && text[k] != ' ')
                ++k;
            ends.push_back(k);
            scanned = k;
        }
        return j < ends.size() ? ends[j] : std::string::npos;
    };
    size_t pos = 0;
    while (pos < n) {
        while (pos < n && text[pos] == ' ')
            ++pos;
        if (pos >= n)
            break;
        ends.clear();
        scanned = pos;
        // Words are added while the line measures less than the panel: the last word that keeps it so.
        const size_t words = LastHolding(0, n, std::string::npos, [&](size_t j) {
            const size_t k = wordEnd(j);
            return k != std::string::npos && fits(pos, k);
        });
        size_t end = words == std::string::npos ? pos : ends[words];
        if (end == pos) {
            // One word wider than the panel: its longest head that fits, at least one character.
            end = LastHolding(pos + 2, ends[0] - 1, pos + 1, [&](size_t k) { return fits(pos, k); });
        }
        size_t last = end;
        while (last > pos && text[last - 1] == ' ')
            --last;
        lines.push_back(text.substr(pos, last - pos));
        pos = end;
    }
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

std::vector<CPanelRow> CMessageLog::WrapListToWidth(std::span<const CLogLine> lines, int panelWidth,
                                                    const std::function<int(const std::string&)>& measure)
{
    std::vector<CPanelRow> rows;
    for (size_t i = 0; i < lines.size();) {
        const CLogLine& first = lines[i];
        std::string text = first.strText;
        std::vector<size_t> starts{0}; // where each stored line begins in the joined text
        size_t next = i + 1;
        // Only lines of a numbered message (nMessage above 0) with the same kind and colour are
        // joined, one blank between them; starts records each line's offset.
        while (next < lines.size() && first.nMessage > 0 && lines[next].nMessage == first.nMessage &&
               lines[next].nKind == first.nKind && lines[next].crColour == first.crColour) {
            text += " ";
            starts.push_back(text.size());
            text += lines[next++].strText;
        }
        if (panelWidth <= 0 || !measure) {
            // No panel to wrap for: each stored line is a row.
            for (size_t k = i; k < next; ++k)
                rows.push_back({lines[k].strText, static_cast<int>(i), static_cast<int>(k + 1), k == i, k + 1 == next});
            i = next;
            continue;
        }
        const std::vector<std::string> pieces = WrapTextToWidth(text, panelWidth, measure);
        size_t cursor = 0;
        for (size_t k = 0; k < pieces.size(); ++k) {
            // The wrapper drops only blanks, so each piece is found in the joined text from the
            // end of the one before.
            const size_t at = text.find(pieces[k], cursor);
            cursor = at == std::string::npos ? cursor : at + pieces[k].size();
            // A piece counts the stored lines begun at or before its last character, the last
            // piece all of them: "ab" and "cd" joined as "ab cd" (starts 0, 3) and cut in two give
            // nUpTo i + 1 and i + 2.
            const size_t shown =
                k + 1 == pieces.size()
                    ? starts.size()
                    : static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), cursor == 0 ? 0 : cursor - 1) -
                                          starts.begin());
            CPanelRow row;
            row.strText = pieces[k];
            row.nLine = static_cast<int>(i);
            row.nUpTo = static_cast<int>(i + std::max<size_t>(shown, 1));
            row.bFirst = k == 0;
            row.bLast = k + 1 == pieces.size();
            rows.push_back(std::move(row));
        }
        i = next;
    }
    return rows;
}

void CMessageLog::WriteAAREvent(const std::vector<std::string>& lines, const std::string& unwrapped, uint32_t colour,
                                int32_t kind, int32_t sender, bool stored, bool writeLines, int32_t time)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        // The counters rise on a stored message's first line only, so all its lines share one
        // number and WrapListToWidth joins them again.
        std::string text = lines[i].substr(0, kLogLineMax);
        const bool first = i == 0;
        if (stored && first) {
            ++m_messages.nCounter;
            if (kind == kMsgEvent || kind == kMsgHiddenEvent)
                ++m_events.nCounter;
        }
        // A review message writes one "AAR Event" line with the unwrapped text and adds a review
        // entry, on its first line only; its lines go into neither list.
        if (kind == kMsgReview && first) {
            CReviewEntry entry;
            entry.strText = unwrapped.substr(0, kLogLineMax);
            entry.crColour = colour;
            entry.rec.nTime = time;
            WriteFileLine("AAR Event", "Red", entry.strText);
            AddReview(std::move(entry));
        }
        if (writeLines) {
            // A message's first line never begins with a blank, and every line after it does: read back, the lines
            // are one message again.
            const std::string written =
                first ? text.substr(std::min(text.find_first_not_of(' '), text.size())) : " " + text;
            if (kind == kMsgChat)
                WriteFileLine("Msg", "Black", written);
            else if (kind == kMsgEvent)
                WriteFileLine("Event", "Red", written);
            else if (kind == kMsgHiddenEvent)
                WriteFileLine("Hidden Event", "Red", written);
        }
        if (stored && kind != kMsgReview) {
            // A view follows new lines while it shows the end; one scrolled back stays, but for the reader's own line.
            const bool own = sender == kSenderOwnLine;
            // Only kMsgEvent lines go to the event list here; every stored kind but review goes to
            // the message list.
            if (kind == kMsgEvent)
                m_events.Add({text, m_events.nCounter, kind, colour}, own);
            const int before = m_messages.Count();
            const bool chatAtEnd = m_nChatScroll >= before;
            m_messages.Add({std::move(text), m_messages.nCounter, kind, colour}, own);
            // Count grows by one unless the add trimmed the list, dropping kLogCapacity / 2 lines
            // from its front; the chat scroll shifts by as many.
            if (m_messages.Count() <= before)
                m_nChatScroll = std::max(0, m_nChatScroll - static_cast<int>(kLogCapacity / 2));
            if (chatAtEnd || own)
                m_nChatScroll = m_messages.Count();
        }
    }
    // One flush for the message's lines, not one a line.
    if (m_pFile)
        std::fflush(m_pFile);
}

void CMessageLog::AddReview(CReviewEntry entry)
{
    bool atEnd = m_nReviewScroll >= static_cast<int>(m_aReview.size());
    m_aReview.push_back(std::move(entry));
    if (atEnd)
        m_nReviewScroll = static_cast<int>(m_aReview.size());
    TrimOldestHalf(m_aReview, m_nReviewScroll);
}

void CMessageLog::ApplyScoreChange(const std::string& text, int32_t zr, int32_t safety, int32_t media, int32_t cost,
                                   int32_t time, bool writeLine)
{
    if (writeLine && m_pFile) {
        // With no comma in the text the line holds 12 fields: Score, the text, the time, ZR,
        // Safety, Media and Cost each followed by its signed number, and a blank last one.
        std::fprintf(m_pFile, "%s,%s,%04d , ZR, %+d, Safety, %+d, Media, %+d, Cost, %+d, \n", "Score",
                     OneLine(text).c_str(), time, zr, safety, media, cost);
        std::fflush(m_pFile);
    }
    // A score change with no review entry before it has nothing to fill.
    if (m_aReview.empty())
        return;
    CReviewRecord& rec = m_aReview.back().rec;
    rec.strScoreText = text.substr(0, kScoreTextMax);
    rec.nZR = zr;
    rec.nSafety = safety;
    rec.nMedia = media;
    rec.nCost = cost;
}

void CMessageLog::WriteFileLine(const char* tag, const char* colour, const std::string& text)
{
    if (!m_pFile)
        return;
    std::fprintf(m_pFile, "%s,%s,%s\n", tag, colour, OneLine(text).c_str());
}

bool ParseScoreLine(const std::string& line, CReviewRecord& rec)
{
    std::vector<std::string> f = SplitFields(line);
    if (f.empty() || f[0] != "Score")
        return false;
    // A line without a blank last field gets an empty one, so the offsets below hold either way:
    // for "..., Cost, +2" the cost is still f[m - 2].
    if (f.back().find_first_not_of(" \t") != std::string::npos)
        f.emplace_back();
    // Read from the right so a comma inside the score text cannot shift the numbers.
    const size_t m = f.size();
    if (m < 12)
        return false;
    CReviewRecord parsed = rec;
    // Parsed into a copy, so rec changes only when all five numbers read. With the 12 fields
    // written, f[2] is the time and f[4], f[6], f[8], f[10] are ZR, Safety, Media and Cost.
    if (!ParseInt(f[m - 10], parsed.nTime) || !ParseInt(f[m - 8], parsed.nZR) || !ParseInt(f[m - 6], parsed.nSafety) ||
        !ParseInt(f[m - 4], parsed.nMedia) || !ParseInt(f[m - 2], parsed.nCost))
        return false;
    rec = parsed;
    return true;
}

void CMessageLog::Clear()
{
    m_messages.Clear();
    m_events.Clear();
    m_aReview.clear();
    m_nReviewScroll = 0;
    m_nChatScroll = 0;
}

bool CMessageLog::LoadAAREvents(const std::string& path)
{
    FILE* file = platform::OpenFile(path, "rb");
    if (!file) {
        // A file that cannot be opened leaves the log empty and the caller gets false.
        Clear();
        return false;
    }
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    std::fclose(file);
    LoadAAREventsFromText(text);
    return true;
}

void CMessageLog::LoadAAREventsFromText(const std::string& text)
{
    Clear();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // At most kFileLineMax + 1 characters are copied, enough to tell a line too long; such a
        // line becomes empty and is skipped. A '\r' before the '\n' is dropped.
        std::string line = text.substr(start, std::min(end - start, kFileLineMax + 1));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(end - start > kFileLineMax ? std::string() : std::move(line));
        start = end + 1;
    }

    // The kind and colour of the message the line before belongs to, while that line is one of a message.
    int32_t lastKind = -1;
    uint32_t lastColour = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string tag, colour, body;
        const int32_t before = lastKind;
        // Reset at each line, so a line only continues the message of the line right before it; a
        // skipped, review or score line ends that message.
        lastKind = -1;
        if (!SplitTagged(lines[i], tag, colour, body))
            continue;
        if (EqualsNoCase(tag, "AAR Event")) {
            CReviewEntry entry;
            entry.strText = body;
            entry.crColour = kColourEvent;
            // A Score line right after an AAR Event fills that entry's numbers and is consumed;
            // one that fails to parse leaves them as they began, and any other Score line is
            // skipped as an unknown tag.
            if (i + 1 < lines.size() && lines[i + 1].compare(0, 6, "Score,") == 0) {
                ParseScoreLine(lines[i + 1], entry.rec);
                ++i;
            }
            AddReview(std::move(entry));
            continue;
        }
        int32_t kind;
        if (EqualsNoCase(tag, "Msg"))
            kind = kMsgChat;
        else if (EqualsNoCase(tag, "Event"))
            kind = kMsgEvent;
        else if (EqualsNoCase(tag, "Hidden Event"))
            kind = kMsgHiddenEvent;
        else
            continue;
        // "Black" in any letter case gives kColourOwnInPlay, any other colour name kColourEvent.
        uint32_t crColour = EqualsNoCase(colour, "Black") ? kColourOwnInPlay : kColourEvent;
        // A line continues the one before when kind and colour match and it starts with the blank
        // WriteAAREvent writes, or, for events, does not begin with an event time: "Event,Red,0930
        // : x" then "Event,Red,more" is one message.
        const bool goesOn = before == kind && lastColour == crColour &&
                            (body.compare(0, 1, " ") == 0 || (kind != kMsgChat && !BeginsWithEventTime(body)));
        if (body.compare(0, 1, " ") == 0)
            body.erase(0, 1);
        if (!goesOn) {
            ++m_messages.nCounter;
            if (kind != kMsgChat)
                ++m_events.nCounter;
        }
        m_messages.Add({body, m_messages.nCounter, kind, crColour}, true);
        if (kind != kMsgChat)
            m_events.Add({body, m_events.nCounter, kind, crColour}, true);
        lastKind = kind;
        lastColour = crColour;
    }
}

std::vector<CLogLine> CMessageLog::FillView(int pageSize, bool events) const
{
    const CLogList& list = events ? m_events : m_messages;
    pageSize = std::clamp(pageSize, 0, kMaxMessagePage);
    std::vector<CLogLine> view;
    int last = std::min(list.nScroll, list.Count());
    // The position counts lines shown through the page's end: nScroll 10 and a page of 4 give
    // aLines[6] to aLines[9]; a position below the page size gives a short view.
    for (int p = last - pageSize + 1; p <= last; ++p) {
        if (p >= 1)
            view.push_back(list.aLines[static_cast<size_t>(p - 1)]);
    }
    return view;
}

bool CMessageLog::OpenNew(const std::string& path)
{
    // Any open file is closed first, so the log writes to one file at a time; "wb" starts it
    // empty, while "ab" keeps what it holds.
    CloseFile();
    m_pFile = platform::OpenFile(path, "wb");
    return m_pFile != nullptr;
}

bool CMessageLog::OpenAppend(const std::string& path)
{
    CloseFile();
    m_pFile = platform::OpenFile(path, "ab");
    return m_pFile != nullptr;
}

void CMessageLog::CloseFile()
{
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
}

int CMessageLog::ScrollTarget(int kind, int pos, int page, int count)
{
    // pos and the result count rows through the page's end, never below a full first page. Kinds 0
    // and 1 move by a row, 2 and 3 by a page: page 5, 12 rows, pos 7, kind 2 gives 5.
    const int low = std::min(page, count);
    switch (kind) {
    case 0:
        return std::clamp(pos - 1, low, count);
    case 1:
        return std::clamp(pos + 1, low, count);
    case 2:
        return std::clamp(pos - page, low, count);
    case 3:
        return std::clamp(pos + page, low, count);
    case 4:
        return low;
    case 5:
        return count;
    default:
        return std::clamp(pos, low, count);
    }
}
