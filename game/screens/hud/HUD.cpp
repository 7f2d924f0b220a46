// The HUD bar: loading its art and menus, the hot-spot buttons, clicks, the pop-up menus and drawing the bar.
#include "game/screens/hud/HUD.h"

#include "core/display/CDisplay.h"
#include "core/widgets/CPopupMenu.h"
#include "core/widgets/CPopupMenuView.h"
#include "core/world/ICSNames.h"
#include "game/app/Game.h"
#include "game/app/GameMessages.h"
#include "game/app/OrderCursor.h"
#include "game/screens/boxes/Boxes.h"
#include "game/screens/briefing/BriefingIF.h"
#include "game/screens/eoc/EOC.h"
#include "game/screens/iap/IAP_PhaseIF.h"
#include "game/screens/role/RoleIF.h"
#include "game/sim/IncidentWorld.h"
#include "game/sim/SquadGame.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"

#include <strings.h>

namespace {

using platform::gdi::Font;
using platform::gdi::FontDesc;

// Per button 0-11: state face, lit face, hover face, pressed face (art rows; 0 none).
constexpr int kFaces[12][4] = {{0, 8, 7, 9},     {3, 0, 4, 5},     {34, 0, 35, 36}, {0, 23, 22, 24},
                               {12, 14, 13, 15}, {25, 27, 26, 28}, {0, 0, 37, 38},  {0, 0, 10, 11},
                               {0, 0, 16, 17},   {0, 0, 32, 33},   {29, 0, 30, 31}, {18, 0, 19, 20}};

// Where the hot-spot colours are sampled in art row 2, by table entry 0-11.
constexpr POINT kHotSpotSamples[12] = {{110, 20}, {45, 55},   {45, 55}, {180, 55}, {45, 110}, {180, 110},
                                       {110, 50}, {110, 110}, {80, 80}, {140, 80}, {110, 80}, {110, 80}};

// The Command button's face flips once more than this many milliseconds have passed since the last
// flip, so one full lit-and-unlit cycle takes a little over a second.
constexpr int kBlinkMs = 500;

} // namespace

// Sizes the unit and cue-card text arrays and creates three 14-point Arial fonts: a normal and a
// bold one sharing the last descriptor flag set, and a bold banner font with that flag cleared.
HUD::HUD()
    : m_aUnitTexts(kUnitTexts), m_aCueCardTexts(kCueCardTexts),
      m_pFont(Font::Create(FontDesc{14, platform::gdi::FW_NORMAL, false, "Arial", true})),
      m_pBoldFont(Font::Create(FontDesc{14, platform::gdi::FW_BOLD, false, "Arial", true})),
      m_pBannerFont(Font::Create(FontDesc{14, platform::gdi::FW_BOLD, false, "Arial", false}))
{
}

HUD::~HUD() = default;

// Either pointer may be null; every accessor below tests m_pGame or m_pEOC before use and falls
// back to the HUD's own record or to zero.
void HUD::AttachGameData(CGame* game, CEOCUnitData* eoc)
{
    m_pGame = game;
    m_pEOC = eoc;
}

// ---- links ----

CModeRecord& HUD::Options()
{
    // With a game and its squad game attached, the HUD's toggles write straight into the squad
    // game's draw filter, so a button press changes what the map draws; before that they land in
    // m_ownOptions.
    if (m_pGame && m_pGame->m_pSquadGame)
        return m_pGame->m_pSquadGame->m_drawFilter;
    return m_ownOptions;
}

int32_t HUD::MapView() const
{
    // View 1 is the view other than the tactical map (FacilityRefusal asks the player to switch
    // back from it); without a game the HUD's own record supplies the value.
    return m_pGame ? m_pGame->m_nView : m_ownOptions.m_nViewMode;
}

void HUD::SetMapView(int32_t view)
{
    // Both copies are written so MapView and Options().m_nViewMode agree whether or not a game is
    // attached.
    if (m_pGame)
        m_pGame->m_nView = view;
    Options().m_nViewMode = view;
}

uint32_t HUD::Mode() const
{
    // Without a game every mode bit reads as clear, so each mode test below is false.
    return m_pGame ? m_pGame->m_uMode : 0;
}

uint32_t HUD::RoleFlags() const
{
    // No game means no roles, so role-gated drawing such as the Command blink stays off.
    if (!m_pGame)
        return 0;
    // The single player holds every role.
    if (m_pGame->m_uMode & kModeSingle)
        return kRoleMask;
    return m_pGame->GetLocalRoleFlags();
}

