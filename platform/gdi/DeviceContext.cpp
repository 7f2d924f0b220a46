// Device context drawing: text layout (lines, word breaks, alignment, clipping), glyph blending and pixels.
#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::gdi {
namespace {

// Far beyond any surface, and far enough from the int limits for text arithmetic.
constexpr int kFar = 1 << 24;

// 2^24 is far inside the int range, so the sums and differences DrawText forms from a few such
// values cannot overflow. Example: right − left is at most 2^25.
int FarClamp(int value)
{
    return std::clamp(value, -kFar, kFar);
}

// Coverage a runs from 0 to 255. Each channel is mixed in 8-bit space and rounded to nearest
// through the +127. Example: a colour channel of 255 over 0 with a = 128 gives (32640 + 127) / 255
// = 128.
uint16_t BlendCoverage(uint16_t dst, COLORREF colour, int a)
{
    if (a >= 255)
        return ColorRefTo565(colour);
    COLORREF d = Rgb565ToColorRef(dst);
    int ia = 255 - a;
    int r = (GetRValue(colour) * a + GetRValue(d) * ia + 127) / 255;
    int g = (GetGValue(colour) * a + GetGValue(d) * ia + 127) / 255;
    int b = (GetBValue(colour) * a + GetBValue(d) * ia + 127) / 255;
    return ColorRefTo565(RGB(r, g, b));
}

} // namespace

// m_pBitmap stays null, so every drawing call takes the 16-bit surface path.
DeviceContext::DeviceContext(PixelSurface& target) : m_pSurface(&target) {}

// m_pSurface points at the empty m_noSurface rather than null; the non-null m_pBitmap routes every
// call to the bitmap.
DeviceContext::DeviceContext(DeviceBitmap& target) : m_pSurface(&m_noSurface), m_pBitmap(&target) {}

RECT DeviceContext::Bounds() const
{
    return m_pBitmap ? RECT{0, 0, m_pBitmap->Width(), m_pBitmap->Height()} : m_pSurface->Bounds();
}

// Unclipped; FillSolidRect applies the clip region before calling this.
void DeviceContext::FillRect(const RECT& rect, COLORREF colour)
{
    if (!m_pBitmap) {
        m_pSurface->Fill(&rect, ColorRefTo565(colour));
        return;
    }
    m_pBitmap->Fill(rect, colour);
}

// No bounds check is made here; BlendGlyph has already limited x and y to the clip. The bitmap
// path uses the same rounded mix as BlendCoverage.
void DeviceContext::BlendPixel(int x, int y, COLORREF colour, int alpha)
{
    if (!m_pBitmap) {
        uint16_t* row = m_pSurface->Row(y);
        row[x] = BlendCoverage(row[x], colour, alpha);
        return;
    }
    if (alpha < 255) {
        COLORREF d = m_pBitmap->GetPixel(x, y);
        int ia = 255 - alpha;
        colour = RGB((GetRValue(colour) * alpha + GetRValue(d) * ia + 127) / 255,
                     (GetGValue(colour) * alpha + GetGValue(d) * ia + 127) / 255,
                     (GetBValue(colour) * alpha + GetBValue(d) * ia + 127) / 255);
    }
    m_pBitmap->SetPixel(x, y, colour);
}

