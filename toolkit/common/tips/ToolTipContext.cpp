/*
 * Turns the mouse and keyboard messages of many windows into one shared tip. FilterToolTipMessage
 * hides the tip on button presses and keys; on other mouse messages it asks the window's
 * OnToolHitTest for a tool, compares it with the last one, and either relays the message or swaps
 * the tool registered in the tip window. EnsureToolTipWindow makes that window on demand and
 * configures it at once, so changing the style or a delay simply destroys it and lets the next
 * message rebuild it. Hit tests fill their record through FillInToolInfo, whose text copy the
 * filter frees.
 */
#include "toolkit/common/tips/ToolTipContext.h"

#include "platform/gdi/text/Text.h"
#include "platform/mfc/controls/CToolTipCtrl.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/drawing/NonClientMetrics.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/system/ModuleHandle.h"
#include "toolkit/common/tips/ToolTipContextToolTip.h"

#include <cstdlib>
#include <cstring>

namespace VNT {

namespace {

// The high word holds major version 5 and the low word 0x50, which is 80, so versions compare as
// plain numbers.
constexpr win::DWORD kComCtl580 = 0x50050;  // 5.80
constexpr win::UINT kWmSetFont = 0x0030;

// Uses malloc because FilterToolTipMessage releases the text with free. A null text gives an
// allocated empty string, so a null result means only that the allocation failed.
char* copyText(const char* text) {
    const std::size_t n = text ? std::strlen(text) : 0;
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy) {
        if (n)
            std::memcpy(copy, text, n);
        copy[n] = 0;
    }
    return copy;
}

// The messages that can bring up a tip: mouse moves in the client area or outside it (0xA0), and
// button releases.
bool isShowingMessage(win::UINT m) {
    return m == 0xA0 || m == win::WM_MOUSEMOVE || m == win::WM_LBUTTONUP || m == win::WM_RBUTTONUP ||
           m == win::WM_MBUTTONUP;
}

bool isHidingMessage(win::UINT m) {
    const bool buttonDown = m == win::WM_LBUTTONDOWN || m == win::WM_RBUTTONDOWN || m == win::WM_MBUTTONDOWN;
    const bool doubleClick = m == win::WM_LBUTTONDBLCLK || m == win::WM_RBUTTONDBLCLK || m == win::WM_MBUTTONDBLCLK;
    // 0xA1 to 0xA9 are the non-client button messages; 0xA2, 0xA5 and 0xA8 are the releases among
    // them, which do not hide the tip.
    const bool nonClientButton = m >= 0xA1 && m <= 0xA9 && m != 0xA2 && m != 0xA5 && m != 0xA8;
    // 0x100 to 0x108 are keyboard messages from WM_KEYDOWN on, key releases included, so typing
    // hides the tip too.
    return buttonDown || doubleClick || nonClientButton || (m >= 0x100 && m <= 0x108);
}

bool anyButtonDown() {
    return win::GetKeyState(win::VK_LBUTTON) < 0 || win::GetKeyState(win::VK_RBUTTON) < 0 ||
           win::GetKeyState(win::VK_MBUTTON) < 0;
}

// The rectangle counts besides window and id, so a tool that moved or changed size is registered
// afresh. The text takes no part in the comparison.
bool sameTool(const STKToolInfo& a, const STKToolInfo& b) {
    return a.hwnd == b.hwnd && a.uId == b.uId && a.rect.left == b.rect.left && a.rect.top == b.rect.top &&
           a.rect.right == b.rect.right && a.rect.bottom == b.rect.bottom;
}

}  // namespace

CSTKToolTipContext::CSTKToolTipContext() {
    // Half the screen width until SetMaxTipWidth changes it: 960 on a screen 1920 pixels wide.
    m_nMaxTipWidth = win::GetSystemMetrics(win::SM_CXSCREEN) / 2;
    m_dwComCtlVersion = STKGetComCtlVersion();
    STKNonClientMetrics metrics;
    // Both fonts start from the system's message font and differ only in weight, 400 for the body
    // and 700 for titles.
    win::LOGFONT font = metrics.lfMessageFont;
    font.lfWeight = 400;
    m_fnt.CreateFontIndirect(&font);
    font.lfWeight = 700;
    m_fntBold.CreateFontIndirect(&font);
}