void HUD::Sound(int id, float volume)
{
    // Sounds are dropped silently while no game is attached.
    if (m_pGame)
        m_pGame->PlaySound(id, volume);
}

const CArtRow* HUD::Row(int index) const
{
    const auto& rows = m_art.Rows();
    // A row past the list or one whose bitmap failed to load gives null; every caller treats null
    // as nothing to draw, hit or sample.
    if (index < 0 || index >= static_cast<int>(rows.size()) || !rows[index].pSurface)
        return nullptr;
    return &rows[index];
}

CPopupMenu* HUD::GetMenu(int slot) const
{
    // Null for a slot outside the table or one the menu file did not define.
    return slot >= 0 && slot < kHudMenuSlots ? m_apMenus[slot].get() : nullptr;
}

// ---- loading ----

bool HUD::LoadArt(CDisplay* display, const std::string& base, uint32_t*)
{
    // The loaded flag is cleared first, so any early return below leaves the HUD marked as not
    // loaded.
    m_pDisplay = display;
    m_strBase = base;
    m_bArtLoaded = false;
    const std::string gui = platform::JoinPath(base, "GUI");
    const std::string listPath = platform::JoinPath(gui, "HUD_Art.csv");
    std::string text;
    if (!ReadHudTextFile(listPath, text)) {
        platform::ShowMessageBox(platform::ShownFileName(listPath),
                                 "Failed to open file:", platform::MessageIcon::Error);
        return false;
    }
    // The list is counted before anything is loaded, so a short list aborts before any surface is
    // created.
    if (CountArtRows(text) < kArtRows) {
        platform::ShowMessageBox("Was expecting more art for the hud", "Hud Art loader error",
                                 platform::MessageIcon::Error);
        return false;
    }
    m_art.Load(display, base, "HUD_Art.csv", kArtRows);

    // The hot-spot colours, as pixel values of row 2.
    m_aHotSpotColours.fill(0);
    // Entries 1 and 2 share a sample point, as do entries 10 and 11, so each pair holds one colour
    // and HotSpotAt meets the lower index first. Without row 2 every colour stays 0.
    if (const CArtRow* map = Row(2)) {
        const platform::PixelSurface* pixels = map->pSurface->GetPixels();
        for (int i = 0; i < 12; ++i)
            m_aHotSpotColours[i] = pixels->GetPixel(kHotSpotSamples[i].x, kHotSpotSamples[i].y);
    }

    const std::string menuPath = platform::JoinPath(gui, "HUDPopupMenus.txt");
    if (!ReadHudTextFile(menuPath, text)) {
        platform::ShowMessageBox(platform::ShownFileName(menuPath),
                                 "Failed to open file:", platform::MessageIcon::Error);
        return false;
    }
    std::array<CHudMenuDef, kHudMenuSlots> defs;
    if (!ParseHudPopupMenus(text, defs)) {
        platform::ShowMessageBox("HUD popup menu error", "Attempting to create an invalid menu.",
                                 platform::MessageIcon::Error);
        return false;
    }
    // Each slot is emptied first, so a reload drops the menus of the previous load, and a slot the
    // file leaves out stays null.
    for (int slot = 0; slot < kHudMenuSlots; ++slot) {
        m_apMenus[slot].reset();
        if (!defs[slot].bPresent)
            continue;
        // Filters, overlays and message filters are check-mark menus (first constructor argument
        // 1); the second argument is set for Command, Options and Filters.
        const bool checks = slot == kHudMenuFilters || slot == kHudMenuOverlays || slot == kHudMenuMsgFilters;
        const bool closes = slot == kHudMenuCommand || slot == kHudMenuOptions || slot == kHudMenuFilters;
        m_apMenus[slot] = std::make_unique<CPopupMenu>(checks ? 1 : 0, closes);
        for (size_t i = 0; i < defs[slot].aItems.size(); ++i) {
            // An item's value is its position in the file's list, and OnPopupChoice matches on
            // that value, so the file's order decides which action an item runs: the third Command
            // item is value 2, the Command Post.
            const int line = m_apMenus[slot]->AddItem(defs[slot].aItems[i].c_str(), static_cast<int>(i));
            // "OK" closes a check-mark menu: a command, not a choice to tick.
            CPopupMenuItem* item = m_apMenus[slot]->GetItem(line);
            if (checks && item && strcasecmp(item->szText, "OK") == 0)
                item->dwFlags |= POPUP_ITEM_PLAIN;
        }
    }
    // Checking items 0 and 1 mirrors the class-options mask 3 (bits 0 and 1) set just below.
    if (CPopupMenu* overlays = GetMenu(kHudMenuOverlays)) {
        overlays->SetChecked(0, true);
        overlays->SetChecked(1, true);
    }
    Options().m_nClassOptions = 3;
    Options().m_bClassSwitch = 1;

    // Parts are built after the menus; a failure here returns false with the art and menus loaded
    // but the loaded flag still clear.
    if (!BuildParts())
        return false;
    m_bArtLoaded = true;
    // Makes the next Draw repaint the info panel before blitting it.
    m_bInfoDirty = true;
    return true;
}

