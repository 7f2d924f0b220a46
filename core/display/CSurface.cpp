// Surface operations over 16-bit pixels: create, blits with the colour-key rule, device contexts, locking.
#include "core/display/CSurface.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"

namespace {

// Empty rectangles pass this test. Only a right edge left of its left, or a bottom above its top,
// counts as inverted: {left 10, right 10} passes, while {left 10, right 5} fails.
bool IsInverted(const RECT& r)
{
    return r.right < r.left || r.bottom < r.top;
}

} // namespace

CSurface::CSurface(bool directDraw7) : m_bDirectDraw7(directDraw7) {}

CSurface::~CSurface() = default;

HRESULT CSurface::Create(const CSurfaceDesc& desc)
{
    const DDSURFACEDESC2* d = desc.GetDesc();
    if (!(d->dwFlags & DDSD_WIDTH) || !(d->dwFlags & DDSD_HEIGHT) || d->dwWidth == 0 || d->dwHeight == 0)
        return DDERR_INVALIDPARAMS;
    if (d->dwWidth > static_cast<uint32_t>(platform::kMaxSurfaceSide) ||
        d->dwHeight > static_cast<uint32_t>(platform::kMaxSurfaceSide))
        return DDERR_OUTOFMEMORY;
    auto surface = std::make_unique<platform::PixelSurface>();
    if (!surface->Create(static_cast<int>(d->dwWidth), static_cast<int>(d->dwHeight)))
        return DDERR_OUTOFMEMORY;
    // Every check and the allocation come before Release, so a bad description or a failed
    // allocation leaves the old pixels, DC, key and lock as they were.
    Release();
    m_pSurface = std::move(surface);
    // SetColorKey needs m_pSurface, so it runs after the move. DDCKEY_COLORSPACE is not passed, so
    // the description's high value is ignored and the key is the single low value.
    if (d->dwFlags & DDSD_CKSRCBLT)
        SetColorKey(DDCKEY_SRCBLT, &d->ddckCKSrcBlt);
    return DD_OK;
}

HRESULT CSurface::Release()
{
    // The device context was built over *m_pSurface, so it is dropped before the pixels.
    m_pDC.reset();
    m_pSurface.reset();
    // Clearing the key and lock lets a later Create start fresh. Release also returns DD_OK on a
    // surface that was never created.
    m_bHasKey = false;
    m_bLocked = false;
    return DD_OK;
}

HRESULT CSurface::GetDC(platform::gdi::DeviceContext** dc)
{
    if (!dc)
        return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    // *dc has already been set to null, so every failure below hands back null.
    if (!m_pSurface)
        return DDERR_INVALIDOBJECT;
    // Only one DC may be out at a time, and none while the surface is locked. Lock refuses in turn
    // while a DC is out, so the two never overlap.
    if (m_pDC)
        return DDERR_DCALREADYCREATED;
    if (m_bLocked)
        return DDERR_SURFACEBUSY;
    m_pDC = std::make_unique<platform::gdi::DeviceContext>(*m_pSurface);
    *dc = m_pDC.get();
    return DD_OK;
}

HRESULT CSurface::ReleaseDC(platform::gdi::DeviceContext* dc)
{
    // Only the pointer GetDC handed out is accepted. Null or any other DC gives DDERR_NODC and
    // leaves the current one alive.
    if (!m_pDC || dc != m_pDC.get())
        return DDERR_NODC;
    m_pDC.reset();
    return DD_OK;
}

HRESULT CSurface::Lock(const RECT* rect, CSurfaceDesc* desc, uint32_t flags, void* event)
{
    (void)flags;
    (void)event;
    if (!desc)
        return DDERR_INVALIDPARAMS;
    if (!m_pSurface)
        return DDERR_INVALIDOBJECT;
    if (m_bLocked || m_pDC)
        return DDERR_SURFACEBUSY;
    RECT r = rect ? *rect : m_pSurface->Bounds();
    // Right and bottom may equal the width and height. On a 640 x 480 surface {0,0,640,480} passes
    // and {0,0,641,480} fails.
    if (IsInverted(r) || r.left < 0 || r.top < 0 || r.right > m_pSurface->Width() || r.bottom > m_pSurface->Height())
        return DDERR_INVALIDRECT;
    // GetSurfaceDesc describes the whole surface and sets lpSurface to null, so the pointer is
    // written after it.
    HRESULT hr = GetSurfaceDesc(desc);
    if (hr != DD_OK)
        return hr;
    // Only the start address follows the rectangle. Width, height and pitch stay those of the
    // whole surface, so callers step rows by lPitch.
    desc->GetDesc()->lpSurface = m_pSurface->Row(r.top) + r.left;
    m_bLocked = true;
    return DD_OK;
}

HRESULT CSurface::Unlock(const RECT* rect)
{
    (void)rect;
    // The rectangle is ignored and any Unlock ends the lock. A second Unlock gives
    // DDERR_NOTLOCKED.
    if (!m_bLocked)
        return DDERR_NOTLOCKED;
    m_bLocked = false;
    return DD_OK;
}

