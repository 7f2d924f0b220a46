// The de-briefing screen: building its panels and buttons, results, input, and drawing.
#include "game/screens/debrief/DeBriefIF.h"

#include "core/display/CDisplay.h"
#include "core/world/ScenarioData.h"
#include "game/app/Game.h"
#include "game/rules/RulesGame.h"
#include "game/screens/boxes/Boxes.h"
#include "core/persist/DataRange.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/system/Clock.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace gdi = platform::gdi;

namespace {

constexpr COLORREF kTitleColour = RGB(213, 133, 55);
constexpr COLORREF kTextColour = RGB(230, 230, 230);
constexpr COLORREF kEntryColour = RGB(200, 200, 200);
constexpr COLORREF kValueColour = RGB(10, 10, 10);
// DT_NOCLIP lets a value widened by DrawValue draw past its nominal rectangle.
constexpr unsigned kValueFormat = gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOCLIP;
constexpr int kValueMargin = 8; // between a value and its page's right edge
constexpr int kRowsTop = 2;     // where the letters of the chat's and the history's first row begin
// Row spacing in pixels of the chat and the history; ChatRows, RedrawChat and HistoryRows lay
// their rows out with these.
constexpr int kChatPitch = 14;
constexpr int kHistoryPitch = 16;

// Colours made for the dark HUD, darkened for the light chat panel.
COLORREF ChatColour(COLORREF colour)
{
    // Only these three exact colours are changed, each to a darker shade of the same hue; every
    // other colour, even one a single step off, passes through unchanged.
    if (colour == RGB(200, 200, 200))
        return RGB(10, 10, 10);
    if (colour == RGB(200, 10, 10))
        return RGB(100, 10, 10);
    if (colour == RGB(10, 200, 10))
        return RGB(10, 100, 10);
    return colour;
}

// The history panel is dark: a colour too dark to read on it (the events' blue among them) is mixed halfway
// towards white.
COLORREF LegibleOnDark(COLORREF colour)
{
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    // The sum is luminance with the usual 0.2126, 0.7152 and 0.0722 weights scaled by 10000,
    // compared with 150 on the 0-255 scale; colours at or above it are kept.
    if (2126 * r + 7152 * g + 722 * b >= 10000 * 150)
        return colour;
    // Each channel moves 11/20 of its distance to 255: pure blue (0, 0, 255) has a weighted sum of
    // 184110, far below 1500000, and becomes (140, 140, 255).
    auto lift = [](int c) { return c + (255 - c) * 11 / 20; };
    return RGB(lift(r), lift(g), lift(b));
}

} // namespace

DeBriefIF::DeBriefIF()
{
    // m_pFont30 draws the title, m_pFont18Plain the score values, m_pFont14Plain the graded text,
    // and m_pFont14 the buttons, history, chat and entry.
    m_pFont14 = MakeArial(14, true);
    m_pFont18 = MakeArial(18, true);
    m_pFont30 = MakeArial(30, true, false);
    m_pFont14Plain = MakeArial(14, true, false);
    m_pFont14b = MakeArial(14, true);
    m_pFont18Plain = MakeArial(18, true, false);
}

DeBriefIF::~DeBriefIF() = default;

// Keeps the display for the surface copies and button builds, then loads the kRowCount rows the
// ERow indices refer to.
bool DeBriefIF::LoadArt(CDisplay* display, const std::string& base, uint32_t* modeFlags)
{
    m_pDisplay = display;
    m_pModeFlags = modeFlags;
    return m_art.Load(display, base, "DeBrief_Art.csv", kRowCount);
}

// The panel takes its place from its art row; one copy is drawn on and the other kept clean so
// each redraw can restore it first. The screen check is skipped when the row has no art.
void DeBriefIF::BuildPanel(CPanel& panel, int row, const char* what)
{
    const CArtRow& art = m_art.Row(row);
    panel.x = art.x;
    panel.y = art.y;
    panel.pSurface = CopySurface(m_pDisplay, art.pSurface.get());
    panel.pClean = CopySurface(m_pDisplay, art.pSurface.get());
    if (art.pSurface)
        CheckOnScreen(std::string("De-briefing ") + what, art.x, art.y, art.width, art.height);
}

