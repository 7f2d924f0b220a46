// The HUD's save dialog: listing the saved games, picking or typing a name, and saving through the game.
#include "game/screens/hud/HUD.h"

#include "core/display/CDisplay.h"
#include "core/util/FileNames.h"
#include "game/app/Game.h"
#include "game/app/GameMessages.h"
#include "game/app/SavedGame.h"
#include "game/screens/lobby/MPlayIF.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/system/CodePage.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace gdi = platform::gdi;

constexpr size_t kMaxTypedName = 48; // characters a typed name may hold

bool Refused(uint32_t c)
{
    return c == '"' || c == '*' || c == '.' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' || c == '\\';
}

// A character a typed name may hold: printable, and one the game's text and the system's names both have (the five
// bytes the code page leaves undefined are not).
bool Typeable(uint32_t c)
{
    if (c < 32 || c == 127 || c > 255 || Refused(c))
        return false;
    return c < 0x80 || c >= 0xA0 || platform::CodePointOf1252(static_cast<unsigned char>(c)) != c;
}

} // namespace

void HUD::OpenSaveDialog()
{
    if (m_pGame) {
        m_pGame->SetPaused(true);
        m_pGame->m_uMode |= kModeSaving;
        m_pGame->PostGameSignal(kGmSaveBegin);
    }
    ListSavedGames();
    m_bSaveOpen = 1;
    m_nSaveHighlight = 0;
    // The save last made, found by its name: the list is sorted, so a name saved since may have moved it.
    m_nSaveSelected = 0;
    for (int i = 0; i < m_nSaveCount; ++i)
        if (!m_strSaveRemembered.empty() && platform::SameFileName(m_aSaveNames[i], m_strSaveRemembered))
            m_nSaveSelected = i;
    RedrawSaveParts();
}

void HUD::ListSavedGames()
{
    for (std::string& name : m_aSaveNames)
        name.clear();
    m_nSaveCount = 0;
    m_nSaveSelected = 0;
    const std::string base = m_strBase.empty() ? "." : m_strBase;
    std::error_code ec;
    fs::create_directories(fs::path(base) / "Saves", ec); // a failure leaves the list empty
    // The saves as the lobby lists them: a file, or a folder that holds no save, is none.
    for (const std::string& name : MPlayIF::ListSavedGames(base)) {
        if (m_nSaveCount >= kTypingSlot)
            break;
        m_aSaveNames[m_nSaveCount++] = name;
    }
}

bool HUD::SaveChosen()
{
    // The name the field shows is the one saved: a name typed and left for a listed one by the arrows stays unsaved.
    if (m_nSaveSelected == kTypingSlot) {
        std::string& typed = m_aSaveNames[kTypingSlot];
        // Spaces around a typed name are no part of it: "Noon " would be a second save beside "Noon".
        const size_t first = typed.find_first_not_of(kBlankCharacters);
        if (first == std::string::npos && !typed.empty()) {
            Sound(2);
            if (m_pGame) {
                const std::string name = platform::FileNameOfText(typed);
                m_pGame->RefuseSave(name, SaveNameProblem(name));
            }
            return false;
        }
        typed = first == std::string::npos ? std::string()
                                           : typed.substr(first, typed.find_last_not_of(kBlankCharacters) - first + 1);
        CommitTypedName();
    }
    if (m_aSaveNames[m_nSaveSelected].empty()) {
        Sound(2);
        return false;
    }
    SaveSelected();
    return true;
}

void HUD::CommitTypedName()
{
    const std::string& typed = m_aSaveNames[kTypingSlot];
    if (typed.empty())
        return;
    // The typed name is the game's text; the list holds the names of the folders.
    const std::string name = platform::FileNameOfText(typed);
    // A name already listed, in any letter case, is selected rather than listed twice.
    for (int i = 0; i < m_nSaveCount; ++i)
        if (platform::SameFileName(m_aSaveNames[i], name)) {
            m_nSaveSelected = i;
            return;
        }
    if (m_nSaveCount >= kTypingSlot)
        return; // a full list saves the typed name without listing it
    m_aSaveNames[m_nSaveCount] = name;
    m_nSaveSelected = m_nSaveCount;
    ++m_nSaveCount;
}

void HUD::SaveSelected()
{
    const std::string& slot = m_aSaveNames[m_nSaveSelected];
    const std::string name = m_nSaveSelected == kTypingSlot ? platform::FileNameOfText(slot) : slot;
    // Only a save that went through is the one to offer again; a failed one has told why.
    if (m_pGame && m_pGame->SaveGame(name)) {
        m_strSaveRemembered = name;
        m_pGame->AddMessage("The game was saved as \"" + platform::ShownFileName(name) + "\".", -1, kMsgEvent, 0,
                            kSenderSystem);
    }
    CloseSaveDialog();
}

void HUD::CloseSaveDialog()
{
    m_bSaveOpen = 0;
    Sound(0);
    if (m_pGame) {
        m_pGame->m_uMode &= ~kModeSaving;
        m_pGame->PostGameSignal(kGmSaveEnd);
        m_pGame->SetPaused(false);
    }
    RedrawSaveParts();
}

bool HUD::HitSavePart(int part, int x, int y) const
{
    const CHudPart& p = m_aSaveParts[part];
    return (p.width > 0 || p.height > 0) && x >= p.x && x <= p.x + p.width && y >= p.y && y <= p.y + p.height;
}

