// The private X desktop: processes started with fork and exec, the window manager awaited on X events, the screen
// read back with XGetImage.
#include "support/XDesktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

// The process environment, which EnvironmentWith copies so each spawned program inherits
// everything but DISPLAY.
extern char** environ;

namespace xdesktop {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds on the server, the window manager and the commands sent to them: generous, as a starved machine may take
// seconds for what takes milliseconds on a quiet one.
constexpr int kStartSeconds = 60;
// A string because it is passed as the first argument of timeout, which ends the wrapped command
// after that many seconds, so a hung xdotool or openbox cannot stall a test.
constexpr const char* kCommandSeconds = "60";

// True when some non-empty PATH entry holds an executable file named program; an unset PATH finds
// nothing. For example, PATH "/usr/bin::/bin" tries /usr/bin/program and then /bin/program,
// skipping the empty entry.
bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// The environment with DISPLAY set to `display` (unchanged when it is empty).
std::vector<std::string> EnvironmentWith(const std::string& display)
{
    std::vector<std::string> env;
    // When a display is given, any existing DISPLAY= entry is dropped and one new entry is
    // appended, so the child sees exactly one DISPLAY.
    for (char** e = environ; *e; ++e)
        if (display.empty() || std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    if (!display.empty())
        env.push_back("DISPLAY=" + display);
    return env;
}

// Starts the program with its output to /dev/null (descriptors without close-on-exec stay open in it); it is
// ended when the test process ends, however that ends. -1 when it cannot start.
pid_t Spawn(const std::vector<std::string>& args, const std::string& display)
{
    // argv and envp point into args and env, which must stay alive until execvpe; both arrays end
    // in nullptr, as exec requires.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env = EnvironmentWith(display);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // Taken before fork so the child can tell whether its parent died before the death signal was
    // set.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec here.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent ended between fork and prctl, the death signal will never come, so the
        // child quits at once.
        if (getppid() != parent)
            _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // execvpe searches PATH for argv[0]; control reaches the _exit below only when it fails,
        // and waiting callers then see status 127, which Xdotool and RestartWindowManager count as
        // failure.
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // -1 when fork fails; a failed exec is not seen here, only later in the child's exit status.
    return pid;
}

// Terminates and reaps the child, then sets pid to -1, so a second Stop, as in the destructor
// after an earlier one, does nothing.
void Stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

// Time to the deadline in milliseconds, clamped at 0 so poll returns at once instead of blocking
// without limit on a negative timeout.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads "N\n" from the server's display pipe before the deadline.
bool ReadDisplayNumber(int fd, Clock::time_point deadline, std::string* number)
{
    std::string text;
    // Reads until a newline arrives, since the number may come in pieces; a timeout, a read error
    // or end of file, as when Xvfb has ended, fails.
    while (text.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, MillisecondsLeft(deadline)) <= 0)
            return false;
        char buffer[32];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        text.append(buffer, static_cast<size_t>(n));
    }
    *number = text.substr(0, text.find('\n'));
    // An empty number before the newline fails too.
    return !number->empty();
}

// The X connection SDL itself uses for the game's window, or null when the window is not on X11.
Display* GameDisplayOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

// Index of the lowest set bit of mask, used to move a colour channel down to bit 0; for example,
// 0xFF0000 gives 16. A zero mask gives 0.
int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

std::vector<std::string> MissingPrograms()
{
    std::vector<std::string> missing;
    for (const char* program : {"Xvfb", "openbox", "xdotool", "timeout"})
        if (!OnPath(program))
            missing.emplace_back(program);
    return missing;
}

// For each loaded object whose name ends in "_dri.so", dlopen with RTLD_NOLOAD loads nothing new,
// and RTLD_NODELETE pins the object in memory.
void KeepGlDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0)
                dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Closes the test's connection before ending openbox and then Xvfb, so the server outlives its
// clients.
CDesktop::~CDesktop()
{
    if (m_pDisplay)
        XCloseDisplay(static_cast<Display*>(m_pDisplay));
    Stop(m_manager);
    Stop(m_server);
}