bool HUD::MakePart(CHudPart& part, int row, int x, int y)
{
    // The part is reset first, so a missing row or a failed surface leaves it empty and not Ready.
    part = CHudPart{};
    const CArtRow* art = Row(row);
    if (!art || !m_pDisplay)
        return true; // a missing bitmap was reported by the art list; the part stays empty
    // Art beyond the 800 x 600 window ends the game (exit code 1) once the message is shown.
    if (!CheckOnScreen("HUD_Art.csv row " + std::to_string(row), x, y, art->width, art->height))
        return false;
    // Two keyed copies of the same art: pSurface is drawn over, while pClean keeps the untouched
    // image that Draw copies back before writing the banner text.
    part.pSurface.reset(m_pDisplay->CreateKeyedSurface(art->pSurface.get(), art->width, art->height));
    part.pClean.reset(m_pDisplay->CreateKeyedSurface(art->pSurface.get(), art->width, art->height));
    part.x = x;
    part.y = y;
    part.width = art->width;
    part.height = art->height;
    // False when either surface could not be created.
    return part.Ready();
}

bool HUD::BuildParts()
{
    // A missing row gives position 0,0, and MakePart then leaves that part empty anyway.
    auto at = [this](int row, int& x, int& y) {
        const CArtRow* art = Row(row);
        x = art ? art->x : 0;
        y = art ? art->y : 0;
    };
    int x = 0, y = 0;
    bool ok = true;
    at(1, x, y);
    // The call comes before "&& ok", so every remaining part is still built after one fails and
    // the result reports any failure.
    ok = MakePart(m_info, 1, x, y) && ok;
    at(66, x, y);
    ok = MakePart(m_banner, 66, x, y) && ok;
    const int layoutRows[3] = {48, 64, 65};
    for (int i = 0; i < 3; ++i) {
        at(layoutRows[i], x, y);
        ok = MakePart(m_aLayouts[i], layoutRows[i], x, y) && ok;
    }
    at(49, x, y);
    ok = MakePart(m_chat, 49, x, y) && ok;
    // These rows are only checked against the screen; Draw and the save dialog blit them straight
    // from the art list.
    for (int row : {51, 52, 53, 54, 55, 56, 57, 58, 62, 63}) {
        const CArtRow* art = Row(row);
        if (art && !CheckOnScreen("HUD_Art.csv row " + std::to_string(row), art->x, art->y, art->width, art->height))
            ok = false;
    }
    // The save dialog: panel, name field, Save and Cancel buttons (the arrows are drawn from rows 51-55).
    int px = 0, py = 0;
    // The save dialog's pieces sit at fixed offsets from row 59's position: the name field 45
    // pixels down, and Save and Cancel both made from row 61, 65 and 180 pixels across and 102
    // down.
    at(59, px, py);
    ok = MakePart(m_aSaveParts[kSavePanel], 59, px, py) && ok;
    ok = MakePart(m_aSaveParts[kSaveName], 60, px, py + 45) && ok;
    ok = MakePart(m_aSaveParts[kSaveButton], 61, px + 65, py + 102) && ok;
    ok = MakePart(m_aSaveParts[kSaveCancel], 61, px + 180, py + 102) && ok;
    // The arrows get a rectangle but no surfaces: previous at 278 across and 45 down from the
    // panel, next at 61 down, each the size of row 51 or 54.
    for (int part : {kSavePrev, kSaveNext}) {
        const CArtRow* art = Row(part == kSavePrev ? 51 : 54);
        CHudPart& p = m_aSaveParts[part];
        p = CHudPart{};
        p.x = px + 278;
        p.y = py + (part == kSavePrev ? 45 : 61);
        p.width = art ? art->width : 0;
        p.height = art ? art->height : 0;
        if (art && !CheckOnScreen("HUD_Art.csv save arrows", p.x, p.y, p.width, p.height))
            ok = false;
    }
    // Paints the initial save-dialog and chat-entry contents onto the surfaces just created.
    RedrawSaveParts();
    DrawChatEntry();
    return ok;
}

// ---- hit tests ----

