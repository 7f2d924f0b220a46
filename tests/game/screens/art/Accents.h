// A line with accents over capitals and the same line without them, and where two drawings of it differ.
#pragma once

#include "game/screens/art/ScreenKit.h"
#include "platform/display/PixelSurface.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace accents {

// "Ärger Öl Übung É" and the same without the accents, in the game's 1252 bytes.
inline const std::string kAccented = "\xC4rger \xD6l \xDC"
                                     "bung \xC9";
inline const std::string kPlain = "Arger Ol Ubung E";

// The rows where two pictures of the same size differ (top, one past the bottom), and in how many pixels.
struct CDiff {
    int top = 1 << 20;
    int bottom = -1;
    int count = 0;
    int Rows() const { return std::max(0, bottom - top); }
};

inline CDiff Differ(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int width)
{
    CDiff diff;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            const int y = static_cast<int>(i) / width;
            diff.top = std::min(diff.top, y);
            diff.bottom = std::max(diff.bottom, y + 1);
            ++diff.count;
        }
    return diff;
}

// The pixels of a rectangle of a surface, row by row.
inline std::vector<uint16_t> Pixels(const platform::PixelSurface& s, int x, int y, int width, int height)
{
    std::vector<uint16_t> out;
    for (int row = y; row < y + height; ++row)
        for (int col = x; col < x + width; ++col)
            out.push_back(s.GetPixel(col, row));
    return out;
}

// How many rows the accents take where the font draws the line unclipped (the rows above the capitals where
// kAccented and kPlain differ).
inline int AccentRows(platform::gdi::Font* font)
{
    auto draw = [&](const std::string& text) {
        platform::PixelSurface s;
        EXPECT_TRUE(s.Create(300, 60));
        s.Fill(nullptr, 0xFFFF);
        platform::gdi::DeviceContext dc(s);
        dc.SelectFont(font);
        dc.SetBkMode(platform::gdi::TRANSPARENT);
        RECT r{0, 20, 300, 34};
        dc.DrawText(text.c_str(), -1, &r, platform::gdi::DT_SINGLELINE | platform::gdi::DT_NOCLIP);
        return Pixels(s, 0, 0, 300, 60);
    };
    return Differ(draw(kAccented), draw(kPlain), 300).Rows();
}

} // namespace accents
