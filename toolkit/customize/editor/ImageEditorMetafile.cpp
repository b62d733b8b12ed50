/*
 * Plays a Windows or enhanced metafile from memory onto an off-screen 32-bit surface and hands the
 * result back as ARGB pixels. STKReadMetafilePicture tells the two formats apart by their header
 * and passes the bytes to one of two record loops. The loop checks the header, sets the coordinate
 * mapping and calls Player::Begin, which has to succeed before a record is played because it
 * creates the surface and the object table. State and object records are handled in the loop
 * itself, drawing records in a helper per format, and both send their coordinates through Player's
 * current mapping. A malformed record fails the whole picture, and Finish copies the pixels out
 * only after success.
 */
#include "toolkit/customize/editor/ImageEditorMetafile.h"

#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/customize/editor/ImageEditorPicture.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace VNT {

namespace {

// Bounds the picture to 256 by 256 pixels; Length also derives its clamp from it, four sides or
// 1024 pixels.
constexpr int kMaxSide = 256;
constexpr int kMaxSavedStates = 64;
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::uint32_t kEnhancedSignature = 0x464D4520u;  // " EMF"
// Coordinates drawn are kept this far from the picture so that no
// rasteriser arithmetic can overflow, whatever the file says.
constexpr double kCoordinateLimit = 1 << 20;
// The editor's transparent colour as a pixel of the drawing surface.
constexpr std::uint32_t kKeyPixel =
    ((kEditorKeyColor & 0xFF) << 16) | (kEditorKeyColor & 0xFF00) | ((kEditorKeyColor >> 16) & 0xFF);

// The readers put little-endian values together byte by byte, so records may lie at odd addresses.
// They check no length; the caller must have done so. The bytes 34 12 read as 0x1234.
std::uint16_t u16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::int16_t s16(const std::uint8_t* p) { return static_cast<std::int16_t>(u16(p)); }
std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::int32_t s32(const std::uint8_t* p) { return static_cast<std::int32_t>(u32(p)); }

// One axis of the mapping from the file's logical units to the picture.
struct Axis {
    // A point passes through three spaces: logical units of the file, device units, and pixels of
    // the picture. The origins are subtracted on the way in and viewOrigin is added in between.
    double logicalOrigin = 0;
    // A divisor in viewScale, so it must not become zero; the record loops skip extent records
    // that would make it so.
    double logicalExtent = 1;
    double viewOrigin = 0;
    double viewExtent = 1;
    // Start and length of the stretch of device units that fills the picture. The length is a
    // divisor too.
    double deviceOrigin = 0;
    double deviceExtent = 1;
    // The picture's side in pixels, set once by Player's constructor.
    double outExtent = 1;
};

// What SaveDC keeps besides the device context itself.
constexpr int kMapText = 1;
// Both of these modes scale by the file's window and viewport extents; other modes are stored as
// kMapText, which does not scale.
constexpr int kMapIsotropic = 7;
constexpr int kMapAnisotropic = 8;

// Copied as a whole by Player::Save and Restore, so that the mapping goes back together with the
// device context.
struct MappingState {
    Axis x, y;
    // The Windows metafile loop leaves this mode alone, so its extents scale from the first record
    // on.
    int mapMode = kMapAnisotropic;
};

// The device context the records draw on, its objects and the mapping.
class Player {
public:
    // Sets only the sizes. The surface waits for Begin because the number of object slots is known
    // only after the header is read.
    Player(int width, int height) : m_width(width), m_height(height) {
        m_map.x.outExtent = width;
        m_map.y.outExtent = height;
    }
    // The order matters: GDI does not delete an object properly while it is selected, so the
    // original pen, brush and bitmap go back first, then the context is deleted, then the file's
    // objects and the surface. After a Begin that failed halfway the handles not yet made are null
    // and are skipped.
    ~Player() {
        if (m_dc) {
            win::SelectObject(m_dc, m_oldPen);
            win::SelectObject(m_dc, m_oldBrush);
            win::SelectObject(m_dc, m_oldBitmap);
            win::DeleteDC(m_dc);
        }
        for (win::HGDIOBJ object : m_objects)
            if (object)
                win::DeleteObject(object);
        if (m_bitmap)
            win::DeleteObject(m_bitmap);
    }

    // Call once, before Dc, Store or Finish are used. The slot count comes from the file and is
    // checked against the limit before memory is taken for it.
    bool Begin(std::uint32_t objectSlots) {
        if (objectSlots > kMetafileMaxObjects)
            return false;
        m_objects.assign(objectSlots, nullptr);
        win::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = m_width;
        // A negative height makes the rows run top-down, so pixel (x, y) is m_bits[y * width + x]
        // and Finish can copy in plain order.
        info.bmiHeader.biHeight = -m_height;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_bitmap = win::CreateDIBSection(nullptr, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!m_bitmap || !bits)
            return false;
        // The pixels belong to the bitmap and go with it, so they are not freed separately.
        m_bits = static_cast<std::uint32_t*>(bits);
        // The editor's transparent colour marks what no record drew.
        std::fill(m_bits, m_bits + std::size_t(m_width) * std::size_t(m_height), kKeyPixel);
        m_dc = win::CreateCompatibleDC(nullptr);
        if (!m_dc)
            return false;
        // The objects that were selected before are kept for the destructor. The black pen and
        // white brush are what records draw with until the file selects its own.
        m_oldBitmap = win::SelectObject(m_dc, m_bitmap);
        m_oldPen = win::SelectObject(m_dc, win::GetStockObject(win::BLACK_PEN));
        m_oldBrush = win::SelectObject(m_dc, win::GetStockObject(win::WHITE_BRUSH));
        return true;
    }

