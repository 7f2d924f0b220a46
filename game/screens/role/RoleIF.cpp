// Role selection: grid layout and drawing, the role rules, Ready, the pre-game chat and the log.
#include "game/screens/role/RoleIF.h"

#include "core/display/CDisplay.h"
#include "game/app/Game.h"
#include "core/util/ByteStream.h"
#include "net/session/NetGameSession.h"

#include <algorithm>

namespace gdi = platform::gdi;

namespace {

// Caption colours for the four command buttons: BuildFaces uses kRoleNormal for the plain face and
// kRoleHighlight for the hover face.
constexpr COLORREF kRoleNormal = 0xC8C8C8;
constexpr COLORREF kRoleHighlight = 0xE6E6E6;
constexpr COLORREF kInk = 0x0A0A0A;
constexpr COLORREF kLocalInk = 0x1E1E96; // the local player's name
// Row pitch handed to LayTextRows, and the height of each rectangle DrawLog draws a log row into.
constexpr int kLogLineHeight = 15;
constexpr int kHeadingMargin = 2; // blank pixels a heading keeps from each side of its column

// A column heading fitted to its box: one line, or two split at a blank, in the largest font (14 down to 9
// pixels) in which every line fits the width and all lines the height; cut to fit in the smallest otherwise.
struct CHeading {
    std::vector<std::string> lines;
    // Each heading line takes nFontHeight pixels vertically. DrawHeading treats anything below 14,
    // or more than one line, as a cramped fit worth widening.
    int nFontHeight = 14;
};

// Tries sizes from 14 down to 9 and returns at the first size that works: one line first, then two
// lines. Example: with height 20, one line is tried at every size, but two lines are only tried
// from size 10 down, since 2 × 11 = 22 exceeds 20.
CHeading FitHeading(const std::string& name, int width, int height)
{
    for (int size = 14; size >= 9; --size) {
        auto font = MakeArial(size, true, false);
        auto fits = [&](const std::string& line) { return MeasureText(font.get(), line) <= width; };
        // One line needs only its width to fit and a single font height of room.
        if (fits(name) && size <= height)
            return {{name}, size};
        // Two lines need twice the font height. When that is too tall, only the one-line test is
        // made at this size before going smaller.
        if (2 * size > height)
            continue;
        // Two lines, split at the blank that leaves the longer one shortest.
        size_t best = std::string::npos;
        int bestWidth = 0;
        // Tries every blank as the split point. With repeated blanks, one half can be empty, and
        // that split is measured like any other.
        for (size_t at = name.find(' '); at != std::string::npos; at = name.find(' ', at + 1)) {
            const int w =
                std::max(MeasureText(font.get(), name.substr(0, at)), MeasureText(font.get(), name.substr(at + 1)));
            // The strict comparison means that among equally good splits, the first blank wins.
            if (best == std::string::npos || w < bestWidth) {
                best = at;
                bestWidth = w;
            }
        }
        // A name with no blank never splits. A split is taken only when even its longer half fits
        // the width.
        if (best != std::string::npos && bestWidth <= width)
            return {{name.substr(0, best), name.substr(best + 1)}, size};
    }
    // Fallback at 9 pixels: characters are dropped from the end until the rest fits. The result
    // can be empty when even one character is too wide, and the height is not checked here.
    auto font = MakeArial(9, true, false);
    std::string cut = name;
    while (!cut.empty() && MeasureText(font.get(), cut) > width)
        cut.pop_back();
    return {{cut}, 9};
}

} // namespace

// m_nMarkWidth is the width of CLogPager::kGoesOn in the same 14-pixel font the log is drawn with,
// measured once here.
RoleIF::RoleIF()
    : m_pFont16(MakeArial(16, true, false)), m_pFont14(MakeArial(14, true, false)),
      m_pFont18(MakeArial(18, true, false))
{
    m_nMarkWidth = MeasureText(m_pFont14.get(), CLogPager::kGoesOn);
}

RoleIF::~RoleIF() = default;

