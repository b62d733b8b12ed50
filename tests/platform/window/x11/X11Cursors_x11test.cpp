// Cursors and titles on a real display (Xvfb, label ui-x11): a window whose
// class cursor comes from a resource shows that cursor, with the resource's
// hot spot, under the pointer; system cursors become the server's own; a
// title set after the window shows reaches the X window, and so do the
// window's icons.
#include "X11Screen.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/res/ImageResources.h"
#include "platform/res/Resources.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "resources/toolkit_resources.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <string>
#include <vector>

namespace {

using xt::X11Screen;

// The hot spot starts at -1, a value the server never reports, so a failed read cannot pass for a
// cursor whose hot spot is 0, 0. The zero size is what the polling loops treat as nothing shown
// yet.
struct ShownCursor {
    int width = 0, height = 0, xhot = -1, yhot = -1;
};

// What the server shows under the pointer at (x, y).
ShownCursor cursorAt(Display* other, int x, int y) {
    // Moves the pointer through XTest; the sync makes the server handle the motion before the
    // image is asked for. The toolkit answers the pointer's arrival in its own time, so one call
    // may still see the old cursor and callers have to poll.
    XTestFakeMotionEvent(other, -1, x, y, 0);
    XSync(other, False);
    ShownCursor shown;
    XFixesCursorImage* image = XFixesGetCursorImage(other);
    if (image) {
        shown = ShownCursor{image->width, image->height, image->xhot, image->yhot};
        // XFixes returns the image and its pixels as one allocation, so this single XFree releases
        // both.
        XFree(image);
    }
    return shown;
}

class X11Cursors : public X11Screen {
protected:
    // The cursor belongs to the class, so each cursor needs a class name of its own; the name
    // doubles as the title. The window is 120 x 120 at (x, 100), which puts its centre at (x + 60,
    // 160): x = 100 is probed at 160, 160 and x = 300 at 360, 160.
    win::HWND windowWithCursor(const char* cls, win::HCURSOR cursor, int x) {
        win::WNDCLASSEX wc;
        wc.lpfnWndProc = win::DefWindowProc;
        wc.hCursor = cursor;
        // A class background may be a system colour index plus one in place of a brush; the one
        // keeps index 0 apart from a null brush.
        wc.hbrBackground = reinterpret_cast<win::HBRUSH>(static_cast<std::uintptr_t>(win::COLOR_WINDOW + 1));
        wc.lpszClassName = cls;
        win::RegisterClassEx(&wc);
        return make(0, cls, cls, win::WS_POPUP | win::WS_VISIBLE, x, 100, 120, 120);
    }
};

TEST_F(X11Cursors, AResourceCursorShowsWithItsHotSpotUnderThePointer) {
    int event = 0, error = 0;
    ASSERT_TRUE(XFixesQueryExtension(other, &event, &error)) << "the server reads no cursor images";
    const win::HINSTANCE toolkit = registerToolkitResources();
    const win::HCURSOR drop = win::LoadCursor(toolkit, win::MAKEINTRESOURCE(9108));
    ASSERT_NE(drop, nullptr);
    win::ICONINFO info;
    ASSERT_TRUE(win::GetIconInfo(drop, &info));
    // GetIconInfo hands the caller its own bitmaps, which must be deleted here. A monochrome
    // cursor has no colour bitmap, hence the check below. The hot spot in info stays readable
    // afterwards.
    win::DeleteObject(info.hbmMask);
    if (info.hbmColor)
        win::DeleteObject(info.hbmColor);
    win::SIZE size;
    ASSERT_TRUE(win::GetIconSize(drop, &size));

    windowWithCursor("ResourceCursor", drop, 100);
    // This window starts at x = 300 and the first ends at 220, so they don't overlap and each
    // probe point lies over one class only.
    windowWithCursor("SizeCursor", win::LoadCursor(nullptr, win::IDC_SIZEWE), 300);
    // The pointer enters, our WM_SETCURSOR sets the cursor, then it is read:
    // wait until the server shows a cursor of the resource's size there.
    ShownCursor resource;
    settleUntil([&] {
        resource = cursorAt(other, 160, 160);
        return resource.width == size.cx && resource.height == size.cy;
    });
    EXPECT_EQ(resource.xhot, static_cast<int>(info.xHotspot));
    EXPECT_EQ(resource.yhot, static_cast<int>(info.yHotspot));
    EXPECT_EQ(resource.width, size.cx);
    EXPECT_EQ(resource.height, size.cy);

    ShownCursor sizing;
    // Until the toolkit reacts to the move, the server may still show the resource's cursor, so
    // this waits for a hot spot or width that differs from it.
    settleUntil([&] {
        sizing = cursorAt(other, 360, 160);
        return sizing.width > 0 &&
               !(sizing.xhot == resource.xhot && sizing.yhot == resource.yhot && sizing.width == resource.width);
    });
    EXPECT_GT(sizing.width, 0);
    EXPECT_FALSE(sizing.xhot == resource.xhot && sizing.yhot == resource.yhot && sizing.width == resource.width)
        << "the sizing cursor is the server's own, not the resource's";
}

TEST_F(X11Cursors, ATitleSetAfterTheWindowShowsReachesTheXWindow) {
    xt::registerClass("Titled", win::COLOR_WINDOW);
    const win::HWND frame =
        make(0, "Titled", "first", win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE, 100, 100, 200, 100);
    // The id is 0 until the window has an X window, and asking the server for properties of window
    // 0 would be an X error.
    ASSERT_TRUE(settleUntil([&] { return win::x11SurfaceWindow(frame) != 0; }));
    const unsigned long xid = win::x11SurfaceWindow(frame);
    win::SetWindowText(frame, "second title");
    char* name = nullptr;
    // Each pass frees the name fetched by the one before. The last name is kept even when it
    // doesn't match, so the checks below can report it.
    settleUntil([&] {
        if (name)
            XFree(name);
        name = nullptr;
        return XFetchName(other, xid, &name) && name && std::string(name) == "second title";
    });
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), "second title");
    XFree(name);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length 64 counts 32-bit units, so up to 256 bytes are read. UTF8_STRING data has 8-bit
    // items, which makes count the title's length in bytes.
    XGetWindowProperty(other, xid, XInternAtom(other, "_NET_WM_NAME", False), 0, 64, False,
                       XInternAtom(other, "UTF8_STRING", False), &type, &format, &count, &after, &data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "second title");
    XFree(data);
}