    // Turns the surface into ARGB. The top byte is masked off before the comparison because GDI
    // drawing does not maintain it as alpha. A pixel still in the key colour gets alpha 0, others
    // alpha 255, so a record that paints exactly the key colour also leaves transparent pixels.
    void Finish(STKFilePicture* out) const {
        out->width = m_width;
        out->height = m_height;
        out->argb.assign(std::size_t(m_width) * std::size_t(m_height), 0);
        for (std::size_t i = 0; i < out->argb.size(); ++i) {
            const std::uint32_t rgb = m_bits[i] & 0x00FFFFFFu;
            out->argb[i] = rgb == kKeyPixel ? rgb : (0xFF000000u | rgb);
        }
    }

    // Handed out by reference: the loops change the mapping in place, and it holds for points
    // mapped afterwards.
    MappingState& Map() { return m_map; }
    win::HDC Dc() const { return m_dc; }

    // A logical point in picture pixels.
    win::POINT Point(double x, double y) const { return {coord(m_map.x, x), coord(m_map.y, y)}; }
    // A logical length along x in picture pixels (pen widths, corner sizes).
    int Length(double length) const {
        // Lengths have no origin, so just the scale counts, taken as positive so that a mirrored
        // axis still gives a usable width. With 100 units across a 16-pixel picture the scale is
        // 0.16: a pen of width 10 becomes 2 pixels, one of width 1 becomes 0, which GDI draws one
        // pixel wide.
        const Axis& a = m_map.x;
        const double scale = std::fabs(viewScale(a) * a.outExtent / a.deviceExtent);
        return static_cast<int>(std::clamp(std::lround(length * scale), -long(kMaxSide) * 4, long(kMaxSide) * 4));
    }

    // Slots: a Windows metafile takes the lowest free one, an enhanced
    // metafile names it.
    bool Store(win::HGDIOBJ object, std::uint32_t slot) {
        // Store takes over the object in any case: when the slot is outside the table the object
        // is deleted here, so callers need not look at the result.
        if (slot >= m_objects.size()) {
            if (object)
                win::DeleteObject(object);
            return false;
        }
        // Frees what the slot held before, which would otherwise leak when a file reuses a slot
        // without deleting it.
        Release(slot);
        m_objects[slot] = object;
        // Begin sizes just m_objects, so the flags are brought to the same length on first use;
        // later calls change nothing.
        m_used.resize(m_objects.size(), false);
        m_used[slot] = true;
        return true;
    }
    // Files of this kind do not say which slot a new object gets, but later records refer to it by
    // number, so the choice must follow the format's rule. With slots 0 to 2 taken and 1 released,
    // the next object goes to 1.
    bool StoreFirstFree(win::HGDIOBJ object) {
        m_used.resize(m_objects.size(), false);
        for (std::uint32_t i = 0; i < m_objects.size(); ++i)
            if (!m_used[i])
                return Store(object, i);
        // The table is full: the object is dropped and playing goes on without it.
        if (object)
            win::DeleteObject(object);
        return false;
    }
    // An empty slot, a placeholder or a number beyond the table leaves the current pen and brush
    // selected.
    void Select(std::uint32_t slot) {
        if (slot < m_objects.size() && m_objects[slot])
            win::SelectObject(m_dc, m_objects[slot]);
    }
    // Empties a slot for reuse; numbers beyond the table are ignored.
    void Release(std::uint32_t slot) {
        if (slot >= m_objects.size())
            return;
        if (win::HGDIOBJ object = m_objects[slot]) {
            // A selected object is swapped for the default before it goes.
            if (win::GetCurrentObject(m_dc, win::OBJ_PEN) == object)
                win::SelectObject(m_dc, win::GetStockObject(win::BLACK_PEN));
            if (win::GetCurrentObject(m_dc, win::OBJ_BRUSH) == object)
                win::SelectObject(m_dc, win::GetStockObject(win::WHITE_BRUSH));
            win::DeleteObject(object);
        }
        // Done for null slots as well, so that a placeholder for a font or palette becomes free
        // again when the file deletes it.
        m_objects[slot] = nullptr;
        if (slot < m_used.size())
            m_used[slot] = false;
    }

    // The mapping and the device context are pushed together, which lets Restore pop both in step.
    // Saves beyond the limit are ignored, so a file cannot grow the stack without end.
    void Save() {
        if (m_saved.size() >= kMaxSavedStates)
            return;
        m_saved.push_back(m_map);
        win::SaveDC(m_dc);
    }
    void Restore(int level) {
        // Negative levels count back from the latest save; others are
        // taken as one step back.
        int steps = level < 0 ? -level : 1;
        // After three saves, Restore(-2) pops two and brings back the mapping of the second save,
        // leaving the first on the stack. A larger count stops when the stack is empty.
        while (steps-- > 0 && !m_saved.empty()) {
            m_map = m_saved.back();
            m_saved.pop_back();
            // Also brings back the pen, brush, fill mode, colours and current position of that
            // save.
            win::RestoreDC(m_dc, -1);
        }
    }

