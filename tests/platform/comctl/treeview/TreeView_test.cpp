// The tree view: notification orders per action, TVGN_ answers and hit
// tests on one fixture tree, callbacks asked only when needed, label
// editing, and handles that go stale.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/comctl/treeview/TreeViewMessages.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace win;

namespace {

// The tree's parent: records notifications and answers the tree's questions.
struct TreeHostRecord {
    std::vector<UINT> codes;
    std::vector<UINT> actions;  // NMTREEVIEW::action of selection and expansion notes
    int childAsks = 0;
    int textAsks = 0;
    std::string endText = "(none)";
    LRESULT endAnswer = TRUE;
    HWND tree = nullptr;
    HTREEITEM deleteWhenAsked = nullptr;
    std::function<LRESULT(NMTVCUSTOMDRAW&)> customDraw;  // answers NM_CUSTOMDRAW (kept out of codes)
    std::function<LRESULT(NMHDR*)> answer;              // answers any other code first when set
};
TreeHostRecord* treeHost = nullptr;

LRESULT treeHostProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m != WM_NOTIFY || !treeHost)
        return DefWindowProc(h, m, w, l);
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    if (hdr->code == NM_CUSTOMDRAW)
        return treeHost->customDraw ? treeHost->customDraw(*reinterpret_cast<NMTVCUSTOMDRAW*>(l)) : 0;
    treeHost->codes.push_back(hdr->code);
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
        if (treeHost->deleteWhenAsked == di->item.hItem)
            SendMessage(treeHost->tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(di->item.hItem));
        if (di->item.mask & TVIF_CHILDREN) {
            ++treeHost->childAsks;
            di->item.cChildren = 1;
        }
        if (di->item.mask & TVIF_TEXT) {
            ++treeHost->textAsks;
            std::snprintf(di->item.pszText, static_cast<std::size_t>(di->item.cchTextMax), "asked");
        }
        break;
    }
    case TVN_BEGINLABELEDIT: {
        HWND edit = reinterpret_cast<HWND>(SendMessage(treeHost->tree, TVM_GETEDITCONTROL, 0, 0));
        SendMessage(edit, EM_LIMITTEXT, 32, 0);
        break;
    }
    case TVN_ENDLABELEDIT: {
        const char* text = reinterpret_cast<NMTVDISPINFO*>(l)->item.pszText;
        treeHost->endText = text ? text : "(null)";
        return treeHost->endAnswer;
    }
    default: break;
    }
    return 0;
}

class TreeView : public ctltest::ControlTest {
protected:
    TreeView()
    {
        WNDCLASS wc;
        if (!GetClassInfo(nullptr, "TreeHost", &wc)) {
            wc.lpfnWndProc = treeHostProc;
            wc.lpszClassName = "TreeHost";
            RegisterClass(&wc);
        }
        treeHost = &record;
        hostWindow = make("TreeHost", 0, RECT{0, 0, 400, 300}, 60);
    }
    ~TreeView() override { treeHost = nullptr; }