// Example: left 7, glyph width 8, clip 10..12 give x0 = 3 and x1 = min(8, 5) = 5, so glyph columns
// 3 and 4 land on pixels 10 and 11.
void DeviceContext::BlendGlyph(int left, int top, const Font::Glyph& glyph, const RECT& clip)
{
    // The glyph's rows and columns inside the clip, found once rather than per pixel.
    const int x0 = std::max(0, clip.left - left), x1 = std::min(glyph.width, clip.right - left);
    const int y0 = std::max(0, clip.top - top), y1 = std::min(glyph.rows, clip.bottom - top);
    // A clip region of several rectangles is asked pixel by pixel; one rectangle is the clip's box already.
    const Region* region = m_clip && m_clip->Rects().size() > 1 ? &*m_clip : nullptr;
    // The memo holds results for one text colour, so it is cleared whenever that colour changes.
    if (m_blendColour != m_textColour) {
        std::fill(std::begin(m_aBlendMemo), std::end(m_aBlendMemo), 0);
        m_blendColour = m_textColour;
    }
    for (int gy = y0; gy < y1; ++gy) {
        const unsigned char* coverage = glyph.coverage + static_cast<size_t>(gy) * glyph.width;
        if (m_pBitmap) {
            for (int gx = x0; gx < x1; ++gx)
                if (coverage[gx] && (!region || region->Contains(left + gx, top + gy)))
                    BlendPixel(left + gx, top + gy, m_textColour, coverage[gx]);
            continue;
        }
        uint16_t* row = m_pSurface->Row(top + gy);
        for (int gx = x0; gx < x1; ++gx) {
            if (!coverage[gx] || (region && !region->Contains(left + gx, top + gy)))
                continue;
            uint16_t& pixel = row[left + gx];
            // There is one memo per coverage value. Its high bits hold the destination pixel + 1
            // (so a cleared memo of 0 never matches) and its low 16 bits hold the blend, so runs
            // over a flat background blend each coverage level once.
            uint64_t& memo = m_aBlendMemo[coverage[gx]];
            if (memo >> 16 != pixel + 1u)
                memo = (uint64_t{pixel} + 1) << 16 | BlendCoverage(pixel, m_textColour, coverage[gx]);
            pixel = static_cast<uint16_t>(memo);
        }
    }
}

DeviceContext::~DeviceContext() = default;

Font* DeviceContext::SelectFont(Font* font)
{
    Font* old = m_pFont;
    m_pFont = font;
    return old;
}

// The default font is created once on first use. Callers still check for null, because
// Font::Create may fail.
Font* DeviceContext::CurrentFont()
{
    if (m_pFont)
        return m_pFont;
    if (!m_defaultFont)
        m_defaultFont = Font::Create(FontDesc{});
    return m_defaultFont.get();
}

COLORREF DeviceContext::SetTextColor(COLORREF colour)
{
    COLORREF old = m_textColour;
    m_textColour = colour;
    return old;
}

COLORREF DeviceContext::SetBkColor(COLORREF colour)
{
    COLORREF old = m_bkColour;
    m_bkColour = colour;
    return old;
}

// Any mode other than TRANSPARENT or OPAQUE is ignored, but the old mode is still returned.
int DeviceContext::SetBkMode(int mode)
{
    int old = m_nBkMode;
    if (mode == TRANSPARENT || mode == OPAQUE)
        m_nBkMode = mode;
    return old;
}

// A breakCount of zero or less turns justification off, and a negative extra counts as zero.
bool DeviceContext::SetTextJustification(int breakExtra, int breakCount)
{
    m_nBreakExtra = breakCount > 0 ? std::max(breakExtra, 0) : 0;
    m_nBreakCount = breakCount > 0 ? breakCount : 0;
    return true;
}

// Measures one byte per character with the same spacing DrawLine uses, so measured and drawn
// widths match. Example: extra 7 over 3 breaks gives the blanks 3, 2 and 2 extra pixels; later
// blanks get the quotient 2.
int DeviceContext::LineWidth(const std::string& text)
{
    Font* font = CurrentFont();
    if (!font)
        return 0;
    int width = 0, breaks = 0;
    for (unsigned char ch : text) {
        width += font->Advance(ch);
        if (ch == ' ' && m_nBreakCount > 0) {
            width += m_nBreakExtra / m_nBreakCount + (breaks < m_nBreakExtra % m_nBreakCount ? 1 : 0);
            ++breaks;
        }
    }
    return width;
}

void DeviceContext::DrawLine(int x, int y, const std::string& text, const RECT& clip)
{
    Font* font = CurrentFont();
    if (!font)
        return;
    const FontMetrics& m = font->Metrics();
    // The background is filled first, so the glyphs are blended over it.
    if (m_nBkMode == OPAQUE) {
        RECT box = IntersectRects(RECT{x, y, x + LineWidth(text), y + m.height}, clip);
        if (!IsRectEmpty(box))
            FillSolidRect(box, m_bkColour);
    }
    int pen = x, baseline = y + m.ascent, breaks = 0;
    Font::Glyph glyph;
    for (unsigned char ch : text) {
        if (font->RenderGlyph(ch, glyph))
            BlendGlyph(pen + glyph.left, baseline - glyph.top, glyph, clip);
        pen += glyph.advance;
        if (ch == ' ' && m_nBreakCount > 0) {
            pen += m_nBreakExtra / m_nBreakCount + (breaks < m_nBreakExtra % m_nBreakCount ? 1 : 0);
            ++breaks;
        }
    }
    if (font->Desc().underline) {
        // Below the baseline, inside the cell's descent.
        const int thickness = std::max(1, m.height / 20);
        const int top = baseline + std::max(1, m.descent / 2);
        RECT line = IntersectRects(RECT{x, top, pen, std::min(top + thickness, y + m.height)}, clip);
        if (!IsRectEmpty(line))
            FillSolidRect(line, m_textColour);
    }
}

