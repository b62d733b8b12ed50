// The tree view: notification orders per action, TVGN_ answers and hit
// tests on one fixture tree, callbacks asked only when needed, label
// editing, and handles that go stale.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/comctl/treeview/TreeViewMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/SystemTables.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace win;

namespace {

// The tree's parent: records notifications and answers the tree's questions.
struct TreeHostRecord {
    // Holds the codes in order of arrival. A test clears it just before the action it measures, so
    // that set-up notifications do not count.
    std::vector<UINT> codes;
    std::vector<UINT> actions;  // NMTREEVIEW::action of selection and expansion notes
    // One TVN_GETDISPINFO can ask for the child count and the text together; it then raises both
    // this and textAsks.
    int childAsks = 0;
    int textAsks = 0;
    // "(none)" means that no TVN_ENDLABELEDIT came; "(null)" means that one came with a null text,
    // as it does after Escape.
    std::string endText = "(none)";
    // Returned for TVN_ENDLABELEDIT: TRUE lets the tree take the typed text, FALSE keeps the old
    // label.
    LRESULT endAnswer = TRUE;
    // The tree the host sends its own messages to. It is the one made last by tree(), so a test
    // with two trees may have to set it again.
    HWND tree = nullptr;
    // The host deletes this item in the middle of the tree's question about it, before filling in
    // the answer.
    HTREEITEM deleteWhenAsked = nullptr;
    std::function<LRESULT(NMTVCUSTOMDRAW&)> customDraw;  // answers NM_CUSTOMDRAW (kept out of codes)
    std::function<LRESULT(NMHDR*)> answer;               // answers any other code first when set
};
// A window procedure is a plain function without an object, so it finds the running test's record
// through this pointer. The fixture sets it on construction and clears it on destruction, which
// allows one live fixture at a time.
TreeHostRecord* treeHost = nullptr;

// Handles WM_NOTIFY in a fixed order: custom draw first, then the recording of the code, then the
// test's own hook, then the standard answers. Everything else goes to DefWindowProc, as do
// notifications that arrive while no fixture is alive.
LRESULT treeHostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_NOTIFY || !treeHost)
        return DefWindowProc(h, m, w, l);
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    // Answered before the recording, since paints come at times a test does not control and would
    // disturb the expected code lists.
    if (hdr->code == NM_CUSTOMDRAW)
        return treeHost->customDraw ? treeHost->customDraw(*reinterpret_cast<NMTVCUSTOMDRAW*>(l)) : 0;
    // Recorded before any hook runs, so a hook that deletes the item or destroys the tree still
    // leaves its code in the list.
    treeHost->codes.push_back(hdr->code);
    // A non-zero result ends the handling here; zero falls through to the switch. A hook can
    // therefore watch notifications and return 0 without changing what the host does.
    if (treeHost->answer)
        if (const LRESULT r = treeHost->answer(hdr))
            return r;
    switch (hdr->code) {
    case TVN_SELCHANGING:
    case TVN_SELCHANGED:
    case TVN_ITEMEXPANDING:
    case TVN_ITEMEXPANDED: treeHost->actions.push_back(reinterpret_cast<NMTREEVIEW*>(l)->action); break;
    case TVN_GETDISPINFO: {
        auto* di = reinterpret_cast<NMTVDISPINFO*>(l);
        // The deletion runs inside the tree's own request. The handler then goes on and fills in
        // the answer, so the tree gets a normal reply for an item that no longer exists.
        if (treeHost->deleteWhenAsked == di->item.hItem)
            SendMessage(treeHost->tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(di->item.hItem));
        if (di->item.mask & TVIF_CHILDREN) {
            ++treeHost->childAsks;
            // Claims children whether or not the item has any, so a lazy item can be expanded
            // before it is filled.
            di->item.cChildren = 1;
        }
        if (di->item.mask & TVIF_TEXT) {
            ++treeHost->textAsks;
            // Writes into the buffer the tree supplies, cut to cchTextMax with its terminator.
            std::snprintf(di->item.pszText, static_cast<std::size_t>(di->item.cchTextMax), "asked");
        }
        break;
    }
    case TVN_BEGINLABELEDIT: {
        // The edit control already exists when this notification arrives, so the parent can still
        // set it up. The limit of 32 is what LabelEditingKeepsTheLimitAndTheAnswer relies on when
        // it types 40 characters.
        HWND edit = reinterpret_cast<HWND>(SendMessage(treeHost->tree, TVM_GETEDITCONTROL, 0, 0));
        SendMessage(edit, EM_LIMITTEXT, 32, 0);
        break;
    }
    case TVN_ENDLABELEDIT: {
        // A null text marks a cancelled edit, so it must be tested before it is made into a
        // string.
        const char* text = reinterpret_cast<NMTVDISPINFO*>(l)->item.pszText;
        treeHost->endText = text ? text : "(null)";
        return treeHost->endAnswer;
    }
    default: break;
    }
    return 0;
}

// Gives each test a host window, a record of what the host heard, and helpers that wrap the tree's
// messages. Input goes through scr: steps are queued on scr.script() and take effect when
// scr.run() is called, so checks belong after the run.
class TreeView : public ctltest::ControlTest {
protected:
    TreeView() {
        WNDCLASS wc;
        // The class stays registered after a test ends, so later fixtures find it here and skip
        // the registration, which would fail a second time.
        if (!GetClassInfo(nullptr, "TreeHost", &wc)) {
            wc.lpfnWndProc = treeHostProc;
            wc.lpszClassName = "TreeHost";
            RegisterClass(&wc);
        }
        // Set before the host window is made, so the procedure has a record from the first message
        // on.
        treeHost = &record;
        hostWindow = make("TreeHost", 0, RECT{0, 0, 400, 300}, 60);
    }
    // Cleared because the record dies with the fixture; a notification sent after this falls
    // through to DefWindowProc.
    ~TreeView() override { treeHost = nullptr; }