    // A polygon set: filled as one shape, so inner rings cut holes with
    // alternate filling, then each ring outlined.
    void Polygons(const std::vector<win::POINT>& points, const std::vector<std::size_t>& counts) {
        // The sizes in `counts` must add up to the number of points, as they are used as offsets
        // without a check; the callers see to that. The rings become one path tied together at the
        // very first point. Rings A of 3 and B of 4 points give A0 A1 A2 A0 B0 B1 B2 B3 B0 A0. The
        // bridge A0-B0 is walked once each way and so encloses no area.
        std::vector<win::POINT> joined;
        joined.reserve(points.size() + counts.size() * 2);
        std::size_t at = 0;
        for (std::size_t count : counts) {
            if (count == 0)
                continue;
            joined.insert(joined.end(), points.begin() + long(at), points.begin() + long(at + count));
            // Closes the ring. The later rings then also return to the first point, where the
            // first ring has already ended.
            joined.push_back(points[at]);
            if (!joined.empty() && at != 0)
                joined.push_back(points[0]);
            at += count;
        }
        // Too few points to enclose anything, as with a single point; no outline is drawn either.
        if (joined.size() < 3)
            return;
        // Filled without a pen, since a pen would also draw the bridges between the rings. The
        // file's pen comes back for the outlines.
        win::HGDIOBJ pen = win::SelectObject(m_dc, win::GetStockObject(win::NULL_PEN));
        win::Polygon(m_dc, joined.data(), int(joined.size()));
        win::SelectObject(m_dc, pen);
        at = 0;
        for (std::size_t count : counts) {
            // Polyline does not close its figure, so the first point is repeated at the end.
            std::vector<win::POINT> ring(points.begin() + long(at), points.begin() + long(at + count));
            if (!ring.empty())
                ring.push_back(ring.front());
            if (ring.size() >= 2)
                win::Polyline(m_dc, ring.data(), int(ring.size()));
            at += count;
        }
    }

    // An embedded DIB (header, colours, bits) drawn stretched; the parts
    // are checked against the bytes the record holds.
    bool StretchDib(const win::RECT& dest, int sx, int sy, int sw, int sh, const std::uint8_t* info,
                    std::size_t infoSize, const std::uint8_t* bits, std::size_t bitsSize, std::uint32_t rop) {
        // The fixed header fields read below lie within these 40 bytes.
        if (infoSize < 40)
            return false;
        const std::uint32_t headerSize = u32(info);
        const std::int32_t w = s32(info + 4), h = s32(info + 8);
        const std::uint16_t bitCount = u16(info + 14);
        const std::uint32_t compression = u32(info + 16), used = u32(info + 32);
        // Just uncompressed DIBs with sides up to 4096 are taken. The limits also keep the size
        // arithmetic below small, and they make the height safe to negate.
        if (headerSize < 40 || headerSize > infoSize || w <= 0 || w > 4096 || h == 0 || h < -4096 || h > 4096 ||
            compression != 0 || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32))
            return false;
        // Colour table size: a count of 0 or one too large means the full table. At 4 bits per
        // pixel, 10 stays 10, while 0 or 300 gives 16. Deeper pixels use no table here.
        const std::uint32_t full = bitCount <= 8 ? (1u << bitCount) : 0;
        const std::uint32_t entries = bitCount <= 8 ? (used && used < full ? used : full) : 0;
        if (std::size_t(headerSize) + std::size_t(entries) * 4 > infoSize)
            return false;
        if (!bits) {
            // A packed DIB: the bits follow the colours.
            const std::size_t offset = std::size_t(headerSize) + std::size_t(entries) * 4;
            // With a 40-byte header and 16 colours the bits begin at 40 + 16 * 4 = 104.
            bits = info + offset;
            bitsSize = infoSize - offset;
        }
        // A negative height marks rows stored top-down. Here just the number of rows counts; the
        // sign is passed on in the new header.
        const int rows = std::abs(h);
        // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which takes 4 words or
        // 16 bytes.
        const std::size_t rowBytes = std::size_t((std::int64_t(w) * bitCount + 31) / 32) * 4;
        if (rowBytes * std::size_t(rows) > bitsSize)
            return false;
        // The source rectangle must lie within the bitmap, so mirrored sources are refused.
        // Subtracting the size from the side, instead of adding it to the offset, avoids overflow
        // with large values from the file.
        if (sw <= 0 || sh <= 0 || sx < 0 || sy < 0 || sx > w - sw || sy > rows - sh)
            return false;
        // Header and colours copied together, aligned, as the drawing layer
        // reads the colours right after the header.
        std::vector<std::uint32_t> header((sizeof(win::BITMAPINFOHEADER) + entries * 4 + 3) / 4 + 1, 0);
        // A new header is built because the file's may be longer than 40 bytes, and its colours
        // would then not follow at the place the drawing layer expects. Only checked values are
        // carried over.
        win::BITMAPINFOHEADER bh{};
        bh.biSize = sizeof(win::BITMAPINFOHEADER);
        bh.biWidth = w;
        bh.biHeight = h;
        bh.biPlanes = 1;
        bh.biBitCount = bitCount;
        bh.biClrUsed = entries;
        std::memcpy(header.data(), &bh, sizeof bh);
        // Reads the colours after the file's own header length and writes them right behind the
        // new header.
        std::memcpy(reinterpret_cast<std::uint8_t*>(header.data()) + sizeof bh, info + headerSize, entries * 4);
        // A copy of just the checked rows, which also frees the bits from whatever alignment they
        // had in the record.
        std::vector<std::uint8_t> pixels(bits, bits + rowBytes * std::size_t(rows));
        const auto* bi = reinterpret_cast<const win::BITMAPINFO*>(header.data());
        // The destination is given by two mapped corners, so width or height may be negative; GDI
        // then mirrors the picture.
        win::StretchDIBits(m_dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, sx, sy, sw, sh,
                           pixels.data(), bi, win::DIB_RGB_COLORS, rop);
        return true;
    }