// A negative count means the text ends at its nul; otherwise the text stops at count bytes or at
// an earlier nul. A trailing lone '&' is dropped, and tab stops are counted from the start of the
// whole output, not from each line.
std::string DeviceContext::Prepare(const char* text, int count, unsigned format) const
{
    if (!text)
        return {};
    size_t length = count < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(count));
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '&' && !(format & DT_NOPREFIX)) {
            // "&&" draws one ampersand; a single one marks the next letter and is not drawn.
            if (i + 1 < length && text[i + 1] == '&')
                out.push_back(text[++i]);
            continue;
        }
        if (c == '\t' && (format & DT_EXPANDTABS)) {
            do
                out.push_back(' ');
            while (out.size() % 8 != 0);
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// Builds every line first; then DT_CALCRECT returns their bounding size without drawing, and
// otherwise each line is aligned and drawn. The return value is the height of the text.
int DeviceContext::DrawText(const char* text, int count, RECT* target, unsigned format)
{
    Font* font = CurrentFont();
    if (!target || !font)
        return 0;
    // Coordinates far off any surface are pulled in, so that no sum below can overflow.
    RECT box{FarClamp(target->left), FarClamp(target->top), FarClamp(target->right), FarClamp(target->bottom)};
    RECT* rect = &box;
    std::string prepared = Prepare(text, count, format);
    const int cell = font->Metrics().height;
    const int boxWidth = rect->right - rect->left;

    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        std::string flat;
        for (char c : prepared)
            if (c != '\r' && c != '\n')
                flat.push_back(c);
        lines.push_back(Line{flat, LineWidth(flat)});
    } else {
        size_t start = 0;
        // The test uses <=, so empty text still gives one empty line, and text ending in '\n'
        // gives a final empty line.
        while (start <= prepared.size()) {
            size_t end = prepared.find('\n', start);
            std::string para = prepared.substr(start, end == std::string::npos ? std::string::npos : end - start);
            para.erase(std::remove(para.begin(), para.end(), '\r'), para.end());
            if (!(format & DT_WORDBREAK) || LineWidth(para) <= boxWidth) {
                lines.push_back(Line{para, LineWidth(para)});
            } else {
                // Break at blanks; a single word wider than the box stays whole.
                size_t pos = 0;
                // Greedy wrapping: words are added while the candidate, blanks included, fits the
                // box. The lineEnd > pos test puts at least one word on every line, so the loop
                // always advances.
                while (pos < para.size()) {
                    size_t lineEnd = pos, scan = pos;
                    while (scan < para.size()) {
                        size_t wordEnd = para.find(' ', scan);
                        if (wordEnd == std::string::npos)
                            wordEnd = para.size();
                        if (lineEnd > pos && LineWidth(para.substr(pos, wordEnd - pos)) > boxWidth)
                            break;
                        lineEnd = wordEnd;
                        scan = wordEnd + 1;
                    }
                    std::string piece = para.substr(pos, lineEnd - pos);
                    lines.push_back(Line{piece, LineWidth(piece)});
                    pos = lineEnd;
                    // Blanks at a break start no line; they are skipped.
                    while (pos < para.size() && para[pos] == ' ')
                        ++pos;
                }
            }
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }

    const int total = cell * static_cast<int>(lines.size());
    int widest = 0;
    for (const Line& l : lines)
        widest = std::max(widest, l.width);
    if (format & DT_CALCRECT) {
        *target = RECT{rect->left, rect->top, rect->left + widest, rect->top + total};
        return total;
    }

    // Vertical alignment applies only to single-line text; multi-line text always starts at the
    // top.
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - cell) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - cell;
    }
    RECT clip = GetClipBox();
    if (!(format & DT_NOCLIP))
        clip = IntersectRects(clip, *rect);
    if (!IsRectEmpty(clip)) {
        for (size_t i = 0; i < lines.size(); ++i) {
            int x = rect->left;
            if (format & DT_CENTER)
                x = rect->left + (boxWidth - lines[i].width) / 2;
            else if (format & DT_RIGHT)
                x = rect->right - lines[i].width;
            DrawLine(x, y + cell * static_cast<int>(i), lines[i].text, clip);
        }
    }
    // The height includes the alignment offset. Example: a box 100 high with a cell of 16 and
    // DT_VCENTER puts y 42 down and returns 58.
    if (format & (DT_VCENTER | DT_BOTTOM))
        return (y - rect->top) + total;
    return total;
}