    // Makes a visible 300 x 280 tree at the host's origin and makes it the record's current tree.
    // Hit tests elsewhere depend on this size: y = 250 is still inside, y = 290 is below.
    HWND tree(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT) {
        HWND t = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 280, hostWindow,
                                reinterpret_cast<HMENU>(static_cast<std::intptr_t>(70)), nullptr, nullptr);
        // Stored once creation has returned, so a notification sent during the creation would
        // still see the former tree.
        record.tree = t;
        return t;
    }

    // Returns the new item's handle, or null when the tree refuses the insertion. The default of
    // -2 for children stands for "not given", because -1 is I_CHILDRENCALLBACK and 0 and 1 are
    // real counts.
    static HTREEITEM insert(HWND t, HTREEITEM parent, const char* text, HTREEITEM after = TVI_LAST, int children = -2) {
        TVINSERTSTRUCT is;
        is.hParent = parent;
        is.hInsertAfter = after;
        // Without TVIF_CHILDREN the tree works out the button from the children actually inserted,
        // and cChildren is ignored.
        is.item.mask = TVIF_TEXT | (children != -2 ? TVIF_CHILDREN : 0);
        is.item.pszText = const_cast<char*>(text);
        is.item.cChildren = children;
        return reinterpret_cast<HTREEITEM>(SendMessage(t, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
    }

    // 3 roots x 4 children x 4 grandchildren, named "r1", "r1c2", "r1c2g3".
    void fill(HWND t) {
        // Makes 3 + 12 + 48 = 63 items, 21 to each root, and leaves all of them collapsed. Handles
        // of the roots and children are kept; grandchildren are reached by walking the tree.
        for (int r = 0; r < 3; ++r) {
            roots[r] = insert(t, TVI_ROOT, ("r" + std::to_string(r)).c_str());
            for (int c = 0; c < 4; ++c) {
                const std::string name = "r" + std::to_string(r) + "c" + std::to_string(c);
                kids[r][c] = insert(t, roots[r], name.c_str());
                for (int g = 0; g < 4; ++g)
                    insert(t, kids[r][c], (name + "g" + std::to_string(g)).c_str());
            }
        }
    }

    // Codes that need no starting item, such as TVGN_ROOT or TVGN_CARET, are sent with the null
    // default.
    static HTREEITEM next(HWND t, WPARAM code, HTREEITEM item = nullptr) {
        return reinterpret_cast<HTREEITEM>(SendMessage(t, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    // Turns a lookup into text that can be compared: "(null)" for no handle, "(fails)" when the
    // tree rejects the handle, else the label. Text left to the callback is fetched from the host
    // during the call.
    static std::string label(HWND t, HTREEITEM item) {
        if (!item)
            return "(null)";
        char buffer[64] = {};
        TVITEM it;
        it.mask = TVIF_TEXT;
        it.hItem = item;
        it.pszText = buffer;
        it.cchTextMax = sizeof buffer;
        return SendMessage(t, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)) ? buffer : "(fails)";
    }
    // Gives the rectangle of the label alone, in client coordinates, because TRUE is passed. The
    // result of the message is not checked, so callers pass items that have a row.
    static RECT itemRect(HWND t, HTREEITEM item) {
        RECT r{};
        // The message reads the item's handle from the start of the same rectangle it later fills,
        // so the handle is copied in as bytes. A 64-bit handle covers left and top.
        std::memcpy(&r, &item, sizeof item);
        SendMessage(t, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // Takes the button's centre as half an indent left of the label: with a label at 38 and an
    // indent of 19 that is 38 - 9 = 29. This holds only for rows without an image or check box,
    // which would push the label further right.
    static POINT buttonOf(HWND t, HTREEITEM item) {
        const RECT r = itemRect(t, item);
        const int indent = static_cast<int>(SendMessage(t, TVM_GETINDENT, 0, 0));
        return POINT{r.left - indent / 2, (r.top + r.bottom) / 2};
    }
    // Returns the flags and drops the item; a test that needs the item too sends the message
    // itself.
    static UINT hit(HWND t, POINT p) {
        TVHITTESTINFO hi;
        hi.pt = p;
        SendMessage(t, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi));
        return hi.flags;
    }

    TreeHostRecord record;
    HWND hostWindow = nullptr;
    // Filled by fill() and overwritten by its next call, so these handles belong to the tree
    // filled last and go stale when it is destroyed.
    HTREEITEM roots[3] = {};
    HTREEITEM kids[3][4] = {};
};

// The cases share one tree and each starts where the one before ended, so their order matters. The
// button opens r0, Down selects r0c0, Backspace returns to r0, the click selects r0c1, Left goes
// back to r0, and the second Left closes it.
TEST_F(TreeView, NotificationOrdersPerAction) {
    HWND t = tree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    fill(t);
    // Selecting up front gives Down and Backspace a known start, and the first click on the button
    // then finds the selection already on its own root.
    SendMessage(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(roots[0]));
    SetFocus(t);
    struct Case {
        const char* name;
        // A function rather than ready-made steps, so positions are measured when the case begins
        // and not when the table is built.
        std::function<void(uitest::Script&)> steps;
        std::vector<UINT> codes;
        std::vector<UINT> actions;
    };
    const Case cases[] = {
        {"a click on the button",
         [&](uitest::Script& s) { s.click(t, buttonOf(t, roots[0])); },
         {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED},
         {TVE_EXPAND, TVE_EXPAND}},
        {"Down selects by keyboard",
         [&](uitest::Script& s) { s.key(VK_DOWN); },
         {TVN_SELCHANGING, TVN_SELCHANGED},
         {TVC_BYKEYBOARD, TVC_BYKEYBOARD}},
        {"Backspace goes to the parent",
         [&](uitest::Script& s) { s.key(VK_BACK); },
         {TVN_SELCHANGING, TVN_SELCHANGED},
         {TVC_BYKEYBOARD, TVC_BYKEYBOARD}},
        {"a click on a label selects by mouse",
         [&](uitest::Script& s) {
             // r0c1 has a row only because the first case expanded r0; its rectangle is read here,
             // when the case runs.
             s.call([] {}).click(t, POINT{itemRect(t, kids[0][1]).left + 3, itemRect(t, kids[0][1]).top + 2});
         },
         {TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK},
         {TVC_BYMOUSE, TVC_BYMOUSE}},
        {"Left on a collapsed item goes to the parent",
         [&](uitest::Script& s) { s.key(VK_LEFT); },
         {TVN_SELCHANGING, TVN_SELCHANGED},
         {TVC_BYKEYBOARD, TVC_BYKEYBOARD}},
        {"Left again collapses",
         [&](uitest::Script& s) { s.key(VK_LEFT); },
         {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED},
         {TVE_COLLAPSE, TVE_COLLAPSE}},
    };
    for (const Case& c : cases) {
        // Drops what the set-up or the case before left behind, so each comparison covers exactly
        // one action.
        record.codes.clear();
        record.actions.clear();
        c.steps(scr.script());
        scr.run();
        EXPECT_EQ(record.codes, c.codes) << c.name;
        EXPECT_EQ(record.actions, c.actions) << c.name;
    }
    DestroyWindow(t);
}

// Follows one item whose child count is left to the parent: hidden and not asked, drawn and asked,
// filled, then reset and asked again.
TEST_F(TreeView, ChildCountsAreAskedOnlyWhenTheButtonIsDrawnAndResetAsksAgain) {
    HWND t = tree();
    HTREEITEM outer = insert(t, TVI_ROOT, "outer");
    HTREEITEM lazy = insert(t, outer, "lazy", TVI_LAST, I_CHILDRENCALLBACK);
    UpdateWindow(t);
    EXPECT_EQ(record.childAsks, 0) << "a collapsed parent hides the lazy item";
    SendMessage(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(outer));
    UpdateWindow(t);
    // A lower bound, because the number of paints, and so of questions, is not part of the rule.
    EXPECT_GE(record.childAsks, 1) << "its button is drawn now";
    insert(t, lazy, "filled");
    SendMessage(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(lazy));
    EXPECT_EQ(SendMessage(t, TVM_GETCOUNT, 0, 0), 3);

    record.codes.clear();
    // The reset deletes the one child, so the count drops from 3 to 2 and one TVN_DELETEITEM
    // arrives. The exact list also shows that this collapse sends no expanding or expanded
    // notification.
    EXPECT_TRUE(SendMessage(t, TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, reinterpret_cast<LPARAM>(lazy)));
    EXPECT_EQ(SendMessage(t, TVM_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(record.codes, (std::vector<UINT>{TVN_DELETEITEM}));
    record.codes.clear();
    record.childAsks = 0;
    // No paint is forced since the reset, so the single question comes from the expansion itself.
    // It must come before TVN_ITEMEXPANDING, and the host's answer of 1 lets the expansion succeed
    // although the item is empty again.
    EXPECT_TRUE(SendMessage(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(lazy)));
    EXPECT_EQ(record.childAsks, 1);
    EXPECT_EQ(record.codes, (std::vector<UINT>{TVN_GETDISPINFO, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    DestroyWindow(t);
}

// Checks navigation and hit tests on the same layout, with one root open and an open child hidden
// under a closed root.
TEST_F(TreeView, NextItemAnswersAndHitTestsOnTheFixtureTree) {
    HWND t = tree();
    fill(t);
    SendMessage(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(roots[0]));
    SendMessage(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(kids[1][0]));  // inside a collapsed root
    struct Case {
        WPARAM code;
        HTREEITEM from;
        const char* answer;
    };
    // The rows are r0, r0c0 to r0c3, r1 and r2. The "visible" codes step through these rows, so
    // r0c3 leads to r1, and r1c0 has no visible neighbour because its own root is closed, although
    // it is expanded itself. Nothing has been selected, so the caret is null.
    const Case cases[] = {
        {TVGN_ROOT, nullptr, "r0"},
        {TVGN_CHILD, roots[1], "r1c0"},
        {TVGN_NEXT, roots[0], "r1"},
        {TVGN_PREVIOUS, roots[0], "(null)"},
        {TVGN_PARENT, kids[2][3], "r2"},
        {TVGN_PARENT, roots[2], "(null)"},
        {TVGN_NEXTVISIBLE, roots[0], "r0c0"},
        {TVGN_NEXTVISIBLE, kids[0][3], "r1"},
        {TVGN_NEXTVISIBLE, roots[1], "r2"},
        {TVGN_PREVIOUSVISIBLE, roots[1], "r0c3"},
        {TVGN_NEXTVISIBLE, kids[1][0], "(null)"},
        {TVGN_LASTVISIBLE, nullptr, "r2"},
        {TVGN_FIRSTVISIBLE, nullptr, "r0"},
        {TVGN_CARET, nullptr, "(null)"},
    };
    // label() turns a null handle into "(null)", so an expected miss is compared like any other
    // answer and shows up readably in a failure.
    for (const Case& c : cases)
        EXPECT_EQ(label(t, next(t, c.code, c.from)), c.answer) << c.code << " from " << label(t, c.from);

    const RECT child = itemRect(t, kids[0][1]);
    struct Hit {
        const char* name;
        POINT p;
        UINT flags;
    };
    // Flags are compared for equality, so a point must report its one zone and nothing more. The
    // point (10, 250) is below the seven rows but inside the client area, hence TVHT_NOWHERE and
    // not TVHT_BELOW.
    const Hit hits[] = {
        {"right of a label", POINT{child.right + 5, child.top + 2}, TVHT_ONITEMRIGHT},
        {"left of a label under the indent", POINT{2, child.top + 2}, TVHT_ONITEMINDENT},
        {"on the label", POINT{child.left + 2, child.top + 2}, TVHT_ONITEMLABEL},
        {"on a button", buttonOf(t, roots[1]), TVHT_ONITEMBUTTON},
        {"below the rows", POINT{10, 250}, TVHT_NOWHERE},
        {"below the tree", POINT{10, 290}, TVHT_BELOW},
        {"above the tree", POINT{10, -3}, TVHT_ABOVE},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(hit(t, h.p), h.flags) << h.name;
    DestroyWindow(t);
}

// Runs the three ways an edit can end. The parent hears the typed text for Enter and null for
// Escape, and the label changes only when Enter meets an answer of TRUE.
TEST_F(TreeView, LabelEditingKeepsTheLimitAndTheAnswer) {
    struct Case {
        const char* name;
        int endKey;
        LRESULT answer;
        std::string endText;
        std::string label;
    };
    // The host limits the edit to 32 characters when editing begins, so 8 of these 40 are dropped.
    // The expected text has no "r0" in front, since typing replaces the old label, which starts
    // out selected.
    const std::string typed(40, 'x');
    const Case cases[] = {
        {"Enter, kept", VK_RETURN, TRUE, std::string(32, 'x'), std::string(32, 'x')},
        {"Enter, refused", VK_RETURN, FALSE, std::string(32, 'x'), "r0"},
        {"Escape", VK_ESCAPE, TRUE, "(null)", "r0"},
    };
    for (const Case& c : cases) {
        HWND t = tree(TVS_HASBUTTONS | TVS_EDITLABELS);
        fill(t);
        record.endAnswer = c.answer;
        // Reset for each case, so a missing TVN_ENDLABELEDIT cannot pass with the text of the case
        // before.
        record.endText = "(none)";
        HWND edit = reinterpret_cast<HWND>(SendMessage(t, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(roots[0])));
        // Stops the test here, since the remaining checks would have no edit control to work on.
        ASSERT_NE(edit, nullptr) << c.name;
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(t, TVM_GETEDITCONTROL, 0, 0)), edit);
        scr.script().chars(typed).key(c.endKey);
        scr.run();
        EXPECT_EQ(record.endText, c.endText) << c.name;
        EXPECT_EQ(label(t, roots[0]), c.label) << c.name;
        // The edit control goes when editing ends, whichever way it ended.
        EXPECT_FALSE(IsWindow(edit)) << c.name;
        DestroyWindow(t);
    }
}

// A click on the selected item's label starts its edit once the double-
// click time passes; a second click within it makes a double click that
// opens the item and starts no edit.
TEST_F(TreeView, ASlowSecondClickRenamesAndADoubleClickDoesNot) {
    const UINT doubleClick = GetDoubleClickTime();
    // The gap is the wait after the click on the already selected label. Another click follows it
    // only when edits is false. With a double-click time of 500 the gaps are 501 and 125.
    const struct {
        const char* what;
        DWORD gap;  // before the second click
        bool edits;
    } cases[] = {{"slow second click", doubleClick + 1, true}, {"double click", doubleClick / 4, false}};
    for (const auto& c : cases) {
        HWND t = tree(TVS_HASBUTTONS | TVS_EDITLABELS);
        fill(t);
        const RECT r = itemRect(t, roots[1]);
        // The middle of the label, so that the clicks miss the button.
        const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // The first click selects; the second, on the selected label, may
        // rename.
        scr.script().click(t, at).advance(doubleClick + 1).click(t, at);
        scr.run();
        // The rename has to wait, because at this moment the tree cannot tell a single click from
        // the first half of a double click.
        EXPECT_EQ(SendMessage(t, TVM_GETEDITCONTROL, 0, 0), 0) << c.what << ": not at once";
        // From here on only the follow-up is counted, so the double-click check below ignores the
        // two earlier clicks.
        record.codes.clear();
        scr.script().advance(c.gap);
        if (!c.edits)
            scr.script().click(t, at);
        // Waits out a full double-click time again. In the double-click case this is what proves
        // that the pending rename was dropped and not merely late.
        scr.script().advance(doubleClick + 1);
        scr.run();
        const bool edited = SendMessage(t, TVM_GETEDITCONTROL, 0, 0) != 0;
        EXPECT_EQ(edited, c.edits) << c.what;
        const bool doubled = std::count(record.codes.begin(), record.codes.end(), static_cast<UINT>(NM_DBLCLK)) == 1;
        EXPECT_EQ(doubled, !c.edits) << c.what;
        // In the slow case the edit is still open here, so the tree also has to end it while it is
        // being destroyed.
        DestroyWindow(t);
    }
}

// The end of the edit must be told while its item still exists, so TVN_ENDLABELEDIT comes before
// the two deletions, one each for a and b.
TEST_F(TreeView, ATreeDestroyedWhileEditingEndsTheEditFirst) {
    HWND t = tree(TVS_EDITLABELS);
    HTREEITEM a = insert(t, TVI_ROOT, "a");
    insert(t, a, "b");
    ASSERT_NE(SendMessage(t, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(a)), 0);
    // Drops the TVN_BEGINLABELEDIT that opening the edit has just recorded.
    record.codes.clear();
    DestroyWindow(t);
    EXPECT_EQ(record.codes, (std::vector<UINT>{TVN_ENDLABELEDIT, TVN_DELETEITEM, TVN_DELETEITEM}));
}

// Sends handles the tree does not own through each kind of message. Every one has to fail and
// leave the tree as it was.
TEST_F(TreeView, StaleAndForeignHandlesFail) {
    HWND t = tree();
    HWND other = tree();
    HTREEITEM gone = insert(t, TVI_ROOT, "gone");
    HTREEITEM kept = insert(t, TVI_ROOT, "kept");
    HTREEITEM foreign = insert(other, TVI_ROOT, "foreign");
    ASSERT_TRUE(SendMessage(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(gone)));
    // Three kinds of bad handle: one deleted from this tree, one alive in another tree, and a
    // number that was never given out as a handle.
    for (HTREEITEM bad : {gone, foreign, reinterpret_cast<HTREEITEM>(std::intptr_t{12345})}) {
        EXPECT_EQ(label(t, bad), "(fails)");
        EXPECT_FALSE(SendMessage(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(bad)));
        EXPECT_FALSE(SendMessage(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(bad)));
        EXPECT_FALSE(SendMessage(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(bad)));
        EXPECT_EQ(next(t, TVGN_NEXT, bad), nullptr);
        EXPECT_EQ(insert(t, bad, "child"), nullptr);
    }
    EXPECT_EQ(label(t, kept), "kept");
    // Still 1, so none of the refused insertions added an item and none of the refused deletions
    // took one.
    EXPECT_EQ(SendMessage(t, TVM_GETCOUNT, 0, 0), 1);

    // An item deleted while its text is asked reads as empty.
    TVINSERTSTRUCT is;
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT;
    // Leaves the text to the parent, so that reading the label sends TVN_GETDISPINFO.
    is.item.pszText = LPSTR_TEXTCALLBACK;
    auto asked = reinterpret_cast<HTREEITEM>(SendMessage(t, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
    record.deleteWhenAsked = asked;
    // tree() made the other tree last and left it in the record; without this line the host would
    // send the deletion to the wrong window.
    record.tree = t;
    // The read asks the host, the host deletes the item inside that question, and TVM_GETITEM
    // returns FALSE, which label() reports as "(fails)".
    EXPECT_EQ(label(t, asked), "(fails)");
    EXPECT_EQ(SendMessage(t, TVM_GETCOUNT, 0, 0), 1);
    // Paints after the deletion, so that drawing also has to cope with the item being gone.
    UpdateWindow(t);
    DestroyWindow(other);
    DestroyWindow(t);
}

// Checks the order of insertion first, then uses the same tree for the keypad and typing keys.
TEST_F(TreeView, SortedInsertionAndKeysThatExpand) {
    HWND t = tree();
    for (const char* s : {"pear", "Apple", "fig", "kiwi"})
        insert(t, TVI_ROOT, s, TVI_SORT);
    // TVI_FIRST goes to the front whatever the text, so "zeta" leads although it would sort last.
    HTREEITEM first = insert(t, TVI_ROOT, "zeta", TVI_FIRST);
    std::vector<std::string> order;
    for (HTREEITEM i = next(t, TVGN_ROOT); i; i = next(t, TVGN_NEXT, i))
        order.push_back(label(t, i));
    EXPECT_EQ(order, (std::vector<std::string>{"zeta", "Apple", "fig", "kiwi", "pear"}));
    HTREEITEM a = insert(t, first, "a");
    // The inner call runs first and its result is the parent of "c", giving the chain zeta, a, b,
    // c.
    insert(t, insert(t, a, "b"), "c");
    SendMessage(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
    SetFocus(t);
    scr.script().key(0x6A);  // "*" expands the subtree
    scr.run();
    // The opened subtree lies above the other roots, so the last row is still "pear".
    EXPECT_EQ(label(t, next(t, TVGN_LASTVISIBLE)), "pear");
    // Two rows below a is c, which shows that "*" opened every level and not just the first.
    EXPECT_EQ(label(t, next(t, TVGN_NEXTVISIBLE, next(t, TVGN_NEXTVISIBLE, a))), "c");
    scr.script().key(0x6D).chars("ki");  // "-" collapses; typing finds "kiwi"
    scr.run();
    // With the chain closed again, the row after "zeta" is the next root.
    EXPECT_EQ(label(t, next(t, TVGN_NEXTVISIBLE, first)), "Apple");
    EXPECT_EQ(label(t, next(t, TVGN_CARET)), "kiwi");
    DestroyWindow(t);
}

// --- Rows, images, check boxes, custom draw, drags, tips ---

// A list of `count` solid images of 16 x 16, image i in colours[i].
HIMAGELIST solidImages(const std::vector<COLORREF>& colours) {
    const int count = static_cast<int>(colours.size());
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(16 * 16 * count));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16 * count; ++x) {
            // Each block of 16 columns is one image: with two images, x = 20 and y = 1 is element
            // 1 * 32 + 20 = 52 and takes colours[1].
            const COLORREF c = colours[static_cast<std::size_t>(x / 16)];
            // A COLORREF has red in its lowest byte, while a 32-bit bitmap pixel has blue there,
            // so the two are swapped. RGB(200, 0, 0) is 0x0000C8 and becomes 0xFFC80000; the top
            // byte makes the pixel opaque.
            bits[static_cast<std::size_t>(y * 16 * count + x)] =
                0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
    HIMAGELIST l = ImageList_Create(16, 16, ILC_COLOR32, count, 1);
    HBITMAP strip = CreateBitmap(16 * count, 16, 1, 32, bits.data());
    // The list copies the pixels and takes the number of images from the strip's width, so the
    // bitmap can be deleted straight away.
    ImageList_Add(l, strip, nullptr);
    DeleteObject(strip);
    return l;
}

// The same swap without the top byte, for comparison with masked screen pixels: RGB(250, 10, 20)
// becomes 0xFA0A14.
std::uint32_t pixelOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// How many pixels of the rectangle (client coordinates) have the colour.
int countColour(HWND h, RECT r, COLORREF c) {
    const PixelBuffer p = uitest::Screen::snapshot(h);
    int n = 0;
    // Right and bottom are not included, as usual for a RECT. Only exact matches count, so blended
    // shades at the edges of letters are left out.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += (p.pixel(x, y) & 0xFFFFFF) == pixelOf(c);
    return n;
}

// Reads the state image number, which sits in bits 12 to 15 of the state: 0x2000 gives 2. For
// check boxes the tests expect 1 for an empty box and 2 for a checked one.
UINT stateIndex(HWND t, HTREEITEM item) {
    TVITEM it;
    it.mask = TVIF_STATE;
    it.hItem = item;
    it.stateMask = TVIS_STATEIMAGEMASK;
    SendMessage(t, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    return STATEIMAGEMASKTOINDEX(it.state);
}

// After each step the rows are worked out independently by a plain walk, then compared with the
// visible-item codes in both directions, the row rectangles, hit tests and the scroll range.
TEST_F(TreeView, RowsFollowEveryExpansionCollapseInsertionAndDeletion) {
    HWND t = tree();
    fill(t);
    const int h = static_cast<int>(SendMessage(t, TVM_GETITEMHEIGHT, 0, 0));
    // Set by the step that inserts it and used by the later step that deletes it, so those two
    // must keep their order.
    HTREEITEM grand = nullptr;
    struct Step {
        const char* name;
        std::function<void()> action;
    };
    auto expand = [&](HTREEITEM i, WPARAM code) { SendMessage(t, TVM_EXPAND, code, reinterpret_cast<LPARAM>(i)); };
    // Each step builds on the one before. By the plain walk the row counts are 7, 11, 3, 3, 11,
    // 12, 12, 11, 20, 15, 14, 6 and 6. The jump from 11 to 20 is r1's four children plus the five
    // under r1c2, one of which was inserted while hidden.
    const Step steps[] = {
        {"a root expands", [&] { expand(roots[0], TVE_EXPAND); }},
        {"a child expands", [&] { expand(kids[0][1], TVE_EXPAND); }},
        {"the root collapses over an expanded child", [&] { expand(roots[0], TVE_COLLAPSE); }},
        {"a hidden child expands", [&] { expand(kids[1][2], TVE_EXPAND); }},
        {"the root shows its expanded child again", [&] { expand(roots[0], TVE_EXPAND); }},
        {"an item goes first under a shown parent", [&] { grand = insert(t, kids[0][1], "first", TVI_FIRST); }},
        {"an item goes under a hidden parent", [&] { insert(t, kids[1][2], "hidden", TVI_FIRST); }},
        {"a shown sibling goes", [&] { SendMessage(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(kids[0][2])); }},
        {"the second root shows its expanded child", [&] { expand(roots[1], TVE_EXPAND); }},
        {"an expanded child is reset", [&] { expand(kids[1][2], TVE_COLLAPSE | TVE_COLLAPSERESET); }},
        {"a shown grandchild goes", [&] { SendMessage(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(grand)); }},
        {"an expanded root goes", [&] { SendMessage(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(roots[0])); }},
        {"toggling twice changes nothing",
         [&] {
             expand(roots[2], TVE_TOGGLE);
             expand(roots[2], TVE_TOGGLE);
         }},
    };
    for (const Step& step : steps) {
        step.action();
        // The rows as a plain walk of children and expansion states says.
        std::vector<HTREEITEM> expected;
        // Goes down only into expanded items, so an expanded child below a closed parent is not
        // reached. It is a std::function because it has to call itself.
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM first) {
            for (HTREEITEM i = first; i; i = next(t, TVGN_NEXT, i)) {
                expected.push_back(i);
                TVITEM it;
                it.mask = TVIF_STATE;
                it.hItem = i;
                it.stateMask = TVIS_EXPANDED;
                SendMessage(t, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
                if (it.state & TVIS_EXPANDED)
                    walk(next(t, TVGN_CHILD, i));
            }
        };
        walk(next(t, TVGN_ROOT));
        // TVGN_FIRSTVISIBLE gives the top row on screen, so without scrolling up the forward list
        // could start in the middle. The row positions below rely on this as well.
        SendMessage(t, WM_VSCROLL, SB_TOP, 0);
        std::vector<HTREEITEM> forward, backward;
        for (HTREEITEM i = next(t, TVGN_FIRSTVISIBLE); i; i = next(t, TVGN_NEXTVISIBLE, i))
            forward.push_back(i);
        // Put in at the front, so that the upward walk ends in the same top-down order as the
        // expected list.
        for (HTREEITEM i = next(t, TVGN_LASTVISIBLE); i; i = next(t, TVGN_PREVIOUSVISIBLE, i))
            backward.insert(backward.begin(), i);
        EXPECT_EQ(forward, expected) << step.name;
        EXPECT_EQ(backward, expected) << step.name;
        const int page = static_cast<int>(SendMessage(t, TVM_GETVISIBLECOUNT, 0, 0));
        // Checks just the rows that fit on the page.
        for (int row = 0; row < static_cast<int>(expected.size()) && row < page; ++row) {
            EXPECT_EQ(itemRect(t, expected[static_cast<std::size_t>(row)]).top, row * h) << step.name << " row " << row;
            TVHITTESTINFO hi;
            // One pixel inside the label's corner, so the point belongs to this row and not to the
            // one above.
            hi.pt = POINT{itemRect(t, expected[static_cast<std::size_t>(row)]).left + 1, row * h + 1};
            SendMessage(t, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi));
            EXPECT_EQ(hi.hItem, expected[static_cast<std::size_t>(row)]) << step.name << " row " << row;
        }
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE;
        // A bar is needed when the last row's index reaches the page size: 20 rows on a page of 17
        // give nMax 19 >= 17, while 17 rows give 16 and no bar.
        const bool bar = GetScrollInfo(t, SB_VERT, &si) && si.nMax >= static_cast<int>(si.nPage);
        EXPECT_EQ(bar, static_cast<int>(expected.size()) > page) << step.name;
        if (bar)
            EXPECT_EQ(si.nMax, static_cast<int>(expected.size()) - 1) << step.name;
    }
    DestroyWindow(t);
}

// The parent can stop a change at two points: by handling NM_CLICK, after which no change is
// attempted, or by answering TRUE to TVN_ITEMCHANGING, after which no TVN_ITEMCHANGED follows.
TEST_F(TreeView, CheckBoxesTurnByClickAndSpaceUnlessTheParentRefuses) {
    struct Case {
        const char* name;
        UINT refuse;  // a code the parent answers TRUE to, or 0
        bool bySpace;
        std::vector<UINT> codes;
        UINT index;  // the state image afterwards
    };
    const Case cases[] = {
        {"a click on the box", 0, false, {NM_CLICK, TVN_ITEMCHANGING, TVN_ITEMCHANGED}, 2},
        {"Space", 0, true, {TVN_ITEMCHANGING, TVN_ITEMCHANGED}, 2},
        {"a click the parent handles", NM_CLICK, false, {NM_CLICK}, 1},
        {"a change the parent refuses", TVN_ITEMCHANGING, false, {NM_CLICK, TVN_ITEMCHANGING}, 1},
    };
    for (const Case& c : cases) {
        HWND t = tree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
        fill(t);
        EXPECT_EQ(stateIndex(t, roots[1]), 1u) << "new items show an empty box";
        // Selected beforehand because Space acts on the selected item, and so that selection
        // notifications stay out of the measured codes.
        SendMessage(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(roots[1]));
        SetFocus(t);
        scr.run();
        record.codes.clear();
        std::vector<UINT> newStates;
        record.answer = [&](NMHDR* hdr) -> LRESULT {
            // Collects the new box state as told to the parent, to be compared with the state read
            // back from the item.
            if (hdr->code == TVN_ITEMCHANGED)
                newStates.push_back(STATEIMAGEMASKTOINDEX(reinterpret_cast<NMTVITEMCHANGE*>(hdr)->uStateNew));
            return hdr->code == c.refuse ? TRUE : 0;
        };
        const RECT label = itemRect(t, roots[1]);
        // Eight pixels left of the label lands on the check box; the hit test below confirms it
        // before any input is sent.
        const POINT box{label.left - 8, (label.top + label.bottom) / 2};
        UINT flags = hit(t, box);
        EXPECT_EQ(flags, TVHT_ONITEMSTATEICON) << c.name;
        if (c.bySpace)
            scr.script().key(VK_SPACE);
        else
            scr.script().click(t, box);
        scr.run();
        // The hook refers to variables of this pass, so it must be gone before the next pass
        // creates and fills a new tree.
        record.answer = nullptr;
        EXPECT_EQ(record.codes, c.codes) << c.name;
        EXPECT_EQ(stateIndex(t, roots[1]), c.index) << c.name;
        if (c.index == 2)
            EXPECT_EQ(newStates, (std::vector<UINT>{2})) << c.name;
        DestroyWindow(t);
    }
}

// The answer to the first stage decides whether items are told at all, and the answer for an item
// decides whether its end is told or its drawing skipped.
TEST_F(TreeView, CustomDrawStagesFollowTheParentsAnswers) {
    const COLORREF red = RGB(250, 10, 20);
    struct Case {
        const char* name;
        LRESULT prepaint;
        LRESULT itemAnswer;
        bool recolour;
        std::vector<DWORD> stages;  // CDDS_* of the first rows, in order
        bool labelsDrawn;
    };
    const DWORD PRE = CDDS_PREPAINT, POST = CDDS_POSTPAINT, IPRE = CDDS_ITEMPREPAINT, IPOST = CDDS_ITEMPOSTPAINT;
    // All roots stay closed, so a full paint has three rows and the item stages appear three
    // times. Items and the closing stage are asked for separately, which is why POST appears in
    // just one case.
    const Case cases[] = {
        {"nothing asked", CDRF_DODEFAULT, 0, false, {PRE}, true},
        {"items and the end",
         CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT,
         CDRF_DODEFAULT,
         false,
         {PRE, IPRE, IPRE, IPRE, POST},
         true},
        {"items drawn after",
         CDRF_NOTIFYITEMDRAW,
         CDRF_NOTIFYPOSTPAINT,
         false,
         {PRE, IPRE, IPOST, IPRE, IPOST, IPRE, IPOST},
         true},
        {"items the parent draws", CDRF_NOTIFYITEMDRAW, CDRF_SKIPDEFAULT, false, {PRE, IPRE, IPRE, IPRE}, false},
        {"the parent draws all", CDRF_SKIPDEFAULT, 0, false, {PRE}, false},
        {"a new text colour", CDRF_NOTIFYITEMDRAW, CDRF_DODEFAULT, true, {PRE, IPRE, IPRE, IPRE}, true},
    };
    for (const Case& c : cases) {
        HWND t = tree(TVS_HASBUTTONS | TVS_LINESATROOT);
        fill(t);
        std::vector<DWORD> stages;
        std::vector<HTREEITEM> items;
        std::vector<int> levels;
        // Logs each stage and answers from the case. The colour is changed before an item is
        // drawn, when the tree can still use it.
        record.customDraw = [&](NMTVCUSTOMDRAW& cd) -> LRESULT {
            stages.push_back(cd.nmcd.dwDrawStage);
            if (cd.nmcd.dwDrawStage == CDDS_PREPAINT)
                return c.prepaint;
            if (cd.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
                items.push_back(reinterpret_cast<HTREEITEM>(cd.nmcd.dwItemSpec));
                levels.push_back(cd.iLevel);
                if (c.recolour)
                    cd.clrText = red;
                return c.itemAnswer;
            }
            return 0;
        };
        // Makes the whole tree repaint at once, inside the next call, so the list holds the stages
        // of one complete paint.
        InvalidateRect(t, nullptr, TRUE);
        UpdateWindow(t);
        record.customDraw = nullptr;
        EXPECT_EQ(stages, c.stages) << c.name;
        if (c.prepaint & CDRF_NOTIFYITEMDRAW) {
            EXPECT_EQ(items, (std::vector<HTREEITEM>{roots[0], roots[1], roots[2]})) << c.name;
            EXPECT_EQ(levels, (std::vector<int>{0, 0, 0})) << c.name;
        }
        const RECT label = itemRect(t, roots[1]);
        // Counts the label's pixels in either colour, so one check serves both the normal and the
        // recoloured cases. Zero means that the tree drew no text.
        const int ink = countColour(t, label, GetSysColor(COLOR_WINDOWTEXT)) + countColour(t, label, red);
        EXPECT_EQ(ink > 0, c.labelsDrawn) << c.name;
        if (c.recolour) {
            EXPECT_GT(countColour(t, label, red), 0) << c.name;
            // The new colour must replace the default one, not just appear beside it.
            EXPECT_EQ(countColour(t, label, GetSysColor(COLOR_WINDOWTEXT)), 0) << c.name;
        }
        DestroyWindow(t);
    }
}

// Presses, moves sideways and releases. Far enough on an item, this is a drag and no click; a
// short move stays a click, and so does a far move that began on no item.
TEST_F(TreeView, APressThatMovesStartsADragWithThePressPoint) {
    struct Case {
        const char* name;
        DWORD style;
        int button;
        int distance;
        std::vector<UINT> codes;
        bool belowRows = false;  // the press is on no item
    };
    // One pixel more than the system's drag width, so the move passes the threshold whatever the
    // setting: a width of 4 gives 5.
    const int far = GetSystemMetrics(SM_CXDRAG) + 1;
    const Case cases[] = {
        {"left, far", 0, 0, far, {TVN_BEGINDRAG}},
        {"right, far", 0, 1, far, {TVN_BEGINRDRAG}},
        {"left, near", 0, 0, 1, {NM_CLICK}},
        {"right, near", 0, 1, 1, {NM_RCLICK}},
        {"dragging turned off", TVS_DISABLEDRAGDROP, 0, far, {}},
        {"left, far, on no item", 0, 0, far, {NM_CLICK}, true},
    };
    for (const Case& c : cases) {
        HWND t = tree(TVS_HASBUTTONS | TVS_LINESATROOT | c.style);
        fill(t);
        // The item is already selected, so the press causes no selection notifications that would
        // mix with the expected codes.
        SendMessage(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(roots[1]));
        const RECT label = itemRect(t, roots[1]);
        const POINT press = c.belowRows ? POINT{30, 250} : POINT{label.left + 3, label.top + 3};
        HTREEITEM dragged = nullptr;
        POINT at{};
        record.answer = [&](NMHDR* hdr) -> LRESULT {
            if (hdr->code == TVN_BEGINDRAG || hdr->code == TVN_BEGINRDRAG) {
                // Read during the call, since the structure belongs to the tree and lasts no
                // longer than the notification.
                dragged = reinterpret_cast<NMTREEVIEW*>(hdr)->itemNew.hItem;
                at = reinterpret_cast<NMTREEVIEW*>(hdr)->ptDrag;
            }
            return 0;
        };
        scr.run();
        record.codes.clear();
        scr.script().move(t, press).down(c.button).move(t, POINT{press.x + c.distance, press.y}).up(c.button);
        scr.run();
        record.answer = nullptr;
        // Questions for item data depend on painting and are not part of the mouse sequence, so
        // they are taken out before the comparison.
        record.codes.erase(std::remove(record.codes.begin(), record.codes.end(), TVN_GETDISPINFO), record.codes.end());
        EXPECT_EQ(record.codes, c.codes) << c.name;
        if (!c.codes.empty() && (c.codes[0] == TVN_BEGINDRAG || c.codes[0] == TVN_BEGINRDRAG)) {
            EXPECT_EQ(dragged, roots[1]) << c.name;
            // The drag must report where the button went down, not where the pointer was when the
            // threshold was passed.
            EXPECT_EQ(at.x, press.x) << c.name;
            EXPECT_EQ(at.y, press.y) << c.name;
        }
        // Whatever the outcome, the tree must have let go of the mouse after the release.
        EXPECT_NE(GetCapture(), t) << c.name;
        DestroyWindow(t);
    }
}

// Measures a label without images first, then checks how far each image moves it, which zones hit
// tests report and which image is drawn.
TEST_F(TreeView, ImagesPlaceTheLabelAndAnswerHitTests) {
    HWND t = tree(TVS_HASBUTTONS | TVS_LINESATROOT);
    HIMAGELIST images = solidImages({RGB(200, 0, 0), RGB(0, 0, 200)});
    HIMAGELIST states = solidImages({RGB(0, 0, 0), RGB(0, 150, 0)});
    fill(t);
    const RECT bare = itemRect(t, roots[0]);
    EXPECT_EQ(SendMessage(t, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images)), 0);
    EXPECT_EQ(SendMessage(t, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states)), 0);
    EXPECT_EQ(SendMessage(t, TVM_GETIMAGELIST, TVSIL_NORMAL, 0), reinterpret_cast<LPARAM>(images));
    TVITEM it;
    it.mask = TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = roots[0];
    // State image 1 is the second picture in its list, the green one, because index 0 means no
    // state image.
    it.state = INDEXTOSTATEIMAGEMASK(1);
    it.stateMask = TVIS_STATEIMAGEMASK;
    // The normal image is left to the parent while the selected image is fixed at 1, so the two
    // can be told apart by whether a question is asked.
    it.iImage = I_IMAGECALLBACK;
    it.iSelectedImage = 1;
    ASSERT_TRUE(SendMessage(t, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it)));
    const RECT withBoth = itemRect(t, roots[0]);
    const RECT withIcon = itemRect(t, roots[1]);
    // From the bare label's left edge the row holds the state image at 0 to 16, the image at 16 to
    // 32, a gap of 2, and the label at 34. An item without a state image has its label at 18.
    EXPECT_EQ(withIcon.left, bare.left + 18) << "an image and its gap";
    EXPECT_EQ(withBoth.left, bare.left + 16 + 18) << "a state image before it";
    const int y = (withBoth.top + withBoth.bottom) / 2;
    struct Hit {
        const char* name;
        int x;
        UINT flags;
    };
    const Hit hits[] = {
        {"the state image", bare.left + 2, TVHT_ONITEMSTATEICON},
        {"the image", bare.left + 20, TVHT_ONITEMICON},
        {"the label", withBoth.left + 1, TVHT_ONITEMLABEL},
        {"right of the label", withBoth.right + 2, TVHT_ONITEMRIGHT},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(hit(t, POINT{h.x, y}), h.flags) << h.name;

    // The image left to the parent is asked when drawn; the selected item
    // draws its selected image.
    int imageAsks = 0;
    record.answer = [&](NMHDR* hdr) -> LRESULT {
        // The cast is done for any code, but the item is read only after the code has been checked
        // to be TVN_GETDISPINFO.
        auto* di = reinterpret_cast<NMTVDISPINFO*>(hdr);
        if (hdr->code == TVN_GETDISPINFO && (di->item.mask & TVIF_IMAGE)) {
            ++imageAsks;
            di->item.iImage = 0;
        }
        return 0;
    };
    InvalidateRect(t, nullptr, TRUE);
    UpdateWindow(t);
    EXPECT_GE(imageAsks, 1);
    const RECT icon{bare.left + 16, withBoth.top, bare.left + 32, withBoth.bottom};
    EXPECT_GT(countColour(t, icon, RGB(200, 0, 0)), 100);
    EXPECT_GT(countColour(t, RECT{bare.left, withBoth.top, bare.left + 16, withBoth.bottom}, RGB(0, 150, 0)), 100);
    // Selecting makes the tree repaint the row with image 1, the blue one, which is stored in the
    // item and needs no question.
    SendMessage(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(roots[0]));
    imageAsks = 0;
    UpdateWindow(t);
    EXPECT_EQ(imageAsks, 0) << "the selected image is the item's own";
    EXPECT_GT(countColour(t, icon, RGB(0, 0, 200)), 50);
    record.answer = nullptr;

    // The drag image holds the image and the label in one picture.
    auto list =
        reinterpret_cast<HIMAGELIST>(SendMessage(t, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(roots[1])));
    ASSERT_NE(list, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    EXPECT_EQ(cx, 18 + (withIcon.right - withIcon.left));
    EXPECT_EQ(cy, withIcon.bottom - withIcon.top);
    ImageList_Destroy(list);
    HTREEITEM gone = insert(t, TVI_ROOT, "gone");
    SendMessage(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(gone));
    // A deleted item gives no picture but 0, so a caller has to check the result.
    EXPECT_EQ(SendMessage(t, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(gone)), 0);
    DestroyWindow(t);
    // The test made these lists and frees them itself, after the tree that was using them is gone.
    ImageList_Destroy(images);
    ImageList_Destroy(states);
}

// Moves the pointer onto a label, checks the tip's delay and text and the hot state, then moves
// off and checks that both end.
TEST_F(TreeView, HotTrackingAndItemTipsFollowThePointer) {
    HWND t = tree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_TRACKSELECT | TVS_INFOTIP);
    fill(t);
    HWND tips = reinterpret_cast<HWND>(SendMessage(t, TVM_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tips, nullptr);
    std::vector<HTREEITEM> hot;
    record.customDraw = [&](NMTVCUSTOMDRAW& cd) -> LRESULT {
        if (cd.nmcd.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        if (cd.nmcd.uItemState & CDIS_HOT)
            hot.push_back(reinterpret_cast<HTREEITEM>(cd.nmcd.dwItemSpec));
        return 0;
    };
    std::string asked;
    record.answer = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code == TVN_GETINFOTIP) {
            auto* tip = reinterpret_cast<NMTVGETINFOTIP*>(hdr);
            // The buffer arrives holding the item's label. It is copied first because the new text
            // is written into the same buffer that it quotes.
            asked = tip->pszText;
            std::snprintf(tip->pszText, static_cast<std::size_t>(tip->cchTextMax), "about %s", asked.c_str());
        }
        return 0;
    };
    const RECT label = itemRect(t, roots[2]);
    std::vector<bool> shown;
    auto look = [&] { shown.push_back(IsWindowVisible(tips) != FALSE); };
    // Looks at once, after 499 and after 500 milliseconds, which pins the delay to exactly 500.
    scr.script().move(t, POINT{label.left + 2, label.top + 2}).call(look).advance(499).call(look).advance(1).call(look);
    scr.run();
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(asked, "r2");
    char text[80] = {};
    TOOLINFO ti;
    ti.cbSize = TTTOOLINFO_V2_SIZE;
    ASSERT_TRUE(SendMessage(tips, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    // Set after TTM_GETCURRENTTOOL, which fills in the structure; TTM_GETTEXT then writes to this
    // buffer, with its size passed in wParam.
    ti.lpszText = text;
    SendMessage(tips, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
    EXPECT_STREQ(text, "about r2");
    UpdateWindow(t);
    ASSERT_FALSE(hot.empty());
    EXPECT_EQ(hot.back(), roots[2]);
    // Forgets the earlier hot paints, so that any entry found later comes from after the pointer
    // left the rows.
    hot.clear();
    scr.script().move(t, POINT{250, 250}).call(look);  // below the rows: no item, no tip, nothing hot
    scr.run();
    UpdateWindow(t);
    EXPECT_FALSE(shown.back());
    EXPECT_TRUE(hot.empty());
    record.customDraw = nullptr;
    record.answer = nullptr;
    DestroyWindow(t);
    EXPECT_FALSE(IsWindow(tips)) << "the tree's own tooltip goes with it";
}

// Uses a tree 120 pixels wide so that the label cannot fit, then scrolls by a line, to the end and
// back to the start.
TEST_F(TreeView, AWideLabelScrollsSideways) {
    HWND t = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 0, 120,
                            200, hostWindow, nullptr, nullptr, nullptr);
    HTREEITEM wide = insert(t, TVI_ROOT, "a label far wider than the narrow tree shows");
    UpdateWindow(t);
    const RECT before = itemRect(t, wide);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    ASSERT_TRUE(GetScrollInfo(t, SB_HORZ, &si));
    // nMax is the last position included in the range, so the content's width is nMax + 1.
    EXPECT_GE(si.nMax + 1, before.right) << "the range reaches the label's end";
    SendMessage(t, WM_HSCROLL, SB_LINERIGHT, 0);
    const int indent = static_cast<int>(SendMessage(t, TVM_GETINDENT, 0, 0));
    // One step to the right moves the content left by exactly one indent.
    EXPECT_EQ(itemRect(t, wide).left, before.left - indent);
    SendMessage(t, WM_HSCROLL, SB_RIGHT, 0);
    RECT client{};
    GetClientRect(t, &client);
    EXPECT_LE(itemRect(t, wide).right, client.right + 1) << "the end comes into view";
    SendMessage(t, WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(itemRect(t, wide).left, before.left);
    DestroyWindow(t);
}

// The parent deletes r1 while the tree is still busy with it. The tree must finish the paint or
// the click without the item and keep the remaining ones in order.
TEST_F(TreeView, AnItemDeletedInsideItsOwnNotificationIsNotUsedAfterwards) {
    struct Case {
        const char* name;
        UINT code;   // the notification during which the parent deletes the item
        bool click;  // a click on the check box, else a paint
    };
    const Case cases[] = {
        {"while it is drawn", NM_CUSTOMDRAW, false},
        {"while its click is told", NM_CLICK, true},
        {"while its check box changes", TVN_ITEMCHANGING, true},
    };
    for (const Case& c : cases) {
        HWND t = tree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
        fill(t);
        scr.run();
        HTREEITEM victim = roots[1];
        auto drop = [&] {
            // Deletes once; later notifications find null and do nothing. The test also covers a
            // draw stage whose dwItemSpec is 0, which would match a victim already set to null.
            if (victim)
                SendMessage(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(victim));
            victim = nullptr;
        };
        record.customDraw = [&](NMTVCUSTOMDRAW& cd) -> LRESULT {
            if (cd.nmcd.dwDrawStage == CDDS_PREPAINT)
                return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
            if (c.code == NM_CUSTOMDRAW && reinterpret_cast<HTREEITEM>(cd.nmcd.dwItemSpec) == victim)
                drop();
            return 0;
        };
        record.answer = [&](NMHDR* hdr) -> LRESULT {
            if (hdr->code == c.code)
                drop();
            return 0;
        };
        const RECT box = itemRect(t, roots[1]);
        if (c.click) {
            scr.script().click(t, POINT{box.left - 8, (box.top + box.bottom) / 2});
            scr.run();
        } else {
            InvalidateRect(t, nullptr, TRUE);
            UpdateWindow(t);
        }
        record.customDraw = nullptr;
        record.answer = nullptr;
        // The handle is cleared only by drop(), so null proves that the expected notification
        // really came.
        EXPECT_EQ(victim, nullptr) << c.name << ": the notification came";
        // Of 63 items, r1 takes itself, 4 children and 16 grandchildren with it, 21 in all, which
        // leaves 42.
        EXPECT_EQ(SendMessage(t, TVM_GETCOUNT, 0, 0), 2 * 21) << c.name;
        EXPECT_EQ(label(t, next(t, TVGN_NEXT, roots[0])), "r2") << c.name;
        DestroyWindow(t);
    }
}

// Goes one step further than the deletion of an item: the whole window disappears inside its own
// notification, and the tree must touch nothing of itself after that.
TEST_F(TreeView, ATreeDestroyedInsideItsNotificationStopsThere) {
    struct Case {
        const char* name;
        // For TVN_BEGINDRAG the click flag just means that the mouse drives the case; the steps
        // are picked by the code further down.
        UINT code;
        bool click;
    };
    const Case cases[] = {
        {"while an item is drawn", NM_CUSTOMDRAW, false},
        {"while a click is told", NM_CLICK, true},
        {"while a drag starts", TVN_BEGINDRAG, true},
        {"while a check box changes", TVN_ITEMCHANGING, true},
    };
    for (const Case& c : cases) {
        HWND t = tree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
        fill(t);
        scr.run();
        bool destroyed = false;
        auto destroy = [&] {
            // Further notifications with the same code may follow, so the flag keeps the window
            // from being destroyed twice.
            if (!destroyed)
                DestroyWindow(t);
            destroyed = true;
        };
        record.customDraw = [&](NMTVCUSTOMDRAW& cd) -> LRESULT {
            if (cd.nmcd.dwDrawStage == CDDS_PREPAINT)
                return CDRF_NOTIFYITEMDRAW;
            if (c.code == NM_CUSTOMDRAW)
                destroy();
            return 0;
        };
        record.answer = [&](NMHDR* hdr) -> LRESULT {
            if (hdr->code == c.code)
                destroy();
            return 0;
        };
        // Measured before the input starts, because the tree may be gone by the time the later
        // steps run.
        const RECT label = itemRect(t, roots[1]);
        const int y = (label.top + label.bottom) / 2;
        if (c.code == TVN_BEGINDRAG)
            scr.script().move(t, POINT{label.left + 2, y}).down().move(t, POINT{label.left + 40, y + 20}).up();
        else if (c.click)
            scr.script().click(t, POINT{label.left - 8, y});
        else
            InvalidateRect(t, nullptr, TRUE);
        scr.run();
        // The run above may already have painted, and so destroyed, the tree; a paint is forced
        // only if it is still there.
        if (!c.click && IsWindow(t))
            UpdateWindow(t);
        record.customDraw = nullptr;
        record.answer = nullptr;
        // Checked separately from the window, so a case whose notification never came fails with
        // its own message.
        EXPECT_TRUE(destroyed) << c.name;
        EXPECT_FALSE(IsWindow(t)) << c.name;
    }
}

}  // namespace
