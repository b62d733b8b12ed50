/*
 * Follows an MDI frame through opening, activating, maximising, tiling and closing its documents.
 * NotesSet joins the frame to a template, and each opened document brings a child frame and a
 * view. Tests then send messages or run the loop and compare the active child, the titles, the
 * focus and the live counters. Closing destroys the C++ objects as well as the windows, so tests
 * keep window handles for checks made afterwards.
 */
#include "NoteDocuments.h"

#include "platform/comctl/mdi/MdiClient.h"
#include "platform/mfc/window/CDocManager.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CMultiDocTemplate.h"
#include "platform/mfc/window/CView.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;

namespace {

using namespace mfctest;

// The Win32 virtual key code of F6.
constexpr int kF6 = 0x75;

// An MDI frame (600x400 popup) with a multiple-document template of notes.
struct NotesSet {
    uitest::Screen scr{SIZE{800, 600}};
    NoteApp app;
    CMDIFrameWnd* frame = new CMDIFrameWnd;
    CMultiDocTemplate* notes =
        new CMultiDocTemplate(1, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(NoteChild), RUNTIME_CLASS(NoteView));
    // A copy of the handle, because closing the frame deletes the object and frame->m_hWnd could
    // no longer be read.
    HWND frameWnd = nullptr;

    NotesSet() {
        frame->Create(nullptr, "Notes", WS_POPUP | WS_VISIBLE, RECT{0, 0, 600, 400});
        frameWnd = frame->m_hWnd;
        // Set before a document is opened, since child frames find the MDI frame through the main
        // window.
        app.m_pMainWnd = frame;
        notes->m_strDocStrings = "\nNote\nNote\n\n\n\n";
        app.AddDocTemplate(notes);
    }
    ~NotesSet() {
        // Comes before the frame is destroyed, as the documents' child windows live inside it.
        app.CloseAllDocuments(TRUE);
        if (IsWindow(frameWnd))  // a test may have closed it (and its object)
            frame->DestroyWindow();
    }
    NotesSet(const NotesSet&) = delete;
    NotesSet& operator=(const NotesSet&) = delete;

    static NoteView* viewOf(CDocument* document) { return firstView(document); }
    // Climbs from the document's first view to the frame around it. The document must have a view,
    // since the pointer is not checked.
    static CMDIChildWnd* childOf(CDocument* document) {
        return dynamic_cast<CMDIChildWnd*>(viewOf(document)->GetParentFrame());
    }
};

}  // namespace

TEST(CMDIFrameWnd, OpeningDocumentsMakesChildFramesWithViewsUpdatedOnce) {
    NotesSet set;
    ASSERT_NE(set.frame->m_hWndMDIClient, nullptr);
    std::vector<CDocument*> docs;
    for (int i = 0; i < 3; ++i)
        docs.push_back(set.notes->OpenDocumentFile(nullptr));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(docs[i], nullptr);
        // Untitled documents are numbered from 1 while the loop counts from 0, so docs[0] is
        // Note1.
        EXPECT_EQ(std::string(docs[i]->GetTitle()), "Note" + std::to_string(i + 1));
        NoteView* view = NotesSet::viewOf(docs[i]);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetDocument(), docs[i]);
        EXPECT_EQ(view->initialUpdates, 1);
        CMDIChildWnd* child = NotesSet::childOf(docs[i]);
        ASSERT_NE(child, nullptr);
        // A child frame's parent window is the MDI client, not the main frame that surrounds it.
        EXPECT_EQ(GetParent(child->m_hWnd), set.frame->m_hWndMDIClient);
        EXPECT_EQ(child->GetActiveView(), view);
        EXPECT_EQ(windowText(child->m_hWnd), std::string(docs[i]->GetTitle()));
        // Ids count up from AFX_IDM_FIRST_MDICHILD in order of opening, so the third child has the
        // first id plus 2. The window list uses the same ids as commands.
        EXPECT_EQ(GetDlgCtrlID(child->m_hWnd), static_cast<int>(AFX_IDM_FIRST_MDICHILD) + i);
    }
    // Starts as TRUE so that the check below shows the call really wrote to it.
    BOOL maximized = TRUE;
    EXPECT_EQ(set.frame->MDIGetActive(&maximized), NotesSet::childOf(docs[2]));
    EXPECT_FALSE(maximized);
    EXPECT_EQ(set.frame->GetActiveDocument(), docs[2]);
    // The active document's title comes before the frame's own, and the document opened last is
    // the active one.
    EXPECT_EQ(windowText(set.frame->m_hWnd), "Note3 - Notes");
    EXPECT_EQ(GetFocus(), NotesSet::viewOf(docs[2])->m_hWnd);
    EXPECT_EQ(set.app.m_pDocManager->GetDocumentCount(), 3);
}

