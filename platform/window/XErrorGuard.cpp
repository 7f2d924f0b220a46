// The game's X error handler: BadWindow is logged and passed over, anything else goes to the handler before it.
#include "platform/window/XErrorGuard.h"

#include "platform/system/MessageBox.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace platform {
namespace {

std::atomic<XErrorHandler> g_previous{nullptr};
std::atomic<long> g_passedOver{0};

// "BadWindow (invalid Window parameter) in X_TranslateCoords about 0x2024ca", as Xlib names them.
std::string Describe(Display* display, const XErrorEvent& error)
{
    char text[160] = "";
    XGetErrorText(display, error.error_code, text, sizeof text);
    const std::string number = std::to_string(error.request_code);
    char request[80] = "";
    XGetErrorDatabaseText(display, "XRequest", number.c_str(), "", request, sizeof request);
    char resource[24];
    std::snprintf(resource, sizeof resource, "0x%lx", error.resourceid);
    return std::string(text) + " in " + (request[0] ? std::string(request) : "request " + number) + " about " +
           resource;
}

// Xlib calls it with the display unlocked; it makes no request on it.
int OnXError(Display* display, XErrorEvent* error)
{
    if (IsXErrorPassedOver(error->error_code)) {
        ++g_passedOver;
        DebugOutput("X error passed over, the window is already gone: " + Describe(display, *error));
        return 0;
    }
    const XErrorHandler previous = g_previous.load();
    return previous ? previous(display, error) : 0;
}

} // namespace

bool IsXErrorPassedOver(int errorCode)
{
    return errorCode == BadWindow;
}

XErrorGuard::XErrorGuard()
{
    const XErrorHandler before = XSetErrorHandler(OnXError);
    if (before == OnXError)
        return;
    g_previous = before;
    m_bInstalled = true;
}

XErrorGuard::~XErrorGuard()
{
    if (!m_bInstalled)
        return;
    const XErrorHandler current = XSetErrorHandler(g_previous.load());
    if (current != OnXError)
        XSetErrorHandler(current);
}

long PassedOverXErrors()
{
    return g_passedOver.load();
}

} // namespace platform
