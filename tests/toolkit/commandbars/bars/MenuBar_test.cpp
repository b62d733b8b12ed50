/*
 * Drives a menu bar docked in a frame window and checks its menus, its MDI buttons and its icon
 * popup against what the frame and its children do. The menus are built in memory as binary
 * templates, registered as a resource module and made current for the length of a test by a scope
 * object. Most of the frame tests start from one fixture, which creates the frame, two document
 * templates and the docked bar, and takes them down in a fixed order. A test then opens, maximises
 * or switches children, pumps the messages so that posted work and timers run, and reads the bar's
 * controls back as ids or captions.
 */
#include "toolkit/commandbars/bars/MenuBar.h"

#include "platform/comctl/mdi/MdiClient.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CMultiDocTemplate.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/MenuResources.h"
#include "platform/res/ResourceTable.h"
#include "platform/res/Resources.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/HookManager.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace menu_bar_test {

using namespace win;
using namespace VNT;

namespace {

// A menu template item: a popup when it has children, a separator when its
// text is empty.
struct Item {
    // An empty text makes the item a separator, so a real command needs a text.
    std::string text;
    // Not written for a popup, which is why the tables below give popups the id 0.
    WORD id;
    std::vector<Item> children;
};

// Writes one level of the menu depth first: a popup's children follow its text directly, before
// its next sibling. In the frame menu below, "&File" gets the flags 0x10 (popup), its child
// "&Open" gets 0x80 (last of its level), and "&Window" gets 0x90, being both.
void appendItems(std::vector<unsigned char>& out, const std::vector<Item>& items) {
    // Template words are stored low byte first, so 0x0190 becomes 0x90, 0x01.
    const auto word = [&](WORD w) {
        out.push_back(static_cast<unsigned char>(w & 0xFF));
        out.push_back(static_cast<unsigned char>(w >> 8));
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        WORD flags = item.text.empty() ? MF_SEPARATOR : 0;
        if (!item.children.empty())
            flags |= MF_POPUP;
        // This flag is the only mark of where a level stops, as no count is written. Without it a
        // reader would take the parent's next item for another child.
        if (i + 1 == items.size())
            flags |= 0x80;  // the last item of its level
        word(flags);
        // The standard template format has no id word for a popup. Writing one would shift the
        // text and everything after it by two bytes.
        if (item.children.empty())
            word(item.id);
        // Each character is widened to 16 bits. The step through unsigned char keeps a byte such
        // as 0xE9 at 0x00E9 where plain char is signed, instead of 0xFFE9.
        for (char c : item.text)
            word(static_cast<WORD>(static_cast<unsigned char>(c)));
        // The terminator is written for an empty text too, so a separator takes three words:
        // flags, id and zero.
        word(0);
        if (!item.children.empty())
            appendItems(out, item.children);
    }
}

std::vector<unsigned char> menuTemplate(const std::vector<Item>& items) {
    // The four bytes are the header of a standard menu template: a zero version word and a zero
    // word for extra header bytes, so the items start right after them.
    std::vector<unsigned char> out{0, 0, 0, 0};
    appendItems(out, items);
    return out;
}

constexpr UINT kFrameMenu = 7100;
constexpr UINT kDocMenu = 7200;
// Belongs to no document template, so the bar gets this menu just where a test passes it to
// SwitchMDIMenu itself.
constexpr UINT kOtherMenu = 7300;

// The menus of the tests in a module of their own, made the resource
// manager's module while a test runs.
HINSTANCE menuModule() {
    // The tables are static because the entries hold bare pointers into the vectors, which must
    // stay alive and unchanged for as long as the module is in use. They are built on the first
    // call, and later calls return the same module.
    static const std::vector<unsigned char> frame = menuTemplate({
        {"&File", 0, {{"&New", 57600, {}}, {"&Open", 57601, {}}}},
        {"&Edit", 0, {{"&Undo", 57643, {}}}},
        {"&Window", 0, {{"&Cascade", 57650, {}}}},
    });
    static const std::vector<unsigned char> doc = menuTemplate({
        {"&File", 0, {{"&New", 57600, {}}, {"&Close", 57602, {}}}},
        {"&Document", 0, {{"&Run", 7201, {}}}},
        {"&Window", 0, {{"&Cascade", 57650, {}}}},
    });
    static const std::vector<unsigned char> other = menuTemplate({
        {"&File", 0, {{"&New", 57600, {}}}},
        {"&Picture", 0, {{"&Paint", 7301, {}}}},
    });
    static const ResourceEntry entries[] = {
        {4, nullptr, kFrameMenu, nullptr, 1033, frame.data(), DWORD(frame.size())},
        {4, nullptr, kDocMenu, nullptr, 1033, doc.data(), DWORD(doc.size())},
        {4, nullptr, kOtherMenu, nullptr, 1033, other.data(), DWORD(other.size())},
    };
    // The last argument is the number of entries and has to grow with the table above.
    static const HINSTANCE module = registerResourceModule("menubar-tests", false, entries, 3);
    return module;
}

// The resource manager reads the tests' menus while it lives.
struct MenuScope {
    // A member initialiser runs before the constructor's body, so this reads the old module before
    // it is replaced.
    HINSTANCE before = CSTKResourceManager::Instance().GetResourceModule();
    MenuScope() { CSTKResourceManager::Instance().SetResourceModule(menuModule()); }
    ~MenuScope() { CSTKResourceManager::Instance().SetResourceModule(before); }
    // A copy would put the old module back a second time, possibly in the middle of another test.
    MenuScope(const MenuScope&) = delete;
    MenuScope& operator=(const MenuScope&) = delete;
};

// The document templates create documents, views and children from their runtime classes, which is
// why these otherwise empty classes need the dynamic creation macros.
class Doc : public CDocument {
    DECLARE_DYNCREATE(Doc)
};
IMPLEMENT_DYNCREATE(Doc, CDocument)

class View : public CView {
    DECLARE_DYNCREATE(View)
};
IMPLEMENT_DYNCREATE(View, CView)

// A child that records the system commands it is sent instead of acting.
class Child : public CMDIChildWnd {
    DECLARE_DYNCREATE(Child)
public:
    // Shared by all children, because the framework creates them and a test has no hand in it. The
    // list outlives a test, so it has to be cleared before it is read.
    static std::vector<WPARAM>& sysCommands() {
        static std::vector<WPARAM> list;
        return list;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The low four bits of a system command are used by Windows itself and are masked off
        // before comparing: 0xF102 becomes 0xF100, which is SC_KEYMENU. Keyboard menu commands
        // pass on to the base class. The rest are swallowed, so a recorded SC_CLOSE leaves the
        // child open.
        if (message == WM_SYSCOMMAND && lParam == 0 && (wParam & 0xFFF0) != SC_KEYMENU) {
            sysCommands().push_back(wParam);
            return 0;
        }
        return CMDIChildWnd::WindowProc(message, wParam, lParam);
    }
};
IMPLEMENT_DYNCREATE(Child, CMDIChildWnd)

// Logs what the bars tell the frame.
template <class Base>
class LoggingFrame : public Base {
public:
    // One entry for each reset message, so comparing the whole list also checks that it came just
    // once.
    std::vector<UINT> resets;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == STKWM_TOOLBARRESET)
            resets.push_back(message);
        return Base::WindowProc(message, wParam, lParam);
    }
};

