// Files dropped on windows that accept them: which window a drop goes to,
// and the drop handle the window reads.
#include "TestWindows.h"

#include "platform/window/DropFiles.h"

#include <cstring>
#include <string>
#include <vector>

using namespace win;

namespace {

// Builds three nested windows for each test, inner inside pane inside frame, and installs a
// handler that notes which window got WM_DROPFILES and the handle in its wParam. The tests either
// ask dropTargetAt about a screen point, or post a drop and pump the queue so that the handler has
// run before the handle is read. The handler doesn't call DragFinish, so the handle stays readable
// after the message, and the test that receives it has to finish it.
class DropFiles : public wt::WindowTest {
protected:
    DropFiles() {
        frame = wt::make("Plain", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 500, 400});
        pane = wt::make("Plain", "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 200}, frame);
        inner = wt::make("Plain", "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 100, 100}, pane);
        wt::handler() = [this](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_DROPFILES)
                return std::nullopt;
            droppedOn = h;
            drop = reinterpret_cast<HDROP>(w);
            return 0;
        };
    }
    // Children are destroyed with their parent, so pane and inner go with the frame.
    ~DropFiles() override { DestroyWindow(frame); }
    POINT screenOf(HWND h, POINT p) {
        ClientToScreen(h, &p);
        return p;
    }
    HWND frame, pane, inner;
    HWND droppedOn = nullptr;
    HDROP drop = nullptr;
};

TEST_F(DropFiles, ADropGoesToTheNearestWindowThatAcceptsFiles) {
    const POINT overInner = screenOf(inner, POINT{5, 5});
    // inner itself does not accept files here, so each answer below is found among its ancestors.
    EXPECT_EQ(dropTargetAt(overInner), nullptr);
    DragAcceptFiles(frame, TRUE);
    EXPECT_EQ(dropTargetAt(overInner), frame);
    DragAcceptFiles(pane, TRUE);
    EXPECT_EQ(dropTargetAt(overInner), pane);
    DragAcceptFiles(pane, FALSE);
    EXPECT_EQ(dropTargetAt(overInner), frame);
    // A frame that takes no input (a modal box is up) takes no drop.
    EnableWindow(frame, FALSE);
    EXPECT_EQ(dropTargetAt(overInner), nullptr);
}

TEST_F(DropFiles, TheWindowReadsTheNamesAndThePointFromTheHandle) {
    DragAcceptFiles(frame, TRUE);
    const std::vector<std::string> names = {"/home/a/One.vntl", "/home/a/\xC3\xA9t\xC3\xA9 two.vntm"};
    EXPECT_FALSE(postDroppedFiles(frame, screenOf(frame, POINT{30, 40}), {}));
    ASSERT_TRUE(postDroppedFiles(frame, screenOf(frame, POINT{30, 40}), names));
    uitest::Screen::pump();
    ASSERT_EQ(droppedOn, frame);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    for (UINT i = 0; i < 2; ++i) {
        // A null buffer asks for the length in bytes without the terminator, which is why the read
        // passes length + 1.
        const UINT length = DragQueryFile(drop, i, nullptr, 0);
        ASSERT_EQ(length, names[i].size());
        std::string read(length, '\0');
        EXPECT_EQ(DragQueryFile(drop, i, read.data(), length + 1), length);
        EXPECT_EQ(read, names[i]);
    }
    char small[5];
    // Five bytes hold four characters and the terminator.
    EXPECT_EQ(DragQueryFile(drop, 0, small, sizeof small), 4u);
    EXPECT_STREQ(small, "/hom");
    EXPECT_EQ(DragQueryFile(drop, 2, small, sizeof small), 0u);
    POINT at{};
    EXPECT_TRUE(DragQueryPoint(drop, &at));
    // The drop was posted in screen coordinates; the handle gives the point back in the frame's
    // client coordinates.
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 40);
    DragFinish(drop);
}

TEST_F(DropFiles, ABlockThatIsNotADropReadsAsNone) {
    // The last block has 'x' in every byte of its header, so the offset to its names points far
    // outside the block.
    const struct {
        std::string bytes;
    } cases[] = {{""}, {std::string(sizeof(DROPFILES) + 1, '\0')}, {std::string(sizeof(DROPFILES) + 4, 'x')}};
    for (const auto& c : cases) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, c.bytes.size());
        // A block of no bytes may have nothing to lock, and the copy is then skipped.
        if (void* p = GlobalLock(block)) {
            std::memcpy(p, c.bytes.data(), c.bytes.size());
            GlobalUnlock(block);
        }
        EXPECT_EQ(DragQueryFile(block, 0xFFFFFFFFu, nullptr, 0), 0u) << c.bytes.size();
        POINT at{};
        EXPECT_FALSE(DragQueryPoint(block, &at));
        GlobalFree(block);
    }
}

}  // namespace
