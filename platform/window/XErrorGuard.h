// X protocol errors of the game's window: one about a window that is already gone is logged and the game goes on;
// every other error keeps the handling it had.
#pragma once

namespace platform {

// Whether an X error with this error code is logged and passed over. A window manager destroys its frames when it
// likes (a window withdrawn, the manager restarted), and the windowing library may still ask about a frame it has
// just seen: the server answers BadWindow. That is no reason to end the game.
bool IsXErrorPassedOver(int errorCode);

// While it lives, X errors go first to the game's handler, which passes the rest on to the handler installed before.
// Make it once the windowing library has started its X video: that start installs the library's own handler.
class XErrorGuard {
public:
    XErrorGuard();
    // Puts the handler before back, unless another has been installed meanwhile.
    ~XErrorGuard();
    XErrorGuard(const XErrorGuard&) = delete;
    XErrorGuard& operator=(const XErrorGuard&) = delete;

private:
    bool m_bInstalled = false; // false when the game's handler was in place already
};

// The X errors passed over since the program started.
long PassedOverXErrors();

} // namespace platform
