/*
 * Builds a popup frame with three edit controls and an owner-drawn list, drives two of them with
 * injected keys and keeps the outcome as lines of text. The constructor makes the windows and
 * calls run() only when all of them exist, so the whole script is over before the constructor
 * returns. The controls notify sceneProc, which counts through g_counts, a file-level pointer to
 * the current scene's counters; a second scene alive at the same time would take over the
 * counting. Each key is dispatched before the next is injected, so focus and modifier keys must be
 * set before the keys that rely on them.
 */
#include "EditListScene.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Modules.h"
#include "platform/window/RawInput.h"
#include "platform/window/Windows.h"

#include <cstring>

namespace VNT::Probe {

namespace {

using namespace win;

// The ids are given to the controls at creation and come back in the low word of WM_COMMAND, so
// they must stay distinct.
constexpr int kSingle = 1;
constexpr int kMulti = 2;
constexpr int kRich = 3;
constexpr int kList = 4;
// Five rows of 18 take 90 pixels, well inside the list's height of 164, so no item is scrolled out
// of sight.
constexpr int kRowHeight = 18;

EditListScene::Counts* g_counts = nullptr;

void drawItem(const DRAWITEMSTRUCT* item) {
    RECT r = item->rcItem;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    FillRect(item->hDC, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    char text[64] = {};
    // LB_GETTEXT takes no buffer size, so the length is asked first. 63 characters still fit with
    // their closing zero; a longer item is drawn as a row without text.
    if (SendMessage(item->hwndItem, LB_GETTEXTLEN, item->itemID, 0) < static_cast<LRESULT>(sizeof text))
        SendMessage(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    SetBkMode(item->hDC, TRANSPARENT);
    SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    r.left += 4;
    DrawText(item->hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (item->itemState & ODS_FOCUS)
        DrawFocusRect(item->hDC, &item->rcItem);
}

LRESULT sceneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // Both the id and the code must match: the multi-line edit can send EN_CHANGE too, and
        // that must not count.
        if (g_counts && LOWORD(wParam) == kSingle && HIWORD(wParam) == EN_CHANGE)
            ++g_counts->changes;
        if (g_counts && LOWORD(wParam) == kList && HIWORD(wParam) == LBN_SELCHANGE)
            ++g_counts->selChanges;
        return 0;
    case WM_MEASUREITEM: reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kRowHeight; return TRUE;
    case WM_DRAWITEM: drawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The rectangle holds edges in the parent's client area, not a size: {10, 10, 210, 34} gives a
// control of 200 by 24. A child window has no menu, so that parameter carries its id.
HWND child(HWND parent, const char* cls, const char* text, DWORD style, RECT r, int id) {
    return CreateWindowEx(WS_EX_CLIENTEDGE, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr,
                          nullptr);
}

std::string clipboardText() {
    std::string out;
    if (!OpenClipboard(nullptr))
        return out;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            // The block may be larger than its text or lack a closing zero, so the search for the
            // end stops at the block's size.
            out.assign(p, strnlen(p, GlobalSize(block)));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return out;
}

// The pixel farthest from the background (the bottom-right corner's colour).
std::string inkOf(HWND hwnd) {
    const PixelBuffer pixels = uitest::Screen::snapshot(hwnd);
    if (pixels.width() == 0 || pixels.height() == 0)
        return "none";
    // This holds only while no text reaches the corner.
    const std::uint32_t bg = pixels.pixel(pixels.width() - 1, pixels.height() - 1);
    auto channel = [](std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    std::uint32_t best = bg;
    long bestDistance = -1;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const std::uint32_t p = pixels.pixel(x, y);
            // Squared distance over the three channels favours solid pixels over blended edges: on
            // white, pure red scores 2 * 255 * 255 = 130050, a half-blended (255, 128, 128) only
            // 32258.
            long d = 0;
            for (int shift : {16, 8, 0}) {
                const long c = channel(p, shift) - channel(bg, shift);
                d += c * c;
            }
            if (d > bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
    return std::to_string(channel(best, 16)) + "," + std::to_string(channel(best, 8)) + "," +
           std::to_string(channel(best, 0));
}

void key(int vk, bool down) {
    RawInput in;
    in.kind = down ? RawInput::Kind::KeyDown : RawInput::Kind::KeyUp;
    in.vk = vk;
    injectInput(in);
    uitest::Screen::pump();
}

void press(int vk) {
    key(vk, true);
    key(vk, false);
}

// Sends characters directly, with no key down or up. The cast keeps bytes above 127 from turning
// negative.
void type(const char* text) {
    for (const char* c = text; *c; ++c) {
        RawInput in;
        in.kind = RawInput::Kind::Char;
        in.character = static_cast<unsigned char>(*c);
        injectInput(in);
        uitest::Screen::pump();
    }
}

}  // namespace

EditListScene::EditListScene() {
    RegisterControlClasses();
    // Loading the library registers the "RichEdit20A" class, so it must come before the rich edit
    // is created.
    if (!LoadLibrary("RICHED20.DLL")) {
        facts_.push_back("error RICHED20.DLL is missing");
        return;
    }
    WNDCLASS wc;
    // The window class outlives the scene, so a later scene finds it here and does not register it
    // again.
    if (!GetClassInfo(nullptr, "EditListScene", &wc)) {
        wc.lpfnWndProc = &sceneProc;
        wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
        wc.lpszClassName = "EditListScene";
        RegisterClass(&wc);
    }
    g_counts = &counts_;
    frame_ = CreateWindowEx(0, "EditListScene", "Edit and list", WS_POPUP | WS_VISIBLE, 0, 0, 400, 220, nullptr,
                            nullptr, nullptr, nullptr);
    if (!frame_) {
        facts_.push_back("error the windows were not created");
        return;
    }
    single_ = child(frame_, "EDIT", "", ES_AUTOHSCROLL, RECT{10, 10, 210, 34}, kSingle);
    HWND multi = child(frame_, "EDIT", "Several lines\r\nof text that wrap at the edge",
                       ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, RECT{10, 44, 210, 124}, kMulti);
    rich_ = child(frame_, "RichEdit20A", "Red text", ES_AUTOHSCROLL, RECT{10, 134, 210, 174}, kRich);
    HWND list = child(frame_, "LISTBOX", "", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                      RECT{220, 10, 390, 174}, kList);
    if (!single_ || !multi || !rich_ || !list) {
        facts_.push_back("error the windows were not created");
        return;
    }
    // Set last, once all four controls exist, because made() judges success by this handle alone.
    list_ = list;
    run();
}

EditListScene::~EditListScene() {
    if (frame_ && IsWindow(frame_))
        DestroyWindow(frame_);
    // Cleared after the frame is gone, since destroying windows can still send messages to
    // sceneProc.
    g_counts = nullptr;
}

void EditListScene::run() {
    // Large bold red text, so that whole pixels take the colour.
    CHARFORMAT2 format;
    format.dwMask = CFM_COLOR | CFM_SIZE | CFM_BOLD;
    format.dwEffects = CFE_BOLD;
    format.yHeight = 300;
    format.crTextColor = RGB(255, 0, 0);
    SendMessage(rich_, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    for (const char* item : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"})
        SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // Selecting by message sends no LBN_SELCHANGE, so only the two Down presses count: from row 0
    // they lead to cursel=2 with selchange=2.
    SendMessage(list_, LB_SETCURSEL, 0, 0);
    uitest::Screen::pump();

    SetFocus(single_);
    type("abc");
    press(VK_HOME);
    // Shift stays down across End, so the caret's move from Home selects the whole text.
    key(VK_SHIFT, true);
    press(VK_END);
    key(VK_SHIFT, false);
    key(VK_CONTROL, true);
    press('C');
    // Ctrl must be up before the list gets the focus, or the Down presses would arrive as
    // Ctrl+Down.
    key(VK_CONTROL, false);
    SetFocus(list_);
    press(VK_DOWN);
    press(VK_DOWN);
    uitest::Screen::pump();

    facts_.push_back("clipboard " + clipboardText());
    facts_.push_back("en_change " + std::to_string(counts_.changes));
    facts_.push_back("list cursel=" + std::to_string(SendMessage(list_, LB_GETCURSEL, 0, 0)) +
                     " selchange=" + std::to_string(counts_.selChanges));
    facts_.push_back("richedit ink=" + inkOf(rich_));
}

PixelBuffer EditListScene::windowPixels() const { return uitest::Screen::snapshot(frame_); }

}  // namespace VNT::Probe