// With DT_NOPREFIX every '&' is drawn as it stands, and tabs are not expanded.
bool DeviceContext::TextOut(int x, int y, const char* text, int count)
{
    if (!text || !CurrentFont())
        return false;
    DrawLine(FarClamp(x), FarClamp(y), Prepare(text, count, DT_NOPREFIX), GetClipBox());
    return true;
}

bool DeviceContext::GetTextExtentPoint32(const char* text, int count, SIZE* size)
{
    Font* font = CurrentFont();
    if (!size || !font)
        return false;
    // Measured exactly as TextOut prepares its text, so an extent matches the drawn width.
    std::string prepared = Prepare(text, count, DT_NOPREFIX);
    size->cx = LineWidth(prepared);
    size->cy = font->Metrics().height;
    return true;
}

void DeviceContext::SelectClipRgn(const Region* region)
{
    if (region)
        m_clip = *region;
    else
        m_clip.reset();
}

// With no clip yet, the whole target becomes the region before it is narrowed.
void DeviceContext::IntersectClipRect(const RECT& rect)
{
    if (!m_clip)
        m_clip = Region(Bounds());
    m_clip->IntersectRect(rect);
}

// The region's box is limited to the target, so the result is never larger than the target.
RECT DeviceContext::GetClipBox() const
{
    return m_clip ? IntersectRects(m_clip->GetBox(), Bounds()) : Bounds();
}

bool DeviceContext::PtVisible(int x, int y) const
{
    const RECT b = Bounds();
    return x >= b.left && y >= b.top && x < b.right && y < b.bottom && (!m_clip || m_clip->Contains(x, y));
}

// Returns the colour actually stored, which on a 16-bit surface is the 565-rounded value. Points
// outside the target or the clip give CLR_INVALID.
COLORREF DeviceContext::SetPixel(int x, int y, COLORREF colour)
{
    if (!PtVisible(x, y))
        return CLR_INVALID;
    if (m_pBitmap) {
        m_pBitmap->SetPixel(x, y, colour);
        return m_pBitmap->GetPixel(x, y);
    }
    uint16_t p = ColorRefTo565(colour);
    m_pSurface->SetPixel(x, y, p);
    return Rgb565ToColorRef(p);
}

// The bitmap path reads without a bounds check; only the surface path returns CLR_INVALID.
COLORREF DeviceContext::GetPixel(int x, int y) const
{
    if (m_pBitmap)
        return m_pBitmap->GetPixel(x, y);
    if (!m_pSurface->Contains(x, y))
        return CLR_INVALID;
    return Rgb565ToColorRef(m_pSurface->GetPixel(x, y));
}

// With a region, each of its rectangles is filled separately after being cut to the requested
// rectangle.
bool DeviceContext::FillSolidRect(const RECT& rect, COLORREF colour)
{
    if (!m_clip) {
        FillRect(rect, colour);
        return true;
    }
    for (const RECT& r : m_clip->Rects())
        FillRect(IntersectRects(r, rect), colour);
    return true;
}

// Copies without scaling, so source and destination sizes must be equal and not negative; an area
// of zero passes and succeeds.
bool AlphaBlend(DeviceContext& dst, int dx, int dy, int width, int height, DeviceContext& src, int sx, int sy,
                int srcWidth, int srcHeight, uint8_t constantAlpha)
{
    if (width != srcWidth || height != srcHeight || width < 0 || height < 0)
        return false;
    dst.Target().BlendFrom(dx, dy, src.Target(), RECT{sx, sy, sx + width, sy + height}, constantAlpha);
    return true;
}

} // namespace platform::gdi
