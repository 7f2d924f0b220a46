// SDL2 message boxes, with a stderr fallback whenever no window system is there.
#include "platform/display/SdlMessageBox.h"

#include "platform/system/CodePage.h"

#include <SDL.h>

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

void SdlMessageBoxBackend::Show(const MessageRecord& message)
{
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
