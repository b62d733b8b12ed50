/*
 * Drives a tree, a combo box and two tooltips with scripted input and reports what they tell their
 * parent window. The window procedure writes each notification of interest into a record reached
 * through a global pointer, and the scene reads that record after each run of the script. The
 * steps build on one another: the first root must be expanded before its child can be checked and
 * dragged, and the drag notification creates the image that the drag overlay test then uses. The
 * snapshot is taken at the end, before the windows and image lists are destroyed.
 */
#include "TreeScene.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/combobox/ComboBoxMessages.h"
#include "platform/comctl/imagedrag/ImageListDrag.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/comctl/treeview/TreeViewMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/uitest/Screen.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"

#include <cstdint>
#include <string>
#include <vector>
#include <cstring>

namespace VNT::Probe {

namespace {

using namespace win;

constexpr int kTreeId = 10;
// WM_COMMAND is matched against this id, which keeps the two buttons' commands out of the combo's
// list.
constexpr int kComboId = 11;

// What the window hears from its controls.
struct Heard {
    std::vector<std::string> tree;
    std::vector<std::string> combo;
    // Counts how often the tree asked whether an item has children.
    int childAsks = 0;
    // Tick count of the first tip shown; 0 means none so far.
    DWORD tipShownAt = 0;
    // The root whose children are inserted only when it is expanded.
    HTREEITEM lazy = nullptr;
    // Set once the tree exists, so notifications sent while it is being created still see null
    // here.
    HWND treeWindow = nullptr;
    std::vector<std::string> check;  // the check box's notes and its state image after
    std::string dragged;             // the label of the item TVN_BEGINDRAG named
    HIMAGELIST dragImage = nullptr;  // made for it by TVM_CREATEDRAGIMAGE
};
// Points at a local of runTreeScene and is null outside it; the window procedure then falls back
// to default handling.
Heard* g_heard = nullptr;

// Returns null for other codes, such as focus changes, which are left out of the list.
const char* comboName(WORD code) {
    switch (code) {
    case CBN_DROPDOWN: return "CBN_DROPDOWN";
    case CBN_SELCHANGE: return "CBN_SELCHANGE";
    case CBN_SELENDOK: return "CBN_SELENDOK";
    case CBN_SELENDCANCEL: return "CBN_SELENDCANCEL";
    case CBN_CLOSEUP: return "CBN_CLOSEUP";
    default: return nullptr;
    }
}

// The default of -2 means "no child count given", as -1 (I_CHILDRENCALLBACK), 0 and 1 are all real
// values. Only a given count sets TVIF_CHILDREN. Image 0 is used normally and image 1 while the
// item is selected.
HTREEITEM insert(HWND tree, HTREEITEM parent, const std::string& text, int children = -2) {
    TVINSERTSTRUCT is;
    is.hParent = parent;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | (children != -2 ? TVIF_CHILDREN : 0);
    is.item.pszText = const_cast<char*>(text.c_str());
    is.item.iImage = 0;
    is.item.iSelectedImage = 1;
    is.item.cChildren = children;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
}

// Adds four children with four grandchildren each, 20 items in all, named by their path, such as
// r0c1g3.
void fillChildren(HWND tree, HTREEITEM parent, const std::string& name) {
    for (int c = 0; c < 4; ++c) {
        const std::string child = name + "c" + std::to_string(c);
        HTREEITEM item = insert(tree, parent, child);
        for (int g = 0; g < 4; ++g)
            insert(tree, item, child + "g" + std::to_string(g));
    }
}

// Records messages for the scene and also answers those where the tree waits for a reply.
LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!g_heard)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (message == WM_COMMAND && LOWORD(wParam) == kComboId) {
        if (const char* name = comboName(HIWORD(wParam)))
            g_heard->combo.push_back(name);
        return 0;
    }
    if (message != WM_NOTIFY)
        return DefWindowProc(hwnd, message, wParam, lParam);
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    switch (hdr->code) {
    case TVN_ITEMEXPANDING: {
        g_heard->tree.push_back("ITEMEXPANDING");
        auto* nm = reinterpret_cast<NMTREEVIEW*>(lParam);
        // Fills the lazy root the first time it opens. The check for an existing child keeps a
        // second expansion from adding the items twice; returning FALSE lets the expansion go on.
        if (nm->itemNew.hItem == g_heard->lazy && nm->action == TVE_EXPAND &&
            !SendMessage(g_heard->treeWindow, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(g_heard->lazy)))
            fillChildren(g_heard->treeWindow, g_heard->lazy, "r2");
        return FALSE;
    }
    case TVN_ITEMEXPANDED: g_heard->tree.push_back("ITEMEXPANDED"); return 0;
    // FALSE allows the state change; TRUE would block it and no ITEMCHANGED would follow.
    case TVN_ITEMCHANGING: g_heard->check.push_back("ITEMCHANGING"); return FALSE;
    case TVN_ITEMCHANGED: {
        g_heard->check.push_back("ITEMCHANGED");
        // The state image index sits in bits 12 to 15 of the state, so 0x2000 gives 2, the ticked
        // box.
        g_heard->check.push_back(
            std::to_string(STATEIMAGEMASKTOINDEX(reinterpret_cast<NMTVITEMCHANGE*>(lParam)->uStateNew)));
        return 0;
    }
    case TVN_BEGINDRAG: {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(lParam);
        char text[64] = {};
        TVITEM item;
        item.mask = TVIF_TEXT;
        item.hItem = nm->itemNew.hItem;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessage(g_heard->treeWindow, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        g_heard->dragged = text;
        // Made at most once per scene. runTreeScene destroys it after the drag.
        if (!g_heard->dragImage)
            g_heard->dragImage = reinterpret_cast<HIMAGELIST>(
                SendMessage(g_heard->treeWindow, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(nm->itemNew.hItem)));
        return 0;
    }
    case TVN_GETDISPINFO: {
        auto* di = reinterpret_cast<NMTVDISPINFO*>(lParam);
        // Answering 1 gives the item an expand button although it has no children yet.
        if (di->item.mask & TVIF_CHILDREN) {
            ++g_heard->childAsks;
            di->item.cChildren = 1;
        }
        return 0;
    }
    // A cancelled edit arrives with null text and is refused; any other text is accepted, and the
    // tree then stores it as the label.
    case TVN_ENDLABELEDIT: return reinterpret_cast<NMTVDISPINFO*>(lParam)->item.pszText != nullptr;
    case TTN_SHOW:
        // Keeps the first time only, so the balloon shown later does not overwrite the standard
        // tip's time.
        if (!g_heard->tipShownAt)
            g_heard->tipShownAt = GetTickCount();
        return 0;
    default: return 0;
    }
}

std::string join(const std::string& head, const std::vector<std::string>& words) {
    std::string line = head;
    for (const std::string& w : words)
        line += " " + w;
    return line;
}

// Makes a tip for one control and returns it for the caller to destroy. TTF_IDISHWND says that uId
// is a window handle, and TTF_SUBCLASS lets the tip watch that control's mouse messages itself.
// Its notifications go to the owner, which is how TTN_SHOW reaches windowProc.
HWND makeTip(HWND owner, DWORD style, HWND toolWindow, const char* text) {
    HWND tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP | TTS_ALWAYSTIP | style, 0, 0, 0, 0, owner,
                              nullptr, nullptr, nullptr);
    TOOLINFO ti;
    ti.cbSize = TTTOOLINFO_V2_SIZE;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = owner;
    ti.uId = reinterpret_cast<UINT_PTR>(toolWindow);
    ti.lpszText = const_cast<char*>(text);
    SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    return tip;
}

}  // namespace