// Out-of-range rows yield a shared empty row with zero size and no surface. The width > 0 checks
// throughout layout and drawing then treat the part as absent.
const CArtRow& RoleIF::ArtRow(int row) const
{
    static const CArtRow empty;
    const auto& rows = m_art.Rows();
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : empty;
}

// Silent when no game is attached. Across this screen, sound 0 follows an accepted action and
// sound 2 follows a refused one.
void RoleIF::PlaySound(int id)
{
    if (m_pGame)
        m_pGame->PlaySound(id, 1.0f);
}

// Refusals and hints go into the game's message list, so nothing is said when no game is attached.
void RoleIF::Say(const std::string& text)
{
    if (m_pGame)
        m_pGame->AddMessage(text, -1, 1, 0, -3);
}

// Only failed results are logged, and only once a display is known.
void RoleIF::Report(HRESULT result, const char* text)
{
    if (result != DD_OK && m_pDisplay)
        m_pDisplay->GetErrorLog().LogError(result, m_pDisplay->GetWindow(), text);
}

// The display and mode pointer are stored before loading. BuildFaces and CopyArt later draw
// through this display, so LoadArt must precede Init and Open.
bool RoleIF::LoadArt(CDisplay* display, const std::string& base, uint32_t* modeFlags)
{
    m_pDisplay = display;
    m_pModeFlags = modeFlags;
    return m_art.Load(display, base, "Role_Art.csv", kArtRows);
}

// ---- layout ----

CScreenRect RoleIF::CellRect(int row, int column) const
{
    // Before a layout has loaded there are no cells: the empty rectangle makes CellAt and Draw
    // skip every cell.
    if (!m_pLayout || !m_pLayout->m_bLoaded)
        return {};
    const CArtRow& panel = ArtRow(0);
    const CArtRow& cell = ArtRow(17);
    // Without a cell size in art row 17, cells use the grid pitch less a gap, at least 1. Example:
    // DX 40 and DY 20 give 36 × 19.
    const int width = cell.width > 0 ? cell.width : std::max(1, m_pLayout->m_nDX - 4);
    const int height = cell.height > 0 ? cell.height : std::max(1, m_pLayout->m_nDY - 1);
    CScreenRect rc{panel.x + m_pLayout->CellX(column), panel.y + m_pLayout->CellY(row), width, height};
    // An off-screen cell becomes empty, so it is neither hit-tested nor drawn.
    return rc.Fits() ? rc : CScreenRect{};
}

// Reads art sizes, so it runs after LoadArt. The layout may be null, in which case cells start at
// the panel's top.
void RoleIF::Init(CRoleMenuData* layout)
{
    m_pLayout = layout;
    const CArtRow& panel = ArtRow(0);
    bool offScreen = false;
    auto place = [&](CScreenRect rc) {
        // Parts whose art did not load are reported as missing files, not as misplaced.
        offScreen = offScreen || (panel.width > 0 && rc.width > 0 && rc.height > 0 && !rc.Fits());
        return rc.Fits() ? rc : CScreenRect{};
    };
    const int cellTop = panel.y + (m_pLayout ? m_pLayout->CellY(0) : 0);
    const CArtRow& log = ArtRow(15);
    // The log box sits below the header art's height, offset from the first cell row. The chat
    // entry follows 21 pixels under the log.
    m_rcLog = place({13, cellTop + ArtRow(14).height + 286, log.width, log.height});
    m_rcChat = place({93, m_rcLog.y + log.height + 21, ArtRow(16).width, ArtRow(16).height});
    // Both scroll arrows sit 4 pixels right of the log box: the up arrow 3 pixels below its top,
    // the down arrow 17 pixels above its bottom.
    m_rcScrollUp = place({m_rcLog.x + log.width + 4, m_rcLog.y + 3, ArtRow(7).width, ArtRow(7).height});
    m_rcScrollDown = place({m_rcLog.x + log.width + 4, m_rcLog.y + log.height - 17, ArtRow(3).width, ArtRow(3).height});
    const int right = panel.x + panel.width;
    const int bottom = panel.y + panel.height;
    const CArtRow& button = ArtRow(12);
    const CArtRow& exit = ArtRow(10);
    // A part beyond the 800 x 600 screen ends the game (exit code 1); until then it is left out.
    m_rcMain = place({right - button.width - 9, bottom - 2 * button.height - 20, button.width, button.height});
    m_rcExit = place({right - exit.width - 9, bottom - exit.height - 10, exit.width, exit.height});
    m_rcSend = place({panel.x + 10, bottom - 2 * button.height - 15, button.width, button.height});
    // Raised only after every part has been placed, so one check covers them all.
    if (offScreen)
        RaiseScreenFatal("Role_Art.csv: the role screen places a part outside the screen");
    // The log row count depends on m_rcLog, so it must follow the log's placement.
    m_nLogRows = LogLayout().nCount;
    BuildFaces();
}