void DeBriefIF::BuildButtons()
{
    // Each button takes both its place and its art from one row, captioned in the 14-point font.
    auto build = [&](CScreenButton& button, int row, const char* caption) {
        const CArtRow& art = m_art.Row(row);
        button.Build(m_pDisplay, art, art.x, art.y, caption, m_pFont14.get());
        if (art.pSurface)
            CheckOnScreen(std::string("De-briefing button \"") + caption + "\"", art.x, art.y, art.width, art.height);
    };
    build(m_viewHistory, kRowMenu, "View Incident History");
    build(m_viewScores, kRowMenu + 2, "View Scores");
    build(m_byCategory, kRowMenu + 4, "Score By Category");
    build(m_bySection, kRowMenu + 5, "Score By Section");
    build(m_back, kRowMenu + 6, "Back");
    build(m_details, kRowMenu + 7, "Details");
    build(m_explained, kRowScoringExplained, "Scoring Explained");
    build(m_exit, kRowExit, "Exit");
    build(m_send, kRowSend, "Send");
}

// Needs LoadArt first. The four pages come from rows kRowBySection to kRowScores in the same order
// as m_aPages, and the six arrow rectangles from rows 36 to 41, up then down for text, history and
// chat.
void DeBriefIF::Init(CDeBriefText* text)
{
    m_pText = text;
    BuildPanel(m_text, kRowText, "text panel");
    BuildPanel(m_history, kRowHistory, "history panel");
    BuildPanel(m_chat, kRowChat, "chat panel");
    BuildPanel(m_entry, kRowChatEntry, "chat entry panel");
    BuildPanel(m_title, kRowTitle, "title panel");
    const char* pages[] = {"by-section page", "by-category page", "details page", "scores page"};
    for (int i = 0; i < 4; ++i)
        BuildPanel(m_aPages[i], kRowBySection + i, pages[i]);
    for (int i = 0; i < 6; ++i) {
        const CArtRow& art = m_art.Row(kRowArrows + i);
        m_arcArrows[i] = RECT{art.x, art.y, art.x + art.width, art.y + art.height};
        if (art.pSurface)
            CheckOnScreen("De-briefing arrow", art.x, art.y, art.width, art.height);
    }
    BuildButtons();
    // The text and entry are drawn here so they show before any results or typing.
    RedrawText();
    RedrawEntry();
}

void DeBriefIF::CollectResults(const CScenarioData* scenario)
{
    // Everything starts at zero, so without a game or rules every score, count, cost and time
    // shows as 0 while the predicted cost still comes from the scenario.
    m_anResults.fill(0);
    if (g_pGame && g_pGame->m_pRules) {
        const CScoring& s = g_pGame->m_pRules->m_scoring;
        auto total = [&](EScoreTotal t) { return CheckedInt(s.GetTotal(t)); };
        // The fourth category is the overall total, which lands at kResFinalScore (index 3) and is
        // what ShowResults passes on as the final score.
        const EScoreTotal category[] = {kScoreCommand, kScorePublicSafety, kScoreMedia, kScoreTotal};
        const EScoreTotal section[] = {kScoreCommandSection, kScoreOperationsSection, kScorePlanningSection,
                                       kScoreLogisticsSection, kScoreFinanceSection};
        const EScoreTotal details[] = {kScoreUnits,          kScoreCommandFacilities,  kScoreIAP,
                                       kScoreDemobilization, kScoreFireContainment,    kScoreChemicalContainment,
                                       kScoreEnvironmental,  kScoreCivilianFatalities, kScoreResponderFatalities};
        const EScoreTotal details2[] = {kScoreSafetyFacilities, kScoreCasualtyCenterUsage, kScoreThreatsSubdued,
                                        kScoreMediaFacilities, kScoreMediaCenterUsage};
        const EScoreStat counts[] = {kStatCiviliansKilled, kStatCiviliansIncapacitated, kStatRespondersKilled,
                                     kStatRespondersIncapacitated};
        // Each loop fills the slots from its EResult base in the order of its list; DrawPages
        // reads them back in that same order.
        for (int i = 0; i < 4; ++i)
            m_anResults[kResCategory + i] = total(category[i]);
        for (int i = 0; i < 5; ++i)
            m_anResults[kResSection + i] = total(section[i]);
        for (int i = 0; i < 9; ++i)
            m_anResults[kResDetails + i] = total(details[i]);
        for (int i = 0; i < 5; ++i)
            m_anResults[kResDetails2 + i] = total(details2[i]);
        for (int i = 0; i < 4; ++i)
            m_anResults[kResCounts + i] = s.GetStat(counts[i]);
        m_anResults[kResFinalCost] = CheckedInt(s.GetCost());
        m_anResults[kResStartTime] = s.GetStartTime();
        m_anResults[kResEndTime] = s.GetCurrentTime();
    }
    if (scenario)
        m_anResults[kResPredictedCost] = scenario->m_nPredictedCost;
    // ShowResults can also be called alone to redraw from the stored table.
    ShowResults(scenario);
}