HRESULT CSurface::GetSurfaceDesc(CSurfaceDesc* desc) const
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    if (!m_pSurface)
        return DDERR_INVALIDOBJECT;
    DDSURFACEDESC2* d = desc->GetDesc();
    // DDSD_CKSRCBLT is set only while a key is on, but ddckCKSrcBlt is always filled from m_key. A
    // removed key keeps its last values there.
    d->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | (m_bHasKey ? DDSD_CKSRCBLT : 0);
    d->dwWidth = static_cast<uint32_t>(m_pSurface->Width());
    d->dwHeight = static_cast<uint32_t>(m_pSurface->Height());
    d->lPitch = m_pSurface->PitchBytes();
    d->ddpfPixelFormat = DDPIXELFORMAT{};
    d->ddckCKSrcBlt = DDCOLORKEY{m_key.low, m_key.high};
    d->ddsCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    d->lpSurface = nullptr;
    return DD_OK;
}

HRESULT CSurface::SetColorKey(uint32_t flags, const DDCOLORKEY* key)
{
    if (!m_pSurface)
        return DDERR_INVALIDOBJECT;
    // A null key removes the key whatever the flags, even without DDCKEY_SRCBLT.
    if (!key) {
        m_bHasKey = false;
        return DD_OK;
    }
    if (!(flags & DDCKEY_SRCBLT))
        return DDERR_INVALIDPARAMS;
    uint16_t low = static_cast<uint16_t>(key->dwColorSpaceLowValue);
    // Only the low 16 bits of each value are kept. A high value below low collapses to low: low
    // 0x1F with high 0x10 gives {0x1F, 0x1F}.
    uint16_t high = (flags & DDCKEY_COLORSPACE) ? static_cast<uint16_t>(key->dwColorSpaceHighValue) : low;
    m_key = platform::PixelKey{low, high < low ? low : high};
    m_bHasKey = true;
    return DD_OK;
}

HRESULT CSurface::Blt(const RECT* destRect, CSurface* src, const RECT* srcRect, uint32_t flags, const DDBLTFX* fx)
{
    if (!m_pSurface)
        return DDERR_INVALIDOBJECT;
    if (m_bLocked)
        return DDERR_SURFACEBUSY;
    RECT dest = destRect ? *destRect : m_pSurface->Bounds();
    if (IsInverted(dest))
        return DDERR_INVALIDRECT;
    // A fill needs fx but no source, so src and srcRect are ignored. Only the low 16 bits of
    // dwFillColor are used.
    if (flags & DDBLT_COLORFILL) {
        if (!fx)
            return DDERR_INVALIDPARAMS;
        m_pSurface->Fill(&dest, static_cast<uint16_t>(fx->dwFillColor));
        return DD_OK;
    }
    if (!src || !src->m_pSurface)
        return DDERR_INVALIDPARAMS;
    RECT from = srcRect ? *srcRect : src->m_pSurface->Bounds();
    if (IsInverted(from))
        return DDERR_INVALIDRECT;
    // The source's key applies only with DDBLT_KEYSRC and a key set on src. Otherwise every pixel
    // is copied.
    const platform::PixelKey* key = ((flags & DDBLT_KEYSRC) && src->m_bHasKey) ? &src->m_key : nullptr;
    m_pSurface->StretchFrom(dest, *src->m_pSurface, from, key);
    return DD_OK;
}

HRESULT CSurface::BltFast(int x, int y, CSurface* src, const RECT* srcRect, uint32_t flags)
{
    if (!m_pSurface)
        return DDERR_INVALIDOBJECT;
    if (m_bLocked)
        return DDERR_SURFACEBUSY;
    if (!src || !src->m_pSurface)
        return DDERR_INVALIDPARAMS;
    RECT from = srcRect ? *srcRect : src->m_pSurface->Bounds();
    if (IsInverted(from))
        return DDERR_INVALIDRECT;
    // The key applies only when the blit asks for it, whatever the source has.
    const platform::PixelKey* key = ((flags & DDBLTFAST_SRCCOLORKEY) && src->m_bHasKey) ? &src->m_key : nullptr;
    m_pSurface->CopyFrom(x, y, *src->m_pSurface, from, key);
    return DD_OK;
}

HRESULT CSurface::DrawBitmap(const platform::gdi::Bitmap* bitmap, int x, int y, int width, int height)
{
    // A null bitmap is checked before the surface, so E_FAIL wins over DDERR_INVALIDOBJECT.
    if (!bitmap)
        return E_FAIL;
    if (!m_pSurface)
        return DDERR_INVALIDOBJECT;
    // Only zero takes the bitmap's own size; any other value, negative included, is passed on as
    // given.
    if (width == 0)
        width = bitmap->width;
    if (height == 0)
        height = bitmap->height;
    platform::gdi::StretchBitmapToSurface(*bitmap, x, y, width, height, *m_pSurface);
    return DD_OK;
}

// The pointer is taken by reference so the caller's copy ends up null, also when it was already
// null.
void DeleteSurface(CSurface*& surface)
{
    if (surface) {
        surface->Release();
        delete surface;
    }
    surface = nullptr;
}