bool HUD::HitRow(int row, int x, int y) const
{
    // Both edges are included: a row at x 100 and 20 wide is hit for x 100 through 120.
    const CArtRow* art = Row(row);
    return art && x >= art->x && x <= art->x + art->width && y >= art->y && y <= art->y + art->height;
}

int HUD::HotSpotAt(int x, int y) const
{
    const CArtRow* map = Row(2);
    if (!map)
        return -1;
    const platform::PixelSurface* pixels = map->pSurface->GetPixels();
    // The mouse position is made relative to row 2's top-left corner before the pixel lookup.
    const int px = x - map->x, py = y - map->y;
    if (!pixels->Contains(px, py))
        return -1;
    const uint32_t colour = pixels->GetPixel(px, py);
    // Mended: only the sampled entries 0-11 are searched; the zero entries 12-15 would make every black
    // pixel of the map a message button.
    for (int i = 0; i < 12; ++i) {
        if (m_aHotSpotColours[i] != colour)
            continue;
        // The view button's two entries share one colour, so the match always lands on 1 and the
        // current view chooses the button: view 1 gives 2, any other view gives 1.
        if (i == 1 || i == 2)
            return MapView() == 1 ? 2 : 1;
        // The zoom pair works the same way: a nonzero zoom gives 10, zero gives 11.
        if (i == 10 || i == 11)
            return Options().m_nZoom != 0 ? 10 : 11;
        return i;
    }
    return -1;
}

void HUD::SetHover(int hover)
{
    // The hover sound plays only when the hovered button changes, not on every move over the same
    // one.
    if (hover != m_nHover)
        Sound(1, 0.4f);
    m_nHover = hover;
}

// ---- mouse ----

int HUD::OnMouseMove(int x, int y, uint32_t)
{
    // Points at or above y 447 lie outside the bar: hover is cleared, an open message panel is
    // closed and redrawn, and 0 tells the caller the HUD did not take the move.
    if (y <= 447) {
        m_nHover = -1;
        if (m_pGame && (m_pGame->m_bMessagePanelOpen || (m_pGame->m_uMessageState & 0x4))) {
            m_pGame->m_bMessagePanelOpen = 0;
            DrawMessages();
        }
        return 0;
    }
    if (m_pGame)
        m_pGame->SetMouseCursor(kCursorArrow);
    const CArtRow* info = Row(1);
    // Left of the info panel, buttons are found by colour on the hot-spot map rather than by
    // rectangle.
    if (info && x < info->x) {
        SetHover(HotSpotAt(x, y));
        return 1;
    }
    // Art rows 51, 54 and 57 map to hover codes 12, 13 and 14.
    const int buttons[3][2] = {{51, 12}, {54, 13}, {57, 14}};
    for (const auto& b : buttons)
        if (HitRow(b[0], x, y)) {
            SetHover(b[1]);
            return 1;
        }
    // Hovering the message layout row (hover 15) opens the message panel and redraws it once, on
    // entry only.
    if (HitRow(48, x, y)) {
        SetHover(15);
        if (m_pGame && !m_pGame->IsMessagePanelOpen()) {
            m_pGame->m_bMessagePanelOpen = 1;
            DrawMessages();
        }
        return 1;
    }
    // Anywhere else in the bar clears the hover and closes the panel, yet still returns 1 so the
    // bar swallows the move.
    m_nHover = -1;
    if (m_pGame && m_pGame->m_bMessagePanelOpen) {
        m_pGame->m_bMessagePanelOpen = 0;
        DrawMessages();
    }
    return 1;
}

int HUD::OnLeftClick(int x, int y, uint32_t, CPopupMenuView* view)
{
    // Pressed is set before the switch so Draw shows the pressed face; the default case clears it
    // for clicks on nothing.
    m_bPressed = 1;
    const int hover = m_nHover;
    if ((hover >= 0 && hover <= 11))
        Sound(0);
    switch (hover) {
    case 0:
        return OpenMenu(kHudMenuCommand, x, y, view), 9;
    case 1:
        // Clicking a view button switches the view, so the hover moves to the other button, the
        // one HotSpotAt will report for the new view, without waiting for a mouse move.
        m_nHover = 2;
        SetMapView(1);
        return 7;
    case 2:
        m_nHover = 1;
        SetMapView(0);
        return 8;
    case 3:
        return OpenMenu(kHudMenuOptions, x, y, view), 10;
    case 4:
        Options().m_bFilterSwitch = Options().m_bFilterSwitch ? 0 : 1;
        return 11;
    case 5:
        Options().m_bClassSwitch = Options().m_bClassSwitch ? 0 : 1;
        return 12;
    case 6:
    case 7:
    case 8:
    case 9:
        // Hovers 6 to 9 return codes 1 to 4.
        return hover - 5;
    case 10:
        // The zoom buttons only swap the hover and return 5 or 6; the zoom value itself is left to
        // whoever reads the code.
        m_nHover = 11;
        return 5;
    case 11:
        m_nHover = 10;
        return 6;
    case 12:
    case 13:
    case 14:
        // Hovers 12 to 14 return codes 13 to 15.
        return hover + 1;
    default:
        m_bPressed = 0;
        return 0;
    }
}

