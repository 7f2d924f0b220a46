// The metafile player's record loops: Windows metafile records (16-bit parameters, most in reverse order) and
// enhanced metafile records (32-bit fields), every size and count checked against the record before use.
#include "imagelib/MetafilePlayer.h"
#include "imagelib/RasterTypes.h"
#include "platform/system/CodePage.h"

#include <algorithm>
#include <cstring>

using rasterbytes::Get16;
using rasterbytes::Get32;
using rasterbytes::GetS16;
using rasterbytes::GetS32;

namespace {

// Reads the field the way Get32 does, then copies its bits into a float. The memcpy reinterprets
// the bits without casting pointers.
float F32(const uint8_t* p)
{
    const uint32_t bits = Get32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A face name from at most `n` bytes (or 16-bit units when `wide`), up to the first zero, printable ASCII kept.
std::string FaceName(const uint8_t* p, size_t n, bool wide)
{
    std::string face;
    const size_t step = wide ? 2 : 1;
    // The name stops at 31 characters, at the first zero, or when the next unit would not fit in
    // n. In wide mode an odd trailing byte is therefore ignored. Characters that are not printable
    // are dropped but do not end the name. For example, a wide field of 64 bytes yields at most 31
    // characters.
    for (size_t i = 0; i + step <= n && face.size() < 31; i += step) {
        const uint32_t c = wide ? Get16(p + i) : p[i];
        if (c == 0)
            break;
        if (c >= 0x20 && c < 0x7F)
            face.push_back(static_cast<char>(c));
    }
    return face;
}

// A UTF-16 character as a Windows-1252 byte ('?' when it has none).
char To1252(uint16_t c)
{
    // A negative result means the character has no single-byte form in the code page.
    const int b = platform::ByteOf1252(c);
    return b < 0 ? '?' : static_cast<char>(b);
}

} // namespace

bool ReadEmfHeader(const uint8_t* data, size_t size, MetafileEmfHeader& h)
{
    // The data must start with a record of type 1 that is at least 88 bytes long, because the
    // fields read below reach offset 87.
    if (!data || size < 88 || Get32(data) != 1)
        return false;
    const uint32_t recordSize = Get32(data + 4);
    // The header's own size must be a multiple of 4, must fit in the data, and the signature field
    // at offset 40 must match.
    if (recordSize < 88 || recordSize % 4 != 0 || recordSize > size || Get32(data + 40) != 0x464D4520)
        return false;
    h.left = GetS32(data + 8), h.top = GetS32(data + 12), h.right = GetS32(data + 16), h.bottom = GetS32(data + 20);
    h.bytes = Get32(data + 48);
    // The declared total size must cover at least the header and fit in the data. PlayEmf later
    // plays only this many bytes.
    if (h.bytes < recordSize || h.bytes > size)
        return false;
    h.handles = Get16(data + 56);
    h.deviceWidth = GetS32(data + 72), h.deviceHeight = GetS32(data + 76);
    h.millimetresWidth = GetS32(data + 80), h.millimetresHeight = GetS32(data + 84);
    return true;
}

// ---- Windows metafiles ----

void CMetafilePlayer::PlayWmf(const uint8_t* data, size_t size, int32_t left, int32_t top, int32_t right,
                              int32_t bottom)
{
    // A header shorter than 18 bytes stops play before any field is read.
    if (!data || size < 18) {
        Stop("header cut short");
        return;
    }
    // The object table gets one empty slot for each object in the 16-bit count at offset 10.
    m_objects.assign(Get16(data + 6 + 4), Object{});
    m_state = State{};
    // The window is set to the placement box and the viewport to the output size, so the box is
    // stretched over the whole output.
    m_state.mapMode = 8;
    SetWindowOrg(left, top);
    // A box with equal edges gets extent 1, so the window extent is never zero; for example, left
    // = right = 100 gives width 1.
    SetWindowExt(right != left ? double(right) - left : 1, bottom != top ? double(bottom) - top : 1);
    SetViewportExt(m_nWidth, m_nHeight);
    // Records start after the header, whose size in 16-bit words is at offset 2. The start is
    // never earlier than byte 18, so a header size of 5 words still starts at 18.
    size_t pos = std::max<size_t>(18, size_t(Get16(data + 2)) * 2);
    while (!m_bStopped && pos < size) {
        if (size - pos < 6)
            return Stop("record cut short");
        // The record size is in 16-bit words. Doubling it in 64 bits keeps a size near the 32-bit
        // limit from wrapping.
        const uint64_t bytes = uint64_t(Get32(data + pos)) * 2;
        const uint16_t function = Get16(data + pos + 4);
        // Every record needs its 6-byte head (size and function) and must end within the data.
        if (bytes < 6 || bytes > size - pos)
            return Stop("record size past the end");
        // Function 0 ends play without an error.
        if (function == 0)
            return; // end of file
        // Every record counts against kMaxRecords, including records that draw nothing.
        if (m_nRecords >= kMaxRecords)
            return Stop("too many records");
        ++m_nRecords;
        // The record's parameters start after its 6-byte head. A record too short for its function
        // stops all play.
        if (!WmfRecord(function, data + pos + 6, static_cast<size_t>(bytes - 6)))
            return Stop("record too short for its contents");
        pos += static_cast<size_t>(bytes);
    }
}

bool CMetafilePlayer::WmfRecord(uint16_t function, const uint8_t* p, size_t n)
{
    // Parameter i as a signed 16-bit value; `need` words must be there.
    auto s = [p](size_t i) { return double(GetS16(p + 2 * i)); };
    auto need = [n](size_t words) { return n >= words * 2; };
    switch (function) {
    case 0x001E:
        SaveDC();
        return true;
    case 0x0127:
        // In the form need(k) && (call, true), the comma makes the case return true once the
        // record is long enough. A short record returns false and skips the call.
        return need(1) && (RestoreDC(GetS16(p)), true);
    case 0x0201:
        return need(2) && (m_state.bkColour = Get32(p), true);
    case 0x0209:
        return need(2) && (m_state.textColour = Get32(p), true);
    case 0x0102:
        // Mode 1 means transparent; any other value means opaque.
        return need(1) && (m_state.bkMode = Get16(p) == 1 ? platform::gdi::TRANSPARENT : platform::gdi::OPAQUE, true);
    case 0x0103:
        return need(1) && (SetMapMode(Get16(p)), true);
    case 0x0106:
        return need(1) && (SetFillMode(Get16(p)), true);
    case 0x012E:
        return need(1) && (m_state.textAlign = Get16(p), true);
    case 0x020B:
        return need(2) && (SetWindowOrg(s(1), s(0)), true);
    case 0x020C:
        return need(2) && (SetWindowExt(s(1), s(0)), true);
    case 0x020D:
        return need(2) && (SetViewportOrg(s(1), s(0)), true);
    case 0x020E:
        return need(2) && (SetViewportExt(s(1), s(0)), true);
    case 0x020F:
        // These records shift the current origin by the offsets instead of replacing it.
        return need(2) && (SetWindowOrg(m_state.winOrgX + s(1), m_state.winOrgY + s(0)), true);
    case 0x0211:
        return need(2) && (SetViewportOrg(m_state.vpOrgX + s(1), m_state.vpOrgY + s(0)), true);
    case 0x0410:
        return need(4) && (ScaleWindowExt(s(3), s(2), s(1), s(0)), true);
    case 0x0412:
        return need(4) && (ScaleViewportExt(s(3), s(2), s(1), s(0)), true);
    case 0x0213:
        return need(2) && (LineTo(s(1), s(0)), true);
    case 0x0214:
        return need(2) && (MoveTo(s(1), s(0)), true);
    case 0x041B:
        return need(4) && (Rectangle(s(3), s(2), s(1), s(0)), true);
    case 0x061C:
        return need(6) && (RoundRect(s(5), s(4), s(3), s(2), s(1), s(0)), true);
    case 0x0418:
        return need(4) && (Ellipse(s(3), s(2), s(1), s(0)), true);
    case 0x041F:
        // The colour takes the first two words; y is s(2) and x is s(3).
        return need(4) && (SetPixel(s(3), s(2), Get32(p)), true);
    case 0x0817:
    case 0x081A:
    case 0x0830: { // end, start, box: each y before x, the box bottom, right, top, left
        if (!need(8))
            return false;
        const ArcKind kind = function == 0x0817 ? ArcKind::Arc : function == 0x081A ? ArcKind::Pie : ArcKind::Chord;
        // The box is s(7) to s(4) as left, top, right, bottom, the start point is s(3), s(2), and
        // the end point is s(1), s(0).
        ArcShape(kind, s(7), s(6), s(5), s(4), s(3), s(2), s(1), s(0));
        return true;
    }
    case 0x0228: // region, brush
        // The region and brush are looked up by their indices in the object table.
        return need(2) && (FillRegion(RegionAt(Get16(p)), BrushAt(Get16(p + 2))), true);
    case 0x012B:
        return need(1) && (FillRegion(RegionAt(Get16(p)), m_state.brush), true);
    case 0x061D: // pattern fill: only the copy of a solid brush is drawn
        if (!need(6))
            return false;
        // Only this one raster operation with a solid brush draws anything. The rectangle runs
        // from x s(5), y s(4) across width s(3) and height s(2).
        if (Get32(p) == 0x00F00021 && m_state.brush.style == platform::gdi::BS_SOLID)
            FillRect(s(5), s(4), s(5) + s(3), s(4) + s(2), m_state.brush.colour);
        return true;
    case 0x0324:
    case 0x0325:
    case 0x0538: {
        // 0x0538 carries several rings with their own counts. 0x0325 is drawn open, and the other
        // two forms are closed.
        const bool many = function == 0x0538;
        if (!need(1))
            return false;
        std::vector<int> counts;
        size_t word = 1;
        uint64_t total = 0;
        if (many) {
            // The ring count comes first, followed by one 16-bit point count per ring, and all of
            // these words must be present.
            const size_t polys = Get16(p);
            if (!need(1 + polys))
                return false;
            for (size_t i = 0; i < polys; ++i)
                total += counts.emplace_back(Get16(p + 2 + 2 * i));
            word += polys;
        } else {
            total = counts.emplace_back(Get16(p));
        }
        // Each point takes 4 bytes, so checking n / 4 first bounds total before need() multiplies
        // it. For example, n = 100 allows at most 25 points.
        if (n / 4 < total || !need(word + 2 * total))
            return false;
        std::vector<POINT> points;
        points.reserve(static_cast<size_t>(total));
        for (size_t i = 0; i < total; ++i)
            points.push_back(Map(s(word + 2 * i), s(word + 2 * i + 1)));
        Poly(points, counts, function != 0x0325);
        return true;
    }
    case 0x012D:
        return need(1) && (SelectObject(Get16(p)), true);
    case 0x01F0:
        return need(1) && (DeleteObject(Get16(p)), true);
    case 0x02FA:
    case 0x02FB:
    case 0x02FC:
    case 0x00F7:
    case 0x01F9:
    case 0x0142:
    case 0x06FF:
        return WmfCreate(function, p, n);
    case 0x0521:
    case 0x0A32:
        return WmfText(function, p, n);
    default:
        // Unknown functions succeed without drawing, so play continues past them.
        return true; // not drawn here
    }
}

bool CMetafilePlayer::WmfCreate(uint16_t function, const uint8_t* p, size_t n)
{
    Object o;
    if (function == 0x02FA) { // pen: style, width (x, y), colour
        if (n < 10)
            return false;
        o.kind = Object::Pen;
        // The colour is read at offset 6, after the 4 bytes of the pen's x and y width.
        o.pen = MakePen(Get16(p), Get32(p + 6));
    } else if (function == 0x02FC) { // brush: style, colour, hatch
        if (n < 6)
            return false;
        o.kind = Object::Brush;
        o.brush = MakeBrush(Get16(p), Get32(p + 2));
    } else if (function == 0x02FB) { // font: 16-bit height, width, escapement, orientation, weight, flags, face
        if (n < 18)
            return false;
        o.kind = Object::Font;
        o.font.height = GetS16(p);
        o.font.weight = GetS16(p + 8);
        o.font.italic = p[10] != 0;
        o.font.underline = p[11] != 0;
        // The face follows the 18 fixed bytes and is read from at most 32 bytes.
        o.font.face = FaceName(p + 18, std::min<size_t>(n - 18, 32), false);
    } else if (function == 0x01F9 || function == 0x0142) {
        o.kind = Object::Brush; // pattern brushes are not drawn
        o.brush = MakeBrush(3, 0);
    } else if (function == 0x06FF) {
        o.kind = Object::Region;
        o.region = WmfRegion(p, n);
    } else {
        o.kind = Object::Other; // palettes hold their slot
    }
    // Every branch reaches AddObject, so each create record adds exactly one object, palettes
    // included.
    AddObject(o);
    return true;
}

bool CMetafilePlayer::WmfText(uint16_t function, const uint8_t* p, size_t n)
{
    if (function == 0x0521) { // count, string padded to even, y, x
        if (n < 2)
            return false;
        // The string is padded to an even length, so a count of 5 takes 6 bytes. After it come y
        // and then x, which makes 4 more bytes.
        const size_t count = Get16(p), padded = (count + 1) & ~size_t(1);
        if (n < 2 + padded + 4)
            return false;
        Text(GetS16(p + 2 + padded + 2), GetS16(p + 2 + padded),
             std::string(reinterpret_cast<const char*>(p + 2), count), nullptr);
        return true;
    }
    // y, x, count, options, [rectangle], string, [spacing]
    if (n < 8)
        return false;
    const size_t count = Get16(p + 4);
    const uint16_t options = Get16(p + 6);
    size_t at = 8;
    double box[4] = {};
    // The rectangle is read when either bit is set, but it reaches Text only with bit 0x0002.
    if (options & 0x0006) { // opaque or clipped: a rectangle follows
        if (n < 16)
            return false;
        for (int i = 0; i < 4; ++i)
            box[i] = GetS16(p + 8 + 2 * i);
        at = 16;
    }
    // At this point at is never past n, because at becomes 16 only after n has been checked to be
    // at least 16.
    if (n - at < count)
        return false;
    // The record stores y before x, so x is read at offset 2 and y at offset 0.
    Text(GetS16(p + 2), GetS16(p), std::string(reinterpret_cast<const char*>(p + at), count),
         (options & 0x0002) ? box : nullptr);
    return true;
}

// ---- enhanced metafiles ----

void CMetafilePlayer::PlayEmf(const uint8_t* data, size_t size)
{
    MetafileEmfHeader h;
    if (!ReadEmfHeader(data, size, h)) {
        Stop("no header record");
        return;
    }
    // Bytes past the declared total are ignored.
    size = h.bytes;
    // The object table gets one empty slot for each handle declared in the header.
    m_objects.assign(h.handles, Object{});
    m_state = State{};
    // Pixels per millimetre are set only when all four device measures are positive; otherwise the
    // previous values remain.
    if (h.deviceWidth > 0 && h.deviceHeight > 0 && h.millimetresWidth > 0 && h.millimetresHeight > 0) {
        m_ppmmX = double(h.deviceWidth) / h.millimetresWidth;
        m_ppmmY = double(h.deviceHeight) / h.millimetresHeight;
    }
    // The header's bounds are stretched over the output. For example, bounds 100..300 on a
    // 400-pixel width give m_fx = 2 and m_ox = -200, so the left bound lands on pixel 0.
    const double bw = double(h.right) - h.left, bh = double(h.bottom) - h.top;
    m_fx = bw > 0 ? m_nWidth / bw : 1;
    m_fy = bh > 0 ? m_nHeight / bh : 1;
    m_ox = -double(h.left) * m_fx, m_oy = -double(h.top) * m_fy;
    // Play starts at byte 0, so the header record itself passes through EmfRecord, where it
    // reaches the default case.
    size_t pos = 0;
    while (!m_bStopped && pos < size) {
        if (size - pos < 8)
            return Stop("record cut short");
        const uint32_t type = Get32(data + pos), bytes = Get32(data + pos + 4);
        // A record must hold its 8-byte head, be a multiple of 4 bytes, and end within the
        // declared total.
        if (bytes < 8 || bytes % 4 != 0 || bytes > size - pos)
            return Stop("record size past the end");
        // Type 14 ends play without an error.
        if (type == 14)
            return; // end of file
        if (m_nRecords >= kMaxRecords)
            return Stop("too many records");
        ++m_nRecords;
        // The record's fields start after its 8-byte head of type and size.
        if (!EmfRecord(type, data + pos + 8, bytes - 8))
            return Stop("record too short for its contents");
        pos += bytes;
    }
}

bool CMetafilePlayer::EmfRecord(uint32_t type, const uint8_t* p, size_t n)
{
    // i(k) is the k-th signed 32-bit field after the head.
    auto i = [p](size_t k) { return double(GetS32(p + 4 * k)); };
    auto need = [n](size_t fields) { return n >= fields * 4; };
    switch (type) {
    case 9:
        return need(2) && (SetWindowExt(i(0), i(1)), true);
    case 10:
        return need(2) && (SetWindowOrg(i(0), i(1)), true);
    case 11:
        return need(2) && (SetViewportExt(i(0), i(1)), true);
    case 12:
        return need(2) && (SetViewportOrg(i(0), i(1)), true);
    case 15:
        return need(3) && (SetPixel(i(0), i(1), Get32(p + 8)), true);
    case 17:
        return need(1) && (SetMapMode(GetS32(p)), true);
    case 19:
        return need(1) && (SetFillMode(GetS32(p)), true);
    case 57: // 1 anticlockwise, 2 clockwise
        // Only 1 and 2 change the direction. Any other value is accepted, leaving the direction as
        // it was.
        return need(1) && (Get32(p) == 1 || Get32(p) == 2 ? void(m_state.clockwise = Get32(p) == 2) : void(), true);
    case 18:
        return need(1) && (m_state.bkMode = Get32(p) == 1 ? platform::gdi::TRANSPARENT : platform::gdi::OPAQUE, true);
    case 22:
        return need(1) && (m_state.textAlign = Get32(p), true);
    case 24:
        return need(1) && (m_state.textColour = Get32(p), true);
    case 25:
        return need(1) && (m_state.bkColour = Get32(p), true);
    case 27:
        return need(2) && (MoveTo(i(0), i(1)), true);
    case 54:
        return need(2) && (LineTo(i(0), i(1)), true);
    case 31:
        return need(4) && (ScaleViewportExt(i(0), i(1), i(2), i(3)), true);
    case 32:
        return need(4) && (ScaleWindowExt(i(0), i(1), i(2), i(3)), true);
    case 33:
        SaveDC();
        return true;
    case 34:
        return need(1) && (RestoreDC(GetS32(p)), true);
    case 37: {
        if (!need(1))
            return false;
        const uint32_t index = Get32(p);
        // With the high bit set, the index names a stock object. Index 0 selects nothing.
        if (index & 0x80000000u)
            SelectStockObject(index & 0x7FFFFFFFu);
        else if (index != 0)
            SelectObject(index);
        return true;
    }
    case 40:
        // Index 0 is skipped; any other index is deleted.
        return need(1) && (Get32(p) != 0 ? DeleteObject(Get32(p)) : void(), true);
    case 42:
        return need(4) && (Ellipse(i(0), i(1), i(2), i(3)), true);
    case 43:
        return need(4) && (Rectangle(i(0), i(1), i(2), i(3)), true);
    case 44:
        return need(6) && (RoundRect(i(0), i(1), i(2), i(3), i(4), i(5)), true);
    case 45:
    case 46:
    case 47:
    case 55: { // box, start, end
        if (!need(8))
            return false;
        static constexpr ArcKind kKinds[] = {ArcKind::Arc, ArcKind::Chord, ArcKind::Pie};
        // kKinds is indexed by type - 45, so 45 gives Arc, 46 Chord and 47 Pie; type 55 is drawn
        // as ArcTo.
        ArcShape(type == 55 ? ArcKind::ArcTo : kKinds[type - 45], i(0), i(1), i(2), i(3), i(4), i(5), i(6), i(7));
        return true;
    }
    case 41: // centre, radius, start and sweep angles in degrees
        // The radius is read unsigned, and both angles are floats.
        return need(5) && (AngleArc(i(0), i(1), Get32(p + 8), F32(p + 12), F32(p + 16)), true);
    case 2:
    case 5:
    case 85:
    case 88:
        return EmfBezier(type, p, n);
    case 71:
    case 74:
        return EmfRegion(type, p, n);
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 86:
    case 87:
    case 89:
    case 90:
    case 91:
        return EmfPolys(type, p, n);
    case 38:
    case 39:
    case 49:
    case 82:
    case 93:
    case 94:
    case 95:
        return EmfCreate(type, p, n);
    case 83:
    case 84:
        return EmfText(type, p, n);
    default:
        return true; // not drawn here
    }
}

bool CMetafilePlayer::EmfPolys(uint32_t type, const uint8_t* p, size_t n)
{
    const bool small = type >= 86;
    // For example, 87 - 83 gives 4 and 91 - 83 gives 8.
    const uint32_t kind = small ? type - 83 : type; // 16-bit kinds map onto 3, 4, 6, 7, 8
    const size_t pointBytes = small ? 4 : 8;
    const bool many = kind == 7 || kind == 8;
    // Bounds, then the ring count and point total (several rings) or the point count (one).
    if (n < 16 + 4 + (many ? 4 : 0))
        return false;
    std::vector<int> counts;
    // For one ring, offset 16 holds the point count. For several rings, it holds the ring count,
    // and offset 20 holds the total.
    uint64_t total = Get32(p + 16);
    size_t at = 20;
    if (many) {
        const uint64_t polys = Get32(p + 16);
        total = Get32(p + 20);
        if (polys > (n - 24) / 4)
            return false;
        uint64_t sum = 0;
        for (size_t k = 0; k < polys; ++k)
            sum += counts.emplace_back(static_cast<int>(std::min<uint32_t>(Get32(p + 24 + 4 * k), 1u << 30)));
        if (sum != total)
            return false;
        at = 24 + static_cast<size_t>(polys) * 4;
    }
    // The points must fit in the bytes left after offset at. Dividing instead of multiplying keeps
    // a huge count from overflowing.
    if (total > (n - at) / pointBytes)
        return false;
    std::vector<POINT> points;
    const bool fromCurrent = kind == 6;
    // Kind 6 starts from the current position, and then moves that position to its last point.
    if (fromCurrent)
        points.push_back(Map(m_state.curX, m_state.curY));
    double x = 0, y = 0;
    for (size_t k = 0; k < total; ++k) {
        const uint8_t* q = p + at + k * pointBytes;
        x = small ? GetS16(q) : GetS32(q);
        y = small ? GetS16(q + 2) : GetS32(q + 4);
        points.push_back(Map(x, y));
    }
    if (!many)
        counts.push_back(static_cast<int>(points.size()));
    if (fromCurrent && total > 0)
        MoveTo(x, y);
    // Kinds 3 and 8 are closed; the other kinds are drawn open.
    Poly(points, counts, kind == 3 || kind == 8);
    return true;
}

bool CMetafilePlayer::EmfCreate(uint32_t type, const uint8_t* p, size_t n)
{
    // The object's table index is the first field of every create record.
    if (n < 4)
        return false;
    const uint32_t index = Get32(p);
    Object o;
    if (type == 38) { // style, width (x, y), colour
        if (n < 20)
            return false;
        o.kind = Object::Pen;
        o.pen = MakePen(Get32(p + 4), Get32(p + 16));
    } else if (type == 95) { // bitmap offsets and sizes, style, width, brush style, colour
        if (n < 36)
            return false;
        o.kind = Object::Pen;
        // This form of pen keeps its style at offset 20 and its colour at offset 32.
        o.pen = MakePen(Get32(p + 20), Get32(p + 32));
    } else if (type == 39) { // style, colour, hatch
        if (n < 12)
            return false;
        o.kind = Object::Brush;
        o.brush = MakeBrush(Get32(p + 4), Get32(p + 8));
    } else if (type == 82) { // height, width, escapement, orientation, weight, flag bytes, face of 32 wide characters
        if (n < 32)
            return false;
        o.kind = Object::Font;
        o.font.height = GetS32(p + 4);
        o.font.weight = GetS32(p + 20);
        o.font.italic = p[24] != 0;
        o.font.underline = p[25] != 0;
        // The face starts at offset 32 and is read from at most 64 bytes, which is 32 wide
        // characters.
        o.font.face = FaceName(p + 32, std::min<size_t>(n - 32, 64), true);
    } else if (type == 93 || type == 94) {
        o.kind = Object::Brush; // pattern brushes are not drawn
        o.brush = MakeBrush(3, 0);
    } else {
        o.kind = Object::Other; // palettes
    }
    // Index 0 and indices past the table drop the object, but the record is still accepted.
    if (index != 0 && index < m_objects.size())
        m_objects[index] = o;
    return true;
}

bool CMetafilePlayer::EmfText(uint32_t type, const uint8_t* p, size_t n)
{
    // Bounds, graphics mode, two scales, then the text record: reference point, count, string offset (from the
    // record's start), options, rectangle, spacing offset.
    if (n < 68)
        return false;
    const bool wide = type == 84;
    const uint64_t count = Get32(p + 36), offset = Get32(p + 40);
    const uint32_t options = Get32(p + 44);
    const uint64_t bytes = count * (wide ? 2 : 1);
    // The string offset counts from the record's start, including the 8-byte head that p skips.
    // The checks run in this order so that each subtraction stays non-negative.
    if (offset < 8 || offset - 8 > n || bytes > n - (offset - 8))
        return false;
    const uint8_t* s = p + (offset - 8);
    std::string text;
    text.reserve(static_cast<size_t>(count));
    for (uint64_t k = 0; k < count; ++k)
        text.push_back(wide ? To1252(Get16(s + 2 * k)) : static_cast<char>(s[k]));
    double box[4];
    for (int k = 0; k < 4; ++k)
        box[k] = GetS32(p + 48 + 4 * k);
    // The reference point has x at offset 28 and y at offset 32.
    Text(GetS32(p + 28), GetS32(p + 32), text, (options & 2) ? box : nullptr);
    return true;
}
