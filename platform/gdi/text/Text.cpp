/*
 * Win32-style calls for fonts and text, worked out on top of a shared font engine and a device
 * context. Calls that take an HDC and use it first turn it into its DeviceContext and selected
 * face, and give up with FALSE or 0 when either is absent. From there positions and widths are
 * computed in device pixels, because the face already has its device size, and lengths handed back
 * to the caller are converted to logical units. ExtTextOut places a single line by the text
 * alignment, while DrawText lets a TextFormatter break the text and then places each line in the
 * rectangle. Both end in DeviceContext::drawTextLine, which receives the clip rectangle and the
 * background mode.
 */
#include "platform/gdi/text/Text.h"

#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/objects/Font.h"
#include "platform/gdi/objects/HandleTable.h"
#include "platform/gdi/text/TextFormatter.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace win {

namespace {

// A negative count reads up to the terminating zero; otherwise exactly `count` bytes are taken,
// even across a zero byte, so the caller must really have that many. Null gives an empty string
// whatever the count.
std::string textOf(const char* text, int count) {
    if (!text)
        return std::string();
    if (count < 0)
        return std::string(text);
    return std::string(text, std::size_t(count));
}

// Draws one formatted line with its top-left corner at device (x, y):
// runs between tabs at their positions, and the prefix underline.
void drawLine(DeviceContext& dc, FontFace& face, const TextLine& line, int x, int y, const RECT* clip) {
    const bool opaque = dc.state.bkMode == OPAQUE;
    std::size_t i = 0;
    while (i < line.text.size()) {
        while (i < line.text.size() && line.text[i] == '\t')
            ++i;
        std::size_t j = i;
        while (j < line.text.size() && line.text[j] != '\t')
            ++j;
        if (j > i) {
            std::vector<UnderlineSpan> spans;
            // The underline is an index into the whole line, but a span counts from the start of
            // its run. For "ab\tcd" with underline 4, the run starts at i = 3 and x0 is line.x[4]
            // - line.x[3]. An index outside this run, or on a tab, adds no span.
            if (line.underline >= int(i) && line.underline < int(j)) {
                const int u = line.underline;
                const int x0 = line.x[std::size_t(u)] - line.x[i];
                spans.push_back(
                    UnderlineSpan{x0, x0 + FontEngine::instance().advance(face, line.text[std::size_t(u)])});
            }
            dc.drawTextLine(x + line.x[i], y, encodeUtf8(line.text.substr(i, j - i)), spans, clip, opaque);
        }
        i = j;
    }
}

}  // namespace

int EnumFontFamiliesEx(HDC hdc, const LOGFONT* logFont, FONTENUMPROC proc, LPARAM_FONT data, DWORD flags) {
    if (!logFont || !proc)
        return 0;
    // The extra byte keeps the name terminated even when the caller's face name fills all
    // LF_FACESIZE bytes.
    char wanted[LF_FACESIZE + 1] = {};
    std::memcpy(wanted, logFont->lfFaceName, LF_FACESIZE);
    int result = 0;
    for (const std::string& name : FontEngine::instance().families()) {
        if (wanted[0] && strcasecmp(wanted, name.c_str()) != 0)
            continue;
        LOGFONT lf;
        // Each family is presented at this one height and weight, so the metrics `proc` sees don't
        // follow the size in the caller's LOGFONT; only the character set is passed through.
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = logFont->lfCharSet;
        std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        // The metrics are copied because the shared_ptr returned by face() is gone at the end of
        // this statement. `lf` and `tm` last for one round, so `proc` has to copy what it wants to
        // keep.
        const TEXTMETRIC tm = FontEngine::instance().face(lf)->metrics;
        result = proc(&lf, &tm, TRUETYPE_FONTTYPE, data);
        if (result == 0)
            break;
    }
    return result;
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf)
        return nullptr;
    // The table takes over the Font; the caller holds only the handle.
    return static_cast<HFONT>(HandleTable::instance().add(std::make_unique<Font>(*lf)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* face) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Reduced to 0 or 1 before narrowing, since a plain BYTE cast would turn a non-zero flag such
    // as 0x100 into 0.
    lf.lfItalic = BYTE(italic ? 1 : 0);
    lf.lfUnderline = BYTE(underline ? 1 : 0);
    lf.lfStrikeOut = BYTE(strikeOut ? 1 : 0);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics) {
    DeviceContext* dc = dcOf(hdc);
    FontFace* f = dc ? dc->font() : nullptr;
    if (!f || !metrics)
        return FALSE;
    // The face is the font at its device size; its figures go back to
    // logical units.
    *metrics = f->metrics;
    if (dc->state.mapMode != MM_TEXT) {
        // Only lengths are converted; the remaining fields, such as the weight, are not measured
        // in units of the mapping.
        for (LONG* v : {&metrics->tmHeight, &metrics->tmAscent, &metrics->tmDescent, &metrics->tmInternalLeading,
                        &metrics->tmExternalLeading})
            *v = dc->logicalLengthY(int(*v));
        for (LONG* v : {&metrics->tmAveCharWidth, &metrics->tmMaxCharWidth})
            *v = dc->logicalLengthX(int(*v));
    }
    return TRUE;
}

