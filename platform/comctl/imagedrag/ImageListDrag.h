// Dragging an image list's image: the image is shown in an overlay
// top-level (on the headless screen, over the virtual screen) that is
// topmost, never activated and transparent to the mouse, so the windows
// under it keep receiving the drag's input.
//
// ImageList_BeginDrag copies the image (the caller may destroy its list
// during the drag) with its hot spot; DragEnter shows it with the hot spot
// at a point relative to the window's top-left corner (the screen for a
// null window); DragMove moves it; DragShowNolock hides or shows it
// without ending the drag; DragLeave hides it; EndDrag ends the drag and
// removes the overlay. SetDragCursorImage adds a second image (a cursor)
// whose point (dx, dy) sits at the drag image's hot spot. One drag at a
// time per process; calls outside a drag answer FALSE.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/window/WinTypes.h"

namespace win {

BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int hotX, int hotY);
BOOL ImageList_DragEnter(HWND lock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragShowNolock(BOOL show);
BOOL ImageList_DragLeave(HWND lock);
void ImageList_EndDrag();
// The drag's image list (owned by the drag), with the position relative to
// the lock window and the hot spot; null outside a drag.
HIMAGELIST ImageList_GetDragImage(POINT* position, POINT* hotSpot);
BOOL ImageList_SetDragCursorImage(HIMAGELIST list, int index, int dx, int dy);

// The overlay window of the drag in progress (null when none): for tests
// and the probe.
HWND dragImageWindow();

}  // namespace win
