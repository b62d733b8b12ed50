/*
 * Exercises masked edits, window hooks and the shared colour table on a headless screen, and turns
 * each outcome into a line of text. Typing and pasting go through window messages, and the edits'
 * window text is read back. For the hooks, two hooks and the hooked window append their letters to
 * one shared string as a probe message passes, which makes the order of the chain readable. The
 * hooked window also notes whether it is still in the hook map when its last message arrives.
 */
#include "ClassicScene.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/controls/hooks/WndHook.h"
#include "toolkit/controls/maskedit/MaskEdit.h"
#include "toolkit/controls/theme/AuxData.h"

#include <cstring>

namespace VNT::Probe {

namespace {

using namespace win;

constexpr UINT kProbe = WM_USER + 1;

// Holds up to 127 characters and the terminator; longer text is cut.
std::string textOf(HWND hwnd)
{
    char buffer[128] = {};
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

class OrderHook : public CSTWndHook {
public:
    OrderHook(std::string* order, char name) : order_(order), name_(name) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Appended before the message is passed on, so the string shows who saw it first.
        // Appending afterwards would reverse the order.
        if (message == kProbe)
            *order_ += name_;
        return CSTWndHook::WindowProc(message, wParam, lParam);
    }

private:
    std::string* order_;
    char name_;
};

class NcDestroyWatch : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kProbe)
            *order += 'w';
        // Looked up before the base class handles the message, while m_hWnd is still set.
        if (message == WM_NCDESTROY)
            hookedAtNcDestroy = CSTWindowMap::Instance().Lookup(m_hWnd) != nullptr;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::string* order = nullptr;
    // Starts as true, so that a WM_NCDESTROY that never arrives is not reported as a clean unlink.
    bool hookedAtNcDestroy = true;
};

// Returns false when the clipboard cannot be opened or the memory cannot be allocated.
bool putText(HWND owner, const char* text)
{
    if (!OpenClipboard(owner))
        return false;
    EmptyClipboard();
    // CF_TEXT ends with a zero byte, hence the extra one: "12ab34" takes 7 bytes. Clipboard memory
    // has to be movable.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    if (block) {
        std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
        GlobalUnlock(block);
        // From here the system owns the block, so it is not freed here.
        SetClipboardData(CF_TEXT, block);
    }
    CloseClipboard();
    return block != nullptr;
}

}  // namespace

bool runClassicScene(std::vector<std::string>* facts, win::PixelBuffer* pixels)
{
    uitest::Screen screen;
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    CWnd site;
    if (!site.CreateEx(0, cls, "Classic controls", WS_POPUP | WS_VISIBLE, 20, 20, 260, 80, nullptr, nullptr)) {
        facts->push_back("the scene's window cannot be made");
        return false;
    }
    CSTMaskEdit phone;
    CSTMaskEdit digits;
    if (!phone.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 130, 32}, &site, 100) ||
        !digits.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 42, 130, 64}, &site, 101)) {
        facts->push_back("the masked edits cannot be made");
        return false;
    }
    phone.SetEditMask("000-0000", "___-____");
    // Puts the caret at the start, so the seven digits fill the seven places from the left.
    phone.SetSel(0, 0);
    for (char ch : std::string("5551234"))
        phone.SendMessage(WM_CHAR, static_cast<WPARAM>(ch), 0);
    facts->push_back("mask 5551234=" + textOf(phone.GetSafeHwnd()));

    digits.SetEditMask("000000", "______");
    digits.SetSel(0, 0);
    if (!putText(site.GetSafeHwnd(), "12ab34")) {
        facts->push_back("the clipboard cannot be written");
        return false;
    }
    digits.SendMessage(WM_PASTE, 0, 0);
    facts->push_back("mask-paste 12ab34=" + textOf(digits.GetSafeHwnd()));

    std::string order;
    NcDestroyWatch watched;
    watched.order = &order;
    watched.CreateEx(0, cls, "hooked", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    OrderHook earlier(&order, 'e');
    OrderHook later(&order, 'l');
    // Hooked in this order on purpose: the later hook is expected to see the message first, then
    // the earlier one, then the window, which gives "lew".
    earlier.HookWindow(watched.GetSafeHwnd());
    later.HookWindow(watched.GetSafeHwnd());
    watched.SendMessage(kProbe, 0, 0);
    // WM_NCDESTROY is delivered before this returns, so the flag read below is final.
    watched.DestroyWindow();
    facts->push_back(std::string("hooks ") + (order == "lew" ? "later-first" : "order=" + order) + " " +
                     (watched.hookedAtNcDestroy ? "hooked-at-ncdestroy" : "unlink-before-ncdestroy"));

    CSTAuxData& data = CSTAuxData::Instance();
    data.LoadSysColors();
    // Each comparison adds 1 when the colour equals the colour manager's for the same index, so
    // the sum is the number of matches.
    int equal = 0;
    for (int i = 0; i < CSTAuxData::kColorCount; ++i)
        equal += data.m_colors[i] ==
                 CSTKColorManager::Instance().GetColor(static_cast<COLORREF>(CSTAuxData::kColorIndexes[i]));
    facts->push_back("auxdata colors " + std::to_string(equal));

    // Paints what is still pending, so that the snapshot shows the edits' final text.
    UpdateWindow(site.GetSafeHwnd());
    *pixels = uitest::Screen::snapshot(site.GetSafeHwnd());
    return true;
}

}  // namespace VNT::Probe