void DeBriefIF::ShowResults(const CScenarioData* scenario)
{
    if (m_title.pSurface && scenario) {
        // The title is restored before being redrawn centred, so a new title never lands over an
        // old one.
        RestoreSurface(m_title.pSurface.get(), m_title.pClean.get());
        DrawTextOn(m_title.pSurface.get(), m_pFont30.get(), scenario->m_szTitle,
                   RECT{0, 0, m_title.pSurface->GetWidth(), m_title.pSurface->GetHeight()}, kTitleColour, kValueFormat);
    }
    DrawPages();
    if (m_pText) {
        // The graded texts are cut at 98 characters; lines wider than the text panel are wrapped again to it.
        const int textWidth = m_text.pSurface ? m_text.pSurface->GetWidth() - 16 : 0;
        // The text width is the panel's less 16, matching the 8-pixel side margins RedrawText
        // draws within, or 0 without a panel; the lambda measures in the plain 14-point font of
        // this screen.
        m_pText->SetWrap([this](const std::string& t) { return MeasureText(m_pFont14Plain.get(), t); }, textWidth);
        const CScoring* scoring = g_pGame && g_pGame->m_pRules ? &g_pGame->m_pRules->m_scoring : nullptr;
        // The zeros of a game without a score table are told for what they are, on the host (which could not
        // open it) and on every client (whose host sent zeros), and judged by no remark.
        std::string noScores;
        // A score table missing on this machine is reported in preference to the host's report of
        // scoring nothing; only the file name of either path is shown.
        if (scoring && !scoring->GetTableMissing().empty()) {
            const std::string table = std::filesystem::path(scoring->GetTableMissing()).filename().string();
            noScores = "No scores: \"" + platform::ShownFileName(table) + "\" could not be opened.";
        } else if (scoring && scoring->HostScoredNothing()) {
            const std::string table = std::filesystem::path(scoring->GetScoreTablePath()).filename().string();
            noScores = "No scores: the host could not open \"" + platform::ShownFileName(table) + "\".";
        }
        // Build's last argument is true only when neither no-scores note applies; without a
        // scenario the text is cleared.
        if (scenario)
            m_pText->Build(*scenario, m_anResults[kResFinalScore], m_anResults[kResFinalCost], noScores.empty());
        else
            m_pText->Clear();
        const std::string failed = scoring ? scoring->GetLogError() : "";
        if (!failed.empty()) {
            // Only the part from the last ": " is kept: "open Score-Log.txt: Permission denied"
            // yields "Score-Log.txt could not be written: Permission denied."; without such a
            // colon the line ends in a plain full stop.
            const size_t colon = failed.rfind(": ");
            m_pText->AddFirstLine("Score-Log.txt could not be written" +
                                  (colon == std::string::npos ? std::string(".") : failed.substr(colon) + "."));
        }
        if (!noScores.empty())
            m_pText->AddFirstLine(noScores);
        m_pText->SetWrap({}, 0); // the measure holds this screen's font
    }
    RedrawText();
}

void DeBriefIF::DrawValue(CPanel& page, int index, RECT rect, const std::string& text)
{
    // The text is recorded even when the page has no surface.
    m_astrResultText[index] = text;
    // A value wider than its place (a six-figure cost) widens it about its middle, and moves left as far as it
    // must to keep clear of the page's right edge (it used to run past it).
    const int width = MeasureText(m_pFont18Plain.get(), text) + 2;
    // Example: a 70-pixel rect from 220 to 290 and a 100-pixel value become 205 to 305; on a
    // 300-wide page the edge is 292, so the rect moves 13 left to 192 to 292.
    if (page.pSurface && width > rect.right - rect.left) {
        const int edge = page.pSurface->GetWidth() - kValueMargin;
        rect.left = (rect.left + rect.right - width) / 2;
        rect.right = rect.left + width;
        if (rect.right > edge) {
            rect.left -= rect.right - edge;
            rect.right = edge;
        }
    }
    DrawTextOn(page.pSurface.get(), m_pFont18Plain.get(), text, rect, kValueColour, kValueFormat);
}