int HUD::OnRightClick(int x, int y, uint32_t, CPopupMenuView* view)
{
    // Right-clicking a button opens its menu: hover 4 opens Filters and hover 5 Overlays, while a
    // left click on them only flips the switch. The message area opens its menu but returns 0.
    static const struct {
        int hover, slot, code;
    } kMenus[] = {{0, kHudMenuCommand, 9},
                  {3, kHudMenuOptions, 10},
                  {4, kHudMenuFilters, 11},
                  {5, kHudMenuOverlays, 12},
                  {15, kHudMenuMsgFilters, 0}};
    for (const auto& m : kMenus)
        if (m.hover == m_nHover) {
            m_bPressed = 1;
            Sound(0);
            OpenMenu(m.slot, x, y, view);
            return m.code;
        }
    m_bPressed = 0;
    return 0;
}

int HUD::OnMouseUp(int, int, uint32_t)
{
    m_bPressed = 0;
    return 0;
}

// ---- menus ----

int HUD::OpenMenu(int slot, int x, int y, CPopupMenuView* view)
{
    // Enabled states are refreshed just before showing, so they reflect the game at the moment of
    // opening.
    if (slot == kHudMenuCommand)
        RefreshCommandItems();
    else if (slot == kHudMenuOptions)
        RefreshOptionItems();
    CPopupMenu* menu = GetMenu(slot);
    // The slot is recorded even when it has no menu, so OnPopupChoice later finds none and returns
    // 0.
    m_nOpenMenu = slot;
    if (view)
        m_pView = view;
    if (menu && view && view->Open(menu, x, y))
        view->Render();
    return slot;
}

bool HUD::UnitActive(int section, int unit) const
{
    // Units above 31 are refused because the activation mask holds one bit per unit in 32 bits.
    if (!m_pEOC || section < 0 || section >= kSections || unit < 0 || unit > 31)
        return false;
    return (m_pEOC->m_aSections[section].uActivated & (1u << unit)) != 0;
}

std::string HUD::FacilityRefusal(int item) const
{
    // An empty string means the item may be used. Items 2 to 7 are facilities and are checked in
    // order: Zoranth, map view, a hazard object in the world, already placed, Command Post placed,
    // needed units active.
    if (item < 2 || item > 7)
        return {};
    const CIncidentWorld* world = m_pGame ? m_pGame->m_pIncidentWorld.get() : nullptr;
    if (!HoldsZoranth())
        return "Only the Zoranth sets up the ICS facilities.";
    if (MapView() == 1)
        return "The ICS facilities are set on the tactical map: switch back to it first.";
    // What opens them is an object in the incident world. A blast's debris lands on a cell only by chance, so an
    // event that tells of debris may have left none, and fire and a spill are no such objects until they leave
    // burnt ground or residue: the line says so rather than contradict the log.
    if (!world || world->Objects().Size() == 0)
        return "The ICS facilities open once the incident puts its first hazard object on the map: a gas or water "
               "leak, live wires, a device, debris, burnt ground or residue. None yet (a fire or a spill is not one; "
               "a blast may leave no debris).";
    const uint32_t placed = m_pEOC ? m_pEOC->m_uFacilityFlags : 0;
    // Item 2 is the Command Post, so facility flag bit 0 is what the later "Set the Command Post
    // first" check reads.
    const std::string name = g_aszFacilityNames[item - 2];
    if (placed & (1u << (item - 2)))
        return "The " + name + " is set up already.";
    if (item == 2)
        return {};
    if (!(placed & 0x1))
        return "Set the Command Post first.";
    // The units (section, unit) each facility needs active.
    static const std::vector<std::pair<int, int>> kNeeds[] = {
        {{3, 3}}, {{1, 1}}, {{3, 7}, {1, 10}}, {{3, 7}}, {{3, 7}, {0, 5}}};
    std::string missing;
    for (const auto& [section, unit] : kNeeds[item - 3]) {
        if (UnitActive(section, unit))
            continue;
        const char* unitName = m_pEOC ? m_pEOC->Unit(section, unit).szName : "";
        // A unit with an empty name is called "unit it needs".
        missing += (missing.empty() ? "" : " and the ") + std::string(*unitName ? unitName : "unit it needs");
    }
    return missing.empty() ? std::string() : "The " + name + " needs the " + missing + " active in the EOC.";
}