    // Limits the work one file can cause. The loops call it for records they do not handle
    // themselves, including those that draw nothing, and once it returns false they stop and keep
    // the picture so far.
    bool Counted() { return ++m_drawn <= kMetafileMaxDrawRecords; }

private:
    // Without a scaling map mode logical units are device units.
    double viewScale(const Axis& a) const {
        // Device units per logical unit; the sign is kept, so a negative extent mirrors the axis.
        return m_map.mapMode == kMapAnisotropic || m_map.mapMode == kMapIsotropic ? a.viewExtent / a.logicalExtent
                                                                                  : 1.0;
    }
    int coord(const Axis& a, double v) const {
        // Logical to device to picture. In text mode with device units 10 to 109 shown on 32
        // pixels, logical 60 gives (60 - 10) * 32 / 100 = 16.
        const double device = (v - a.logicalOrigin) * viewScale(a) + a.viewOrigin;
        const double out = (device - a.deviceOrigin) * a.outExtent / a.deviceExtent;
        // Clamped before rounding, so the result fits an int however far out the file's point
        // lies.
        return static_cast<int>(std::lround(std::clamp(out, -kCoordinateLimit, kCoordinateLimit)));
    }

    int m_width, m_height;
    MappingState m_map;
    // One entry per SaveDC level still open on m_dc.
    std::vector<MappingState> m_saved;
    // Owns the pens and brushes made by the file; the index is the slot number in its records.
    std::vector<win::HGDIOBJ> m_objects;
    // Kept apart from m_objects because a slot can be taken while its object is null.
    std::vector<bool> m_used;
    win::HBITMAP m_bitmap = nullptr;
    std::uint32_t* m_bits = nullptr;
    win::HDC m_dc = nullptr;
    win::HGDIOBJ m_oldBitmap = nullptr, m_oldPen = nullptr, m_oldBrush = nullptr;
    std::uint32_t m_drawn = 0;
};

// The top byte is dropped because in a COLORREF it would select palette forms of the colour.
win::COLORREF colorAt(const std::uint8_t* p) { return u32(p) & 0x00FFFFFFu; }

win::HGDIOBJ makePen(std::uint32_t style, int width, win::COLORREF color) {
    // The low four bits hold the line style; cap and join bits above them are dropped. 0x0201
    // becomes style 1, dashed. Styles 0 to 4 are kept, the null pen is made above the width logic,
    // and the rest are drawn solid.
    style &= 0x0F;
    if (style == win::PS_NULL)
        return win::CreatePen(win::PS_NULL, 0, 0);
    return win::CreatePen(style <= 4 ? int(style) : win::PS_SOLID, std::max(0, width), color);
}

win::HGDIOBJ makeBrush(std::uint32_t style, win::COLORREF color) {
    // A hollow brush leaves the inside of shapes undrawn, and so transparent if nothing lies
    // below.
    if (style == win::BS_NULL) {
        win::LOGBRUSH hollow;
        hollow.lbStyle = win::BS_NULL;
        return win::CreateBrushIndirect(&hollow);
    }
    // Hatched and pattern brushes paint their colour solid.
    return win::CreateSolidBrush(color);
}

// ---- Windows metafiles ----------------------------------------------------

// Points of a record as int16 pairs (x, y) from `p`.
std::vector<win::POINT> wmfPoints(const Player& player, const std::uint8_t* p, std::size_t count) {
    // The caller must have checked that `count` times four bytes are there.
    std::vector<win::POINT> points(count);
    for (std::size_t i = 0; i < count; ++i)
        points[i] = player.Point(s16(p + i * 4), s16(p + i * 4 + 2));
    return points;
}

