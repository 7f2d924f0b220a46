// Routing of keys, characters and mouse events to the live screen by the mode flags.
#include "game/app/Game.h"

#include "game/app/InputPlay.h"
#include "game/app/OrderCursor.h"
#include "game/screens/boxes/Boxes.h"
#include "game/screens/briefing/BriefingIF.h"
#include "game/screens/debrief/DeBriefIF.h"
#include "game/screens/eoc/EOC.h"
#include "game/screens/hud/HUD.h"
#include "game/screens/iap/IAP_PhaseIF.h"
#include "game/screens/lobby/MPlayIF.h"
#include "game/screens/role/RoleIF.h"
#include "platform/system/Clock.h"

namespace {

// Sponsor and maker splashes are not in this set; OnMouse adds them where a front-end click should
// also reach them.
constexpr uint32_t kFrontEndBits = kModeFrontEnd | kModeLobby | kModeRoleSelect | kModeBriefing | kModeDebrief |
                                   kModeTitle | kModeCredits | kModeBriefingReopened | kModeRolesReopened;
constexpr uint32_t kSplashBits = kModeTitle | kModeSponsorSplash | kModeMakerSplash;
// This caps the chat line: with 79 characters a new one is taken, and at 80 each further one plays
// sound 2 instead.
constexpr size_t kChatMax = 80;

// Casting to int16_t sign-extends each half, so lParam 0xFFFF0005 gives x = 5 and y = -1.
int LowX(int32_t lParam)
{
    return static_cast<int16_t>(lParam & 0xFFFF);
}

int HighY(int32_t lParam)
{
    return static_cast<int16_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF);
}

} // namespace

