/*
 * Keeps one drag's state in g_drag and turns it into the position and picture of a popup window.
 * ImageList_BeginDrag fills that state and creates the popup unseen; entering, moving, showing,
 * leaving and setting a cursor image each change a field or two and then call place(), which
 * computes the rectangle and shows or hides the popup. Painting happens later, in overlayProc,
 * which reads g_drag again. ImageList_EndDrag frees everything the state owns, so a new drag
 * starts from nothing.
 */
#include "platform/comctl/imagedrag/ImageListDrag.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>

namespace win {

namespace {

constexpr const char* kOverlayClass = "VantorDragImage";

struct DragImage {
    HIMAGELIST image = nullptr;   // our copy, one image
    HIMAGELIST cursor = nullptr;  // our copy, or null
    POINT hot{};
    POINT cursorAt{};  // the cursor image's top-left relative to the drag image's
    HWND lock = nullptr;
    POINT position{};  // the hot spot, relative to the lock window
    // Entering and showing are kept apart: place() displays the overlay only when both hold, so a
    // show request before DragEnter takes effect once the drag enters.
    bool entered = false;
    bool shown = true;
    HWND overlay = nullptr;
};
DragImage* g_drag = nullptr;

// Takes the image out as an icon and puts it into a new one-image list, so the copy is drawn with
// index 0 whatever its index was. The caller owns the result; a null list, an index out of range
// or a failed step gives null.
HIMAGELIST copyImage(HIMAGELIST list, int index) {
    int cx = 0, cy = 0;
    if (!list || index < 0 || index >= ImageList_GetImageCount(list) || !ImageList_GetIconSize(list, &cx, &cy))
        return nullptr;
    HICON icon = ImageList_GetIcon(list, index, ILD_NORMAL);
    if (!icon)
        return nullptr;
    HIMAGELIST copy = ImageList_Create(cx, cy, ILC_COLOR32 | ILC_MASK, 1, 1);
    if (copy && ImageList_AddIcon(copy, icon) < 0) {
        ImageList_Destroy(copy);
        copy = nullptr;
    }
    DestroyIcon(icon);
    return copy;
}

SIZE imageSize(HIMAGELIST list) {
    int cx = 0, cy = 0;
    if (list)
        ImageList_GetIconSize(list, &cx, &cy);
    return SIZE{cx, cy};
}

// The overlay's box relative to the drag image's top-left.
RECT overlayBox(const DragImage& d) {
    const SIZE s = imageSize(d.image);
    RECT box{0, 0, s.cx, s.cy};
    if (d.cursor) {
        const SIZE c = imageSize(d.cursor);
        // The box grows to hold both images. With a 32 by 32 drag image and a 32 by 32 cursor at
        // (-4, 10), it becomes left -4, top 0, right 32, bottom 42.
        box.left = std::min<int>(box.left, d.cursorAt.x);
        box.top = std::min<int>(box.top, d.cursorAt.y);
        box.right = std::max<int>(box.right, d.cursorAt.x + c.cx);
        box.bottom = std::max<int>(box.bottom, d.cursorAt.y + c.cy);
    }
    return box;
}

LRESULT overlayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // No picture is drawn for a window that is not the current drag's overlay, but BeginPaint
        // and EndPaint still run so that the update region is validated.
        if (g_drag && g_drag->overlay == hwnd) {
            const RECT box = overlayBox(*g_drag);
            RECT client{};
            GetClientRect(hwnd, &client);
            FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
            // Subtracting the box's corner turns image coordinates into client ones: with box.left
            // at -4 the drag image is drawn at x = 4 and the cursor at x = 0.
            ImageList_Draw(g_drag->image, 0, dc, -box.left, -box.top, ILD_TRANSPARENT);
            if (g_drag->cursor)
                ImageList_Draw(g_drag->cursor, 0, dc, g_drag->cursorAt.x - box.left, g_drag->cursorAt.y - box.top,
                               ILD_TRANSPARENT);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void place(DragImage& d) {
    if (!d.overlay)
        return;
    if (!d.entered || !d.shown) {
        ShowWindow(d.overlay, SW_HIDE);
        return;
    }
    POINT origin{0, 0};
    if (d.lock) {
        RECT r{};
        GetWindowRect(d.lock, &r);
        origin = POINT{r.left, r.top};
    }
    const RECT box = overlayBox(d);
    // For a lock window at x = 100, position 20, hot spot 5 and box.left -4, the overlay goes to
    // 100 + 20 - 5 - 4 = 111, which leaves the hot spot at screen x = 115.
    const int x = origin.x + d.position.x - d.hot.x + box.left;
    const int y = origin.y + d.position.y - d.hot.y + box.top;
    SetWindowPos(d.overlay, HWND_TOPMOST, x, y, box.right - box.left, box.bottom - box.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(d.overlay, nullptr, TRUE);
}

}  // namespace

BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int hotX, int hotY) {
    // The old drag ends before the new image is copied, so a failure below leaves no drag in
    // progress.
    if (g_drag)
        ImageList_EndDrag();
    HIMAGELIST copy = copyImage(list, index);
    if (!copy)
        return FALSE;
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, kOverlayClass, &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = overlayProc;
        wc.lpszClassName = kOverlayClass;
        RegisterClass(&wc);
    }
    auto* d = new DragImage;
    d->image = copy;
    d->hot = POINT{hotX, hotY};
    d->overlay = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, kOverlayClass, "", WS_POPUP, 0, 0,
                                1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!d->overlay) {
        ImageList_Destroy(copy);
        delete d;
        return FALSE;
    }
    g_drag = d;
    return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y) {
    if (!g_drag)
        return FALSE;
    g_drag->lock = lock;
    g_drag->position = POINT{x, y};
    g_drag->entered = true;
    place(*g_drag);
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
    if (!g_drag)
        return FALSE;
    g_drag->position = POINT{x, y};
    place(*g_drag);
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show) {
    if (!g_drag)
        return FALSE;
    g_drag->shown = show != FALSE;
    place(*g_drag);
    return TRUE;
}