std::string HUD::CommandItemRefusal(int item) const
{
    if (item == 8 && !HoldsZoranth())
        return "Only the Zoranth ends the scenario.";
    if (item == 10 && (Mode() & kModeSingle))
        return "Roles are handed out in network games only.";
    return FacilityRefusal(item);
}

// Facility items are enabled exactly when FacilityRefusal has nothing to say, so the menu and the
// refusal text agree.
void HUD::RefreshCommandItems()
{
    CPopupMenu* menu = GetMenu(kHudMenuCommand);
    if (!menu)
        return;
    for (int i = 2; i <= 7; ++i)
        menu->SetEnabled(i, FacilityRefusal(i).empty());
    menu->SetEnabled(8, HoldsZoranth());
    menu->SetEnabled(10, !(Mode() & kModeSingle));
    // The waive-units mode enables items 3 to 7 whatever FacilityRefusal said, not just when units
    // are missing.
    if (Mode() & kModeWaiveUnits)
        for (int i = 3; i <= 7; ++i)
            menu->SetEnabled(i, true);
}

void HUD::RefreshOptionItems()
{
    CPopupMenu* menu = GetMenu(kHudMenuOptions);
    if (!menu)
        return;
    const uint32_t mode = Mode();
    // Option item 2 opens the save dialog and is offered only in single-player or hosting mode;
    // item 1 toggles the pause.
    menu->SetEnabled(2, (mode & (kModeSingle | kModeHosting)) != 0);
    menu->SetEnabled(1, HoldsZoranth() && !(mode & kModeSaving));
    const CIncidentWorld* world = m_pGame ? m_pGame->m_pIncidentWorld.get() : nullptr;
    const bool markFree = !world || world->CanSendMarker();
    // Item 0 picks a marker target; it needs the tactical map, a world ready for a marker, and
    // either unit 1 of section 3 active or the Zoranth role.
    menu->SetEnabled(0, MapView() != 1 && markFree && (UnitActive(3, 1) || HoldsZoranth()));
}