win::RECT wmfRect(const Player& player, const std::uint8_t* p) {
    // bottom, right, top, left
    const win::POINT a = player.Point(s16(p + 6), s16(p + 4)), b = player.Point(s16(p + 2), s16(p));
    // Sorted after mapping, because a mirrored axis or the file itself may swap the corners.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// ---- Enhanced metafiles ---------------------------------------------------

// Points of a record: `count` pairs of int32 (wide) or int16 from `p`.
std::vector<win::POINT> emfPoints(const Player& player, const std::uint8_t* p, std::size_t count, bool wide) {
    // A wide point takes 8 bytes, a narrow one 4; the caller has checked the length.
    std::vector<win::POINT> points(count);
    for (std::size_t i = 0; i < count; ++i)
        points[i] =
            wide ? player.Point(s32(p + i * 8), s32(p + i * 8 + 4)) : player.Point(s16(p + i * 4), s16(p + i * 4 + 2));
    return points;
}

win::RECT emfRect(const Player& player, const std::uint8_t* p) {
    const win::POINT a = player.Point(s32(p), s32(p + 4)), b = player.Point(s32(p + 8), s32(p + 12));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Draws one drawing record of an enhanced metafile; false when it is malformed.
bool drawEnhancedRecord(Player& player, win::HDC dc, std::uint32_t type, const std::uint8_t* record,
                        std::uint32_t bytes) {
    // Skips the record's type and size. The loop has made sure that `bytes` is at least 8, so the
    // subtraction below cannot wrap.
    const std::uint8_t* p = record + 8;
    const std::size_t n = bytes - 8;
    auto need = [&](std::size_t count) { return n >= count; };
    switch (type) {
    // Sets the current position in the device context, from which the next line record (54)
    // starts.
    case 27:
        if (!need(8))
            return false;
        {
            const win::POINT q = player.Point(s32(p), s32(p + 4));
            win::MoveToEx(dc, q.x, q.y, nullptr);
        }
        break;
    case 54:
        if (!need(8))
            return false;
        {
            const win::POINT q = player.Point(s32(p), s32(p + 4));
            win::LineTo(dc, q.x, q.y);
        }
        break;
    case 43:
        if (!need(16))
            return false;
        {
            const win::RECT r = emfRect(player, p);
            win::Rectangle(dc, r.left, r.top, r.right, r.bottom);
        }
        break;
    case 42:
        if (!need(16))
            return false;
        {
            const win::RECT r = emfRect(player, p);
            win::Ellipse(dc, r.left, r.top, r.right, r.bottom);
        }
        break;
    case 44: {  // rectangle, then the corner size
        if (!need(24))
            return false;
        const win::RECT r = emfRect(player, p);
        win::RoundRect(dc, r.left, r.top, r.right, r.bottom, player.Length(s32(p + 16)), player.Length(s32(p + 20)));
        break;
    }
    case 15: {  // pixel: point, colour
        if (!need(12))
            return false;
        const win::POINT q = player.Point(s32(p), s32(p + 4));
        win::SetPixel(dc, q.x, q.y, colorAt(p + 8));
        break;
    }
    // The first 16 bytes are the bounds, which are not used; then come the count and, from byte
    // 20, the points.
    case 3:
    case 4:
    case 86:
    case 87: {  // polygon, polyline (32- and 16-bit points)
        if (!need(20))
            return false;
        const bool wide = type == 3 || type == 4;
        const std::size_t count = u32(p + 16);
        // The count is compared with the payload before it is multiplied, so a huge value cannot
        // wrap. Three wide points need 20 + 3 * 8 = 44 bytes.
        if (count > n / (wide ? 8 : 4) || !need(20 + count * (wide ? 8 : 4)))
            return false;
        const std::vector<win::POINT> points = emfPoints(player, p + 20, count, wide);
        if (type == 3 || type == 86)
            player.Polygons(points, {count});
        else if (count >= 2)
            win::Polyline(dc, points.data(), int(count));
        break;
    }
    case 8:
    case 91: {  // polygon sets: bounds, rings, points, ring sizes, points
        if (!need(24))
            return false;
        const bool wide = type == 8;
        const std::size_t rings = u32(p + 16), total = u32(p + 20);
        // Both counts are limited one by one first, so that their products and the sum stay in
        // range.
        if (rings > n / 4 || total > n / (wide ? 8 : 4) || !need(24 + rings * 4 + total * (wide ? 8 : 4)))
            return false;
        std::vector<std::size_t> counts(rings);
        std::size_t sum = 0;
        for (std::size_t i = 0; i < rings; ++i)
            sum += counts[i] = u32(p + 24 + i * 4);
        // Polygons uses the ring sizes as offsets into the points, so a sum that differs would
        // read past them.
        if (sum != total)
            return false;
        player.Polygons(emfPoints(player, p + 24 + rings * 4, total, wide), counts);
        break;
    }
    case 81: {  // stretched DIB bits
        // With the 8 bytes of type and size this makes 80, the lowest offset at which the header
        // or the bits may begin.
        if (!need(72))
            return false;
        const std::int32_t xDest = s32(p + 16), yDest = s32(p + 20), xSrc = s32(p + 24), ySrc = s32(p + 28),
                           cxSrc = s32(p + 32), cySrc = s32(p + 36);
        // Offsets and sizes both come from the file. Each size is compared with the record first,
        // so that subtracting it from the record's length cannot wrap.
        const std::uint32_t offInfo = u32(p + 40), cbInfo = u32(p + 44), offBits = u32(p + 48), cbBits = u32(p + 52);
        const std::uint32_t rop = u32(p + 60);
        const std::int32_t cxDest = s32(p + 64), cyDest = s32(p + 68);
        // Offsets count from the record's start.
        if (offInfo < 80 || offBits < 80 || cbInfo > bytes || cbBits > bytes || offInfo > bytes - cbInfo ||
            offBits > bytes - cbBits)
            return false;
        const win::POINT a = player.Point(xDest, yDest);
        // Added as double, because the sum of two 32-bit values may not fit an int.
        const win::POINT b = player.Point(double(xDest) + cxDest, double(yDest) + cyDest);
        if (!player.StretchDib({a.x, a.y, b.x, b.y}, xSrc, ySrc, cxSrc, cySrc, record + offInfo, cbInfo,
                               record + offBits, cbBits, rop))
            return false;
        break;
    }
    default: break;  // text and the rest draw nothing here
    }
    return true;
}

bool playEnhancedMetafile(const std::uint8_t* data, std::size_t size, Player& player) {
    // The caller has checked that 88 bytes are present, which covers the header fields read here.
    const std::uint32_t headerBytes = u32(data + 4);
    if (headerBytes < 88 || headerBytes > size || headerBytes % 4)
        return false;
    // The bounds (device units, inclusive) span the picture.
    const std::int64_t left = s32(data + 8), top = s32(data + 12), right = s32(data + 16), bottom = s32(data + 20);
    // Empty or reversed bounds are refused, as are spans of 2^24 units and more. The 64-bit values
    // keep the differences from overflowing.
    if (right < left || bottom < top || right - left >= (1 << 24) || bottom - top >= (1 << 24))
        return false;
    MappingState& map = player.Map();
    // Until a map mode record arrives, logical units are device units, and the extents do not take
    // part.
    map.mapMode = kMapText;
    map.x.deviceOrigin = double(left);
    map.y.deviceOrigin = double(top);
    // One is added because both edges belong to the picture: 0 to 31 is 32 units.
    map.x.deviceExtent = double(right - left + 1);
    map.y.deviceExtent = double(bottom - top + 1);
    // The header's object count includes the reserved slot 0, so slot numbers index the table
    // directly.
    if (!player.Begin(u16(data + 56)))
        return false;
    win::HDC dc = player.Dc();
    std::size_t at = headerBytes;
    while (at + 8 <= size) {
        const std::uint8_t* record = data + at;
        const std::uint32_t type = u32(record), bytes = u32(record + 4);
        // A record of at least 8 bytes guarantees that the loop advances; the last test keeps it
        // within the data.
        if (bytes < 8 || bytes % 4 || bytes > size - at)
            return false;
        const std::uint8_t* p = record + 8;
        const std::size_t n = bytes - 8;
        // Moved on before the switch, so a case can simply break; `record` and `p` still point at
        // the current one.
        at += bytes;
        auto need = [&](std::size_t count) { return n >= count; };
        // These stay valid across Restore, which assigns to the same mapping object.
        Axis& x = map.x;
        Axis& y = map.y;
        switch (type) {
        case 14: return true;  // end of file
        // Window extent. A pair with a zero is ignored, since it would divide by zero in
        // viewScale.
        case 9:
            if (!need(8))
                return false;
            if (s32(p) && s32(p + 4)) {
                x.logicalExtent = s32(p);
                y.logicalExtent = s32(p + 4);
            }
            break;
        // Window origin: the logical point that lands on the viewport origin.
        case 10:
            if (!need(8))
                return false;
            x.logicalOrigin = s32(p);
            y.logicalOrigin = s32(p + 4);
            break;
        // Viewport extent. A zero would flatten the picture on that axis, so the pair is ignored.
        case 11:
            if (!need(8))
                return false;
            if (s32(p) && s32(p + 4)) {
                x.viewExtent = s32(p);
                y.viewExtent = s32(p + 4);
            }
            break;
        // Viewport origin, in device units.
        case 12:
            if (!need(8))
                return false;
            x.viewOrigin = s32(p);
            y.viewOrigin = s32(p + 4);
            break;
        case 17:
            if (!need(4))
                return false;
            // The metric modes are taken as text mode, with one logical unit as one device unit.
            map.mapMode = s32(p) == kMapAnisotropic || s32(p) == kMapIsotropic ? s32(p) : kMapText;
            break;
        // In this and the next three cases a payload that is too short is skipped, while short
        // mapping, pen and brush records fail the file.
        case 18:
            if (need(4))
                win::SetBkMode(dc, u32(p) == 1 ? win::TRANSPARENT : win::OPAQUE);
            break;
        case 19:
            if (need(4))
                win::SetPolyFillMode(dc, u32(p) == 2 ? win::WINDING : win::ALTERNATE);
            break;
        case 24:
            if (need(4))
                win::SetTextColor(dc, colorAt(p));
            break;
        case 25:
            if (need(4))
                win::SetBkColor(dc, colorAt(p));
            break;
        case 33: player.Save(); break;
        case 34:
            if (need(4))
                player.Restore(s32(p));
            break;
        case 37:  // select: a slot, or a stock object with the top bit
            if (!need(4))
                return false;
            if (u32(p) & 0x80000000u) {
                const std::uint32_t stock = u32(p) & 0x7FFFFFFFu;
                // Stock numbers 0 to 8 are the brushes and pens, so 0x80000005 selects the hollow
                // brush. Fonts and palettes above them are ignored.
                if (stock <= 8)
                    win::SelectObject(dc, win::GetStockObject(int(stock)));
            } else {
                player.Select(u32(p));
            }
            break;
        case 38:  // pen: slot, style, width (x, y), colour
            if (!need(20))
                return false;
            // Just the x width is used; the y width at byte 12 is skipped. Store owns the pen from
            // here on.
            player.Store(makePen(u32(p + 4), player.Length(s32(p + 8)), colorAt(p + 16)), u32(p));
            break;
        case 39:  // brush: slot, style, colour, hatch
            if (!need(16))
                return false;
            player.Store(makeBrush(u32(p + 4), colorAt(p + 8)), u32(p));
            break;
        case 40:
            if (need(4))
                player.Release(u32(p));
            break;
        default:
            // Past the limit the file counts as played, and what it drew so far is kept.
            if (!player.Counted())
                return true;
            if (!drawEnhancedRecord(player, dc, type, record, bytes))
                return false;
            break;
        }
    }
    // Reached when fewer than 8 bytes remain without an end record; the picture still counts.
    return true;
}

// Draws one drawing record of a Windows metafile; false when it is malformed.
bool drawWindowsRecord(Player& player, win::HDC dc, std::uint16_t function, const std::uint8_t* p, std::size_t n) {
    auto need = [&](std::size_t count) { return n >= count; };
    switch (function) {
    // Records of this format store y before x, hence x is read from the second value here and in
    // the cases below.
    case 0x0214:
        if (!need(4))
            return false;
        {
            const win::POINT q = player.Point(s16(p + 2), s16(p));
            win::MoveToEx(dc, q.x, q.y, nullptr);
        }
        break;
    case 0x0213:
        if (!need(4))
            return false;
        {
            const win::POINT q = player.Point(s16(p + 2), s16(p));
            win::LineTo(dc, q.x, q.y);
        }
        break;
    case 0x041B:
        if (!need(8))
            return false;
        {
            const win::RECT r = wmfRect(player, p);
            win::Rectangle(dc, r.left, r.top, r.right, r.bottom);
        }
        break;
    case 0x0418:
        if (!need(8))
            return false;
        {
            const win::RECT r = wmfRect(player, p);
            win::Ellipse(dc, r.left, r.top, r.right, r.bottom);
        }
        break;
    case 0x061C: {  // corner height, width, then the rectangle
        if (!need(12))
            return false;
        // The corner size takes the first four bytes, so the rectangle starts after it.
        const win::RECT r = wmfRect(player, p + 4);
        win::RoundRect(dc, r.left, r.top, r.right, r.bottom, player.Length(s16(p + 2)), player.Length(s16(p)));
        break;
    }
    case 0x041F: {  // pixel: colour, y, x
        if (!need(8))
            return false;
        const win::POINT q = player.Point(s16(p + 6), s16(p + 4));
        win::SetPixel(dc, q.x, q.y, colorAt(p));
        break;
    }
    case 0x0324:
    case 0x0325: {  // polygon, polyline
        if (!need(2))
            return false;
        const std::size_t count = u16(p);
        // The points can be read only after this check, since wmfPoints does not know the record's
        // length.
        if (!need(2 + count * 4))
            return false;
        const std::vector<win::POINT> points = wmfPoints(player, p + 2, count);
        if (function == 0x0324)
            player.Polygons(points, {count});
        else if (count >= 2)
            win::Polyline(dc, points.data(), int(count));
        break;
    }
    case 0x0538: {  // polygon set: count, the rings' sizes, points
        if (!need(2))
            return false;
        const std::size_t rings = u16(p);
        if (!need(2 + rings * 2))
            return false;
        std::vector<std::size_t> counts(rings);
        std::size_t total = 0;
        for (std::size_t i = 0; i < rings; ++i)
            total += counts[i] = u16(p + 2 + i * 2);
        // The total is known only from the ring sizes, which is why the length is checked in
        // steps: count, sizes, points.
        if (!need(2 + rings * 2 + total * 4))
            return false;
        player.Polygons(wmfPoints(player, p + 2 + rings * 2, total), counts);
        break;
    }
    case 0x0F43: {  // stretched DIB: rop, usage, source h w y x, dest h w y x, DIB
        if (!need(22))
            return false;
        const win::POINT a = player.Point(s16(p + 20), s16(p + 18));
        // The 16-bit values are added as int, so 30000 + 10000 does not wrap.
        const win::POINT b = player.Point(s16(p + 20) + s16(p + 16), s16(p + 18) + s16(p + 14));
        // Source values are passed as x, y, width, height, the reverse of their order in the
        // record. The null bits pointer tells StretchDib to find them behind the colours, within
        // the n - 22 bytes left.
        if (!player.StretchDib({a.x, a.y, b.x, b.y}, s16(p + 12), s16(p + 10), s16(p + 8), s16(p + 6), p + 22, n - 22,
                               nullptr, 0, u32(p)))
            return false;
        break;
    }
    default: break;  // text and the rest draw nothing here
    }
    return true;
}

bool playWindowsMetafile(const std::uint8_t* data, std::size_t size, Player& player) {
    std::size_t at = 0;
    bool placeable = false;
    Axis& x = player.Map().x;
    Axis& y = player.Map().y;
    // An optional 22-byte header in front gives the picture's frame in logical units.
    if (size >= 22 && u32(data) == kPlaceableKey) {
        const int left = s16(data + 6), top = s16(data + 8), right = s16(data + 10), bottom = s16(data + 12);
        // The differences become divisors, so an empty frame is refused.
        if (right == left || bottom == top)
            return false;
        x.logicalOrigin = left;
        y.logicalOrigin = top;
        x.logicalExtent = right - left;
        y.logicalExtent = bottom - top;
        // The frame then decides the mapping, and window records later in the file are ignored.
        placeable = true;
        at = 22;
    }
    // `at` is 22 only if that many bytes exist, so the subtraction cannot wrap.
    if (size - at < 18)
        return false;
    const std::uint8_t* header = data + at;
    const std::uint16_t type = u16(header), headerWords = u16(header + 2);
    if ((type != 1 && type != 2) || headerWords != 9)
        return false;
    // Before a window record the logical units are taken as the picture's.
    x.viewExtent = x.logicalExtent;
    y.viewExtent = y.logicalExtent;
    x.deviceOrigin = x.viewOrigin = 0;
    y.deviceOrigin = y.viewOrigin = 0;
    // With equal view and device extents the two cancel out, and the logical extent alone spans
    // the picture. A frame of 200 units on 16 pixels puts logical 100 at 100 * 16 / 200 = 8.
    x.deviceExtent = x.viewExtent;
    y.deviceExtent = y.viewExtent;
    // Without a frame one unit is one pixel until a window extent arrives, which changes just the
    // logical side. On 32 pixels an extent of 320 then puts logical 160 at 160 * 32 / 320 = 16.
    if (!placeable) {
        x.logicalExtent = x.viewExtent = x.deviceExtent = x.outExtent;
        y.logicalExtent = y.viewExtent = y.deviceExtent = y.outExtent;
    }
    if (!player.Begin(u16(header + 10)))
        return false;
    at += 18;
    win::HDC dc = player.Dc();
    while (at + 6 <= size) {
        const std::uint8_t* record = data + at;
        // The size is stored in 16-bit words; doubling it in 64 bits cannot wrap.
        const std::uint64_t bytes = std::uint64_t(u32(record)) * 2;
        const std::uint16_t function = u16(record + 4);
        // Six bytes are the size and function fields themselves; a smaller value could keep the
        // loop from advancing.
        if (bytes < 6 || bytes > size - at)
            return false;
        const std::uint8_t* p = record + 6;
        const std::size_t n = std::size_t(bytes) - 6;
        at += std::size_t(bytes);
        auto need = [&](std::size_t count) { return n >= count; };
        switch (function) {
        case 0x0000: return true;  // end of file
        case 0x020B:               // window origin (y, x)
            if (!need(4))
                return false;
            if (!placeable) {
                x.logicalOrigin = s16(p + 2);
                y.logicalOrigin = s16(p);
            }
            break;
        case 0x020C:  // window extent (y, x): it spans the whole picture
            if (!need(4))
                return false;
            // Zeros are ignored because the extents are divisors.
            if (!placeable && s16(p) != 0 && s16(p + 2) != 0) {
                x.logicalExtent = s16(p + 2);
                y.logicalExtent = s16(p);
            }
            break;
        case 0x0102:
            if (need(2))
                win::SetBkMode(dc, u16(p) == 1 ? win::TRANSPARENT : win::OPAQUE);
            break;
        case 0x0106:
            if (need(2))
                win::SetPolyFillMode(dc, u16(p) == 2 ? win::WINDING : win::ALTERNATE);
            break;
        case 0x0201:
            if (need(4))
                win::SetBkColor(dc, colorAt(p));
            break;
        case 0x0209:
            if (need(4))
                win::SetTextColor(dc, colorAt(p));
            break;
        case 0x001E: player.Save(); break;
        case 0x0127:
            if (need(2))
                player.Restore(s16(p));
            break;
        case 0x02FA: {  // pen: style, width (x, y), colour
            if (!need(10))
                return false;
            // Takes the x width and skips the y width at byte 4.
            player.StoreFirstFree(makePen(u16(p), player.Length(s16(p + 2)), colorAt(p + 6)));
            break;
        }
        case 0x02FC:  // brush: style, colour, hatch
            if (!need(8))
                return false;
            player.StoreFirstFree(makeBrush(u16(p), colorAt(p + 2)));
            break;
        // Skipping these would shift the numbers of later objects: when a font is created second,
        // the pen created third must still be slot 2.
        case 0x02FB:
        case 0x00F7:
        case 0x06FF:
        case 0x01F9:
        case 0x0142:
            // Fonts, palettes, regions and pattern brushes hold a slot.
            player.StoreFirstFree(nullptr);
            break;
        case 0x012D:
            if (need(2))
                player.Select(u16(p));
            break;
        case 0x01F0:
            if (need(2))
                player.Release(u16(p));
            break;
        // As with enhanced files, reaching the record limit ends playing with success.
        default:
            if (!player.Counted())
                return true;
            if (!drawWindowsRecord(player, dc, function, p, n))
                return false;
            break;
        }
    }
    return true;  // a file cut short keeps what it drew
}

}  // namespace

bool STKReadMetafilePicture(const std::uint8_t* data, std::size_t size, int width, int height, STKFilePicture* out) {
    // The sides are checked before Player uses them to size the surface.
    if (!data || !out || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return false;
    Player player(width, height);
    bool played = false;
    // An enhanced metafile starts with a header record of type 1 and carries its signature at byte
    // 40. Other data goes to the Windows loop, which makes its own header checks and refuses what
    // it does not recognise.
    if (size >= 88 && u32(data) == 1 && u32(data + 40) == kEnhancedSignature)
        played = playEnhancedMetafile(data, size, player);
    else
        played = playWindowsMetafile(data, size, player);
    // On failure `out` stays as the caller passed it, and Player's destructor releases the surface
    // and objects.
    if (!played)
        return false;
    player.Finish(out);
    return true;
}

}  // namespace VNT
