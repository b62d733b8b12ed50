/*
 * Checks which document template the command bars take as active and how controls follow it.
 * SheetFrame builds an MDI frame with one template; a case opens a sheet, a bare child or nothing
 * and asks the bars for the id. The answer is the resource id of the active child, the main
 * frame's id when no child is active, and 0 when the site is no MDI frame. The later cases give
 * controls lists of template ids, lay the bar out and run an idle update before they read
 * visibility.
 */
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CMultiDocTemplate.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/hooks/MouseManager.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;

namespace {

class SheetDoc : public CDocument {
    DECLARE_DYNCREATE(SheetDoc)
};
IMPLEMENT_DYNCREATE(SheetDoc, CDocument)

class SheetView : public CView {
    DECLARE_DYNCREATE(SheetView)
};
IMPLEMENT_DYNCREATE(SheetView, CView)

class SheetChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(SheetChild)
};
IMPLEMENT_DYNCREATE(SheetChild, CMDIChildWnd)

constexpr UINT kFrameMenu = 128;
constexpr UINT kSheets = 130;
constexpr UINT kBareChild = 140;

// An MDI frame (loaded from resource id 128) with a template of sheets
// (130) and command bars sited on it.
struct SheetFrame {
    // Declared first, so it is destroyed last, after the bars and the application.
    uitest::Screen screen{SIZE{800, 600}};
    CWinApp app{"Sheets"};
    CMDIFrameWnd* frame = new CMDIFrameWnd;
    CMultiDocTemplate* sheets =
        new CMultiDocTemplate(kSheets, RUNTIME_CLASS(SheetDoc), RUNTIME_CLASS(SheetChild), RUNTIME_CLASS(SheetView));
    CSTKCommandBars bars;
    HWND frameWnd = nullptr;

    SheetFrame() {
        frame->Create(nullptr, "Sheets", WS_POPUP | WS_VISIBLE, RECT{0, 0, 600, 400});
        // LoadFrame would store the resource id here; Create does not, so it is set by hand. It is
        // the 128 the bars answer while no child is active.
        frame->m_nIDHelp = kFrameMenu;
        // An MFC frame deletes itself with its window, so the destructor tests this saved handle
        // before it touches the frame pointer.
        frameWnd = frame->m_hWnd;
        app.m_pMainWnd = frame;
        // Line feeds part the fields: an empty window title, Sheet as document name and as File
        // New name, the rest empty.
        sheets->m_strDocStrings = "\nSheet\nSheet\n\n\n\n";
        // The application owns the template from here on, so nothing in this struct deletes it.
        app.AddDocTemplate(sheets);
        bars.SetSite(frame);
    }
    ~SheetFrame() {
        // Tracking ends first and the documents close while their frame still exists; only then
        // does the frame go.
        CSTKMouseManager::Instance().SendTrackLostAll();
        app.CloseAllDocuments(TRUE);
        if (IsWindow(frameWnd))
            frame->DestroyWindow();
    }
    SheetFrame(const SheetFrame&) = delete;
    SheetFrame& operator=(const SheetFrame&) = delete;

    // A child frame without a document, loaded from its own resource id.
    void openBareChild() {
        auto* child = new CMDIChildWnd;
        // A failed assertion returns from this helper only, and the case runs on to its own check.
        ASSERT_TRUE(child->LoadFrame(kBareChild, WS_CHILD | WS_OVERLAPPEDWINDOW | WS_VISIBLE, frame));
        frame->MDIActivate(child);
    }
};

enum class Active { None, Sheet, Bare };

}  // namespace

