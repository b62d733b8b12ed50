/*
 * Draws the tree, keeps its tooltip tied to the label under the pointer, and builds the image
 * lists for dragging and check boxes. The paint routine fills the background, asks the parent how
 * to go on, then walks the shown rows from st.top and hands each one to paintItem together with
 * the parent's answer. Questions to the parent can run code that deletes items or the whole tree,
 * so painting notes an item's generation and tests alive and st.dead before going on to the next
 * row. For tips, updateTip stores the item in st.tipItem, and answerTip reads it when the tooltip
 * asks for text.
 */
#include "platform/comctl/treeview/TreeViewState.h"

#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/LabelEdit.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/comctl/treeview/TreeViewMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/ScrollTarget.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace win {
namespace tree {

// --- Painting ---

void drawDots(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
    // Equal x values select the vertical line; otherwise the line is horizontal at y0 and y1 plays
    // no part. The far end is excluded: x0 = 10 and x1 = 15 set pixels 10, 12 and 14.
    if (x0 == x1)
        for (int y = y0; y < y1; y += 2)
            SetPixel(dc, x0, y, color);
    else
        for (int x = x0; x < x1; x += 2)
            SetPixel(dc, x, y0, color);
}

COLORREF backColorOf(const TreeState& st) {
    // CLR_NONE means that no colour was set. The system colour is fetched on each call and not
    // stored, so a changed system colour shows at the next paint.
    return st.backColor != CLR_NONE ? st.backColor : GetSysColor(COLOR_WINDOW);
}
COLORREF textColorOf(const TreeState& st) {
    return st.textColor != CLR_NONE ? st.textColor : GetSysColor(COLOR_WINDOWTEXT);
}

// The image of the item (its selected image when it is selected), asking
// the parent for one left to it; -1 when the item went away meanwhile.
int imageOf(TreeState& st, int slot) {
    const bool selected = (node(st, slot).state & TVIS_SELECTED) != 0;
    const int stored = selected ? node(st, slot).selectedImage : node(st, slot).image;
    if (stored != I_IMAGECALLBACK)
        return stored;
    NMTVDISPINFO di;
    const UINT mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
    if (!askDisplay(st, slot, mask, di, nullptr, 0))
        return -1;
    const int image = selected ? di.item.iSelectedImage : di.item.iImage;
    // With TVIF_DI_SETITEM the answer replaces the callback mark in the field it came from, so
    // later calls return the stored image without asking. The node is looked up again here because
    // the parent has run since the first lookup.
    if (di.item.mask & TVIF_DI_SETITEM)
        (selected ? node(st, slot).selectedImage : node(st, slot).image) = image;
    return image;
}

// Sends NM_CUSTOMDRAW; 0 (draw as usual) when the tree has no parent.
LRESULT customDraw(TreeState& st, NMTVCUSTOMDRAW& cd, DWORD stage) {
    // The stage is set on each call so that one record can serve several stages and carry the
    // parent's colour changes from one to the next.
    cd.nmcd.dwDrawStage = stage;
    return notifyParent(st, &cd.nmcd.hdr, NM_CUSTOMDRAW);
}

void paintItem(TreeState& st, HDC dc, int slot, int row, LRESULT prepaint, const RECT& client) {
    const std::uint64_t gen = node(st, slot).gen;
    const DWORD style = treeStyle(st);
    const int depth = depthOf(st, slot);
    const int h = rowHeight(st);
    RECT label = labelRect(st, slot, row);
    if (!alive(st, slot, gen) || st.dead)
        return;
    // This reference serves only until the item's first notification. The code after that calls
    // node again, because the parent may have changed the tree in between.
    const TreeNode& n0 = node(st, slot);
    // A drop target is highlighted regardless of focus, a selected item only while the tree has
    // the focus or TVS_SHOWSELALWAYS is set.
    const bool hilite =
        (n0.state & TVIS_DROPHILITED) || ((n0.state & TVIS_SELECTED) && (st.focused || (style & TVS_SHOWSELALWAYS)));
    // Without strong, a selection kept visible in an unfocused tree gets the face colour with
    // ordinary window text instead of the highlight pair.
    const bool strong = st.focused || (n0.state & TVIS_DROPHILITED);
    NMTVCUSTOMDRAW cd;
    cd.nmcd.hdc = dc;
    // The parent is given the whole row across the client area, not just the label.
    cd.nmcd.rc = RECT{0, label.top, client.right, label.bottom};
    cd.nmcd.dwItemSpec = reinterpret_cast<ULONG_PTR>(handleOf(st, slot));
    cd.nmcd.uItemState = ((n0.state & TVIS_SELECTED) ? CDIS_SELECTED : 0) |
                         ((n0.state & TVIS_SELECTED) && st.focused ? CDIS_FOCUS : 0) | (slot == st.hot ? CDIS_HOT : 0);
    cd.nmcd.lItemlParam = n0.lParam;
    cd.iLevel = depth;
    // A highlight wins over the hot colour, and the hot colour over the tree's own text colour.
    cd.clrText = hilite ? GetSysColor(strong ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)
                        : (slot == st.hot ? GetSysColor(COLOR_HOTLIGHT) : textColorOf(st));
    cd.clrTextBk = hilite ? GetSysColor(strong ? COLOR_HIGHLIGHT : COLOR_3DFACE) : backColorOf(st);
    LRESULT answer = CDRF_DODEFAULT;
    // The parent hears the item with the tree's font selected; answering
    // CDRF_NEWFONT it keeps the font it selected instead.
    struct FontBack {
        HDC dc;
        HGDIOBJ old;
        // The destructor puts the old font back on every way out, including the early returns
        // after the parent was asked.
        ~FontBack() { SelectObject(dc, old); }
    } fontBack{dc, SelectObject(dc, fontOf(st))};
    if (prepaint & CDRF_NOTIFYITEMDRAW) {
        answer = customDraw(st, cd, CDDS_ITEMPREPAINT);
        // Skipping the default drawing also skips this item's post-paint notification, which is
        // sent only at the end of the function.
        if (!alive(st, slot, gen) || st.dead || (answer & CDRF_SKIPDEFAULT))
            return;
    }
    // The lines and the button are centred half an indent left of the item: with itemLeft 40 and
    // indent 20, cx is 30.
    const int cx = itemLeft(st, depth) - st.indent / 2;
    const int cy = label.top + h / 2;
    // Items at depth 0 get lines and buttons only with TVS_LINESATROOT.
    const bool rooted = depth > 0 || (style & TVS_LINESATROOT);
    const COLORREF lineColor = GetSysColor(COLOR_GRAYTEXT);
    if ((style & TVS_HASLINES) && rooted) {
        drawDots(dc, cx, cy, itemLeft(st, depth), cy, lineColor);
        // The vertical line runs through the row when a sibling follows; for the last sibling it
        // ends at cy, since the end passed, cy + 1, is excluded.
        drawDots(dc, cx, label.top, cx, node(st, slot).next >= 0 ? label.bottom : cy + 1, lineColor);
    }
    if ((style & TVS_HASBUTTONS) && rooted && hasChildren(st, slot)) {
        if (!alive(st, slot, gen) || st.dead)
            return;
        // Right and bottom edges are excluded, so the box is 9 by 9 pixels with (cx, cy) in the
        // middle. The bar alone makes a minus; a collapsed item also gets the stem, which makes a
        // plus.
        RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
        FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
        FrameRect(dc, &box, GetSysColorBrush(COLOR_GRAYTEXT));
        RECT bar{cx - 2, cy, cx + 3, cy + 1};
        FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
        if (!(node(st, slot).state & TVIS_EXPANDED)) {
            RECT stem{cx, cy - 2, cx + 1, cy + 3};
            FillRect(dc, &stem, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
    int x = itemLeft(st, depth);
    if (const int stateImage = stateImageOf(st, slot); stateImage > 0) {
        const SIZE size = treeImageSize(stateList(st));
        ImageList_Draw(stateList(st), stateImage, dc, x, label.top + (h - size.cy) / 2, ILD_TRANSPARENT);
        // The item's own image is drawn after the state image, so x moves on by the width just
        // used.
        x += size.cx;
    }
    if (st.images) {
        const int image = imageOf(st, slot);
        if (!alive(st, slot, gen) || st.dead)
            return;
        const SIZE size = treeImageSize(st.images);
        // A negative index means there is no image to draw; imageOf also answers -1 when asking
        // the parent failed.
        if (image >= 0)
            ImageList_Draw(st.images, image, dc, x, label.top + (h - size.cy) / 2,
                           ILD_TRANSPARENT | (hilite && strong ? ILD_SELECTED : 0));
    }
    RECT fill = label;
    if (style & TVS_FULLROWSELECT)
        fill = RECT{0, label.top, client.right, label.bottom};
    // The background was already filled with this colour, so a fill is needed only for a highlight
    // or a background colour the parent changed.
    const bool plain = !hilite && cd.clrTextBk == backColorOf(st);
    if (!plain) {
        HBRUSH brush = CreateSolidBrush(cd.clrTextBk);
        FillRect(dc, &fill, brush);
        DeleteObject(brush);
    }
    SetTextColor(dc, cd.clrText);
    // The label being edited is left undrawn so that its text does not show around the edit
    // control.
    if (slot != st.editing) {
        const std::string text = itemText(st, slot);
        if (!alive(st, slot, gen) || st.dead)
            return;
        RECT t{label.left + 2, label.top, label.right, label.bottom};
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if ((node(st, slot).state & TVIS_SELECTED) && st.focused)
        DrawFocusRect(dc, &fill);
    // label.right is relative to the window, so adding the scroll offset gives the width in the
    // content: 180 with st.left 40 counts as 220. The value only grows here; the caller compares
    // it with the width before painting.
    st.contentWidth = std::max(st.contentWidth, static_cast<int>(label.right) + st.left);
    if (answer & CDRF_NOTIFYPOSTPAINT)
        customDraw(st, cd, CDDS_ITEMPOSTPAINT);
}

void paint(TreeState& st, HDC dc) {
    RECT client{};
    GetClientRect(st.hwnd, &client);
    HBRUSH back = CreateSolidBrush(backColorOf(st));
    FillRect(dc, &client, back);
    DeleteObject(back);
    // Text must leave the pixels between its strokes alone, or it would paint over the item fill.
    SetBkMode(dc, TRANSPARENT);
    NMTVCUSTOMDRAW cd;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = client;
    cd.clrText = textColorOf(st);
    cd.clrTextBk = backColorOf(st);
    const LRESULT prepaint = customDraw(st, cd, CDDS_PREPAINT);
    // The background is already filled here, so a parent that skips the default drawing starts
    // from a cleared window.
    if (st.dead || (prepaint & CDRF_SKIPDEFAULT))
        return;
    const int widthBefore = st.contentWidth;
    const int h = rowHeight(st);
    // The extra row covers one cut off at the bottom: a client height of 100 with rows of 16 gives
    // 6 + 1 rows, so with st.top 3 the loop ends before row 10, or at totalRows if that is less.
    // The row height must not be zero.
    const int end = std::min(st.totalRows, st.top + static_cast<int>(client.bottom) / h + 1);
    int slot = nodeAtRow(st, st.top);
    for (int row = st.top; row < end && slot >= 0 && !st.dead; ++row) {
        // Taken before the item is painted, because nextShown may start from this slot only if it
        // still holds the same item.
        const std::uint64_t gen = node(st, slot).gen;
        paintItem(st, dc, slot, row, prepaint, client);
        if (st.dead || !alive(st, slot, gen))
            break;  // the parent changed the tree while it was asked: the next paint shows it
        slot = nextShown(st, slot);
    }
    if (st.dead)
        return;
    if (prepaint & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.rc = client;
        customDraw(st, cd, CDDS_POSTPAINT);
    }
    // The bar is updated once after all rows, and only when a row turned out wider than known
    // before.
    if (!st.dead && st.contentWidth != widthBefore)
        updateHorizontalBar(st);
}

// --- Item tips ---
//
// The tree is one tool of its tooltip control whose rectangle is the label
// under the pointer: with TVS_INFOTIP every item's, the text asked of the
// parent with TVN_GETINFOTIP; otherwise only a label the window cuts, with
// the label as the text. Moving to another item pops the tip, so the next
// one comes after the tip's delays.

constexpr UINT_PTR kTreeTipId = 1;

TOOLINFO treeTool(const TreeState& st) {
    TOOLINFO ti;
    // The tooltip finds a tool by hwnd and uId together, so adding the tool and moving its
    // rectangle both start from this record.
    ti.cbSize = TTTOOLINFO_V2_SIZE;
    ti.hwnd = st.hwnd;
    ti.uId = kTreeTipId;
    return ti;
}

void createTips(TreeState& st) {
    if (treeStyle(st) & TVS_NOTOOLTIPS)
        return;
    st.tips = CreateWindowEx(0, TOOLTIPS_CLASS, "", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, st.hwnd,
                             nullptr, nullptr, nullptr);
    // Records that the tree made this control itself, as opposed to being handed one.
    st.ownTips = st.tips != nullptr;
    if (!st.tips)
        return;
    TOOLINFO ti = treeTool(st);
    // The callback text makes the tooltip send TTN_GETDISPINFO when it needs the text, and
    // answerTip supplies it then.
    ti.lpszText = LPSTR_TEXTCALLBACK;
    SendMessage(st.tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void updateTip(TreeState& st, int slot, UINT flags) {
    if (!st.tips || !IsWindow(st.tips))
        return;
    RECT rect{};
    int item = -1;
    if (slot >= 0 && (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON))) {
        const int row = rowOf(st, slot);
        const RECT label = row >= 0 ? labelRect(st, slot, row) : RECT{};
        RECT client{};
        GetClientRect(st.hwnd, &client);
        // A row below zero means the item is not shown and gets no tip. Without TVS_INFOTIP, a
        // label from 20 to 230 in a window 200 wide qualifies, while one ending at 200 does not.
        if (row >= 0 && ((treeStyle(st) & TVS_INFOTIP) || label.right > client.right || label.left < 0)) {
            item = slot;
            rect = label;
        }
    }
    // Moves within the same item end here, so a tip that is showing is not popped.
    if (item == st.tipItem)
        return;
    // Stored before the messages are sent, so that a request for text arriving meanwhile is
    // answered for the new item.
    st.tipItem = item;
    SendMessage(st.tips, TTM_POP, 0, 0);
    TOOLINFO ti = treeTool(st);
    // With no item the rectangle is empty, so no point of the window belongs to the tool.
    ti.rect = rect;
    SendMessage(st.tips, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}

void relayToTips(TreeState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!st.tips || !IsWindow(st.tips))
        return;
    MSG msg{};
    msg.hwnd = st.hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    // The record is a local, which works because SendMessage returns only after the tooltip has
    // handled it.
    SendMessage(st.tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// TTN_GETDISPINFO from the tooltip: the text of the item under the pointer.
void answerTip(TreeState& st, NMTTDISPINFO* di) {
    const int slot = st.tipItem;
    // Cleared first, so the tip stays empty when there is no item or it goes away during the
    // questions below.
    st.tipText.clear();
    if (slot >= 0) {
        const std::uint64_t gen = node(st, slot).gen;
        std::string text = itemText(st, slot);
        if (!st.dead && alive(st, slot, gen) && (treeStyle(st) & TVS_INFOTIP)) {
            // The buffer is one byte longer than the most that is copied and starts zeroed, so
            // even a text of kMaxTreeText characters arrives terminated.
            std::vector<char> buffer(kMaxTreeText + 1, 0);
            std::memcpy(buffer.data(), text.data(), std::min(text.size(), kMaxTreeText));
            NMTVGETINFOTIP tip;
            tip.pszText = buffer.data();
            tip.cchTextMax = static_cast<int>(buffer.size());
            tip.hItem = handleOf(st, slot);
            tip.lParam = node(st, slot).lParam;
            notifyParent(st, &tip.hdr, TVN_GETINFOTIP);
            // The parent may have written right up to the end; this zero bounds the string read on
            // the next line.
            buffer.back() = 0;
            text = buffer.data();
        }
        if (!st.dead && alive(st, slot, gen))
            st.tipText = text;
    }
    // The tooltip gets a pointer into the tree's state, not to a local, so the text outlives this
    // call until tipText next changes.
    di->lpszText = st.tipText.data();
}

// --- Drag images and check boxes ---

// A new image list of `count` images of `width` x `height`, drawn by
// `draw` into one strip whose `key` colour is transparent; null when it
// cannot be made.
template <class Draw>
HIMAGELIST paintedImageList(int width, int height, int count, COLORREF key, Draw draw) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context because a new memory context holds a monochrome bitmap, and a
    // bitmap compatible with that would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width * count, height);
    ReleaseDC(nullptr, screen);
    HIMAGELIST list = nullptr;
    if (dc && bitmap) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH keyBrush = CreateSolidBrush(key);
        RECT all{0, 0, width * count, height};
        FillRect(dc, &all, keyBrush);
        DeleteObject(keyBrush);
        // Called once, before this function returns, so a callable may capture its caller's locals
        // by reference. Whatever it paints in the key colour becomes transparent too.
        draw(dc);
        // The bitmap must be out of the context before the image list reads it and before it is
        // deleted.
        SelectObject(dc, old);
        list = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, count, 0);
        // A negative index means the images were not added, so the empty list is destroyed and
        // null is returned. On success the list has its own copy and the caller owns the list.
        if (list && ImageList_AddMasked(list, bitmap, key) < 0) {
            ImageList_Destroy(list);
            list = nullptr;
        }
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    return list;
}

// TVM_CREATEDRAGIMAGE: a new list holding one image, the item's image and
// label on the window's colours, for ImageList_BeginDrag.
HIMAGELIST createDragImage(TreeState& st, int slot) {
    const std::uint64_t gen = node(st, slot).gen;
    const std::string text = itemText(st, slot);
    const int image = st.images ? imageOf(st, slot) : -1;
    if (st.dead || !alive(st, slot, gen))
        return nullptr;
    const SIZE icon = treeImageSize(st.images);
    const int gap = st.images ? 2 : 0;
    // With an icon 16 wide and text 50 wide the image is 16 + 2 + 50 + 4 = 72; the text starts at
    // 20 and ends at 70, which leaves 2 pixels on either side of it.
    const int width = static_cast<int>(icon.cx) + gap + textWidth(st, text) + 4;
    const int height = std::max(rowHeight(st), static_cast<int>(icon.cy));
    const COLORREF back = backColorOf(st);
    return paintedImageList(width, height, 1, back, [&](HDC dc) {
        if (image >= 0)
            ImageList_Draw(st.images, image, dc, 0, (height - icon.cy) / 2, ILD_TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc, fontOf(st));
        SetBkMode(dc, TRANSPARENT);
        // The background is also the transparent key, so text in the same colour would vanish; it
        // is inverted then, for example white to black.
        SetTextColor(dc, textColorOf(st) == back ? back ^ 0xFFFFFF : textColorOf(st));
        RECT t{static_cast<int>(icon.cx) + gap + 2, 0, width, height};
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, oldFont);
    });
}

// The check boxes of TVS_CHECKBOXES: a blank image, then unchecked and
// checked boxes (state image indexes 1 and 2).
HIMAGELIST createCheckImages(TreeState& st) {
    // Two pixels less than the row, held between 13 and 16: rows of 12, 16 and 24 give 13, 14 and
    // 16.
    const int size = std::max(13, std::min(rowHeight(st) - 2, 16));
    return paintedImageList(size, size, 3, RGB(255, 0, 255), [&](HDC dc) {
        // Image 0 is left in the key colour and so stays fully transparent, since state index 0
        // stands for no state image.
        for (int i = 1; i <= 2; ++i) {
            // Each box keeps a one-pixel margin in its cell: with size 14, box 1 spans x from 15
            // up to 27 and y from 1 up to 13.
            RECT box{i * size + 1, 1, (i + 1) * size - 1, size - 1};
            FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
            FrameRect(dc, &box, GetSysColorBrush(COLOR_WINDOWTEXT));
            if (i == 2) {
                // A tick: two strokes two pixels thick.
                const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
                const int x0 = box.left + 3, y0 = box.top + (size - 2) / 2;
                // The short stroke goes down to the right: with size 14, x0 is 32 and y0 is 7, so
                // it starts at (32, 7), (33, 8) and (34, 9).
                for (int k = 0; k < 3; ++k)
                    for (int w = 0; w < 2; ++w)
                        SetPixel(dc, x0 + k, y0 + k + w, ink);
                // The long stroke climbs from there, for size 14 in five steps from (35, 8) to
                // (39, 4). The minimum size of 13 keeps the step count positive.
                for (int k = 0; k < size - 9; ++k)
                    for (int w = 0; w < 2; ++w)
                        SetPixel(dc, x0 + 3 + k, y0 + 1 - k + w, ink);
            }
        }
    });
}

}  // namespace tree
}  // namespace win