// Includes the temporary controls, which is what lets mdiIds find the MDI buttons in it.
std::vector<int> idsOf(const CSTKCommandBar* bar) {
    std::vector<int> ids;
    for (int i = 0; i < bar->GetControlCount(); ++i)
        ids.push_back(bar->GetControl(i)->GetID());
    return ids;
}

// Leaves out temporary controls, so the result can be compared with the menu template whether or
// not a maximised child has added its buttons.
std::vector<std::string> captionsOf(const CSTKCommandBar* bar) {
    std::vector<std::string> captions;
    for (int i = 0; i < bar->GetControlCount(); ++i)
        if (!bar->GetControl(i)->IsTemporary())
            captions.push_back(bar->GetControl(i)->GetCaption().GetString());
    return captions;
}

HMENU loadMenu(UINT id) { return LoadMenu(menuModule(), MAKEINTRESOURCE(id)); }

// An MDI frame with a document template for the frame's own menu and one
// for another menu, and a menu bar docked at its top.
struct MdiSet {
    // Members are destroyed in reverse order: the bars go first, then the application, then the
    // menu scope, and the screen last, after everything that uses it.
    uitest::Screen screen{SIZE{800, 600}};
    MenuScope menus;
    CWinApp app{"MenuBarTests"};
    // Not deleted here: an MFC frame window deletes itself when its window is destroyed.
    LoggingFrame<CMDIFrameWnd>* frame = new LoggingFrame<CMDIFrameWnd>;
    // Kept apart from the frame so that the destructor can ask whether the window still exists
    // without touching an object that may be gone.
    HWND frameWnd = nullptr;
    CSTKCommandBars bars;
    CSTKMenuBar* bar = nullptr;
    // This template has the same id as the frame's own menu, so opening its document brings back
    // the bar's default set. The templates pass to the application with AddDocTemplate.
    CMultiDocTemplate* own =
        new CMultiDocTemplate(kFrameMenu, RUNTIME_CLASS(Doc), RUNTIME_CLASS(Child), RUNTIME_CLASS(View));
    CMultiDocTemplate* docs =
        new CMultiDocTemplate(kDocMenu, RUNTIME_CLASS(Doc), RUNTIME_CLASS(Child), RUNTIME_CLASS(View));

