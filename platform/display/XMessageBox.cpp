// The X message box: its own connection, a core font, the text wrapped to the screen, and a loop that serves the
// program between X events.
#include "platform/display/XMessageBox.h"

#include "platform/display/MessageBoxLayout.h"
#include "platform/system/CodePage.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Between looks at the box the program's work is served at least this often (milliseconds).
constexpr int kServeEveryMs = 10;
// All sizes are in pixels. The padding surrounds the text and the button, and the margin keeps the
// box away from the screen's top and bottom edges.
constexpr int kPadding = 16;
constexpr int kScreenMargin = 24;
constexpr int kButtonWidth = 88;
// The fonts are tried in order and the first that loads is used. The iso10646 fonts index glyphs
// by the two bytes of a code point, while the iso8859-1 ones cover only the first 256, so Chars
// turns anything beyond their range into '?'.
constexpr const char* kFonts[] = {"-*-helvetica-medium-r-normal--*-120-*-*-*-*-iso10646-1",
                                  "-*-*-medium-r-normal--*-120-*-*-*-*-iso10646-1",
                                  "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1",
                                  "-*-helvetica-medium-r-normal--*-120-*-*-*-*-iso8859-1", "fixed"};

// All state of one open box. Lay fills the text and geometry, MakeWindow the X resources, and Draw
// and Handle read both, so Lay must run before MakeWindow.
struct CBox {
    Display* display = nullptr;
    XFontStruct* font = nullptr;
    Window window = 0;
    GC gc = nullptr;
    unsigned long face = 0, shade = 0, ink = 0;
    std::vector<std::string> lines;
    int lineHeight = 0;
    int width = 0, height = 0;
    int buttonX = 0, buttonY = 0, buttonHeight = 0;
    bool pressed = false;
};

// UTF-8 as the font's two-byte characters; a character the font lacks becomes '?'.
std::vector<XChar2b> Chars(const XFontStruct* font, const std::string& text)
{
    std::vector<XChar2b> out;
    for (size_t at = 0; at < text.size();) {
        char32_t cp = 0;
        // A byte that starts no valid UTF-8 sequence is skipped on its own and shown as '?'.
        if (!NextUtf8(text, at, cp)) {
            ++at;
            cp = '?';
        }
        // The code point is split into the font's two index bytes and checked against the font's
        // ranges. Example: U+00E9 gives 0x00/0xE9; U+20AC gives 0x20/0xAC, which a font whose
        // max_byte1 is 0 cannot show, so it becomes '?'.
        const unsigned high = cp >> 8, low = cp & 0xFF;
        if (cp > 0xFFFF || high < font->min_byte1 || high > font->max_byte1 || low < font->min_char_or_byte2 ||
            low > font->max_char_or_byte2)
            out.push_back(XChar2b{0, '?'});
        else
            out.push_back(XChar2b{static_cast<unsigned char>(high), static_cast<unsigned char>(low)});
    }
    return out;
}

// Measures through the same conversion as DrawText, so the wrapping agrees with what is drawn.
int Width(const XFontStruct* font, const std::string& text)
{
    std::vector<XChar2b> chars = Chars(font, text);
    return chars.empty() ? 0
                         : XTextWidth16(const_cast<XFontStruct*>(font), chars.data(), static_cast<int>(chars.size()));
}

void DrawText(CBox& box, int x, int baseline, const std::string& text)
{
    std::vector<XChar2b> chars = Chars(box.font, text);
    if (!chars.empty())
        XDrawString16(box.display, box.window, box.gc, x, baseline, chars.data(), static_cast<int>(chars.size()));
}

// Allocates a grey in the default colormap. When the allocation fails, for example on a full
// colormap, the given fallback pixel is used.
unsigned long Colour(Display* display, unsigned short grey, unsigned long fallback)
{
    XColor colour{};
    colour.red = colour.green = colour.blue = grey;
    colour.flags = DoRed | DoGreen | DoBlue;
    return XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour) ? colour.pixel : fallback;
}