TEST(CMDIFrameWnd, ControlF6ThroughTheLoopActivatesTheNextChildAndRetitlesTheFrame) {
    NotesSet set;
    CDocument* first = set.notes->OpenDocumentFile(nullptr);
    CDocument* second = set.notes->OpenDocumentFile(nullptr);
    // Opening the two documents activated children as well; those messages must not count below.
    set.scr.log().clear();
    // With two children and the second one active, the next child is the first again.
    set.scr.script().keyDown(VK_CONTROL).key(kF6).keyUp(VK_CONTROL).call([] { PostQuitMessage(0); });
    set.app.Run();
    EXPECT_EQ(set.frame->MDIGetActive(), NotesSet::childOf(first));
    EXPECT_EQ(windowText(set.frame->m_hWnd), "Note1 - Notes");
    // The pair: the child losing activation first, then the one gaining it.
    const auto pairs = set.scr.log().only({WM_MDIACTIVATE}).without({}).entries();
    std::vector<HWND> receivers;
    // Sent to the client, WM_MDIACTIVATE is a request; sent to a child, it is the notice. Only the
    // notices are kept, which leaves two receivers.
    for (const auto& m : pairs)
        if (m.hwnd != set.frame->m_hWndMDIClient)
            receivers.push_back(m.hwnd);
    EXPECT_EQ(receivers, (std::vector<HWND>{NotesSet::childOf(second)->m_hWnd, NotesSet::childOf(first)->m_hWnd}));
    EXPECT_EQ(GetFocus(), NotesSet::viewOf(first)->m_hWnd);
}

TEST(CMDIFrameWnd, ClosingTheLastViewOfAModifiedDocumentAsksOnceAndDestroysIt) {
    NotesSet set;
    CDocument* doc = set.notes->OpenDocumentFile(nullptr);
    ASSERT_EQ(NoteDoc::live, 1);
    doc->SetModifiedFlag();
    // The child frame object goes away with the close, so only its handle can be asked about
    // afterwards.
    HWND child = NotesSet::childOf(doc)->m_hWnd;
    // Answering No drops the changes, so the close goes on without saving.
    set.app.answer = IDNO;
    SendMessage(child, WM_CLOSE, 0, 0);
    // Comparing the whole list also shows that the question came once and not once per window.
    EXPECT_EQ(set.app.prompts, (std::vector<std::string>{"Save changes to Note1?"}));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(NoteDoc::live, 0);
    EXPECT_EQ(NoteView::live, 0);
    EXPECT_EQ(set.frame->MDIGetActive(), nullptr);
    // With no active child the frame shows its own title alone.
    EXPECT_EQ(windowText(set.frame->m_hWnd), "Notes");

    // Cancel keeps everything.
    CDocument* kept = set.notes->OpenDocumentFile(nullptr);
    kept->SetModifiedFlag();
    set.app.answer = IDCANCEL;
    HWND keptChild = NotesSet::childOf(kept)->m_hWnd;
    SendMessage(keptChild, WM_CLOSE, 0, 0);
    // Cancel stops the close before anything is destroyed. The live count was 0 after the first
    // part, so the 1 below is this document.
    EXPECT_TRUE(IsWindow(keptChild));
    EXPECT_EQ(NoteDoc::live, 1);
    // The document is still open when the fixture closes everything, and should then be
    // unmodified.
    kept->SetModifiedFlag(FALSE);
}

TEST(CMDIFrameWnd, AViewClosingItsFrameFromItsOwnHandlerFinishesFirst) {
    NotesSet set;
    CDocument* doc = set.notes->OpenDocumentFile(nullptr);
    NoteView* view = NotesSet::viewOf(doc);
    // Copied beforehand, because view is deleted during the command and cannot be read after it.
    HWND viewWnd = view->m_hWnd;
    // The command reaches the view's own window procedure, whose handler
    // closes the frame, the view and the document.
    SendMessage(viewWnd, WM_COMMAND, ID_CLOSE_FROM_VIEW, 0);
    EXPECT_FALSE(IsWindow(viewWnd));
    EXPECT_EQ(NoteDoc::live, 0);
    EXPECT_EQ(NoteView::live, 0);
}