CSTKToolTipContext::~CSTKToolTipContext() { DestroyToolTip(); }

void CSTKToolTipContext::DestroyToolTip() {
    if (!m_pToolTip)
        return;
    // The member is cleared before the window goes, so code reached during the destruction finds
    // no tip. Forgetting the last tool makes the next hit count as new, which gets it registered
    // in the next, empty tip window.
    win::CWnd* tip = m_pToolTip;
    m_pToolTip = nullptr;
    if (tip->GetSafeHwnd())
        tip->DestroyWindow();
    delete tip;
    m_lastInfo = STKToolInfo{};
}

// Only constructs the object; EnsureToolTipWindow creates its window. DestroyToolTip deletes the
// result, so an override must return an object made with new.
win::CWnd* CSTKToolTipContext::CreateToolTip(win::CWnd* /*owner*/) {
    switch (m_nStyle) {
    case Office: return new CSTKToolTipContextToolTip(this);
    case RichText: return new CSTKRichEditToolTip(this);
    case Luna: return new CSTKLunaToolTip(this);
    case Office2007: return new CSTKOffice2007ToolTip(this);
    case Html: return new CSTKHtmlToolTip(this);
    default: return new win::CToolTipCtrl;  // Standard and Balloon
    }
}

void CSTKToolTipContext::SetStyle(int style) {
    if (style == m_nStyle)
        return;
    // Without version 5.80 the request is dropped and the current style stays.
    if (style == Balloon && m_dwComCtlVersion < kComCtl580)
        return;
    m_nStyle = style;
    DestroyToolTip();
    // The light border and the missing shadow belong to the Office style alone, so every other
    // style removes both bits.
    if (style == Office)
        ChangeTipStyles(0, STK_TTS_LIGHTBORDER | STK_TTS_NOSHADOW);
    else
        ChangeTipStyles(STK_TTS_LIGHTBORDER | STK_TTS_NOSHADOW, 0);
}

void CSTKToolTipContext::ChangeTipStyles(win::DWORD remove, win::DWORD add) {
    // Removal is applied last, so a bit named in both arguments ends up cleared.
    const win::DWORD styles = (m_dwTipStyles | add) & ~remove;
    if (styles == m_dwTipStyles)
        return;
    m_dwTipStyles = styles;
    DestroyToolTip();
}

win::COLORREF CSTKToolTipContext::GetTipBkColor() const {
    return m_clrTipBack != static_cast<win::COLORREF>(-1) ? m_clrTipBack : CSTKColorManager::Instance().GetColor(24);
}

win::COLORREF CSTKToolTipContext::GetTipTextColor() const {
    if (m_clrTipText != static_cast<win::COLORREF>(-1))
        return m_clrTipText;
    // With no text colour set, this style takes a fixed grey, 76 in each channel, instead of the
    // colour table's entry.
    if (m_nStyle == Office2007)
        return static_cast<win::COLORREF>(76 | (76 << 8) | (76 << 16));
    return CSTKColorManager::Instance().GetColor(23);
}

void CSTKToolTipContext::SetTipColors(win::COLORREF background, win::COLORREF text) {
    m_clrTipBack = background;
    m_clrTipText = text;
}

// A tip window learns its delays only from ConfigureToolTip, so the present one is destroyed and
// the next one picks up the new value.
void CSTKToolTipContext::SetDelayTime(win::WPARAM kind, int delay) {
    if (kind == STK_TTDT_INITIAL)
        m_nDelayInitial = delay;
    else if (kind == STK_TTDT_RESHOW)
        m_nDelayReshow = delay;
    else if (kind == STK_TTDT_AUTOPOP)
        m_nDelayAutoPop = delay;
    DestroyToolTip();
}

