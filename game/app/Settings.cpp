// Reading and rewriting "ZR.ini" line by line, so empty values never shift the lines after them.
#include "game/app/Settings.h"

#include "core/util/TextLine.h"
#include "platform/system/Paths.h"
#include "platform/system/SafeWrite.h"

#include <cstdio>
#include <vector>

namespace {

constexpr size_t kSettingsLineMax = 4096; // longer lines are cut; the values kept are bounded anyway
constexpr int kSwitchLines = 6;           // lines 2 to 7

// Splits a switch line at its first blank: the label before it and the value word after it.
void SplitSwitch(const std::string& line, std::string& label, std::string& value)
{
    // The label ends at the first space or tab; when there is neither, the whole line is the label
    // and the value stays empty. The value is only the word after that first blank: "Host my
    // server" gives the value "my", and two blanks in a row give an empty value.
    size_t blank = line.find_first_of(" \t");
    label = line.substr(0, blank);
    value.clear();
    if (blank == std::string::npos)
        return;
    size_t start = blank + 1;
    size_t end = line.find_first_of(" \t", start);
    value = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Returns the text after a leading "Name:" and at most one space, cut to kSettingsNameMax
// characters. A first line without the prefix gives an empty name.
std::string NameFromLine(const std::string& line)
{
    static const std::string prefix = "Name:";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return {};
    size_t start = prefix.size();
    if (start < line.size() && line[start] == ' ')
        ++start;
    return line.substr(start, kSettingsNameMax);
}

// bPresent tells a line that exists with an empty value apart from a line the file never had.
struct SwitchLine {
    std::string strLabel;
    std::string strValue;
    bool bPresent = false;
};

// Reads up to kSwitchLines lines. The first failed read stops the loop, so every later entry stays
// not present, with an empty label and value.
std::vector<SwitchLine> ReadSwitchLines(FILE* file)
{
    std::vector<SwitchLine> lines(kSwitchLines);
    std::string line;
    for (auto& sw : lines) {
        if (!ReadBoundedLine(file, line, kSettingsLineMax))
            break;
        SplitSwitch(line, sw.strLabel, sw.strValue);
        sw.bPresent = true;
    }
    return lines;
}

} // namespace

bool ReadSettingsFile(const std::string& path, CSettingsValues& values)
{
    values.bWindowed = false;
    FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return false;
    std::string line;
    if (ReadBoundedLine(file, line, kSettingsLineMax))
        values.strName = NameFromLine(line);
    std::vector<SwitchLine> lines = ReadSwitchLines(file);
    std::fclose(file);

    // Gives the first character of a switch value, or NUL when the value is empty, so a blank
    // value matches none of the tests below.
    auto first = [&](int i) { return lines[i].strValue.empty() ? '\0' : lines[i].strValue[0]; };
    // Each flag changes only on its one exact character; any other value leaves what the caller
    // put in values, except bWindowed, which is cleared above.
    if (first(0) == '1')
        values.bWindowed = true;
    if (first(1) == '1')
        values.bAStarLog = true;
    if (first(2) == '0')
        values.bSound = false;
    if (first(3) == '1')
        values.bIncidentOrders = true;
    // The host is taken whenever its line exists, even when empty, and is cut to kSettingsHostMax.
    if (lines[4].bPresent)
        values.strHost = lines[4].strValue.substr(0, kSettingsHostMax);
    if (first(5) == '1')
        values.bSkipSplash = true;
    return true;
}

bool RewriteSettingsFile(const std::string& path, const std::string& name, const std::string& host,
                         const CSettingsValues& current, std::string* error)
{
    std::string target = platform::ResolvePathCase(path);
    // Lines read from an existing file keep their own labels and values; only the lines the file
    // lacks are filled in from current.
    std::vector<SwitchLine> lines(kSwitchLines);
    if (FILE* old = platform::OpenFile(target, "rb")) {
        std::string skipped;
        ReadBoundedLine(old, skipped, kSettingsLineMax);
        lines = ReadSwitchLines(old);
        std::fclose(old);
    }
    const char* labels[kSwitchLines] = {"Windowed", "AStarLog", "Sound", "IncidentOrders", "Host", "SkipSplash"};
    const bool flags[kSwitchLines] = {
        current.bWindowed, current.bAStarLog, current.bSound, current.bIncidentOrders, false, current.bSkipSplash};
    for (int i = 0; i < kSwitchLines; ++i) {
        if (lines[i].bPresent)
            continue;
        lines[i].strLabel = labels[i];
        lines[i].strValue = i == 4 ? current.strHost : (flags[i] ? "1" : "0");
    }
    // A non-empty host argument replaces the host line whatever the file held; an empty one leaves
    // it as it was.
    if (!host.empty())
        lines[4].strValue = host.substr(0, kSettingsHostMax);

    // As "%s" wrote them: each text up to a NUL it may hold.
    std::string text = "Name: " + std::string(name.substr(0, kSettingsNameMax).c_str()) + "\n";
    // The name line always comes from the name argument. The six switch lines follow in order,
    // each as label, one space, value.
    for (const auto& sw : lines)
        text += std::string(sw.strLabel.c_str()) + " " + std::string(sw.strValue.c_str()) + "\n";
    return platform::WriteFileSafely(target, text, error);
}