// The text is first wrapped to a width derived from the screen's width, then FitBoxLines cuts the
// lines to the height left over. Example: screen 768, font 13 high: lineHeight 15, buttonHeight
// 25, textHeight 768−48−48−25 = 647, giving at most 43 lines.
void Lay(CBox& box, const std::string& text)
{
    Display* d = box.display;
    const int screenWidth = DisplayWidth(d, DefaultScreen(d));
    const int textWidth = BoxTextWidth(screenWidth);
    box.lines = WrapBoxText(text, textWidth, [&box](const std::string& s) { return Width(box.font, s); });
    box.lineHeight = box.font->ascent + box.font->descent + 2;
    box.buttonHeight = box.lineHeight + 10;
    const int screenHeight = DisplayHeight(d, DefaultScreen(d));
    const int textHeight = screenHeight - 2 * kScreenMargin - 3 * kPadding - box.buttonHeight;
    // The max with 1 keeps at least one line on a screen too small for any.
    box.lines = FitBoxLines(std::move(box.lines), static_cast<size_t>(std::max(1, textHeight / box.lineHeight)));
    int widest = 0;
    for (const std::string& line : box.lines)
        widest = std::max(widest, Width(box.font, line));
    // At least wide enough for the button, and never wider than the screen.
    box.width = std::min(std::max(widest, kButtonWidth) + 2 * kPadding, screenWidth);
    // The button sits one padding below the last line of text.
    box.buttonY = kPadding + static_cast<int>(box.lines.size()) * box.lineHeight + kPadding;
    box.height = box.buttonY + box.buttonHeight + kPadding;
    box.buttonX = (box.width - kButtonWidth) / 2;
}

// Over the middle of the parent when there is one, else of the screen, and wholly on the screen.
void Place(CBox& box, Window parent, int& x, int& y)
{
    Display* d = box.display;
    const int screen = DefaultScreen(d);
    const int screenWidth = DisplayWidth(d, screen), screenHeight = DisplayHeight(d, screen);
    int cx = screenWidth / 2, cy = screenHeight / 2;
    XWindowAttributes attributes{};
    Window child = 0;
    int px = 0, py = 0;
    // Both calls must succeed. The translation gives the parent's top-left corner in root
    // coordinates, from which its centre is taken.
    if (parent && XGetWindowAttributes(d, parent, &attributes) &&
        XTranslateCoordinates(d, parent, RootWindow(d, screen), 0, 0, &px, &py, &child)) {
        cx = px + attributes.width / 2;
        cy = py + attributes.height / 2;
    }
    // The upper bounds are never below the lower ones, so std::clamp stays valid even when the box
    // is larger than the screen; it is then pinned to x 0 and to the top margin.
    x = std::clamp(cx - box.width / 2, 0, std::max(0, screenWidth - box.width));
    y = std::clamp(cy - box.height / 2, kScreenMargin, std::max(kScreenMargin, screenHeight - box.height));
}