bool CDesktop::Start(int width, int height, std::string* error)
{
    m_nWidth = width;
    m_nHeight = height;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kStartSeconds);
    int fds[2];
    if (pipe(fds) != 0) {
        *error = "no pipe";
        return false;
    }
    // The read end is close-on-exec so Xvfb does not inherit it; the write end stays open across
    // exec, because Xvfb writes its display number into that descriptor.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // The server picks a free display itself and writes its number to the pipe once it listens.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    m_server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"}, "");
    // The parent's copy of the write end is closed so that, if Xvfb ends, the read sees end of
    // file instead of waiting out the deadline.
    close(fds[1]);
    std::string number;
    const bool reported = m_server > 0 && ReadDisplayNumber(fds[0], deadline, &number);
    close(fds[0]);
    if (!reported) {
        *error = "Xvfb did not start";
        return false;
    }
    m_strName = ":" + number;
    m_pDisplay = XOpenDisplay(m_strName.c_str());
    if (!m_pDisplay) {
        *error = "cannot open " + m_strName;
        return false;
    }
    auto* dpy = static_cast<Display*>(m_pDisplay);
    // Root events are selected and synced before openbox starts, so its announcements wake the
    // wait loop even when they arrive at once.
    XSelectInput(dpy, DefaultRootWindow(dpy), StructureNotifyMask | PropertyChangeMask);
    XSync(dpy, False);
    m_manager = Spawn({"openbox", "--sm-disable"}, m_strName);
    if (m_manager <= 0) {
        *error = "openbox did not start";
        return false;
    }
    return WaitForWindowManager(error);
}

bool CDesktop::WaitForWindowManager(std::string* error)
{
    auto* dpy = static_cast<Display*>(m_pDisplay);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kStartSeconds);
    // WM_Sn is the selection that a window manager for screen n owns under ICCCM;
    // _NET_SUPPORTING_WM_CHECK is the root property it sets under EWMH.
    const Atom selection = XInternAtom(dpy, ("WM_S" + std::to_string(DefaultScreen(dpy))).c_str(), False);
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    for (;;) {
        // The manager owns the screen's selection and has named itself on the root window.
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool named = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, AnyPropertyType, &type,
                                              &format, &count, &after, &data) == Success &&
                           count == 1;
        if (data)
            XFree(data);
        if (named && XGetSelectionOwner(dpy, selection) != None)
            return true;
        int status = 0;
        // A manager that exited early is reaped and set to -1, so Stop does not signal a pid that
        // may be reused.
        if (waitpid(m_manager, &status, WNOHANG) == m_manager) {
            m_manager = -1;
            *error = "openbox ended at start";
            return false;
        }
        // Its selection notice and its root properties come as events.
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        // Waits at most 100 ms when no event is queued, so the checks above repeat even when
        // nothing arrives; only a poll error ends the wait early.
        if (XPending(dpy) == 0 && poll(&p, 1, std::min(MillisecondsLeft(deadline), 100)) < 0) {
            *error = "poll failed";
            return false;
        }
        // Events are drained and discarded: they serve only to wake the loop.
        while (XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
        }
        // Checked after the tests, so even a deadline already passed still gets one look at the
        // manager's state.
        if (MillisecondsLeft(deadline) == 0) {
            *error = "openbox did not manage the screen within " + std::to_string(kStartSeconds) + " s";
            return false;
        }
    }
}

bool CDesktop::Xdotool(const std::vector<std::string>& args) const
{
    // Any non-zero status fails, including those of timeout and of a failed exec.
    std::vector<std::string> command{"timeout", kCommandSeconds, "xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    pid_t pid = Spawn(command, m_strName);
    if (pid <= 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

unsigned long CDesktop::XWindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

bool CDesktop::ClientArea(SDL_Window* window, CArea* area) const
{
    auto* dpy = static_cast<Display*>(m_pDisplay);
    const Window xwindow = XWindowOf(window);
    XWindowAttributes attributes;
    if (!xwindow || !XGetWindowAttributes(dpy, xwindow, &attributes) || attributes.map_state != IsViewable)
        return false;
    Window child = 0;
    // Translating the window's (0,0) to root coordinates gives its top-left on the screen, through
    // any frame the manager added.
    if (!XTranslateCoordinates(dpy, xwindow, DefaultRootWindow(dpy), 0, 0, &area->x, &area->y, &child))
        return false;
    area->width = attributes.width;
    area->height = attributes.height;
    return true;
}

std::vector<uint16_t> CDesktop::GrabClient(SDL_Window* window) const
{
    // Flushes and waits on the game's own connection, so its drawing requests have reached the
    // server before the screen is read.
    if (Display* game = GameDisplayOf(window))
        XSync(game, False);
    CArea area;
    // Only an area that lies wholly within the width x height given to Start is read; any other
    // area gives an empty result.
    if (!ClientArea(window, &area) || area.x < 0 || area.y < 0 || area.x + area.width > m_nWidth ||
        area.y + area.height > m_nHeight)
        return {};
    auto* dpy = static_cast<Display*>(m_pDisplay);
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    // Each channel is shifted down to bit 0 and then cut to its top 5, 6 and 5 bits; with 8-bit
    // masks, white 0xFFFFFF gives r = g = b = 255, packed as (31 << 11) | (63 << 5) | 31 = 0xFFFF.
    const int rs = ShiftOf(image->red_mask), gs = ShiftOf(image->green_mask), bs = ShiftOf(image->blue_mask);
    std::vector<uint16_t> pixels;
    pixels.reserve(static_cast<size_t>(area.width) * area.height);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const unsigned r = (p & image->red_mask) >> rs, g = (p & image->green_mask) >> gs,
                           b = (p & image->blue_mask) >> bs;
            pixels.push_back(static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)));
        }
    XDestroyImage(image);
    return pixels;
}

