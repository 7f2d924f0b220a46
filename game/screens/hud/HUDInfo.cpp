// The HUD's text areas: the info texts, the info panel pages, the message panel and the chat entry line.
#include "game/screens/hud/HUD.h"

#include "core/display/CDisplay.h"
#include "core/world/ICSNames.h"
#include "core/world/ScenarioData.h"
#include "core/world/Sprite.h"
#include "core/world/SpriteManager.h"
#include "core/world/StationData.h"
#include "core/world/UnitTaskRecord.h"
#include "game/app/Game.h"
#include "game/rules/TimeHHMM.h"
#include "game/screens/art/ScreenKit.h"
#include "game/screens/eoc/EOCUnitData.h"
#include "game/sim/Squad.h"
#include "game/sim/SquadGame.h"
#include "game/sim/SquadManager.h"
#include "core/persist/DataRange.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

using platform::gdi::DeviceContext;
namespace gdi = platform::gdi;

// The texts of the info panel being drawn, kept for whoever reads what it shows (null outside a redraw).
std::vector<std::string>* g_pInfoTexts = nullptr;

// Rows of the chat panel's edge that its text keeps clear of: the frame and the shaded line inside it.
constexpr int kChatFrame = 2;

// Draws the text formatted inside the rectangle and, while an info panel redraw is running, also
// adds it to that redraw's record, so m_aInfoTexts lists the texts in the order they were drawn.
void Text(DeviceContext* dc, const std::string& text, RECT rect, unsigned format)
{
    if (g_pInfoTexts)
        g_pInfoTexts->push_back(text);
    // What the panels show is a file's or a player's text: "&" stands for itself.
    DrawWholeText(*dc, text, rect, format | gdi::DT_NOPREFIX);
}

// Draws at a fixed point with no rectangle or format flags, and records the text the same way Text
// does.
void TextAt(DeviceContext* dc, int x, int y, const std::string& text)
{
    if (g_pInfoTexts)
        g_pInfoTexts->push_back(text);
    dc->TextOut(x, y, text.c_str(), -1);
}

// Fills a 600-byte buffer, so any result longer than 599 characters is cut off rather than
// overflowing; Format2 behaves the same way.
std::string Format(const char* format, const char* a, int n)
{
    char buffer[600];
    std::snprintf(buffer, sizeof buffer, format, a, n);
    return buffer;
}

std::string Format2(const char* format, const char* a, const char* b)
{
    char buffer[600];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

} // namespace

// ---- texts ----

bool HUD::LoadInfoTexts(const std::string& folder)
{
    // Pairs each file with the vector it fills and the exact number of entries that vector must
    // hold.
    const struct {
        const char* file;
        std::vector<std::string>* entries;
        size_t count;
    } kFiles[] = {{"IAP Screen Info.txt", &m_aUnitTexts, kUnitTexts},
                  {"Terrain Feature CueCard Text.txt", &m_aCueCardTexts, kCueCardTexts}};
    for (const auto& f : kFiles) {
        const std::string path = platform::JoinPath(folder, f.file);
        std::string text;
        // Either file failing stops the load with an error box and false; if the second file
        // fails, the unit texts from the first are already replaced.
        if (!ReadHudTextFile(path, text)) {
            platform::ShowMessageBox(platform::ShownFileName(path), "Failed to open file",
                                     platform::MessageIcon::Error);
            return false;
        }
        std::vector<std::string> entries = ParseInfoTexts(text, f.count);
        // Pads with empty strings or trims, so the vector holds exactly 140 or 100 entries; the
        // pages index it by number minus one once that number is range-checked.
        entries.resize(f.count);
        *f.entries = std::move(entries);
    }
    // A reload shows on the next redraw of the panel.
    m_bInfoDirty = true;
    return true;
}

// ---- selection ----