int GetTextFace(HDC hdc, int count, char* face) {
    DeviceContext* dc = dcOf(hdc);
    FontFace* f = dc ? dc->font() : nullptr;
    if (!f)
        return 0;
    const std::string& name = f->family;
    // A null buffer asks for the size with the terminating zero, whereas a filled buffer answers
    // the bytes copied without it. For "DejaVu Sans" that is 12 for null, and 7 for a count of 8,
    // which stores "DejaVu ".
    if (!face)
        return int(name.size()) + 1;
    if (count <= 0)
        return 0;
    const std::size_t n = std::min(name.size(), std::size_t(count - 1));
    std::memcpy(face, name.data(), n);
    face[n] = 0;
    return int(n);
}

BOOL GetTextExtentPoint32(HDC hdc, const char* text, int count, SIZE* size) {
    DeviceContext* dc = dcOf(hdc);
    FontFace* f = dc ? dc->font() : nullptr;
    if (!f || !size || (count > 0 && !text))
        return FALSE;
    size->cx = dc->logicalLengthX(FontEngine::instance().textWidth(*f, textOf(text, count)));
    // The height is that of one line, whatever the text holds, so an empty string still has a
    // height.
    size->cy = dc->logicalLengthY(f->metrics.tmHeight);
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, const char* text, int count) {
    // ExtTextOut takes an unsigned count, so a negative one is resolved to the string's length
    // here, or to 0 for null text.
    return ExtTextOut(hdc, x, y, 0, nullptr, text, count < 0 ? UINT(text ? std::strlen(text) : 0) : UINT(count),
                      nullptr);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx) {
    DeviceContext* dc = dcOf(hdc);
    FontFace* f = dc ? dc->font() : nullptr;
    if (!f || (count > 0 && !text))
        return FALSE;
    // Declared outside the block because `clip` may point to it until the last character is drawn.
    RECT clipRect{};
    const RECT* clip = nullptr;
    if (rect) {
        clipRect = dc->toDevice(*rect);
        // The fill comes before the text so that it lies beneath it, and it happens even for a
        // count of 0, which makes an empty call a plain rectangle fill.
        if (options & ETO_OPAQUE)
            dc->fillRect(clipRect, dc->solidPattern(dc->state.bkColor), 0xF0);
        if (options & ETO_CLIPPED)
            clip = &clipRect;
    }
    const std::string s = textOf(text, int(count));
    POINT p = dc->transformed(x, y);
    const UINT align = dc->state.textAlign;
    // Only centred and right-aligned text, and any text in a mirrored DC
    // (whose box is mirrored), needs its width first.
    const bool centred = (align & TA_CENTER) == TA_CENTER;
    const int textWidth = centred || (align & TA_RIGHT) || dc->mirrored() ? FontEngine::instance().textWidth(*f, s) : 0;
    // Centring is tested first because the Win32 value of TA_CENTER (6) contains the TA_RIGHT bit
    // (2). TA_BASELINE (24) contains TA_BOTTOM (8) in the same way, hence the order of the
    // vertical tests below.
    if (centred)
        p.x -= textWidth / 2;
    else if (align & TA_RIGHT)
        p.x -= textWidth;
    // Mirroring needs the box width because the box's right edge becomes its left: with a mirror
    // width of 200, a box 50 wide at 30 starts at 200 - 30 - 50 = 120. The 64-bit sum is clamped
    // afterwards so it cannot wrap.
    const auto placed = [&](int left, int boxWidth) {
        return dc->mirrored() ? DeviceContext::clampCoordinate(std::int64_t(dc->mirrorWidth()) - left - boxWidth)
                              : left;
    };
    if ((align & TA_BASELINE) == TA_BASELINE)
        p.y -= f->metrics.tmAscent;
    else if (align & TA_BOTTOM)
        p.y -= f->metrics.tmHeight;
    const bool opaque = dc->state.bkMode == OPAQUE;
    if (!dx) {
        dc->drawTextLine(placed(p.x, textWidth), p.y, s, {}, clip, opaque);
        return TRUE;
    }
    // The caller's advances are logical: each character goes where the
    // sum of the advances before it maps to, so rounding never adds up.
    const std::u32string chars = decodeUtf8(s);
    const int start = dc->transformed(x, y).x;
    std::int64_t advanced = 0;
    for (std::size_t i = 0; i < chars.size() && i < count; ++i) {
        // Subtracting `start` leaves just the mapped distance from the reference point, which is
        // added to p.x so that the alignment shift is kept.
        const int cx = p.x + dc->transformed(DeviceContext::clampCoordinate(x + advanced), y).x - start;
        const std::string one = encodeUtf8(chars.substr(i, 1));
        const int oneWidth = dc->mirrored() ? FontEngine::instance().textWidth(*f, one) : 0;
        dc->drawTextLine(placed(cx, oneWidth), p.y, one, {}, clip, opaque);
        // `dx` is indexed by decoded character, not by byte: a two-byte UTF-8 character uses one
        // entry.
        advanced += dx[i];
    }
    return TRUE;
}