uint8_t CGame::OnMouse(uint32_t, uint32_t wParam, int32_t lParam, int kind)
{
    // A leaving player's clicks do nothing.
    if (m_bLeaving)
        return 1;
    const int x = LowX(lParam), y = HighY(lParam);
    const uint32_t buttons = wParam;
    if (m_uMode & (kFrontEndBits | kModeSponsorSplash | kModeMakerSplash)) {
        if (kind == 0) {
            // A move goes only to the first screen whose mode bit is set; the de-briefing receives
            // it only when the info box does not take it.
            if ((m_uMode & kModeLobby) && m_pLobby)
                m_pLobby->OnMouseMove(x, y, buttons);
            else if ((m_uMode & (kModeBriefing | kModeBriefingReopened)) && m_pBriefing)
                m_pBriefing->OnMouseMove(x, y, buttons);
            else if ((m_uMode & (kModeRoleSelect | kModeRolesReopened)) && m_pRole)
                m_pRole->OnMouseMove(x, y, buttons);
            else if ((m_uMode & kModeDebrief) && m_pDebrief && !(m_pInfoBox && m_pInfoBox->OnMouse(0, x, y, buttons)))
                m_pDebrief->OnMouseMove(x, y, buttons);
            return 1;
        }
        if (kind == 2) {
            if ((m_uMode & kModeDebrief) && m_pDebrief)
                m_pDebrief->OnMouseUp(x, y, buttons);
            return 1;
        }
        if (kind != 1)
            return 1;
        // The quick-start flag is consumed by any click, so it forces at most one start even when
        // the lobby itself reports no hit.
        const bool quickStart = m_bQuickStart;
        m_bQuickStart = false;
        // Cursor 2 is shown and the game paused while starting or joining; on failure the lobby
        // stays shown and cursor 1 comes back.
        if ((m_uMode & kModeLobby) && m_pLobby && (m_pLobby->OnClick(x, y, buttons) || quickStart)) {
            SetMouseCursor(2);
            SetPaused(true);
            if (!StartOrJoinGame()) {
                SetMouseCursor(1);
                return 1;
            }
            m_pLobby->Show(false);
            SetMouseCursor(1);
        }
        // The checks below run in turn on the same click, and each reads the mode as changed by
        // the ones before it.
        if ((m_uMode & kModeBriefing) && m_pBriefing && m_pBriefing->OnClick(x, y, buttons)) {
            // A single player starts straight from the briefing, while others move on to role
            // selection, which gets the agencies only once sprites are loaded.
            if (m_uMode & kModeSingle) {
                SetMouseCursor(2);
                StartScenario();
                SetMouseCursor(1);
            } else {
                m_uMode = (m_uMode & ~kModeBriefing) | kModeRoleSelect;
                if (m_pRole)
                    m_pRole->Open(true, m_pSprites ? &m_pSprites->GetAgencies() : nullptr);
            }
        }
        if ((m_uMode & kModeBriefingReopened) && m_pBriefing && m_pBriefing->OnClick(x, y, buttons))
            m_uMode &= ~kModeBriefingReopened;
        if ((m_uMode & kModeRoleSelect) && m_pRole && m_pRole->OnClick(x, y, buttons)) {
            SetMouseCursor(2);
            StartScenario();
            SetMouseCursor(1);
        }
        if ((m_uMode & kModeRolesReopened) && m_pRole && m_pRole->OnClick(x, y, buttons)) {
            m_uMode &= ~kModeRolesReopened;
            // The message panel drawn while the role screen's page was in force gets its own page again.
            if (m_pHUD)
                m_pHUD->DrawMessages();
        }
        // This is computed before the de-briefing check, so a click that switches the de-briefing
        // to credits neither advances a splash nor plays the sound on that same click.
        const bool splashOrCredits = (m_uMode & (kSplashBits | kModeCredits)) != 0;
        if (splashOrCredits) {
            AdvanceSplash();
            // Leaving a splash or the credits stamps m_uLobbyEntered with the current tick.
            m_uLobbyEntered = platform::GetTickCount();
        }
        // The info box gets the click first; when it takes it, the de-briefing never sees it.
        if (!(m_pInfoBox && m_pInfoBox->OnMouse(1, x, y, buttons)) && (m_uMode & kModeDebrief) && m_pDebrief &&
            m_pDebrief->OnClick(x, y, buttons)) {
            m_pDebrief->Activate(false);
            m_uMode = (m_uMode & ~kModeDebrief) | kModeCredits;
            m_uLobbyEntered = platform::GetTickCount();
        }
        if (splashOrCredits)
            PlaySound(0);
        return 1;
    }

    // In play: the message box (modal), the save dialog, then the input state machine.
    if (m_pMessageBox && m_pMessageBox->m_bShown) {
        // The message box is modal: only a click passes its buttons, moves pass 0, and a result of
        // 1 asks the loop to quit.
        int result = 0;
        m_pMessageBox->OnMouse(x, y, kind == 1 ? buttons : 0, result);
        if (result == 1)
            m_uMode |= kModeQuit;
        return 1;
    }
    // The save dialog sees moves and clicks only, never releases.
    if (m_pHUD && (kind == 0 || kind == 1) && m_pHUD->OnSaveDialogMouse(x, y, kind))
        return 1;
    RouteInputState(kind, x, y, buttons);
    return 1;
}

void CGame::RouteInputState(int kind, int x, int y, uint32_t buttons)
{
    // The lambda hands the event to the info box and reports whether the box took it.
    auto infoBoxTakes = [&] { return m_pInfoBox && m_pInfoBox->OnMouse(kind, x, y, buttons); };
    const int state = m_nInputState;
    // In state 0 the panel gets first claim and the tactical map only what the panel refuses; a
    // panel hit clears the HUD hover and redraws its info panel with -1.
    if (state == 0) {
        if (infoBoxTakes())
            return;
        if (OnPanelInput(kind, x, y, buttons)) {
            if (m_pHUD) {
                m_pHUD->m_nHoverControl = 0;
                m_pHUD->DrawInfoPanel(m_pDisplay.get(), -1);
            }
        } else {
            OnTacticalMapInput(kind, x, y, buttons);
        }
    } else if (state == 1) {
        // State 1 lasts while the tactical map keeps taking events; the first one it declines
        // drops back to state 0 with the arrow cursor.
        if (!infoBoxTakes() && !OnTacticalMapInput(kind, x, y, buttons)) {
            m_nInputState = 0;
            SetMouseCursor(kCursorArrow);
        }
    } else if (state == 2) {
        if (!infoBoxTakes() && !OnPanelInput(kind, x, y, buttons))
            m_nInputState = 0;
    } else if (state == 3) {
        // State 3 ends only when PickViewCentre reports true.
        if (PickViewCentre(kind, x, y, buttons))
            m_nInputState = 0;
    } else if (state == 4) {
        // State 4 is never left here: events the area map declines go to the panel.
        if (!infoBoxTakes() && !OnAreaMapInput(kind, x, y, buttons))
            OnPanelInput(kind, x, y, buttons);
    } else if (state >= 5 && state <= 10) {
        // The six placing states share one handler, which gets the state to tell them apart; any
        // state above 11 is ignored.
        OnPlacingFacility(state, kind, x, y, buttons);
    } else if (state == 11) {
        OnPlaceIncidentObject(kind, x, y, buttons);
    }
}