void DeBriefIF::DrawPages()
{
    // Every page is reset first so values drawn from an earlier result never show through.
    for (CPanel& page : m_aPages)
        RestoreSurface(page.pSurface.get(), page.pClean.get());
    auto percent = [&](int index) {
        char text[24];
        // "%d %%" writes the value and a percent sign, so 87 becomes "87 %".
        std::snprintf(text, sizeof text, "%d %%", static_cast<int>(m_anResults[index]));
        return std::string(text);
    };
    CPanel& bySection = m_aPages[0];
    CPanel& byCategory = m_aPages[1];
    CPanel& details = m_aPages[2];
    CPanel& scores = m_aPages[3];
    // Each loop steps its rectangle down by a fixed pitch per row, 34 pixels here and 19 and 20 in
    // the two detail columns.
    for (int k = 0; k < 4; ++k)
        DrawValue(byCategory, kResCategory + k, RECT{185, 41 + 34 * k, 245, 80 + 34 * k}, percent(kResCategory + k));
    for (int k = 0; k < 5; ++k)
        DrawValue(bySection, kResSection + k, RECT{180, 45 + 34 * k, 245, 79 + 33 * k}, percent(kResSection + k));
    for (int k = 0; k < 9; ++k)
        DrawValue(details, kResDetails + k, RECT{235, 47 + 19 * k, 295, 66 + 19 * k}, percent(kResDetails + k));
    for (int k = 0; k < 5; ++k)
        DrawValue(details, kResDetails2 + k, RECT{570, 44 + 20 * k, 635, 64 + 20 * k}, percent(kResDetails2 + k));
    for (int k = 0; k < 4; ++k)
        DrawValue(scores, kResCounts + k, RECT{180, 48 + 33 * k, 230, 74 + 33 * k},
                  std::to_string(m_anResults[kResCounts + k]));
    // Final and predicted cost sit at adjacent indices 27 and 28, as do start and end time at 29
    // and 30, so each pair is drawn by one two-step loop.
    for (int k = 0; k < 2; ++k)
        DrawValue(scores, kResFinalCost + k, RECT{220, 175 + 17 * k, 290, 194 + 17 * k},
                  FormatMoney(m_anResults[kResFinalCost + k]));
    for (int k = 0; k < 2; ++k)
        DrawValue(scores, kResStartTime + k, RECT{220, 213 + 18 * k, 290, 231 + 18 * k},
                  FormatClock(m_anResults[kResStartTime + k]));
}

void DeBriefIF::Activate(bool shown)
{
    // Any held scroll is released on both show and hide.
    m_bShown = shown;
    m_bHeld = false;
    if (shown && g_pGame) {
        const CMessageLog& log = g_pGame->m_log;
        // Bit 0 of the game's message state picks the events list's scroll position, otherwise the
        // messages list's; the history's end is fixed to that same position until the next
        // Activate.
        m_nLogIndex = (g_pGame->m_uMessageState & 1) ? log.m_events.nScroll : log.m_messages.nScroll;
        m_nHistoryEnd = m_nLogIndex;
    }
}

CTextRows DeBriefIF::HistoryRows() const
{
    const int h = m_history.pSurface ? m_history.pSurface->GetHeight() : 0;
    CTextRows rows = LayTextRows(m_pFont14.get(), kRowsTop, h, kHistoryPitch);
    // At least one row even on a missing or tiny panel, and at most kChatPage.
    rows.nCount = std::clamp(rows.nCount, 1, kChatPage);
    return rows;
}

void DeBriefIF::ScrollHistory(int kind)
{
    if (!g_pGame)
        return;
    // Lines added after the screen opened (the de-briefing's chat) are not history.
    const CLogScroll scroll =
        m_historyPager.Scroll(kind, g_pGame->m_log.m_messages, m_nLogIndex, HistoryPanel(), m_nHistoryEnd);
    // The pager stops at m_nHistoryEnd; an unmoved scroll plays sound 2 and leaves the position
    // alone, a moved one stores it and plays sound 0.
    if (!scroll.bMoved) {
        ScreenSound(2);
        return;
    }
    m_nLogIndex = scroll.nPos;
    ScreenSound(0);
}

