#include "toolkit/commandbars/bars/CommandBar.h"

#include "platform/uitest/Screen.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/tips/ToolInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace win;
using namespace VNT;

TEST(CommandBarTips, AControlIsAToolWhoseTipOpensBelowItsRectangle)
{
    uitest::Screen screen;
    CSTKCommandBar bar;
    ASSERT_TRUE(bar.CreateBar(nullptr, RECT{0, 0, 200, 30}));
    CSTKControl* save = bar.GetControls()->Add(stkControlButton, 100);
    save->SetCaption("&Save");
    save->SetDescription("Saves the document");
    CSTKControl* open = bar.GetControls()->Add(stkControlButton, 101);
    open->SetCaption("Open");
    open->SetTooltip("Open a file");
    save->SetRect(RECT{2, 2, 40, 24});
    open->SetRect(RECT{40, 2, 80, 24});

    struct Case {
        POINT at;
        INT_PTR id;
        const char* text;
        RECT control;
    };
    const Case cases[] = {
        {{10, 10}, 100, "Save", {2, 2, 40, 24}},
        {{50, 10}, 101, "Open a file", {40, 2, 80, 24}},
    };
    for (const Case& c : cases) {
        STKToolInfoExtra extra;
        STKToolInfo info;
        info.cbSize = STK_TOOLINFO_EX_SIZE;
        info.extra = &extra;
        EXPECT_EQ(bar.OnToolHitTest(CPoint(c.at.x, c.at.y), &info), c.id);
        ASSERT_NE(info.lpszText, nullptr);
        EXPECT_STREQ(info.lpszText, c.text);
        EXPECT_EQ(info.hwnd, bar.GetSafeHwnd());
        EXPECT_EQ(extra.rcControl.top, c.control.top);
        EXPECT_EQ(extra.rcControl.bottom, c.control.bottom);
        EXPECT_EQ(extra.rcControl.left, c.control.left);
        std::free(info.lpszText);
    }
    STKToolInfo none;
    none.cbSize = STK_TOOLINFO_SIZE;
    EXPECT_EQ(bar.OnToolHitTest(CPoint(150, 10), &none), -1);
    bar.DestroyWindow();
    CSTKPaintManager::Done();
}