bool CGame::OnKeyDown(uint32_t code, int kind)
{
    (void)kind;
    // This is cleared on every key, so only the character that directly follows a zoom key can be
    // swallowed in OnChar.
    m_uMapKeyCharacter = 0;
    // While leaving, escape is the only key that acts, and it ends the leave at once.
    if (m_bLeaving) {
        if (code == kVkEscape)
            LeaveNow();
        return false;
    }
    // Escape with no HUD outside these four screens returns true without dispatch.
    if (!m_pHUD && code == kVkEscape && !(m_uMode & (kModeLobby | kModeBriefing | kModeRoleSelect | kModeDebrief)))
        return true;
    // While a save is being named the keys are the save dialog's (it takes their characters).
    if ((m_uMode & kModeSaving) && m_pHUD && m_pHUD->m_bSaveOpen)
        return false;
    if (m_uMode & kModeDebrief) {
        if (m_pDebrief)
            m_pDebrief->OnKey(code);
    } else if (m_uMode & kModeBriefingReopened) {
        if (m_pBriefing)
            m_pBriefing->OnKey(code);
    } else if (m_uMode & kModeRoleSelect) {
        if (m_pRole)
            m_pRole->OnKey(code);
        // Here, and for F4 on the briefing and F4, F6 and F7 in the lobby, the key synthesizes a
        // click at (0, 0) through OnMouse; the role screen's click carries buttons 1, the others
        // 0.
        if (code == kVkPseudoStart)
            OnMouse(0x201, 1, 0, 1);
    } else if (m_uMode & kModeRolesReopened) {
        if (m_pRole)
            m_pRole->OnKey(code);
    } else if (m_uMode & kModeBriefing) {
        if (m_pBriefing)
            m_pBriefing->OnKey(code);
        if (code == kVkF4)
            OnMouse(0x201, 0, 0, 1);
    } else if (m_uMode & kModeLobby) {
        if (m_pLobby)
            m_pLobby->OnKey(code);
        // The result of F7's preparation is stored so that the synthesized click below starts even
        // if the lobby's own hit test fails.
        if (code == kVkF7)
            m_bQuickStart = PrepareQuickStart();
        if (code == kVkF4 || code == kVkF6 || code == kVkF7)
            OnMouse(0x201, 0, 0, 1);
        // Escape with no scenario built closes the program from the lobby too.
        if (code == kVkEscape && !m_pHUD)
            return true;
    } else if (code == kVkReturn && (m_uMode & (kSplashBits | kModeCredits))) {
        AdvanceSplash();
        m_uLobbyEntered = platform::GetTickCount();
    } else if (code == kVkPause) {
        // The single player holds every role.
        if ((GetLocalRoleFlags() & kRoleCommand) || (m_uMode & kModeSingle))
            TogglePause();
        PlaySound(0);
    } else if (m_pMap && m_pSquadGame && OnPlayKey(code)) {
        // Keys of play: escape chain, map scrolling and zoom. A zoom key's character, which the window sends
        // next, is not typed into the chat line.
        m_uMapKeyCharacter = code == kVkAdd ? '+' : code == kVkSubtract ? '-' : 0;
    } else if (m_pHUD && !(m_uMode & (kSplashBits | kModeCredits)) && code != kVkEscape && code != kVkPrior &&
               code != kVkNext && code != kVkEnd && code != kVkHome) {
        RouteKey(code);
    } else if (code == kVkEscape) {
        // Each escape closes only the first open thing in this order: info box, message box, EOC,
        // IAP; it then cancels a picking or placing state, and otherwise asks to confirm the exit.
        if (m_pInfoBox && m_pInfoBox->m_bShown)
            m_pInfoBox->m_bShown = false;
        else if (m_pMessageBox && m_pMessageBox->m_bShown)
            m_pMessageBox->m_bShown = false;
        else if (m_pEOC && m_pEOC->m_bShown)
            m_pEOC->Close();
        else if (m_pIAP && m_pIAP->m_bShown)
            m_pIAP->Close();
        else if (m_nInputState == 3 || m_nInputState == 11 || (m_nInputState >= 5 && m_nInputState <= 10)) {
            m_nInputState = 0;
            m_nHudSubState = 0;
            SetMouseCursor(1);
        } else
            ConfirmExit(m_pMessageBox.get());
        PlaySound(0);
    } else if (code == kVkPrior || code == kVkNext || code == kVkEnd || code == kVkHome) {
        // The table is indexed by the distance from kVkPrior, which takes Prior, Next, End and
        // Home as consecutive codes in that order; Prior scrolls with kind 2 and Home with kind 4.
        const int kinds[] = {2, 3, 5, 4};
        ScrollMessageLog(kinds[code - kVkPrior]);
    }
    return false;
}

