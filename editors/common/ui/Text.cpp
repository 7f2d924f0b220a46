// Windows-1252 conversions, case-blind ordering, decimal reading and line-end handling for edits.
#include "editors/common/ui/Text.h"

#include "platform/system/CodePage.h"

#include <QString>

#include <climits>
#include <cstdint>

// Each byte is mapped on its own through the Windows-1252 table into one UTF-16 unit, so the
// result has exactly as many characters as the input has bytes.
QString ToQString(const std::string& text)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (unsigned char c : text)
        out.append(QChar(static_cast<char16_t>(platform::CodePointOf1252(c))));
    return out;
}

// Works one UTF-16 unit at a time, so each character gives one byte. A surrogate pair counts as
// one character and gives a single '?'. Any other character with no Windows-1252 byte also gives
// '?'.
std::string FromQString(const QString& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            out.push_back('?');
            continue;
        }
        const int b = platform::ByteOf1252(ch.unicode());
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

// Both strings are compared byte by byte after case folding through the 1252 table. When one
// string is a prefix of the other, the shorter one sorts first: "ab" against "AbC" gives -1.
int CompareNoCase(const std::string& a, const std::string& b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = platform::FoldCase1252(static_cast<unsigned char>(a[i]));
        const unsigned char y = platform::FoldCase1252(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Skips leading blanks and line ends and takes an optional sign, then reads digits up to the first
// non-digit. Text with no digits gives 0.
int ReadDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at INT_MAX + 1 keeps long digit runs from overflowing and still lets
        // "-2147483648" give INT_MIN, while "99999999999" gives INT_MAX.
        if (value > int64_t(INT_MAX) + 1)
            value = int64_t(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value < INT_MIN ? INT_MIN : -value);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

// Only "\r\n" pairs are reduced to '\n'; a lone '\r' stays. The flag is true when any CRLF occurs
// or there is no break at all: "a\r\nb" gives "a\nb" with true, and "a\nb" gives false.
std::string LinesForEdit(const std::string& stored, bool* crlf)
{
    const bool hasBreak = stored.find('\n') != std::string::npos;
    const bool usesCrLf = stored.find("\r\n") != std::string::npos;
    if (crlf)
        *crlf = usesCrLf || !hasBreak;
    std::string out;
    out.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n')
            continue;
        out.push_back(stored[i]);
    }
    return out;
}

// When crlf is set, each '\n' gains a '\r' before it, so "a\nb" becomes "a\r\nb". Otherwise the
// text is returned unchanged.
std::string LinesFromEdit(const std::string& edited, bool crlf)
{
    if (!crlf)
        return edited;
    std::string out;
    out.reserve(edited.size() + edited.size() / 16);
    for (char c : edited) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}
