// The tabbed MDI client on the headless screen: a toolkit MDI frame (with
// or without command bars) whose client the tab client subclasses, and MDI
// children that can answer the caption message or only hide when closed.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/frame/MDIFrameWnd.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/dockingpane/mditabs/TabClientWnd.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace win;
using namespace VNT;

// Only useTheme creates command bars, so a frame on which it is never called runs without them.
// The background test relies on both situations.
class MdiTabTestFrame : public CSTKMDIFrameWnd {
public:
    // The first call creates the bars and binds them to this frame; later calls keep the same bars
    // and only change their theme. The frame's window must exist by then, which MdiTabHost ensures
    // by calling this after Create.
    void useTheme(int theme) {
        if (!m_pCommandBars) {
            m_pCommandBars = new CSTKCommandBars;
            m_pCommandBars->SetSite(this);
        }
        m_pCommandBars->SetTheme(theme);
    }
};

// The public fields steer how a child answers its messages, so one class serves an ordinary child
// and one that hides or destroys itself when closed. With the defaults WM_CLOSE is counted and
// then takes the normal path.
class MdiTabTestChild : public CMDIChildWnd {
public:
    // Only the pointer is stored, so the text must live as long as the child can be asked for it;
    // the tests pass string literals.
    const char* caption = nullptr;
    bool hideOnClose = false;
    bool mdiDestroyOnClose = false;
    int closes = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The pointer itself travels back as the message result. Null or an empty string makes the
        // tab use the window title, which the caption test checks.
        if (message == STK_WM_MDITAB_CAPTION)
            return reinterpret_cast<LRESULT>(caption);
        if (message == WM_CLOSE) {
            // Counted before the branches, so a test can tell that a close arrived even when the
            // window survives it.
            ++closes;
            if (hideOnClose) {
                // Returning without the base class keeps the window and its object alive, merely
                // hidden, so the test can still read closes and the window handle afterwards.
                ShowWindow(SW_HIDE);
                return 0;
            }
            if (mdiDestroyOnClose) {
                // The child goes while its own WM_CLOSE is still being handled. An MDI child
                // object is deleted with its window, so no member may be touched after this call.
                MDIDestroy();
                return 0;
            }
        }
        return CMDIChildWnd::WindowProc(message, wParam, lParam);
    }
};