bool runTreeScene(std::vector<std::string>* facts, PixelBuffer* pixels) {
    uitest::Screen screen(SIZE{800, 600});
    RegisterControlClasses();
    Heard heard;
    g_heard = &heard;
    // Clears the global on every return, early ones included. It is declared after the record, so
    // it is destroyed first and the pointer never outlives its target.
    struct Reset {
        ~Reset() { g_heard = nullptr; }
    } reset;
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, "VntProbeTree", &wc)) {
        wc.lpfnWndProc = windowProc;
        wc.lpszClassName = "VntProbeTree";
        wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
        RegisterClass(&wc);
    }
    HWND frame = CreateWindowEx(0, "VntProbeTree", "tree", WS_POPUP | WS_VISIBLE, 20, 20, 480, 340, nullptr, nullptr,
                                nullptr, nullptr);
    // Later steps depend on these styles: TVS_LINESATROOT gives the roots the button column that
    // is clicked, TVS_EDITLABELS permits the label edit and TVS_CHECKBOXES supplies the box to
    // tick.
    HWND tree =
        CreateWindowEx(0, WC_TREEVIEW, "",
                       WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                           TVS_EDITLABELS | TVS_SHOWSELALWAYS | TVS_CHECKBOXES,
                       10, 10, 240, 320, frame, reinterpret_cast<HMENU>(std::intptr_t{kTreeId}), nullptr, nullptr);
    HWND combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 260, 10, 200,
                                200, frame, reinterpret_cast<HMENU>(std::intptr_t{kComboId}), nullptr, nullptr);
    HWND plain = CreateWindowEx(0, "BUTTON", "Standard", WS_CHILD | WS_VISIBLE, 260, 60, 95, 24, frame, nullptr,
                                nullptr, nullptr);
    HWND round = CreateWindowEx(0, "BUTTON", "Balloon", WS_CHILD | WS_VISIBLE, 365, 60, 95, 24, frame, nullptr, nullptr,
                                nullptr);
    if (!frame || !tree || !combo || !plain || !round) {
        facts->push_back("the scene's windows cannot be made");
        return false;
    }
    heard.treeWindow = tree;
    // Two images: a closed folder for every item, an open one for the
    // selected item.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 2, 1);
    {
        // Both images lie side by side in a bitmap 32 pixels wide, so the second one starts 16
        // pixels into each row. Pixels outside the folders stay opaque white.
        std::vector<std::uint32_t> bits(32 * 16, 0xFFFFFFFFu);
        for (int y = 3; y < 14; ++y)
            for (int x = 1; x < 15; ++x) {
                bits[static_cast<std::size_t>(y * 32 + x)] = 0xFFE0B040u;
                bits[static_cast<std::size_t>(y * 32 + 16 + x)] = 0xFFF0D080u;
            }
        HBITMAP strip = CreateBitmap(32, 16, 1, 32, bits.data());
        ImageList_Add(images, strip, nullptr);
        // The image list keeps its own copy of the pixels, so the bitmap can go.
        DeleteObject(strip);
    }
    SendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    HTREEITEM roots[3];
    roots[0] = insert(tree, TVI_ROOT, "r0");
    fillChildren(tree, roots[0], "r0");
    roots[1] = insert(tree, TVI_ROOT, "r1");
    fillChildren(tree, roots[1], "r1");
    roots[2] = heard.lazy = insert(tree, TVI_ROOT, "r2", I_CHILDRENCALLBACK);
    for (const char* fruit : {"apple", "banana", "cherry", "date"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fruit));
    // Selects "apple" up front without causing a notification, so the list holds only what the
    // keys bring about.
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    HWND standardTip = makeTip(frame, 0, plain, "A standard tip");
    HWND balloonTip = makeTip(frame, TTS_BALLOON, round, "A balloon tip");
    screen.run();

    // The first root's button, in the middle of the roots' column.
    RECT label{};
    // TVM_GETITEMRECT expects the item's handle in the first bytes of the rectangle it is about to
    // fill. TRUE limits the result to the label.
    std::memcpy(&label, &roots[0], sizeof roots[0]);
    SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
    const int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
    auto& s = screen.script();
    // The roots' buttons occupy the first indent's width. An indent of 19 gives 19 - 9 = 10, the
    // middle of that column.
    s.click(tree, POINT{indent - indent / 2, (label.top + label.bottom) / 2});
    screen.run();
    facts->push_back(join("expand", heard.tree));
    // Finishes any painting still due, so that questions the tree asks while drawing are counted
    // before the fact is made.
    UpdateWindow(tree);
    facts->push_back(heard.childAsks > 0 ? "callback-children asked" : "callback-children not-asked");

    // The second root's label.
    SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(roots[1]));
    // The edit box opens with its text selected, so "abc" replaces "r1"; Return ends the edit and
    // sends TVN_ENDLABELEDIT. The label is then read back from the tree, showing what was really
    // stored.
    s.chars("abc").key(VK_RETURN);
    screen.run();
    char text[64] = {};
    TVITEM item;
    item.mask = TVIF_TEXT;
    item.hItem = roots[1];
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    facts->push_back(std::string("label-edit ") + text);

    // The combo.
    SetFocus(combo);
    // Alt+Down opens the list, Down moves from "apple" to "banana", and Return accepts the choice
    // and closes it.
    s.keyDown(VK_MENU).key(VK_DOWN).keyUp(VK_MENU).key(VK_DOWN).key(VK_RETURN);
    screen.run();
    facts->push_back(join("combo", heard.combo));

    // The tips.
    DWORD restedAt = 0;
    // The time is taken inside the script, right after the pointer comes to rest, so the
    // difference below is the tip's delay alone.
    s.move(plain, POINT{10, 10}).call([&] { restedAt = GetTickCount(); }).advance(600);
    screen.run();
    facts->push_back(heard.tipShownAt ? "tip-shown " + std::to_string(heard.tipShownAt - restedAt)
                                      : std::string("tip-shown never"));
    POINT cursor{};
    // Leaves the first button for an empty corner of the frame before resting on the second. The
    // cursor position is read while the pointer is still there, for comparison with the balloon.
    s.move(frame, POINT{470, 330}).advance(300).move(round, POINT{40, 12}).advance(600).call([&] {
        GetCursorPos(&cursor);
    });
    screen.run();
    RECT balloon{};
    GetWindowRect(balloonTip, &balloon);
    BandRegion shape;
    // A balloon is recognised by its window region. If its top edge is at the cursor's height it
    // hangs below the pointer, so the stem points up; otherwise it is reported as down.
    if (IsWindowVisible(balloonTip) && getWindowRegion(balloonTip, &shape))
        facts->push_back(std::string("balloon-shown stem=") + (balloon.top == cursor.y ? "up" : "down"));
    else
        facts->push_back("balloon-shown no");

    // The first child's check box (just left of its image), then a drag of
    // the item: the tree's drag image dragged over the screen, with the
    // overlay's hot spot.
    HTREEITEM child =
        reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(roots[0])));
    RECT childLabel{};
    std::memcpy(&childLabel, &child, sizeof child);
    SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&childLabel));
    const int middle = (childLabel.top + childLabel.bottom) / 2;
    // Steps back 18 pixels over the 16-pixel image and its gap, then 6 more into the check box. A
    // label starting at 80 is clicked at 56.
    s.click(tree, POINT{childLabel.left - 18 - 6, middle});
    screen.run();
    facts->push_back(join("tree-check", heard.check));
    const POINT press{childLabel.left + 4, middle};
    // Moving 20 by 10 pixels with the button down is enough for the tree to see a drag, so
    // TVN_BEGINDRAG arrives and the image is made during this run.
    s.move(tree, press).down().move(tree, POINT{press.x + 20, press.y + 10}).up();
    screen.run();
    // The chain stops at the first failure, including a missing image, and the fact becomes "no".
    // The null window makes the move's position a screen position.
    if (heard.dragImage && ImageList_BeginDrag(heard.dragImage, 0, 8, 8) && ImageList_DragEnter(nullptr, 0, 0) &&
        ImageList_DragMove(100, 50)) {
        RECT overlay{};
        GetWindowRect(dragImageWindow(), &overlay);
        // The hot spot of 8, 8 puts the overlay's corner at 92, 42 for a move to 100, 50; adding 8
        // recovers the point asked for.
        facts->push_back("drag-image-moved " + std::to_string(overlay.left + 8) + " " +
                         std::to_string(overlay.top + 8));
    } else {
        facts->push_back("drag-image-moved no");
    }
    facts->push_back("tree-drag " + (heard.dragged.empty() ? std::string("none") : heard.dragged));
    // Ends the drag before its image list is destroyed.
    ImageList_EndDrag();
    if (heard.dragImage)
        ImageList_Destroy(heard.dragImage);

    *pixels = uitest::Screen::snapshot(frame);
    DestroyWindow(standardTip);
    DestroyWindow(balloonTip);
    DestroyWindow(frame);
    // The tree does not own its image list, so it is freed here, after the frame has taken the
    // tree down.
    ImageList_Destroy(images);
    return true;
}

}  // namespace VNT::Probe
