/*
 * Creates device contexts, keeps their drawing state and answers queries about them, looking the
 * DC up from its HDC on each call. The handle table takes ownership of a new DC; the constructor
 * flag tells memory DCs from surface DCs, and the surface setters refuse memory DCs. Most setters
 * swap one field of dc->state and return the old value, so a caller can put it back. SaveDC and
 * RestoreDC stack copies of that state, while surface, origin and visible region sit outside it
 * and are followed by updateClip when set.
 */
#include "platform/gdi/drawing/DeviceContexts.h"

#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/objects/HandleTable.h"

namespace win {

namespace {
// T is deduced from both arguments, so the field and the new value must have exactly the same
// type.
template <class T>
T swapValue(T& slot, T value) {
    T old = slot;
    slot = value;
    return old;
}
void give(POINT* out, POINT value) {
    if (out)
        *out = value;
}
}  // namespace

HDC CreateCompatibleDC(HDC hdc) {
    // A null handle is allowed and gives a DC with the default state; a non-null one that names no
    // DC fails.
    const DeviceContext* like = hdc ? dcOf(hdc) : nullptr;
    if (hdc && !like)
        return nullptr;
    auto dc = std::make_unique<DeviceContext>(true);
    // A memory DC made like a right-to-left DC is right-to-left too.
    if (like)
        dc->state.layout = like->state.layout;
    return static_cast<HDC>(HandleTable::instance().add(std::move(dc)));
}

BOOL DeleteDC(HDC hdc) {
    // Checked first so that a handle which is not a DC stays in the table instead of being removed
    // here.
    if (!dcOf(hdc))
        return FALSE;
    return HandleTable::instance().remove(hdc) ? TRUE : FALSE;
}

HDC CreateSurfaceDC(const Surface& surface) {
    auto dc = std::make_unique<DeviceContext>(false);
    dc->surface = surface;
    dc->updateClip();
    return static_cast<HDC>(HandleTable::instance().add(std::move(dc)));
}

BOOL SetSurfaceDCOrigin(HDC hdc, POINT origin) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || dc->memory)
        return FALSE;
    dc->surfaceOrigin = origin;
    dc->updateClip();
    return TRUE;
}

// Gives the DC a Region object of its own, so it keeps no pointer to the one behind the caller's
// handle. A bad handle returns before anything changes, and the former region stays in force.
BOOL SetSurfaceDCVisibleRegion(HDC hdc, HRGN visible) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || dc->memory)
        return FALSE;
    if (!visible) {
        dc->systemRegion.reset();
    } else {
        Region* r = HandleTable::instance().as<Region>(visible, OBJ_REGION);
        if (!r)
            return FALSE;
        dc->systemRegion = std::make_unique<Region>();
        dc->systemRegion->copyFrom(*r);
    }
    dc->updateClip();
    return TRUE;
}

BOOL SetSurfaceDCSurface(HDC hdc, const Surface& surface) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || dc->memory)
        return FALSE;
    dc->surface = surface;
    dc->updateClip();
    return TRUE;
}

BOOL GetDCSurface(HDC hdc, Surface* surface, POINT* origin) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || !surface || !origin)
        return FALSE;
    *surface = dc->surface;
    *origin = dc->surfaceOrigin;
    return TRUE;
}

// The result is the new depth of the stack, counted from 1, which is also the level RestoreDC
// takes to come back to this state. 0 means failure.
int SaveDC(HDC hdc) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    const int count = int(dc->saved.size());
    // With three saved states, -1 gives 3 and -3 gives 1, while -4 gives 0 and is refused, as is
    // level 0.
    const int target = level < 0 ? count + level + 1 : level;
    if (target < 1 || target > count)
        return FALSE;
    // Copied out because the resize below destroys this entry. The restored level goes along with
    // those above it: restoring level 2 of 3 leaves one saved state.
    const DeviceContext::State s = dc->saved[std::size_t(target - 1)];
    dc->saved.resize(std::size_t(target - 1));
    dc->restoreState(s);
    return TRUE;
}

// Declares `dc` in the calling function and returns `value` when the handle has no DC. It expands
// to two statements, so it belongs at the top of a function body, not under an unbraced if.
#define DC_OR(value)               \
    DeviceContext* dc = dcOf(hdc); \
    if (!dc)                       \
    return value