unsigned long CDesktop::ParentOf(SDL_Window* window) const
{
    auto* dpy = static_cast<Display*>(m_pDisplay);
    const Window xwindow = XWindowOf(window);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree also returns the children list, which must be freed; only the parent is wanted.
    if (!xwindow || !XQueryTree(dpy, xwindow, &root, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

unsigned long CDesktop::Root() const
{
    return DefaultRootWindow(static_cast<Display*>(m_pDisplay));
}

bool CDesktop::Viewable(SDL_Window* window) const
{
    XWindowAttributes attributes;
    const Window xwindow = XWindowOf(window);
    return xwindow && XGetWindowAttributes(static_cast<Display*>(m_pDisplay), xwindow, &attributes) &&
           attributes.map_state == IsViewable;
}

void CDesktop::Withdraw(SDL_Window* window) const
{
    auto* dpy = static_cast<Display*>(m_pDisplay);
    XUnmapWindow(dpy, XWindowOf(window));
    XFlush(dpy);
}

void CDesktop::Reshow(SDL_Window* window) const
{
    auto* dpy = static_cast<Display*>(m_pDisplay);
    XMapWindow(dpy, XWindowOf(window));
    XFlush(dpy);
}

int CDesktop::NewFrames(SDL_Window* window)
{
    auto* dpy = static_cast<Display*>(m_pDisplay);
    const Window xwindow = XWindowOf(window);
    // Input is selected only when the window changes; the count then follows the new window from
    // this call on.
    if (xwindow != m_uWatched) {
        m_uWatched = xwindow;
        XSelectInput(dpy, xwindow, StructureNotifyMask);
    }
    // XSync makes the server deliver every event so far before they are counted.
    XSync(dpy, False);
    int count = 0;
    while (XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        // Only reparents into something other than the root count, so a manager letting the window
        // go back to the root during a restart adds nothing.
        count += event.type == ReparentNotify && event.xreparent.window == xwindow &&
                 event.xreparent.parent != DefaultRootWindow(dpy);
    }
    return count;
}

bool CDesktop::RestartWindowManager() const
{
    // Status 0 within the timeout means openbox accepted the request; the restart itself is not
    // awaited.
    const pid_t pid = Spawn({"timeout", kCommandSeconds, "openbox", "--restart"}, m_strName);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

unsigned long CDesktop::Cover(const CArea& area) const
{
    auto* dpy = static_cast<Display*>(m_pDisplay);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True; // placed where asked, past the window manager
    attributes.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
    const Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), area.x, area.y, static_cast<unsigned>(area.width),
                                       static_cast<unsigned>(area.height), 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    // Raised to the top of the stack so it lies over the game; XSync returns only after the server
    // has mapped it.
    XMapRaised(dpy, cover);
    XSync(dpy, False);
    return cover;
}

void CDesktop::Uncover(unsigned long cover) const
{
    auto* dpy = static_cast<Display*>(m_pDisplay);
    XDestroyWindow(dpy, cover);
    XSync(dpy, False);
}

void CDesktop::DrawOver(SDL_Window* window, const CArea& rect) const
{
    auto* dpy = static_cast<Display*>(m_pDisplay);
    const Window xwindow = XWindowOf(window);
    if (!xwindow)
        return;
    // A GC on the game's window, made on the test's own connection, fills the rectangle white; it
    // is freed at once, and XSync makes sure the drawing is done before returning.
    GC gc = XCreateGC(dpy, xwindow, 0, nullptr);
    XSetForeground(dpy, gc, WhitePixel(dpy, DefaultScreen(dpy)));
    XFillRectangle(dpy, xwindow, gc, rect.x, rect.y, static_cast<unsigned>(rect.width),
                   static_cast<unsigned>(rect.height));
    XFreeGC(dpy, gc);
    XSync(dpy, False);
}

} // namespace xdesktop
