// Arrangements of an MDI client's children: the cascade, tiling, and the
// row of minimised children along the client's bottom edge.
#include "platform/comctl/mdi/MdiClient.h"

#include "platform/comctl/mdi/MdiClientState.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cmath>

namespace win {

namespace {

// The children an arrangement moves, top of the z-order first. A maximised
// child is restored first.
std::vector<HWND> arrangedChildren(HWND client, WPARAM how) {
    MdiClientState* s = mdiState(client);
    if (!s)
        return {};
    if (s->maximized && IsWindow(s->maximized))
        mdiRestore(client, s->maximized);
    if (!(s = mdiState(client)))
        return {};
    std::vector<HWND> out;
    for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (!mdiIsChild(*s, h) || !IsWindowVisible(h) || IsIconic(h))
            continue;
        if ((how & MDITILE_SKIPDISABLED) && !IsWindowEnabled(h))
            continue;
        out.push_back(h);
    }
    return out;
}

bool hasVisibleIcons(const MdiClientState& s) {
    return std::any_of(s.children.begin(), s.children.end(), [](HWND h) { return IsWindowVisible(h) && IsIconic(h); });
}

// The client area left above the row of minimised children.
RECT arrangeArea(HWND client) {
    RECT area;
    GetClientRect(client, &area);
    MdiClientState* s = mdiState(client);
    if (s && hasVisibleIcons(*s))
        area.bottom = std::max(area.top, area.bottom - GetSystemMetrics(SM_CYMINIMIZED));
    return area;
}

void place(HWND child, int x, int y, int cx, int cy) {
    SetWindowPos(child, nullptr, x, y, std::max(cx, 1), std::max(cy, 1), SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void mdiCascade(HWND client, WPARAM how) {
    const std::vector<HWND> children = arrangedChildren(client, how);
    if (children.empty())
        return;
    const RECT area = arrangeArea(client);
    const int cw = area.right - area.left, ch = area.bottom - area.top;
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const int n = static_cast<int>(children.size());
    // Each child is as large as the cascade allows, at least half the client;
    // where that does not fit, the cascade starts again at the corner.
    const int cx = std::max(cw - step * (n - 1), cw / 2);
    const int cy = std::max(ch - step * (n - 1), ch / 2);
    const int fits = std::max(1, std::min((cw - cx) / step, (ch - cy) / step) + 1);
    // The bottom of the z-order first: the active child ends in front and
    // furthest from the corner.
    for (int i = 0; i < n; ++i) {
        HWND h = children[static_cast<std::size_t>(n - 1 - i)];
        if (!IsWindow(h))
            continue;
        const int k = i % fits;
        place(h, area.left + k * step, area.top + k * step, cx, cy);
    }
}

void mdiTile(HWND client, WPARAM how) {
    const std::vector<HWND> children = arrangedChildren(client, how);
    if (children.empty())
        return;
    const RECT area = arrangeArea(client);
    const int n = static_cast<int>(children.size());
    // Vertical tiling puts children side by side in columns, horizontal
    // tiling stacks them in rows; the later lines take one child more when
    // the count does not divide evenly.
    const bool horizontal = (how & MDITILE_HORIZONTAL) != 0;
    const int lines = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)) - 1e-9));
    const int along = horizontal ? area.bottom - area.top : area.right - area.left;
    const int across = horizontal ? area.right - area.left : area.bottom - area.top;
    const int base = n / lines, extra = n % lines;
    int index = 0;
    for (int line = 0; line < lines; ++line) {
        const int count = base + (line >= lines - extra ? 1 : 0);
        const int start = along * line / lines, end = along * (line + 1) / lines;
        for (int k = 0; k < count && index < n; ++k, ++index) {
            const int from = across * k / count, to = across * (k + 1) / count;
            HWND h = children[static_cast<std::size_t>(index)];
            if (!IsWindow(h))
                continue;
            if (horizontal)
                place(h, area.left + from, area.top + start, to - from, end - start);
            else
                place(h, area.left + start, area.top + from, end - start, to - from);
        }
    }
}

void mdiArrangeIcons(HWND client) {
    MdiClientState* s = mdiState(client);
    if (!s)
        return;
    RECT area;
    GetClientRect(client, &area);
    const int w = GetSystemMetrics(SM_CXMINIMIZED), h = GetSystemMetrics(SM_CYMINIMIZED);
    const int perRow = std::max(1, (area.right - area.left) / std::max(w, 1));
    const std::vector<HWND> children = s->children;  // placing may run code that changes the list
    int slot = 0;
    for (HWND child : children) {
        if (!IsWindow(child) || !IsIconic(child) || !IsWindowVisible(child))
            continue;
        const int x = area.left + (slot % perRow) * w;
        const int y = area.bottom - (slot / perRow + 1) * h;
        place(child, x, y, w, h);
        ++slot;
    }
}

}  // namespace win
