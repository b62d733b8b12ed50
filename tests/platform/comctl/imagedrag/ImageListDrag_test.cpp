// Dragging an image: the overlay follows the hot spot, hides without
// ending the drag, survives the caller's list and goes at the end; it
// never takes the mouse.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/imagedrag/ImageListDrag.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/images/ImageLists.h"

using namespace win;

namespace {

// Each test here drives a whole drag, from ImageList_BeginDrag to ImageList_EndDrag, and checks
// the overlay by its window handle and its screen rectangle. The fixture gives the tests a list of
// two images and a shorthand for a window's rectangle.
class ImageDrag : public ctltest::ControlTest {
protected:
    HIMAGELIST list() {
        HIMAGELIST l = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
        // The strip is 32 pixels wide and an image is 16, so ImageList_Add cuts it into two
        // images, with indices 0 and 1. The list copies the bits, so the bitmap can go at once.
        HBITMAP strip = CreateBitmap(32, 16, 1, 32, nullptr);
        ImageList_Add(l, strip, nullptr);
        DeleteObject(strip);
        return l;
    }
    static RECT rectOf(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        return r;
    }
};

TEST_F(ImageDrag, TheOverlayKeepsItsHotSpotOnThePointAndGoesAtTheEnd) {
    HIMAGELIST l = list();
    // The hot spot is taken off the drag point: with (4, 6), a move to (100, 50) puts the
    // overlay's corner at (96, 44).
    ASSERT_TRUE(ImageList_BeginDrag(l, 1, 4, 6));
    ImageList_Destroy(l);  // the drag keeps its own copy
    HWND overlay = dragImageWindow();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(IsWindowVisible(overlay)) << "not before DragEnter";
    ASSERT_TRUE(ImageList_DragEnter(nullptr, 10, 10));
    ASSERT_TRUE(ImageList_DragMove(100, 50));
    EXPECT_TRUE(IsWindowVisible(overlay));
    EXPECT_EQ(rectOf(overlay).left, 100 - 4);
    EXPECT_EQ(rectOf(overlay).top, 50 - 6);
    EXPECT_EQ(WindowFromPoint(POINT{100, 50}), frame) << "the overlay lets the mouse through";
    POINT at{}, hot{};
    EXPECT_NE(ImageList_GetDragImage(&at, &hot), nullptr);
    EXPECT_EQ(at.x, 100);
    EXPECT_EQ(hot.y, 6);

    // Relative to a window's top-left corner.
    ASSERT_TRUE(ImageList_DragEnter(frame, 20, 30));
    const RECT f = rectOf(frame);
    EXPECT_EQ(rectOf(overlay).left, f.left + 20 - 4);

    ASSERT_TRUE(ImageList_DragShowNolock(FALSE));
    EXPECT_FALSE(IsWindowVisible(overlay));
    EXPECT_NE(dragImageWindow(), nullptr) << "hidden, not ended";
    ASSERT_TRUE(ImageList_DragShowNolock(TRUE));
    EXPECT_TRUE(IsWindowVisible(overlay));
    ASSERT_TRUE(ImageList_DragLeave(frame));
    EXPECT_FALSE(IsWindowVisible(overlay));
    // The end destroys the window, so from here on the handle serves only to ask whether it still
    // exists.
    ImageList_EndDrag();
    EXPECT_FALSE(IsWindow(overlay));
    EXPECT_EQ(dragImageWindow(), nullptr);
    EXPECT_FALSE(ImageList_DragMove(1, 1));
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
}

TEST_F(ImageDrag, ACursorImageWidensTheOverlayAndBadImagesAreRefused) {
    HIMAGELIST l = list();
    // The list has images 0 and 1 only, so index 5 names none.
    EXPECT_FALSE(ImageList_BeginDrag(l, 5, 0, 0));
    EXPECT_FALSE(ImageList_BeginDrag(nullptr, 0, 0, 0));
    ASSERT_TRUE(ImageList_BeginDrag(l, 0, 0, 0));
    ASSERT_TRUE(ImageList_DragEnter(nullptr, 200, 200));
    ASSERT_TRUE(ImageList_SetDragCursorImage(l, 1, 0, 0));
    const RECT r = rectOf(dragImageWindow());
    EXPECT_EQ(r.right - r.left, 16);
    // The cursor image now starts 8 pixels right of and below the dragged image. Together they
    // span 0 to 24, so the overlay grows to 24 while its left edge stays at 200.
    ASSERT_TRUE(ImageList_SetDragCursorImage(l, 1, -8, -8));  // the cursor's (-8, -8) at the hot spot
    const RECT wide = rectOf(dragImageWindow());
    EXPECT_EQ(wide.right - wide.left, 24);
    EXPECT_EQ(wide.left, 200);
    ImageList_EndDrag();
    ImageList_Destroy(l);
}

}  // namespace
