// System metrics and parameters, and the messages their changes send.
#include "TestWindows.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/window/SystemTables.h"

using namespace win;

// Adds nothing to the shared fixture but gives the tests a suite name; each test gets a screen of
// its own.
class SystemTables : public wt::WindowTest {};

TEST_F(SystemTables, NonClientMetricsTakeOnlyThe340ByteRecord) {
    // The sizes lie just around 340, and each is given both in cbSize and as the parameter, so a
    // record that is too long is refused like one that is too short.
    for (UINT size : {339u, 341u, 344u}) {
        NONCLIENTMETRICS m;
        m.cbSize = size;
        EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, size, &m, 0)) << size;
    }
    NONCLIENTMETRICS m;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
    // SM_CYCAPTION counts one pixel more than the caption height in the record.
    EXPECT_EQ(m.iCaptionHeight + 1, GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(m.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_STREQ(m.lfMessageFont.lfFaceName, "Tahoma");
    EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, 0, nullptr, 0));
}

TEST_F(SystemTables, TheScreenAndWorkAreaAreTheBackEnds) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    // Set on the back end and not through SystemParametersInfo, so the answer below shows that the
    // query reads the back end's value. The area leaves 30 of the 1024 rows free at the bottom.
    scr.backend().setWorkArea(RECT{0, 0, 1280, 994});
    RECT work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work, (RECT{0, 0, 1280, 994}));
}

// A plain TEST, because the fixture would already have made a screen of the default size. It needs
// another suite name, since GoogleTest does not let TEST and TEST_F share one.
TEST(SystemTablesScreen, ASmallerTestScreenAnswersItsOwnSize) {
    uitest::Screen small(SIZE{1024, 768});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

TEST_F(SystemTables, DefaultsOfTheFlags) {
    struct Case {
        UINT action;
        BOOL expected;
    };
    const Case cases[] = {{SPI_GETMENUANIMATION, FALSE}, {SPI_GETMENUFADE, FALSE},     {SPI_GETDROPSHADOW, TRUE},
                          {SPI_GETFLATMENU, FALSE},      {SPI_GETKEYBOARDCUES, FALSE}, {SPI_GETDRAGFULLWINDOWS, TRUE}};
    for (const Case& c : cases) {
        // 7 is neither TRUE nor FALSE, so a call that reports success without writing an answer
        // fails the comparison.
        BOOL value = 7;
        ASSERT_TRUE(SystemParametersInfo(c.action, 0, &value, 0)) << c.action;
        EXPECT_EQ(value, c.expected) << c.action;
    }
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, 3u);
    LOGFONT icon;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0));
}

// Two top-level windows, one of them hidden, and a child: the change must reach a and b once each
// and pass over the child.
TEST_F(SystemTables, ChangesTellEachTopLevelOnceAndBadWorkAreasAreRefused) {
    HWND a = wt::make("Plain", "a", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    HWND b = wt::make("Plain", "b", WS_POPUP, RECT{60, 0, 110, 50});
    wt::make("Plain", "child", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, a);
    scr.run();
    // Drops what creating the windows has logged, so that only the messages of the change are
    // counted.
    scr.log().clear();
    RECT work{0, 0, 1280, 900};
    ASSERT_TRUE(SystemParametersInfo(SPI_SETWORKAREA, 0, &work, SPIF_SENDCHANGE));
    auto changes = scr.log().only({WM_SETTINGCHANGE}).entries();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].wParam, SPI_SETWORKAREA);
    // Together with the count of two this proves one message for each window, not two for the same
    // one.
    EXPECT_NE(changes[0].hwnd, changes[1].hwnd);
    for (const auto& e : changes)
        EXPECT_TRUE(e.hwnd == a || e.hwnd == b);
    RECT now;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &now, 0);
    EXPECT_EQ(now, work);
    ShowWindow(a, SW_SHOWMAXIMIZED);
    RECT r;
    GetWindowRect(a, &r);
    EXPECT_EQ(r.bottom, 900) << "maximizing fills the set work area";

    // The first has no width, as left and right are both 10; the second has its right and bottom
    // before its left and top.
    const RECT empty{10, 10, 10, 50}, inverted{100, 100, 0, 0};
    EXPECT_FALSE(SystemParametersInfo(SPI_SETWORKAREA, 0, const_cast<RECT*>(&empty), 0));
    EXPECT_FALSE(SystemParametersInfo(SPI_SETWORKAREA, 0, const_cast<RECT*>(&inverted), 0));
    // A refused call must also leave the area set earlier as it was.
    SystemParametersInfo(SPI_GETWORKAREA, 0, &now, 0);
    EXPECT_EQ(now, work);

    scr.log().clear();
    // For this action the new value travels in the second argument, so the pointer stays null.
    ASSERT_TRUE(SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 5, nullptr, 0));
    EXPECT_TRUE(scr.log().only({WM_SETTINGCHANGE}).entries().empty()) << "no SPIF_SENDCHANGE, no message";
    UINT lines = 0;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    EXPECT_EQ(lines, 5u);
    // Puts back the 3 lines that DefaultsOfTheFlags expects.
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);
}

TEST_F(SystemTables, SetSysColorsTellsEachTopLevel) {
    HWND a = wt::make("Plain", "a", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    scr.run();
    scr.log().clear();
    const int index = COLOR_BTNFACE;
    const COLORREF old = GetSysColor(index), now = RGB(1, 2, 3);
    ASSERT_TRUE(SetSysColors(1, &index, &now));
    // Restores the colour and is itself a change: two calls and one top-level window make the two
    // messages counted below.
    SetSysColors(1, &index, &old);
    auto changes = scr.log().only({WM_SYSCOLORCHANGE}).entries();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].hwnd, a);
}