TEST(CMDIFrameWnd, MaximisedChildKeepsItsStateAcrossActivationAndTheClientFillsTheFrame) {
    NotesSet set;
    CDocument* a = set.notes->OpenDocumentFile(nullptr);
    CDocument* b = set.notes->OpenDocumentFile(nullptr);
    CMDIChildWnd* childA = NotesSet::childOf(a);
    CMDIChildWnd* childB = NotesSet::childOf(b);
    RECT client;
    // Measured before the child is maximised, for comparison with the view.
    GetClientRect(set.frame->m_hWndMDIClient, &client);
    childB->MDIMaximize();
    EXPECT_TRUE(childB->IsMaximized());
    RECT viewRect;
    NotesSet::viewOf(b)->GetClientRect(&viewRect);
    // Both rectangles start at 0,0, so they are equal only if the view has the client's full size,
    // with no caption or border of the child taking room.
    EXPECT_EQ(viewRect, client);
    set.frame->MDIActivate(childA);
    // The maximised state passes to the child being activated, and the one left behind is
    // restored.
    EXPECT_TRUE(childA->IsMaximized());
    EXPECT_FALSE(childB->IsMaximized());
    BOOL maximized = FALSE;
    EXPECT_EQ(set.frame->MDIGetActive(&maximized), childA);
    EXPECT_TRUE(maximized);
    // The window list's command activates a child.
    set.frame->SendMessage(WM_COMMAND, AFX_IDM_FIRST_MDICHILD + 1);
    // The first id plus 1 names the second child, which is b.
    EXPECT_EQ(set.frame->MDIGetActive(), childB);
}

TEST(CMDIFrameWnd, TheWindowMenuListsTheChildrenAndItsCommandsArrangeThem) {
    uitest::Screen scr{SIZE{800, 600}};
    NoteApp app;
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU window = CreatePopupMenu();
    AppendMenu(file, MF_STRING, ID_FILE_NEW, "&New");
    // The framework recognises the Window popup by a window command among its items. The File
    // popup has none, so the children are not listed there.
    AppendMenu(window, MF_STRING, ID_WINDOW_TILE_VERT, "&Tile");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(window), "&Window");
    auto* frame = new CMDIFrameWnd;
    // The menu is handed over at creation, so the Window popup is already there when the MDI
    // client is made.
    ASSERT_TRUE(frame->CreateEx(0, nullptr, "Notes", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, bar));
    app.m_pMainWnd = frame;
    auto* notes = new CMultiDocTemplate(1, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(NoteChild), RUNTIME_CLASS(NoteView));
    notes->m_strDocStrings = "\nNote\nNote\n\n\n\n";
    app.AddDocTemplate(notes);
    CDocument* first = notes->OpenDocumentFile(nullptr);
    notes->OpenDocumentFile(nullptr);
    // The Tile item, a separator and one line for each of the two children.
    ASSERT_EQ(GetMenuItemCount(window), 4);
    char text[32];
    GetMenuString(window, AFX_IDM_FIRST_MDICHILD, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&1 Note1");
    // The check mark belongs to the active child, here the second, which was opened last.
    EXPECT_EQ(GetMenuState(window, AFX_IDM_FIRST_MDICHILD + 1, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);

    frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_VERT);
    RECT client, a;
    GetClientRect(frame->m_hWndMDIClient, &client);
    NotesSet::childOf(first)->GetWindowRect(&a);
    // Tiling two children vertically puts them side by side, so each gets half the client's width
    // and its full height.
    EXPECT_EQ(a.right - a.left, client.right / 2);
    EXPECT_EQ(a.bottom - a.top, client.bottom);
    app.CloseAllDocuments(TRUE);
    frame->DestroyWindow();  // the frame's menu goes with it
}

TEST(CMDIFrameWnd, ClosingTheMainFrameAsksEachModifiedDocumentOnceAndClosesAll) {
    NotesSet set;
    CDocument* a = set.notes->OpenDocumentFile(nullptr);
    set.notes->OpenDocumentFile(nullptr);
    CDocument* c = set.notes->OpenDocumentFile(nullptr);
    a->SetModifiedFlag();
    c->SetModifiedFlag();
    // The frame object is deleted by the close, so its handle is taken first.
    HWND frame = set.frame->m_hWnd;
    set.app.answer = IDNO;
    SendMessage(frame, WM_CLOSE, 0, 0);
    // The second document was never modified, so it closes without a question. The others are
    // asked in the order they were opened.
    EXPECT_EQ(set.app.prompts, (std::vector<std::string>{"Save changes to Note1?", "Save changes to Note3?"}));
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(NoteDoc::live, 0);
    EXPECT_EQ(NoteView::live, 0);
}
