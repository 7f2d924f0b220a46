// FreeType fonts: face lookup (Arial -> Liberation Sans), cell-height sizing and glyph rendering.
#include "platform/gdi/Font.h"

#include "platform/system/CodePage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace platform::gdi {
namespace {

// Shared FreeType state, reached only under `lock`: `ft` starts lazily on first use, `failed`
// keeps a failed start from being retried, and `added` holds the families registered by
// AddFontFile.
struct Library {
    std::mutex lock;
    FT_Library ft = nullptr;
    bool failed = false;
    // lower-case family name -> style index (bit 0 bold, bit 1 italic) -> file
    std::map<std::string, std::map<int, std::string>> added;
};

Library& TheLibrary()
{
    static Library* library = new Library(); // lives to process end; fonts may be freed by late destructors
    return *library;
}

// Locked access to the FreeType library; null when it cannot start.
FT_Library LockedLibrary(Library& lib)
{
    // Callers must already hold `lib.lock`. The first failed FT_Init_FreeType sets `failed`, so
    // every later call returns null at once.
    if (!lib.ft && !lib.failed && FT_Init_FreeType(&lib.ft) != 0) {
        lib.ft = nullptr;
        lib.failed = true;
    }
    return lib.ft;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int StyleIndex(bool bold, bool italic)
{
    return (bold ? 1 : 0) | (italic ? 2 : 0);
}

std::vector<std::string> FontFolders()
{
    std::vector<std::string> folders;
    if (const char* env = std::getenv("ZR_FONT_DIR"); env && *env)
        folders.emplace_back(env);
    folders.emplace_back("/usr/share/fonts/truetype/liberation2");
    folders.emplace_back("/usr/share/fonts/truetype/liberation");
    return folders;
}

} // namespace

// Registered families win. An exact style match is returned, otherwise the family's lowest style
// index (std::map order). For example, with only a bold file registered, a regular request gets
// the bold file.
std::string FindFontFile(const std::string& face, bool bold, bool italic)
{
    std::string name = Lower(face);
    {
        Library& lib = TheLibrary();
        std::lock_guard<std::mutex> guard(lib.lock);
        auto it = lib.added.find(name);
        if (it != lib.added.end() && !it->second.empty()) {
            auto exact = it->second.find(StyleIndex(bold, italic));
            return exact != it->second.end() ? exact->second : it->second.begin()->second;
        }
    }
    // The substring tests run in order, so later ones override earlier ones: "sans serif" ends as
    // Sans and "sans mono" as Mono. Names matching none of them stay Sans.
    std::string family = "LiberationSans";
    if (name.find("times") != std::string::npos || name.find("serif") != std::string::npos)
        family = "LiberationSerif";
    if (name.find("sans") != std::string::npos)
        family = "LiberationSans";
    if (name.find("courier") != std::string::npos || name.find("mono") != std::string::npos)
        family = "LiberationMono";
    static const char* kStyles[4] = {"Regular", "Bold", "Italic", "BoldItalic"};
    // StyleIndex picks the suffix. For example, bold and italic give index 3, so the file is
    // "LiberationSans-BoldItalic.ttf".
    std::string file = family + "-" + kStyles[StyleIndex(bold, italic)] + ".ttf";
    // With an error_code, a missing or unreadable folder counts as "not here" instead of throwing.
    std::error_code ec;
    // ZR_FONT_DIR, when set, is searched first, so a file there shadows the system folders.
    for (const std::string& folder : FontFolders()) {
        std::filesystem::path p = std::filesystem::path(folder) / file;
        if (std::filesystem::is_regular_file(p, ec))
            return p.string();
    }
    // An empty result tells Font::Create to retry with "Arial", and then to give up.
    return {};
}

// Only face 0 of the file is read. It is keyed by lower-cased family name and by the style flags,
// so a second file with the same family and style replaces the first. The face is closed again at
// once, and only the path is kept.
bool AddFontFile(const std::string& path)
{
    Library& lib = TheLibrary();
    std::lock_guard<std::mutex> guard(lib.lock);
    FT_Library ft = LockedLibrary(lib);
    FT_Face face = nullptr;
    if (!ft || FT_New_Face(ft, path.c_str(), 0, &face) != 0)
        return false;
    bool ok = face->family_name != nullptr;
    if (ok) {
        bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        bool italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        lib.added[Lower(face->family_name)][StyleIndex(bold, italic)] = path;
    }
    FT_Done_Face(face);
    return ok;
}

// Drops every style entry whose path equals `path` exactly as a string; the same file spelled
// differently is not matched.
bool RemoveFontFile(const std::string& path)
{
    Library& lib = TheLibrary();
    std::lock_guard<std::mutex> guard(lib.lock);
    bool removed = false;
    for (auto it = lib.added.begin(); it != lib.added.end();) {
        for (auto s = it->second.begin(); s != it->second.end();) {
            if (s->second == path) {
                s = it->second.erase(s);
                removed = true;
            } else {
                ++s;
            }
        }
        // Empty families are erased so that FindFontFile never finds a family with no file.
        it = it->second.empty() ? lib.added.erase(it) : std::next(it);
    }
    return removed;
}

// A character rendered once: text is drawn again every frame, and FreeType's hinting is the dear part. (Outside the
// unnamed namespace: the font's own state holds it.)
struct CachedGlyph {
    int state = 0; // 0 not rendered yet, 1 rendered, -1 FreeType could not render it
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<unsigned char> coverage;
};

// Per-byte caches: `advances` holds -1 until loaded, and `glyphs` is indexed by the same byte.
struct Font::Impl {
    FT_Face face = nullptr;
    int advances[256];
    CachedGlyph glyphs[256];
};

std::unique_ptr<Font> Font::Create(const FontDesc& desc, std::string* error)
{
    // A weight of 600 or more asks for the bold file: FW_BOLD (700) does, FW_NORMAL (400) does
    // not.
    bool bold = desc.weight >= 600;
    std::string file = FindFontFile(desc.face, bold, desc.italic);
    if (file.empty())
        file = FindFontFile("Arial", bold, desc.italic);
    if (file.empty()) {
        if (error)
            *error = "no font file found for \"" + desc.face + "\" (install fonts-liberation2)";
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->m_impl = std::make_unique<Impl>();
    // The -1 lets Advance tell "not loaded yet" from a real zero advance.
    std::fill(std::begin(font->m_impl->advances), std::end(font->m_impl->advances), -1);
    font->m_desc = desc;
    font->m_file = file;
    Library& lib = TheLibrary();
    {
        std::lock_guard<std::mutex> guard(lib.lock);
        FT_Library ft = LockedLibrary(lib);
        // FT_New_Face runs under the lock because all fonts share the one FT_Library. On failure
        // the font is dropped with `face` null, which the destructor tolerates.
        if (!ft || FT_New_Face(ft, file.c_str(), 0, &font->m_impl->face) != 0) {
            font->m_impl->face = nullptr;
            if (error)
                *error = "cannot open font file " + file;
            return nullptr;
        }
    }
    FT_Face face = font->m_impl->face;
    // Falls back to 2048 units when the face reports 0, so the divisions below never divide by
    // zero.
    double upem = face->units_per_EM ? face->units_per_EM : 2048;
    double winAscent = face->ascender, winDescent = -face->descender;
    // The OS/2 win ascent and descent are used when present; otherwise the face's ascender and
    // negated descender (FreeType's descender is negative).
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->usWinAscent) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    // A height of 0 becomes 16; any other height is taken as its magnitude, capped at 1000.
    int height = desc.height == 0 ? 16 : std::min(std::abs(desc.height), 1000);
    // A negative request is the em size itself. A positive one is scaled so that win ascent plus
    // descent fills the cell. For example, height 16 with upem 2048 and win sum 2288 gives ppem
    // 32768/2288 ≈ 14.32.
    double ppem = desc.height < 0 ? height : height * upem / (winAscent + winDescent);
    // FreeType takes 26.6 fixed point, so ppem is multiplied by 64. At 72 dpi one point equals one
    // pixel.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64.0)), 72, 72);
    FontMetrics& m = font->m_metrics;
    m.ascent = static_cast<int>(std::lround(winAscent * ppem / upem));
    if (desc.height > 0) {
        // For a cell request, descent takes the remainder so that ascent plus descent equals the
        // request despite rounding. In the example, ascent is lround(1854·14.32/2048) = 13, so
        // descent is 3.
        m.descent = height - m.ascent;
    } else {
        m.descent = static_cast<int>(std::lround(winDescent * ppem / upem));
    }
    m.height = m.ascent + m.descent;
    // The average width is the cached advance of 'x'.
    m.averageWidth = font->Advance('x');
    return font;
}

Font::~Font()
{
    // `m_impl` or `face` may be null when Create failed. The lock is taken because FT_Done_Face
    // touches the shared library.
    if (m_impl && m_impl->face) {
        Library& lib = TheLibrary();
        std::lock_guard<std::mutex> guard(lib.lock);
        FT_Done_Face(m_impl->face);
    }
}

static FT_Int32 LoadFlags(const FontDesc& desc)
{
    // Without antialiasing, glyphs are hinted for and rendered as 1-bit bitmaps; Rasterize expands
    // those bits to 0 or 255.
    return desc.antialias ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
}

int Font::Advance(unsigned char ch)
{
    // `cached` is a reference, so what is computed below stays in the table.
    int& cached = m_impl->advances[ch];
    if (cached >= 0)
        return cached;
    FT_Face face = m_impl->face;
    // Set to 0 before loading, so a character FreeType cannot load is cached with advance 0 and is
    // not tried again.
    cached = 0;
    if (FT_Load_Char(face, CodePointOf1252(ch), LoadFlags(m_desc)) == 0)
        cached = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    return cached;
}

static bool Rasterize(FT_Face face, FT_Int32 flags, unsigned char ch, CachedGlyph& out)
{
    if (FT_Load_Char(face, CodePointOf1252(ch), flags | FT_LOAD_RENDER) != 0)
        return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.width = static_cast<int>(bm.width);
    out.rows = static_cast<int>(bm.rows);
    std::vector<unsigned char>& cov = out.coverage;
    // The copy is packed as rows × width with no padding, the layout Glyph::coverage promises.
    cov.assign(static_cast<size_t>(out.width) * out.rows, 0);
    // Each source row starts `pitch` bytes after the last, which can exceed the width because of
    // row padding, so the stride comes from the pitch's magnitude.
    int pitch = std::abs(bm.pitch);
    for (int y = 0; y < out.rows; ++y) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < out.width; ++x) {
            unsigned char v;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else
                v = row[x];
            cov[static_cast<size_t>(y) * out.width + x] = v;
        }
    }
    return true;
}

bool Font::RenderGlyph(unsigned char ch, Glyph& glyph)
{
    CachedGlyph& cached = m_impl->glyphs[ch];
    // Rasterizing happens at most once per byte; a failure is kept as -1 and not retried.
    if (cached.state == 0)
        cached.state = Rasterize(m_impl->face, LoadFlags(m_desc), ch, cached) ? 1 : -1;
    // The advance is filled in even when rendering fails, so callers can still move the pen past
    // the character.
    glyph = Glyph{};
    glyph.advance = Advance(ch);
    if (cached.state < 0)
        return false;
    glyph.left = cached.left;
    glyph.top = cached.top;
    glyph.width = cached.width;
    glyph.rows = cached.rows;
    // This points into the cached vector, which is never refilled after the first rasterization,
    // so it stays valid while the font lives.
    glyph.coverage = cached.coverage.data();
    return true;
}

} // namespace platform::gdi
