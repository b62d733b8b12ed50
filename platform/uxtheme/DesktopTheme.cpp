/*
 * Implements the UXTHEME entry points over the GTK theme painter and offers them by name through a
 * system library. load() reads the on/off switch from the registry and sets the system colours to
 * match. openThemeData then hands out a handle that stands for a theme class, and the drawing and
 * measuring calls pass it to lookFor, which turns class, part and state into a PartLook for the
 * painter. The switch and the set of open handles are unguarded statics shared by all these calls.
 */
#include "platform/uxtheme/DesktopTheme.h"

#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/text/Text.h"
#include "platform/gtk/GtkIsland.h"
#include "platform/uxtheme/DesktopSysColors.h"
#include "platform/uxtheme/GtkThemePainter.h"
#include "platform/uxtheme/ThemeParts.h"
#include "platform/win/Registry.h"
#include "platform/window/Modules.h"
#include "platform/window/x11/X11Backend.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace win {

namespace {

constexpr HRESULT kOk = 0;
// The usual E_FAIL and E_INVALIDARG; their high bit makes them negative, which is how callers
// recognise failure.
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);
constexpr int kFlatMenus = 1001;

// An open theme: the class it draws. Handles given out are remembered, so
// a stale or foreign handle is refused, never followed.
struct OpenTheme {
    std::string themeClass;
};

std::unordered_set<OpenTheme*>& openThemes() {
    static std::unordered_set<OpenTheme*> open;
    return open;
}

// The pointer is only compared with the set's members here, and callers dereference it only once
// it was found. Null is never in the set, so a null handle is refused as well.
OpenTheme* themeOf(void* handle) {
    auto* theme = static_cast<OpenTheme*>(handle);
    return openThemes().count(theme) ? theme : nullptr;
}

bool& switchedOn() {
    static bool on = true;
    return on;
}

void readSwitch() {
    HKEY key = nullptr;
    DWORD value = 1, size = sizeof value, type = 0;
    // Set back to on at each read, so the styles return once the value is deleted. A missing key,
    // a missing value or one that is not a REG_DWORD leaves them on; only a DWORD of 0 turns them
    // off.
    switchedOn() = true;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kVisualStylesKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    if (RegQueryValueEx(key, kVisualStylesValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD)
        switchedOn() = value != 0;
    RegCloseKey(key);
}

// The order matters: GTK is started only if the styles are on and the X11 back end is installed.
// The switch is the one from the last load, while the back end is asked about each time.
bool active() { return switchedOn() && x11Installed() && startGtk(); }

// Each load reads the switch again and the system colours follow it.
void load() {
    readSwitch();
    // If the theme cannot be used, this passes false and the classic colours come back.
    theme::followDesktopColors(active());
}

bool lookFor(void* handle, int part, int state, theme::PartLook* look) {
    // Handles opened earlier stop working while the theme is inactive, though closeThemeData still
    // accepts them because it calls themeOf directly.
    const OpenTheme* theme = active() ? themeOf(handle) : nullptr;
    return theme && theme::lookOf(theme->themeClass, part, state, look);
}

// The device context's pixels under `visible` (device-independent: the
// rectangle in the context's logical units), drawn on by `paint` through
// cairo and copied back through the context's clipping. The alpha bytes
// stay as they were, as every drawing of this layer leaves them.
template <class Paint>
void paintOver(HDC dc, const RECT& visible, Paint paint) {
    const int w = visible.right - visible.left, h = visible.bottom - visible.top;
    BITMAPINFO info{};
    info.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, so its first row is the top one, as cairo
    // expects. At 32 bits a pixel the rows need no padding, which matches the stride of 4 * w
    // given to cairo.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, dib);
    // The existing pixels are fetched first so that translucent or rounded parts blend with what
    // is already there.
    BitBlt(memory, 0, 0, w, h, dc, visible.left, visible.top, SRCCOPY);
    auto* pixels = static_cast<unsigned char*>(bits);
    const size_t count = static_cast<size_t>(w) * h;
    // In an RGB24 surface the fourth byte is unused and cairo may write anything to it, so the
    // alpha bytes are kept aside: pixel 5 has its own at byte 23.
    std::vector<unsigned char> alpha(count);
    for (size_t i = 0; i < count; ++i)
        alpha[i] = pixels[4 * i + 3];
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_RGB24, w, h, 4 * w);
    cairo_t* cr = cairo_create(surface);
    paint(cr);
    cairo_destroy(cr);
    // Pending drawing must reach the bitmap's memory before the code below reads it, and the
    // surface must be gone before the bitmap that it borrows is deleted.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    for (size_t i = 0; i < count; ++i)
        pixels[4 * i + 3] = alpha[i];
    BitBlt(dc, visible.left, visible.top, w, h, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(dib);
}

// Shrinks a to the common area and returns false if that is empty. Rectangles that merely touch do
// not overlap: 0 to 10 and 10 to 20 give left = right = 10. The rectangle is changed in either
// case.
bool intersect(RECT* a, const RECT& b) {
    a->left = std::max(a->left, b.left);
    a->top = std::max(a->top, b.top);
    a->right = std::min(a->right, b.right);
    a->bottom = std::min(a->bottom, b.bottom);
    return a->left < a->right && a->top < a->bottom;
}

// ---- the entry points ----

void* openThemeData(HWND, const char* classList) {
    if (!active())
        return nullptr;
    // A theme changed since the last open brings its colours.
    theme::followDesktopColors(true);
    std::string themeClass = theme::themeClassOf(classList);
    // No theme class for the list means no handle, which tells the caller to draw the control in
    // the classic way.
    if (themeClass.empty())
        return nullptr;
    auto* theme = new OpenTheme{std::move(themeClass)};
    // The handle stays allocated until closeThemeData removes it from the set and deletes it.
    openThemes().insert(theme);
    return theme;
}

HRESULT closeThemeData(void* handle) {
    OpenTheme* theme = themeOf(handle);
    if (!theme)
        return kInvalidArgument;
    // Once erased, a second close of the same handle finds nothing and returns the
    // invalid-argument code.
    openThemes().erase(theme);
    delete theme;
    return kOk;
}

BOOL isThemeActive() { return active() ? TRUE : FALSE; }

HRESULT drawThemeBackground(void* handle, HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
    theme::PartLook look;
    if (!dc || !rect || !lookFor(handle, part, state, &look))
        return kFail;
    RECT visible = *rect;
    RECT box{};
    const int clipped = GetClipBox(dc, &box);
    // Nothing visible counts as success. If GetClipBox fails, its box is ignored and the part is
    // drawn within the other limits.
    if ((clip && !intersect(&visible, *clip)) || clipped == NULLREGION ||
        (clipped != ERROR && !intersect(&visible, box)))
        return kOk;
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    paintOver(dc, visible, [&](cairo_t* cr) {
        // The part keeps its full size and is only shifted: for a rectangle from 10 to 110 with
        // the visible area starting at 30, the origin moves by -20 and the width stays 100, so
        // borders fall where a complete drawing would put them.
        cairo_translate(cr, rect->left - visible.left, rect->top - visible.top);
        theme::paintLook(cr, look, width, height);
    });
    return kOk;
}

HRESULT getThemeColor(void* handle, int part, int state, int property, COLORREF* color) {
    theme::PartLook look;
    std::uint32_t value = 0;
    // The caller's colour is left untouched on failure, since it is written only after the lookup
    // succeeds.
    if (!color || !lookFor(handle, part, state, &look) || !theme::lookColor(look, property, &value))
        return kFail;
    *color = value;
    return kOk;
}

// Text in the part's text colour over what is there, in the context's font.
HRESULT drawThemeTextEx(void* handle, HDC dc, int part, int state, const char* text, int length, DWORD flags,
                        RECT* rect, const void*) {
    COLORREF color = 0;
    if (!dc || !text || !rect || getThemeColor(handle, part, state, 3803, &color) != kOk)
        return kFail;
    // The failure checks all come before this point, so the context's colour and background mode
    // are always restored once changed.
    const COLORREF oldColor = SetTextColor(dc, color);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text, length, rect, flags);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColor);
    return kOk;
}

