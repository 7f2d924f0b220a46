// The programs' text is Windows-1252 bytes, as their stored files hold it; the system speaks UTF-8.
#pragma once

#include <string>

namespace platform {

// Unicode code point of a Windows-1252 byte; the five bytes the code page leaves undefined stand for themselves.
char32_t CodePointOf1252(unsigned char byte);

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int ByteOf1252(char32_t codePoint);

// The lower-case byte of a Windows-1252 letter (the byte itself for anything else).
unsigned char FoldCase1252(unsigned char byte);

// Windows-1252 text as UTF-8.
std::string Utf8From1252(const std::string& text);

// Reads one UTF-8 sequence at `at`: its code point, and `at` moved past it. False (and `at` unmoved) when the bytes
// there are not a whole, shortest-form sequence of a valid code point.
bool NextUtf8(const std::string& text, size_t& at, char32_t& codePoint);

} // namespace platform
