/*
 * Turns INI texts and pictures into a look that painters can draw from. SetFolder registers a
 * folder as a resource module and SetHandle binds a module, keeping pointers into its text. Colour
 * and name lookups scan that text anew on each call, while LoadImage caches pictures by logical
 * name. A picture draws nothing until LoadImage has given it the collection's lock; drawing holds
 * that lock because the shared bitmap may be replaced by its mirror image.
 */
#include "toolkit/common/theme/Office2007Images.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/res/ResourceTable.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/images/ImageManager.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace VNT {

namespace {

using namespace win;

bool imagesetBlank(char c) { return c == ' ' || c == '\t'; }

std::string imagesetUpper(std::string s) {
    // The cast matters: toupper is undefined for negative values, which bytes above 0x7F are where
    // char is signed.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string imagesetTrim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && imagesetBlank(s[a]))
        ++a;
    while (b > a && imagesetBlank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// One C integer ("%i"): decimal, 0x hexadecimal or 0 octal, with a sign;
// `ok` FALSE when no number starts at `at`.
long imagesetNumber(const char*& at, bool& ok) {
    while (imagesetBlank(*at))
        ++at;
    char* end = nullptr;
    const long value = std::strtol(at, &end, 0);
    // strtol leaves `end` at its start when it converts nothing, so a missing number is told apart
    // from a real 0.
    ok = end != at;
    at = end;
    return value;
}

}  // namespace

// Reads the text once, line by line, until the key turns up or its section ends. Whole lines are
// upper-cased before comparing, which makes section and key names match in any case and is also
// why the value comes back in upper case.
std::string STKImageSetIniValue(const char* begin, const char* end, const char* section, const char* key) {
    if (!begin || !end || end <= begin || !section || !key)
        return std::string();
    if (static_cast<size_t>(end - begin) > STK_IMAGESET_MAX_TEXT)
        end = begin + STK_IMAGESET_MAX_TEXT;
    const std::string wantSection = imagesetUpper(section);
    const std::string wantKey = imagesetUpper(key);
    bool inside = false;
    bool seen = false;
    size_t keys = 0;
    const char* at = begin;
    while (at < end) {
        const char* stop = at;
        while (stop < end && *stop != '\r' && *stop != '\n')
            ++stop;
        // Only the stored line is cut; the scan still moves on to the real line end, so the tail
        // of a long line is not taken for a line of its own.
        std::string line(at, std::min<size_t>(static_cast<size_t>(stop - at), STK_IMAGESET_MAX_LINE));
        at = stop;
        if (at < end && *at == '\r')
            ++at;
        if (at < end && *at == '\n')
            ++at;
        size_t first = 0;
        while (first < line.size() && imagesetBlank(line[first]))
            ++first;
        line = line.substr(first);
        // The comment is cut before the line is examined, so a value can't contain a semicolon.
        const size_t comment = line.find(';');
        if (comment != std::string::npos)
            line.resize(comment);
        // This also covers lines that held only a comment, and line[0] below needs at least one
        // character.
        if (line.empty())
            continue;
        line = imagesetUpper(line);
        // A header followed by a blank, such as "[TAB] ", does not end in ']' and opens no
        // section, but like any line starting with '[' it still ends the one being read.
        if (line[0] == '[') {
            if (inside)
                return std::string();  // only the first section of the name
            // The name lies between '[' and the line's last character.
            if (line.size() >= 2 && line.back() == ']' && line.substr(1, line.size() - 2) == wantSection && !seen) {
                inside = true;
                seen = true;
            }
            continue;
        }
        // Lines outside the wanted section count too, as do lines without '=', so the limit bounds
        // the whole scan. Headers are not counted.
        if (++keys > STK_IMAGESET_MAX_KEYS)
            return std::string();
        if (!inside)
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        // Blanks before '=' are dropped, so "Text = 1 2 3" matches the key TEXT and gives "1 2 3".
        size_t keyEnd = eq;
        while (keyEnd > 0 && imagesetBlank(line[keyEnd - 1]))
            --keyEnd;
        // The first match wins; a later line with the same key is not reached.
        if (line.compare(0, keyEnd, wantKey) == 0 && keyEnd == wantKey.size())
            return imagesetTrim(line.substr(eq + 1));
    }
    return std::string();
}

COLORREF STKImageSetParseColor(const std::string& value) {
    if (value.empty())
        return CLR_NONE;
    const char* at = value.c_str();
    long channel[3] = {0, 0, 0};
    for (long& c : channel) {
        bool ok = false;
        const long v = imagesetNumber(at, ok);
        // Reading stops at the first thing that is not a number: "10,20" gives RGB(10, 0, 0),
        // because the comma ends it.
        if (!ok)
            break;
        c = v;
    }
    // The mask wraps values and does not clamp them: 256 becomes 0 and -1 becomes 255.
    return RGB(channel[0] & 0xFF, channel[1] & 0xFF, channel[2] & 0xFF);
}

RECT STKImageSetPartRect(int width, int height, int index, int count) {
    if (width <= 0 || height <= 0 || count <= 0 || index < 0 || index >= count)
        return RECT{};
    // The division drops the remainder, and those bottom rows belong to no part. With height 23
    // and 4 parts each part is 5 high, the last covers rows 15 to 19, and rows 20 to 22 stay
    // unused.
    const int part = height / count;
    return RECT{0, index * part, width, index * part + part};
}

RECT STKImageSetNinePartBorders(int sourceW, int sourceH, const RECT& margins, int destW, int destH) {
    RECT m = margins;
    // An axis that is not scaled needs no borders. The zero sums that follow also keep the
    // divisions below from running.
    if (destW == sourceW)
        m.left = m.right = 0;
    if (destH == sourceH)
        m.top = m.bottom = 0;
    RECT b = m;
    const int vertical = m.top + m.bottom;
    // Borders are rescaled when they would fill or overfill the destination, or when the source
    // has no middle to stretch. With top 4 and bottom 2, a height of 5 gives 3 and 2; a source
    // height of 6 drawn 12 high gives 8 and 4.
    if (vertical > 0 && (destH <= vertical || sourceH == vertical)) {
        // The nearest integer to destH * top / (top + bottom).
        b.top = static_cast<LONG>((2LL * destH * m.top + vertical) / (2LL * vertical));
        b.bottom = destH - b.top;
        // Keeping the bottom border's parity can make the borders overlap by one row: margins 3
        // and 3 at height 5 give 3 and 2, then 3 and 3. The middle row then has a negative height,
        // which drawPart skips.
        if (b.bottom > 0 && (b.bottom % 2) != (m.bottom % 2))
            b.bottom += 1;
    }
    const int horizontal = m.left + m.right;
    if (horizontal > 0 && (destW <= horizontal || sourceW == horizontal)) {
        // The left border is rounded down, unlike the top, and the right takes the rest: margins 3
        // and 3 at width 5 give 2 and 3.
        b.left = static_cast<LONG>(static_cast<long long>(destW) * m.left / horizontal);
        b.right = destW - b.left;
    }
    return b;
}

std::string STKImageSetResourceName(const std::string& file) {
    std::string name = imagesetUpper(file);
    for (char& c : name)
        if (c == '.' || c == '/' || c == '\\')
            c = '_';
    return name;
}

namespace {

// A file noted during the folder walk. Its bytes are read only after the list is sorted.
struct ImagesetFile {
    std::string name;  // resource name
    std::filesystem::path path;
    bool text;
    size_t size;  // bytes to read
};

std::string imagesetLower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The INI texts and pictures directly in `dir`, named with `prefix`.
void imagesetCollect(const std::filesystem::path& dir, const std::string& prefix, bool descend,
                     std::vector<ImagesetFile>& files) {
    // The error_code forms make an unreadable folder end the walk instead of throwing.
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    // The walk may gather four times the file limit, 4096 entries, before the list is sorted and
    // cut. Subfolders add to the same vector, so they share this bound.
    for (; !ec && it != end && files.size() < 4 * STK_IMAGESET_MAX_FILES; it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        const std::string leaf = path.filename().string();
        std::error_code kind;
        // The nested call passes false for `descend`, which keeps the walk to one level of
        // subfolders.
        if (descend && it->is_directory(kind)) {
            imagesetCollect(path, prefix + leaf + "\\", false, files);
            continue;
        }
        if (!it->is_regular_file(kind))
            continue;
        const std::string extension = imagesetLower(path.extension().string());
        if (extension != ".ini" && extension != ".png")
            continue;
        std::error_code sizeError;
        const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
        if (sizeError)
            continue;
        const bool text = extension == ".ini";
        if (!text && size > STK_IMAGESET_MAX_PICTURE)
            continue;  // a picture too large to be part of a look
        // A text is read up to the reader's limit; a picture whole.
        const std::uintmax_t bytes = text ? std::min<std::uintmax_t>(size, STK_IMAGESET_MAX_TEXT) : size;
        files.push_back(ImagesetFile{STKImageSetResourceName(prefix + leaf), path, text, static_cast<size_t>(bytes)});
    }
}

// Allocated with new[], terminator included; the caller owns the copy.
char* imagesetCopy(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

HINSTANCE STKImageSetRegisterFolder(const char* folder, std::string* error) {
    auto fail = [error](const std::string& why) -> HINSTANCE {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!folder || !*folder)
        return fail("no image-set folder given");
    std::error_code ec;
    // The canonical path is part of the module name, so different spellings of one folder find the
    // same registration.
    const std::filesystem::path dir = std::filesystem::weakly_canonical(folder, ec);
    if (ec || !std::filesystem::is_directory(dir, ec))
        return fail(std::string("not a folder: ") + folder);
    const std::string moduleName = "image set " + dir.string();
    // A known folder is not read again, so changes to its files since the first registration are
    // not picked up.
    if (HINSTANCE known = GetResourceModule(moduleName.c_str()))
        return known;
    std::vector<ImagesetFile> files;
    imagesetCollect(dir, std::string(), true, files);
    // Directory order is unspecified. Sorting first makes the order of the table, and which files
    // the limits cut off, depend on the names.
    std::sort(files.begin(), files.end(), [](const ImagesetFile& a, const ImagesetFile& b) { return a.name < b.name; });
    // The registered table and its bytes live as long as the program.
    std::vector<ResourceEntry> entries;
    size_t total = 0;
    bool hasText = false;
    for (const ImagesetFile& file : files) {
        // The first file that would pass a limit ends the loop, so smaller files later in the
        // order are left out as well.
        if (entries.size() >= STK_IMAGESET_MAX_FILES || total + file.size > STK_IMAGESET_MAX_TOTAL)
            break;
        std::ifstream in(file.path, std::ios::binary);
        std::vector<unsigned char> bytes(file.size);
        if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
            continue;  // unreadable, or shorter than it was
        unsigned char* data = new unsigned char[bytes.size() ? bytes.size() : 1];
        std::memcpy(data, bytes.data(), bytes.size());
        entries.push_back(ResourceEntry{0, file.text ? "TEXTFILE" : "PNG", 0, imagesetCopy(file.name), LANG_ENGLISH_US,
                                        data, static_cast<DWORD>(bytes.size())});
        total += bytes.size();
        hasText = hasText || file.text;
    }
    // Nothing is registered yet, so the copies still belong to this function and must be freed
    // here.
    if (!hasText) {
        for (const ResourceEntry& e : entries) {
            delete[] e.nameText;
            delete[] e.data;
        }
        return fail(std::string("no INI text in ") + folder);
    }
    // `entries` is a local vector, so the registered table has to be a heap copy that outlives
    // this call.
    ResourceEntry* table = new ResourceEntry[entries.size()];
    std::copy(entries.begin(), entries.end(), table);
    return registerResourceModule(moduleName.c_str(), false, table, entries.size());
}

// ---- one picture ----

CSTKOffice2007Image::~CSTKOffice2007Image() {
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
}

namespace {

// A copy whose colour bytes are multiplied by their alpha, as per-pixel
// blending reads them; null when the bitmap is not 32-bit.
HBITMAP imagesetPremultiplied(HBITMAP bitmap) {
    BITMAPINFOHEADER header;
    std::vector<BYTE> pixels;
    if (!STKGetDIBits32(bitmap, header, pixels))
        return nullptr;
    // A colour byte of 200 at alpha 128 becomes 200 * 128 / 255 = 100. Alpha 255 leaves the colour
    // as it was and alpha 0 turns it black.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        for (int c = 0; c < 3; ++c)
            pixels[i + c] = static_cast<BYTE>(pixels[i + c] * a / 255);
    }
    BYTE* bits = nullptr;
    // The height is negative in the header of a top-down bitmap, so its absolute value is taken as
    // the size.
    HBITMAP copy = STKCreateDIBSection32(nullptr, header.biWidth, std::abs(header.biHeight), &bits);
    if (copy && bits)
        std::memcpy(bits, pixels.data(), pixels.size());
    return copy;
}

}  // namespace

BOOL CSTKOffice2007Image::LoadFile(HINSTANCE module, const char* name) {
    m_bMirrored = FALSE;
    // The old bitmap goes before the new one is looked for, so a failed load leaves the picture
    // empty and not showing its former content.
    if (m_hBitmap) {
        DeleteObject(m_hBitmap);
        m_hBitmap = nullptr;
    }
    m_bAlpha = FALSE;
    if (!module || !name)
        return FALSE;
    BOOL alpha = FALSE;
    HBITMAP bitmap = STKLoadBitmapResource(module, name, &alpha);
    if (!bitmap)
        return FALSE;
    if (alpha) {
        // The loaded bitmap is deleted whether or not the copy succeeds. Without the copy the load
        // fails, since straight alpha would blend with wrong colours.
        HBITMAP premultiplied = imagesetPremultiplied(bitmap);
        DeleteObject(bitmap);
        if (!premultiplied)
            return FALSE;
        bitmap = premultiplied;
    }
    m_hBitmap = bitmap;
    m_bAlpha = alpha;
    return TRUE;
}

SIZE CSTKOffice2007Image::GetExtent() const {
    BITMAP bm{};
    if (!m_hBitmap || !GetObject(m_hBitmap, sizeof(bm), &bm))
        return SIZE{0, 0};
    return SIZE{bm.bmWidth, std::abs(bm.bmHeight)};
}

RECT CSTKOffice2007Image::GetSource(int index, int count) const {
    const SIZE size = GetExtent();
    return STKImageSetPartRect(size.cx, size.cy, index, count);
}

void CSTKOffice2007Image::mirrorBitmap() {
    if (!m_bAlpha)
        return;
    // When no mirrored copy can be made, bitmap and flag both stay unchanged, so m_bMirrored keeps
    // describing the bitmap held.
    HBITMAP mirrored = STKMirrorBitmap(m_hBitmap);
    if (!mirrored)
        return;
    DeleteObject(m_hBitmap);
    m_hBitmap = mirrored;
    m_bMirrored = !m_bMirrored;
}

void CSTKOffice2007Image::drawPart(HDC dest, const RECT& d, HDC memory, const RECT& s) {
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    // Empty or inverted cells are normal here: drawNineParts passes them when a margin is zero or
    // borders overlap.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    if (m_bAlpha)
        CSTKImageManager::AlphaBlend(dest, d, memory, s);
    else if (dw == sw && dh == sh)
        BitBlt(dest, d.left, d.top, dw, dh, memory, s.left, s.top, SRCCOPY);
    else
        StretchBlt(dest, d.left, d.top, dw, dh, memory, s.left, s.top, sw, sh, SRCCOPY);
}

void CSTKOffice2007Image::DrawImage(CDC* dc, const RECT& dest, const RECT& src, const RECT& margins) {
    if (!dc || !m_hBitmap || src.bottom - src.top < margins.top + margins.bottom || !m_pLock)
        return;
    // A GDI bitmap can be selected into only one device context at a time, and mirrorBitmap may
    // replace m_hBitmap, so the lock is held for the whole drawing.
    std::lock_guard<std::recursive_mutex> hold(*m_pLock);
    const HDC hdc = dc->GetSafeHdc();
    // COLORONCOLOR drops rows and columns when shrinking instead of mixing colours. Mixed edges
    // would no longer equal the key colour that the keyed drawings compare against.
    SetStretchBltMode(hdc, COLORONCOLOR);
    if (dest.right - dest.left <= 0 || dest.bottom - dest.top <= 0)
        return;
    const bool rightToLeft = (GetLayout(hdc) & LAYOUT_RTL) != 0;
    // The bitmap is flipped when its state differs from the context's direction, in either
    // direction, and stays flipped for later draws. This has to come before SelectObject, because
    // mirrorBitmap deletes the old bitmap and a selected one can't be deleted.
    if (m_bAlpha && m_bMirrorInRightToLeft && rightToLeft != (m_bMirrored != FALSE))
        mirrorBitmap();
    HDC memory = CreateCompatibleDC(hdc);
    if (!memory)
        return;
    HGDIOBJ old = SelectObject(memory, m_hBitmap);
    if (rightToLeft && !m_bAlpha && !m_bMirrorInRightToLeft)
        SetLayout(memory, 0);
    drawNineParts(hdc, dest, memory, src, margins);
    // Deselecting frees m_hBitmap for the next drawing, for mirroring and for deletion.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void CSTKOffice2007Image::drawNineParts(HDC hdc, const RECT& d, HDC memory, const RECT& s, const RECT& margins) {
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    RECT m = margins;
    // These are the same tests as in STKImageSetNinePartBorders, so source and destination cuts
    // agree on which axis has borders.
    if (dw == sw)
        m.left = m.right = 0;
    if (dh == sh)
        m.top = m.bottom = 0;
    if (m.left == 0 && m.top == 0 && m.right == 0 && m.bottom == 0) {
        drawPart(hdc, d, memory, s);
    } else {
        const RECT b = STKImageSetNinePartBorders(sw, sh, margins, dw, dh);
        // Four cut positions per axis bound three columns and three rows. A source 20 wide with
        // margins 4 and 6 is cut at 0, 4, 14 and 20; drawn 50 wide, the cuts are 0, 4, 44 and 50,
        // so only the middle 10 columns stretch, to 40.
        const LONG sx[4] = {s.left, s.left + m.left, s.right - m.right, s.right};
        const LONG sy[4] = {s.top, s.top + m.top, s.bottom - m.bottom, s.bottom};
        const LONG dx[4] = {d.left, d.left + b.left, d.right - b.right, d.right};
        const LONG dy[4] = {d.top, d.top + b.top, d.bottom - b.bottom, d.bottom};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                drawPart(hdc, RECT{dx[col], dy[row], dx[col + 1], dy[row + 1]}, memory,
                         RECT{sx[col], sy[row], sx[col + 1], sy[row + 1]});
    }
}

void CSTKOffice2007Image::DrawImageState(CDC* dc, const RECT& dest, const RECT& src, const RECT& margins,
                                         COLORREF key) {
    if (!dc || !m_hBitmap || src.bottom - src.top < margins.top + margins.bottom)
        return;
    // An alpha picture carries its own transparency, so the key is ignored for it.
    if (key == CLR_NONE || m_bAlpha) {
        DrawImage(dc, dest, src, margins);
        return;
    }
    const int width = dest.right - dest.left, height = dest.bottom - dest.top;
    if (width <= 0 || height <= 0)
        return;
    const HDC hdc = dc->GetSafeHdc();
    // The buffer is made from the target context, since a new memory context holds a monochrome
    // bitmap and would yield another one.
    HBITMAP buffer = CreateCompatibleBitmap(hdc, width, height);
    HDC memory = buffer ? CreateCompatibleDC(hdc) : nullptr;
    if (memory) {
        HGDIOBJ old = SelectObject(memory, buffer);
        const RECT whole{0, 0, width, height};
        CDC* memoryDC = CDC::FromHandle(memory);
        // The background is the key colour too, so whatever the picture leaves unpainted drops out
        // in TransparentBlt.
        memoryDC->FillSolidRect(&whole, key);
        DrawImage(memoryDC, whole, src, margins);
        CSTKImageManager::TransparentBlt(hdc, dest, memory, whole, key);
        // The buffer must be out of the context before it can be deleted below.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (buffer)
        DeleteObject(buffer);
}

void CSTKOffice2007Image::DrawImageWithFlags(CDC* dc, const RECT& dest, const RECT& src, const RECT& margins,
                                             COLORREF key, DWORD flags) {
    if (!dc || !m_hBitmap || src.bottom - src.top < margins.top + margins.bottom)
        return;
    if (!(flags & 1)) {
        DrawImageState(dc, dest, src, margins, key);
        return;
    }
    if (m_bAlpha) {
        DrawImage(dc, dest, src, margins);
        return;
    }
    const int width = dest.right - dest.left, height = dest.bottom - dest.top;
    if (width <= 0 || height <= 0)
        return;
    const HDC hdc = dc->GetSafeHdc();
    BYTE* bits = nullptr;
    // A 32-bit DIB section gives direct access to the pixels, which the loop below needs to write
    // alpha.
    HBITMAP buffer = STKCreateDIBSection32(hdc, width, height, &bits);
    HDC memory = buffer && bits ? CreateCompatibleDC(hdc) : nullptr;
    if (memory) {
        HGDIOBJ old = SelectObject(memory, buffer);
        const RECT whole{0, 0, width, height};
        CDC* memoryDC = CDC::FromHandle(memory);
        if (key != CLR_NONE)
            memoryDC->FillSolidRect(&whole, key);
        DrawImage(memoryDC, whole, src, margins);
        // Key-coloured pixels become fully transparent, all others opaque.
        const std::uint32_t keyBgr = (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
        // Pixels hold blue in the lowest byte, the reverse of a COLORREF: RGB(255, 0, 128) is
        // 0x8000FF as a key but 0xFF0080 in the buffer.
        auto* px = reinterpret_cast<std::uint32_t*>(bits);
        // The alpha byte is masked out of the comparison and then set. A key pixel becomes 0 in
        // full, colour included, as premultiplied blending needs; at alpha 255 the other colours
        // need no multiplying.
        for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
            px[i] = (key != CLR_NONE && (px[i] & 0xFFFFFF) == keyBgr) ? 0 : (px[i] | 0xFF000000u);
        CSTKImageManager::AlphaBlend(hdc, dest, memory, whole);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (buffer)
        DeleteObject(buffer);
}

// ---- the collection ----

CSTKOffice2007Images& CSTKOffice2007Images::Instance() {
    // Constructed on first use and kept to the end of the process, so that
    // painters destroyed late still find it.
    static CSTKOffice2007Images* images = new CSTKOffice2007Images();
    return *images;
}

namespace {

// Carries the name out of the enumeration callback, which receives its address as `param`.
struct ImagesetFirstText {
    std::string name;
};

BOOL imagesetFirstTextName(HINSTANCE, const char*, char* name, LONG_PTR param) {
    auto* first = reinterpret_cast<ImagesetFirstText*>(param);
    // An integer id is not a pointer to text, so it is written as "#" and its number, a form
    // FindResource accepts: id 101 becomes "#101".
    if (IS_INTRESOURCE(name))
        first->name = "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    else
        first->name = name;
    return FALSE;  // the first one is enough
}

}  // namespace

BOOL CSTKOffice2007Images::SetHandle(HINSTANCE module, const char* iniName, BOOL freeModule) {
    if (m_hModule && m_bFreeModule)
        FreeLibrary(reinterpret_cast<HMODULE>(m_hModule));
    const bool named = iniName && *iniName;
    std::string name = named ? iniName : "OFFICE2007BLUE_INI";
    std::replace(name.begin(), name.end(), '.', '_');
    m_hModule = module;
    m_bFreeModule = freeModule;
    m_pIniBegin = m_pIniEnd = nullptr;
    // Cached pictures came from the previous binding and would otherwise still be found by name.
    RemoveAll();
    // A null module binds nothing (it is not read as the application's).
    if (!module)
        return FALSE;
    HRSRC resource = FindResource(module, name.c_str(), "TEXTFILE");
    // Only a call without a name falls back to another text; an unknown name is reported as a
    // failure.
    if (!resource && !named) {
        ImagesetFirstText first;
        EnumResourceNames(module, "TEXTFILE", &imagesetFirstTextName, reinterpret_cast<LONG_PTR>(&first));
        if (!first.name.empty())
            resource = FindResource(module, first.name.c_str(), "TEXTFILE");
    }
    if (!resource)
        return FALSE;
    HGLOBAL loaded = LoadResource(module, resource);
    const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!data)
        return FALSE;
    // The text is used in place, not copied, so the module must stay loaded while it is bound. The
    // end comes from the resource size because the text need not be terminated.
    m_pIniBegin = data;
    m_pIniEnd = data + SizeofResource(module, resource);
    return TRUE;
}

BOOL CSTKOffice2007Images::SetFolder(const char* folder, std::string* error) {
    HINSTANCE module = STKImageSetRegisterFolder(folder, error);
    if (!module)
        return FALSE;
    // The folder's module stays registered for the life of the program, so the collection is told
    // not to free it.
    if (SetHandle(module, nullptr, FALSE))
        return TRUE;
    if (error)
        *error = std::string("no INI text in ") + folder;
    return FALSE;
}

std::string CSTKOffice2007Images::GetIniValue(const char* section, const char* key) const {
    // An empty answer here makes GetImageColor return CLR_NONE, as for a missing key.
    if (!m_pIniBegin)
        return std::string();
    return STKImageSetIniValue(m_pIniBegin, m_pIniEnd, section, key);
}

COLORREF CSTKOffice2007Images::GetImageColor(const char* section, const char* key) const {
    return STKImageSetParseColor(GetIniValue(section, key));
}

std::string CSTKOffice2007Images::GetImageName(const char* name) const {
    if (!name)
        return std::string();
    const std::string mapped = GetIniValue("Images", name);
    // With "Button=Tabs\Btn.png" in the section, "Button" gives TABS_BTN_PNG, upper-cased by the
    // reader. Without an entry "Button.png" gives Button_png, its case kept.
    std::string result = mapped.empty() ? std::string(name) : mapped;
    for (char& c : result)
        if (c == '.' || c == '\\')
            c = '_';
    return result;
}

CSTKOffice2007Image* CSTKOffice2007Images::LoadImage(const char* name) {
    // The lock is held through the search and the load, so two threads asking for one name can't
    // both load it.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_hModule || !name)
        return nullptr;
    // The key is the logical name exactly as given, so spellings that differ in case are cached
    // separately.
    const auto found = m_cache.find(name);
    if (found != m_cache.end())
        return found->second;
    auto* image = new CSTKOffice2007Image();
    if (!image->LoadFile(m_hModule, GetImageName(name).c_str())) {
        // Releasing the object's initial reference destroys it.
        image->InternalRelease();
        return nullptr;
    }
    // DrawImage refuses to draw while this pointer is null.
    image->m_pLock = &m_lock;
    m_cache.emplace(name, image);
    // The caller gets the cache's own pointer with no reference added, so it must not be used
    // after RemoveAll or a new binding unless the caller holds a reference.
    return image;
}

void CSTKOffice2007Images::RemoveAll() {
    // The cache gives up its reference to each picture; one that nobody else has referenced is
    // destroyed along with its bitmap.
    for (auto& entry : m_cache)
        entry.second->InternalRelease();
    m_cache.clear();
}

}  // namespace VNT