// The X window's _NET_WM_ICON words: width, height, pixels, for each icon.
std::vector<unsigned long> netWmIcon(Display* other, unsigned long xid) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Stays empty when the property is missing or isn't a 32-bit CARDINAL, so callers can poll on
    // the size.
    std::vector<unsigned long> words;
    if (XGetWindowProperty(other, xid, XInternAtom(other, "_NET_WM_ICON", False), 0, 4096, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands format-32 items over as longs, sign-extended.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        // With a 64-bit long, the pixel 0xFFFF0000 may arrive as 0xFFFFFFFFFFFF0000; the mask
        // brings it back to 32 bits.
        for (unsigned long i = 0; i < count; ++i)
            words.push_back(longs[i] & 0xFFFFFFFFul);
    }
    // Outside the branch above, because a property of an unexpected format still comes with data
    // to free.
    if (data)
        XFree(data);
    return words;
}

// A 2 x 1 icon: the left pixel transparent, the right one `rgb`.
win::HICON twoPixelIcon(std::uint32_t rgb) {
    // One mask bit per pixel, highest bit leftmost: 0x80 makes the left pixel transparent and
    // leaves the right one opaque. Mask rows are padded to 16 bits, so the single row takes two
    // bytes.
    const std::uint8_t andBits[2] = {0x80, 0};
    const std::uint32_t colour[2] = {0, rgb};
    return win::CreateIcon(nullptr, 2, 1, 1, 32, andBits, reinterpret_cast<const std::uint8_t*>(colour));
}

TEST_F(X11Cursors, TheClassIconAndASetIconReachTheXWindow) {
    win::WNDCLASSEX wc;
    wc.lpfnWndProc = win::DefWindowProc;
    wc.hIcon = twoPixelIcon(0x00FF0000u);
    wc.hbrBackground = reinterpret_cast<win::HBRUSH>(static_cast<std::uintptr_t>(win::COLOR_WINDOW + 1));
    wc.lpszClassName = "Iconic";
    win::RegisterClassEx(&wc);
    const win::HWND frame =
        make(0, "Iconic", "iconic", win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE, 100, 100, 200, 100);
    ASSERT_TRUE(settleUntil([&] { return win::x11SurfaceWindow(frame) != 0; }));
    const unsigned long xid = win::x11SurfaceWindow(frame);
    std::vector<unsigned long> words;
    // Four words make the whole icon: width, height and two pixels.
    settleUntil([&] { return (words = netWmIcon(other, xid)).size() >= 4; });
    // The transparent pixel becomes 0. The opaque one was given as 0x00FF0000 with no alpha, and
    // must come out as 0xFFFF0000 because the mask makes it opaque.
    EXPECT_EQ(words, (std::vector<unsigned long>{2, 1, 0, 0xFFFF0000ul}));

    const win::HICON green = twoPixelIcon(0x0000FF00u);
    win::SendMessage(frame, win::WM_SETICON, win::ICON_BIG, reinterpret_cast<win::LPARAM>(green));
    // The class icon already fills four words, so the size can't show the change; only the right
    // pixel, turning from red to green, does.
    settleUntil([&] {
        words = netWmIcon(other, xid);
        return words.size() >= 4 && words[3] == 0xFF00FF00ul;
    });
    EXPECT_EQ(words, (std::vector<unsigned long>{2, 1, 0, 0xFF00FF00ul})) << "the set icon replaces the class's";
    // The window goes first, so that neither icon is destroyed while the window still uses it.
    // Setting an icon with WM_SETICON leaves its ownership with the sender.
    win::DestroyWindow(frame);
    win::DestroyIcon(green);
    win::DestroyIcon(wc.hIcon);
}

}  // namespace
