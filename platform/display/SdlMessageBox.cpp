// Message boxes on the window system: the program's own X box, else SDL2's, with a stderr fallback whenever no
// window system is there.
#include "platform/display/SdlMessageBox.h"

#include "platform/display/XMessageBox.h"
#include "platform/system/CodePage.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

bool SdlMessageBoxBackend::HasWindowSystem()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return false;
    const char* current = SDL_GetCurrentVideoDriver();
    if (current && (std::strcmp(current, "offscreen") == 0 || std::strcmp(current, "dummy") == 0))
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

namespace {

// The parent's X window, 0 when there is none or it is not on X.
unsigned long XWindowOf(SDL_Window* window)
{
    if (!window)
        return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

} // namespace

void SdlMessageBoxBackend::Show(const MessageRecord& message)
{
    // SDL's box waits in a loop of its own, where the program's network and a stop signal go unserved; and it is
    // as wide as its longest line. The program's own box serves both and wraps its text to the screen.
    const char* x11 = std::getenv("DISPLAY");
    if (HasWindowSystem() && x11 && *x11 && ShowXMessageBox(message, XWindowOf(m_pParent)))
        return;
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if (message.icon == MessageIcon::Error)
        flags = SDL_MESSAGEBOX_ERROR;
    else if (message.icon == MessageIcon::Warning)
        flags = SDL_MESSAGEBOX_WARNING;
    // The game's texts are Windows-1252; SDL and the terminal take UTF-8.
    const std::string title = Utf8From1252(message.title), text = Utf8From1252(message.text);
    if (HasWindowSystem() && SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), m_pParent) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

} // namespace platform
