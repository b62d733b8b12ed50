/*
 * Exercises a set of classic controls one after the other and writes a fact for each: masked
 * edits, window hooks, shared colours, themed buttons and a splitter. Messages are mostly sent
 * directly, so their effect can be read on the next line; the system colour change is the step
 * that needs the queue pumped. The visible controls are locals that live until the function
 * returns, which is why they all appear in the snapshot at the end. A step that fails leaves its
 * reason as the last fact and returns false without touching the picture.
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
#include "toolkit/controls/button/Button.h"
#include "toolkit/controls/button/ButtonTheme.h"
#include "toolkit/controls/splitter/SplitterWnd.h"
#include "toolkit/controls/theme/AuxData.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/CView.h"
#include "platform/window/Input.h"

#include <cstring>
#include <memory>
#include <vector>

namespace VNT::Probe {

namespace {

using namespace win;

// A private message with no meaning to the window itself; hooks and window use it only to log the
// order in which they are reached.
constexpr UINT kProbe = WM_USER + 1;

// Text beyond 127 characters is cut, which is ample for the short masks read here.
std::string textOf(HWND hwnd) {
    char buffer[128] = {};
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

// Logs its letter and then passes the message on; without that call, later links in the chain and
// the window would not see it.
class OrderHook : public CSTWndHook {
public:
    OrderHook(std::string* order, char name) : order_(order), name_(name) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kProbe)
            *order_ += name_;
        return CSTWndHook::WindowProc(message, wParam, lParam);
    }

private:
    std::string* order_;
    char name_;
};

// The hooked window, last in the chain, which logs 'w' after the letters of its hooks.
class NcDestroyWatch : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kProbe)
            *order += 'w';
        // Looked up before the base class handles the message, while the window handle is still
        // set.
        if (message == WM_NCDESTROY)
            hookedAtNcDestroy = CSTWindowMap::Instance().Lookup(m_hWnd) != nullptr;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::string* order = nullptr;
    // Starts as true, so if WM_NCDESTROY never arrives, the fact does not claim that the hooks
    // were unlinked.
    bool hookedAtNcDestroy = true;
};

// A white pane with a frame, so that the columns show.
class PaneView : public CView {
    DECLARE_DYNCREATE(PaneView)
public:
    void OnDraw(CDC* dc) override {
        RECT r{};
        GetClientRect(&r);
        dc->FillSolidRect(&r, RGB(128, 128, 128));
        // Shrinking the rectangle by one pixel on each side leaves the grey of the first fill as a
        // frame line.
        r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
        dc->FillSolidRect(&r, RGB(255, 255, 255));
    }
};
IMPLEMENT_DYNCREATE(PaneView, CView)

int paneWidth(CWnd* pane) {
    RECT r{};
    GetWindowRect(pane->GetSafeHwnd(), &r);
    return r.right - r.left;
}

bool putText(HWND owner, const char* text) {
    if (!OpenClipboard(owner))
        return false;
    EmptyClipboard();
    // CF_TEXT data ends with a zero byte, hence the extra one.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    if (block) {
        std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
        GlobalUnlock(block);
        // Once the clipboard accepts the block, it belongs to the system, so it is not freed here.
        SetClipboardData(CF_TEXT, block);
    }
    CloseClipboard();
    return block != nullptr;
}

}  // namespace

bool runClassicScene(std::vector<std::string>* facts, win::PixelBuffer* pixels) {
    uitest::Screen screen;
    const char* cls =
        AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    CWnd site;
    if (!site.CreateEx(0, cls, "Classic controls", WS_POPUP | WS_VISIBLE, 20, 20, 480, 260, nullptr, nullptr)) {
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
    // The mask has eight places, one of them a fixed dash, and seven characters are typed. The
    // fact thus shows whether typing steps over the dash.
    phone.SetEditMask("000-0000", "___-____");
    phone.SetSel(0, 0);
    for (char ch : std::string("5551234"))
        phone.SendMessage(WM_CHAR, static_cast<WPARAM>(ch), 0);
    facts->push_back("mask 5551234=" + textOf(phone.GetSafeHwnd()));

    digits.SetEditMask("000000", "______");
    digits.SetSel(0, 0);
    // Mixes letters into the digits, so the fact shows what a paste does with characters the mask
    // does not take.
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
    // The hooks are attached in the order earlier, later. If the newest hook is reached first, the
    // log reads "lew"; any other sequence is printed as it is.
    earlier.HookWindow(watched.GetSafeHwnd());
    later.HookWindow(watched.GetSafeHwnd());
    watched.SendMessage(kProbe, 0, 0);
    watched.DestroyWindow();
    facts->push_back(std::string("hooks ") + (order == "lew" ? "later-first" : "order=" + order) + " " +
                     (watched.hookedAtNcDestroy ? "hooked-at-ncdestroy" : "unlink-before-ncdestroy"));

    // The shared colours follow a system colour change by themselves: the
    // face colour is changed, counted and put back.
    CSTAuxData& data = CSTAuxData::Instance();
    const int face = COLOR_3DFACE;
    // Saved so that the system colour can be put back after the count.
    const COLORREF oldFace = GetSysColor(face);
    const COLORREF newFace = RGB(201, 123, 45);
    SetSysColors(1, &face, &newFace);
    // Delivers the news of the colour change before the tables are compared.
    uitest::Screen::pump();
    int equal = 0;
    for (int i = 0; i < CSTAuxData::kColorCount; ++i)
        equal += data.m_colors[i] ==
                 CSTKColorManager::Instance().GetColor(static_cast<COLORREF>(CSTAuxData::kColorIndexes[i]));
    // Two tables that both missed the change would still agree with each other. Requiring the new
    // face colour in the first entry turns that case into 0.
    if (data.m_colors[0] != newFace)
        equal = 0;
    // Restored before the buttons are made, so the picture shows the usual face colour.
    SetSysColors(1, &face, &oldFace);
    uitest::Screen::pump();
    facts->push_back("auxdata colors " + std::to_string(equal));

    // Four themed buttons: default, Office XP, Office 2003 (disabled) and
    // an image above its text.
    CSTButton buttons[4];
    const char* const labels[4] = {"&Default", "Office &XP", "Office 2003", "&Image"};
    for (int i = 0; i < 4; ++i) {
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER | (i == 0 ? BS_OWNERDRAW : 0);
        // The buttons are 74 wide and start 80 apart, at 150, 230, 310 and 390, which leaves gaps
        // of 6 pixels.
        if (!buttons[i].Create(labels[i], style, RECT{150 + i * 80, 10, 150 + i * 80 + 74, 64}, &site, 200 + i)) {
            facts->push_back("the buttons cannot be made");
            return false;
        }
    }
    // The default button asks for the system's visual style; where there is
    // none (as here) it keeps its classic face.
    buttons[0].SetButtonStyleBits(ButtonStyleSemiFlat | ButtonStyleFocusRect | ButtonStyleWinTheme);
    buttons[1].SetButtonStyleBits(ButtonStyleOfficeXP);
    auto* office2003 = new CSTButtonThemeOffice2003;
    office2003->m_nThemeKind = 2;
    buttons[2].SetTheme(office2003);
    EnableWindow(buttons[2].GetSafeHwnd(), FALSE);
    buttons[3].SetButtonStyleBits(ButtonStyleImageAbove | ButtonStyleSemiFlat);
    // The first 16 x 16 cell of the toolkit's window-command images.
    if (!buttons[3].SetBitmap(SIZE{16, 16}, 9102)) {
        facts->push_back("button image 9102 cannot be loaded");
        return false;
    }
    SetFocus(buttons[0].GetSafeHwnd());
    // The same button is asked twice, first with the focus and then with it on an edit box, to
    // show whether its default state follows the focus.
    const bool focusDef = (buttons[0].SendMessage(WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
    SetFocus(phone.GetSafeHwnd());
    const bool otherDef = (buttons[0].SendMessage(WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
    facts->push_back(std::string("button-dlgcode focus=") + (focusDef ? "DEFPUSH" : "UNDEFPUSH") +
                     " nofocus=" + (otherDef ? "DEFPUSH" : "UNDEFPUSH"));

    // A three-column splitter (100, 150, 200) whose column 1 is hidden and
    // shown again.
    auto splitter = std::make_unique<CSTSplitterWnd>();
    // Declared after the splitter and therefore destroyed first, so the splitter object is still
    // there when its parent window goes.
    CWnd holder;
    holder.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, 10, 80, 466, 170, site.GetSafeHwnd(), nullptr);
    if (!splitter->CreateStatic(&holder, 1, 3)) {
        facts->push_back("the splitter cannot be made");
        return false;
    }
    const int widths[3] = {100, 150, 200};
    for (int c = 0; c < 3; ++c)
        splitter->CreateView(0, c, RUNTIME_CLASS(PaneView), SIZE{widths[c], 0}, nullptr);
    // The widths are set again for all columns, and the layout below applies them. Together they
    // take 450 of the 466 pixels, leaving 16 for bars and borders.
    for (int c = 0; c < 3; ++c)
        splitter->SetColumnInfo(c, widths[c], 0);
    MoveWindow(splitter->GetSafeHwnd(), 0, 0, 466, 170, TRUE);
    splitter->RecalcLayout();
    // The call's result and the column count must both agree, so a hide that reports success but
    // leaves three columns is a failure.
    const bool hidden = splitter->HideColumn(1) && splitter->GetColumnCount() == 2;
    const bool shown = splitter->ShowColumn() && splitter->GetColumnCount() == 3;
    std::string restored = "splitter restore ";
    for (int c = 0; c < 3; ++c)
        restored += (c ? "," : "") + std::to_string(paneWidth(splitter->GetPane(0, c)));
    facts->push_back(hidden && shown ? restored : "splitter hide/show failed");

    // Paints what is still pending, so that the snapshot shows the finished controls.
    UpdateWindow(site.GetSafeHwnd());
    *pixels = uitest::Screen::snapshot(site.GetSafeHwnd());
    return true;
}

}  // namespace VNT::Probe
