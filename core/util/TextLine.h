// Reading text files one bounded line at a time, and splitting text into lines and fields.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// One line without its end ("\n" or "\r\n"), cut to `maxLength` characters; false at the end of the file.
bool ReadBoundedLine(FILE* file, std::string& line, size_t maxLength);

// Reads a whole file as text, keeping at most `limit` bytes; `whole` (when given) tells whether the file ended
// within the limit. False when the file cannot be opened.
bool ReadTextFile(const std::string& path, std::string& text, size_t limit, bool* whole = nullptr);

// The lines of a text, each without its end ("\n" or "\r\n"); a last line without an end is one too.
std::vector<std::string> SplitLines(const std::string& text);

// The comma-separated fields of a line, unquoted: at least one.
std::vector<std::string> SplitFields(const std::string& line);