// Four buttons, two faces each, all on art row 12. The index order (Ready, Return, Exit, Send) is
// the one Draw's button lambda indexes.
void RoleIF::BuildFaces()
{
    const char* captions[4] = {"Ready", "Return", "Exit", "Send"};
    for (int b = 0; b < 4; ++b)
        for (int hover = 0; hover < 2; ++hover)
            m_aButtonFaces[static_cast<size_t>(b)][static_cast<size_t>(hover)] =
                MakeFace(m_pDisplay, ArtRow(12), captions[b], m_pFont16.get(), hover ? kRoleHighlight : kRoleNormal);
}

// Columns at or beyond kTopRoleColumn always show. Columns before it all show until a role map
// arrives. After that, they show only when mapped to a record whose kind is neither 5 nor 6.
bool RoleIF::IsRoleColumn(int column) const
{
    if (column < 0 || column >= CRoleMenuData::kColumns)
        return false;
    if (column >= kTopRoleColumn || !m_bHasRoleMap)
        return true;
    auto it = m_mapRoles.find(column);
    return it != m_mapRoles.end() && it->second.m_nKind != 5 && it->second.m_nKind != 6;
}

// Sets one bit per mapped column of kind 5 or 6, which are the columns IsRoleColumn hides. Keys
// outside 0–31 are skipped so the shift stays defined.
uint32_t RoleIF::ExcludedBits() const
{
    uint32_t bits = 0;
    for (const auto& [key, record] : m_mapRoles)
        if ((record.m_nKind == 5 || record.m_nKind == 6) && key >= 0 && key < 32)
            bits |= 1u << key;
    return bits;
}

// The header is rebuilt from a fresh copy of art row 14 each time. Without a loaded layout, or
// when the copy fails, it stays null and Draw leaves it out.
void RoleIF::BuildHeaders()
{
    m_pHeader.reset();
    if (!m_pLayout || !m_pLayout->m_bLoaded)
        return;
    m_pHeader = CopyArt(m_pDisplay, ArtRow(14));
    if (!m_pHeader)
        return;
    for (int c = 0; c < CRoleMenuData::kColumns; ++c) {
        if (!IsRoleColumn(c))
            continue;
        std::string name;
        // The fixed columns get fixed names. Mapped columns get their agency kind's name; anything
        // else gets its column number.
        if (c == kTopRoleColumn)
            name = "ZR";
        else if (c == kReadyColumn)
            name = "Ready";
        else if (c == kDropColumn)
            name = "Drop";
        else if (auto it = m_mapRoles.find(c); it != m_mapRoles.end() && it->second.m_nKind >= 0)
            name = AgencyKindName(it->second.m_nKind);
        else
            name = std::to_string(c);
        DrawHeading(c, name);
    }
}