bool HUD::OnSaveDialogMouse(int x, int y, int kind)
{
    if (!m_bSaveOpen)
        return false;
    const bool click = kind == 1;
    auto hover = [&](int highlight) {
        if (highlight != m_nSaveHighlight)
            Sound(1, 0.4f);
        m_nSaveHighlight = highlight;
    };
    if (HitSavePart(kSaveButton, x, y)) {
        if (!click)
            hover(4);
        else if (SaveChosen())
            return true;
    } else if (HitSavePart(kSaveCancel, x, y)) {
        if (!click) {
            hover(5);
        } else {
            m_nSaveHighlight = 5;
            CloseSaveDialog();
            return true;
        }
    } else if (HitSavePart(kSavePrev, x, y)) {
        if (!click) {
            hover(2);
        } else {
            m_nSaveHighlight = 2;
            Sound(0);
            // From the typed name (or the first name) back to the last listed one.
            if (m_nSaveSelected == kTypingSlot || --m_nSaveSelected < 0)
                m_nSaveSelected = m_nSaveCount > 0 ? m_nSaveCount - 1 : 0;
        }
    } else if (HitSavePart(kSaveNext, x, y)) {
        if (!click) {
            hover(3);
        } else {
            m_nSaveHighlight = 3;
            Sound(0);
            if (m_nSaveSelected == kTypingSlot || ++m_nSaveSelected >= m_nSaveCount)
                m_nSaveSelected = 0;
        }
    } else if (HitSavePart(kSaveName, x, y)) {
        if (!click) {
            hover(1);
        } else {
            m_nSaveHighlight = 1;
            m_nSaveSelected = kTypingSlot;
            m_aSaveNames[kTypingSlot].clear();
            Sound(0);
        }
    } else if (HitSavePart(kSavePanel, x, y)) {
        m_nSaveHighlight = 0;
    }
    RedrawSaveParts();
    return true;
}

bool HUD::OnSaveDialogChar(uint32_t c)
{
    if (!m_bSaveOpen)
        return true;
    std::string& typed = m_aSaveNames[kTypingSlot];
    // Typing starts a new name in the field at once, whatever name was picked.
    const bool editing = c == 8 || Typeable(c);
    if (editing && m_nSaveSelected != kTypingSlot) {
        m_nSaveSelected = kTypingSlot;
        m_nSaveHighlight = 1;
        typed.clear();
    }
    switch (c) {
    case 8:
        if (typed.empty())
            Sound(2);
        else
            typed.pop_back();
        break;
    case 9:
        return true;
    case 13:
        if (SaveChosen())
            return true;
        break;
    case 27:
        m_nSaveHighlight = 5;
        CloseSaveDialog();
        return true;
    default:
        // Mended: control characters would not make a folder name. A letter past ASCII becomes its UTF-8 form in
        // the folder's name, so other programs show it as typed.
        if (!Typeable(c) || typed.size() >= kMaxTypedName)
            Sound(2);
        else
            typed.push_back(static_cast<char>(c));
        break;
    }
    RedrawSaveParts();
    return true;
}

void HUD::RedrawSaveParts()
{
    auto restore = [](CHudPart& p) {
        if (p.Ready())
            p.pSurface->BltFast(0, 0, p.pClean.get(), nullptr, 0);
    };
    CHudPart& field = m_aSaveParts[kSaveName];
    restore(field);
    gdi::DeviceContext* dc = nullptr;
    if (field.Ready() && field.pSurface->GetDC(&dc) == DD_OK && dc) {
        dc->SelectFont(m_pBoldFont.get());
        dc->SetBkMode(gdi::TRANSPARENT);
        dc->SetTextColor(RGB(230, 230, 230));
        RECT rect{10, 0, field.width, field.height};
        const int selected = std::clamp(m_nSaveSelected, 0, kSaveSlots - 1);
        const std::string& slot = m_aSaveNames[selected];
        const std::string name = selected == kTypingSlot ? slot : platform::ShownFileName(slot);
        dc->DrawText(name.c_str(), -1, &rect, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
        field.pSurface->ReleaseDC(dc);
    }
    for (int part : {kSaveButton, kSaveCancel}) {
        CHudPart& button = m_aSaveParts[part];
        restore(button);
        dc = nullptr;
        if (!button.Ready() || button.pSurface->GetDC(&dc) != DD_OK || !dc)
            continue;
        dc->SelectFont(m_pBannerFont.get());
        dc->SetBkMode(gdi::TRANSPARENT);
        const bool lit = m_nSaveHighlight == (part == kSaveButton ? 4 : 5);
        dc->SetTextColor(lit ? RGB(230, 230, 230) : RGB(200, 200, 200));
        RECT rect{0, 0, button.width, button.height};
        dc->DrawText(part == kSaveButton ? "Save" : "Cancel", -1, &rect,
                     gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
        button.pSurface->ReleaseDC(dc);
    }
}

void HUD::DrawSaveDialog(CSurface* target)
{
    if (!m_bSaveOpen || !target)
        return;
    for (int part : {kSavePanel, kSaveName, kSaveButton, kSaveCancel}) {
        CHudPart& p = m_aSaveParts[part];
        if (!p.Ready())
            continue;
        RECT src{0, 0, p.width, p.height};
        target->BltFast(p.x, p.y, p.pSurface.get(), &src, DDBLTFAST_SRCCOLORKEY);
    }
    const struct {
        int part, row, hoverRow, highlight;
    } kArrows[] = {{kSavePrev, 51, 52, 2}, {kSaveNext, 54, 55, 3}};
    for (const auto& a : kArrows) {
        const CArtRow* art = Row(m_nSaveHighlight == a.highlight ? a.hoverRow : a.row);
        if (!art)
            continue;
        RECT src{0, 0, art->width, art->height};
        const CHudPart& p = m_aSaveParts[a.part];
        target->BltFast(p.x, p.y, art->pSurface.get(), &src, DDBLTFAST_SRCCOLORKEY);
    }
}