    HWND tree(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT)
    {
        HWND t = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 280, hostWindow,
                                reinterpret_cast<HMENU>(static_cast<std::intptr_t>(70)), nullptr, nullptr);
        record.tree = t;
        return t;
    }

    static HTREEITEM insert(HWND t, HTREEITEM parent, const char* text, HTREEITEM after = TVI_LAST,
                            int children = -2)
    {
        TVINSERTSTRUCT is;
        is.hParent = parent;
        is.hInsertAfter = after;
        is.item.mask = TVIF_TEXT | (children != -2 ? TVIF_CHILDREN : 0);
        is.item.pszText = const_cast<char*>(text);
        is.item.cChildren = children;
        return reinterpret_cast<HTREEITEM>(SendMessage(t, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
    }

    // 3 roots x 4 children x 4 grandchildren, named "r1", "r1c2", "r1c2g3".
    void fill(HWND t)
    {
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

    static HTREEITEM next(HWND t, WPARAM code, HTREEITEM item = nullptr)
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(t, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    static std::string label(HWND t, HTREEITEM item)
    {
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
    static RECT itemRect(HWND t, HTREEITEM item)
    {
        RECT r{};
        std::memcpy(&r, &item, sizeof item);
        SendMessage(t, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    static POINT buttonOf(HWND t, HTREEITEM item)
    {
        const RECT r = itemRect(t, item);
        const int indent = static_cast<int>(SendMessage(t, TVM_GETINDENT, 0, 0));
        return POINT{r.left - indent / 2, (r.top + r.bottom) / 2};
    }
    static UINT hit(HWND t, POINT p)
    {
        TVHITTESTINFO hi;
        hi.pt = p;
        SendMessage(t, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi));
        return hi.flags;
    }

    TreeHostRecord record;
    HWND hostWindow = nullptr;
    HTREEITEM roots[3] = {};
    HTREEITEM kids[3][4] = {};
};

TEST_F(TreeView, NotificationOrdersPerAction)
{
    HWND t = tree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    fill(t);
    SendMessage(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(roots[0]));
    SetFocus(t);
    struct Case {
        const char* name;
        std::function<void(uitest::Script&)> steps;
        std::vector<UINT> codes;
        std::vector<UINT> actions;
    };
    const Case cases[] = {
        {"a click on the button", [&](uitest::Script& s) { s.click(t, buttonOf(t, roots[0])); },
         {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}, {TVE_EXPAND, TVE_EXPAND}},
        {"Down selects by keyboard", [&](uitest::Script& s) { s.key(VK_DOWN); },
         {TVN_SELCHANGING, TVN_SELCHANGED}, {TVC_BYKEYBOARD, TVC_BYKEYBOARD}},
        {"Backspace goes to the parent", [&](uitest::Script& s) { s.key(VK_BACK); },
         {TVN_SELCHANGING, TVN_SELCHANGED}, {TVC_BYKEYBOARD, TVC_BYKEYBOARD}},
        {"a click on a label selects by mouse",
         [&](uitest::Script& s) {
             s.call([] {}).click(t, POINT{itemRect(t, kids[0][1]).left + 3, itemRect(t, kids[0][1]).top + 2});
         },
         {TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK}, {TVC_BYMOUSE, TVC_BYMOUSE}},
        {"Left on a collapsed item goes to the parent", [&](uitest::Script& s) { s.key(VK_LEFT); },
         {TVN_SELCHANGING, TVN_SELCHANGED}, {TVC_BYKEYBOARD, TVC_BYKEYBOARD}},
        {"Left again collapses", [&](uitest::Script& s) { s.key(VK_LEFT); },
         {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}, {TVE_COLLAPSE, TVE_COLLAPSE}},
    };
    for (const Case& c : cases) {
        record.codes.clear();
        record.actions.clear();
        c.steps(scr.script());
        scr.run();
        EXPECT_EQ(record.codes, c.codes) << c.name;
        EXPECT_EQ(record.actions, c.actions) << c.name;
    }
    DestroyWindow(t);
}

TEST_F(TreeView, ChildCountsAreAskedOnlyWhenTheButtonIsDrawnAndResetAsksAgain)
{
    HWND t = tree();
    HTREEITEM outer = insert(t, TVI_ROOT, "outer");
    HTREEITEM lazy = insert(t, outer, "lazy", TVI_LAST, I_CHILDRENCALLBACK);
    UpdateWindow(t);
    EXPECT_EQ(record.childAsks, 0) << "a collapsed parent hides the lazy item";
    SendMessage(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(outer));
    UpdateWindow(t);
    EXPECT_GE(record.childAsks, 1) << "its button is drawn now";
    insert(t, lazy, "filled");
    SendMessage(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(lazy));
    EXPECT_EQ(SendMessage(t, TVM_GETCOUNT, 0, 0), 3);

    record.codes.clear();
    EXPECT_TRUE(SendMessage(t, TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, reinterpret_cast<LPARAM>(lazy)));
    EXPECT_EQ(SendMessage(t, TVM_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(record.codes, (std::vector<UINT>{TVN_DELETEITEM}));
    record.codes.clear();
    record.childAsks = 0;
    EXPECT_TRUE(SendMessage(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(lazy)));
    EXPECT_EQ(record.childAsks, 1);
    EXPECT_EQ(record.codes, (std::vector<UINT>{TVN_GETDISPINFO, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    DestroyWindow(t);
}

TEST_F(TreeView, NextItemAnswersAndHitTestsOnTheFixtureTree)
{
    HWND t = tree();
    fill(t);
    SendMessage(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(roots[0]));
    SendMessage(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(kids[1][0]));  // inside a collapsed root
    struct Case {
        WPARAM code;
        HTREEITEM from;
        const char* answer;
    };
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
    for (const Case& c : cases)
        EXPECT_EQ(label(t, next(t, c.code, c.from)), c.answer) << c.code << " from " << label(t, c.from);

    const RECT child = itemRect(t, kids[0][1]);
    const RECT root = itemRect(t, roots[1]);
    struct Hit {
        const char* name;
        POINT p;
        UINT flags;
    };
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

TEST_F(TreeView, LabelEditingKeepsTheLimitAndTheAnswer)
{
    struct Case {
        const char* name;
        int endKey;
        LRESULT answer;
        std::string endText;
        std::string label;
    };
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
        record.endText = "(none)";
        HWND edit = reinterpret_cast<HWND>(SendMessage(t, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(roots[0])));
        ASSERT_NE(edit, nullptr) << c.name;
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(t, TVM_GETEDITCONTROL, 0, 0)), edit);
        scr.script().chars(typed).key(c.endKey);
        scr.run();
        EXPECT_EQ(record.endText, c.endText) << c.name;
        EXPECT_EQ(label(t, roots[0]), c.label) << c.name;
        EXPECT_FALSE(IsWindow(edit)) << c.name;
        DestroyWindow(t);
    }
}

TEST_F(TreeView, ATreeDestroyedWhileEditingEndsTheEditFirst)
{
    HWND t = tree(TVS_EDITLABELS);
    HTREEITEM a = insert(t, TVI_ROOT, "a");
    insert(t, a, "b");
    ASSERT_NE(SendMessage(t, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(a)), 0);
    record.codes.clear();
    DestroyWindow(t);
    EXPECT_EQ(record.codes, (std::vector<UINT>{TVN_ENDLABELEDIT, TVN_DELETEITEM, TVN_DELETEITEM}));
}

TEST_F(TreeView, StaleAndForeignHandlesFail)
{
    HWND t = tree();
    HWND other = tree();
    HTREEITEM gone = insert(t, TVI_ROOT, "gone");
    HTREEITEM kept = insert(t, TVI_ROOT, "kept");
    HTREEITEM foreign = insert(other, TVI_ROOT, "foreign");
    ASSERT_TRUE(SendMessage(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(gone)));
    for (HTREEITEM bad : {gone, foreign, reinterpret_cast<HTREEITEM>(std::intptr_t{12345})}) {
        EXPECT_EQ(label(t, bad), "(fails)");
        EXPECT_FALSE(SendMessage(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(bad)));
        EXPECT_FALSE(SendMessage(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(bad)));
        EXPECT_FALSE(SendMessage(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(bad)));
        EXPECT_EQ(next(t, TVGN_NEXT, bad), nullptr);
        EXPECT_EQ(insert(t, bad, "child"), nullptr);
    }
    EXPECT_EQ(label(t, kept), "kept");
    EXPECT_EQ(SendMessage(t, TVM_GETCOUNT, 0, 0), 1);

    // An item deleted while its text is asked reads as empty.
    TVINSERTSTRUCT is;
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT;
    is.item.pszText = LPSTR_TEXTCALLBACK;
    auto asked = reinterpret_cast<HTREEITEM>(SendMessage(t, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
    record.deleteWhenAsked = asked;
    record.tree = t;
    EXPECT_EQ(label(t, asked), "(fails)");
    EXPECT_EQ(SendMessage(t, TVM_GETCOUNT, 0, 0), 1);
    UpdateWindow(t);
    DestroyWindow(other);
    DestroyWindow(t);
}

TEST_F(TreeView, SortedInsertionAndKeysThatExpand)
{
    HWND t = tree();
    for (const char* s : {"pear", "Apple", "fig", "kiwi"})
        insert(t, TVI_ROOT, s, TVI_SORT);
    HTREEITEM first = insert(t, TVI_ROOT, "zeta", TVI_FIRST);
    std::vector<std::string> order;
    for (HTREEITEM i = next(t, TVGN_ROOT); i; i = next(t, TVGN_NEXT, i))
        order.push_back(label(t, i));
    EXPECT_EQ(order, (std::vector<std::string>{"zeta", "Apple", "fig", "kiwi", "pear"}));
    HTREEITEM a = insert(t, first, "a");
    insert(t, insert(t, a, "b"), "c");
    SendMessage(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
    SetFocus(t);
    scr.script().key(0x6A);  // "*" expands the subtree
    scr.run();
    EXPECT_EQ(label(t, next(t, TVGN_LASTVISIBLE)), "pear");
    EXPECT_EQ(label(t, next(t, TVGN_NEXTVISIBLE, next(t, TVGN_NEXTVISIBLE, a))), "c");
    scr.script().key(0x6D).chars("ki");  // "-" collapses; typing finds "kiwi"
    scr.run();
    EXPECT_EQ(label(t, next(t, TVGN_NEXTVISIBLE, first)), "Apple");
    EXPECT_EQ(label(t, next(t, TVGN_CARET)), "kiwi");
    DestroyWindow(t);
}

}  // namespace
