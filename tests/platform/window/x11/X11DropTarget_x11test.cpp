// Files dragged from another program through XDND: a second X connection
// plays the file manager, dragging a uri-list onto a top-level of ours.
#include "X11Screen.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/window/DropFiles.h"
#include "platform/window/UriList.h"
#include "platform/window/WindowConstants.h"
#include "support/XdndSource.h"

#include <string>
#include <vector>

namespace {

using testing_support::XdndSource;
using xt::X11Screen;

// What the drop target's window received.
std::vector<std::string> g_dropped;
// In client coordinates of the window that received the drop; it means something only once a drop
// has arrived.
win::POINT g_droppedAt{};
std::size_t g_named = 0;  // the names dropped, those the handle could not carry too

// Frame and pane share this procedure, and the globals don't record which of them got the message.
win::LRESULT dropProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    if (m != win::WM_DROPFILES)
        return win::DefWindowProc(h, m, w, l);
    auto drop = reinterpret_cast<win::HDROP>(w);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const win::UINT count = win::DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    for (win::UINT i = 0; i < count; ++i) {
        // The first call returns the length without the terminator, the second needs room for it.
        // For "/home/a/One.vntl" that is 16 and then 17, the extra byte landing on the string's
        // own terminator.
        std::string name(win::DragQueryFile(drop, i, nullptr, 0), '\0');
        win::DragQueryFile(drop, i, name.data(), static_cast<win::UINT>(name.size() + 1));
        g_dropped.push_back(name);
    }
    win::DragQueryPoint(drop, &g_droppedAt);
    win::droppedFiles(drop, &g_named);
    // Releases the drop handle, so it must follow every query above.
    win::DragFinish(drop);
    return 0;
}

class X11Drop : public X11Screen {
protected:
    void SetUp() override {
        X11Screen::SetUp();
        win::WNDCLASSEX wc;
        wc.lpfnWndProc = dropProc;
        wc.hbrBackground = reinterpret_cast<win::HBRUSH>(static_cast<std::uintptr_t>(win::COLOR_WINDOW + 1));
        wc.lpszClassName = "X11DropTarget";
        win::RegisterClassEx(&wc);
        g_dropped.clear();
        g_named = 0;
        frame = make(0, "X11DropTarget", "Drop here", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 40, 40, 300, 200);
        // The pane covers the frame's top left 100 x 100, so client point 20, 30 lies over the
        // child, while only the frame is ever told to accept files.
        pane = make(0, "X11DropTarget", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 100, 100, frame);
        ASSERT_TRUE(settleUntil([&] { return viewable(win::x11SurfaceWindow(frame)); }));
    }

    // Drags the list onto the point of the window's client area until the
    // source hears the end; the source.
    std::unique_ptr<XdndSource> dragOnto(win::HWND over, win::POINT client, const std::string& list,
                                         const char* offered = nullptr) {
        // Handed back to the caller, who asks it afterwards whether the target accepted and took
        // the drop.
        auto source = std::make_unique<XdndSource>(other);
        win::ClientToScreen(over, &client);
        // The X window addressed is always the frame's, even for a drag over the pane; the pane is
        // reached through the screen point alone. An offered type of 0 leaves the source its
        // default.
        source->start(win::x11SurfaceWindow(frame), client.x, client.y, list,
                      offered ? XInternAtom(other, offered, False) : 0);
        // Each poll advances the source by one step.
        settleUntil([&] { return source->step() == XdndSource::State::Finished; });
        drain();
        return source;
    }

    win::HWND frame = nullptr;
    win::HWND pane = nullptr;
};

TEST_F(X11Drop, EveryManagedTopLevelSaysItTakesDrops) {
    XdndSource source(other);
    EXPECT_EQ(source.awareVersion(win::x11SurfaceWindow(frame)), 5);
}

TEST_F(X11Drop, AUriListOverAWindowThatAcceptsFilesArrivesAsDroppedFiles) {
    win::DragAcceptFiles(frame, win::TRUE);
    const auto source =
        dragOnto(pane, win::POINT{20, 30}, "file:///home/a/One.vntl\r\n# note\r\nfile:///home/a/Two%20B.vntm\r\n");
    EXPECT_TRUE(source->accepted());
    EXPECT_TRUE(source->taken());
    EXPECT_EQ(g_dropped, (std::vector<std::string>{"/home/a/One.vntl", "/home/a/Two B.vntm"}));
    // The point is reported to the frame, so the expected one is converted from the pane through
    // the screen.
    win::POINT expected{20, 30};
    win::ClientToScreen(pane, &expected);
    win::ScreenToClient(frame, &expected);
    EXPECT_EQ(g_droppedAt.x, expected.x);
    EXPECT_EQ(g_droppedAt.y, expected.y);
}

// A drop of more names than a handle carries delivers the first of them and
// says how many there were.
TEST_F(X11Drop, ADropOfManyNamesSaysHowManyThereWere) {
    win::DragAcceptFiles(frame, win::TRUE);
    std::string list;
    for (int i = 0; i < 10000; ++i)
        list += "file:///f" + std::to_string(i) + "\r\n";
    const auto source = dragOnto(pane, win::POINT{20, 30}, list);
    EXPECT_TRUE(source->taken());
    // Stops the test here on a mismatch, since back() needs a non-empty list. Names count from 0,
    // so the last one carried is the limit minus one.
    ASSERT_EQ(g_dropped.size(), win::kMaxDroppedFiles);
    EXPECT_EQ(g_dropped.back(), "/f" + std::to_string(win::kMaxDroppedFiles - 1));
    EXPECT_EQ(g_named, 10000u);
}

TEST_F(X11Drop, WhatCannotBeTakenIsRefusedAndDeliversNothing) {
    // In the last case the offered type is fine and the drag is accepted; only the list's content,
    // with no local file in it, leaves the drop untaken.
    const struct {
        const char* what;
        bool accepts;
        const char* list;
        const char* offered;
        bool accepted;
    } cases[] = {
        {"no window accepts files", false, "file:///a.vntl\r\n", nullptr, false},
        {"the source offers no uri-list", true, "file:///a.vntl\r\n", "text/plain", false},
        {"the list names no local file", true, "http://example.com/a.vntl\r\n", nullptr, true},
    };
    for (const auto& c : cases) {
        // SetUp runs once for the whole loop, so each case clears the results and sets acceptance
        // itself.
        g_dropped.clear();
        g_named = 0;
        win::DragAcceptFiles(frame, c.accepts ? win::TRUE : win::FALSE);
        const auto source = dragOnto(pane, win::POINT{20, 30}, c.list, c.offered);
        // Confirms that the source heard the end, which dragOnto waits for but doesn't check.
        EXPECT_EQ(source->step(), XdndSource::State::Finished) << c.what;
        EXPECT_EQ(source->accepted(), c.accepted) << c.what;
        EXPECT_FALSE(source->taken()) << c.what;
        EXPECT_TRUE(g_dropped.empty()) << c.what;
    }
}

}  // namespace