int HUD::OnPopupChoice(int value, EOC* eoc)
{
    // Falls back to the game's popup view when no menu was opened through this HUD with a view.
    if (!m_pView && m_pGame)
        m_pView = m_pGame->m_pPopupView.get();
    CPopupMenu* menu = GetMenu(m_nOpenMenu);
    // Another menu in the view (the EOC's player list while it picks a section chief) is the EOC's to act on.
    if (eoc && m_pView && m_pView->GetOpenMenu() && m_pView->GetOpenMenu() != menu)
        return 1;
    if (!menu)
        return 0;
    // Items are found by value rather than position; with duplicate values the last one wins.
    const CPopupMenuItem* item = nullptr;
    for (int i = 0; i < menu->GetCount(); ++i)
        if (menu->GetItem(i)->nValue == value)
            item = menu->GetItem(i);
    // Disabled items do nothing, so the refresh functions above are what gate the choices.
    if (!item || (item->dwFlags & POPUP_ITEM_DISABLED))
        return 0;
    CGame* game = m_pGame;
    switch (m_nOpenMenu) {
    case kHudMenuCommand:
        if (value == 0 || value == 1) {
            // A reminder due now is given first, so the plan it asks for opens for review at once (the half-hour
            // used to wait for the next two-second check, and the plan opened for viewing only until then).
            if (game && value == 0)
                game->CheckIAPReminders(game->GetTimeOfDay());
            if (game && value == 0 && game->m_pIAP)
                game->m_pIAP->Open(
                    (Mode() & (kModeIAPApproval | kModeIAPReview)) ? game->GetLocalRoleFlags() & kRoleMask : 0x40000);
            if (game && value == 1 && game->m_pEOC)
                game->m_pEOC->Open();
            // In single-player, opening the IAP or EOC pauses a running game.
            if (game && (Mode() & kModeSingle) && !(Mode() & kModePaused)) {
                game->SetPaused(true);
                // The EOC resumes a game it paused when it closes.
                if (value == 1 && game->m_pEOC)
                    game->m_pEOC->m_bPausedGame = true;
            }
            return 0;
        }
        // Starting a placement saves the overlay settings and shows mask 5 (bits 0 and 2), then
        // returns 5 to 10 for items 2 to 7; RestoreOverlays undoes this.
        if (value >= 2 && value <= 7) {
            m_nSavedOverlayMask = Options().m_nClassOptions;
            m_bSavedOverlaysOn = Options().m_bClassSwitch;
            m_bOverlaySaved = true;
            Options().m_nClassOptions = 5;
            Options().m_bClassSwitch = 1;
            if (CPopupMenu* overlays = GetMenu(kHudMenuOverlays)) {
                overlays->SetChecked(1, false);
                overlays->SetChecked(0, true);
            }
            return value + 3;
        }
        if (!game)
            return 0;
        if (value == 8) {
            game->PostGameSignal(kGmEndScenario);
        } else if (value == 9) {
            // Sets the reopened bit and marks the briefing as shown and not done.
            game->m_uMode |= kModeBriefingReopened;
            if (game->m_pBriefing) {
                game->m_pBriefing->m_bDone = false;
                game->m_pBriefing->m_bShown = true;
            }
        } else if (value == 10) {
            game->m_uMode |= kModeRolesReopened;
            if (game->m_pRole)
                game->m_pRole->Open(true);
        }
        return 0;
    case kHudMenuOptions:
        if (value == 0) {
            Sound(0);
            if (game)
                game->SetMouseCursor(kCursorTarget);
            // Code 11 tells the caller a target click follows, with the target cursor already set.
            return 11;
        }
        if (!game)
            return 0;
        if (value == 1)
            game->TogglePause();
        else if (value == 2)
            OpenSaveDialog();
        else if (value == 3) {
            game->m_uMode ^= kModeSound; // the game's sounds play only while the bit is set
            // Old behaviour: only the bit flipped, so looping fire, spill and squad sounds played on.
            game->EnableSoundObject((game->m_uMode & kModeSound) != 0);
        } else if (value == 4)
            ConfirmExit(game->m_pMessageBox.get());
        return 0;
    default:
        break;
    }
    // The check-mark menus.
    if (strcasecmp(item->szText, "OK") == 0) {
        if (m_pView)
            m_pView->SetShown(false);
        return 0;
    }
    // Values past 31 have no bit in the 32-bit masks and are ignored.
    if (value < 0 || value > 31)
        return 0;
    const int32_t bit = static_cast<int32_t>(1u << value);
    // The open slot picks the mask: filters, overlay classes, or the HUD's own message-filter
    // mask.
    int32_t* mask = m_nOpenMenu == kHudMenuFilters    ? &Options().m_nFilterOptions
                    : m_nOpenMenu == kHudMenuOverlays ? &Options().m_nClassOptions
                                                      : &m_nMsgFilterMask;
    *mask ^= bit;
    const bool on = (*mask & bit) != 0;
    for (int i = 0; i < menu->GetCount(); ++i)
        if (menu->GetItem(i)->nValue == value)
            menu->SetChecked(i, on);
    // Turning a bit on also turns the matching switch on; turning one off leaves the switch as it
    // was.
    if (on && m_nOpenMenu == kHudMenuFilters)
        Options().m_bFilterSwitch = 1;
    if (on && m_nOpenMenu == kHudMenuOverlays)
        Options().m_bClassSwitch = 1;
    if (m_nOpenMenu == kHudMenuMsgFilters && m_pGame)
        m_pGame->SetMessageFilters(m_nMsgFilterMask);
    // Re-rendered only while this menu is still the one shown, so the check mark updates in place.
    if (m_pView && m_pView->GetOpenMenu() == menu)
        m_pView->Render();
    return 0;
}

void HUD::RestoreOverlays()
{
    // Mended: with nothing saved (no placement was started) the overlays stay as the player set them.
    if (!m_bOverlaySaved)
        return;
    m_bOverlaySaved = false;
    Options().m_nClassOptions = m_nSavedOverlayMask;
    Options().m_bClassSwitch = m_bSavedOverlaysOn;
    if (CPopupMenu* overlays = GetMenu(kHudMenuOverlays)) {
        // Item 0 is checked if bit 0 or 2 is set and item 1 if bit 1 or 2 is, so a saved mask 3
        // checks both.
        overlays->SetChecked(0, (m_nSavedOverlayMask & 5) != 0);
        overlays->SetChecked(1, (m_nSavedOverlayMask & 6) != 0);
    }
}

// ---- drawing ----