BOOL ImageList_DragLeave(HWND) {
    if (!g_drag)
        return FALSE;
    g_drag->entered = false;
    place(*g_drag);
    return TRUE;
}

void ImageList_EndDrag() {
    DragImage* d = g_drag;
    if (!d)
        return;
    // Cleared before the window is destroyed, so messages sent during destruction find no drag and
    // do not touch the lists about to be freed.
    g_drag = nullptr;
    if (IsWindow(d->overlay))
        DestroyWindow(d->overlay);
    ImageList_Destroy(d->image);
    if (d->cursor)
        ImageList_Destroy(d->cursor);
    delete d;
}

HIMAGELIST ImageList_GetDragImage(POINT* position, POINT* hotSpot) {
    if (!g_drag)
        return nullptr;
    if (position)
        *position = g_drag->position;
    if (hotSpot)
        *hotSpot = g_drag->hot;
    return g_drag->image;
}

BOOL ImageList_SetDragCursorImage(HIMAGELIST list, int index, int dx, int dy) {
    if (!g_drag)
        return FALSE;
    // Copied before the old cursor is released: a failure keeps the present cursor image.
    HIMAGELIST copy = copyImage(list, index);
    if (!copy)
        return FALSE;
    if (g_drag->cursor)
        ImageList_Destroy(g_drag->cursor);
    g_drag->cursor = copy;
    // With the hot spot at (10, 12) and (dx, dy) = (2, 3), the cursor image's corner lies at (8,
    // 9), so its own point falls on (10, 12).
    g_drag->cursorAt = POINT{g_drag->hot.x - dx, g_drag->hot.y - dy};
    place(*g_drag);
    return TRUE;
}

HWND dragImageWindow() { return g_drag ? g_drag->overlay : nullptr; }

}  // namespace win