    explicit MdiSet(DWORD flags = kMenuBarDefaultFlags) {
        Child::sysCommands().clear();
        // The frame must have its menu before the bar is docked and loaded, since the bar takes
        // the menu over from the frame.
        frame->CreateEx(0, nullptr, "Frame", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, loadMenu(kFrameMenu));
        frameWnd = frame->m_hWnd;
        app.m_pMainWnd = frame;
        // The shared menus are set by hand because they come from the tests' own module.
        own->m_hMenuShared = loadMenu(kFrameMenu);
        docs->m_hMenuShared = loadMenu(kDocMenu);
        // Seven fields divided by newlines: an empty window title, then the document name and the
        // name for new files, then four empty fields.
        own->m_strDocStrings = "\nOwn\nOwn\n\n\n\n";
        docs->m_strDocStrings = "\nDoc\nDoc\n\n\n\n";
        app.AddDocTemplate(own);
        app.AddDocTemplate(docs);
        bars.SetSite(frame);
        bars.SetCustomizable(TRUE);
        bars.EnableDocking();
        bar = dockMenuBar(bars, flags);
    }
    // Documents are closed while the bar and the frame still exist, then the bar is released, and
    // the frame goes last.
    ~MdiSet() {
        app.CloseAllDocuments(TRUE);
        releaseMenuBar(bars, bar);
        if (IsWindow(frameWnd))
            frame->DestroyWindow();
    }
    MdiSet(const MdiSet&) = delete;
    MdiSet& operator=(const MdiSet&) = delete;

    // Static, so that the test with a plain frame can use it without an MdiSet. The bar gets its
    // owner first, is docked next and loads its menu after that. The caller must hand the result
    // to releaseMenuBar.
    static CSTKMenuBar* dockMenuBar(CSTKCommandBars& bars, DWORD flags) {
        auto* made = dynamic_cast<CSTKMenuBar*>(STKMenuBarClass->CreateObject());
        made->SetCommandBars(&bars);
        made->SetTitle("Menu Bar");
        made->SetFlags(flags);
        EXPECT_TRUE(bars.DockCommandBar(made, 0));
        EXPECT_TRUE(made->LoadMenuBar(kFrameMenu));
        bars.RecalcFrameLayout();
        return made;
    }
    // Undoes dockMenuBar: takes the bar off the dock bar it was put on, destroys its window and
    // drops the reference held since CreateObject. The pointer must not be used afterwards.
    static void releaseMenuBar(CSTKCommandBars& bars, CSTKMenuBar* bar) {
        if (CSTKDockBar* dock = bars.GetDockBar(0))
            dock->RemoveCommandBar(bar);
        bar->DestroyBar();
        bar->InternalRelease();
    }

    // Pumping before returning lets the bar react to the new active child, so callers can check
    // its controls at once. The new child is found as the active one; a document that could not be
    // made gives null.
    CMDIChildWnd* open(CMultiDocTemplate* docTemplate) {
        CDocument* document = docTemplate->OpenDocumentFile(nullptr);
        uitest::Screen::pump();
        return document ? frame->MDIGetActive() : nullptr;
    }
    void maximize(CMDIChildWnd* child) {
        frame->MDIMaximize(child);
        uitest::Screen::pump();
    }
};

// The MDI controls at the bar's end, in order.
std::vector<int> mdiIds(const CSTKCommandBar* bar) {
    std::vector<int> ids;
    // Treats the MDI ids as a range, so the ids for restore and minimise must stay between those
    // for close and the system menu.
    for (int id : idsOf(bar))
        if (id >= kIdMDIClose && id <= kIdMDISysMenu)
            ids.push_back(id);
    return ids;
}

}  // namespace

