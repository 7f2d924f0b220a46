// Surface copies, fonts, text on surfaces, captioned buttons and screen sounds for the game's screens.
#include "game/screens/art/ScreenKit.h"

#include "core/display/CDisplay.h"
#include "game/app/Game.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gdi = platform::gdi;

namespace {

double RelativeLuminance(COLORREF c)
{
    // Each 0 to 255 channel is mapped to linear light, small values on a straight line and the
    // rest by a 2.4 power. The channels are then weighted, green heaviest, so black gives 0 and
    // white gives 1.
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(c)) + 0.7152 * linear(GetGValue(c)) + 0.0722 * linear(GetBValue(c));
}

} // namespace

double ContrastRatio(COLORREF a, COLORREF b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The lighter value goes over the darker one, each plus 0.05. White on black gives 1.05 / 0.05
    // = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

SurfacePtr CopySurface(CDisplay* display, CSurface* source)
{
    // A null display, a null source or a source not yet created gives null before any surface is
    // made.
    if (!display || !source || !source->IsCreated())
        return nullptr;
    CSurface* copy = display->CreateKeyedSurface(source, source->GetWidth(), source->GetHeight());
    if (!copy)
        return nullptr;
    // The pointer owns the copy and releases, then deletes, it when the last reference goes.
    return SurfacePtr(copy, [](CSurface* s) {
        s->Release();
        delete s;
    });
}

SurfacePtr CopyArt(CDisplay* display, const CArtRow& row)
{
    // A row whose bitmap never loaded has zero width and height, so it is refused here before any
    // copy.
    if (!display || !display->IsUsable() || row.width <= 0 || row.height <= 0)
        return nullptr;
    return CopySurface(display, row.pSurface.get());
}

int TopBandHeight(CSurface* panel)
{
    const platform::PixelSurface* pixels = panel ? panel->GetPixels() : nullptr;
    if (!pixels || pixels->Width() <= 0 || pixels->Height() <= 0)
        return 0;
    // Only the centre column is sampled, and the colour half way down is taken as the panel's body
    // colour.
    const int x = pixels->Width() / 2, h = pixels->Height();
    const uint32_t body = pixels->GetPixel(x, h / 2);
    // The rows above the body colour's first row at the centre column (a band of a third of the panel at most).
    for (int y = 0; y < h / 3; ++y)
        if (pixels->GetPixel(x, y) == body)
            return y;
    // If the body colour does not show within the top third, the panel counts as having no band. A
    // 90-row panel is searched only in rows 0 to 29.
    return 0;
}

SurfacePtr MakeFace(CDisplay* display, const CArtRow& row, const std::string& caption, platform::gdi::Font* font,
                    COLORREF colour, bool rightAligned)
{
    SurfacePtr face = CopyArt(display, row);
    if (face && !caption.empty()) {
        // The caption goes on the copy and never on the row's own bitmap, so one art row can serve
        // many faces.
        RECT rect{10, 0, row.width - 10, row.height};
        DrawTextOn(face.get(), font, caption, rect, colour,
                   (rightAligned ? platform::gdi::DT_RIGHT : platform::gdi::DT_CENTER) | platform::gdi::DT_VCENTER |
                       platform::gdi::DT_SINGLELINE);
    }
    return face;
}

void RestoreSurface(CSurface* target, CSurface* source)
{
    if (!target || !source)
        return;
    RECT all{0, 0, source->GetWidth(), source->GetHeight()};
    // With no colour key, keyed pixels are copied too, so the target becomes an exact copy of the
    // source and any earlier text is wiped.
    target->BltFast(0, 0, source, &all, DDBLTFAST_NOCOLORKEY);
}

std::unique_ptr<gdi::Font> MakeArial(int height, bool bold, bool antialias)
{
    gdi::FontDesc desc;
    desc.height = height;
    desc.weight = bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
    desc.face = "Arial";
    desc.antialias = antialias;
    return gdi::Font::Create(desc);
}

CGlyphReach GlyphReach(gdi::Font* font)
{
    CGlyphReach reach;
    if (!font)
        return reach;
    const gdi::FontMetrics& m = font->Metrics();
    gdi::Font::Glyph glyph;
    // Every character from space to 255 is checked. For example, ascent 13 and glyph top 15 give
    // above 2, and rows 18, top 15 and descent 3 give below 0; the largest of each is kept.
    for (int ch = ' '; ch <= 0xFF; ++ch)
        if (font->RenderGlyph(static_cast<unsigned char>(ch), glyph) && glyph.rows > 0) {
            reach.above = std::max(reach.above, glyph.top - m.ascent);
            reach.below = std::max(reach.below, glyph.rows - glyph.top - m.descent);
        }
    return reach;
}

CTextRows LayTextRows(gdi::Font* font, int top, int bottom, int pitch)
{
    const CGlyphReach reach = GlyphReach(font);
    // Without a font, the pitch stands in for the cell height and the reach stays zero.
    const int cell = font ? font->Metrics().height : pitch;
    CTextRows rows;
    rows.nFirstCell = top + reach.above;
    rows.nPitch = pitch;
    // A row needs above + cell + below pixels. With top 100, bottom 200, pitch 20, cell 16, above
    // 2 and below 1, whole is 19, the count is (100 - 19) / 20 + 1 = 5, and the first cell starts
    // at 102.
    const int whole = reach.above + cell + reach.below;
    // If the pitch is not positive, or the space holds less than one whole row, nCount stays 0.
    if (pitch > 0 && bottom - top >= whole)
        rows.nCount = (bottom - top - whole) / pitch + 1;
    return rows;
}

int DrawWholeText(gdi::DeviceContext& dc, const std::string& text, RECT rect, unsigned format)
{
    gdi::Font* font = dc.CurrentFont();
    // Plain DrawText is used in three cases. Clipping is switched off or only measuring is asked,
    // there is no font to take a reach from, or the context already has a clip region that
    // SelectClipRgn(nullptr) below would drop.
    if ((format & (gdi::DT_NOCLIP | gdi::DT_CALCRECT)) || !font || dc.HasClipRegion())
        return dc.DrawText(text.c_str(), -1, &rect, format);
    // One line is cut at the sides alone; lines wrapped in the rectangle also where they pass its foot.
    RECT clip = dc.GetClipBox();
    // The clip starts from the context's clip box, so a single line keeps the whole height of the
    // drawable area above and below the rectangle.
    clip.left = rect.left;
    clip.right = rect.right;
    if (!(format & gdi::DT_SINGLELINE)) {
        const CGlyphReach reach = GlyphReach(font);
        clip.top = rect.top - reach.above;
        clip.bottom = rect.bottom + reach.below;
    }
    dc.IntersectClipRect(clip);
    // DT_NOCLIP leaves all cutting to the clip region set just above, not to the rectangle.
    const int height = dc.DrawText(text.c_str(), -1, &rect, format | gdi::DT_NOCLIP);
    // The clip region is cleared before returning, so later drawing on the same context is not
    // cut.
    dc.SelectClipRgn(nullptr);
    return height;
}

namespace {
// Runs `draw` on the surface's device context with the font and text colour chosen and a transparent background;
// false when the surface has no context.
template <typename Draw> bool WithTextDC(CSurface* surface, gdi::Font* font, COLORREF colour, Draw draw)
{
    if (!surface || !surface->IsCreated())
        return false;
    gdi::DeviceContext* dc = nullptr;
    if (surface->GetDC(&dc) != DD_OK || !dc)
        return false;
    // The earlier font is put back before the context is released.
    gdi::Font* old = dc->SelectFont(font);
    dc->SetBkMode(gdi::TRANSPARENT);
    dc->SetTextColor(colour);
    draw(*dc);
    dc->SelectFont(old);
    surface->ReleaseDC(dc);
    return true;
}
} // namespace

bool DrawTextOn(CSurface* surface, gdi::Font* font, const std::string& text, RECT rect, COLORREF colour,
                unsigned format)
{
    // DT_NOPREFIX makes "&" draw as a literal character.
    return WithTextDC(surface, font, colour,
                      [&](gdi::DeviceContext& dc) { DrawWholeText(dc, text, rect, format | gdi::DT_NOPREFIX); });
}

bool DrawWrappedTextOn(CSurface* surface, gdi::Font* font, const std::string& text, RECT rect, COLORREF colour)
{
    // The summed advance width decides between one line and wrapping.
    if (MeasureText(font, text) <= rect.right - rect.left)
        return DrawTextOn(surface, font, text, rect, colour, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    return WithTextDC(surface, font, colour, [&](gdi::DeviceContext& dc) {
        const unsigned format = gdi::DT_CENTER | gdi::DT_WORDBREAK | gdi::DT_NOPREFIX;
        RECT block = rect;
        // DT_CALCRECT only measures. It moves block's bottom to the foot of the wrapped text and
        // draws nothing.
        dc.DrawText(text.c_str(), -1, &block, format | gdi::DT_CALCRECT);
        // The spare height is split to centre the block: a 100-pixel rectangle with a 60-pixel
        // block starts 20 lower. A block taller than the rectangle starts at its top.
        const int spare = (rect.bottom - rect.top) - (block.bottom - block.top);
        RECT at = rect;
        if (spare > 0)
            at.top += spare / 2;
        DrawWholeText(dc, text, at, format);
    });
}

bool DrawLogLineOn(CSurface* surface, gdi::Font* font, const std::string& text, RECT rect, COLORREF colour,
                   COLORREF back, bool opaque, unsigned format)
{
    return WithTextDC(surface, font, colour, [&](gdi::DeviceContext& dc) {
        // This overrides the transparent mode WithTextDC set, so `opaque` paints `back` behind the
        // letters.
        dc.SetBkMode(opaque ? gdi::OPAQUE : gdi::TRANSPARENT);
        dc.SetBkColor(back);
        DrawWholeText(dc, text, rect, format | gdi::DT_NOPREFIX);
    });
}

int MeasureText(gdi::Font* font, const std::string& text)
{
    if (!font)
        return 0;
    int width = 0;
    // The advances of single bytes are summed, so kerning plays no part in the width.
    for (unsigned char c : text)
        width += font->Advance(c);
    return width;
}

std::string TailThatFits(gdi::Font* font, const std::string& text, int width)
{
    size_t start = 0;
    int measured = MeasureText(font, text);
    // Characters are dropped from the front until the rest fits. With 8-pixel advances, "abcdef"
    // (48) in 30 pixels becomes "def" (24). Without a font the measure is 0, so the whole text is
    // kept.
    while (start < text.size() && measured > width && font)
        measured -= font->Advance(static_cast<unsigned char>(text[start++]));
    return text.substr(start);
}

bool CScreenButton::Build(CDisplay* display, const CArtRow& face, int px, int py, const std::string& caption,
                          gdi::Font* font)
{
    return BuildSized(display, face, px, py, face.width, face.height, caption, font);
}

bool CScreenButton::BuildSized(CDisplay* display, const CArtRow& face, int px, int py, int w, int h,
                               const std::string& caption, gdi::Font* font)
{
    // Place, size and caption are stored before any check, so Contains answers even when no face
    // can be built.
    x = px;
    y = py;
    width = w;
    height = h;
    strCaption = caption;
    pNormal.reset();
    pHover.reset();
    if (!display || !face.pSurface || w <= 0 || h <= 0)
        return false;
    // Each call makes its own w by h keyed surface from the face art, so the two faces can carry
    // captions in different colours.
    auto make = [&]() -> SurfacePtr {
        CSurface* copy = display->CreateKeyedSurface(face.pSurface.get(), w, h);
        if (!copy)
            return nullptr;
        return SurfacePtr(copy, [](CSurface* s) {
            s->Release();
            delete s;
        });
    };
    pNormal = make();
    pHover = make();
    if (!pNormal || !pHover)
        return false;
    RECT text{10, 0, width - 10, height};
    const unsigned format = gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE;
    DrawTextOn(pNormal.get(), font, caption, text, kCaptionNormal, format);
    DrawTextOn(pHover.get(), font, caption, text, kCaptionHover, format);
    return true;
}

HRESULT CScreenButton::Draw(CSurface* target, bool hovered) const
{
    // With no face built the pointer is null, and BlitKeyed returns DD_OK without drawing.
    return BlitKeyed(target, x, y, (hovered ? pHover : pNormal).get());
}

HRESULT BlitKeyed(CSurface* target, int x, int y, CSurface* source)
{
    if (!target || !source)
        return DD_OK;
    RECT src{0, 0, source->GetWidth(), source->GetHeight()};
    return target->BltFast(x, y, source, &src, DDBLTFAST_SRCCOLORKEY);
}

void ScreenSound(int id)
{
    if (g_pGame)
        g_pGame->PlaySound(id, id == 1 ? 0.4f : 1.0f);
}

SurfacePtr LoadKeyedBitmap(CDisplay* display, const std::string& path)
{
    if (!display || !display->IsUsable())
        return nullptr;
    int w = 0, h = 0;
    CSurface* surface = display->BitmapToSurface(path, &w, &h, false);
    if (!surface) {
        platform::ShowMessageBox(platform::ShownFileName(path), "Failed to open file:", platform::MessageIcon::Error);
        return nullptr;
    }
    DDCOLORKEY key{};
    // The bitmap is keyed as the art list keys its rows, so keyed blits leave those pixels out.
    key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = display->ColorMatch(surface, 0xFF00FF);
    surface->SetColorKey(DDCKEY_SRCBLT, &key);
    return SurfacePtr(surface, [](CSurface* s) {
        s->Release();
        delete s;
    });
}