// The last tool stays remembered, so further moves over it are merely relayed to a deactivated
// window. The tip returns once the hit test reports a different tool and ShowNewTool activates the
// window again.
void CSTKToolTipContext::CancelToolTips() {
    if (m_pToolTip && m_pToolTip->GetSafeHwnd())
        m_pToolTip->SendMessage(STK_TTM_ACTIVATE, win::FALSE);
}

bool CSTKToolTipContext::EndsInPlaceTip(win::UINT message) {
    // Differs from isHidingMessage: button releases count here, while double clicks and key
    // releases do not.
    switch (message) {
    case win::WM_KEYDOWN:
    case win::WM_SYSKEYDOWN:
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONUP:
    case win::WM_RBUTTONDOWN:
    case win::WM_RBUTTONUP:
    case win::WM_MBUTTONDOWN:
    case win::WM_MBUTTONUP:
    case win::WM_MOUSEWHEEL:
    case win::WM_MOUSELEAVE: return true;
    default: return false;
    }
}

// Runs once for each window made. Colours and delays still at -1 are not sent, which leaves the
// tip window's own defaults in force.
void CSTKToolTipContext::ConfigureToolTip() {
    win::CWnd* tip = m_pToolTip;
    tip->SendMessage(kWmSetFont, reinterpret_cast<win::WPARAM>(static_cast<win::HFONT>(m_fnt)), win::FALSE);
    tip->SendMessage(STK_TTM_SETMAXTIPWIDTH, 0, m_nMaxTipWidth);
    tip->SendMessage(STK_TTM_SETMARGIN, 0, reinterpret_cast<win::LPARAM>(&m_rcMargin));
    if (m_clrTipBack != static_cast<win::COLORREF>(-1))
        tip->SendMessage(STK_TTM_SETTIPBKCOLOR, m_clrTipBack);
    if (m_clrTipText != static_cast<win::COLORREF>(-1))
        tip->SendMessage(STK_TTM_SETTIPTEXTCOLOR, m_clrTipText);
    if (m_nDelayReshow != -1)
        tip->SendMessage(STK_TTM_SETDELAYTIME, STK_TTDT_RESHOW, m_nDelayReshow);
    if (m_nDelayInitial != -1)
        tip->SendMessage(STK_TTM_SETDELAYTIME, STK_TTDT_INITIAL, m_nDelayInitial);
    if (m_nDelayAutoPop != -1)
        tip->SendMessage(STK_TTM_SETDELAYTIME, STK_TTDT_AUTOPOP, m_nDelayAutoPop);
    // A new window starts inactive, so nothing shows before ShowNewTool has registered a tool.
    tip->SendMessage(STK_TTM_ACTIVATE, win::FALSE);
}

bool CSTKToolTipContext::EnsureToolTipWindow(win::CWnd* window) {
    // The tip is owned by the top-level window, so when the mouse goes to a window under another
    // top-level, the tip is destroyed and made again for that one.
    win::HWND ownerHwnd = win::GetAncestor(window->GetSafeHwnd(), win::GA_ROOT);
    win::CWnd* owner = win::CWnd::FromHandle(ownerHwnd);
    if (m_pToolTip && m_pToolTip->GetSafeHwnd() &&
        win::GetWindow(m_pToolTip->GetSafeHwnd(), win::GW_OWNER) != ownerHwnd)
        DestroyToolTip();
    if (!m_pToolTip)
        m_pToolTip = CreateToolTip(owner);
    if (!m_pToolTip)
        return false;
    // Covers a fresh object as well as one whose window is gone; the latter is given a new window
    // and configured again.
    if (!m_pToolTip->GetSafeHwnd()) {
        // The two kinds of tip are created through their own types, so the casts find out which
        // one this is. An object of neither kind counts as a failure, which limits what a
        // CreateToolTip override may return.
        auto* drawn = dynamic_cast<CSTKToolTipContextToolTip*>(m_pToolTip);
        auto* common = dynamic_cast<win::CToolTipCtrl*>(m_pToolTip);
        const bool made =
            drawn ? drawn->Create(owner, m_dwTipStyles | 3) != win::FALSE
            : common
                ? common->Create(owner, m_dwTipStyles | 3 | (m_nStyle == Balloon ? win::TTS_BALLOON : 0)) != win::FALSE
                : false;
        if (!made)
            return false;
        ConfigureToolTip();
    }
    return true;
}