// Only called from BuildHeaders, after m_pHeader and m_pLayout have both been checked. The 2
// pixels taken from h leave one free row above and below the text.
void RoleIF::DrawHeading(int column, const std::string& name)
{
    // A heading stays whole inside its column, however long the agency's name. One that does not fit there in
    // the full-size font may also use a column beside it that shows no role (all of it when the column beyond
    // is free too, else its half), standing against its own column.
    const int dx = m_pLayout->m_nDX, h = m_pHeader->GetHeight() - 2;
    // Columns off the grid count as free, so a heading at either edge can widen into that side.
    auto freeAt = [&](int c) { return c < 0 || c >= CRoleMenuData::kColumns || !IsRoleColumn(c); };
    // Coordinates are within the header surface, which starts at column 0. Example: DX 50 and
    // column 2 give 102 to 148, 46 pixels wide.
    int left = column * dx + kHeadingMargin, right = (column + 1) * dx - kHeadingMargin;
    unsigned align = gdi::DT_CENTER;
    CHeading heading = FitHeading(name, right - left, h);
    // Widening is tried only when the heading did not fit its own column in full size on one line.
    if (heading.nFontHeight < 14 || heading.lines.size() > 1) {
        // Example: for column 3, when column 2 is free but column 1 is not, only half a pitch
        // (dx/2) is borrowed on the left.
        const int wideLeft = column > 0 && freeAt(column - 1) ? (freeAt(column - 2) ? dx : dx / 2) : 0;
        const int wideRight =
            column + 1 < CRoleMenuData::kColumns && freeAt(column + 1) ? (freeAt(column + 2) ? dx : dx / 2) : 0;
        const CHeading wide = FitHeading(name, right - left + wideLeft + wideRight, h);
        // The wider box is used only when it allows a larger font, or the same font on a single
        // line.
        if (wideLeft + wideRight > 0 && (wide.nFontHeight > heading.nFontHeight ||
                                         (wide.nFontHeight == heading.nFontHeight && wide.lines.size() == 1))) {
            heading = wide;
            left -= wideLeft;
            right += wideRight;
            // When only one side was borrowed, the text is aligned to the other side so it stays
            // against its own column.
            if (wideLeft && !wideRight)
                align = gdi::DT_RIGHT;
            else if (wideRight && !wideLeft)
                align = gdi::DT_LEFT;
        }
    }
    auto font = MakeArial(heading.nFontHeight, true, false);
    const int lines = static_cast<int>(heading.lines.size());
    // Centres the block of lines in h. Example: h 18 with two 9-pixel lines gives top = 1 + 0 = 1.
    const int top = 1 + (h - lines * heading.nFontHeight) / 2;
    for (int i = 0; i < lines; ++i) {
        const int y = top + i * heading.nFontHeight;
        DrawTextOn(m_pHeader.get(), font.get(), heading.lines[static_cast<size_t>(i)],
                   RECT{left, y, right, y + heading.nFontHeight}, kInk, align | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    }
}

// A null map keeps the roles from the previous call, and m_bHasRoleMap stays set once any map is
// given. Headers are rebuilt after the map and players are updated, so their names match them.
void RoleIF::Open(bool shown, const CRoleMap* roles)
{
    if (roles) {
        m_mapRoles = *roles;
        m_bHasRoleMap = true;
    }
    m_bReturnMode = (Mode() & kModeRolesReopened) != 0;
    m_bDone = false;
    RefreshPlayers();
    BuildHeaders();
    m_bShown = shown;
}

// ---- players ----

void RoleIF::RefreshPlayers()
{
    // Without a game, the previous list is kept unchanged.
    if (!m_pGame)
        return;
    m_aPlayers.clear();
    m_nLocalRow = -1;
    // Networked: players are taken in slot order, skipping unused slots and id −1, up to kRows.
    // m_nLocalRow stays −1 when the local id is not among them.
    if (CNetGameSession* session = m_pGame->m_pSession.get()) {
        for (int i = 0; i < session->SlotCount() && static_cast<int>(m_aPlayers.size()) < CRoleMenuData::kRows; ++i) {
            const CSessionPlayer& p = session->Slot(i);
            if (!p.InUse() || p.m_nPlayerId == -1)
                continue;
            if (p.m_nPlayerId == session->GetLocalPlayerId())
                m_nLocalRow = static_cast<int>(m_aPlayers.size());
            m_aPlayers.push_back({p.m_nPlayerId, p.m_uRoleFlags, p.m_strName});
        }
        return;
    }
    // With no session, the list is the single local player, at row 0.
    const CLocalPlayer* local = m_pGame->GetLocalPlayerInfo();
    m_aPlayers.push_back({local->nPlayerId, local->uRoleFlags, local->strName});
    m_nLocalRow = 0;
}

// The payload is the player id followed by the role flags. The message is only posted when a game
// is attached.
void RoleIF::PostRoles(int32_t playerId, uint32_t flags)
{
    if (!m_pGame)
        return;
    CByteWriter w;
    w.WriteI32(playerId);
    w.WriteU32(flags);
    m_pGame->PostGameMessage(kGmPlayerRoles, w.Bytes(), w.Size());
}

// Updates the local copy as well as posting, so the rows reflect the change before the next
// refresh.
void RoleIF::GrantAllRoles(int32_t playerId)
{
    PostRoles(playerId, kAllRoles);
    for (CRolePlayer& p : m_aPlayers)
        if (p.nPlayerId == playerId)
            p.uRoleFlags = kAllRoles;
}

// Pass −1 as exceptRow to include every row.
bool RoleIF::AnyoneHolds(uint32_t bit, int exceptRow) const
{
    for (size_t i = 0; i < m_aPlayers.size(); ++i)
        if (static_cast<int>(i) != exceptRow && (m_aPlayers[i].uRoleFlags & bit))
            return true;
    return false;
}

// ---- clicks ----

bool RoleIF::CellAt(int x, int y, int& row, int& column) const
{
    // Scans in row-major order and stops at the first hit. On a miss, row and column are left
    // untouched, which is why OnMouseMove resets them first.
    for (int r = 0; r < static_cast<int>(m_aPlayers.size()); ++r)
        for (int c = 0; c < CRoleMenuData::kColumns; ++c)
            if (IsRoleColumn(c) && CellRect(r, c).Contains(x, y)) {
                row = r;
                column = c;
                return true;
            }
    return false;
}

void RoleIF::OnCell(int row, int column)
{
    CRolePlayer& player = m_aPlayers[static_cast<size_t>(row)];
    const int listed = static_cast<int>(m_aPlayers.size());
    // Checks run in this order: drop, own row only, not while running, Ready only via its button,
    // then the take or give-up rules. Dropping only ever sets the bit.
    if (column == kDropColumn) {
        // Only the authority drops, and never the host's own row.
        if (m_pGame && m_pGame->m_bAuthority && row != 0) {
            player.uRoleFlags |= kDrop;
            PostRoles(player.nPlayerId, player.uRoleFlags);
            PlaySound(0);
        }
        return;
    }
    if (row != m_nLocalRow) {
        Say("...Can't change anyone's role assignments but your own...");
        PlaySound(2);
        return;
    }
    if (Mode() & kModeRunning) {
        Say("The scenario has already started - your role is limited to \"Observer\"");
        PlaySound(2);
        return;
    }
    if (column == kReadyColumn) {
        PlaySound(2);
        return;
    }
    const uint32_t bit = 1u << column;
    if (!(player.uRoleFlags & bit)) {
        // Taking the top role is refused while anyone holds it, the clicking player included.
        if (column == kTopRoleColumn && AnyoneHolds(kTopRole, -1)) {
            if (listed < 2)
                Say("...You already are the ZR ...");
            else if (player.uRoleFlags & kTopRole)
                Say("...You already are the ZR...");
            else
                Say("...Only one player can be ZR at a time - ask other player to drop first...");
            PlaySound(2);
            return;
        }
    } else {
        // Giving up the top role needs at least two listed players. Giving up any other role needs
        // another row to hold it. Example: two players, and only the local one holds column 3:
        // refused.
        const bool allowed = column == kTopRoleColumn ? listed >= 2 : AnyoneHolds(bit, row);
        if (!allowed) {
            Say(listed < 2 ? "...Can't leave role unassigned - you are the only player..."
                           : "...Can't leave role unassigned - ask another player to take it first...");
            PlaySound(2);
            return;
        }
    }
    // The checks above have passed, so the bit toggles and the new flags are posted.
    player.uRoleFlags ^= bit;
    PostRoles(player.nPlayerId, player.uRoleFlags);
    PlaySound(0);
}

// Clearing Ready also clears the excluded bits. Setting Ready needs someone in the top role, and
// strips the excluded bits as it sets.
void RoleIF::OnReady()
{
    if (m_nLocalRow < 0 || m_nLocalRow >= static_cast<int>(m_aPlayers.size()))
        return;
    CRolePlayer& player = m_aPlayers[static_cast<size_t>(m_nLocalRow)];
    if (player.uRoleFlags & kReady) {
        player.uRoleFlags &= ~(kReady | ExcludedBits());
    } else if (!AnyoneHolds(kTopRole, -1)) {
        Say("... One person must take the ZR role...");
        PlaySound(2);
        return;
    } else {
        Say("The scenario will load and start when all players say they are ready");
        player.uRoleFlags = (player.uRoleFlags | kReady) & ~ExcludedBits();
    }
    PostRoles(player.nPlayerId, player.uRoleFlags);
    PlaySound(0);
}

bool RoleIF::OnClick(int x, int y, uint32_t buttons)
{
    // Returns true only when the screen closes to go on: on the click that dismisses the done
    // state, with any button, or on the main button in return mode.
    if (!m_bShown)
        return false;
    if (m_bDone) {
        m_bDone = false;
        m_bShown = false;
        return true;
    }
    if (!(buttons & 1))
        return false;
    if (m_rcMain.Contains(x, y)) {
        if (m_bReturnMode) {
            m_bShown = false;
            PlaySound(0);
            return true;
        }
        // The list is refreshed first so that m_nLocalRow matches the current players before Ready
        // toggles.
        RefreshPlayers();
        OnReady();
        return false;
    }
    if (m_rcExit.Contains(x, y)) {
        m_strChat.clear();
        // The quit bit goes only to an attached mode word.
        if (m_pModeFlags)
            *m_pModeFlags |= kModeQuit;
        m_bShown = false;
        return false;
    }
    if (m_rcSend.Contains(x, y)) {
        SendChat();
        return false;
    }
    if (m_rcScrollUp.Contains(x, y) || m_rcScrollDown.Contains(x, y)) {
        // Arrow clicks use scroll kinds 0 and 1, the same kinds OnKey sends for Up and Down.
        if (m_pGame)
            m_pGame->ScrollMessageLog(m_rcScrollUp.Contains(x, y) ? 0 : 1);
        return false;
    }
    // In return mode the role grid ignores clicks.
    if (m_bReturnMode)
        return false;
    RefreshPlayers();
    int row = -1, column = -1;
    if (CellAt(x, y, row, column))
        OnCell(row, column);
    return false;
}

bool RoleIF::OnMouseMove(int x, int y, uint32_t)
{
    // Hover state is recomputed on every move. It stays −1 away from the grid and the buttons.
    if (!m_bShown)
        return false;
    m_nHoverRow = m_nHoverColumn = -1;
    CellAt(x, y, m_nHoverRow, m_nHoverColumn);
    m_nHoverButton = m_rcMain.Contains(x, y) ? 0 : (m_rcExit.Contains(x, y) ? 1 : -1);
    m_bHoverSend = m_rcSend.Contains(x, y);
    m_nHoverScroll = m_rcScrollUp.Contains(x, y) ? 0 : (m_rcScrollDown.Contains(x, y) ? 1 : -1);
    return true;
}

// ---- keys and chat ----

void RoleIF::SendChat()
{
    // An empty line is refused. Otherwise the text goes to the session when one exists, and the
    // authority also adds it to its own log.
    if (m_strChat.empty()) {
        PlaySound(2);
        return;
    }
    if (m_pGame) {
        if (m_pGame->m_pSession)
            m_pGame->m_pSession->SendTextMessage(m_strChat, -1, 0, 0);
        if (m_pGame->m_bAuthority)
            m_pGame->AddMessage(m_strChat, -1, kMsgChat, 0, kSenderOwnLine);
    }
    m_strChat.clear();
    PlaySound(0);
}

void RoleIF::OnChar(uint32_t character)
{
    if (!m_bShown)
        return;
    // Backspace (8) deletes, tab (9) is ignored and Enter (13) sends. Other codes are kept only in
    // the range 32–255, excluding 127, and only up to kChatMax characters.
    if (character == 8) {
        if (m_strChat.empty())
            PlaySound(2);
        else
            m_strChat.pop_back();
        return;
    }
    if (character == 9)
        return;
    if (character == 13) {
        SendChat();
        return;
    }
    if (character < 32 || character > 255 || character == 127 || m_strChat.size() >= kChatMax) {
        PlaySound(2);
        return;
    }
    m_strChat.push_back(static_cast<char>(character));
}

void RoleIF::OnKey(uint32_t code)
{
    // 0xFFFF marks the screen done, and the next click then closes it through OnClick.
    if (code == 0xFFFF) {
        m_bDone = true;
        PlaySound(0);
        return;
    }
    int kind = -1;
    switch (code) {
    case 0x21:
        kind = 2;
        break; // Page Up
    case 0x22:
        kind = 3;
        break; // Page Down
    case 0x23:
        kind = 5;
        break; // End
    case 0x24:
        kind = 4;
        break; // Home
    case 0x26:
        kind = 0;
        break; // Up
    case 0x28:
        kind = 1;
        break; // Down
    default:
        break;
    }
    if (kind >= 0 && m_pGame)
        m_pGame->ScrollMessageLog(kind);
}

// ---- drawing ----

int RoleIF::MeasureLogText(const std::string& text) const
{
    return MeasureText(m_pFont14.get(), text);
}

CTextRows RoleIF::LogLayout() const
{
    // The rows' letters, the accents over capitals with them, stay inside the box's frame.
    if (m_rcLog.width <= 0)
        return {};
    // Rows are laid out between 2-pixel insets at the box's top and bottom. When the log box was
    // not placed, the layout is empty.
    return LayTextRows(m_pFont14.get(), m_rcLog.y + 2, m_rcLog.y + m_rcLog.height - 2, kLogLineHeight);
}

void RoleIF::DrawLog(CSurface* target)
{
    if (!m_pGame || m_rcLog.width <= 0)
        return;
    Report(BlitKeyed(target, m_rcLog.x, m_rcLog.y, ArtRow(15).pSurface.get()), "RoleIF Draw 4 Failed");
    // The game's page is the log wrapped again to this box, whatever panel its lines were stored for, as many rows
    // as the box draws. A message cut by the page's top or bottom says so at the cut.
    const std::vector<CPageRow> rows = m_pGame->FillRoleLogPage();
    const CTextRows lay = LogLayout();
    // m_aLogRows is rebuilt on each draw and holds exactly the texts drawn. Rows beyond what the
    // layout holds are dropped.
    m_aLogRows.clear();
    for (size_t i = 0; i < rows.size() && static_cast<int>(i) < lay.nCount; ++i) {
        const std::string& text = rows[i].strText;
        m_aLogRows.push_back(text);
        const int y = lay.CellTop(static_cast<int>(i));
        const int n = static_cast<int>(i);
        uint32_t back = 0;
        int style = 0;
        // The row index n is used both for the entry's style and for its colour lookup.
        m_pGame->GetLogEntryStyle(n, back, style);
        DrawLogLineOn(target, m_pFont14.get(), text,
                      RECT{m_rcLog.x + 6, y, m_rcLog.x + m_rcLog.width - 6, y + kLogLineHeight},
                      m_pGame->GetLogEntryColour(n), back, style == kLogStyleOpaque, gdi::DT_LEFT | gdi::DT_SINGLELINE);
    }
}

void RoleIF::Draw(CSurface* target)
{
    if (!m_bShown || !target)
        return;
    // Players are refreshed every frame. The header is drawn directly above cell row 0.
    RefreshPlayers();
    m_art.DrawPanel(target);
    const CArtRow& panel = ArtRow(0);
    if (m_pHeader && m_pLayout)
        Report(BlitKeyed(target, panel.x + m_pLayout->CellX(0), panel.y + m_pLayout->CellY(0) - m_pHeader->GetHeight(),
                         m_pHeader.get()),
               "RoleIF Draw 2.5 Failed");
    for (int r = 0; r < static_cast<int>(m_aPlayers.size()); ++r) {
        const CRolePlayer& player = m_aPlayers[static_cast<size_t>(r)];
        const CScreenRect first = CellRect(r, 0);
        // The name fills from 20 pixels into the panel to 4 pixels before the row's first cell. It
        // is drawn only when that cell was placed.
        if (first.width > 0 && m_pLayout)
            DrawTextOn(target, m_pFont14.get(), player.strName,
                       RECT{panel.x + 20, first.y - 2, first.x - 4, first.y + std::max(first.height, 12) + 2},
                       r == m_nLocalRow ? kLocalInk : kInk, gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
        for (int c = 0; c < CRoleMenuData::kColumns; ++c) {
            if (!IsRoleColumn(c))
                continue;
            const CScreenRect rc = CellRect(r, c);
            if (rc.width <= 0)
                continue;
            // Face 18 marks a held role and 17 an open one. Hover (19) overrides both.
            int face = (player.uRoleFlags & (1u << c)) ? 18 : 17;
            if (r == m_nHoverRow && c == m_nHoverColumn)
                face = 19;
            Report(BlitKeyed(target, rc.x, rc.y, ArtRow(face).pSurface.get()), "RoleIF Draw 2 Failed");
        }
    }
    auto button = [&](const CScreenRect& rc, int face, bool hover) {
        if (rc.width > 0)
            Report(BlitKeyed(target, rc.x, rc.y, m_aButtonFaces[static_cast<size_t>(face)][hover ? 1 : 0].get()),
                   "RoleIF Draw 3 Failed");
    };
    // The main button shows Return in return mode and Ready otherwise.
    button(m_rcMain, m_bReturnMode ? 1 : 0, m_nHoverButton == 0);
    button(m_rcExit, 2, m_nHoverButton == 1);
    button(m_rcSend, 3, m_bHoverSend);
    // Hovering the up arrow shows art row 6 instead of 7; hovering the down arrow shows row 2
    // instead of 3.
    Report(BlitKeyed(target, m_rcScrollUp.x, m_rcScrollUp.y, ArtRow(m_nHoverScroll == 0 ? 6 : 7).pSurface.get()),
           "RoleIF Draw 7 Failed");
    Report(BlitKeyed(target, m_rcScrollDown.x, m_rcScrollDown.y, ArtRow(m_nHoverScroll == 1 ? 2 : 3).pSurface.get()),
           "RoleIF Draw 7 Failed");
    if (m_rcChat.width > 0) {
        BlitKeyed(target, m_rcChat.x, m_rcChat.y, ArtRow(16).pSurface.get());
        // A line longer than the entry shows its end, the caret with it.
        const std::string label = "Enter message: ";
        // The room is the entry width less 8 pixels of padding and the label's width. TailThatFits
        // keeps the end of the line, including the "_" caret.
        const int room = m_rcChat.width - 8 - MeasureText(m_pFont14.get(), label);
        DrawTextOn(target, m_pFont14.get(), label + TailThatFits(m_pFont14.get(), m_strChat + "_", room),
                   RECT{m_rcChat.x + 4, m_rcChat.y, m_rcChat.x + m_rcChat.width - 4, m_rcChat.y + m_rcChat.height},
                   kInk, gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    }
    // The log is drawn last, over the panel.
    DrawLog(target);
}