TEST(MenuBar, LoadingTakesTheFramesMenuAndAMissingResourceChangesNothing) {
    MdiSet set;
    // The window has lost its menu, while the bar still holds the handle: the menu is shown once,
    // by the bar.
    EXPECT_EQ(GetMenu(set.frameWnd), nullptr);
    EXPECT_NE(set.bar->GetFrameMenu(), nullptr);
    EXPECT_EQ(captionsOf(set.bar), (std::vector<std::string>{"&File", "&Edit", "&Window"}));
    EXPECT_EQ(set.bar->GetResourceId(), kFrameMenu);
    EXPECT_EQ(set.bar->GetCurrentMenuId(), kFrameMenu);
    EXPECT_EQ(set.bar->GetBarID(), 1);
    EXPECT_FALSE(set.bar->IsCloseable());
    EXPECT_TRUE(set.bar->IsMdiFrame());
    EXPECT_TRUE(CSTKHookManager::Instance().IsHooked(set.frameWnd));
    EXPECT_TRUE(CSTKHookManager::Instance().IsHooked(set.frame->m_hWndMDIClient));

    // No entry has the id 7999, so the load fails, and it must do so before the old controls are
    // given up.
    EXPECT_FALSE(set.bar->LoadMenuBar(7999));
    EXPECT_EQ(captionsOf(set.bar), (std::vector<std::string>{"&File", "&Edit", "&Window"}));
    EXPECT_EQ(set.bar->GetResourceId(), kFrameMenu);
}

TEST(MenuBar, AMaximisedChildShowsItsButtonsAtTheRightEndByStyleAndFlags) {
    struct Case {
        const char* name;
        DWORD barFlags;
        DWORD removeStyle;
        std::vector<int> ids;
    };
    // Each case lists the ids from left to right. Removing the minimise box drops one button,
    // removing the system menu drops all of them, and the bar's own no-close flag drops the close
    // button alone.
    const Case cases[] = {
        {"default", kMenuBarDefaultFlags, 0, {kIdMDIMinimize, kIdMDIRestore, kIdMDIClose}},
        {"no minimise box", kMenuBarDefaultFlags, WS_MINIMIZEBOX, {kIdMDIRestore, kIdMDIClose}},
        {"no system menu", kMenuBarDefaultFlags, WS_SYSMENU, {}},
        {"icon shown",
         kMenuBarDefaultFlags | kMenuBarShowSysMenu,
         0,
         {kIdMDISysMenu, kIdMDIMinimize, kIdMDIRestore, kIdMDIClose}},
        {"bar without close", kMenuBarDefaultFlags | kMenuBarNoClose, 0, {kIdMDIMinimize, kIdMDIRestore}},
    };
    for (const Case& c : cases) {
        MdiSet set(c.barFlags);
        CMDIChildWnd* child = set.open(set.own);
        ASSERT_NE(child, nullptr) << c.name;
        // The style is changed before the child is maximised, so it is in place when the buttons
        // are made.
        if (c.removeStyle)
            SetWindowLongPtr(child->m_hWnd, GWL_STYLE,
                             static_cast<LONG_PTR>(GetWindowLongPtr(child->m_hWnd, GWL_STYLE) & ~c.removeStyle));
        EXPECT_TRUE(mdiIds(set.bar).empty()) << c.name;
        set.maximize(child);
        EXPECT_EQ(mdiIds(set.bar), c.ids) << c.name;
        if (c.ids.empty())
            continue;
        // The icon comes first; the buttons close the row at its right end.
        const std::vector<int> ids = idsOf(set.bar);
        if (c.ids.front() == kIdMDISysMenu) {
            EXPECT_EQ(ids.front(), kIdMDISysMenu) << c.name;
        }
        RECT client;
        GetClientRect(set.bar->GetSafeHwnd(), &client);
        const int count = set.bar->GetControlCount();
        const CSTKControl* last = set.bar->GetControl(count - 1);
        EXPECT_EQ(last->GetID(), c.ids.back()) << c.name;
        // Past the room the bar keeps for its expand button, the buttons
        // end the row side by side, far from the menus.
        EXPECT_GT(last->GetRect().right, client.right - 20) << c.name;
        // The icon stands at the left end and is not counted. With the icon shown, the row is the
        // icon, three menus and three buttons: count is 7, buttons is 3, and the loop checks the
        // positions 4, 5 and 6.
        const int buttons = static_cast<int>(c.ids.size()) - (c.ids.front() == kIdMDISysMenu ? 1 : 0);
        for (int i = count - buttons; i < count; ++i) {
            const RECT& r = set.bar->GetControl(i)->GetRect();
            EXPECT_EQ(r.right - r.left, 16) << c.name;
            EXPECT_TRUE(set.bar->GetControl(i)->IsTemporary()) << c.name;
            // The first button follows a menu with a wide gap, so just the later ones must touch
            // their left neighbour.
            if (i > count - buttons) {
                EXPECT_EQ(r.left, set.bar->GetControl(i - 1)->GetRect().right) << c.name;
            }
        }
        // The loop runs to the end and keeps the last lasting control, which is the last menu.
        const CSTKControl* window = nullptr;
        for (int i = 0; i < count; ++i)
            if (!set.bar->GetControl(i)->IsTemporary())
                window = set.bar->GetControl(i);
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_EQ(std::string(window->GetCaption().GetString()), "&Window") << c.name;
        EXPECT_GT(set.bar->GetControl(count - buttons)->GetRect().left, window->GetRect().right + 100) << c.name;

        // Restoring takes them away on the next timer.
        set.frame->MDIRestore(child);
        uitest::Screen::pump();
        EXPECT_TRUE(mdiIds(set.bar).empty()) << c.name;
        EXPECT_EQ(captionsOf(set.bar), (std::vector<std::string>{"&File", "&Edit", "&Window"})) << c.name;
    }
}

