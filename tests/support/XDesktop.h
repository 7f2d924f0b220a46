// A private X desktop for tests of the game's real window: Xvfb on a free display with the openbox window manager,
// input through xdotool, the screen read back, another client's windows and drawing over the game's, and the
// window withdrawn, shown again and reframed by a restarted manager.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace xdesktop {

// The programs the desktop needs that are not on the PATH (none when the list is empty).
std::vector<std::string> MissingPrograms();

// Keeps the loaded GL drivers ("*_dri.so") loaded to the end of the process: their allocations outlive their
// unloading at exit, where the leak checker could no longer tell whose they are.
void KeepGlDriversLoaded();

// A rectangle of the screen.
struct CArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class CDesktop {
public:
    CDesktop() = default;
    // Ends the window manager and the server.
    ~CDesktop();
    CDesktop(const CDesktop&) = delete;
    CDesktop& operator=(const CDesktop&) = delete;

    // Starts Xvfb on a free display (width x height, 24 bits) and openbox on it, and waits until openbox manages
    // the screen (20 s at most). False with the reason.
    bool Start(int width, int height, std::string* error);
    // ":N", for DISPLAY.
    const std::string& DisplayName() const { return m_strName; }

    // Runs xdotool with the arguments on this display; true when it ends with 0 within 10 s.
    bool Xdotool(const std::vector<std::string>& args) const;

    // The X window of an SDL window (0 when it is not an X11 window).
    static unsigned long XWindowOf(SDL_Window* window);
    // Where the window's client area lies on the screen; false unless the window is viewable.
    bool ClientArea(SDL_Window* window, CArea* area) const;
    // What the screen shows of the window's client area, as 5-6-5 pixels row by row (the top bits of each
    // colour). The window's own X connection is synced first, so everything its owner sent has been drawn. Empty
    // when the area is not viewable or not wholly on the screen.
    std::vector<uint16_t> GrabClient(SDL_Window* window) const;

    // The window's parent (the window manager's frame, or the root), 0 when it cannot be asked.
    unsigned long ParentOf(SDL_Window* window) const;
    unsigned long Root() const;
    // Whether the window and all its ancestors are mapped.
    bool Viewable(SDL_Window* window) const;
    // Withdraws the window, or asks for it to be shown again, as another client (xdotool's windowunmap and
    // windowmap) does; the request is sent, not awaited.
    void Withdraw(SDL_Window* window) const;
    void Reshow(SDL_Window* window) const;
    // How many times the window manager has put the window into a new frame since the last call (counted from the
    // first call on).
    int NewFrames(SDL_Window* window);
    // Has the window manager restart in place (`openbox --restart`): it lets every window go, destroys their
    // frames, starts again and frames them anew. True when the request was sent; the restart goes on after.
    bool RestartWindowManager() const;

    // Another client's window over the area, mapped and drawn; 0 when it could not be made.
    unsigned long Cover(const CArea& area) const;
    // Destroys that window: what lay under it is exposed.
    void Uncover(unsigned long cover) const;
    // Another client draws a filled rectangle straight onto the window: no event tells its owner.
    void DrawOver(SDL_Window* window, const CArea& rect) const;

private:
    bool WaitForWindowManager(std::string* error);

    pid_t m_server = -1;
    pid_t m_manager = -1;
    std::string m_strName;
    void* m_pDisplay = nullptr;   // the test's own connection (Display*)
    unsigned long m_uWatched = 0; // the window whose framing is counted
    int m_nWidth = 0;
    int m_nHeight = 0;
};

} // namespace xdesktop