void CGame::RouteKey(uint32_t code)
{
    // A key travels as event kind 3 with its code in x; states other than 0, 1 and 2 receive no
    // keys.
    const int x = static_cast<int>(code);
    if (m_nInputState == 0) {
        if (!OnPanelInput(3, x, 0, 0))
            OnTacticalMapInput(3, x, 0, 0);
    } else if (m_nInputState == 2) {
        if (!OnPanelInput(3, x, 0, 0))
            m_nInputState = 0;
    } else if (m_nInputState == 1) {
        if (!OnTacticalMapInput(3, x, 0, 0)) {
            m_nInputState = 0;
            SetMouseCursor(kCursorArrow);
        }
    }
}

void CGame::OnChar(uint32_t character)
{
    const uint32_t mapKey = m_uMapKeyCharacter;
    m_uMapKeyCharacter = 0;
    if (m_bLeaving)
        return;
    // The character is swallowed only if it matches the zoom key's character; any other one is
    // typed normally.
    if (mapKey != 0 && character == mapKey)
        return;
    // The screen shown takes them, in the order the screens are drawn: a screen reopened in play among them, so
    // nothing typed there reaches the chat line of the HUD it hides.
    if (m_uMode & kModeDebrief) {
        if (m_pDebrief)
            m_pDebrief->OnChar(character);
    } else if (m_uMode & (kModeRoleSelect | kModeRolesReopened)) {
        if (m_pRole)
            m_pRole->OnChar(character);
    } else if (m_uMode & (kModeBriefing | kModeBriefingReopened)) {
        // The briefing takes no characters.
    } else if (m_uMode & kModeLobby) {
        if (m_pLobby)
            m_pLobby->OnChar(character);
    } else if (m_uMode & kModeSaving) {
        if (m_pHUD)
            m_pHUD->OnSaveDialogChar(character);
    } else if (!(m_uMode & kModeFrontEnd)) {
        OnChatKey(character);
    }
}

void CGame::OnChatKey(uint32_t character)
{
    if (!m_pHUD)
        return;
    std::string& chat = m_pHUD->m_strChat;
    switch (character) {
    // Backspace removes the last character, or plays sound 2 when the line is already empty.
    case 8:
        if (chat.empty())
            PlaySound(2);
        else
            chat.pop_back();
        break;
    case 9:
    // Tab and escape characters are dropped without a sound.
    case 27:
        break;
    case 13:
        // Enter sends the line, even an empty one, and then clears it.
        SendChatLine(chat);
        chat.clear();
        PlaySound(0);
        break;
    default:
        // Only codes 32 to 255 are typed; each is stored as one byte.
        if (character < 32 || character > 255)
            break;
        if (chat.size() < kChatMax)
            chat.push_back(static_cast<char>(character));
        else
            PlaySound(2);
        break;
    }
    // The entry is redrawn after every character, including dropped ones.
    m_pHUD->DrawChatEntry();
}
