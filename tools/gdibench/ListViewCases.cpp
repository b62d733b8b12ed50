/*
 * Times a report-style list view in two ways: paging through a large owner-data list, and sorting
 * a smaller list that stores its own items. A host window owns both lists and answers the first
 * one's text requests from the row number, so no row data exists for it. The paging cases put the
 * focus back on row 0 at the start of every run. The sort cases share one set of texts and one
 * direction, which flips after each sort; the items point into those texts, so the texts must
 * outlive the list.
 */
#include "ListViewCases.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/listview/ListViewMessages.h"
#include "platform/window/Messaging.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "platform/uitest/Screen.h"

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace win;

namespace {

constexpr int kOwnerRows = 100000;
constexpr int kSortRows = 10000;

// The list that compareListTexts reads from. Its callback arguments carry just two indexes and the
// direction, so the handle has to come from here; it must be set before LVM_SORTITEMSEX is sent.
HWND benchList = nullptr;

// Answers the owner-data list's questions as an application would: the
// texts come from the row number.
LRESULT benchListHostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == LVN_GETDISPINFO) {
        auto* di = reinterpret_cast<NMLVDISPINFO*>(l);
        // The text is written straight into the list's own buffer, cut to cchTextMax, and only if
        // the list asked for text.
        if (di->item.mask & LVIF_TEXT)
            std::snprintf(di->item.pszText, static_cast<std::size_t>(di->item.cchTextMax), "row %d col %d",
                          di->item.iItem, di->item.iSubItem);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// For LVM_SORTITEMS: a and b are the items' lParam values, here pointers to the strings in texts.
// A direction of -1 turns the sign round and so reverses the order.
int compareDataTexts(LPARAM a, LPARAM b, LPARAM direction) {
    const int c =
        std::strcmp(reinterpret_cast<const std::string*>(a)->c_str(), reinterpret_cast<const std::string*>(b)->c_str());
    return static_cast<int>(direction) * c;
}

// For LVM_SORTITEMSEX: a and b are item indexes, so each comparison sends two messages to the
// list. Both buffers have 64 bytes, so one cchTextMax serves for both calls.
int compareListTexts(LPARAM a, LPARAM b, LPARAM direction) {
    char ta[64] = {}, tb[64] = {};
    LVITEM it;
    it.cchTextMax = sizeof ta;
    it.pszText = ta;
    SendMessage(benchList, LVM_GETITEMTEXT, static_cast<WPARAM>(a), reinterpret_cast<LPARAM>(&it));
    it.pszText = tb;
    SendMessage(benchList, LVM_GETITEMTEXT, static_cast<WPARAM>(b), reinterpret_cast<LPARAM>(&it));
    return static_cast<int>(direction) * std::strcmp(ta, tb);
}

HWND makeReport(HWND host, DWORD style) {
    HWND list = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 0, 0, 400, 420, host,
                               nullptr, nullptr, nullptr);
    const char* titles[] = {"Name", "Size", "Kind"};
    for (int c = 0; c < 3; ++c) {
        LVCOLUMN col;
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = const_cast<char*>(titles[c]);
        col.cx = 120;
        SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    return list;
}

void selectFirst(HWND list) {
    LVITEM state;
    // state holds the new bits and stateMask says which bits to change; with both equal, the two
    // flags are switched on.
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    SendMessage(list, LVM_ENSUREVISIBLE, 0, FALSE);
}

}  // namespace

void runListViewCases(const std::function<void(const char*, const std::function<void()>&)>& run) {
    RegisterControlClasses();
    // The screen's message log would time itself: the list alone is timed.
    setMessageObserver(nullptr);
    WNDCLASS wc;
    wc.lpfnWndProc = benchListHostProc;
    wc.lpszClassName = "GdiBenchListHost";
    RegisterClass(&wc);
    HWND host = CreateWindowEx(0, "GdiBenchListHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 420, nullptr, nullptr,
                               nullptr, nullptr);

    HWND owner = makeReport(host, LVS_OWNERDATA);
    SendMessage(owner, LVM_SETITEMCOUNT, kOwnerRows, 0);
    SetFocus(owner);
    run("listview pagedown", [&] {
        selectFirst(owner);
        UpdateWindow(owner);
        // The end is reached when the focus is on row 99,999. UpdateWindow after each press forces
        // that page to be painted; otherwise the repaints would merge.
        while (SendMessage(owner, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) < kOwnerRows - 1) {
            SendMessage(owner, WM_KEYDOWN, VK_NEXT, 0);
            UpdateWindow(owner);
        }
    });
    run("listview pagedown queued", [&] {
        selectFirst(owner);
        UpdateWindow(owner);
        // The presses wait in the queue, as a held key's repeats do when
        // painting lags: the list paints once the queue is empty.
        const int page = static_cast<int>(SendMessage(owner, LVM_GETCOUNTPERPAGE, 0, 0));
        // A press is counted as page - 1 rows. With 20 rows to a page that is 100000 / 19 + 1 =
        // 5264, and the loop includes its limit, so 5265 presses are posted, enough to pass the
        // last row. max() avoids a division by zero when a page holds one row.
        for (int i = 0; i <= kOwnerRows / std::max(1, page - 1) + 1; ++i)
            PostMessage(owner, WM_KEYDOWN, VK_NEXT, 0);
        uitest::Screen::pump();
        UpdateWindow(owner);
    });
    DestroyWindow(owner);

    // Texts in a scattered order, the same every run.
    std::vector<std::string> texts(kSortRows);
    std::uint32_t seed = 12345;
    for (std::string& t : texts) {
        // Unsigned arithmetic wraps by definition, so the fixed seed gives the same sequence on
        // every machine.
        seed = seed * 1664525u + 1013904223u;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "item %08x", seed);
        t = buffer;
    }
    HWND list = makeReport(host, 0);
    benchList = list;
    // Puts the items back in the order of texts, so that both sort cases begin with the same
    // scattered list.
    auto refill = [&] {
        SendMessage(list, LVM_DELETEALLITEMS, 0, 0);
        for (int i = 0; i < kSortRows; ++i) {
            LVITEM it;
            it.mask = LVIF_TEXT | LVIF_PARAM;
            it.iItem = i;
            it.pszText = const_cast<char*>(texts[static_cast<std::size_t>(i)].c_str());
            // A pointer into the vector: texts must not be resized while the list holds these
            // items, or the pointers would dangle.
            it.lParam = reinterpret_cast<LPARAM>(&texts[static_cast<std::size_t>(i)]);
            SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
        }
    };
    // Each run sorts the other way, so none starts from its own order.
    LPARAM direction = 1;
    refill();
    run("listview sort", [&] {
        SendMessage(list, LVM_SORTITEMS, static_cast<WPARAM>(direction), reinterpret_cast<LPARAM>(&compareDataTexts));
        direction = -direction;
    });
    refill();
    run("listview sortex", [&] {
        SendMessage(list, LVM_SORTITEMSEX, static_cast<WPARAM>(direction), reinterpret_cast<LPARAM>(&compareListTexts));
        direction = -direction;
    });
    // The list is a child of host and goes with it, so the handle is cleared first.
    benchList = nullptr;
    DestroyWindow(host);
}