TEST(MenuBar, TheMdiButtonsPostTheirSystemCommandsToTheActiveChild) {
    MdiSet set;
    CMDIChildWnd* child = set.open(set.own);
    ASSERT_NE(child, nullptr);
    set.maximize(child);
    const struct {
        int id;
        WPARAM command;
    } cases[] = {{kIdMDIClose, SC_CLOSE}, {kIdMDIRestore, SC_RESTORE}, {kIdMDIMinimize, SC_MINIMIZE}};
    // One child serves all three cases, though close comes first, because Child records the
    // commands without acting on them and so stays maximised.
    for (const auto& c : cases) {
        Child::sysCommands().clear();
        CSTKControl* button = set.bar->GetControls()->FindControl(c.id);
        ASSERT_NE(button, nullptr) << c.id;
        button->OnExecute();
        // Posted, not sent.
        EXPECT_TRUE(Child::sysCommands().empty()) << c.id;
        uitest::Screen::pump();
        EXPECT_EQ(Child::sysCommands(), std::vector<WPARAM>{c.command}) << c.id;
    }
}

TEST(MenuBar, TheIconPopupMirrorsTheChildsSystemMenu) {
    MdiSet set(kMenuBarDefaultFlags | kMenuBarShowSysMenu);
    CMDIChildWnd* child = set.open(set.own);
    ASSERT_NE(child, nullptr);
    set.maximize(child);
    auto* icon =
        dynamic_cast<CSTKMenuBar::CControlMDISysMenuPopup*>(set.bar->GetControls()->FindControl(kIdMDISysMenu));
    ASSERT_NE(icon, nullptr);
    // With FALSE the call returns the window's own system menu and does not reset it, so the
    // handle can be compared with the popup's.
    const HMENU sysMenu = GetSystemMenu(child->m_hWnd, FALSE);
    EXPECT_EQ(icon->GetSysMenu(), sysMenu);
    CSTKCommandBar* popup = icon->GetCommandBar();
    ASSERT_NE(popup, nullptr);
    int items = 0, separators = 0;
    // A separator has the id 0. The conditional picks which of the two counters is raised.
    for (int i = 0; i < GetMenuItemCount(sysMenu); ++i)
        (GetMenuItemID(sysMenu, i) == 0 ? separators : items) += 1;
    ASSERT_EQ(popup->GetControlCount(), items);
    int groups = 0;
    for (int i = 0; i < popup->GetControlCount(); ++i) {
        const CSTKControl* control = popup->GetControl(i);
        // Looked up by id, because positions differ once a separator is passed: with two items, a
        // separator and a third item, the third is at menu position 3 but is control 2, and it
        // begins a group.
        const UINT state = GetMenuState(sysMenu, static_cast<UINT>(control->GetID()), MF_BYCOMMAND);
        EXPECT_EQ(control->GetEnabled() != 0, (state & MF_DISABLED) == 0) << control->GetID();
        EXPECT_EQ(control->GetFlags(), static_cast<DWORD>(stkFlagManualUpdate)) << control->GetID();
        groups += control->GetBeginGroup() ? 1 : 0;
    }
    EXPECT_EQ(groups, separators);
    // Restored: gone with the buttons.
    set.frame->MDIRestore(child);
    uitest::Screen::pump();
    EXPECT_EQ(set.bar->GetControls()->FindControl(kIdMDISysMenu), nullptr);
}

