/*
 * Keeps the list's columns in ListState and mirrors them into the header child. A change to a
 * column goes to st.columns first, then to the header by message, then through relayout. Traffic
 * also runs the other way: onHeaderNotify takes widths dragged in the header back into st.columns
 * and turns header clicks into list notifications. The st.syncing flag separates the two
 * directions, being set while the list itself writes to the header. Measuring a column may call
 * the parent for texts, so the auto-size paths check afterwards that list and column are still
 * there.
 */
#include "platform/comctl/listview/ListViewState.h"

#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/LabelEdit.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/header/HeaderMessages.h"
#include "platform/comctl/listview/ListViewMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/text/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/ScrollTarget.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace win {
namespace listview {

// --- Columns ---

void syncHeaderItem(ListState& st, int column, UINT mask) {
    if (!st.header)
        return;
    const LvColumn& c = st.columns[static_cast<std::size_t>(column)];
    HDITEM h;
    h.mask = mask;
    h.cxy = c.width;
    h.fmt = HDF_STRING | (c.fmt & LVCFMT_JUSTIFYMASK);
    h.pszText = const_cast<char*>(c.text.c_str());
    h.iImage = c.image;
    // HDM_SETITEM makes the header notify this window while the message is still being handled.
    // With syncing set, onHeaderNotify drops those calls, so the list's own write neither reaches
    // the parent nor is copied back into the column.
    st.syncing = true;
    SendMessage(st.header, HDM_SETITEM, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&h));
    st.syncing = false;
}

int insertColumn(ListState& st, int index, const LVCOLUMN* col) {
    if (!col || index < 0 || static_cast<int>(st.columns.size()) >= kMaxListColumns)
        return -1;
    // An index past the end appends: with three columns, 9 becomes 3. Negative ones were refused
    // above.
    index = std::min(index, static_cast<int>(st.columns.size()));
    LvColumn c;
    if (col->mask & LVCF_FMT)
        c.fmt = col->fmt;
    if (col->mask & LVCF_WIDTH)
        c.width = std::max(0, col->cx);
    if ((col->mask & LVCF_TEXT) && col->pszText && col->pszText != LPSTR_TEXTCALLBACK)
        c.text.assign(col->pszText, strnlen(col->pszText, kMaxListText));
    // Without LVCF_SUBITEM the column shows the sub-item of its own position, so columns inserted
    // in the order 0, 1, 2 show texts 0, 1, 2.
    c.subItem = (col->mask & LVCF_SUBITEM) ? std::max(0, std::min(col->iSubItem, kMaxListColumns)) : index;
    if (col->mask & LVCF_IMAGE)
        c.image = col->iImage;
    st.columns.insert(st.columns.begin() + index, c);
    if (st.header) {
        HDITEM h;
        h.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
        h.cxy = c.width;
        h.fmt = HDF_STRING | (c.fmt & LVCFMT_JUSTIFYMASK);
        h.pszText = const_cast<char*>(st.columns[static_cast<std::size_t>(index)].text.c_str());
        h.iImage = c.image;
        st.syncing = true;
        SendMessage(st.header, HDM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&h));
        st.syncing = false;
    }
    relayout(st);
    return index;
}

bool validColumn(const ListState& st, int index) { return index >= 0 && index < static_cast<int>(st.columns.size()); }

BOOL getColumn(ListState& st, int index, LVCOLUMN* col) {
    if (!col || !validColumn(st, index))
        return FALSE;
    const LvColumn& c = st.columns[static_cast<std::size_t>(index)];
    if (col->mask & LVCF_FMT)
        col->fmt = c.fmt;
    if (col->mask & LVCF_WIDTH)
        col->cx = c.width;
    if (col->mask & LVCF_SUBITEM)
        col->iSubItem = c.subItem;
    if (col->mask & LVCF_IMAGE)
        col->iImage = c.image;
    if (col->mask & LVCF_ORDER)
        col->iOrder = index;
    // Copies at most cchTextMax - 1 characters and ends them with a zero: "Name" into a buffer of
    // 4 gives "Nam".
    if ((col->mask & LVCF_TEXT) && col->pszText && col->cchTextMax > 0) {
        const std::size_t k = std::min<std::size_t>(c.text.size(), static_cast<std::size_t>(col->cchTextMax) - 1);
        std::memcpy(col->pszText, c.text.data(), k);
        col->pszText[k] = 0;
    }
    return TRUE;
}

BOOL setColumn(ListState& st, int index, const LVCOLUMN* col) {
    if (!col || !validColumn(st, index))
        return FALSE;
    LvColumn& c = st.columns[static_cast<std::size_t>(index)];
    if (col->mask & LVCF_FMT)
        c.fmt = col->fmt;
    if (col->mask & LVCF_WIDTH)
        c.width = std::max(0, col->cx);
    if ((col->mask & LVCF_TEXT) && col->pszText && col->pszText != LPSTR_TEXTCALLBACK)
        c.text.assign(col->pszText, strnlen(col->pszText, kMaxListText));
    if (col->mask & LVCF_SUBITEM)
        c.subItem = std::max(0, std::min(col->iSubItem, kMaxListColumns));
    if (col->mask & LVCF_IMAGE)
        c.image = col->iImage;
    syncHeaderItem(st, index, HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_IMAGE);
    relayout(st);
    return TRUE;
}