void HUD::ShowInfo(int kind, const void* object)
{
    // A null object forces kind -1 whatever kind was passed; for example, ShowInfo(0, nullptr)
    // clears the selection.
    const int newKind = object ? kind : kInfoNone;
    // Selecting the same kind and object again leaves the panel clean, so repeated selections
    // cause no redraw.
    if (newKind != m_nInfoKind || object != m_pInfoObject)
        m_bInfoDirty = true;
    m_nInfoKind = newKind;
    m_pInfoObject = object;
    // Section and row only mean something for kind 1; clearing them stops a later unit selection
    // from comparing against stale values.
    m_nInfoSection = m_nInfoUnit = -1;
}

void HUD::ShowUnitInfo(int section, int unit)
{
    if (m_nInfoKind != kInfoUnit || section != m_nInfoSection || unit != m_nInfoUnit)
        m_bInfoDirty = true;
    m_nInfoKind = kInfoUnit;
    // The unit page gets its data through m_fnUnitInfo by section and row, never through the
    // object pointer.
    m_pInfoObject = nullptr;
    m_nInfoSection = section;
    m_nInfoUnit = unit;
}

// ---- info panel ----

void HUD::DrawInfoPanel(CDisplay*, int kind)
{
    // Cleared first, so a panel with no surface is not retried on every frame.
    m_bInfoDirty = false;
    if (!m_info.Ready())
        return;
    // Copies the clean image back, erasing the previous page's text and bars before anything is
    // drawn.
    m_info.pSurface->BltFast(0, 0, m_info.pClean.get(), nullptr, 0);
    // The periodic redraw passes its clock; only the kinds 0-3 replace the stored one.
    if (kind >= kInfoSquad && kind <= kInfoSprite)
        m_nInfoKind = kind;

    // A squad that has left both managers is dropped.
    const CSquad* squad = nullptr;
    // The stored pointer is only used as a squad after the scenario or area manager confirms it
    // still holds that squad.
    if (m_nInfoKind == kInfoSquad && m_pInfoObject) {
        CSquadGame* squads = m_pGame ? m_pGame->m_pSquadGame.get() : nullptr;
        const CSquad* wanted = static_cast<const CSquad*>(m_pInfoObject);
        for (CSquadManager* m : {squads ? squads->Scenario() : nullptr, squads ? squads->Area() : nullptr})
            if (m && m->ContainsSquad(wanted))
                squad = wanted;
        // Dropping the selection here makes this redraw and later ones show the default page.
        if (!squad) {
            m_pInfoObject = nullptr;
            m_nInfoKind = kInfoNone;
        }
    }

    // The bars are blitted before the text is drawn.
    const int pageType = squad && squad->m_pSprite ? squad->m_pSprite->Kind() : 0;
    // Bars are drawn only for sprite kinds 1 and 4. Kind 4 counts as a vehicle: its health bar
    // sits at y 52 and it has no fatigue bar. Otherwise health sits at y 71 and fatigue at y 86,
    // beside the labels DrawSquadPage writes.
    if (m_nInfoKind == kInfoSquad && squad && (pageType == 1 || pageType == 4)) {
        const bool vehicle = pageType == 4;
        // Health states 1 to 3 pick art rows 45 to 47, and any other value picks 44; for example,
        // state 2 draws row 46 pieces.
        const int healthRow = squad->m_nHealthState == 1   ? 45
                              : squad->m_nHealthState == 2 ? 46
                              : squad->m_nHealthState == 3 ? 47
                                                           : 44;
        DrawBar(m_info.pSurface.get(), 60, vehicle ? 52 : 71, squad->m_fHealth, healthRow, true);
        if (!vehicle) {
            // Fatigue level 1 picks row 42, level 2 picks row 43, and anything else picks row 41.
            const int fatigueRow = squad->m_nFatigueLevel == 1 ? 42 : squad->m_nFatigueLevel == 2 ? 43 : 41;
            DrawBar(m_info.pSurface.get(), 60, 86, squad->m_fFatigue, fatigueRow, false);
        }
    }
    DeviceContext* dc = nullptr;
    // Without a device context the bars stay drawn but the panel gets no text.
    if (m_info.pSurface->GetDC(&dc) != DD_OK || !dc)
        return;
    dc->SelectFont(m_pFont.get());
    dc->SetBkMode(gdi::TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    const int w = m_info.width, h = m_info.height;
    m_aInfoTexts.clear();
    // Points Text and TextAt at this redraw's record; it is reset to null below, so drawing
    // outside a redraw records nothing.
    g_pInfoTexts = &m_aInfoTexts;
    switch (m_nInfoKind) {
    case kInfoSquad: {
        // A confirmed squad whose sprite kind is neither 1 nor 4 gets no page, leaving the
        // restored clean panel.
        if (!squad)
            DrawDefaultPage(dc, w, h);
        else if (pageType == 1 || pageType == 4)
            DrawSquadPage(dc, m_info.pSurface.get(), w, h, pageType == 4);
        break;
    }
    case kInfoUnit:
        DrawUnitPage(dc, w, h);
        break;
    case kInfoStation:
        DrawStationPage(dc, w, h);
        break;
    case kInfoSprite:
        // DrawCueCardPage may have dropped a selection that no longer exists, so the default page
        // stands in.
        if (!DrawCueCardPage(dc, w, h))
            DrawDefaultPage(dc, w, h);
        break;
    default:
        DrawDefaultPage(dc, w, h);
        break;
    }
    g_pInfoTexts = nullptr;
    m_info.pSurface->ReleaseDC(dc);
}

// Shows the time of day zero-padded to four digits (930 prints as "0930"), the scenario's title
// or, with no scenario loaded, its file name, and the version in the bottom-right corner.
void HUD::DrawDefaultPage(DeviceContext* dc, int width, int height)
{
    char line[64];
    std::snprintf(line, sizeof line, "Time: %04d", m_pGame ? m_pGame->GetTimeOfDay() : 0);
    TextAt(dc, 15, 12, line);
    std::string name;
    if (m_pGame)
        name = m_pGame->m_pScenario ? std::string(m_pGame->m_pScenario->m_szTitle)
                                    : platform::ShownFileName(m_pGame->m_strScenarioName);
    TextAt(dc, 145, 12, name);
    const std::string version = "v. " + (m_pGame ? m_pGame->m_strProductVersion : std::string());
    Text(dc, version, RECT{10, 10, width - 10, height - 7}, gdi::DT_RIGHT | gdi::DT_BOTTOM | gdi::DT_SINGLELINE);
}

void HUD::DrawBar(CSurface* panel, int frameX, int frameY, float value, int pieceRow, bool)
{
    // The frame is art row 39, drawn with the source colour key so its transparent pixels keep the
    // panel behind.
    const CArtRow* frame = Row(39);
    if (frame) {
        RECT src{0, 0, frame->width, frame->height};
        panel->BltFast(frameX, frameY, frame->pSurface.get(), &src, DDBLTFAST_SRCCOLORKEY);
    }
    const CArtRow* piece = Row(pieceRow);
    // Values of 2 or less draw the frame only.
    if (!piece || value - 1.0f <= 1.0f)
        return;
    // Mended: the pieces stop at the frame's (or the panel's) right edge, whatever the value.
    const int limit = frame ? frameX + frame->width - 2 : m_info.width - 1;
    // The sum is done in 64 bits so a huge value cannot overflow before it is capped.
    const int last = static_cast<int>(std::min<int64_t>(int64_t{frameX} + CheckedInt(value - 2.0f), limit));
    RECT src{0, 0, piece->width, piece->height};
    // One piece image is drawn per pixel column, from just inside the frame's left edge up to the
    // last column, one row below the frame's top.
    for (int x = frameX + 1; x <= last; ++x)
        panel->BltFast(x, frameY + 1, piece->pSurface.get(), &src, DDBLTFAST_SRCCOLORKEY);
}

void HUD::DrawSquadPage(DeviceContext* dc, CSurface*, int width, int height, bool vehicle)
{
    // Only reached after DrawInfoPanel has confirmed this pointer as a live squad.
    const CSquad* squad = static_cast<const CSquad*>(m_pInfoObject);
    DrawDefaultPage(dc, width, height);
    const char* name = squad->m_pSprite ? squad->m_pSprite->m_szName : "";
    const std::string order = GetActionName(squad->m_nState);
    TextAt(dc, 15, 35, Format("%s %d", name, squad->Number()));
    Text(dc, GetAgencyName(squad->AgencyKind()), RECT{10, 35, width - 15, 50}, gdi::DT_RIGHT | gdi::DT_SINGLELINE);
    // For infantry, "Health:" and "Fatigue:" are placed at y 70 and 85 so they sit beside the bars
    // at y 71 and 86.
    if (!vehicle) {
        TextAt(dc, 15, 50, Format("%s %d", "Members:", squad->m_pUnitRecord ? squad->m_pUnitRecord->m_nPersons : 0));
        TextAt(dc, 21, 70, "Health:");
        TextAt(dc, 15, 85, "Fatigue:");
        TextAt(dc, 15, 105, Format2("%s %s", "Orders:", order.c_str()));
        return;
    }
    TextAt(dc, 20, 50, "Health:");
    TextAt(dc, 15, 65, Format2("%s %s", "Orders:", order.c_str()));
    const int capacity = squad->m_pUnitRecord ? squad->m_pUnitRecord->m_nCapacity : 0;
    TextAt(dc, 15, 80, Format("%s %d", "Capacity:", capacity));
    // A squad with no capacity lists no loaded squads, even if its slots hold any.
    if (capacity <= 0)
        return;
    // Up to four loaded squads, empty slots skipped. Even slots go on y 100 and odd slots on y
    // 115; slots 0 and 1 are left-aligned and slots 2 and 3 right-aligned, so slot 3 lands bottom
    // right.
    for (int i = 0; i < 4; ++i) {
        const CSquad* loaded = squad->m_apLoaded[i];
        if (!loaded)
            continue;
        const std::string text =
            Format("%s %d", loaded->m_pSprite ? loaded->m_pSprite->m_szName : "", loaded->Number());
        const int y = (i % 2 == 0) ? 100 : 115;
        const unsigned align = i < 2 ? gdi::DT_LEFT : gdi::DT_RIGHT;
        Text(dc, text, RECT{10, y, width - 15, y + 15}, align | gdi::DT_SINGLELINE);
    }
}

void HUD::DrawUnitPage(DeviceContext* dc, int width, int height)
{
    CHudUnitInfo unit;
    // Falls back to the default page when no provider is set, the provider fails, or the unit has
    // no description.
    if (!m_fnUnitInfo || !m_fnUnitInfo(m_nInfoSection, m_nInfoUnit, unit) || unit.nDescription == 0) {
        DrawDefaultPage(dc, width, height);
        return;
    }
    Text(dc, unit.strName, RECT{10, 10, width - 10, height - 5}, gdi::DT_SINGLELINE);
    Text(dc, Format("%s %d RP", "Cost:", unit.nCost), RECT{10, 25, width - 10, 40}, gdi::DT_SINGLELINE);
    // Activated units show no activation time. An ordered unit shows the minutes left until it is
    // due, counted from the current time of day; a unit not yet ordered shows its full activation
    // time.
    if (!unit.bActivated) {
        int minutes = unit.nActivationMinutes;
        if (unit.bOrdered) {
            const int32_t due = UnitActivationDue(unit.nOrderTime, unit.nActivationMinutes);
            minutes = HHMMToMinutes(SubtractTimeHHMM(due, m_pGame ? m_pGame->GetTimeOfDay() : 0));
        }
        char line[64];
        std::snprintf(line, sizeof line, "Activation: %d Min(s)", minutes);
        // Right-aligned on the same row as the cost, so both fit on one line.
        Text(dc, line, RECT{10, 25, width - 10, 40}, gdi::DT_RIGHT | gdi::DT_SINGLELINE);
    }
    // Mended: a description number past the list shows no text instead of reading beyond it.
    const int n = unit.nDescription;
    // Description numbers are 1-based, so number 1 reads entry 0.
    if (n >= 1 && n <= static_cast<int>(m_aUnitTexts.size()))
        Text(dc, m_aUnitTexts[n - 1], RECT{10, 45, width - 10, height - 5}, gdi::DT_WORDBREAK);
}

void HUD::DrawStationPage(DeviceContext* dc, int width, int height)
{
    const CSprite* sprite = static_cast<const CSprite*>(m_pInfoObject);
    DrawDefaultPage(dc, width, height);
    const CStationData* station = sprite ? sprite->m_pStationData : nullptr;
    if (!station)
        return;
    // The name is read only up to its terminator or the array's end, whichever comes first.
    TextAt(dc, 15, 30, std::string(station->m_szName, strnlen(station->m_szName, sizeof station->m_szName)));
    // Stations of kind 7 show no minutes.
    if (station->m_nStationKind != 7) {
        char line[32];
        std::snprintf(line, sizeof line, "%d Mins.", station->m_nMinutesToSite);
        Text(dc, line, RECT{10, 30, width - 10, 50}, gdi::DT_RIGHT | gdi::DT_SINGLELINE);
    }
    int row = 0;
    // Empty resource slots leave no gap: listed resources stack 14 pixels apart from y 45, so the
    // third one listed is drawn at y 73.
    for (int i = 0; i < CStationData::kResourceSlots; ++i) {
        const CStationResource* r = station->GetResource(i);
        if (!r)
            continue;
        char line[600];
        // Mended: the count is what is at the station now (it showed the stock, so a station whose engines had
        // all gone still listed them while its dispatch menu said none were left).
        std::snprintf(line, sizeof line, "%d - %.259s(s) %s", r->m_nAvailable, r->m_szName,
                      r->m_bOnCall ? "On Call" : "At Station");
        TextAt(dc, 12, 45 + 14 * row, line);
        ++row;
    }
}

bool HUD::DrawCueCardPage(DeviceContext* dc, int width, int height)
{
    const CSprite* sprite = static_cast<const CSprite*>(m_pInfoObject);
    const CSpriteManager* sprites = m_pGame ? m_pGame->m_pSprites.get() : nullptr;
    // A sprite that is no longer in the sprite manager is dropped from the selection, and false
    // makes the caller draw the default page.
    if (!sprite || !sprites || !sprites->ContainsSprite(sprite)) {
        m_pInfoObject = nullptr;
        m_nInfoKind = kInfoNone;
        return false;
    }
    // Mended: a placed sprite does not copy its template's cue-card number, so the page never showed; the number
    // is read from the template the sprite was made from.
    int k = sprite->m_nFeatureColumn4;
    // For a feature sprite whose placement id is a valid template index, the template's number is
    // used; otherwise the sprite's own value is used.
    const int index = sprite->m_Placement.Id;
    if (sprite->Kind() == kFeatureSprite && index >= 0 && index < sprites->GetTemplateCount(kFeatureSprite))
        k = sprites->GetTemplates(kFeatureSprite)[index].m_nFeatureColumn4;
    // Only numbers 1 to 99 that fall inside the list show a card, so the hundredth entry is never
    // displayed.
    if (k < 1 || k > 99 || k > static_cast<int>(m_aCueCardTexts.size()))
        return false;
    Text(dc, sprite->m_szName, RECT{10, 10, width - 10, height - 5}, gdi::DT_SINGLELINE);
    Text(dc, m_aCueCardTexts[k - 1], RECT{10, 25, width - 10, height - 5}, gdi::DT_WORDBREAK);
    return true;
}

// ---- message panel ----

int HUD::Layout() const
{
    // Picks message layout 2 when the panel is open with bit 2 or 4 set and bit 8 set, layout 1
    // when only bit 2 or 4 is set, and layout 0 otherwise; for example, state 0x0A on an open
    // panel gives 2, and 0x08 alone gives 0.
    const uint32_t state = m_pGame ? m_pGame->m_uMessageState : 0;
    const bool expanded = m_pGame && m_pGame->IsMessagePanelOpen();
    if (expanded && (state & 6) && (state & 8))
        return 2;
    if (expanded && (state & 6))
        return 1;
    return 0;
}

CHudPart& HUD::LayoutPart()
{
    return m_aLayouts[Layout()];
}

int HUD::DrawMessages()
{
    // Counts every call, including ones that draw nothing.
    ++m_nMessageRedraws;
    CHudPart& panel = LayoutPart();
    if (!panel.Ready() || !m_pGame)
        return 0;
    // Restores the clean image so rows from the previous page do not show through.
    panel.pSurface->BltFast(0, 0, panel.pClean.get(), nullptr, 0);
    // The page of the log wrapped again, message by message, to this panel (clear of its scroll buttons), whatever
    // panel its lines were stored for; a message cut at the page's top or foot says so there.
    const std::vector<CPageRow> rows = m_pGame->FillMessagePage();
    DeviceContext* dc = nullptr;
    if (panel.pSurface->GetDC(&dc) != DD_OK || !dc)
        return static_cast<int>(rows.size());
    dc->SelectFont(m_pFont.get());
    m_aMessageRows.clear();
    for (size_t r = 0; r < rows.size(); ++r) {
        const int i = static_cast<int>(r);
        uint32_t back = 0;
        int style = 0;
        // Each row takes its background, style and colour from the game by its index on the page.
        m_pGame->GetLogEntryStyle(i, back, style);
        dc->SetBkMode(style == kLogStyleOpaque ? gdi::OPAQUE : gdi::TRANSPARENT);
        dc->SetBkColor(back);
        dc->SetTextColor(m_pGame->GetLogEntryColour(i));
        // Rows are 14 pixels apart starting at y 7, so row 2 covers y 35 to 49.
        RECT rect{10, 7 + 14 * i, panel.width - 10, 21 + 14 * i};
        dc->DrawText(rows[r].strText.c_str(), -1, &rect,
                     gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX | gdi::DT_NOCLIP);
        m_aMessageRows.push_back(rows[r].strText);
    }
    panel.pSurface->ReleaseDC(dc);
    return static_cast<int>(rows.size());
}

void HUD::DrawMessageArea(CSurface* target)
{
    CHudPart& panel = LayoutPart();
    if (panel.Ready()) {
        RECT src{0, 0, panel.width, panel.height};
        target->BltFast(panel.x, panel.y, panel.pSurface.get(), &src, DDBLTFAST_SRCCOLORKEY);
    }
    // Row 50 is the message area's fixed art; the two scroll buttons use their lit rows (52 and
    // 55) while the pointer hovers control 12 or 13.
    BlitRow(target, 50, "HUD Draw Failed");
    BlitRow(target, m_nHover == 12 ? 52 : 51, "HUD Draw Button State Failed");
    BlitRow(target, m_nHover == 13 ? 55 : 54, "HUD Draw Button State Failed");
    if (m_chat.Ready()) {
        RECT src{0, 0, m_chat.width, m_chat.height};
        target->BltFast(m_chat.x, m_chat.y, m_chat.pSurface.get(), &src, DDBLTFAST_SRCCOLORKEY);
    }
    // The message button shows row 58 while hovered (control 14) and row 57 otherwise.
    BlitRow(target, m_nHover == 14 ? 58 : 57, "HUD Draw Button State Failed");
}

void HUD::DrawChatEntry()
{
    if (!m_chat.Ready())
        return;
    // Restores the clean image so the previous line of text is erased first.
    m_chat.pSurface->BltFast(0, 0, m_chat.pClean.get(), nullptr, 0);
    DeviceContext* dc = nullptr;
    if (m_chat.pSurface->GetDC(&dc) != DD_OK || !dc)
        return;
    dc->SelectFont(m_pFont.get());
    dc->SetBkMode(gdi::TRANSPARENT);
    dc->SetTextColor(RGB(10, 10, 10));
    // The trailing underscore is the caret; at most 420 characters of the chat line are shown.
    const std::string text = "Enter msg: " + m_strChat.substr(0, 420) + "_";
    // The text wrapped to the panel (a word wider than it broken where it must), and as many of its last lines
    // as keep their letters, the accents over capitals with them, inside the panel's frame: the caret's line is
    // always in view. The lines shown stand in the middle of the panel.
    const int left = 10, right = m_chat.width - 40;
    const std::vector<std::string> lines = CMessageLog::WrapTextToWidth(
        text, right - left + 1, [this](const std::string& t) { return MeasureMessageText(t); });
    // Each line takes one font-height cell, or 14 pixels without a font.
    const int cell = m_pFont ? m_pFont->Metrics().height : 14;
    const CGlyphReach reach = GlyphReach(m_pFont.get());
    const int top = kChatFrame + reach.above, bottom = m_chat.height - kChatFrame - reach.below;
    // At least one line is shown even in a panel too short to fit one. Example: height 40 with a
    // glyph reach of 1 above and 2 below gives top 3 and bottom 36, so 33 / 14 = 2 lines.
    const size_t shown = std::min(lines.size(), static_cast<size_t>(std::max(1, (bottom - top) / cell)));
    const int block = cell * static_cast<int>(shown);
    // Centred where it fits, but never below the bottom limit or above the top limit. In the
    // example above, a 28-pixel block starts at y 6.
    const int y = std::max(top, std::min((m_chat.height - block) / 2, bottom - block));
    // Keeps only the last lines, so the caret's line is the one that always stays in view.
    m_aChatRows.assign(lines.end() - static_cast<std::ptrdiff_t>(shown), lines.end());
    for (size_t i = 0; i < shown; ++i) {
        const int rowTop = y + cell * static_cast<int>(i);
        DrawWholeText(*dc, m_aChatRows[i], RECT{left, rowTop, right, rowTop + cell},
                      gdi::DT_LEFT | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
    }
    m_chat.pSurface->ReleaseDC(dc);
}

// The context belongs to whichever layout is current, and EndMessageText releases it through
// LayoutPart again, so the layout must not change between the two calls.
DeviceContext* HUD::BeginMessageText(RECT* rect)
{
    CHudPart& panel = LayoutPart();
    DeviceContext* dc = nullptr;
    if (!panel.Ready() || panel.pSurface->GetDC(&dc) != DD_OK || !dc)
        return nullptr;
    dc->SelectFont(m_pFont.get());
    if (rect)
        *rect = RECT{10, 5, panel.width - 34, 19};
    return dc;
}

void HUD::EndMessageText(DeviceContext* dc)
{
    if (dc)
        LayoutPart().pSurface->ReleaseDC(dc);
}

int HUD::MessagePanelWidth() const
{
    const CHudPart& panel = m_aLayouts[Layout()];
    // Example: a 420-pixel panel with a 12-pixel mark gives 420 - 44 - 12 = 364.
    const int mark = m_pFont ? MeasureMessageText(CLogPager::kGoesOn) : 0;
    return (panel.Ready() ? panel.width - 44 : 380) - mark;
}

int HUD::MeasureMessageText(const std::string& text) const
{
    // Without a font every byte counts as 7 pixels, so "abc" measures 21.
    if (!m_pFont)
        return static_cast<int>(text.size()) * 7;
    int width = 0;
    // Sums the font's advance for each byte, so a multi-byte character is measured byte by byte.
    for (unsigned char ch : text)
        width += m_pFont->Advance(ch);
    return width;
}
