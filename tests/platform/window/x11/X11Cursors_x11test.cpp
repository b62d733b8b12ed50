// Cursors and titles on a real display (Xvfb, label ui-x11): a window whose
// class cursor comes from a resource shows that cursor, with the resource's
// hot spot, under the pointer; system cursors become the server's own; a
// title set after the window shows reaches the X window.
#include "X11Screen.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/res/ImageResources.h"
#include "platform/res/Resources.h"
#include "platform/window/Input.h"
#include "resources/toolkit_resources.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <string>

namespace {

using xt::X11Screen;

struct ShownCursor {
    int width = 0, height = 0, xhot = -1, yhot = -1;
};

// What the server shows under the pointer at (x, y).
ShownCursor cursorAt(Display* other, int x, int y)
{
    XTestFakeMotionEvent(other, -1, x, y, 0);
    XSync(other, False);
    ShownCursor shown;
    XFixesCursorImage* image = XFixesGetCursorImage(other);
    if (image) {
        shown = ShownCursor{image->width, image->height, image->xhot, image->yhot};
        XFree(image);
    }
    return shown;
}

class X11Cursors : public X11Screen {
protected:
    win::HWND windowWithCursor(const char* cls, win::HCURSOR cursor, int x)
    {
        win::WNDCLASSEX wc;
        wc.lpfnWndProc = win::DefWindowProc;
        wc.hCursor = cursor;
        wc.hbrBackground = reinterpret_cast<win::HBRUSH>(static_cast<std::uintptr_t>(win::COLOR_WINDOW + 1));
        wc.lpszClassName = cls;
        win::RegisterClassEx(&wc);
        return make(0, cls, cls, win::WS_POPUP | win::WS_VISIBLE, x, 100, 120, 120);
    }
};

TEST_F(X11Cursors, AResourceCursorShowsWithItsHotSpotUnderThePointer)
{
    int event = 0, error = 0;
    ASSERT_TRUE(XFixesQueryExtension(other, &event, &error)) << "the server reads no cursor images";
    const win::HINSTANCE toolkit = registerToolkitResources();
    const win::HCURSOR drop = win::LoadCursor(toolkit, win::MAKEINTRESOURCE(9108));
    ASSERT_NE(drop, nullptr);
    win::ICONINFO info;
    ASSERT_TRUE(win::GetIconInfo(drop, &info));
    win::DeleteObject(info.hbmMask);
    if (info.hbmColor)
        win::DeleteObject(info.hbmColor);
    win::SIZE size;
    ASSERT_TRUE(win::GetIconSize(drop, &size));

    windowWithCursor("ResourceCursor", drop, 100);
    windowWithCursor("SizeCursor", win::LoadCursor(nullptr, win::IDC_SIZEWE), 300);
    settle();
    // The pointer enters, our WM_SETCURSOR sets the cursor, then it is read.
    cursorAt(other, 160, 160);
    settle();
    const ShownCursor resource = cursorAt(other, 161, 160);
    EXPECT_EQ(resource.xhot, static_cast<int>(info.xHotspot));
    EXPECT_EQ(resource.yhot, static_cast<int>(info.yHotspot));
    EXPECT_EQ(resource.width, size.cx);
    EXPECT_EQ(resource.height, size.cy);

    cursorAt(other, 360, 160);
    settle();
    const ShownCursor sizing = cursorAt(other, 361, 160);
    EXPECT_GT(sizing.width, 0);
    EXPECT_FALSE(sizing.xhot == resource.xhot && sizing.yhot == resource.yhot && sizing.width == resource.width)
        << "the sizing cursor is the server's own, not the resource's";
}

TEST_F(X11Cursors, ATitleSetAfterTheWindowShowsReachesTheXWindow)
{
    xt::registerClass("Titled", win::COLOR_WINDOW);
    const win::HWND frame = make(0, "Titled", "first", win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE, 100, 100, 200, 100);
    settle();
    const unsigned long xid = win::x11SurfaceWindow(frame);
    ASSERT_NE(xid, 0u);
    win::SetWindowText(frame, "second title");
    settle(50);
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(other, xid, &name));
    EXPECT_EQ(std::string(name), "second title");
    XFree(name);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(other, xid, XInternAtom(other, "_NET_WM_NAME", False), 0, 64, False,
                       XInternAtom(other, "UTF8_STRING", False), &type, &format, &count, &after, &data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "second title");
    XFree(data);
}

}  // namespace
