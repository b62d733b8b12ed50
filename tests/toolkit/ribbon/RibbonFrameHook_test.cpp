/*
 * Checks how the frame hook shares a window's caption and borders between the system, the theme
 * and the ribbon. HookedFrame sets up a real window with the hook attached. The tests then change
 * the bar (its integration, frame height and minimum size), call CalcHeight so that it decides
 * whether it shows, and let the screen run before they measure the window. The picture set is one
 * shared instance, so a test first puts it into the state it needs: none for the system frame, a
 * loaded folder for the skinned one.
 */
#include "RibbonFixture.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/ribbon/window/RibbonFrameHook.h"
#include "toolkit/ribbon/window/RibbonWnd.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace VNT;
using namespace ribbontest;
using STKPaintThemes::CSTKRibbonTheme;

namespace {

// A sizable captioned frame 300 x 200 with the hook attached.
struct HookedFrame {
    // With a minimum of 0 no frame size hides the ribbon; the tests that need it hidden set a
    // minimum of 250 themselves.
    explicit HookedFrame(win::DWORD extraStyle = 0) {
        theme.RefreshMetrics();
        bar.minimumFrameSize = 0;
        bar.AddTab(1, "Home");
        const char* cls = win::AfxRegisterWndClass(0);
        EXPECT_TRUE(frame.CreateEx(0, cls, "frame", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE | extraStyle, 10, 10,
                                   300, 200, nullptr, nullptr));
        hook.Attach(frame.GetSafeHwnd());
        screen.run();
    }
    // The hook lets go while the window still exists; after DestroyWindow its handle would no
    // longer be valid.
    ~HookedFrame() {
        hook.Detach();
        frame.DestroyWindow();
    }
    bool hasRegion() const {
        win::BandRegion region;
        return win::getWindowRegion(frame.GetSafeHwnd(), &region);
    }