BOOL deleteColumn(ListState& st, int index) {
    if (!validColumn(st, index))
        return FALSE;
    // The rows keep their texts and the remaining columns their subItem, so deleting column 0 does
    // not move a text to another column.
    st.columns.erase(st.columns.begin() + index);
    if (st.header) {
        st.syncing = true;
        SendMessage(st.header, HDM_DELETEITEM, static_cast<WPARAM>(index), 0);
        st.syncing = false;
    }
    relayout(st);
    return TRUE;
}

// The widest label of the column's sub-item: every item, or with
// LVS_OWNERDATA only those shown (the parent keeps the rest).
int contentWidth(ListState& st, int index) {
    const int sub = st.columns[static_cast<std::size_t>(index)].subItem;
    int from = 0, to = itemCount(st);
    if (ownerData(st)) {
        const LvGrid g = gridOf(st);
        from = st.origin * g.perLine;
        // One line more than visibleLines is measured: origin 20 with 10 visible lines and one
        // item a line covers items 20 to 30, or fewer near the end.
        to = std::min(to, from + (visibleLines(st, g) + 1) * g.perLine);
    }
    int widest = 0;
    const std::uint64_t epoch = st.epoch;
    for (int i = from; i < to; ++i) {
        widest = std::max(widest, textWidth(st, textOf(st, i, sub)));
        // textOf may have asked the parent, which can insert or delete items meanwhile; the width
        // is then worthless and -1 tells the callers to leave the column alone.
        if (!steady(st, epoch))
            return -1;
    }
    int extra = kCellPad + 6;
    if (index == 0) {
        extra += hasStateIcons(st) ? kCheckBoxSize : 0;
        extra += st.images[LVSIL_SMALL] ? lvImageSize(st.images[LVSIL_SMALL]).cx + 2 : 0;
    }
    return widest + extra;
}

BOOL setColumnWidth(ListState& st, int index, int width) {
    // In the list view the items share listWidth, which is set through column 0 and kept at 1 or
    // more.
    if (viewOf(st) == LVS_LIST) {
        if (index != 0)
            return FALSE;
        st.listWidth = std::max(1, width);
        relayout(st);
        return TRUE;
    }
    if (!validColumn(st, index))
        return FALSE;
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        const int content = contentWidth(st, index);
        // st.epoch follows the items, not the columns, so steady() in contentWidth does not catch
        // a column the parent deleted while it gave the texts. The index is therefore checked
        // again before it is used.
        if (content < 0 || st.dead || !validColumn(st, index))
            return FALSE;
        width = content;
    }
    st.columns[static_cast<std::size_t>(index)].width = std::max(0, width);
    syncHeaderItem(st, index, HDI_WIDTH);
    relayout(st);
    return TRUE;
}

BOOL autoSizeUseHeader(ListState& st, int index) {
    if (!validColumn(st, index))
        return FALSE;
    const int content = contentWidth(st, index);
    if (content < 0 || st.dead || !validColumn(st, index))
        return FALSE;
    int width = std::max(content, textWidth(st, st.columns[static_cast<std::size_t>(index)].text) + kCellPad + 12);
    if (index == static_cast<int>(st.columns.size()) - 1) {
        // The last column also fills what is left of the client area.
        RECT client{};
        GetClientRect(st.hwnd, &client);
        // With a client width of 500, a total of 420 and 100 for this column, the others take 320
        // and this one gets at least 180.
        width = std::max(width, static_cast<int>(client.right) -
                                    (totalColumnWidth(st) - st.columns[static_cast<std::size_t>(index)].width));
    }
    st.columns[static_cast<std::size_t>(index)].width = width;
    syncHeaderItem(st, index, HDI_WIDTH);
    relayout(st);
    return TRUE;
}

LRESULT onHeaderNotify(ListState& st, NMHEADER* nm) {
    if (st.syncing)
        return 0;
    // The parent hears the header as well; its answer stands.
    HWND parent = GetParent(st.hwnd);
    const LRESULT answer = parent ? SendMessage(parent, WM_NOTIFY, nm->hdr.idFrom, reinterpret_cast<LPARAM>(nm)) : 0;
    // The parent may have destroyed the list while answering. Nothing is updated then, yet its
    // answer still goes back to the header.
    if (st.dead)
        return answer;
    switch (nm->hdr.code) {
    case HDN_ITEMCLICK: {
        NMLISTVIEW lv;
        lv.iItem = -1;
        lv.iSubItem = nm->iItem;
        notifyParent(st, &lv.hdr, LVN_COLUMNCLICK);
        break;
    }
    case HDN_DIVIDERDBLCLICK:
        if (validColumn(st, nm->iItem))
            setColumnWidth(st, nm->iItem, LVSCW_AUTOSIZE);
        break;
    case HDN_ITEMCHANGED:
        // The header already has the dragged width, so it is copied into the column without
        // syncHeaderItem. The pitem may be null or carry other fields, hence the checks.
        if (validColumn(st, nm->iItem) && nm->pitem && (nm->pitem->mask & HDI_WIDTH)) {
            st.columns[static_cast<std::size_t>(nm->iItem)].width = std::max(0, nm->pitem->cxy);
            relayout(st);
        }
        break;
    default: break;
    }
    return answer;
}

}  // namespace listview
}  // namespace win
