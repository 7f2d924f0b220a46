// Windows-1252 to Unicode and back, its case folding, and UTF-8 reading and writing.
#include "platform/system/CodePage.h"

namespace platform {
namespace {

// Code points of the bytes 0x80 to 0x9F.
constexpr char16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                              0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t cp)
{
    // One to three bytes; three suffice because every code point a Windows-1252 byte maps to is
    // below 0x10000. For example 0xE9 becomes C3 A9.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

char32_t CodePointOf1252(unsigned char byte)
{
    // Only 0x80 to 0x9F need the table; every other byte equals its Latin-1 code point.
    return byte >= 0x80 && byte < 0xA0 ? k80[byte - 0x80] : byte;
}

int ByteOf1252(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    // Any other code point is sought among the 32 table entries, so a byte found there round-trips
    // through CodePointOf1252.
    for (int b = 0x80; b < 0xA0; ++b)
        if (k80[b - 0x80] == codePoint)
            return b;
    return -1;
}

unsigned char FoldCase1252(unsigned char byte)
{
    // ASCII capitals and the capitals 0xC0 to 0xDE sit 32 below their small letters, with 0xD7
    // left out as it is no letter: 'A' 0x41 becomes 0x61.
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
        return static_cast<unsigned char>(byte + 32);
    switch (byte) {
    case 0x8A:
        return 0x9A; // S caron
    case 0x8C:
        return 0x9C; // OE
    case 0x8E:
        return 0x9E; // Z caron
    case 0x9F:
        return 0xFF; // Y diaeresis
    default:
        return byte;
    }
}

std::string Utf8From1252(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        AppendUtf8(out, CodePointOf1252(c));
    return out;
}

bool NextUtf8(const std::string& text, size_t& at, char32_t& codePoint)
{
    if (at >= text.size())
        return false;
    const auto lead = static_cast<unsigned char>(text[at]);
    int extra;
    char32_t cp, least;
    if (lead < 0x80) {
        codePoint = lead;
        ++at;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, least = 0x10000;
    } else {
        // A continuation byte, or 0xF8 and above, cannot start a sequence.
        return false;
    }
    // Fewer than extra + 1 bytes remain from at, so the sequence is cut off.
    if (text.size() - at <= static_cast<size_t>(extra))
        return false;
    for (int i = 1; i <= extra; ++i) {
        const auto c = static_cast<unsigned char>(text[at + static_cast<size_t>(i)]);
        if ((c & 0xC0) != 0x80)
            return false;
        // Six bits per continuation byte: E2 82 AC starts at 0x2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past 0x10FFFF and UTF-16
    // surrogates.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    codePoint = cp;
    at += static_cast<size_t>(extra) + 1;
    return true;
}

} // namespace platform
