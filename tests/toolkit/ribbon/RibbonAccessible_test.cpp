#include "RibbonFixture.h"
#include "platform/com/Bstr.h"
#include "toolkit/ribbon/window/RibbonTabAccessible.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace ribbontest;

namespace {

std::string takeText(win::BSTR text)
{
    std::string out = text ? win::Utf8FromBstr(text) : std::string();
    win::SysFreeString(text);
    return out;
}

win::VARIANT childId(long id)
{
    win::VARIANT v{};
    v.vt = win::VT_I4;
    v.lVal = id;
    return v;
}

// Three tabs, the last hidden; the tab row as the accessible client sees it.
struct TabAccessScene {
    TabAccessScene()
    {
        bar.minimumFrameSize = 0;
        bar.AddTab(1, "&Home");
        bar.AddTab(2, "&View");
        bar.AddTab(3, "Hidden")->visible = false;
        bar.CalcHeight(400);
    }
    CSTKRibbonBar bar;
    CSTKRibbonTabAccessible access{bar};
    IAccessible* face() { return access.GetAccessibleFace(); }
};

TEST(RibbonTabAccess, ChildrenPerTab)
{
    struct Case {
        long child;
        const char* name;
        long role;
        long state;
    };
    const long base = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    const Case cases[] = {
        {CHILDID_SELF, "Ribbon Tabs", kRibbonRolePageTabList, STATE_SYSTEM_FOCUSABLE},
        {1, "Home", kRibbonRolePageTab, base | STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED},
        {2, "View", kRibbonRolePageTab, base},
        {3, "Hidden", kRibbonRolePageTab, base | STATE_SYSTEM_INVISIBLE},
    };
    TabAccessScene s;
    long count = 0;
    ASSERT_EQ(s.face()->get_accChildCount(&count), win::S_OK);
    EXPECT_EQ(count, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        win::BSTR text = nullptr;
        ASSERT_EQ(s.face()->get_accName(childId(c.child), &text), win::S_OK);
        EXPECT_EQ(takeText(text), c.name);
        win::VARIANT value{};
        s.face()->get_accRole(childId(c.child), &value);
        EXPECT_EQ(value.lVal, c.role);
        s.face()->get_accState(childId(c.child), &value);
        EXPECT_EQ(value.lVal, c.state);
    }
    win::BSTR text = nullptr;
    EXPECT_EQ(s.face()->get_accName(childId(4), &text), win::E_INVALIDARG);
    EXPECT_EQ(s.face()->get_accName(childId(-2), &text), win::E_INVALIDARG);
    ASSERT_EQ(s.face()->get_accDefaultAction(childId(2), &text), win::S_OK);
    EXPECT_EQ(takeText(text), "Switch");
}

TEST(RibbonTabAccess, SwitchHitTestAndLocation)
{
    TabAccessScene s;
    bool veto = false;
    s.bar.onTabChanging = [&veto](CSTKRibbonTab*) { return veto; };
    // The default action selects the tab; a veto or a hidden tab leaves the
    // selection.
    EXPECT_EQ(s.face()->accDoDefaultAction(childId(2)), win::S_OK);
    EXPECT_EQ(s.bar.GetSelectedIndex(), 1);
    veto = true;
    EXPECT_EQ(s.face()->accDoDefaultAction(childId(1)), win::S_FALSE);
    EXPECT_EQ(s.face()->accDoDefaultAction(childId(3)), win::E_FAIL);
    EXPECT_EQ(s.bar.GetSelectedIndex(), 1);
    win::VARIANT focus{};
    s.face()->get_accFocus(&focus);
    EXPECT_EQ(focus.lVal, 2);
    // Without a window the tab rectangles are the screen's.
    const win::RECT& view = s.bar.GetTab(1)->rect;
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(s.face()->accLocation(&left, &top, &width, &height, childId(2)), win::S_OK);
    EXPECT_EQ(left, view.left);
    EXPECT_EQ(top, view.top);
    EXPECT_EQ(width, RectWidth(view));
    EXPECT_EQ(height, RectHeight(view));
    win::VARIANT hit{};
    ASSERT_EQ(s.face()->accHitTest((view.left + view.right) / 2, (view.top + view.bottom) / 2, &hit), win::S_OK);
    EXPECT_EQ(hit.lVal, 2);
    EXPECT_EQ(s.face()->accHitTest(-50, -50, &hit), win::S_FALSE);
}

}  // namespace