void HUD::BlitRow(CSurface* target, int row, const char* failure)
{
    const CArtRow* art = Row(row);
    if (!art || !target)
        return;
    RECT src{0, 0, art->width, art->height};
    // A colour-keyed blit at the row's own position; a failure is logged with the given text and
    // not returned.
    const HRESULT hr = target->BltFast(art->x, art->y, art->pSurface.get(), &src, DDBLTFAST_SRCCOLORKEY);
    if (hr != DD_OK && m_pDisplay)
        m_pDisplay->GetErrorLog().LogError(hr, m_pDisplay->GetWindow(), failure);
}

// Order matters: the bar's base is drawn first, then the info panel, banner, message area and
// button faces, each over the last.
void HUD::Draw(CSurface* target)
{
    if (!target)
        return;
    static const char* kDrawFailed = "HUD Draw Failed";
    static const char* kFaceFailed = "HUD Draw Button State Failed";
    BlitRow(target, 0, kDrawFailed);
    // The info panel is repainted only when marked dirty, and otherwise blitted as it stands.
    if (m_bInfoDirty)
        DrawInfoPanel(m_pDisplay, -1);
    if (m_info.Ready()) {
        RECT src{0, 0, m_info.width, m_info.height};
        const HRESULT hr = target->BltFast(m_info.x, m_info.y, m_info.pSurface.get(), &src, DDBLTFAST_SRCCOLORKEY);
        if (hr != DD_OK && m_pDisplay)
            m_pDisplay->GetErrorLog().LogError(hr, m_pDisplay->GetWindow(), kDrawFailed);
    }

    // The banner.
    const uint32_t mode = Mode();
    if (m_banner.Ready() && (mode & (kModeSaving | kModePaused))) {
        // The clean copy is put back each frame before the text goes on, so earlier text never
        // builds up on the surface.
        m_banner.pSurface->BltFast(0, 0, m_banner.pClean.get(), nullptr, 0);
        platform::gdi::DeviceContext* dc = nullptr;
        if (m_banner.pSurface->GetDC(&dc) == DD_OK && dc) {
            dc->SelectFont(m_pBannerFont.get());
            dc->SetBkMode(platform::gdi::TRANSPARENT);
            dc->SetTextColor(RGB(150, 10, 10));
            dc->TextOut(15, 0, (mode & kModeSaving) ? "Scenario Saving" : "Scenario Paused", -1);
            m_banner.pSurface->ReleaseDC(dc);
        }
        RECT src{0, 0, m_banner.width, m_banner.height};
        target->BltFast(m_banner.x, m_banner.y, m_banner.pSurface.get(), &src, DDBLTFAST_SRCCOLORKEY);
    }

    DrawMessageArea(target);

    const bool area = MapView() == 1;
    // State faces follow kFaces: row 34 or 3 for the view button, 29 or 18 for zoom, 14 and 27 for
    // the filter and class switches.
    BlitRow(target, area ? 34 : 3, kFaceFailed);
    BlitRow(target, Options().m_nZoom != 0 ? 29 : 18, kFaceFailed);
    if (Options().m_bFilterSwitch)
        BlitRow(target, 14, kFaceFailed);
    if (Options().m_bClassSwitch)
        BlitRow(target, 27, kFaceFailed);

    // The Command button blinks while an IAP waits for this player.
    const uint32_t roles = RoleFlags();
    if (((mode & kModeIAPApproval) && (roles & kRoleCommand)) ||
        ((mode & kModeIAPReview) && (roles & kRolePlanningChief))) {
        const uint32_t now = platform::GetTickCount();
        // Unsigned subtraction still gives the right elapsed time when the tick count wraps past
        // its limit.
        if (now - m_uLastBlink > kBlinkMs) {
            m_bBlink = !m_bBlink;
            m_uLastBlink = now;
        }
        // Rows 7 and 9 are the Command button's hover and pressed faces, alternated to blink.
        BlitRow(target, m_bBlink ? 7 : 9, kFaceFailed);
    }

    if (m_nHover >= 0 && m_nHover <= 11) {
        // The filter and class buttons take their hover face from their switch state instead of
        // the table.
        int face = kFaces[m_nHover][2];
        if (m_nHover == 4)
            face = Options().m_bFilterSwitch ? 13 : 12;
        else if (m_nHover == 5)
            face = Options().m_bClassSwitch ? 26 : 25;
        if (face)
            BlitRow(target, face, kFaceFailed);
        if (m_bPressed && kFaces[m_nHover][3])
            BlitRow(target, kFaces[m_nHover][3], kFaceFailed);
    }
    // Rows 62 and 63 are drawn by zoom only while the tactical map is shown.
    if (!area)
        BlitRow(target, Options().m_nZoom == 0 ? 62 : 63, kFaceFailed);
}