// _NET_WM_NAME carries the UTF-8 title. WM_NAME gets a Latin-1 copy in which code points above
// 0xFF and bad bytes become '?'.
void SetTitle(CBox& box, const std::string& title)
{
    Display* d = box.display;
    XChangeProperty(d, box.window, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    std::string latin;
    for (size_t at = 0; at < title.size();) {
        char32_t cp = 0;
        if (!NextUtf8(title, at, cp)) {
            ++at;
            cp = '?';
        }
        latin += cp < 0x100 ? static_cast<char>(cp) : '?';
    }
    XStoreName(d, box.window, latin.c_str());
}

// Each call repaints the whole box, so one function serves exposure and every button-state change.
// The button is filled with the darker grey while it is held.
void Draw(CBox& box)
{
    Display* d = box.display;
    XSetForeground(d, box.gc, box.face);
    XFillRectangle(d, box.window, box.gc, 0, 0, box.width, box.height);
    XSetForeground(d, box.gc, box.ink);
    for (size_t i = 0; i < box.lines.size(); ++i)
        DrawText(box, kPadding, kPadding + static_cast<int>(i) * box.lineHeight + box.font->ascent, box.lines[i]);
    XSetForeground(d, box.gc, box.pressed ? box.shade : box.face);
    XFillRectangle(d, box.window, box.gc, box.buttonX, box.buttonY, kButtonWidth, box.buttonHeight);
    XSetForeground(d, box.gc, box.ink);
    XDrawRectangle(d, box.window, box.gc, box.buttonX, box.buttonY, kButtonWidth - 1, box.buttonHeight - 1);
    const int okWidth = Width(box.font, "OK");
    // Centres the line's cell inside the button, then places the text on its baseline.
    DrawText(box, box.buttonX + (kButtonWidth - okWidth) / 2,
             box.buttonY + (box.buttonHeight - box.lineHeight) / 2 + 1 + box.font->ascent, "OK");
    XFlush(d);
}

bool OnButton(const CBox& box, int x, int y)
{
    return x >= box.buttonX && x < box.buttonX + kButtonWidth && y >= box.buttonY && y < box.buttonY + box.buttonHeight;
}

// One X event; false when it answers the box.
bool Handle(CBox& box, XEvent& event, Atom closeAtom)
{
    switch (event.type) {
    case Expose:
        // Only the last Expose of a series (count 0) redraws, so one exposure burst costs a single
        // paint.
        if (event.xexpose.count == 0)
            Draw(box);
        return true;
    case KeyPress: {
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        return !(key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space);
    }
    case ButtonPress:
        if (event.xbutton.button == Button1 && OnButton(box, event.xbutton.x, event.xbutton.y)) {
            box.pressed = true;
            Draw(box);
        }
        return true;
    case ButtonRelease:
        if (event.xbutton.button == Button1 && box.pressed) {
            box.pressed = false;
            if (OnButton(box, event.xbutton.x, event.xbutton.y))
                return false;
            Draw(box);
        }
        return true;
    case ClientMessage:
        // The window manager's close button arrives as a WM_DELETE_WINDOW client message and
        // answers the box like OK.
        return !(event.xclient.format == 32 && static_cast<Atom>(event.xclient.data.l[0]) == closeAtom);
    default:
        return true;
    }
}

// Place reads box.width and box.height, so Lay must have run before this.
void MakeWindow(CBox& box, Window parent, const std::string& title)
{
    Display* d = box.display;
    const int screen = DefaultScreen(d);
    int x = 0, y = 0;
    Place(box, parent, x, y);
    box.face = Colour(d, 0xDDDD, WhitePixel(d, screen));
    box.shade = Colour(d, 0xAAAA, WhitePixel(d, screen));
    box.ink = BlackPixel(d, screen);
    box.window = XCreateSimpleWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(box.width),
                                     static_cast<unsigned>(box.height), 0, box.ink, box.face);
    XSelectInput(d, box.window,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    SetTitle(box, title);
    if (parent)
        XSetTransientForHint(d, box.window, parent);
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        // Equal minimum and maximum sizes ask the window manager for a box that cannot be resized,
        // and USPosition asks it to keep the computed position.
        hints->flags = PPosition | USPosition | PMinSize | PMaxSize;
        hints->x = x;
        hints->y = y;
        hints->min_width = hints->max_width = box.width;
        hints->min_height = hints->max_height = box.height;
        XSetWMNormalHints(d, box.window, hints);
        XFree(hints);
    }
    const Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(d, box.window, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    box.gc = XCreateGC(d, box.window, 0, nullptr);
    XSetFont(d, box.gc, box.font->fid);
    XMapRaised(d, box.window);
    XFlush(d);
}

} // namespace

// Opens a separate X connection through XOpenDisplay(nullptr). False is returned only before any
// window exists. Once the box is shown the result is true, whether the user answered it or serving
// the program ended the wait.
bool ShowXMessageBox(const MessageRecord& message, unsigned long parent)
{
    CBox box;
    box.display = XOpenDisplay(nullptr);
    if (!box.display)
        return false;
    for (const char* name : kFonts)
        if ((box.font = XLoadQueryFont(box.display, name)) != nullptr)
            break;
    if (!box.font) {
        XCloseDisplay(box.display);
        return false;
    }
    // The game's texts are Windows-1252.
    Lay(box, Utf8From1252(message.text));
    MakeWindow(box, static_cast<Window>(parent), Utf8From1252(message.title));
    Atom closeAtom = XInternAtom(box.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(box.display, box.window, &closeAtom, 1);

    bool open = true;
    // Each pass first handles every queued event, then serves the program once. It then waits up
    // to kServeEveryMs for the connection to become readable, so X input wakes the loop early and
    // the program's work is never left for more than about that long.
    while (open) {
        while (open && XPending(box.display)) {
            XEvent event;
            XNextEvent(box.display, &event);
            open = Handle(box, event, closeAtom);
        }
        // When ServeOpenMessageBox returns false, the box closes just as if it had been answered.
        if (!open || !ServeOpenMessageBox())
            break;
        pollfd wait{ConnectionNumber(box.display), POLLIN, 0};
        poll(&wait, 1, kServeEveryMs);
    }
    // Resources are released in reverse order of creation, and the connection is closed last.
    XFreeGC(box.display, box.gc);
    XDestroyWindow(box.display, box.window);
    XFreeFont(box.display, box.font);
    XCloseDisplay(box.display);
    return true;
}

} // namespace platform