void CSTKToolTipContext::ShowNewTool(STKToolInfo& info, const STKToolInfoExtra& extra, win::MSG& relay,
                                     bool ownerActive) {
    info.uFlags &= 0x3FFFFFFFu;
    m_pToolTip->SendMessage(STK_TTM_ADDTOOL, 0, reinterpret_cast<win::LPARAM>(&info));
    // The title message is kept from the rich text and HTML tips, and from the standard tip when
    // the common controls are older than 5.80.
    if (m_nStyle != RichText && m_nStyle != Html && (m_dwComCtlVersion >= kComCtl580 || m_nStyle != Standard)) {
        if (m_bShowTitleAndDescription && !extra.title.IsEmpty() && !extra.description.IsEmpty()) {
            m_pToolTip->SendMessage(STK_TTM_SETTITLE, static_cast<win::WPARAM>(m_nIconTitle),
                                    reinterpret_cast<win::LPARAM>(extra.title.GetString()));
            // The tool was added with its plain text, and the description now replaces it. Working
            // on a copy of the record leaves in info the allocated pointer that the filter frees
            // afterwards.
            STKToolInfo text = info;
            text.lpszText = const_cast<char*>(extra.description.GetString());
            m_pToolTip->SendMessage(STK_TTM_UPDATETIPTEXT, 0, reinterpret_cast<win::LPARAM>(&text));
        } else {
            m_pToolTip->SendMessage(STK_TTM_SETTITLE, 0, reinterpret_cast<win::LPARAM>(""));
        }
    }
    if (m_bShowImage) {
        // The image id is the tool id plus the base: tool 12 with base 1000 asks for image 1012.
        CSTKImageManagerIcon* icon = CSTKImageManager::Instance().GetImage(
            static_cast<win::UINT>(info.uId) + static_cast<win::UINT>(m_nImageBase), m_nImageWidth);
        m_pToolTip->SendMessage(STK_TTM_SETIMAGE, 0, reinterpret_cast<win::LPARAM>(icon));
    }
    if ((info.uFlags & STK_TTF_ALWAYSTIP) || ownerActive) {
        m_pToolTip->SendMessage(STK_TTM_ACTIVATE, win::TRUE);
        // Raises the tip without moving, sizing or activating it, since activation would take the
        // focus from the owner.
        win::SetWindowPos(m_pToolTip->GetSafeHwnd(), win::HWND_TOPMOST, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    }
    // Comes last because a drawn tip ignores events until it is active, and can only find tools it
    // already holds.
    m_pToolTip->SendMessage(STK_TTM_RELAYEVENT, 0, reinterpret_cast<win::LPARAM>(&relay));
}

void CSTKToolTipContext::FilterToolTipMessage(win::CWnd* window, win::UINT message, win::WPARAM wParam,
                                              win::LPARAM lParam) {
    win::MSG msg;
    msg.hwnd = window ? window->GetSafeHwnd() : nullptr;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    win::GetCursorPos(&msg.pt);
    FilterToolTipMessage(window, msg);
}

void CSTKToolTipContext::FilterToolTipMessage(win::CWnd* window, const win::MSG& msg) {
    if (!window || !window->GetSafeHwnd())
        return;
    if (isHidingMessage(msg.message)) {
        CancelToolTips();
        return;
    }
    // While a button is held, moves may belong to a drag; they leave the tip as it is.
    if (!isShowingMessage(msg.message) || anyButtonDown())
        return;

    const bool ownerActive = CSTKDrawHelpers::IsTopParentActive(window->GetSafeHwnd()) != win::FALSE;
    // A tip still visible after its top-level window lost activation is taken down, and no hit
    // test runs for this message.
    if (m_pToolTip && m_pToolTip->GetSafeHwnd() && m_pToolTip->IsWindowVisible() && !ownerActive) {
        CancelToolTips();
        return;
    }

    if (!EnsureToolTipWindow(window))
        return;

    const bool extended = m_bShowTitleAndDescription || m_bShowImage;
    STKToolInfoExtra extra;
    STKToolInfo info;
    // The size tells the hit test which form it was given: FillInToolInfoEx writes to the extra
    // record only when it reads 44 here.
    info.cbSize = extended ? STK_TOOLINFO_EX_SIZE : STK_TOOLINFO_SIZE;
    if (extended)
        info.extra = &extra;
    win::POINT client = msg.pt;
    win::ScreenToClient(window->GetSafeHwnd(), &client);
    const win::INT_PTR hit = window->OnToolHitTest(win::CPoint(client.x, client.y), &info);

    if (m_bShowTitleAndDescription && info.lpszText && extra.title == info.lpszText)
        extra.title.Empty();
    if (!(m_dwTipStyles & STK_TTS_NOPREFIX)) {
        // The callback marker is not a readable pointer, so it must be kept from the stripping
        // here and from the free below.
        if (info.lpszText && info.lpszText != STKTextCallback())
            CSTKDrawHelpers::StripMnemonics(info.lpszText);
        CSTKDrawHelpers::StripMnemonics(extra.title);
    }

    win::MSG relay = msg;
    if (sameTool(info, m_lastInfo)) {
        if (hit != -1)
            m_pToolTip->SendMessage(STK_TTM_RELAYEVENT, 0, reinterpret_cast<win::LPARAM>(&relay));
    } else {
        // The previous tool goes before a new one is added, which keeps a single tool registered
        // at a time.
        m_pToolTip->SendMessage(STK_TTM_DELTOOL, 0, reinterpret_cast<win::LPARAM>(&m_lastInfo));
        if (hit == -1) {
            m_pToolTip->SendMessage(STK_TTM_ACTIVATE, win::FALSE);
        } else {
            ShowNewTool(info, extra, relay, ownerActive);
        }
    }
    // The record owns the malloc copy made by FillInToolInfo. The tip window has taken its own
    // copy of the text by now, so this one can go.
    if (info.lpszText && info.lpszText != STKTextCallback())
        std::free(info.lpszText);
    // Both pointers are cleared because the text has just been freed and the extra record lives in
    // this call's stack frame. Window, id and rectangle are what the next comparison needs.
    m_lastInfo = info;
    m_lastInfo.lpszText = nullptr;
    m_lastInfo.extra = nullptr;
}

void CSTKToolTipContext::FillInToolInfo(STKToolInfo* info, win::HWND hwnd, const win::RECT& rect, win::UINT_PTR id,
                                        const char* text) {
    // The caller must set cbSize before the hit test; a record with a smaller size is left
    // untouched.
    if (!info || info->cbSize < STK_TOOLINFO_SIZE)
        return;
    info->hwnd = hwnd;
    info->rect = rect;
    info->uId = id;
    info->lpszText = copyText(text);
}

void CSTKToolTipContext::FillInToolInfoEx(STKToolInfo* info, win::HWND hwnd, const win::RECT& rect, win::UINT_PTR id,
                                          const char* text, const char* title, const char* description,
                                          win::CCmdTarget* control) {
    // The plain fields are filled even when the record has no room for the extended ones, so a hit
    // test can call this for both forms.
    FillInToolInfo(info, hwnd, rect, id, text);
    if (!info || info->cbSize != STK_TOOLINFO_EX_SIZE || !info->extra)
        return;
    if (title && *title && description && *description) {
        info->extra->title = title;
        info->extra->description = description;
    }
    info->extra->control = control;
}

}  // namespace VNT
