/*
 * Checks the accessible object of the ribbon's tab row twice over. The first two tests call it
 * directly on a bar that has no window, reading names, roles, states, focus and rectangles by
 * child id. The last test goes the way of a client process: it sends WM_GETOBJECT to a created
 * ribbon window and takes back the object the window answered with. A replacement accessibility
 * library joins the two ends through a shared list of slots, and it has to be installed before the
 * window and the client are used.
 */
#include "RibbonFixture.h"
#include "platform/com/Bstr.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/Modules.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/ribbon/window/RibbonTabAccessible.h"
#include "toolkit/ribbon/window/RibbonWnd.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

using namespace VNT;
using namespace ribbontest;

namespace {

// Takes ownership of the string: the text is copied out before the free, so the caller must not
// use the BSTR afterwards. A null string gives empty text.
std::string takeText(win::BSTR text) {
    std::string out = text ? win::Utf8FromBstr(text) : std::string();
    win::SysFreeString(text);
    return out;
}

// Child ids are one above the tab index: 0 (CHILDID_SELF) is the row itself, 1 the tab at index 0.
// The id is passed as a VT_I4 variant.
win::VARIANT childId(long id) {
    win::VARIANT v{};
    v.vt = win::VT_I4;
    v.lVal = id;
    return v;
}

// Three tabs, the last hidden; the tab row as the accessible client sees it.
struct TabAccessScene {
    // The tab ids 1 to 3 equal the child ids here. The layout comes last, once the third tab is
    // hidden, because the location test reads the rectangles it sets.
    TabAccessScene() {
        bar.minimumFrameSize = 0;
        bar.AddTab(1, "&Home");
        bar.AddTab(2, "&View");
        bar.AddTab(3, "Hidden")->visible = false;
        bar.CalcHeight(400);
    }
    // Must stay declared before the accessible object, which is built on a reference to the bar;
    // in this order the bar is also destroyed after it.
    CSTKRibbonBar bar;
    CSTKRibbonTabAccessible access{bar};
    IAccessible* face() { return access.GetAccessibleFace(); }
};

// Walks the row and its tabs through one table. The captions lose their ampersand on the way out:
// "&Home" is named "Home".
TEST(RibbonTabAccess, ChildrenPerTab) {
    struct Case {
        long child;
        const char* name;
        long role;
        long state;
    };
    // Flags shared by the tabs. The first tab adds selected and focused although the scene selects
    // nothing itself, and the hidden one adds invisible.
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
    // The hidden tab is counted too, so child ids do not shift when a tab is hidden.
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
    // Valid ids run from 0 to 3 here; one past the last tab and a negative id are both refused.
    EXPECT_EQ(s.face()->get_accName(childId(4), &text), win::E_INVALIDARG);
    EXPECT_EQ(s.face()->get_accName(childId(-2), &text), win::E_INVALIDARG);
    ASSERT_EQ(s.face()->get_accDefaultAction(childId(2), &text), win::S_OK);
    EXPECT_EQ(takeText(text), "Switch");
}

TEST(RibbonTabAccess, SwitchHitTestAndLocation) {
    TabAccessScene s;
    // Captured by reference, so the test can turn the veto on after the handler is set. True from
    // the handler refuses the switch.
    bool veto = false;
    s.bar.onTabChanging = [&veto](CSTKRibbonTab*) { return veto; };
    // The default action selects the tab; a veto or a hidden tab leaves the
    // selection.
    EXPECT_EQ(s.face()->accDoDefaultAction(childId(2)), win::S_OK);
    EXPECT_EQ(s.bar.GetSelectedIndex(), 1);
    veto = true;
    // A veto gives S_FALSE and a hidden tab E_FAIL. The veto is still on for the hidden tab, so
    // the differing result shows the two refusals are told apart.
    EXPECT_EQ(s.face()->accDoDefaultAction(childId(1)), win::S_FALSE);
    EXPECT_EQ(s.face()->accDoDefaultAction(childId(3)), win::E_FAIL);
    EXPECT_EQ(s.bar.GetSelectedIndex(), 1);
    win::VARIANT focus{};
    s.face()->get_accFocus(&focus);
    // Focus follows the selection: index 1 is child 2.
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
    // The middle of the second tab must lead back to child 2, the reverse of accLocation; a point
    // outside the row gives S_FALSE.
    ASSERT_EQ(s.face()->accHitTest((view.left + view.right) / 2, (view.top + view.bottom) / 2, &hit), win::S_OK);
    EXPECT_EQ(hit.lVal, 2);
    EXPECT_EQ(s.face()->accHitTest(-50, -50, &hit), win::S_FALSE);
}

// The accessibility library as a client process sees it, standing in for
// the one the platform does not ship: an object a window answers with is
// kept and its slot number is the message's answer; asking a window for an
// object sends it WM_GETOBJECT and takes the object of that slot.
struct AccessLibrary {
    // One list for the whole process, shared by the answering and the asking side. It only grows,
    // so numbers handed out stay valid.
    static std::vector<win::IUnknown*>& slots() {
        static std::vector<win::IUnknown*> kept;
        return kept;
    }
    // The slot holds its own reference. Numbers start at 1, leaving 0 to mean that the window gave
    // no object: the first object is stored at index 0 and answered as 1.
    static win::LRESULT lresultFromObject(const win::IID&, win::WPARAM, win::IUnknown* object) {
        if (!object)
            return win::E_INVALIDARG;
        object->AddRef();
        slots().push_back(object);
        return static_cast<win::LRESULT>(slots().size());
    }
    static win::HRESULT objectFromWindow(win::HWND hwnd, win::DWORD objectId, const win::IID&, void** object) {
        *object = nullptr;
        // SendMessage returns only after the window has handled the message, so the object is
        // already in its slot when the answer is read.
        const win::LRESULT answer = win::SendMessage(hwnd, win::WM_GETOBJECT, 0, static_cast<win::LPARAM>(objectId));
        if (answer <= 0 || answer > static_cast<win::LRESULT>(slots().size()))
            return win::E_FAIL;
        *object = slots()[static_cast<std::size_t>(answer - 1)];
        // Emptying the slot hands its reference to the caller without another AddRef. The entry
        // itself stays, as erasing it would renumber the later ones.
        slots()[static_cast<std::size_t>(answer - 1)] = nullptr;
        return win::S_OK;
    }
    // The casts drop the signatures, so whoever calls an entry must cast it back to the same one.
    // Other names give null.
    static win::FARPROC lookup(const char* name) {
        const std::string entry = name;
        if (entry == "LresultFromObject")
            return reinterpret_cast<win::FARPROC>(&lresultFromObject);
        if (entry == "AccessibleObjectFromWindow")
            return reinterpret_cast<win::FARPROC>(&objectFromWindow);
        return nullptr;
    }
    static void install() {
        win::addSystemLibrary(
            "OLEACC", [] {}, &lookup);
    }
};

// What a client gets for the object id from the window: the object's face,
// or null when the window answered with none.
IAccessible* objectOf(CSTKAccessible& client, win::HWND hwnd, long objectId) {
    // A non-null result carries a reference that the caller has to release.
    void* object = nullptr;
    // Object ids can be negative. Going through 32 bits keeps a wide long from being
    // sign-extended: -4 becomes 0xFFFFFFFC.
    if (client.AccessibleObjectFromWindow(hwnd, static_cast<win::DWORD>(static_cast<std::uint32_t>(objectId)),
                                          IID_IAccessible, &object) != win::S_OK)
        return nullptr;
    return static_cast<IAccessible*>(object);
}

TEST(RibbonTabAccess, TheWindowAnswersWmGetObjectForTheTabRowAndTheBar) {
    AccessLibrary::install();
    uitest::Screen screen;
    CSTKOffice2007Images::Instance().SetHandle(nullptr);
    STKPaintThemes::CSTKRibbonTheme theme;
    theme.RefreshMetrics();
    CSTKRibbonBar bar;
    bar.AddTab(1, "&Home");
    bar.AddTab(2, "&View");
    win::CWnd frame;
    const char* cls = win::AfxRegisterWndClass(0);
    ASSERT_TRUE(frame.CreateEx(0, cls, "frame", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    {
        // The inner scope ends the ribbon before the frame is destroyed; the bar and theme it is
        // built on are declared outside and outlive it.
        CSTKRibbonWnd ribbon(bar, theme);
        ASSERT_TRUE(ribbon.CreateRibbon(frame.GetSafeHwnd()));
        ribbon.RecalcLayout(400, 300);
        screen.run();
        CSTKAccessible client;
        const win::HWND hwnd = ribbon.GetSafeHwnd();
        struct Case {
            const char* what;
            long objectId;
            IAccessible* expected;
            const char* name;
        };
        const Case cases[] = {
            {"tab row", kRibbonIdTabControl, ribbon.TabAccessible().GetAccessibleFace(), "Ribbon Tabs"},
            {"bar", OBJID_CLIENT, ribbon.GetAccessibleFace(), nullptr},
            {"window frame", OBJID_WINDOW, nullptr, nullptr},
        };
        for (const Case& c : cases) {
            IAccessible* object = objectOf(client, hwnd, c.objectId);
            // Client and window share one process with no proxy between them, so the pointers
            // themselves can be compared.
            EXPECT_EQ(object, c.expected) << c.what;
            if (!object)
                continue;
            if (c.name) {
                win::BSTR text = nullptr;
                ASSERT_EQ(object->get_accName(childId(CHILDID_SELF), &text), win::S_OK) << c.what;
                EXPECT_EQ(takeText(text), c.name) << c.what;
                // Its tabs are the children the client reaches.
                long count = 0;
                ASSERT_EQ(object->get_accChildCount(&count), win::S_OK);
                EXPECT_EQ(count, 2);
            }
            // Gives back the reference taken when the window answered.
            object->Release();
        }
        ribbon.DestroyWindow();
    }
    frame.DestroyWindow();
}

}  // namespace
