// Right-to-left windows (WS_EX_LAYOUTRTL): client coordinates count from
// the client area's right edge for child places, mapping, mouse messages,
// invalidation, scrolling and drawing; children take the layout unless the
// parent keeps it; a width change keeps children at their places from the
// right.
#include "TestWindows.h"

#include "platform/gdi/Gdi.h"

using namespace win;
using wt::make;

namespace {

HWND makeEx(DWORD exStyle, const char* name, DWORD style, RECT r, HWND parent = nullptr) {
    return CreateWindowEx(exStyle, "Plain", name, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                          nullptr, nullptr, nullptr);
}

class Layout : public wt::WindowTest {
protected:
    // A 200 x 100 top-level at (100, 50) laid out right to left.
    HWND frame = nullptr;

    void SetUp() override {
        frame = makeEx(WS_EX_LAYOUTRTL, "frame", WS_POPUP | WS_VISIBLE, RECT{100, 50, 300, 150});
        scr.log().name(frame, "frame");
        scr.run();
    }

    COLORREF at(int x, int y) { return colorFromPixel(scr.snapshot(frame).pixel(x, y)); }
};

TEST_F(Layout, AChildIsPlacedAndMappedFromTheParentsRightEdge) {
    HWND child = make("Plain", "child", WS_CHILD | WS_VISIBLE, RECT{10, 5, 50, 25}, frame);
    RECT screen{};
    GetWindowRect(child, &screen);
    EXPECT_EQ(screen.left, 100 + 200 - 50);
    EXPECT_EQ(screen.right, 100 + 200 - 10);
    // Two points are a rectangle: back in the parent's terms, left to right.
    POINT box[2] = {{screen.left, screen.top}, {screen.right, screen.bottom}};
    MapWindowPoints(nullptr, frame, box, 2);
    EXPECT_EQ(box[0].x, 10);
    EXPECT_EQ(box[1].x, 50);
    EXPECT_EQ(box[0].y, 5);
    // A point is a pixel: client 0 is the rightmost column.
    struct Case {
        LONG client;
        LONG screen;
    };
    for (const Case& c : {Case{0, 299}, Case{199, 100}, Case{20, 279}}) {
        POINT p{c.client, 7};
        ClientToScreen(frame, &p);
        EXPECT_EQ(p.x, c.screen) << c.client;
        ScreenToClient(frame, &p);
        EXPECT_EQ(p.x, c.client);
    }
    // The child took the layout: its own client 0 is its right edge.
    EXPECT_TRUE(GetWindowLongPtr(child, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, screen.right - 1);
    // Moving it keeps counting from the right.
    SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(child, &screen);
    EXPECT_EQ(screen.right, 300);
}

TEST_F(Layout, AWiderParentKeepsItsChildrenAtTheirPlacesFromTheRight) {
    HWND child = make("Plain", "child", WS_CHILD | WS_VISIBLE, RECT{10, 5, 50, 25}, frame);
    SetWindowPos(frame, nullptr, 0, 0, 260, 100, SWP_NOMOVE | SWP_NOZORDER);
    RECT screen{};
    GetWindowRect(child, &screen);
    EXPECT_EQ(screen.right, 100 + 260 - 10);
    POINT box[2] = {{screen.left, screen.top}, {screen.right, screen.bottom}};
    MapWindowPoints(nullptr, frame, box, 2);
    EXPECT_EQ(box[0].x, 10);
    EXPECT_EQ(box[1].x, 50);
}

TEST_F(Layout, ALayoutKeptByTheParentIsNotHandedToItsChildren) {
    HWND keeper = makeEx(WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT, "keeper", WS_POPUP, RECT{0, 0, 100, 100});
    HWND child = make("Plain", "child", WS_CHILD, RECT{0, 0, 10, 10}, keeper);
    EXPECT_FALSE(GetWindowLongPtr(child, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    // Its place is still counted from the parent's right edge.
    RECT screen{};
    GetWindowRect(child, &screen);
    EXPECT_EQ(screen.right, 100);
    DestroyWindow(keeper);
}

TEST_F(Layout, MouseMessagesCarryMirroredClientCoordinates) {
    scr.log().clear();
    // The pointer 30 pixels into the frame from its left: 169 from the right.
    scr.script().moveTo(POINT{100 + 30, 60}).down().up();
    scr.run();
    const auto downs = scr.log().of(frame).only({WM_LBUTTONDOWN}).entries();
    ASSERT_EQ(downs.size(), 1u) << scr.log().text();
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(200 - 1 - 30, 10));
}

TEST_F(Layout, DrawingAndInvalidationInAMirroredWindowLandOnItsRightSide) {
    RECT paintRect{};
    wt::handler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h != frame || m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        paintRect = ps.rcPaint;
        EXPECT_EQ(GetLayout(dc), LAYOUT_RTL);
        RECT left{0, 0, 10, 100};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &left, red);

        DeleteObject(red);
        EndPaint(h, &ps);
        return 0;
    };
    RECT part{0, 0, 10, 100};
    InvalidateRect(frame, &part, TRUE);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(frame, &update, FALSE));
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.right, 10);
    scr.run();
    EXPECT_EQ(paintRect.left, 0);
    EXPECT_EQ(paintRect.right, 10);
    // The logical left strip is the frame's rightmost ten columns.
    EXPECT_EQ(at(199, 50), RGB(255, 0, 0));
    EXPECT_EQ(at(190, 50), RGB(255, 0, 0));
    EXPECT_NE(at(189, 50), RGB(255, 0, 0));
    EXPECT_NE(at(0, 50), RGB(255, 0, 0));
}

TEST_F(Layout, ScrollingAMirroredWindowMovesItsPixelsTheMirroredWay) {
    wt::handler() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h != frame || m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT all{0, 0, 200, 100}, strip{0, 0, 10, 100};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &strip, red);
        DeleteObject(red);
        EndPaint(h, &ps);
        return 0;
    };
    InvalidateRect(frame, nullptr, TRUE);
    scr.run();
    ASSERT_EQ(at(195, 50), RGB(255, 0, 0));
    // Ten to the right in the window's terms: ten to the left on the screen.
    RECT uncovered{};
    ScrollWindowEx(frame, 10, 0, nullptr, nullptr, nullptr, &uncovered, 0);
    EXPECT_EQ(at(185, 50), RGB(255, 0, 0));
    EXPECT_EQ(at(175, 50), RGB(255, 255, 255));
    EXPECT_EQ(uncovered.left, 0);
    EXPECT_EQ(uncovered.right, 10);
}

}  // namespace