void DeBriefIF::ScrollChat(int kind)
{
    if (!g_pGame)
        return;
    CMessageLog& log = g_pGame->m_log;
    // The position lives in the game's log, so RedrawChat draws the page this scroll chose.
    const CLogScroll scroll = m_chatPager.Scroll(kind, log.m_messages, log.m_nChatScroll, ChatPanel());
    if (!scroll.bMoved) {
        ScreenSound(2);
        return;
    }
    log.m_nChatScroll = scroll.nPos;
    ScreenSound(0);
}

CLogPanel DeBriefIF::ChatPanel() const
{
    // Scroll and Page receive the same panel description, so rows wrap identically when counting
    // and when drawing.
    return {ChatTextWidth(), ChatRows(), [this](const std::string& t) { return MeasureChatText(t); }};
}

CLogPanel DeBriefIF::HistoryPanel() const
{
    return {HistoryTextWidth(), HistoryRows().nCount,
            [this](const std::string& t) { return MeasureText(m_pFont14.get(), t); }};
}

int DeBriefIF::ChatRows() const
{
    const int h = m_chat.pSurface ? m_chat.pSurface->GetHeight() : 0;
    // At least one row, so a missing chat panel still pages by one.
    return std::max(1, LayTextRows(m_pFont14.get(), kRowsTop, h, kChatPitch).nCount);
}

// ---- text surfaces ----

void DeBriefIF::RedrawText()
{
    if (!m_text.pSurface)
        return;
    RestoreSurface(m_text.pSurface.get(), m_text.pClean.get());
    if (!m_pText)
        return;
    const int w = m_text.pSurface->GetWidth(), h = m_text.pSurface->GetHeight();
    // Text is drawn 8 pixels in from the sides and 4 from top and bottom.
    DrawTextOn(m_text.pSurface.get(), m_pFont14Plain.get(), m_pText->GetWindow(), RECT{8, 4, w - 8, h - 4}, kTextColour,
               gdi::DT_LEFT | gdi::DT_TOP);
}

void DeBriefIF::RedrawEntry()
{
    if (!m_entry.pSurface)
        return;
    RestoreSurface(m_entry.pSurface.get(), m_entry.pClean.get());
    const int w = m_entry.pSurface->GetWidth(), h = m_entry.pSurface->GetHeight();
    // A line longer than the entry shows its end, the caret with it.
    const std::string label = "Enter message: ";
    // "_" stands in as the caret; the room for the message is the width less 12 pixels of margin
    // and the label's own width, and TailThatFits keeps the line's end within it.
    const std::string shown =
        label + TailThatFits(m_pFont14.get(), m_strChat + "_", w - 12 - MeasureText(m_pFont14.get(), label));
    DrawTextOn(m_entry.pSurface.get(), m_pFont14.get(), shown, RECT{6, 0, w - 6, h}, kEntryColour,
               gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
}

void DeBriefIF::RedrawChat()
{
    if (!m_chat.pSurface || !g_pGame)
        return;
    RestoreSurface(m_chat.pSurface.get(), m_chat.pClean.get());
    const CMessageLog& log = g_pGame->m_log;
    const int w = m_chat.pSurface->GetWidth(), h = m_chat.pSurface->GetHeight();
    // The log's messages wrapped whole to this panel, whatever panel they were stored for, a page of its rows; a
    // message cut at the page's top or foot says so there. Each row's letters, the accents over capitals with them,
    // stay inside the panel.
    const std::vector<CPageRow> rows = m_chatPager.Page(log.m_messages, log.m_nChatScroll, ChatPanel());
    // The same row layout ChatRows counts, so the page's rows and their positions agree.
    const CTextRows lay = LayTextRows(m_pFont14.get(), kRowsTop, h, kChatPitch);
    m_aChatRows.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int y = lay.CellTop(static_cast<int>(i));
        // Colours come from each row's source line, so every wrapped row of a message keeps its
        // colour.
        const COLORREF colour = ChatColour(log.m_messages.aLines[static_cast<size_t>(rows[i].nLine)].crColour);
        DrawTextOn(m_chat.pSurface.get(), m_pFont14.get(), rows[i].strText, RECT{10, y, w - 24, y + kChatPitch}, colour,
                   gdi::DT_LEFT | gdi::DT_SINGLELINE);
        // m_aChatRows holds exactly what was drawn this time.
        m_aChatRows.push_back(rows[i].strText);
    }
}

