// What assistive programs see of windows on the headless screen: the
// platform controls' roles, names, states and actions; a tree view's items;
// an object a window hands out through the accessibility library; and
// paths from outside that name nothing.
#include "platform/access/AccessibleNode.h"

#include "platform/access/Oleacc.h"
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ControlTest.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/treeview/TreeViewMessages.h"
#include "platform/editor/CodeEditWindow.h"
#include "platform/editor/EditorMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace win;
using a11y::AccessibleNode;
using a11y::Role;
using a11y::State;

namespace {

class AccessibleWindows : public ctltest::ControlTest {
protected:
    AccessibleWindows() { RegisterControlClasses(); }

    HTREEITEM insert(HWND tree, HTREEITEM parent, const char* text) {
        TVINSERTSTRUCT in;
        in.hParent = parent;
        in.hInsertAfter = TVI_LAST;
        in.item.mask = TVIF_TEXT;
        in.item.pszText = const_cast<char*>(text);
        return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in)));
    }

    static std::vector<std::string> names(const std::vector<AccessibleNode>& nodes) {
        std::vector<std::string> all;
        for (const AccessibleNode& n : nodes)
            all.push_back(n.name());
        return all;
    }
};

TEST_F(AccessibleWindows, ControlsAnswerByTheirClass) {
    const HWND ok = make("Button", BS_PUSHBUTTON, RECT{10, 10, 90, 34}, 1, "OK");
    const HWND grid = make("Button", BS_AUTOCHECKBOX, RECT{10, 40, 90, 60}, 2, "Grid");
    SendMessage(grid, BM_SETCHECK, BST_CHECKED, 0);
    const HWND edit = make("Edit", 0, RECT{100, 10, 200, 30}, 3, "abc");
    const HWND label = make("Static", 0, RECT{100, 40, 200, 60}, 4, "Name:");
    const HWND off = make("Button", BS_PUSHBUTTON, RECT{10, 70, 90, 94}, 5, "Off");
    EnableWindow(off, FALSE);
    SetFocus(edit);

    const struct {
        const char* what;
        HWND hwnd;
        Role role;
        const char* name;
        std::vector<State> has, hasNot;
        std::vector<std::string> actions;
    } kCases[] = {
        {"a push button",
         ok,
         Role::PushButton,
         "OK",
         {State::Enabled, State::Showing, State::Focusable},
         {State::Checked, State::Focused},
         {"click"}},
        {"a checked box", grid, Role::CheckBox, "Grid", {State::Checked, State::Enabled}, {}, {"click"}},
        {"a focused edit", edit, Role::Text, "", {State::Focused, State::Editable, State::SingleLine}, {}, {}},
        {"a label", label, Role::Label, "Name:", {State::Visible, State::Showing}, {State::Focusable}, {}},
        {"a disabled button",
         off,
         Role::PushButton,
         "Off",
         {State::Visible},
         {State::Enabled, State::Sensitive},
         {"click"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const AccessibleNode node = AccessibleNode::ofWindow(c.hwnd);
        ASSERT_EQ(node.kind(), AccessibleNode::Kind::Window);
        EXPECT_EQ(node.role(), c.role);
        EXPECT_EQ(node.name(), c.name);
        for (State s : c.has)
            EXPECT_TRUE(node.states().has(s)) << static_cast<unsigned>(s);
        for (State s : c.hasNot)
            EXPECT_FALSE(node.states().has(s)) << static_cast<unsigned>(s);
        EXPECT_EQ(node.actions(), c.actions);
        // A node's path finds it again; its parent is the frame.
        EXPECT_EQ(AccessibleNode::fromPath(node.path()).name(), c.name);
        EXPECT_EQ(node.parentPath(), AccessibleNode::ofWindow(frame).path());
    }

    bool hasText = false;
    EXPECT_EQ(AccessibleNode::ofWindow(edit).valueText(&hasText), "abc");
    EXPECT_TRUE(hasText);
    RECT placed{};
    GetWindowRect(ok, &placed);
    const a11y::Rect extents = AccessibleNode::ofWindow(ok).extents();
    EXPECT_EQ(extents.x, placed.left);
    EXPECT_EQ(extents.width, 80);
    EXPECT_EQ(AccessibleNode::ofWindow(frame).childAtPoint(placed.left + 5, placed.top + 5).name(), "OK");

    // The button's action clicks it: the parent hears BN_CLICKED.
    EXPECT_TRUE(AccessibleNode::ofWindow(ok).runAction(0));
    ASSERT_EQ(parent.count(BN_CLICKED), 1);
    EXPECT_EQ(parent.commands.back().from, ok);
    EXPECT_FALSE(AccessibleNode::ofWindow(ok).runAction(1));
}

// An edit and the code editor show their text (through the text interface,
// not as a name), and where the caret is.
TEST_F(AccessibleWindows, EditorsShowTheirTextAndCaret) {
    RegisterCodeEditClass();
    const HWND edit = make("Edit", ES_MULTILINE, RECT{0, 0, 200, 100}, 1, "line one\r\nline two");
    SendMessage(edit, EM_SETSEL, 4, 4);
    const HWND code = make(kCodeEditClass, 0, RECT{0, 100, 300, 300}, 2);
    SendMessage(code, CE_SETTEXT, 0, reinterpret_cast<LPARAM>("print(\"h\xc3\xa9\")"));
    SendMessage(code, CE_GOTOPOS, 9, 0);

    const struct {
        const char* what;
        HWND hwnd;
        std::string text;
        int caret;
    } kCases[] = {
        {"an edit", edit, "line one\r\nline two", 4},
        {"the code editor", code, "print(\"h\xc3\xa9\")", 9},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const AccessibleNode node = AccessibleNode::ofWindow(c.hwnd);
        EXPECT_EQ(node.role(), Role::Text);
        EXPECT_TRUE(node.isText());
        EXPECT_EQ(node.name(), "");
        bool has = false;
        EXPECT_EQ(node.valueText(&has), c.text);
        EXPECT_TRUE(has);
        EXPECT_EQ(node.caretOffset(), c.caret);
        EXPECT_TRUE(node.states().has(State::MultiLine));
        EXPECT_TRUE(node.states().has(State::Editable));
    }
}

TEST_F(AccessibleWindows, ATreeViewListsItsItemsAndExpandsThem) {
    const HWND tree = make(WC_TREEVIEW, TVS_HASBUTTONS, RECT{0, 0, 300, 200});
    const HTREEITEM workspace = insert(tree, TVI_ROOT, "Workspace");
    insert(tree, workspace, "Camera");
    insert(tree, workspace, "Base");
    insert(tree, TVI_ROOT, "Lighting");

    const AccessibleNode view = AccessibleNode::ofWindow(tree);
    EXPECT_EQ(view.role(), Role::Tree);
    const std::vector<AccessibleNode> roots = view.children();
    EXPECT_EQ(names(roots), (std::vector<std::string>{"Workspace", "Lighting"}));
    ASSERT_EQ(roots.size(), 2u);
    const AccessibleNode& item = roots[0];
    EXPECT_EQ(item.role(), Role::TreeItem);
    EXPECT_EQ(item.actions(), (std::vector<std::string>{"activate", "expand or contract"}));
    EXPECT_EQ(roots[1].actions(), (std::vector<std::string>{"activate"}));
    EXPECT_TRUE(item.states().has(State::Collapsed));
    EXPECT_FALSE(item.states().has(State::Selected));

    EXPECT_TRUE(item.runAction(1));
    const AccessibleNode expanded = AccessibleNode::fromPath(item.path());
    EXPECT_TRUE(expanded.states().has(State::Expanded));
    EXPECT_EQ(names(expanded.children()), (std::vector<std::string>{"Camera", "Base"}));
    EXPECT_EQ(expanded.children()[1].parentPath(), item.path());

    EXPECT_TRUE(item.runAction(0));
    EXPECT_TRUE(AccessibleNode::fromPath(item.path()).states().has(State::Selected));
}

// An object with two simple children, as a command bar answers: a menu
// bar whose children are menu items, the first opening a popup.
class FakeBar final : public IAccessible {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IAccessible && iid != IID_IUnknown) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++count); }
    ULONG Release() override { return static_cast<ULONG>(--count); }
    HRESULT get_accParent(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_accChildCount(long* n) override {
        *n = 2;
        return S_OK;
    }
    HRESULT get_accChild(VARIANT, IUnknown** object) override {
        *object = nullptr;
        return S_FALSE;
    }
    HRESULT get_accName(VARIANT child, BSTR* name) override {
        static const char* const kNames[] = {"Menu Bar", "File", "Edit"};
        const long id = child.lVal;
        if (id < 0 || id > 2)
            return E_INVALIDARG;
        *name = SysAllocStringUtf8(kNames[id]);
        return S_OK;
    }
    HRESULT get_accValue(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_accDescription(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_accRole(VARIANT child, VARIANT* role) override {
        role->vt = VT_I4;
        role->lVal = child.lVal == 0 ? ROLE_SYSTEM_MENUBAR : ROLE_SYSTEM_MENUITEM;
        return S_OK;
    }
    HRESULT get_accState(VARIANT child, VARIANT* state) override {
        state->vt = VT_I4;
        state->lVal = child.lVal == 1 ? STATE_SYSTEM_HASPOPUP | STATE_SYSTEM_FOCUSABLE : STATE_SYSTEM_UNAVAILABLE;
        return S_OK;
    }
    HRESULT get_accHelp(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_accHelpTopic(BSTR*, VARIANT, long*) override { return E_NOTIMPL; }
    HRESULT get_accKeyboardShortcut(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_accFocus(VARIANT*) override { return S_FALSE; }
    HRESULT get_accSelection(VARIANT*) override { return S_FALSE; }
    HRESULT get_accDefaultAction(VARIANT child, BSTR* action) override {
        *action = child.lVal == 0 ? nullptr : SysAllocStringUtf8("Click");
        return child.lVal == 0 ? E_NOTIMPL : S_OK;
    }
    HRESULT accSelect(long, VARIANT) override { return E_NOTIMPL; }
    HRESULT accLocation(long*, long*, long*, long*, VARIANT) override { return E_NOTIMPL; }
    HRESULT accNavigate(long, VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT accHitTest(long, long, VARIANT*) override { return E_NOTIMPL; }
    HRESULT accDoDefaultAction(VARIANT child) override {
        clicked.push_back(child.lVal);
        return S_OK;
    }
    HRESULT put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

    long count = 0;
    std::vector<long> clicked;
};

FakeBar* barObject = nullptr;

LRESULT barProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_GETOBJECT && static_cast<LONG>(l) == OBJID_CLIENT && barObject)
        return a11y::LresultFromObject(IID_IAccessible, w, barObject);
    return DefWindowProc(h, m, w, l);
}

TEST_F(AccessibleWindows, AWindowsOwnObjectAnswersForIt) {
    FakeBar object;
    barObject = &object;
    WNDCLASS wc;
    wc.lpfnWndProc = barProc;
    wc.lpszClassName = "AccessibleBar";
    RegisterClass(&wc);
    const HWND bar = make("AccessibleBar", 0, RECT{0, 0, 300, 24});

    {
        const AccessibleNode node = AccessibleNode::ofWindow(bar);
        ASSERT_EQ(node.kind(), AccessibleNode::Kind::Object);
        EXPECT_EQ(node.role(), Role::MenuBar);
        EXPECT_EQ(node.name(), "Menu Bar");
        const std::vector<AccessibleNode> menus = node.children();
        EXPECT_EQ(names(menus), (std::vector<std::string>{"File", "Edit"}));
        ASSERT_EQ(menus.size(), 2u);
        EXPECT_EQ(menus[0].role(), Role::Menu);
        EXPECT_EQ(menus[1].role(), Role::MenuItem);
        EXPECT_TRUE(menus[0].states().has(State::HasPopup));
        EXPECT_FALSE(menus[1].states().has(State::Enabled));
        EXPECT_EQ(menus[0].actions(), (std::vector<std::string>{"click"}));
        EXPECT_TRUE(AccessibleNode::fromPath(menus[0].path()).runAction(0));
        EXPECT_EQ(object.clicked, (std::vector<long>{1}));
    }

    // Every reference handed out came back.
    DestroyWindow(bar);
    barObject = nullptr;
    EXPECT_EQ(object.count, 0);
}

TEST_F(AccessibleWindows, PathsThatNameNothingFindNothing) {
    const HWND ok = make("Button", BS_PUSHBUTTON, RECT{10, 10, 90, 34}, 1, "OK");
    const std::string top = AccessibleNode::ofWindow(frame).path();
    ASSERT_EQ(AccessibleNode::fromPath(top + "_0").name(), "OK");
    char hidden[32];
    const HWND gone = make("Button", BS_PUSHBUTTON, RECT{10, 40, 90, 64}, 2, "Gone");
    const std::string gonePath = AccessibleNode::ofWindow(gone).path();
    DestroyWindow(gone);
    std::snprintf(hidden, sizeof hidden, "w%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(ok)));
    for (const std::string& path :
         {std::string(), std::string("w"), std::string("wxyz"), std::string("root_0"), top + "_", top + "__0",
          top + "_-1", top + "_1", top + "_0_0", top + "_99999999999999999999", top + "_0x", std::string(hidden),
          gonePath, std::string("w") + std::string(40, 'f'), top + std::string(600, '0')}) {
        SCOPED_TRACE(path.substr(0, 80));
        EXPECT_EQ(AccessibleNode::fromPath(path).kind(), AccessibleNode::Kind::None);
    }
}

}  // namespace