TEST(MenuBar, AFrameThatIsNotMdiNeverShowsMdiControls) {
    uitest::Screen screen{SIZE{800, 600}};
    MenuScope menus;
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(
        frame->CreateEx(0, nullptr, "Plain", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, loadMenu(kFrameMenu)));
    const HWND frameWnd = frame->m_hWnd;
    {
        CSTKCommandBars bars;
        bars.SetSite(frame);
        bars.EnableDocking();
        // The icon flag is set on purpose, so that the missing controls can be put down to the
        // kind of frame.
        CSTKMenuBar* bar = MdiSet::dockMenuBar(bars, kMenuBarDefaultFlags | kMenuBarShowSysMenu);
        EXPECT_EQ(GetMenu(frameWnd), nullptr);
        EXPECT_FALSE(bar->IsMdiFrame());
        // Starts as TRUE so that the check below proves the call wrote FALSE into it.
        BOOL maximized = TRUE;
        EXPECT_EQ(bar->GetActiveMdiChildWnd(&maximized), nullptr);
        EXPECT_FALSE(maximized);
        bar->RefreshMenu();
        frame->SendMessage(WM_SIZE, 0, MAKELPARAM(600, 400));
        uitest::Screen::pump();
        EXPECT_TRUE(mdiIds(bar).empty());
        EXPECT_EQ(captionsOf(bar), (std::vector<std::string>{"&File", "&Edit", "&Window"}));
        // The bar and the block's CSTKCommandBars go before the frame that is their site.
        MdiSet::releaseMenuBar(bars, bar);
    }
    frame->DestroyWindow();
}

TEST(MenuBar, ADocumentOfAnotherTemplateSwapsTheWholeControlSet) {
    MdiSet set;
    // Remembered as a pointer, so the test can tell the same control coming back from a new one
    // with the same caption.
    CSTKControl* ownFile = set.bar->GetControl(0);
    const std::vector<std::string> own{"&File", "&Edit", "&Window"};
    const std::vector<std::string> doc{"&File", "&Document", "&Window"};

    ASSERT_NE(set.open(set.docs), nullptr);
    EXPECT_EQ(captionsOf(set.bar), doc);
    EXPECT_EQ(set.bar->GetCurrentMenuId(), kDocMenu);
    // The frame's set is kept aside, the document's is new.
    ASSERT_NE(set.bar->GetMDIMenus()->Lookup(kFrameMenu), nullptr);
    ASSERT_NE(set.bar->GetMDIMenus()->Lookup(kDocMenu), nullptr);
    EXPECT_EQ(GetMenu(set.frameWnd), nullptr);

    CMDIChildWnd* ownChild = set.open(set.own);
    ASSERT_NE(ownChild, nullptr);
    EXPECT_EQ(captionsOf(set.bar), own);
    // The very controls the frame's set had, and its entry is gone: the
    // default set lives in the bar.
    EXPECT_EQ(set.bar->GetControl(0), ownFile);
    EXPECT_EQ(set.bar->GetMDIMenus()->Lookup(kFrameMenu), nullptr);
    EXPECT_NE(set.bar->GetMDIMenus()->Lookup(kDocMenu), nullptr);

    // Going back to the document's child takes its kept set.
    CSTKControls* docControls = set.bar->GetMDIMenus()->Lookup(kDocMenu)->GetControls();
    // With two children open, the next one is the document's.
    set.frame->MDINext();
    uitest::Screen::pump();
    EXPECT_EQ(captionsOf(set.bar), doc);
    EXPECT_EQ(set.bar->GetControls(), docControls);
    EXPECT_EQ(GetMenu(set.frameWnd), nullptr);
}

TEST(MenuBar, WithoutCustomisationEachSwitchReloadsTheMenu) {
    MdiSet set;
    set.bars.SetCustomizable(FALSE);
    ASSERT_NE(set.open(set.docs), nullptr);
    EXPECT_EQ(captionsOf(set.bar), (std::vector<std::string>{"&File", "&Document", "&Window"}));
    // No set is kept here, so edits to a menu would not outlast a switch.
    EXPECT_EQ(set.bar->GetMDIMenus()->GetCount(), 0);
    ASSERT_NE(set.open(set.own), nullptr);
    EXPECT_EQ(captionsOf(set.bar), (std::vector<std::string>{"&File", "&Edit", "&Window"}));
    EXPECT_EQ(set.bar->GetMDIMenus()->GetCount(), 0);
}

