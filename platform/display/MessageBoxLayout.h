// The layout of a message box's text: its lines wrapped to a width that fits the screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The widest a box's text runs (pixels) on a screen `screenWidth` wide: a comfortable reading width, less on a
// small screen so that the box with its margins fits.
int BoxTextWidth(int screenWidth);

// The UTF-8 text in lines none wider than `width` by `measure`: broken at spaces, each newline kept (an empty line
// stays), a word wider than the line broken where it fits (after a path separator when one is there). Nothing is
// left out but the spaces where a line breaks.
std::vector<std::string> WrapBoxText(const std::string& text, int width,
                                     const std::function<int(const std::string&)>& measure);

// At most `most` lines (one at least), so the box fits the screen's height too: when there are more, the last line
// kept says how many more there were.
std::vector<std::string> FitBoxLines(std::vector<std::string> lines, size_t most);

} // namespace platform
