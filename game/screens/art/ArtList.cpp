// Reading a screen's art list, drawing its panel, and the fatal latch for art beyond the screen.
#include "game/screens/art/ArtList.h"

#include "core/display/CDisplay.h"
#include "core/util/TextLine.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Each line of the list is read into a buffer of at most this many characters.
constexpr size_t kArtLineMax = 1024;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// RaiseScreenFatal sets this latch and only ClearScreenFatal lowers it, so ScreenFatalPending
// keeps reporting a raised latch until someone clears it.
bool g_bScreenFatal = false;

} // namespace

// Splits "name,x,y" at the first comma and reads two base-10 numbers. For example,
// "Panel.bmp,10,20" gives name "Panel.bmp", x 10 and y 20. An empty name, a missing number or a
// missing second comma gives false, and any text after y is ignored.
bool ParseArtRow(const std::string& line, std::string& name, int& x, int& y)
{
    size_t a = line.find(',');
    if (a == std::string::npos || a == 0)
        return false;
    name = line.substr(0, a);
    const char* s = line.c_str() + a + 1;
    char* end = nullptr;
    long lx = std::strtol(s, &end, 10);
    if (end == s || *end != ',')
        return false;
    s = end + 1;
    long ly = std::strtol(s, &end, 10);
    if (end == s)
        return false;
    // The longs are bounded before they are narrowed to int, so only values within 100000 either
    // way are accepted.
    if (lx < -100000 || lx > 100000 || ly < -100000 || ly > 100000)
        return false;
    x = static_cast<int>(lx);
    y = static_cast<int>(ly);
    return true;
}

void RaiseScreenFatal(const std::string& what)
{
    platform::ShowMessageBox(what, "Art outside the 800 x 600 screen:", platform::MessageIcon::Error);
    g_bScreenFatal = true;
}

bool ScreenFatalPending()
{
    return g_bScreenFatal;
}

void ClearScreenFatal()
{
    g_bScreenFatal = false;
}

bool FitsScreen(int x, int y, int width, int height)
{
    // All four values must be non-negative and both far edges must be at most 800 by 600. An image
    // 800 wide fits at x 0 but not at x 1.
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + width <= kScreenWidth && y + height <= kScreenHeight;
}

bool CheckOnScreen(const std::string& what, int x, int y, int width, int height)
{
    if (FitsScreen(x, y, width, height))
        return true;
    RaiseScreenFatal(what);
    return false;
}

const CArtRow& CArtList::Row(size_t i) const
{
    static const CArtRow kEmpty;
    // An index past the end gets a shared default row instead of an out-of-range access.
    return i < m_aRows.size() ? m_aRows[i] : kEmpty;
}

bool CArtList::Load(CDisplay* display, const std::string& base, const std::string& file, int rows)
{
    // The rows are rebuilt from nothing on every load.
    m_aRows.clear();
    const std::string gui = platform::JoinPath(base, "GUI");
    const std::string listPath = platform::JoinPath(gui, file);
    FILE* list = platform::OpenFile(listPath, "rb");
    if (!list) {
        platform::ShowMessageBox(platform::ShownFileName(listPath),
                                 "Failed to open file:", platform::MessageIcon::Error);
        return false;
    }
    const bool usable = display && display->IsUsable();
    std::string line;
    // The first two lines of the list are read and dropped before any row is taken.
    ReadBoundedLine(list, line, kArtLineMax);
    ReadBoundedLine(list, line, kArtLineMax);
    bool ok = true;
    // At most `rows` rows are read, and reading stops early at the end of the file.
    for (int i = 0; i < rows && ReadBoundedLine(list, line, kArtLineMax); ++i) {
        CArtRow row;
        std::string name;
        // A row that cannot be parsed still gets a default entry, so each entry's index matches
        // its row in the file.
        if (!ParseArtRow(line, name, row.x, row.y)) {
            ok = false;
            m_aRows.push_back(row);
            continue;
        }
        const std::string where = listPath + ", row " + std::to_string(i) + " (" + name + ")";
        // Beyond the screen is fatal whatever the bitmap (the old game ended at once, mid-load).
        if (row.x > kScreenWidth || row.y > kScreenHeight) {
            RaiseScreenFatal(where);
            ok = false;
            m_aRows.push_back(row);
            continue;
        }
        const std::string path = platform::JoinPath(gui, name);
        int w = 0, h = 0;
        // Without a usable display no bitmap is loaded and no error is shown, and the row keeps
        // its position with zero width and height.
        CSurface* surface = usable ? display->BitmapToSurface(path, &w, &h, false) : nullptr;
        if (!surface && usable) {
            platform::ShowMessageBox(platform::ShownFileName(path),
                                     "Failed to open file:", platform::MessageIcon::Error);
            ok = false;
        }
        if (surface && (w > kScreenWidth || h > kScreenHeight)) {
            RaiseScreenFatal(where);
            DeleteSurface(surface);
            ok = false;
        }
        if (surface) {
            DDCOLORKEY key{};
            // The key colour is matched to the surface's own pixel format, so source-keyed blits
            // skip those pixels.
            key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = display->ColorMatch(surface, 0xFF00FF);
            surface->SetColorKey(DDCKEY_SRCBLT, &key);
            row.width = w;
            row.height = h;
            // The row owns the surface: it is released and deleted when the last copy of this
            // pointer goes.
            row.pSurface = std::shared_ptr<CSurface>(surface, [](CSurface* s) {
                s->Release();
                delete s;
            });
        }
        m_aRows.push_back(row);
    }
    std::fclose(list);
    // A short list is told, as the HUD tells its own; the screen keeps the rows it has.
    if (static_cast<int>(m_aRows.size()) < rows) {
        // Every row read is stored, so the entry count is the count read. Asking for 5 rows from a
        // list of 3 reports "rows 3 to 4 are missing".
        platform::ShowMessageBox(platform::ShownFileName(listPath) + ": rows " + std::to_string(m_aRows.size()) +
                                     " to " + std::to_string(rows - 1) + " are missing",
                                 "Art loader error", platform::MessageIcon::Error);
        ok = false;
    }
    // The result is false after any parse failure, fatal placement, missing bitmap or short list,
    // but the rows kept stay in place for the screen.
    return ok;
}

void CArtList::DrawPanel(CSurface* target) const
{
    // Row 0 is the panel, and nothing is drawn without a target or a panel.
    if (!target || !HasPanel())
        return;
    const CArtRow& panel = m_aRows[0];
    RECT src{0, 0, panel.width, panel.height};
    // Only the row's own width and height are blitted, at its listed position, and keyed pixels
    // are left out.
    target->BltFast(panel.x, panel.y, panel.pSurface.get(), &src, DDBLTFAST_SRCCOLORKEY);
}