TEST(MenuBar, SwitchingNeedsAMenuOrAKeptSet) {
    MdiSet set;
    // No set kept for the id and no menu: nothing changes.
    set.bar->SwitchMDIMenu(kOtherMenu, nullptr);
    EXPECT_EQ(set.bar->GetCurrentMenuId(), kFrameMenu);
    EXPECT_EQ(set.bar->GetMDIMenus()->GetCount(), 0);
    // Id 0 and the current id do nothing either.
    const HMENU other = loadMenu(kOtherMenu);
    set.bar->SwitchMDIMenu(0, other);
    // A usable menu is passed, so it is the id alone that makes these two calls do nothing.
    set.bar->SwitchMDIMenu(kFrameMenu, other);
    EXPECT_EQ(captionsOf(set.bar), (std::vector<std::string>{"&File", "&Edit", "&Window"}));
    set.bar->SwitchMDIMenu(kOtherMenu, other);
    EXPECT_EQ(captionsOf(set.bar), (std::vector<std::string>{"&File", "&Picture"}));
    // The new set keeps what it was loaded with as its original copy.
    ASSERT_NE(set.bar->GetControls()->GetOriginalControls(), nullptr);
    EXPECT_FALSE(set.bar->GetControls()->IsChanged());
    // Back to the frame's menu by id alone.
    set.bar->SwitchMDIMenu(kFrameMenu, nullptr);
    EXPECT_EQ(captionsOf(set.bar), (std::vector<std::string>{"&File", "&Edit", "&Window"}));
    // The test loaded this menu itself and has to destroy it; by now the bar shows the frame's set
    // again.
    DestroyMenu(other);
}

TEST(MenuBar, SavingSwitchesToTheDefaultSetAndRestoringBringsTheDocumentsBack) {
    MdiSet set;
    ASSERT_NE(set.open(set.docs), nullptr);
    CSTKControls* docControls = set.bar->GetControls();
    // The user removes the document menu's second popup.
    docControls->Remove(docControls->GetAt(1));
    // More than a question: the call also puts the default set into the bar, so that this is the
    // one saved. RestoreMDIMenu has to follow to bring the document's set back.
    EXPECT_TRUE(set.bar->ShouldSerializeBar());
    EXPECT_TRUE(set.bar->IsSwitchedForSave());
    EXPECT_EQ(set.bar->GetCurrentMenuId(), kFrameMenu);
    EXPECT_EQ(captionsOf(set.bar), (std::vector<std::string>{"&File", "&Edit", "&Window"}));
    EXPECT_TRUE(set.bar->GetMDIMenus()->Lookup(kDocMenu)->IsChanged());

    set.bar->RestoreMDIMenu();
    EXPECT_FALSE(set.bar->IsSwitchedForSave());
    EXPECT_EQ(set.bar->GetCurrentMenuId(), kDocMenu);
    EXPECT_EQ(set.bar->GetControls(), docControls);
    EXPECT_EQ(captionsOf(set.bar), (std::vector<std::string>{"&File", "&Window"}));
}

TEST(MenuBar, ResetAsksFirstAndTellsTheSite) {
    MdiSet set;
    CSTKControls* controls = set.bar->GetControls();
    controls->Remove(controls->GetAt(1));
    ASSERT_EQ(captionsOf(set.bar), (std::vector<std::string>{"&File", "&Window"}));
    // The default set has no original copy, so the reset cannot take the removed "&Edit" from one.
    ASSERT_EQ(controls->GetOriginalControls(), nullptr);

    // The answer is queued before the call, because ResetToolBar does not return until its message
    // box is answered.
    set.screen.answerNextMessageBox(IDCANCEL);
    EXPECT_FALSE(set.bar->ResetToolBar(TRUE));
    EXPECT_EQ(captionsOf(set.bar), (std::vector<std::string>{"&File", "&Window"}));
    EXPECT_TRUE(set.frame->resets.empty());

    set.screen.answerNextMessageBox(IDOK);
    EXPECT_TRUE(set.bar->ResetToolBar(TRUE));
    EXPECT_EQ(captionsOf(set.bar), (std::vector<std::string>{"&File", "&Edit", "&Window"}));
    EXPECT_EQ(set.frame->resets, std::vector<UINT>{STKWM_TOOLBARRESET});
}

TEST(MenuBar, APlainAltOrF10StartsKeyboardNavigation) {
    struct Case {
        const char* name;
        WPARAM command;
        LPARAM character;
        bool customize;
        bool tracks;
    };
    // For SC_KEYMENU the second parameter carries the typed character, and 0 means the key was
    // pressed alone. Just that case, outside customising, may start tracking, with the first menu
    // selected.
    const Case cases[] = {
        {"alt", SC_KEYMENU, 0, false, true},
        {"alt with a mnemonic", SC_KEYMENU, 'f', false, false},
        {"customising", SC_KEYMENU, 0, true, false},
    };
    for (const Case& c : cases) {
        MdiSet set;
        set.bars.SetCustomizeMode(c.customize ? TRUE : FALSE);
        const LRESULT answer = SendMessage(set.frameWnd, WM_SYSCOMMAND, c.command, c.character);
        static_cast<void>(answer);
        EXPECT_EQ(set.bar->GetTrackingMode() == 1, c.tracks) << c.name;
        if (c.tracks) {
            EXPECT_EQ(set.bar->GetSelected(), 0) << c.name;
        }
        // The mouse manager is shared by the whole process, so tracking is ended before this
        // case's bar is destroyed.
        CSTKMouseManager::Instance().SendTrackLostAll();
        set.bar->SetTrackingMode(0);
    }
}