HRESULT getThemePartSize(void* handle, HDC, int part, int state, const RECT*, int, SIZE* size) {
    theme::PartLook look;
    if (!size || !lookFor(handle, part, state, &look))
        return kFail;
    int w = 0, h = 0;
    // The size depends on class, part and state alone; the context, the rectangle and the kind of
    // size asked for are ignored.
    theme::lookSize(look, &w, &h);
    size->cx = w;
    size->cy = h;
    return kOk;
}

// GTK's menus are flat; the theme has no other switch.
BOOL getThemeSysBool(void* handle, int id) { return active() && themeOf(handle) && id == kFlatMenus ? TRUE : FALSE; }

void copyName(const std::string& text, char* buffer, int length) {
    if (!buffer || length <= 0)
        return;
    // Cuts the text to fit and always ends it: "normal" in a buffer of 4 becomes "nor". The check
    // above allows a null buffer for a name that is not wanted, and keeps length - 1 from going
    // negative.
    const size_t n = std::min(text.size(), static_cast<size_t>(length - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

HRESULT getCurrentThemeName(char* file, int fileLength, char* color, int colorLength, char* size, int sizeLength) {
    if (!active())
        return kFail;
    bool dark = false;
    const std::string name = theme::desktopThemeName(&dark);
    copyName(name, file, fileLength);
    copyName(dark ? "dark" : "normal", color, colorLength);
    copyName("normal", size, sizeLength);
    return kOk;
}

struct Entry {
    const char* name;
    FARPROC proc;
};

template <class F>
FARPROC proc(F f) {
    // This erases the signature, so a caller must cast the pointer back to the exact function type
    // before calling it.
    return reinterpret_cast<FARPROC>(f);
}

const Entry kEntries[] = {
    {"OpenThemeData", proc(&openThemeData)},
    {"CloseThemeData", proc(&closeThemeData)},
    {"IsAppThemed", proc(&isThemeActive)},
    {"IsThemeActive", proc(&isThemeActive)},
    {"DrawThemeBackground", proc(&drawThemeBackground)},
    {"DrawThemeTextEx", proc(&drawThemeTextEx)},
    {"GetThemeColor", proc(&getThemeColor)},
    {"GetThemePartSize", proc(&getThemePartSize)},
    {"GetThemeSysBool", proc(&getThemeSysBool)},
    {"GetCurrentThemeName", proc(&getCurrentThemeName)},
};

FARPROC entry(const char* name) {
    // Names are compared with case; an unknown one gives null, as GetProcAddress does.
    for (const Entry& e : kEntries)
        if (std::strcmp(e.name, name) == 0)
            return e.proc;
    return nullptr;
}

}  // namespace

// The entry points sit in an unnamed namespace, so this registration is the way other code reaches
// them.
void registerDesktopTheme() { addSystemLibrary("UXTHEME", &load, &entry); }

}  // namespace win
