/*
 * Answers which monitor holds a point, rectangle or window, and describes or enumerates the
 * monitors. Each query builds a new list from the back end, or from a default when there is none,
 * and applies any changed display mode to it. A handle is the position in that list plus one, so
 * it names a place in the order rather than a particular device, and it must be checked against
 * the current list. Lookups that hit no monitor end in fallback, which applies the caller's flags.
 */
#include "platform/window/Monitors.h"

#include "platform/window/BandRegion.h"
#include "platform/window/DisplayModes.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowSystem.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <limits>
#include <vector>

namespace win {

namespace {

struct Monitor {
    RECT area;
    RECT work;
};

std::vector<Monitor> monitors() {
    std::vector<Monitor> out;
    if (Backend* b = sys().backend) {
        Monitor m;
        // Stops at the first index the back end refuses, and at 16 monitors at the latest.
        for (int i = 0; i < 16 && b->monitor(i, &m.area, &m.work); ++i)
            out.push_back(m);
    } else {
        out.push_back(Monitor{RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 1024}});
    }
    // A changed fake display mode sizes its monitor as a real one would.
    for (std::size_t i = 0; i < out.size(); ++i) {
        SIZE size;
        if (!displayModeShownSize(static_cast<int>(i), &size))
            continue;
        // The top left corner stays put: a monitor starting at 1920 and shown 800 wide ends at
        // 2720.
        out[i].area.right = out[i].area.left + size.cx;
        out[i].area.bottom = out[i].area.top + size.cy;
        // The work area must lie inside the new size; if nothing of it is left, the whole monitor
        // serves as work area.
        out[i].work = intersectRects(out[i].work, out[i].area);
        if (isRectEmpty(out[i].work))
            out[i].work = out[i].area;
    }
    return out;
}

HMONITOR handleOf(std::size_t index) { return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(index + 1)); }

// Zero inside the rectangle. The right and bottom edges are exclusive, hence the added 1: with
// right at 1280, x = 1280 is one pixel away. The 64-bit arithmetic keeps the squares of far points
// from overflowing 32 bits.
std::int64_t distanceSquared(const RECT& r, POINT p) {
    const std::int64_t x = p.x, y = p.y;
    const std::int64_t dx = x < r.left ? r.left - x : (x >= r.right ? x - r.right + 1 : 0);
    const std::int64_t dy = y < r.top ? r.top - y : (y >= r.bottom ? y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

HMONITOR fallback(const std::vector<Monitor>& all, POINT centre, DWORD flags) {
    if (all.empty() || flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return handleOf(0);
    // Flags other than the two above mean the nearest monitor. The strict comparison gives a tie
    // to the lower index.
    std::size_t best = 0;
    for (std::size_t i = 1; i < all.size(); ++i)
        if (distanceSquared(all[i].area, centre) < distanceSquared(all[best].area, centre))
            best = i;
    return handleOf(best);
}

}  // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    const std::vector<Monitor> all = monitors();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (ptInRect(all[i].area, point))
            return handleOf(i);
    return fallback(all, point, flags);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    if (!rect)
        return nullptr;
    const std::vector<Monitor> all = monitors();
    std::int64_t bestArea = 0;
    HMONITOR best = nullptr;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const RECT r = intersectRects(all[i].area, *rect);
        const std::int64_t area = static_cast<std::int64_t>(r.right - r.left) * (r.bottom - r.top);
        // An overlap of zero area does not count, so an empty rectangle goes on to the fallback.
        // Equal overlaps keep the earlier monitor.
        if (area > bestArea) {
            bestArea = area;
            best = handleOf(i);
        }
    }
    if (best)
        return best;
    // Adds in 64 bits, since two coordinates of 2000000000 would overflow a LONG.
    const auto middle = [](LONG a, LONG b) {
        return static_cast<LONG>((static_cast<std::int64_t>(a) + static_cast<std::int64_t>(b)) / 2);
    };
    return fallback(all, POINT{middle(rect->left, rect->right), middle(rect->top, rect->bottom)}, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT r;
    // Without a window there is no position to measure from, so even the nearest flag answers the
    // primary monitor.
    if (!GetWindowRect(hwnd, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : handleOf(0);
    // A minimized window is judged by the place it will be restored to, not by where it is now.
    if (IsIconic(hwnd)) {
        WINDOWPLACEMENT p;
        GetWindowPlacement(hwnd, &p);
        r = p.rcNormalPosition;
    }
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
    const auto index = reinterpret_cast<std::uintptr_t>(monitor);
    const std::vector<Monitor> all = monitors();
    if (!info || index == 0 || index > all.size() || info->cbSize < sizeof(MONITORINFO))
        return FALSE;
    info->rcMonitor = all[index - 1].area;
    info->rcWork = all[index - 1].work;
    info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
    // The cast relies on cbSize being truthful: a caller that claims the larger size must really
    // pass a MONITORINFOEX.
    if (info->cbSize >= sizeof(MONITORINFOEX)) {
        const std::string device = "\\\\.\\DISPLAY" + std::to_string(index);
        auto* ex = static_cast<MONITORINFOEX*>(info);
        std::memset(ex->szDevice, 0, sizeof ex->szDevice);
        // With at most 16 monitors the name has 13 characters or fewer, so the cleared 32-byte
        // field keeps its terminating zero.
        std::memcpy(ex->szDevice, device.data(), device.size());
    }
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data) {
    if (dc || !proc)
        return FALSE;
    const std::vector<Monitor> all = monitors();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // A copy, so the callback may change the rectangle without affecting the list.
        RECT r = clip ? intersectRects(all[i].area, *clip) : all[i].area;
        if (isRectEmpty(r))
            continue;
        if (!proc(handleOf(i), nullptr, &r, data))
            break;
    }
    // TRUE even when the callback ended the enumeration early.
    return TRUE;
}

}  // namespace win
