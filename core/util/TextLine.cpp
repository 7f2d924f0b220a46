// Reading text files: bounded lines, or a whole file up to a limit; splitting text into lines and fields.
#include "core/util/TextLine.h"

#include "platform/system/Paths.h"

#include <algorithm>

bool ReadBoundedLine(FILE* file, std::string& line, size_t maxLength)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        // Characters beyond maxLength are still read and dropped, so the next call begins at the
        // next line; an empty line still returns true.
        if (line.size() < maxLength)
            line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

bool ReadTextFile(const std::string& path, std::string& text, size_t limit, bool* whole)
{
    text.clear();
    if (whole)
        *whole = true;
    FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return false;
    char buffer[8192];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // text never grows past limit, so room never underflows. With limit 10000, chunks of 8192
        // and 8192 keep 1808 of the second and mark the file not whole; a file of exactly the
        // limit stays whole because the next read gets nothing.
        const size_t room = limit - text.size();
        text.append(buffer, std::min(got, room));
        if (got > room) {
            if (whole)
                *whole = false;
            break;
        }
    }
    std::fclose(file);
    return true;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    // Text ending in LF adds no empty last line: "a\n\nb\n" gives "a", "" and "b"; empty text
    // gives none.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t pos = 0;
    while (true) {
        const size_t comma = line.find(',', pos);
        // npos for the last field takes the rest: "a,,b," gives "a", "", "b", "".
        fields.push_back(line.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return fields;
}
