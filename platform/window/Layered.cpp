/*
 * Keeps the layer state of top-level windows with WS_EX_LAYERED and works out how their pixels mix
 * with what lies below. A window is driven in one of two ways: SetLayeredWindowAttributes stores
 * an alpha and a key for what the window paints, while UpdateLayeredWindow copies a finished
 * picture into the window's surface. Once attributes are set, the picture call is refused. Both
 * end by handing the stored state to the backend if it has a compositor, and composeLayeredPixel
 * applies the same state to one pixel.
 */
#include "platform/window/Layered.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstring>

namespace win {

namespace {

Window* layeredTop(HWND hwnd) {
    Window* w = lookup(hwnd);
    if (!w || !isTopLevel(w) || !(w->exStyle & WS_EX_LAYERED))
        return nullptr;
    return w;
}

// Call this after the layer fields are all written, since it passes the whole state at once.
// Without a compositor the state is still kept in the window.
void tellBackend(Window* w) {
    Backend* b = sys().backend;
    if (b && b->hasCompositor())
        b->setLayer(w->handle, w->layer.alpha, w->layer.keyed, w->layer.key, w->layer.perPixel);
}

std::uint32_t channel(std::uint32_t v, int shift) { return (v >> shift) & 0xFF; }

}  // namespace

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
    Window* w = layeredTop(hwnd);
    if (!w)
        return FALSE;
    w->layer.attributes = true;
    w->layer.picture = false;
    w->layer.perPixel = false;
    // An alpha passed without LWA_ALPHA is ignored: 128 with only LWA_COLORKEY is stored as 255,
    // fully opaque.
    w->layer.alpha = (flags & LWA_ALPHA) ? alpha : 255;
    w->layer.keyed = (flags & LWA_COLORKEY) != 0;
    w->layer.key = key & 0x00FFFFFF;
    tellBackend(w);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
    Window* w = layeredTop(hwnd);
    if (!w || !w->layer.attributes)
        return FALSE;
    if (key)
        *key = w->layer.key;
    if (alpha)
        *alpha = w->layer.alpha;
    // The flags are rebuilt from the stored state, so an alpha other than 255 is what reports
    // LWA_ALPHA.
    if (flags)
        *flags = (w->layer.keyed ? LWA_COLORKEY : 0) | (w->layer.alpha != 255 ? LWA_ALPHA : 0);
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC, const POINT* dst, const SIZE* size, HDC source, const POINT* srcPoint,
                         COLORREF key, const BLENDFUNCTION* blend, DWORD flags) {
    Window* w = layeredTop(hwnd);
    if (!w || w->layer.attributes)
        return FALSE;
    if (dst || size) {
        const RECT r = w->rect;
        const POINT at = dst ? *dst : POINT{r.left, r.top};
        const SIZE extent = size ? *size : SIZE{r.right - r.left, r.bottom - r.top};
        if (extent.cx < 0 || extent.cy < 0)
            return FALSE;
        SetWindowPos(hwnd, nullptr, at.x, at.y, extent.cx, extent.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        // The pointer is fetched again because the window may be gone after the move; the old one
        // must not be used past this point.
        if (!(w = lookup(hwnd)))
            return FALSE;
    }
    w->layer.picture = true;
    // From now on the picture is the window's pixels: nothing is painted.
    invalidateWindow(w, nullptr, RDW_VALIDATE | RDW_NOINTERNALPAINT | RDW_ALLCHILDREN);
    w->layer.alpha = (flags & ULW_ALPHA) && blend ? blend->SourceConstantAlpha : 255;
    w->layer.perPixel = (flags & ULW_ALPHA) && blend && (blend->AlphaFormat & AC_SRC_ALPHA);
    w->layer.keyed = (flags & ULW_COLORKEY) != 0;
    w->layer.key = key & 0x00FFFFFF;
    Surface picture;
    POINT o{0, 0};
    // Without a usable source the call still succeeds: place, alpha and key change while the
    // pixels stay as they were.
    if (source && GetDCSurface(source, &picture, &o) && picture.valid()) {
        ensureSurface(w);
        PixelBuffer& buffer = *w->surface;
        const POINT from = srcPoint ? *srcPoint : POINT{0, 0};
        // The picture replaces the window's pixels whole, alpha bytes
        // included; what lies outside the source is transparent black.
        for (int y = 0; y < buffer.height(); ++y)
            for (int x = 0; x < buffer.width(); ++x) {
                // The sum is done in 64 bits so that large offsets cannot overflow before the
                // bounds test. With from.x = 10 and o.x = 5, column 2 reads source column 17,
                // which is outside a picture 16 wide and becomes 0.
                const long long sx = static_cast<long long>(x) + from.x + o.x;
                const long long sy = static_cast<long long>(y) + from.y + o.y;
                const bool inside = sx >= 0 && sy >= 0 && sx < picture.width && sy < picture.height;
                buffer.setPixel(x, y, inside ? picture.at(static_cast<int>(sx), static_cast<int>(sy)) : 0u);
            }
        if (sys().backend && w->surfaceMade)
            sys().backend.load()->present(hwnd, buffer, BandRegion(buffer.bounds()));
    }
    tellBackend(w);
    return TRUE;
}

void* layeredWindowEntryPoint(const char* name) {
    Backend* b = sys().backend;
    if (!name || !b || !b->hasCompositor())
        return nullptr;
    if (std::strcmp(name, "SetLayeredWindowAttributes") == 0)
        return reinterpret_cast<void*>(&SetLayeredWindowAttributes);
    if (std::strcmp(name, "UpdateLayeredWindow") == 0)
        return reinterpret_cast<void*>(&UpdateLayeredWindow);
    return nullptr;
}

bool composeLayeredPixel(HWND hwnd, std::uint32_t source, std::uint32_t below, std::uint32_t* out) {
    Window* w = lookup(hwnd);
    if (!w) {
        *out = below;
        return false;
    }
    const LayerState& l = w->layer;
    // The key is a COLORREF with red in the low byte, so it is converted before the compare; the
    // source's alpha byte is masked off.
    if (l.keyed && (source & 0x00FFFFFF) == pixelFromColor(l.key)) {
        *out = below;
        return false;
    }
    const std::uint32_t c = l.alpha;
    std::uint32_t result = 0;
    if (l.perPixel) {
        // Premultiplied source, scaled by the constant alpha, over below.
        const std::uint32_t a = (channel(source, 24) * c + 127) / 255;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t s = (channel(source, shift) * c + 127) / 255;
            const std::uint32_t d = (channel(below, shift) * (255 - a) + 127) / 255;
            // A source channel larger than its alpha could push the sum past 255 and spill into
            // the next channel, hence the cap.
            result |= std::min<std::uint32_t>(s + d, 255) << shift;
        }
    } else {
        // With alpha 128, a channel of 200 over 100 gives (25600 + 12700 + 127) / 255 = 150.
        for (int shift = 0; shift < 24; shift += 8)
            result |= ((channel(source, shift) * c + channel(below, shift) * (255 - c) + 127) / 255) << shift;
    }
    *out = result;
    return true;
}

}  // namespace win