COLORREF SetTextColor(HDC hdc, COLORREF c) {
    DC_OR(CLR_INVALID);
    // The mask drops the top byte, so a stored colour cannot equal CLR_INVALID, which is kept for
    // failure.
    return swapValue(dc->state.textColor, c & 0x00FFFFFF);
}
COLORREF GetTextColor(HDC hdc) {
    DC_OR(CLR_INVALID);
    return dc->state.textColor;
}
COLORREF SetBkColor(HDC hdc, COLORREF c) {
    DC_OR(CLR_INVALID);
    return swapValue(dc->state.bkColor, c & 0x00FFFFFF);
}
COLORREF GetBkColor(HDC hdc) {
    DC_OR(CLR_INVALID);
    return dc->state.bkColor;
}
int SetBkMode(HDC hdc, int mode) {
    DC_OR(0);
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return swapValue(dc->state.bkMode, mode);
}
int GetBkMode(HDC hdc) {
    DC_OR(0);
    return dc->state.bkMode;
}
int SetROP2(HDC hdc, int mode) {
    DC_OR(0);
    // The mixes are consecutive values from R2_BLACK to R2_WHITE. Drawing passes the stored one
    // straight to raster::rop3OfMix, so the range is enforced here.
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return swapValue(dc->state.rop2, mode);
}
int GetROP2(HDC hdc) {
    DC_OR(0);
    return dc->state.rop2;
}
int SetPolyFillMode(HDC hdc, int mode) {
    DC_OR(0);
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return swapValue(dc->state.fillMode, mode);
}
int GetPolyFillMode(HDC hdc) {
    DC_OR(0);
    return dc->state.fillMode;
}
int SetStretchBltMode(HDC hdc, int mode) {
    DC_OR(0);
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return swapValue(dc->state.stretchMode, mode);
}
int GetStretchBltMode(HDC hdc) {
    DC_OR(0);
    return dc->state.stretchMode;
}
UINT SetTextAlign(HDC hdc, UINT align) {
    // Failure is all ones because 0 is a valid alignment (left and top).
    DC_OR(0xFFFFFFFF);
    return swapValue(dc->state.textAlign, align);
}
UINT GetTextAlign(HDC hdc) {
    DC_OR(0xFFFFFFFF);
    return dc->state.textAlign;
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF c) {
    DC_OR(CLR_INVALID);
    return swapValue(dc->state.dcBrushColor, c & 0x00FFFFFF);
}
COLORREF SetDCPenColor(HDC hdc, COLORREF c) {
    DC_OR(CLR_INVALID);
    return swapValue(dc->state.dcPenColor, c & 0x00FFFFFF);
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous) {
    DC_OR(FALSE);
    give(previous, swapValue(dc->state.brushOrg, POINT{x, y}));
    return TRUE;
}
BOOL GetBrushOrgEx(HDC hdc, POINT* origin) {
    DC_OR(FALSE);
    give(origin, dc->state.brushOrg);
    return TRUE;
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous) {
    DC_OR(FALSE);
    give(previous, swapValue(dc->state.windowOrg, POINT{x, y}));
    return TRUE;
}
BOOL GetWindowOrgEx(HDC hdc, POINT* origin) {
    DC_OR(FALSE);
    give(origin, dc->state.windowOrg);
    return TRUE;
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) {
    DC_OR(FALSE);
    give(previous, swapValue(dc->state.viewportOrg, POINT{x, y}));
    return TRUE;
}
BOOL GetViewportOrgEx(HDC hdc, POINT* origin) {
    DC_OR(FALSE);
    give(origin, dc->state.viewportOrg);
    return TRUE;
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous) {
    DC_OR(FALSE);
    const POINT p = dc->state.viewportOrg;
    give(previous, p);
    dc->state.viewportOrg = POINT{p.x + dx, p.y + dy};
    return TRUE;
}
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* previous) {
    DC_OR(FALSE);
    const POINT p = dc->state.windowOrg;
    give(previous, p);
    dc->state.windowOrg = POINT{p.x + dx, p.y + dy};
    return TRUE;
}
int SetMapMode(HDC hdc, int mode) {
    DC_OR(0);
    long per = 0;  // logical units per inch of the fixed modes, numerator over 10
    switch (mode) {
    case MM_TEXT:
    case MM_ANISOTROPIC: break;
    case MM_LOMETRIC: per = 2540; break;
    case MM_HIMETRIC: per = 25400; break;
    case MM_LOENGLISH: per = 1000; break;
    case MM_HIENGLISH: per = 10000; break;
    case MM_TWIPS: per = 14400; break;
    // Leaves before any field is touched, so an unknown mode keeps the old mapping.
    default: return 0;
    }
    const int previous = dc->state.mapMode;
    DeviceContext::State& s = dc->state;
    // MM_ANISOTROPIC takes neither branch: it starts with the extents of the mode before it.
    if (mode == MM_TEXT) {
        s.windowExt = SIZE{1, 1};
        s.viewportExt = SIZE{1, 1};
    } else if (per) {
        // Both extents cover ten inches, which keeps 25.4 mm per inch a whole number. At 96 dots
        // per inch, MM_LOMETRIC maps 2540 tenths of a millimetre to 960 pixels.
        s.windowExt = SIZE{int(per), int(per)};
        s.viewportExt = SIZE{GetDeviceCaps(hdc, LOGPIXELSX) * 10, -GetDeviceCaps(hdc, LOGPIXELSY) * 10};
    }
    s.mapMode = mode;
    return previous;
}
int GetMapMode(HDC hdc) {
    DC_OR(0);
    return dc->state.mapMode;
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* previous) {
    DC_OR(FALSE);
    // Filled before the checks, so the caller gets the current extent even when the new one is
    // refused or ignored. Outside MM_ANISOTROPIC the call still answers TRUE.
    if (previous)
        *previous = dc->state.windowExt;
    if (dc->state.mapMode != MM_ANISOTROPIC)
        return TRUE;
    if (x == 0 || y == 0)
        return FALSE;
    dc->state.windowExt = SIZE{x, y};
    return TRUE;
}
BOOL GetWindowExtEx(HDC hdc, SIZE* extent) {
    DC_OR(FALSE);
    if (extent)
        *extent = dc->state.windowExt;
    return TRUE;
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* previous) {
    DC_OR(FALSE);
    if (previous)
        *previous = dc->state.viewportExt;
    if (dc->state.mapMode != MM_ANISOTROPIC)
        return TRUE;
    if (x == 0 || y == 0)
        return FALSE;
    dc->state.viewportExt = SIZE{x, y};
    return TRUE;
}
BOOL GetViewportExtEx(HDC hdc, SIZE* extent) {
    DC_OR(FALSE);
    if (extent)
        *extent = dc->state.viewportExt;
    return TRUE;
}
BOOL LPtoDP(HDC hdc, POINT* points, int count) {
    DC_OR(FALSE);
    // A null array is accepted only with a count of 0; the points are converted in place.
    if (count < 0 || (count > 0 && !points))
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = dc->toDevice(points[i].x, points[i].y);
    return TRUE;
}
BOOL DPtoLP(HDC hdc, POINT* points, int count) {
    DC_OR(FALSE);
    if (count < 0 || (count > 0 && !points))
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = dc->toLogical(points[i].x, points[i].y);
    return TRUE;
}
DWORD SetLayout(HDC hdc, DWORD layout) {
    DC_OR(0xFFFFFFFF);
    return swapValue(dc->state.layout, layout);
}
DWORD GetLayout(HDC hdc) {
    DC_OR(0xFFFFFFFF);
    return dc->state.layout;
}

int GetDeviceCaps(HDC hdc, int index) {
    DC_OR(0);
    // The target is asked first, and the values below serve only for indexes it declines.
    if (int value = 0; dc->target && dc->target->deviceCaps(index, &value))
        return value;
    switch (index) {
    // Pixels times 25.4 / 96, written in whole numbers and rounded down: 1920 pixels give 508 mm.
    // The product is 64-bit because a large width times 254 could overflow an int.
    case HORZSIZE: return int(std::int64_t(dc->surface.width) * 254 / 960);
    case VERTSIZE: return int(std::int64_t(dc->surface.height) * 254 / 960);
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    case HORZRES: return dc->surface.width;
    case VERTRES: return dc->surface.height;
    case BITSPIXEL: return dc->surface.monochrome ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX:
    // HORZSIZE and VERTSIZE have the same 96 built into their divisor, so the values must change
    // together.
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}

}  // namespace win