    // The order of these members matters: the hook keeps working with bar and theme, so it is
    // declared after them and destroyed before them, and the screen outlives the window.
    uitest::Screen screen;
    CSTKRibbonTheme theme;
    CSTKRibbonBar bar;
    win::CWnd frame;
    CSTKRibbonFrameHook hook{bar, theme};
};

TEST(RibbonFrameHook, WithoutFramePicturesTheSystemFrameStays) {
    CSTKOffice2007Images::Instance().SetHandle(nullptr);
    HookedFrame s;
    EXPECT_FALSE(s.hook.IsSkinned());
    EXPECT_FALSE(s.hasRegion());
    // The caption is the theme's plus the border while no ribbon caption
    // shows; the ribbon's own once it takes the frame's caption.
    const STKPaintThemes::STKFrameSkinInfo plain = s.hook.FrameInfo();
    EXPECT_GT(plain.borderWidth, 0);
    EXPECT_TRUE(plain.drawsCaption);
    EXPECT_EQ(plain.captionHeight, s.theme.GetFrameCaptionHeight() + plain.borderWidth);
    FakeFrame integration;
    // From here on the bar may draw the frame's caption, but FrameInfo reports it only after
    // CalcHeight has laid the bar out.
    s.bar.SetFrameIntegration(&integration);
    s.bar.CalcHeight(292);
    const STKPaintThemes::STKFrameSkinInfo ribbon = s.hook.FrameInfo();
    EXPECT_FALSE(ribbon.drawsCaption);
    EXPECT_EQ(ribbon.captionHeight, s.bar.GetCaptionHeight());
    // Activation reaches the frame integration.
    win::SendMessage(s.frame.GetSafeHwnd(), win::WM_NCACTIVATE, win::FALSE, 0);
    EXPECT_FALSE(integration.active);
    // The integration is declared after the scene and so is destroyed before it; the bar must drop
    // its pointer first.
    s.bar.SetFrameIntegration(nullptr);
}

// Where the frame's client area lies against its window: the offsets of
// its left, top, right and bottom edges from the window's.
struct ClientInset {
    int left, top, right, bottom;
};

// The client rectangle starts at 0,0, so its right and bottom are sizes and need the screen origin
// added. Example: a window from 10,10 to 310,210 whose client origin is 14,10 and size 292 x 196
// gives left 4, top 0, right 310 - 306 = 4, bottom 210 - 206 = 4.
ClientInset clientInset(win::HWND frame) {
    win::RECT window{};
    win::GetWindowRect(frame, &window);
    win::RECT client{};
    win::GetClientRect(frame, &client);
    win::POINT origin{0, 0};
    win::ClientToScreen(frame, &origin);
    return ClientInset{origin.x - window.left, origin.y - window.top, window.right - (origin.x + client.right),
                       window.bottom - (origin.y + client.bottom)};
}

TEST(RibbonFrameHook, TheClientAreaGrowsIntoTheCaptionWhileTheRibbonDrawsIt) {
    CSTKOffice2007Images::Instance().SetHandle(nullptr);
    enum Ribbon { kNoIntegration, kShown, kHidden };
    struct Case {
        const char* what;
        win::DWORD style;
        Ribbon ribbon;
        bool taken;
        bool topBorder;  // the top keeps a border's width
    };
    // The ribbon takes the caption only with an integration set and while it shows. When maximised
    // it still takes it, but the client area starts a border's width down instead of at 0.
    const Case cases[] = {
        {"no frame integration", 0, kNoIntegration, false, false},
        {"ribbon shown", 0, kShown, true, false},
        {"ribbon hidden in a small frame", 0, kHidden, false, false},
        {"maximised", win::WS_MAXIMIZE, kShown, true, true},
    };
    for (const Case& c : cases) {
        HookedFrame s(c.style);
        // Measured before the integration is set, as the reference for the cases where the system
        // caption stays.
        const ClientInset system = clientInset(s.frame.GetSafeHwnd());
        const int border = s.hook.FrameInfo().borderWidth;
        ASSERT_GT(border, 0) << c.what;
        // Keeps the three possible results apart: 0, the border and the system's top. Were two of
        // them equal, the checks on the top inset would prove nothing.
        ASSERT_GT(system.top, border) << c.what;
        FakeFrame integration;
        if (c.ribbon != kNoIntegration)
            s.bar.SetFrameIntegration(&integration);
        s.bar.minimumFrameSize = 250;
        // 100 lies under the minimum of 250 and hides the ribbon; 600 lies above it.
        s.bar.frameHeight = c.ribbon == kHidden ? 100 : 600;
        s.bar.CalcHeight(600);
        // The test asks for the new frame itself here; the next test leaves that to the
        // integration.
        s.hook.RecalcFrame();
        s.screen.run();
        EXPECT_EQ(s.hook.RibbonDrawsCaption(), c.taken) << c.what;
        const ClientInset inset = clientInset(s.frame.GetSafeHwnd());
        if (!c.taken) {
            EXPECT_EQ(inset.top, system.top) << c.what;
        } else {
            EXPECT_EQ(inset.top, c.topBorder ? border : 0) << c.what;
            EXPECT_EQ(inset.left, border) << c.what;
            EXPECT_EQ(inset.right, border) << c.what;
            EXPECT_EQ(inset.bottom, border) << c.what;
        }
        s.bar.SetFrameIntegration(nullptr);
    }
}

TEST(RibbonFrameHook, TheCaptionReturnsWhenTheRibbonGoesAndWhenTheHookLeaves) {
    CSTKOffice2007Images::Instance().SetHandle(nullptr);
    HookedFrame s;
    const int systemTop = clientInset(s.frame.GetSafeHwnd()).top;
    // Unlike FakeFrame, this integration is given the window, so the bar's own requests can reach
    // it.
    CSTKRibbonFrameIntegration integration(s.frame.GetSafeHwnd());
    s.bar.SetFrameIntegration(&integration);
    s.bar.minimumFrameSize = 250;
    s.bar.frameHeight = 600;
    s.bar.CalcHeight(600);
    s.hook.RecalcFrame();
    s.screen.run();
    EXPECT_EQ(clientInset(s.frame.GetSafeHwnd()).top, 0);
    // The frame shrinks under the ribbon's minimum: the ribbon's request
    // reaches the frame and the system caption comes back; growing brings
    // the ribbon's caption back.
    s.bar.frameHeight = 200;
    // No RecalcFrame call follows: crossing the minimum (200 against 250) makes the bar ask for it
    // through the integration.
    s.bar.CalcHeight(600);
    s.screen.run();
    EXPECT_EQ(clientInset(s.frame.GetSafeHwnd()).top, systemTop);
    s.bar.frameHeight = 600;
    s.bar.CalcHeight(600);
    s.screen.run();
    EXPECT_EQ(clientInset(s.frame.GetSafeHwnd()).top, 0);
    // HookedFrame's destructor detaches once more, so Detach has to accept a hook that is already
    // detached.
    s.hook.Detach();
    s.screen.run();
    EXPECT_EQ(clientInset(s.frame.GetSafeHwnd()).top, systemTop);
    s.bar.SetFrameIntegration(nullptr);
}

// With the generated picture set (named by VANTOR_RIBBON_IMAGE_SET): the
// frame is cut to its rounded region (none while maximised) and its
// borders are drawn by the theme.
TEST(RibbonImageSet, FrameHookDrawsTheFrame) {
    // The pictures come from outside the test, so without the variable the test is skipped, not
    // failed.
    const char* folder = std::getenv("VANTOR_RIBBON_IMAGE_SET");
    if (!folder)
        GTEST_SKIP() << "VANTOR_RIBBON_IMAGE_SET names no picture set";
    std::string error;
    ASSERT_TRUE(CSTKOffice2007Images::Instance().SetFolder(folder, &error)) << error;
    struct Case {
        win::DWORD style;
        bool region;
    };
    for (const Case& c : {Case{0, true}, Case{win::WS_MAXIMIZE, false}}) {
        HookedFrame s(c.style);
        ASSERT_TRUE(s.hook.IsSkinned());
        EXPECT_EQ(s.hasRegion(), c.region);
        if (c.region) {
            win::BandRegion region;
            ASSERT_TRUE(win::getWindowRegion(s.frame.GetSafeHwnd(), &region));
            // The window's corner lies outside the rounded shape, while 150,100 is the middle of
            // the 300 x 200 frame.
            EXPECT_FALSE(region.contains(win::POINT{0, 0}));
            EXPECT_TRUE(region.contains(win::POINT{150, 100}));
        }
        win::SendMessage(s.frame.GetSafeHwnd(), win::WM_NCPAINT, 1, 0);
        // A window DC counts from the window's corner, not the client area's, which is what makes
        // the border reachable.
        const win::HDC hdc = win::GetWindowDC(s.frame.GetSafeHwnd());
        win::CDC dc;
        dc.Attach(hdc);
        win::RECT window{};
        win::GetWindowRect(s.frame.GetSafeHwnd(), &window);
        // Column 0 at half height is the outermost line of the left border, well away from the
        // rounded corners.
        EXPECT_EQ(dc.GetPixel(0, (window.bottom - window.top) / 2), s.theme.GetColor(16));
        // Detached first because the DC was borrowed with GetWindowDC: it goes back through
        // ReleaseDC and must not be deleted by the CDC's destructor.
        dc.Detach();
        win::ReleaseDC(s.frame.GetSafeHwnd(), hdc);
    }
    // Takes the pictures out of the shared instance so that later tests in this process start
    // without them.
    CSTKOffice2007Images::Instance().SetHandle(nullptr);
}

}  // namespace