namespace {

// A window answering the icon questions with the icons it is given.
class IconWindow : public CWnd {
public:
    // A null icon is returned as 0, which sends the popup on to its next source.
    HICON answer = nullptr, small = nullptr, big = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == STKWM_MDICHILDICON)
            return reinterpret_cast<LRESULT>(answer);
        if (message == WM_GETICON)
            return reinterpret_cast<LRESULT>(wParam == ICON_SMALL ? small : big);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// An opaque icon of one colour.
HICON solidIcon(int size, COLORREF color) {
    // The mask has one bit for each pixel, so 16 x 16 needs 32 bytes, and zero bits mean opaque.
    // Rows are padded to 16 bits, so the size must be a multiple of 16 for this length to be
    // right.
    const std::vector<unsigned char> mask(static_cast<std::size_t>(size * size / 8), 0);
    std::vector<unsigned char> image;
    for (int i = 0; i < size * size; ++i)
        image.insert(image.end(), {GetBValue(color), GetGValue(color), GetRValue(color), 0xFF});
    return CreateIcon(nullptr, size, size, 1, 32, mask.data(), image.data());
}

// The colour in the middle of the icon and its size.
std::pair<COLORREF, SIZE> lookOf(HICON icon) {
    // A missing icon gives CLR_INVALID and a size of 0 x 0, which matches no expected look.
    SIZE size{0, 0};
    if (!icon || !GetIconSize(icon, &size))
        return {CLR_INVALID, size};
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateBitmap(size.cx, size.cy, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    // With zero width and height and no default-size flag, the icon is drawn at its real size, so
    // the middle pixel is one of its own.
    DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    const COLORREF color = GetPixel(dc, size.cx / 2, size.cy / 2);
    // A bitmap must be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    return {color, size};
}

}  // namespace

TEST(MenuBar, TheChildsIconIsTakenInOrderAndMadeSixteenPixelsWide) {
    uitest::Screen screen;
    const COLORREF red = RGB(200, 0, 0), green = RGB(0, 200, 0), blue = RGB(0, 0, 200), grey = RGB(90, 90, 90),
                   gold = RGB(200, 160, 0);
    // Each source has its own colour, so the pixel tells which one was used. The two big icons are
    // 32 pixels wide, so a 16 pixel result shows that they were scaled.
    const HICON answer = solidIcon(16, red), small = solidIcon(16, green), big = solidIcon(32, blue),
                classSmall = solidIcon(16, grey), classBig = solidIcon(32, gold);
    struct Case {
        const char* name;
        bool answer, small, big, classSmall, classBig;
        COLORREF expected;
    };
    // Each case takes away the source that won the case before, down to the class's big icon.
    const Case cases[] = {
        {"its own answer first", true, true, true, true, true, red},
        {"then the small window icon", false, true, true, true, true, green},
        {"then the big one, scaled", false, false, true, true, true, blue},
        {"then the class's small icon", false, false, false, true, true, grey},
        {"then the class icon", false, false, false, false, true, gold},
    };
    WNDCLASSEX wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "MenuBarIconTest";
    ASSERT_NE(RegisterClassEx(&wc), 0);
    for (const Case& c : cases) {
        IconWindow window;
        ASSERT_TRUE(window.CreateEx(0, "MenuBarIconTest", "w", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
        window.answer = c.answer ? answer : nullptr;
        window.small = c.small ? small : nullptr;
        window.big = c.big ? big : nullptr;
        // Class icons belong to the window class and outlast each window, so both are set in every
        // case, to null where absent, to clear what the previous case left.
        SetClassLongPtr(window.m_hWnd, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(c.classSmall ? classSmall : nullptr));
        SetClassLongPtr(window.m_hWnd, GCLP_HICON, reinterpret_cast<LONG_PTR>(c.classBig ? classBig : nullptr));
        CSTKMenuBar::CControlMDISysMenuPopup popup(window.m_hWnd, GetSystemMenu(window.m_hWnd, FALSE));
        const auto look = lookOf(popup.GetIcon());
        EXPECT_EQ(look.first, c.expected) << c.name;
        EXPECT_EQ(look.second.cx, 16) << c.name;
        EXPECT_EQ(look.second.cy, 16) << c.name;
        window.DestroyWindow();
    }
    // The icons are shared by all the cases, so they are destroyed after the loop.
    for (HICON icon : {answer, small, big, classSmall, classBig})
        DestroyIcon(icon);
}

}  // namespace menu_bar_test
