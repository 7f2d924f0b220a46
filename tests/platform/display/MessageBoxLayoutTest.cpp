// Tests of a message box's text layout: every line within the width, nothing of the text lost.
#include "platform/display/MessageBoxLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace platform;

namespace {

// 7 pixels a code point, as a fixed font would measure.
int Measure(const std::string& text)
{
    int points = 0;
    for (unsigned char c : text)
        points += (c & 0xC0) != 0x80;
    return 7 * points;
}

// Spaces and newlines are stripped so the wrapped text can be compared with the input wherever the
// breaks fell.
std::string WithoutSpaces(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n')
            out += c;
    return out;
}

const char* const kSentence =
    "This machine has no score list for the scenario: the game can be played, but it will end "
    "without scores, and the de-briefing will show none.";

struct LayoutCase {
    const char* name;
    std::string text;
    int width;
    // The fewest lines the wrap must produce for the case.
    size_t leastLines;
};

TEST(MessageBoxLayout, EveryLineFitsAndNothingIsLost)
{
    // At 7 pixels a code point, 280 allows 40 per line and 140 allows 20. A width of 7 fits one
    // code point, so the sentence's more than 100 visible characters need at least 100 lines.
    const std::vector<LayoutCase> cases = {
        {"a long sentence", kSentence, 280, 4},
        {"a path, a blank line and the sentence", std::string("Scenarios/Millbrook Scores.csv\n\n") + kSentence, 280,
         6},
        {"a path longer than the line", "C:/Games/Zoranth/Scenarios/Exercises/Northern District/Millbrook Scores.csv",
         140, 4},
        {"accented words", "Le scénario « Millbrook » n'a pas de liste des scores : la partie finira sans eux.", 140,
         5},
        {"a narrow box", kSentence, 7, 100},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = WrapBoxText(c.text, c.width, Measure);
        EXPECT_GE(lines.size(), c.leastLines);
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_LE(Measure(line), c.width) << line;
            joined += line + "\n";
        }
        EXPECT_EQ(WithoutSpaces(joined), WithoutSpaces(c.text));
    }
}

TEST(MessageBoxLayout, BreaksAtSpacesNewlinesAndPathSeparators)
{
    // Words stay whole, each newline stays, an empty line too.
    const std::vector<std::string> words =
        WrapBoxText(std::string("Millbrook Scores.csv\n\n") + kSentence, 280, Measure);
    ASSERT_GE(words.size(), 3u);
    EXPECT_EQ(words[0], "Millbrook Scores.csv");
    // The blank line between two newlines survives as an empty string.
    EXPECT_EQ(words[1], "");
    EXPECT_EQ(words[2], "This machine has no score list for the");
    // Padding with spaces lets the first and last words match the " word " pattern too.
    const std::string spaced = std::string(" ") + kSentence + " ";
    for (size_t i = 2; i < words.size(); ++i) {
        size_t at = 0;
        // Each line is split on spaces, and every piece must occur as a whole word of the
        // sentence.
        for (size_t end; at < words[i].size(); at = end + 1) {
            end = std::min(words[i].find(' ', at), words[i].size());
            const std::string word = " " + words[i].substr(at, end - at) + " ";
            EXPECT_NE(spaced.find(word), std::string::npos) << "a word was cut:" << word;
        }
    }

    // A word too long for any line breaks after a folder's separator.
    const std::vector<std::string> path = WrapBoxText("Scenarios/Exercises/Millbrook.zri", 133, Measure);
    EXPECT_EQ(path, (std::vector<std::string>{"Scenarios/", "Exercises/", "Millbrook.zri"}));

    // A closing newline adds no empty line; text that fits stays one line.
    EXPECT_EQ(WrapBoxText("Saved.\n", 280, Measure), std::vector<std::string>{"Saved."});
}

TEST(MessageBoxLayout, LinesBeyondTheScreensHeightAreCounted)
{
    const std::vector<std::string> lines = {"a", "b", "c", "d", "e"};
    EXPECT_EQ(FitBoxLines(lines, 5), lines);
    // With room for 3 lines, 2 are kept and the last line counts the remaining 5 - 2 = 3; a limit
    // of 0 still yields the one counting line.
    EXPECT_EQ(FitBoxLines(lines, 3), (std::vector<std::string>{"a", "b", "... and 3 more lines"}));
    EXPECT_EQ(FitBoxLines(lines, 0), std::vector<std::string>{"... and 5 more lines"});
}

TEST(MessageBoxLayout, TheTextWidthFitsTheScreen)
{
    for (int screen : {640, 800, 1024, 1920}) {
        SCOPED_TRACE(screen);
        // The text width leaves at least 80 pixels of each screen yet never drops below 400; at
        // 640 that means between 400 and 560.
        EXPECT_LE(BoxTextWidth(screen) + 80, screen);
        EXPECT_GE(BoxTextWidth(screen), 400);
    }
}

} // namespace