void DeBriefIF::RedrawHistory()
{
    if (!m_history.pSurface || !g_pGame)
        return;
    RestoreSurface(m_history.pSurface.get(), m_history.pClean.get());
    const int w = m_history.pSurface->GetWidth();
    const CTextRows lay = HistoryRows();
    // The log before the history's end wrapped whole to this panel, a page of its rows ending where the history's
    // position reaches, with the colours and styles of the log; an event's blue made for the light HUD panel is
    // lightened on this dark one.
    const CLogList& list = g_pGame->m_log.m_messages;
    const std::vector<CPageRow> rows = m_historyPager.Page(list, m_nLogIndex, HistoryPanel(), m_nHistoryEnd);
    m_aHistoryRows.clear();
    // A row's letters, the accents over capitals with them, fill its 16 pixels.
    for (size_t i = 0; i < rows.size(); ++i) {
        const int y = lay.CellTop(static_cast<int>(i));
        const CLogLine& line = list.aLines[static_cast<size_t>(rows[i].nLine)];
        uint32_t back = 0;
        int style = 0;
        // LogLineStyle fills the background and style; only kLogStyleOpaque draws the background
        // behind the row.
        g_pGame->LogLineStyle(line, back, style);
        DrawLogLineOn(m_history.pSurface.get(), m_pFont14.get(), rows[i].strText, RECT{8, y, w - 24, y + kHistoryPitch},
                      LegibleOnDark(g_pGame->LogLineColour(line)), back, style == kLogStyleOpaque,
                      gdi::DT_LEFT | gdi::DT_SINGLELINE);
        m_aHistoryRows.push_back(rows[i].strText);
    }
}

int DeBriefIF::HistoryTextWidth() const
{
    // The width left after the 24-pixel right and 8-pixel left margins of RedrawHistory's
    // rectangle and the room of the goes-on mark: a 400-pixel panel and a 10-pixel mark give 358.
    // Never negative, 0 without a panel.
    const int mark = MeasureText(m_pFont14.get(), CLogPager::kGoesOn);
    return m_history.pSurface ? std::max(0, m_history.pSurface->GetWidth() - 24 - 8 - mark) : 0;
}

bool DeBriefIF::BeginChatText(gdi::DeviceContext** dc, RECT* rect, gdi::Font** oldFont)
{
    // Fails without touching rect or oldFont when there is no out pointer, chat surface or device
    // context; on success the caller must hand the same dc and the returned old font to
    // EndChatText, which restores the font and releases the DC.
    if (!dc || !m_chat.pSurface || m_chat.pSurface->GetDC(dc) != DD_OK || !*dc)
        return false;
    gdi::Font* old = (*dc)->SelectFont(m_pFont14.get());
    if (oldFont)
        *oldFont = old;
    // The rectangle spans y 5 to 19, one 14-pixel row, from x 10 to the width less 24.
    if (rect)
        *rect = RECT{10, 5, m_chat.pSurface->GetWidth() - 24, 19};
    return true;
}

void DeBriefIF::EndChatText(gdi::DeviceContext* dc, gdi::Font* oldFont)
{
    if (!dc || !m_chat.pSurface)
        return;
    dc->SelectFont(oldFont);
    m_chat.pSurface->ReleaseDC(dc);
}

int DeBriefIF::ChatTextWidth() const
{
    const int mark = MeasureChatText(CLogPager::kGoesOn);
    // Matches the chat rectangle's 10 and 24 pixel margins, less the goes-on mark, floored at 0.
    return m_chat.pSurface ? std::max(0, m_chat.pSurface->GetWidth() - 24 - 10 - mark) : 0;
}

int DeBriefIF::MeasureChatText(const std::string& text) const
{
    // Same font as RedrawChat draws with, so widths measured here match the drawn rows.
    return MeasureText(m_pFont14.get(), text);
}