struct MdiTabHost {
    // The order matters: the frame window comes first, then the optional theme, so that the tab
    // client attaches to a frame that already has its bars, and the children last, so each one
    // arrives at an attached client. A theme of -1 means no command bars at all; 0 is a real
    // theme.
    explicit MdiTabHost(const std::vector<std::string>& titles, int theme = -1) {
        frame->Create(nullptr, "Frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480});
        if (theme >= 0)
            frame->useTheme(theme);
        // The result is kept for the test body to check, since the fatal ASSERT macros of gtest
        // cannot be used in a constructor.
        attached = client.Attach(frame);
        for (const std::string& title : titles)
            add(title.c_str());
    }
    // The client lets go of the frame before the frame window is destroyed. A test that destroys
    // the frame itself must set the pointer to null, because the frame object is deleted with its
    // window and IsWindow would otherwise be asked through a dead pointer.
    ~MdiTabHost() {
        client.Detach();
        if (frame && IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
    }
    MdiTabHost(const MdiTabHost&) = delete;
    MdiTabHost& operator=(const MdiTabHost&) = delete;

    // Creates a child and runs the idle pass, so its tab exists on return. The list keeps raw
    // pointers and never drops one: after a child is destroyed its entry must not be used, though
    // the indices of the others stay the same.
    MdiTabTestChild* add(const char* title, const char* caption = nullptr) {
        auto* child = new MdiTabTestChild;
        // Set before Create, so a caption question that arrives during creation already gets the
        // right answer.
        child->caption = caption;
        child->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, frame);
        children.push_back(child);
        idle();
        return child;
    }
    // What the thread's idle time sends every permanent window.
    void idle() {
        // The first pump delivers what earlier actions posted, so the idle message sees their
        // result; the second delivers whatever the idle update posted in turn.
        uitest::Screen::pump();
        if (client.GetSafeHwnd())
            SendMessage(client.GetSafeHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
        uitest::Screen::pump();
    }
    // "Doc1 *Doc2": the captions of every group, the selected one starred.
    std::string tabs() const {
        // Captions are joined by single spaces with no mark between groups, so the text alone
        // cannot tell one group from two; tests that care also check GetWorkspaceCount.
        std::string text;
        for (int g = 0; g < client.GetWorkspaceCount(); ++g) {
            CSTKTabClientWnd::CWorkspace* group = client.GetWorkspace(g);
            for (int i = 0; i < group->GetItemCount(); ++i) {
                CSTKTabManagerItem* item = group->GetItem(i);
                text += (text.empty() ? "" : " ") + std::string(item->IsSelected() ? "*" : "") +
                        item->GetCaption().GetString();
            }
        }
        return text;
    }
    RECT clientRect() const {
        RECT rc{};
        GetWindowRect(client.GetSafeHwnd(), &rc);
        // From screen to frame client coordinates, so the result compares directly with the
        // frame's GetClientRect. The RECT is passed as its two corner points, hence the count of
        // 2.
        MapWindowPoints(nullptr, frame->GetSafeHwnd(), reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    // Has the client paint into a memory bitmap the size of the frame and reads one pixel near the
    // corner. Use it on a host without children, as a document could cover that pixel.
    COLORREF backgroundPixel() {
        const HDC screenDC = GetDC(nullptr);
        const HDC dc = CreateCompatibleDC(screenDC);
        // Made from the screen DC: a new memory DC holds a one-pixel monochrome bitmap, and a
        // bitmap compatible with that would lose the colours.
        const HBITMAP bitmap = CreateCompatibleBitmap(screenDC, 640, 480);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessage(client.GetSafeHwnd(), 0x0318 /* print client */, reinterpret_cast<WPARAM>(dc), 0);
        const COLORREF pixel = GetPixel(dc, 2, 2);
        // The pixel is read while the bitmap is still selected; the old bitmap must go back before
        // DeleteObject, which fails on a bitmap that a DC still holds.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screenDC);
        return pixel;
    }

    // Declared first, so the screen exists before the frame and client are made and is destroyed
    // after the client.
    uitest::Screen screen;
    MdiTabTestFrame* frame = new MdiTabTestFrame;  // deleted with its window
    CSTKTabClientWnd client;
    BOOL attached = FALSE;
    std::vector<MdiTabTestChild*> children;
};

TEST(MdiTabClient, AttachRefusesWhatItCannotTabAndTabsEveryVisibleChild) {
    MdiTabHost host({"Doc1", "Doc2", "Doc3"});
    ASSERT_TRUE(host.attached);
    EXPECT_EQ(host.tabs(), "Doc1 Doc2 *Doc3");
    EXPECT_EQ(host.client.GetWorkspaceCount(), 1);

    // A separate client object shows that the refusal depends on the window, already taken by
    // host.client; the last check covers the same object attaching a second time.
    CSTKTabClientWnd other;
    EXPECT_FALSE(other.Attach(nullptr));
    EXPECT_FALSE(other.Attach(host.frame)) << "the MDI client is subclassed already";
    EXPECT_FALSE(host.client.Attach(host.frame)) << "attached twice";
}

// Child actions and the tab list they leave ('*' the selected tab).
TEST(MdiTabClient, TabsFollowChildActions) {
    // The actions are plain function pointers, so the lambdas in the table cannot capture anything
    // and reach the children only through the host they are given.
    struct Case {
        const char* name;
        void (*act)(MdiTabHost&);
        const char* tabs;
    };
    const Case cases[] = {
        {"hide a maximised child",
         [](MdiTabHost& h) {
             h.frame->MDIMaximize(h.children[1]);
             h.children[1]->ShowWindow(SW_HIDE);
         },
         "Doc1 *Doc3"},
        {"hide and show again: appended and selected",
         [](MdiTabHost& h) {
             h.frame->MDIMaximize(h.children[1]);
             h.children[1]->ShowWindow(SW_HIDE);
             // This idle pass lets the client drop Doc2's tab before the child is shown again.
             // That is why Doc2 returns as a new tab at the end, giving "Doc1 Doc3 *Doc2", and not
             // in its old middle place.
             h.idle();
             h.children[1]->ShowWindow(SW_SHOW);
         },
         "Doc1 Doc3 *Doc2"},
        {"activate the first", [](MdiTabHost& h) { h.frame->MDIActivate(h.children[0]); }, "*Doc1 Doc2 Doc3"},
        {"destroy the last", [](MdiTabHost& h) { h.children[2]->MDIDestroy(); }, "Doc1 *Doc2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case, as the actions hide or destroy children and would change the
        // starting list for the next one.
        MdiTabHost host({"Doc1", "Doc2", "Doc3"});
        c.act(host);
        host.idle();
        EXPECT_EQ(host.tabs(), c.tabs);
    }
}

TEST(MdiTabClient, CloseButtonSendsCloseAndThePostedIdleRemovesAHidingChild) {
    MdiTabHost host({"Doc1", "Doc2", "Doc3"});
    MdiTabTestChild* third = host.children[2];
    third->hideOnClose = true;
    CSTKTabClientWnd::CWorkspace* group = host.client.GetWorkspace(0);
    ASSERT_NE(group, nullptr);
    CSTKTabManagerNavigateButton* close = group->FindNavigateButton(2);
    ASSERT_NE(close, nullptr);
    // Calls the handler directly, without mouse input. The count is checked before any message is
    // pumped, so the close must have been delivered within the click.
    group->OnNavigateButtonClick(close);
    EXPECT_EQ(third->closes, 1);
    uitest::Screen::pump();  // only the message the close posted
    EXPECT_EQ(host.tabs(), "Doc1 *Doc2");
    // The child is hidden but not destroyed, so its handle is still valid here and the lookup
    // really tests that the client forgot a living window.
    EXPECT_EQ(host.client.FindItem(third->GetSafeHwnd()), nullptr);
}

TEST(MdiTabClient, LastTabGoneRemovesTheStripAndItsWindow) {
    MdiTabHost host({"Doc1"});
    ASSERT_EQ(host.client.GetWorkspaceCount(), 1);
    // The handle is copied now because the group object and its window are expected to go;
    // afterwards IsWindow can still be asked about the plain handle.
    const HWND strip = host.client.GetWorkspace(0)->GetWindow()->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(strip));
    host.children[0]->MDIDestroy();
    host.idle();
    EXPECT_EQ(host.client.GetWorkspaceCount(), 0);
    EXPECT_FALSE(IsWindow(strip));
    // An emptied client must be able to build a strip again. The new child is children[1];
    // children[0] still points at the destroyed one.
    host.add("Doc2");
    EXPECT_EQ(host.tabs(), "*Doc2");
}

TEST(MdiTabClient, CaptionComesFromTheChildsAnswerThenItsTitle) {
    struct Case {
        const char* answer;
        const char* caption;
    };
    // A non-empty answer wins over the title "Doc1"; null and the empty string both fall back to
    // it.
    const Case cases[] = {{"Scene A", "Scene A"}, {nullptr, "Doc1"}, {"", "Doc1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "(null)");
        // Started empty because the constructor adds its titles without a caption answer.
        MdiTabHost host({});
        host.add("Doc1", c.answer);
        EXPECT_EQ(host.tabs(), std::string("*") + c.caption);
    }
}

TEST(MdiTabClient, BackgroundIsTheWorkspaceColourOrTheThemes) {
    {
        // With no command bars the system workspace colour is expected; the second host has bars,
        // whose paint manager supplies the colour instead.
        MdiTabHost host({});
        EXPECT_EQ(host.backgroundPixel(), GetSysColor(COLOR_APPWORKSPACE));
    }
    {
        MdiTabHost host({}, 5);
        ASSERT_NE(host.frame->GetCommandBars(), nullptr);
        EXPECT_EQ(host.backgroundPixel(), host.frame->GetCommandBars()->GetPaintManager()->GetColor(12));
    }
}

TEST(MdiTabClient, ThemeSwitchesSetAndResetTheButtonMargin) {
    MdiTabHost host({"Doc1", "Doc2"}, 2);
    // The same painter is read through all the theme switches, so the client must update it in
    // place and not replace it.
    CSTKTabPaintManager* painter = host.client.GetPaintManager();
    EXPECT_TRUE(painter->m_bItemColors);
    EXPECT_EQ(painter->GetAppearance(), 3);

    // The bars' redraw refreshes the tabs: no Refresh of their own here.
    host.frame->useTheme(6);
    EXPECT_FALSE(painter->m_bItemColors);
    EXPECT_EQ(painter->GetAppearance(), 10);
    const RECT margin = painter->m_rcButtonMargin;
    // RECT has no comparison operator, so the four sides go into vectors, which also print
    // readably on failure.
    EXPECT_EQ(std::vector<int>({margin.left, margin.top, margin.right, margin.bottom}), std::vector<int>({3, 2, 3, 1}));

    // Going back to the first theme proves that nothing of the other one stays: the margin returns
    // from 3, 2, 3, 1 to zeros and the item colours are on again.
    host.frame->useTheme(2);
    const RECT reset = painter->m_rcButtonMargin;
    EXPECT_EQ(std::vector<int>({reset.left, reset.top, reset.right, reset.bottom}), std::vector<int>({0, 0, 0, 0}));
    EXPECT_TRUE(painter->m_bItemColors);
}

TEST(MdiTabClient, ShowWorkspaceGivesTheClientTheWholeAreaAndBack) {
    MdiTabHost host({"Doc1", "Doc2"});
    // Settles the layout before measuring, so the later differences come from ShowWorkspace alone.
    host.frame->RecalcLayout();
    RECT whole{};
    GetClientRect(host.frame->GetSafeHwnd(), &whole);
    const HWND strip = host.client.GetWorkspace(0)->GetWindow()->GetSafeHwnd();
    const RECT shown = host.clientRect();
    EXPECT_GT(shown.top, whole.top) << "the strip sits above the MDI client";
    EXPECT_TRUE(IsWindowVisible(strip));

    // Neither a layout nor an idle pass follows, so the call itself must move the client and hide
    // the strip before it returns.
    host.client.ShowWorkspace(FALSE);
    const RECT hidden = host.clientRect();
    EXPECT_EQ(std::vector<LONG>({hidden.left, hidden.top, hidden.right, hidden.bottom}),
              std::vector<LONG>({whole.left, whole.top, whole.right, whole.bottom}));
    EXPECT_FALSE(IsWindowVisible(strip));

    // The rectangle must equal the first one exactly, so the strip's room is taken off once and
    // not added up over repeated hiding and showing.
    host.client.ShowWorkspace(TRUE);
    const RECT back = host.clientRect();
    EXPECT_EQ(std::vector<LONG>({back.left, back.top, back.right, back.bottom}),
              std::vector<LONG>({shown.left, shown.top, shown.right, shown.bottom}));
    EXPECT_TRUE(IsWindowVisible(strip));
}

TEST(MdiTabClient, FrameDestroyedWithoutDetachLeavesNothingDangling) {
    // On the heap so that the test chooses when the destructor runs: after the frame is gone and
    // the client's state has been checked.
    auto* host = new MdiTabHost({"Doc1", "Doc2"});
    host->frame->DestroyWindow();
    // The frame object was deleted with its window; null tells the destructor to leave it alone.
    // Detach still runs there, on a client that has already lost its frame.
    host->frame = nullptr;
    EXPECT_EQ(host->client.GetWorkspaceCount(), 0);
    EXPECT_EQ(host->client.GetFrame(), nullptr);
    delete host;
}

}  // namespace

namespace {

// A drag over a background document's tab brings that document forward and
// accepts nothing; over the selected tab or nowhere it changes nothing.
TEST(MdiTabClient, DragOverABackgroundTabActivatesItsDocument) {
    MdiTabHost host({"Doc1", "Doc2", "Doc3"});
    // The tab rectangles are only usable as drop points once the layout is done and the idle pass
    // has updated the tabs.
    host.frame->RecalcLayout();
    host.idle();
    CSTKTabClientWnd::CWorkspace* group = host.client.GetWorkspace(0);
    ASSERT_NE(group, nullptr);
    CWnd* strip = group->GetWindow();
    // Asks for the item's rectangle at each call, since activating another tab may change where
    // the tabs lie.
    auto centre = [&](int index) {
        const RECT& rc = group->GetItem(index)->GetRect();
        return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    };
    // Driven by direct calls with a null data object: no real OLE drag is needed, as the outcome
    // depends on the point alone.
    CSTKTabClientWnd::CTabClientDropTarget target(&host.client);

    EXPECT_EQ(target.OnDragOver(strip, nullptr, 0, CPoint(-50, -50)), DROPEFFECT_NONE);
    // Doc3, created last, is still the active document; a point outside the strip must not change
    // that.
    EXPECT_EQ(host.client.MDIGetActive(), host.children[2]);

    EXPECT_EQ(target.OnDragOver(strip, nullptr, 0, centre(0)), DROPEFFECT_NONE);
    EXPECT_EQ(host.client.MDIGetActive(), host.children[0]);
    EXPECT_EQ(host.tabs(), "*Doc1 Doc2 Doc3");

    // With the option off, the same move over Doc2 must leave Doc1 active, so the activation above
    // came from this switch.
    host.client.GetPaintManager()->m_bSelectOnDragOver = FALSE;
    EXPECT_EQ(target.OnDragOver(strip, nullptr, 0, centre(1)), DROPEFFECT_NONE);
    EXPECT_EQ(host.client.MDIGetActive(), host.children[0]);
}

// The navigate-button options and the header buttons they leave.
TEST(MdiTabClient, FlagsSetTheHeaderButtons) {
    // The four numbers are the expected visibility of the two arrows, the close button and the
    // active-files button, and then the group's mode for close buttons on the tabs themselves.
    struct Case {
        DWORD flags;
        int arrows, close, files, closeMode;
    };
    // HIDESCROLL counts only together with AUTOSCROLL: alone it leaves the arrows at 2, as with no
    // flags, while the pair gives 0. Likewise CLOSEONSELECTED is tested as a refinement of
    // CLOSEONEVERYTAB, turning the mode from 2 into 1.
    const Case cases[] = {
        {0, 2, 1, 0, 0},
        {STK_MDITAB_AUTOSCROLL, 1, 1, 0, 0},
        {STK_MDITAB_AUTOSCROLL | STK_MDITAB_HIDESCROLL, 0, 1, 0, 0},
        {STK_MDITAB_HIDESCROLL, 2, 1, 0, 0},
        {STK_MDITAB_HIDECLOSE | STK_MDITAB_SHOWACTIVEFILES, 2, 0, 2, 0},
        {STK_MDITAB_CLOSEONEVERYTAB, 2, 1, 0, 2},
        {STK_MDITAB_CLOSEONEVERYTAB | STK_MDITAB_CLOSEONSELECTED, 2, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        MdiTabHost host({"Doc1"});
        // Set while the strip already exists and checked without an idle pass, so the buttons of
        // existing groups must follow at once.
        host.client.SetFlags(c.flags);
        CSTKTabClientWnd::CWorkspace* group = host.client.GetWorkspace(0);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->FindNavigateButton(0)->GetVisibility(), c.arrows);
        EXPECT_EQ(group->FindNavigateButton(1)->GetVisibility(), c.arrows);
        EXPECT_EQ(group->FindNavigateButton(2)->GetVisibility(), c.close);
        EXPECT_EQ(group->FindNavigateButton(4)->GetVisibility(), c.files);
        EXPECT_EQ(group->m_closeButtonMode, c.closeMode);
    }
}

}  // namespace

namespace {

// The last tab's close button, clicked with the mouse: its strip empties
// inside its own click and must outlive it.
TEST(MdiTabClient, ClosingTheLastTabByMouseKeepsTheStripUntilTheClickReturns) {
    MdiTabHost host({"Doc1"});
    host.children[0]->mdiDestroyOnClose = true;  // the client hears of it at once
    host.frame->RecalcLayout();
    host.idle();
    CSTKTabClientWnd::CWorkspace* group = host.client.GetWorkspace(0);
    ASSERT_NE(group, nullptr);
    CSTKTabManagerNavigateButton* close = group->FindNavigateButton(2);
    ASSERT_NE(close, nullptr);
    // Copied by value, because the button and its group are gone after the click.
    const RECT rc = close->GetRect();
    ASSERT_LT(rc.left, rc.right) << "the close button shows";
    const HWND strip = group->GetWindow()->GetSafeHwnd();
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    // The release is queued before the press is sent, so it is already waiting if the press
    // handler runs a message loop until the button comes up. With the order reversed such a loop
    // would never see it.
    PostMessage(strip, WM_LBUTTONUP, 0, at);
    SendMessage(strip, WM_LBUTTONDOWN, MK_LBUTTON, at);
    host.idle();
    EXPECT_EQ(host.client.GetWorkspaceCount(), 0);
    EXPECT_EQ(host.tabs(), "");
    // The strip had to survive its own click, but after the idle pass its window must really be
    // gone and not just hidden.
    EXPECT_FALSE(IsWindow(strip));
}

}  // namespace

namespace {

// Under the ribbon-era themes children are arranged with their caption
// and keep the caption bits they had afterwards.
TEST(MdiTabClient, ArrangingChildrenKeepsTheirCaptionBits) {
    for (int theme : {2, 6}) {
        SCOPED_TRACE(theme);
        MdiTabHost host({"Doc1", "Doc2"}, theme);
        const HWND child = host.children[0]->GetSafeHwnd();
        // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Leaving only the border bit gives a
        // half-set state that neither adding nor clearing the whole caption would reproduce, so
        // the check below passes only if the old bits come back.
        const LONG_PTR bare = GetWindowLongPtr(child, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CAPTION);
        SetWindowLongPtr(child, GWL_STYLE, bare | WS_BORDER);
        SendMessage(host.client.GetSafeHwnd(), 0x0227 /* cascade */, 0, 0);
        EXPECT_EQ(GetWindowLongPtr(child, GWL_STYLE) & WS_CAPTION, static_cast<LONG_PTR>(WS_BORDER));
    }
}

}  // namespace

namespace {

// Makes a 16 by 16 icon of one bit per pixel, 32 bytes per mask. The zero AND mask makes each
// pixel opaque, so the pattern alone tells two icons apart. The caller must destroy the icon.
HICON mdiTabTestIcon(BYTE pattern) {
    const BYTE andBits[16 * 16 / 8] = {};
    BYTE xorBits[16 * 16 / 8];
    for (BYTE& b : xorBits)
        b = pattern;
    return CreateIcon(nullptr, 16, 16, 1, 1, andBits, xorBits);
}

TEST(MdiTabClient, ActiveFilesListsEveryTabWithItsIcon) {
    // Doc1 has no icon, Doc2 and Doc3 share one, Doc4 has its own: no
    // image (not the image its command id would name), 1, 1 and 2, in a
    // manager of the popup's own.
    MdiTabHost host({}, 0);
    const HICON shared = mdiTabTestIcon(0xFF);
    const HICON own = mdiTabTestIcon(0x0F);
    const HICON icons[] = {nullptr, shared, shared, own};
    for (int i = 0; i < 4; ++i) {
        MdiTabTestChild* child = host.add(("Doc" + std::to_string(i + 1)).c_str());
        SendMessage(child->GetSafeHwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons[i]));
        // Without this a child that has no icon of its own, like Doc1, could still get one from
        // its window class. The change applies to the whole class, not just to this child.
        SetClassLongPtr(child->GetSafeHwnd(), GCLP_HICONSM, 0);
        SetClassLongPtr(child->GetSafeHwnd(), GCLP_HICON, 0);
    }
    host.idle();
    CSTKTabClientWnd::CWorkspace* group = host.client.GetWorkspace(0);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetItemCount(), 4);
    std::vector<std::string> captions;
    std::vector<int> iconIds;
    std::vector<bool> images;
    // Starts as true so that the check at the end fails if the popup was never reached, instead of
    // passing on an untouched value.
    bool sharedManager = true;
    // The steps are only queued here and run inside run(): the first opens the list, the second
    // reads it while it is open, and Escape closes it. The results are therefore copied out and
    // compared after the popup has gone.
    auto& script = host.screen.script();
    script.call([&] { group->FindNavigateButton(4)->PerformClick(host.client.GetSafeHwnd(), POINT{0, 0}); });
    script.call([&] {
        CSTKMouseManager& mouse = CSTKMouseManager::Instance();
        // A failed ASSERT leaves only this lambda. The script goes on to Escape, and the empty
        // vectors then fail the comparisons below.
        ASSERT_GT(mouse.GetTrackedCount(), 0);
        // The last tracked bar is the one opened most recently, which is the list itself.
        CSTKCommandBar* popup = mouse.GetTrackedAt(mouse.GetTrackedCount() - 1);
        sharedManager = popup->GetImageManager() == &CSTKImageManager::Instance();
        for (int i = 0; i < popup->GetControlCount(); ++i) {
            CSTKControl* control = popup->GetControl(i);
            captions.push_back(control->GetCaption().GetString());
            iconIds.push_back(control->GetIconId());
            images.push_back(control->GetImage(16) != nullptr);
        }
    });
    script.key(VK_ESCAPE);
    host.screen.run();
    EXPECT_FALSE(sharedManager);
    EXPECT_EQ(captions, (std::vector<std::string>{"Doc1", "Doc2", "Doc3", "Doc4"}));
    // Doc2 and Doc3 share id 1 because they share an icon. Doc1's 5 is an id with no image in the
    // popup's manager, as the false in the next list shows.
    EXPECT_EQ(iconIds, (std::vector<int>{5, 1, 1, 2}));
    EXPECT_EQ(images, (std::vector<bool>{false, true, true, true}));
    // WM_SETICON does not take ownership of an icon, so the test destroys the two it made, once
    // nothing more is to be drawn from them.
    DestroyIcon(shared);
    DestroyIcon(own);
}

}  // namespace
