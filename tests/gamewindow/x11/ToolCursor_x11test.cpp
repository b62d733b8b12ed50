// The current tool's cursor over the game window while the game does not
// hold the mouse, read back from the X server by a second client: the
// tool's image, hot spot at its centre, following a change of tool.
#include "GameWindowFixture.h"

#include "gamewindow/input/DxUserInput.h"
#include "core/content/ContentProvider.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Windows.h"
#include "platform/window/x11/X11Backend.h"
#include "world/model/MouseCommand.h"
#include "world/model/Workspace.h"

#include "V3D/GImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace VNT {
namespace {

// A tool that only names its cursor.
class NamedCursorTool : public MouseCommand {
public:
    NamedCursorTool(Workspace* workspace, std::string cursor) : MouseCommand(workspace), cursor(std::move(cursor)) {}
    std::string getName() const override { return "NamedCursorTool"; }
    std::string getCursorName() const override { return cursor; }

private:
    std::string cursor;
};

struct Shown {
    int width = 0, height = 0, xhot = -1, yhot = -1;
    std::vector<std::uint32_t> argb;  // premultiplied, as the server gives it
};

Shown shownCursor(Display* other) {
    Shown s;
    if (XFixesCursorImage* image = XFixesGetCursorImage(other)) {
        s.width = image->width;
        s.height = image->height;
        s.xhot = image->xhot;
        s.yhot = image->yhot;
        for (int i = 0; i < s.width * s.height; ++i)
            s.argb.push_back(static_cast<std::uint32_t>(image->pixels[i]));
        XFree(image);
    }
    return s;
}

// The cursor file's pixels, premultiplied as the server holds them.
std::vector<std::uint32_t> expectedPixels(const std::string& name, int* width, int* height) {
    V3D::GImage image(ContentProvider::assetFile("Textures\\" + name + ".png"));
    *width = image.width();
    *height = image.height();
    std::vector<std::uint32_t> out;
    const std::uint8_t* p = image.byte();
    for (int i = 0; i < image.width() * image.height(); ++i, p += image.channels()) {
        const std::uint32_t a = image.channels() == 4 ? p[3] : 255;
        const auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        out.push_back((a << 24) | (mul(p[0]) << 16) | (mul(p[1]) << 8) | mul(p[2]));
    }
    return out;
}

bool samePixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8) {
            const int x = int((a[i] >> shift) & 0xFF), y = int((b[i] >> shift) & 0xFF);
            if (std::abs(x - y) > 1)
                return false;
        }
    return true;
}

class ToolCursor : public GameWindowFixture {
protected:
    void SetUp() override {
        GameWindowFixture::SetUp();
        ContentProvider::setAssetFolder(VANTOR_CONTENT);
        other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        int event = 0, error = 0;
        ASSERT_TRUE(XFixesQueryExtension(other, &event, &error)) << "the server reads no cursor images";
    }
    void TearDown() override {
        if (other)
            XCloseDisplay(other);
        GameWindowFixture::TearDown();
    }
    void useTool(const std::string& cursor) {
        {
            DataModel::Lock lock(model);
            model->getWorkspace()->setMouseCommand(new NamedCursorTool(model->getWorkspace(), cursor));
        }
        paint();
    }
    // Pumps our messages (the window's timers too) until reached; bounded
    // only against a hang.
    bool waitFor(const std::function<bool()>& reached) {
        const win::DWORD start = win::GetTickCount();
        while (!reached()) {
            if (win::GetTickCount() - start > 30000)
                return false;
            XSync(other, False);
            uitest::Screen::pump();
        }
        return true;
    }

    Display* other = nullptr;
};

TEST_F(ToolCursor, TheToolsImageShowsUnderThePointerWhileTheGameDoesNotHoldTheMouse) {
    game.setDataModel(model);
    // Another top-level is active: the game lets the mouse go.
    win::CWnd elsewhere;
    ASSERT_TRUE(elsewhere.CreateEx(0, nullptr, "elsewhere", win::WS_POPUP | win::WS_VISIBLE, 400, 0, 100, 100, nullptr,
                                   nullptr));
    win::SetActiveWindow(elsewhere.m_hWnd);
    uitest::Screen::pump();
    ASSERT_TRUE(waitFor([&] { return win::x11SurfaceWindow(frame.m_hWnd) != 0; }));

    // The first tool shows as the pointer enters; the second as the tool
    // changes, the pointer resting where it is.
    const struct {
        const char* cursor;
        bool move;
    } cases[] = {{"ResizeCursor", true}, {"GlueCursor", false}, {"DragCursor", false}};
    for (const auto& c : cases) {
        useTool(c.cursor);
        if (c.move) {
            XTestFakeMotionEvent(other, -1, 160, 120, 0);
            XSync(other, False);
        }
        int w = 0, h = 0;
        const std::vector<std::uint32_t> expected = expectedPixels(c.cursor, &w, &h);
        ASSERT_GT(w, 0) << c.cursor;
        Shown shown;
        waitFor([&] {
            shown = shownCursor(other);
            return samePixels(shown.argb, expected);
        });
        EXPECT_FALSE(game.input()->isMouseCaptured()) << c.cursor;
        EXPECT_EQ(shown.width, w) << c.cursor;
        EXPECT_EQ(shown.height, h) << c.cursor;
        EXPECT_TRUE(samePixels(shown.argb, expected)) << c.cursor << " is not the tool's image";
        // The virtual cursor is drawn centred on the pointer: so is the hot spot.
        EXPECT_EQ(shown.xhot, w / 2) << c.cursor;
        EXPECT_EQ(shown.yhot, h / 2) << c.cursor;
    }
    elsewhere.DestroyWindow();
    game.setDataModel(nullptr);
}

}  // namespace
}  // namespace VNT
