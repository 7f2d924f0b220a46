// SDL2 window target: creates the window and renderer and uploads each frame as an RGB565 texture.
#include "platform/display/SdlWindowTarget.h"

#include "platform/system/Clock.h"

#include <SDL.h>

#include <cstring>

namespace platform {

// Returns null without touching SDL when either side is zero, negative or above kMaxSurfaceSide;
// otherwise it initialises SDL's video subsystem first, since the window, the renderer and the
// event watch all depend on it.
std::unique_ptr<SdlWindowTarget> SdlWindowTarget::Create(const std::string& caption, int clientWidth, int clientHeight,
                                                         bool windowed, std::string* error)
{
    if (clientWidth <= 0 || clientHeight <= 0 || clientWidth > kMaxSurfaceSide || clientHeight > kMaxSurfaceSide) {
        if (error)
            *error = "invalid window size";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    // The object is built only after the subsystem started, so on every later failure path the
    // unique_ptr's destructor runs SDL_QuitSubSystem and balances this init exactly once.
    std::unique_ptr<SdlWindowTarget> target(new SdlWindowTarget());
    target->m_bWindowed = windowed;
    target->m_size = SIZE{clientWidth, clientHeight};
    // Hidden until the caller calls Show, so no empty window appears before the first frame.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!windowed)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    target->m_pWindow = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                         clientHeight, flags);
    if (!target->m_pWindow) {
        if (error)
            *error = SDL_GetError();
        return nullptr; // the destructor quits the video subsystem
    }
    // The default renderer first (index -1, no flags), then the software renderer, so a machine
    // without an accelerated driver still gets a picture.
    target->m_pRenderer = SDL_CreateRenderer(target->m_pWindow, -1, 0);
    if (!target->m_pRenderer)
        target->m_pRenderer = SDL_CreateRenderer(target->m_pWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!target->m_pRenderer) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    // The picture keeps its size and proportions whatever the window's size.
    SDL_RenderSetLogicalSize(target->m_pRenderer, clientWidth, clientHeight);
    // The watch gets this object's address; the destructor removes it before anything is freed, so
    // the callback never sees a half-destroyed target.
    SDL_AddEventWatch(&SdlWindowTarget::WatchEvents, target.get());
    return target;
}

// Teardown runs in the reverse order of creation: the watch first, then the texture (owned by the
// renderer), the renderer (bound to the window), the window, and last the subsystem that Create
// started.
SdlWindowTarget::~SdlWindowTarget()
{
    SDL_DelEventWatch(&SdlWindowTarget::WatchEvents, this);
    if (m_pTexture)
        SDL_DestroyTexture(m_pTexture);
    if (m_pRenderer)
        SDL_DestroyRenderer(m_pRenderer);
    if (m_pWindow)
        SDL_DestroyWindow(m_pWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

POINT SdlWindowTarget::ClientOrigin() const
{
    int x = 0, y = 0;
    SDL_GetWindowPosition(m_pWindow, &x, &y);
    return POINT{x, y};
}

void SdlWindowTarget::Show(bool shown)
{
    if (shown)
        SDL_ShowWindow(m_pWindow);
    else
        SDL_HideWindow(m_pWindow);
}

// Reuses the texture while the size is unchanged. On failure the size is reset to zero, so a later
// call of the same size tries again rather than reporting a texture that does not exist.
bool SdlWindowTarget::EnsureTexture(int width, int height, std::string* error)
{
    if (m_pTexture && m_textureSize.cx == width && m_textureSize.cy == height)
        return true;
    if (m_pTexture)
        SDL_DestroyTexture(m_pTexture);
    m_pTexture = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!m_pTexture) {
        if (error)
            *error = SDL_GetError();
        m_textureSize = SIZE{};
        return false;
    }
    m_textureSize = SIZE{width, height};
    return true;
}

int SdlWindowTarget::WatchEvents(void* self, SDL_Event* event)
{
    auto* target = static_cast<SdlWindowTarget*>(self);
    // A reset renderer may have dropped the texture's contents, so the next Present sends the
    // frame even if its pixels are unchanged.
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
        target->m_bShownLost = true;
    } else if (event->type == SDL_WINDOWEVENT && target->m_pWindow &&
               event->window.windowID == SDL_GetWindowID(target->m_pWindow)) {
        switch (event->window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            target->m_bShownLost = true;
            break;
        default:
            break;
        }
    }
    return 1;
}

// Sizes are compared first so that memcmp reads exactly width × height pixels from both buffers.
// Before anything is shown, m_shownSize is 0×0, and since a frame reaching here is never empty the
// test fails.
bool SdlWindowTarget::SameAsShown(const PixelSurface& frame) const
{
    return m_shownSize.cx == frame.Width() && m_shownSize.cy == frame.Height() &&
           std::memcmp(m_shown.data(), frame.Data(), m_shown.size() * sizeof(uint16_t)) == 0;
}

bool SdlWindowTarget::Present(const PixelSurface& frame, std::string* error)
{
    if (frame.Empty()) {
        if (error)
            *error = "empty frame";
        return false;
    }
    // An idle screen draws the same picture frame after frame: it is shown once, and again now and then.
    const uint32_t now = GetTickCount();
    // exchange reads and clears the flag in one step and always runs first. The subtraction is
    // unsigned, so a tick-count wrap still gives the true elapsed time. Example: the same pixels
    // 400 ms after the last send are skipped, but at 1001 ms they are sent again.
    if (!m_bShownLost.exchange(false) && now - m_uShownAt <= kRefreshInterval && SameAsShown(frame))
        return true;
    if (!Send(frame.Data(), SIZE{frame.Width(), frame.Height()}, frame.PitchBytes(), error))
        return false;
    // A tightly packed copy (width × height, no pitch) is kept for SameAsShown and for redrawing
    // while a box blocks.
    m_shown.assign(frame.Data(), frame.Data() + static_cast<size_t>(frame.Width()) * frame.Height());
    m_shownSize = SIZE{frame.Width(), frame.Height()};
    m_uShownAt = now;
    return true;
}

void SdlWindowTarget::KeepShownWhileBlocked()
{
    SDL_PumpEvents();
    // Keys, mouse, joysticks, touch and gestures: the box has the input, none of it waits for the window.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MULTIGESTURE);
    if (m_shown.empty())
        return;
    const uint32_t now = GetTickCount();
    if (!m_bShownLost.exchange(false) && now - m_uShownAt <= kRefreshInterval)
        return;
    // The copy is packed, so its pitch is width × 2 bytes. If the send fails, m_uShownAt stays as
    // it was and Send sets the lost flag, so the next call tries again.
    if (Send(m_shown.data(), m_shownSize, m_shownSize.cx * static_cast<int>(sizeof(uint16_t)), nullptr))
        m_uShownAt = now;
}

// Any failure sets m_bShownLost, so the next Present cannot skip the frame as unchanged. m_nShown
// counts only completed presents.
bool SdlWindowTarget::Send(const uint16_t* pixels, SIZE size, int pitchBytes, std::string* error)
{
    if (!EnsureTexture(size.cx, size.cy, error)) {
        m_bShownLost = true;
        return false;
    }
    if (SDL_UpdateTexture(m_pTexture, nullptr, pixels, pitchBytes) != 0 ||
        SDL_SetRenderDrawColor(m_pRenderer, 0, 0, 0, 255) != 0 || SDL_RenderClear(m_pRenderer) != 0 ||
        SDL_RenderCopy(m_pRenderer, m_pTexture, nullptr, nullptr) != 0) {
        if (error)
            *error = SDL_GetError();
        m_bShownLost = true;
        return false;
    }
    SDL_RenderPresent(m_pRenderer);
    ++m_nShown;
    return true;
}

} // namespace platform
