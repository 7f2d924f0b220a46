// Wrapping a box's text by measured width, at spaces, newlines and, in a word too long for a line, code points.
#include "platform/display/MessageBoxLayout.h"

#include <algorithm>
#include <string>

namespace platform {
namespace {

constexpr int kMostTextWidth = 560;
// The box's margins around its text and from the screen's edges, both sides.
constexpr int kBoxMargins = 2 * 16 + 2 * 24;
constexpr int kLeastTextWidth = 64;

using Measure = std::function<int(const std::string&)>;

bool StartsCodePoint(unsigned char byte)
{
    return (byte & 0xC0) != 0x80;
}

// The longest head of `word` (at least one code point) that fits, ending after a path separator when it can.
size_t FittingHead(const std::string& word, int width, const Measure& measure)
{
    size_t fits = 0, separator = 0;
    for (size_t end = 1; end <= word.size(); ++end) {
        if (end < word.size() && !StartsCodePoint(static_cast<unsigned char>(word[end])))
            continue;
        if (fits > 0 && measure(word.substr(0, end)) > width)
            break;
        fits = end;
        const char last = word[end - 1];
        if (last == '/' || last == '\\')
            separator = end;
    }
    return separator > 0 && fits < word.size() ? separator : fits;
}

void WrapParagraph(const std::string& paragraph, int width, const Measure& measure, std::vector<std::string>& out)
{
    std::string line;
    size_t at = 0;
    const auto flush = [&] {
        out.push_back(line);
        line.clear();
    };
    while (at < paragraph.size()) {
        const size_t start = paragraph.find_first_not_of(' ', at);
        if (start == std::string::npos)
            break;
        const size_t end = std::min(paragraph.find(' ', start), paragraph.size());
        std::string word = paragraph.substr(start, end - start);
        at = end;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (measure(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.empty())
            flush();
        while (measure(word) > width) {
            const size_t head = FittingHead(word, width, measure);
            line = word.substr(0, head);
            flush();
            word.erase(0, head);
        }
        line = word;
    }
    if (!line.empty())
        flush();
}

} // namespace

int BoxTextWidth(int screenWidth)
{
    return std::max(kLeastTextWidth, std::min(kMostTextWidth, screenWidth - kBoxMargins));
}

std::vector<std::string> WrapBoxText(const std::string& text, int width, const Measure& measure)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string paragraph = text.substr(at, end - at);
        std::replace(paragraph.begin(), paragraph.end(), '\r', ' ');
        std::replace(paragraph.begin(), paragraph.end(), '\t', ' ');
        if (paragraph.find_first_not_of(' ') == std::string::npos)
            lines.emplace_back();
        else
            WrapParagraph(paragraph, width, measure, lines);
        at = end + 1;
    }
    // A closing newline adds no empty line at the foot of the box.
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::vector<std::string> FitBoxLines(std::vector<std::string> lines, size_t most)
{
    most = std::max<size_t>(most, 1);
    if (lines.size() <= most)
        return lines;
    const size_t more = lines.size() - (most - 1);
    lines.resize(most - 1);
    lines.push_back("... and " + std::to_string(more) + " more lines");
    return lines;
}

} // namespace platform