int DrawText(HDC hdc, const char* text, int count, RECT* rect, UINT format) {
    DeviceContext* dc = dcOf(hdc);
    FontFace* f = dc ? dc->font() : nullptr;
    if (!f || !rect || (count != 0 && !text))
        return 0;
    FontEngine& engine = FontEngine::instance();
    const TextFormatter formatter([&](char32_t c) { return engine.advance(*f, c); }, f->metrics.tmAveCharWidth);
    // Formatting and drawing happen in device units, with the face at its
    // device size; what goes back to the caller is logical. The rectangle's
    // first corner stays its first corner when the mapping turns an axis.
    const RECT given = DeviceContext::clamped(*rect);
    const POINT anchor = dc->transformed(given.left, given.top);
    const RECT bounds = dc->toDevice(given);
    const int width = bounds.right - bounds.left;
    std::vector<TextLine> lines = formatter.format(decodeUtf8(textOf(text, count)), format, width);
    const int lineHeight = f->metrics.tmHeight + ((format & DT_EXTERNALLEADING) ? f->metrics.tmExternalLeading : 0);
    const int height = lineHeight * int(lines.size());

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const TextLine& l : lines)
            widest = std::max(widest, l.width);
        // The measured size is added to the anchor in pixels and the resulting corner mapped back,
        // so the rectangle's left and top stay untouched. The return below also means that
        // measuring never writes to the caller's string.
        const POINT corner = dc->untransformed(DeviceContext::clampCoordinate(std::int64_t(anchor.x) + widest),
                                               DeviceContext::clampCoordinate(std::int64_t(anchor.y) + height));
        rect->right = corner.x;
        rect->bottom = corner.y;
        return dc->logicalLengthY(height);
    }

    // DT_MODIFYSTRING with an ellipsis: the caller's string receives the
    // shown line, never more bytes than it held (so a buffer without the
    // room Win32 asks for is not overrun), zero-terminated where it fits.
    if ((format & DT_MODIFYSTRING) && (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) &&
        lines.size() == 1 && text) {
        const std::size_t room = textOf(text, count).size();
        const std::string shown = encodeUtf8(lines[0].text);
        std::size_t n = std::min(shown.size(), room);
        // Steps back to a character boundary so that no UTF-8 sequence is cut. With room for 4
        // bytes and a two-byte character at bytes 3 and 4, shown[4] is a continuation byte, so n
        // drops to 3.
        while (n > 0 && n < shown.size() && (static_cast<unsigned char>(shown[n]) & 0xC0) == 0x80)
            --n;
        char* writable = const_cast<char*>(text);
        std::memcpy(writable, shown.data(), n);
        // When n equals the room nothing more is written; with a count of -1 the string's own zero
        // already stands there.
        if (n < room)
            writable[n] = 0;
    }

    int y = bounds.top;
    int result = height;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = bounds.top + (bounds.bottom - bounds.top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = bounds.bottom - lineHeight;
        // The result becomes the offset of the line's bottom: in a rectangle from 10 to 50 with a
        // line height of 16, DT_VCENTER gives y = 22 and a result of 28.
        if (format & (DT_VCENTER | DT_BOTTOM))
            result = y - bounds.top + lineHeight;
    }
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : &bounds;
    for (const TextLine& l : lines) {
        // The second test lets the first line through even if it doesn't fit. With top 0, bottom
        // 40 and a line height of 16, lines go to 0 and 16, and the one at 32 is dropped. The
        // result still counts it.
        if ((format & DT_EDITCONTROL) && !(format & DT_SINGLELINE) && y + lineHeight > bounds.bottom && y > bounds.top)
            break;  // no partly visible last line
        if (y > DeviceContext::coordinateLimit)
            break;
        int x = bounds.left;
        if (format & DT_CENTER)
            x = bounds.left + (width - l.width) / 2;
        // A mirrored DC turns the sides over: its left is the device's right.
        else if (((format & DT_RIGHT) != 0) != dc->mirrored())
            x = bounds.right - l.width;
        drawLine(*dc, *f, l, x, y, clip);
        y += lineHeight;
    }
    return dc->logicalLengthY(result);
}

}  // namespace win