TEST(CommandBarsActiveDocTemplate, TheActiveChildNamesTheTemplate) {
    struct Case {
        Active active;
        UINT id;
    };
    const Case cases[] = {{Active::None, kFrameMenu}, {Active::Sheet, kSheets}, {Active::Bare, kBareChild}};
    for (const Case& c : cases) {
        SheetFrame f;
        if (c.active == Active::Sheet) {
            // A null path makes a new, empty document with its child frame and view.
            ASSERT_NE(f.sheets->OpenDocumentFile(nullptr), nullptr);
        }
        if (c.active == Active::Bare)
            f.openBareChild();
        EXPECT_EQ(f.bars.GetActiveDocTemplate(), c.id) << static_cast<int>(c.active);
    }
}

TEST(CommandBarsActiveDocTemplate, ASiteThatIsNoMdiFrameHasNoTemplate) {
    uitest::Screen screen;
    bartest::Site site;
    site.make(RECT{0, 0, 300, 200});
    CSTKCommandBars bars;
    // Without a site the answer is 0 too, not an error.
    EXPECT_EQ(bars.GetActiveDocTemplate(), 0u);
    bars.SetSite(&site);
    EXPECT_EQ(bars.GetActiveDocTemplate(), 0u);
    site.DestroyWindow();
}

TEST(CommandBarDocTemplates, ControlsShowOnlyWithTheirTemplates) {
    struct Case {
        Active active;
        bool assignedShown;
        bool excludedShown;
    };
    // With no sheet open the active id is 128, which is in neither list: the assigned control
    // hides and the excluded one shows. An open sheet makes it 130, which is in both, and the two
    // swap.
    const Case cases[] = {{Active::None, false, true}, {Active::Sheet, true, false}};
    for (const Case& c : cases) {
        SheetFrame f;
        if (c.active == Active::Sheet) {
            ASSERT_NE(f.sheets->OpenDocumentFile(nullptr), nullptr);
        }
        auto* bar = static_cast<CSTKToolBar*>(f.bars.AddToolBar());
        bar->SetPosition(stkBarTop);
        ASSERT_TRUE(bar->CreateBar(f.frame, RECT{0, 0, 600, 30}));
        CSTKControl* assigned = bar->GetControls()->Add(stkControlButton, 100);
        CSTKControl* excluded = bar->GetControls()->Add(stkControlButton, 101);
        CSTKControl* plain = bar->GetControls()->Add(stkControlButton, 102);
        assigned->GetDocTemplatesAssigned()[kSheets] = 1;
        excluded->GetDocTemplatesExcluded()[kSheets] = 1;
        plain->SetHideFlag(stkHideDocTemplate, TRUE);
        bar->CalcLayout(32767, stkLayoutHorzDock | stkLayoutCommit);
        bar->OnIdleUpdateCmdUI();
        EXPECT_EQ(assigned->IsVisible() != 0, c.assignedShown) << static_cast<int>(c.active);
        EXPECT_EQ(excluded->IsVisible() != 0, c.excludedShown) << static_cast<int>(c.active);
        // A control without lists keeps what the program set.
        EXPECT_FALSE(plain->IsVisible());
    }
}

// The active id is 0 here, and the update must skip the lists. Were 0 looked up like a real id,
// the assigned control would hide, as it does for 128 above.
TEST(CommandBarDocTemplates, NothingChangesWhileNoTemplateIsActive) {
    uitest::Screen screen;
    bartest::Site site;
    site.make(RECT{0, 0, 600, 400});
    CSTKCommandBars bars;
    bars.SetSite(&site);
    auto* bar = static_cast<CSTKToolBar*>(bars.AddToolBar());
    bar->SetPosition(stkBarTop);
    ASSERT_TRUE(bar->CreateBar(&site, RECT{0, 0, 600, 30}));
    CSTKControl* assigned = bar->GetControls()->Add(stkControlButton, 100);
    assigned->GetDocTemplatesAssigned()[kSheets] = 1;
    bar->CalcLayout(32767, stkLayoutHorzDock | stkLayoutCommit);
    bar->OnIdleUpdateCmdUI();
    EXPECT_TRUE(assigned->IsVisible());
    site.DestroyWindow();
}
