/*
 * Checks that drawing through a paint DC reaches the window's pixels, and that GDI wrappers free
 * the handles they made and leave others alone. A small popup paints a red block and a blue line
 * from its WM_PAINT handler, and a snapshot is read back. Both tests compare liveGdiHandles before
 * and after as their measure of ownership.
 */
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CImageList.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

class RedPane : public CWnd {
protected:
    void OnPaint() {
        CPaintDC dc(this);
        RECT r{0, 0, 20, 10};
        dc.FillSolidRect(&r, RGB(255, 0, 0));
        CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
        CPen* old = dc.SelectObject(&pen);
        ASSERT_NE(old, nullptr);
        dc.MoveTo(0, 15);
        dc.LineTo(20, 15);
        // pen is declared after dc and so is destroyed first. Without this line it would be
        // deleted while still selected.
        dc.SelectObject(old);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RedPane, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

}  // namespace

TEST(CDC, APaintDCDrawsIntoTheWindowAndGivesBackTheOldPen) {
    uitest::Screen scr;
    CWinApp app("Painter");
    RedPane pane;
    ASSERT_TRUE(pane.CreateEx(0, nullptr, "pane", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
    uitest::Screen::pump();
    const PixelBuffer pixels = uitest::Screen::snapshot(pane.m_hWnd);
    // Pixels hold red in the high byte of the three, unlike RGB(). Row 5 lies in the block, which
    // covers rows 0 to 9, and row 15 is the line. The mask drops the top byte.
    EXPECT_EQ(pixels.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels.pixel(5, 15) & 0xFFFFFF, 0x0000FFu);
    // Neither point is drawn on, so they are compared with each other instead of with a fixed
    // background colour.
    EXPECT_EQ(pixels.pixel(30, 25) & 0xFFFFFF, pixels.pixel(35, 5) & 0xFFFFFF);
    // Painting again leaves no handle behind: the pen went with its wrapper
    // and the temporaries of the old one go at idle.
    const unsigned long handlesBefore = liveGdiHandles();
    InvalidateRect(pane.m_hWnd, nullptr, TRUE);
    uitest::Screen::pump();
    app.OnIdle(0);
    app.OnIdle(1);
    EXPECT_EQ(liveGdiHandles(), handlesBefore);
    pane.DestroyWindow();
}

TEST(CDC, WrappersOwnWhatTheyMadeAndTemporariesOwnNothing) {
    const unsigned long handlesBefore = liveGdiHandles();
    HBRUSH foreign = CreateSolidBrush(RGB(1, 2, 3));
    {
        CBrush brush(RGB(4, 5, 6));
        EXPECT_EQ(liveGdiHandles(), handlesBefore + 2);
        CBrush* temp = CBrush::FromHandle(foreign);
        EXPECT_EQ(CBrush::FromHandle(foreign), temp);
        // Ends the life of temp, which must not be used after this. The brush behind it stays.
        CGdiObject::DeleteTempMap();
        CRgn a, b, both;
        a.CreateRectRgn(0, 0, 10, 10);
        b.CreateRectRgn(5, 5, 20, 20);
        // CombineRgn writes into a region that already exists, so both needs a handle first, if
        // only an empty one.
        both.CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(both.CombineRgn(&a, &b, RGN_AND), 0);
        // The overlap runs from 5,5 to 10,10, which holds 6,6 but not 2,2.
        EXPECT_TRUE(both.PtInRegion(6, 6));
        EXPECT_FALSE(both.PtInRegion(2, 2));
        CImageList list;
        ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32, 0, 4));
        EXPECT_EQ(list.GetImageCount(), 0);
    }
    EXPECT_EQ(liveGdiHandles(), handlesBefore + 1);  // the foreign brush stays
    EXPECT_TRUE(DeleteObject(foreign));
    EXPECT_EQ(liveGdiHandles(), handlesBefore);
}
