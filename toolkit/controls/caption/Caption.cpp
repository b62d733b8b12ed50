/*
 * Runs a caption bar that lays out and paints one line of text, an icon and a button, and that can
 * lift a client window into a floating popup and put it back. A button click reaches the caption
 * as WM_COMMAND: with a close button it is passed to the owner, otherwise ShowPopupWindow opens
 * the popup, which takes the client as its child. SetChildWindow has to come first, because it
 * records the windows and rectangles the popup is placed from. The popup's focus timer and pin
 * button post messages back to the caption, which then destroys the popup and notifies the owner.
 * Painting is delegated to the current theme object.
 */
#include "toolkit/controls/caption/Caption.h"

#include "toolkit/controls/color/ColorDrawing.h"
#include "toolkit/controls/theme/AuxData.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DeviceContextScopes.h"
#include "toolkit/common/resources/ResourceManager.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <vector>

namespace VNT {

using win::CStatic;
using win::CWnd;
IMPLEMENT_DYNAMIC(CSTCaption, CStatic)
IMPLEMENT_DYNAMIC(CSTCaptionButton, CSTButton)
IMPLEMENT_DYNAMIC(CSTCaptionPopupWnd, CWnd)

namespace {

constexpr win::UINT kCaptionPins = 9302;
constexpr win::UINT kCaptionPopupText = 9347;
constexpr const char* kCaptionPopupClass = "STCaptionPopupWnd";
constexpr win::UINT_PTR kCaptionFocusTimer = 1;
// The message whose wParam carries the device context to paint into; CSTCaption::WindowProc
// answers it with the same drawing as WM_PAINT.
constexpr win::UINT kCaptionPrintClient = 0x0318;

// The colour manager takes a system colour index in a COLORREF parameter, hence the cast: the
// argument is an index, not an RGB value.
win::COLORREF captionSysColor(int index) {
    return CSTKColorManager::Instance().GetColor(static_cast<win::COLORREF>(index));
}

// Image `index` of the pins bitmap (16 x 15, magenta transparent), or null.
win::HICON captionPinIcon(int index) {
    win::CBitmap bitmap;
    if (!CSTKResourceManager::Instance().LoadBitmap(&bitmap, kCaptionPins))
        return nullptr;
    win::CImageList list;
    if (!list.Create(16, 15, win::ILC_COLOR24 | win::ILC_MASK, 0, 3))
        return nullptr;
    list.Add(&bitmap, win::RGB(255, 0, 255));
    // ImageList_GetIcon creates a new icon that outlives the local list, so the caller owns it.
    // CSTCaption::Create destroys its icon itself, while the popup keeps its two in CSTIconHandle
    // members.
    return win::ImageList_GetIcon(list.GetSafeHandle(), index, win::ILD_NORMAL);
}

// A null window yields an all-zero rectangle, which lets SetChildWindow do its size arithmetic
// even without a client, parent or grandparent.
win::RECT captionClientRect(win::HWND hwnd) {
    win::RECT r{};
    if (hwnd)
        win::GetClientRect(hwnd, &r);
    return r;
}

}  // namespace

// Icon handle.

CSTIconHandle::~CSTIconHandle() {
    if (m_hIcon)
        win::DestroyIcon(m_hIcon);
}

CSTIconHandle& CSTIconHandle::operator=(win::HICON icon) {
    // Assigning the handle already held must not destroy it, since it stays in use. Assigning null
    // releases the current icon.
    if (m_hIcon && m_hIcon != icon)
        win::DestroyIcon(m_hIcon);
    m_hIcon = icon;
    return *this;
}

// Caption button.

CSTCaptionButton::CSTCaptionButton() { SetFactory(RUNTIME_CLASS(CSTCaptionButtonThemeFactory)); }

// Ignores the style argument and returns the current style. It works as the refresh hook that
// copies the caption's look into the button, so m_pCaption has to be set beforehand; without it
// only the repaint happens.
win::DWORD CSTCaptionButton::SetButtonStyleBits(win::DWORD, win::BOOL redraw) {
    if (m_pCaption) {
        if (CSTButtonTheme* theme = GetTheme()) {
            theme->SetBackColor(m_pCaption->m_clrBack);
            theme->SetTextColor(m_pCaption->m_clrText);
            theme->SetShadowColor(captionSysColor(win::COLOR_3DDKSHADOW));
        }
        // The font is sent with redraw off, because the InvalidateRect below repaints once for
        // colours and font together.
        if (GetSafeHwnd())
            SendMessage(win::WM_SETFONT, reinterpret_cast<win::WPARAM>(m_pCaption->GetCaptionFont()->GetSafeHandle()),
                        win::FALSE);
    }
    if (redraw && GetSafeHwnd())
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
    return m_dwButtonStyle;
}

win::LRESULT CSTCaptionButton::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    return CSTButton::WindowProc(message, wParam, lParam);
}

// Caption.

CSTCaption::CSTCaption()
    : CSTThemeManagerStyleHost(RUNTIME_CLASS(CSTCaptionThemeFactory)),
      m_clrBorder(captionSysColor(win::COLOR_BTNFACE)),
      m_clrBack(captionSysColor(win::COLOR_BTNFACE)),
      m_clrText(captionSysColor(win::COLOR_BTNTEXT)) {
    // The icon is drawn at the small-icon size from CSTAuxData, capped at 16: a value of 12 gives
    // 12, a value of 20 gives 16. Zero or less keeps the default of 16.
    const CSTAuxData& aux = CSTAuxData::Instance();
    if (aux.m_cxSmIcon > 0)
        m_cxIcon = std::min(16, aux.m_cxSmIcon);
    if (aux.m_cySmIcon > 0)
        m_cyIcon = std::min(16, aux.m_cySmIcon);
}

// Deletes the popup, which the caption owns. If it is still open, its WM_DESTROY handling gives
// the client window back to its old parent.
CSTCaption::~CSTCaption() { destroyPopup(); }

// Prefers the font the window was given through WM_SETFONT and falls back to the shared one when
// there is no window or it reports none. FromHandle may return a temporary MFC wrapper, so use the
// result at once and don't store or delete it.
win::CFont* CSTCaption::GetCaptionFont() const {
    if (GetSafeHwnd())
        if (const auto font = reinterpret_cast<win::HFONT>(SendMessage(win::WM_GETFONT)))
            return win::CFont::FromHandle(font);
    return &CSTAuxData::Instance().m_font;
}

// The cast depends on the factory named in the constructor, whose CreateTheme makes only
// CSTCaptionTheme objects and classes derived from it. A factory that made another kind of style
// would break it.
CSTCaptionTheme* CSTCaption::GetThemeStyle() {
    return static_cast<CSTCaptionTheme*>(CSTThemeManagerStyleHost::GetStyle());
}

// MFC's GetOwner falls back to the parent window when no owner is set, so notifications go to the
// parent until SetChildWindow names another window.
win::CWnd* CSTCaption::notifyTarget() const { return GetOwner(); }

win::BOOL CSTCaption::Create(win::CWnd* parent, const char* text, win::DWORD captionStyle, win::DWORD style,
                             const win::RECT& rect, win::UINT id) {
    if (!parent || !parent->GetSafeHwnd())
        return win::FALSE;
    // The static gets an empty title because the text lives in m_strText and is drawn by the
    // theme. WS_CLIPCHILDREN keeps the bar's drawing off the button.
    if (!CStatic::Create("", style | win::WS_CLIPCHILDREN, rect, parent, id))
        return win::FALSE;
    SendMessage(win::WM_SETFONT, reinterpret_cast<win::WPARAM>(CSTAuxData::Instance().m_font.GetSafeHandle()),
                win::FALSE);
    // The low three bits are the caption's own styles and the rest are extended window styles. For
    // example 0x204 stores 4, the close button, and adds 0x200 to the window's extended style.
    m_nCaptionStyle = static_cast<int>(captionStyle & 7);
    if (captionStyle & ~7u) {
        const auto ex = static_cast<win::DWORD>(win::GetWindowLongPtr(GetSafeHwnd(), win::GWL_EXSTYLE));
        win::SetWindowLongPtr(GetSafeHwnd(), win::GWL_EXSTYLE, static_cast<win::LONG_PTR>(ex | (captionStyle & ~7u)));
    }
    m_strText = text ? text : "";
    const win::RECT none{0, 0, 0, 0};
    if (m_nCaptionStyle & CaptionStyleCloseButton) {
        // A close button that cannot be made fails the caption (not -1,
        // which callers would read as success).
        if (!m_button.Create("",
                             win::WS_CHILD | win::WS_VISIBLE | win::BS_OWNERDRAW | win::BS_ICON | win::BS_CENTER |
                                 win::BS_VCENTER,
                             none, this, STCaptionButtonId))
            return win::FALSE;
        if (const win::HICON cross = captionPinIcon(2)) {
            m_button.SetIcon(win::SIZE{16, 15}, cross);
            win::DestroyIcon(cross);
        }
    } else {
        // Created without WS_VISIBLE, unlike the close button: it stays hidden until
        // SetChildWindow shows it.
        if (!m_button.Create(m_strText.c_str(), win::WS_CHILD | win::BS_OWNERDRAW | win::BS_ICON | win::BS_VCENTER,
                             none, this, STCaptionButtonId))
            return win::FALSE;
        // The themes read this flag to pick the background and to decide whether the button draws
        // the caption's text.
        m_bTextButton = win::TRUE;
    }
    // The link must be in place before SetButtonStyleBits, which reads the colours and font
    // through it.
    m_button.m_pCaption = this;
    m_button.SetButtonStyleBits(0, win::FALSE);
    // Changed extended styles affect the frame only after SWP_FRAMECHANGED makes the window
    // recalculate it; position, size and z-order stay as they are.
    win::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                          win::SWP_FRAMECHANGED);
    // The button was made with an empty rectangle because GetButtonRect returns zeros until the
    // button window exists. Now it can be measured and placed.
    win::RECT button{};
    GetButtonRect(&button);
    m_button.MoveWindow(button, win::FALSE);
    return win::TRUE;
}

void CSTCaption::SetCaptionColors(win::COLORREF border, win::COLORREF background, win::COLORREF text) {
    m_clrBorder = border;
    m_clrBack = background;
    m_clrText = text;
    // Marks the colours as chosen by the caller, so that a later WM_SYSCOLORCHANGE doesn't replace
    // them with the system ones.
    m_bUserColors = win::TRUE;
    if (m_button.GetSafeHwnd())
        m_button.SetButtonStyleBits(0, win::TRUE);
}

// A zero or null argument leaves that setting alone, so this call can't bring the border back to 0
// or remove an icon.
void CSTCaption::ModifyCaptionStyle(int borderSize, win::CFont* font, const char* text, win::HICON icon) {
    if (borderSize)
        m_nBorder = borderSize;
    if (font) {
        if (GetSafeHwnd())
            SendMessage(win::WM_SETFONT, reinterpret_cast<win::WPARAM>(font->GetSafeHandle()), win::FALSE);
        // The button holds a font of its own, so it needs the change as well as the caption.
        if (m_button.GetSafeHwnd())
            m_button.SendMessage(win::WM_SETFONT, reinterpret_cast<win::WPARAM>(font->GetSafeHandle()), win::FALSE);
    }
    if (text)
        m_strText = text;
    // Only the handle is stored, and the caption never destroys it. The caller must keep the icon
    // alive for as long as the caption shows it.
    if (icon)
        m_hIcon = icon;
    if (GetSafeHwnd())
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::TRUE);
}

// Takes a snapshot of the client, its parent and its grandparent while the client sits in its
// normal place. ShowPopupWindow and onPin work from these values, so call it again when the client
// or its parent changes. A null client clears the pointers, after which ShowPopupWindow returns
// FALSE.
void CSTCaption::SetChildWindow(win::CWnd* client, win::CWnd* notify) {
    m_pClient = client;
    m_pClientParent = client ? client->GetParent() : nullptr;
    m_pClientGrandparent = m_pClientParent ? m_pClientParent->GetParent() : nullptr;
    SetOwner(notify);
    const win::RECT parentClient = captionClientRect(m_pClientParent ? m_pClientParent->GetSafeHwnd() : nullptr);
    m_rcChild = captionClientRect(client ? client->GetSafeHwnd() : nullptr);
    // The height the parent has left over beside the client. With a parent client area 200 high
    // and a client 180 high it is 20, and onPin later puts the client's top at 20.
    m_nBannerHeight = (parentClient.bottom - parentClient.top) - (m_rcChild.bottom - m_rcChild.top);
    m_rcParent = parentClient;
    // The popup is to be a little larger than the parent's client area: with an edge metric of 2
    // it grows by 4 pixels on every side.
    const int cx = 2 * win::GetSystemMetrics(win::SM_CXEDGE);
    const int cy = 2 * win::GetSystemMetrics(win::SM_CYEDGE);
    m_rcParent.left -= cx;
    m_rcParent.right += cx;
    m_rcParent.top -= cy;
    m_rcParent.bottom += cy;
    // Kept so that ShowPopupWindow can tell how much the grandparent's height has changed since
    // this call.
    m_rcGrandparent = captionClientRect(m_pClientGrandparent ? m_pClientGrandparent->GetSafeHwnd() : nullptr);
    if (m_button.GetSafeHwnd())
        m_button.ShowWindow(win::SW_SHOW);
}

void CSTCaption::destroyPopup() {
    if (!m_pPopup)
        return;
    CSTCaptionPopupWnd* popup = m_pPopup;
    // The member is cleared before the window goes, so that code run by messages during
    // destruction doesn't find a half-destroyed popup.
    m_pPopup = nullptr;
    // Destroying the window before the object lets WM_DESTROY reach the popup's own WindowProc,
    // which returns the client to its old parent.
    if (popup->GetSafeHwnd())
        popup->DestroyWindow();
    delete popup;
}

// Hides and releases the button and closes the popup without telling the owner; onPin adds the
// notification itself.
void CSTCaption::KillChildWindow() {
    if (m_button.GetSafeHwnd()) {
        m_button.ShowWindow(win::SW_HIDE);
        m_button.SendMessage(win::BM_SETSTATE, 0, 0);
    }
    destroyPopup();
}

// Returns TRUE at once when the popup is already visible, and FALSE when SetChildWindow hasn't
// supplied live windows or the popup can't be created.
win::BOOL CSTCaption::ShowPopupWindow() {
    if (m_pPopup && m_pPopup->GetSafeHwnd() && m_pPopup->IsWindowVisible())
        return win::TRUE;
    if (!m_pClient || !m_pClientParent || !m_pClientGrandparent || !m_pClientParent->GetSafeHwnd() ||
        !m_pClientGrandparent->GetSafeHwnd())
        return win::FALSE;
    win::RECT rect = m_rcParent;
    // m_rcParent is in the parent's client coordinates, while a popup window is placed in screen
    // coordinates, so both corners are converted.
    win::POINT tl{rect.left, rect.top};
    win::POINT br{rect.right, rect.bottom};
    win::ClientToScreen(m_pClientParent->GetSafeHwnd(), &tl);
    win::ClientToScreen(m_pClientParent->GetSafeHwnd(), &br);
    rect = win::RECT{tl.x, tl.y, br.x, br.y};
    const win::RECT grand = captionClientRect(m_pClientGrandparent->GetSafeHwnd());
    // Follows the grandparent's change in height since SetChildWindow: recorded as 300 and now
    // 340, the popup's bottom moves down by 40. A smaller grandparent moves it up.
    rect.bottom += (grand.bottom - grand.top) - (m_rcGrandparent.bottom - m_rcGrandparent.top);
    if (!m_pPopup) {
        m_pPopup = new CSTCaptionPopupWnd;
        // Each failure return in the popup's Create comes before the client is reparented, so
        // deleting the popup here leaves the client where it was.
        if (!m_pPopup->Create(rect, this, m_pClient)) {
            delete m_pPopup;
            m_pPopup = nullptr;
            return win::FALSE;
        }
    }
    m_pPopup->MoveWindow(rect, win::TRUE);
    m_pPopup->ShowWindow(win::SW_SHOW);
    // Must follow MoveWindow, since the layout is computed from the popup's current client area.
    // The popup doesn't lay itself out on WM_SIZE.
    m_pPopup->RecalcLayout();
    // Keeps the button looking pushed while the popup is open; onPopupClose and KillChildWindow
    // release it.
    if (m_button.GetSafeHwnd())
        m_button.SendMessage(win::BM_SETSTATE, 1, 0);
    return win::TRUE;
}

// Draws straight to the window instead of waiting for WM_PAINT. Without a window it returns before
// storing the text or icon.
void CSTCaption::UpdateCaption(const char* text, win::HICON icon) {
    if (!GetSafeHwnd())
        return;
    win::CWindowDC dc(this);
    win::RECT client{};
    GetClientRect(&client);
    DrawCaptionBack(&dc, &client);
    if (text) {
        m_strText = text;
        UpdateCaptionText(&dc);
    }
    if (icon) {
        m_hIcon = icon;
        win::RECT area = iconArea();
        DrawCaptionIcon(&dc, &area);
    }
}

int CSTCaption::closeButtonRoom() {
    // The 18 pixels are the 16 of the button plus the 2 that GetButtonRect leaves free at the
    // right edge.
    return (m_nCaptionStyle & CaptionStyleCloseButton) && m_button.GetSafeHwnd() ? 18 : 0;
}

win::RECT CSTCaption::iconArea() {
    win::RECT area{};
    GetClientRect(&area);
    // The limit stops a very narrow caption from giving an inverted rectangle: 10 pixels wide with
    // a close button gives a right edge of 0, not -8.
    area.right = std::max<int>(area.left, area.right - closeButtonRoom());
    return area;
}

// Measures the text in the caption's font and returns a rectangle that starts at the border and is
// no wider than the room. Empty text or no window gives an all-zero rectangle.
win::RECT* CSTCaption::GetTextRect(win::RECT* rect) {
    *rect = win::RECT{};
    if (m_strText.empty() || !GetSafeHwnd())
        return rect;
    win::RECT client{};
    GetClientRect(&client);
    win::CClientDC dc(this);
    win::CFont* old = dc.SelectObject(GetCaptionFont());
    const win::SIZE size = dc.GetTextExtent(m_strText.c_str(), static_cast<int>(m_strText.size()));
    win::TEXTMETRIC tm{};
    win::GetTextMetrics(dc.GetSafeHdc(), &tm);
    if (old)
        dc.SelectObject(old);
    // The text gets one average character plus 12 pixels of slack. With a text extent of 80, an
    // average of 6, a border of 1 and a 200 by 20 client, the width is 98 and the result {1, 1,
    // 99, 19}. In a client 100 wide with an icon the room is only 82, so the right edge becomes
    // 83.
    const int width = size.cx + tm.tmAveCharWidth + 12;
    const int room = m_hIcon ? client.right - 18 - closeButtonRoom() : client.right;
    *rect = win::RECT{m_nBorder, m_nBorder, m_nBorder + std::min(room, width), client.bottom - m_nBorder};
    return rect;
}

win::RECT* CSTCaption::GetButtonRect(win::RECT* rect) {
    *rect = win::RECT{};
    if (!m_button.GetSafeHwnd())
        return rect;
    if (m_nCaptionStyle & CaptionStyleCloseButton) {
        win::RECT client{};
        GetClientRect(&client);
        // Centres the 15-pixel-high button: in a 200 by 21 client, top is 3 and the rectangle is
        // {182, 3, 198, 18}.
        const int top = (client.bottom - 15) / 2;
        *rect = win::RECT{client.right - 18, top, client.right - 2, top + 15};
        return rect;
    }
    // The text button covers exactly the text area, so it has to be moved whenever the text, font
    // or size changes that area.
    return GetTextRect(rect);
}

// Uses the same rectangle, font and format as CSTCaptionTheme::DrawCaptionText, so that the text
// is cut at the same place. Change them together.
std::string CSTCaption::GetShownText() {
    win::RECT r{};
    GetTextRect(&r);
    if (m_strText.empty() || !GetSafeHwnd())
        return std::string();
    // Laid out as drawn, on a scratch DC that shows nowhere.
    win::CClientDC screen(this);
    win::CDC dc;
    dc.CreateCompatibleDC(&screen);
    win::CFont* old = dc.SelectObject(GetCaptionFont());
    std::vector<char> buffer(m_strText.begin(), m_strText.end());
    buffer.push_back('\0');
    win::DrawText(dc.GetSafeHdc(), buffer.data(), static_cast<int>(m_strText.size()), &r,
                  win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX | win::DT_END_ELLIPSIS |
                      win::DT_MODIFYSTRING);
    if (old)
        dc.SelectObject(old);
    return std::string(buffer.data());
}

// Expects m_strText to hold the new text already, because the button's rectangle is measured from
// it.
void CSTCaption::UpdateCaptionText(win::CDC* dc) {
    if (m_button.GetSafeHwnd()) {
        m_button.SetWindowText(m_strText.c_str());
        win::RECT r{};
        GetButtonRect(&r);
        m_button.MoveWindow(r, win::TRUE);
    }
    DrawCaptionText(dc);
}

// This and the two methods below draw nothing when there is no theme object.
void CSTCaption::DrawCaptionBack(win::CDC* dc, win::RECT* rect) {
    if (CSTCaptionTheme* theme = GetThemeStyle())
        theme->DrawCaptionBack(dc, this, rect);
}

void CSTCaption::DrawCaptionText(win::CDC* dc) {
    if (CSTCaptionTheme* theme = GetThemeStyle())
        theme->DrawCaptionText(dc, this);
}

void CSTCaption::DrawCaptionIcon(win::CDC* dc, win::RECT* rect) {
    if (CSTCaptionTheme* theme = GetThemeStyle())
        theme->DrawCaptionIcon(dc, this, rect);
}

// The background must come first because it fills the area on which the text and icon are then
// drawn. WM_PAINT and the print message share this path.
void CSTCaption::paintAll(win::CDC* dc) {
    win::RECT client{};
    GetClientRect(&client);
    DrawCaptionBack(dc, &client);
    DrawCaptionText(dc);
    win::RECT area = iconArea();
    DrawCaptionIcon(dc, &area);
}

void CSTCaption::OnThemeChanged() {
    if (GetSafeHwnd())
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
}

// Handles a click on the popup's pin: the client goes back into the parent below the banner, and
// the owner is told.
void CSTCaption::onPin() {
    // Comes first because destroying the popup gives the client back to its old parent; only then
    // do the parent's client coordinates below apply to it.
    KillChildWindow();
    if (m_pClient && m_pClient->GetSafeHwnd() && m_pClientParent && m_pClientParent->GetSafeHwnd()) {
        win::RECT r = captionClientRect(m_pClientParent->GetSafeHwnd());
        // With a banner height of 20 and a parent client area of 300 by 200, the client is placed
        // at {0, 20, 300, 200}.
        r.top += m_nBannerHeight;
        m_pClient->MoveWindow(r, win::TRUE);
        m_rcChild = r;
    }
    win::CWnd* target = notifyTarget();
    if (target && win::IsWindow(target->GetSafeHwnd()))
        target->SendMessage(CAPTION_PIN);
    win::InvalidateRect(GetSafeHwnd(), nullptr, win::TRUE);
}

// Handles the popup's loss of focus. Unlike onPin it leaves the button visible, only released, so
// that the popup can be opened again.
void CSTCaption::onPopupClose() {
    if (m_button.GetSafeHwnd())
        m_button.SendMessage(win::BM_SETSTATE, 0, 0);
    destroyPopup();
    win::CWnd* target = notifyTarget();
    if (target && win::IsWindow(target->GetSafeHwnd()))
        target->SendMessage(CAPTION_POPUP_CLOSE);
    win::InvalidateRect(GetSafeHwnd(), nullptr, win::TRUE);
}

win::LRESULT CSTCaption::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_PAINT: {
        win::CPaintDC paintDC(this);
        CSTKBufferDC dc(paintDC);
        // The button paints itself, so its area is cut out of the clip region to keep the bar from
        // drawing over it. Its window rectangle is in screen coordinates and has to be converted
        // first.
        if (m_button.GetSafeHwnd() && m_button.IsWindowVisible()) {
            win::RECT b{};
            m_button.GetWindowRect(&b);
            win::POINT tl{b.left, b.top};
            win::POINT br{b.right, b.bottom};
            win::ScreenToClient(GetSafeHwnd(), &tl);
            win::ScreenToClient(GetSafeHwnd(), &br);
            win::ExcludeClipRect(dc.GetSafeHdc(), tl.x, tl.y, br.x, br.y);
        }
        paintAll(&dc);
        return 0;
    }
    case kCaptionPrintClient: {
        win::CDC dc;
        dc.Attach(reinterpret_cast<win::HDC>(wParam));
        paintAll(&dc);
        // The device context belongs to the sender. Without Detach, the CDC destructor would
        // delete it.
        dc.Detach();
        return 1;
    }
    // Reports the background as erased, since paintAll covers the client area anyway and a
    // separate erase would flicker.
    case win::WM_ERASEBKGND: return 1;
    case win::WM_WINDOWPOSCHANGED: {
        // The base class goes first: default handling of this message is what sends WM_SIZE and
        // WM_MOVE.
        const win::LRESULT result = CStatic::WindowProc(message, wParam, lParam);
        if (m_button.GetSafeHwnd()) {
            win::RECT r{};
            GetButtonRect(&r);
            m_button.MoveWindow(r, win::TRUE);
        }
        return result;
    }
    case win::WM_SIZE: {
        const win::LRESULT result = CStatic::WindowProc(message, wParam, lParam);
        // The icon sits at the right edge and moves with the width, so the whole bar is redrawn to
        // remove its old image.
        if (m_hIcon)
            win::RedrawWindow(GetSafeHwnd(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
        return result;
    }
    case win::WM_SYSCOLORCHANGE:
    case win::WM_SETTINGCHANGE:
        if (CSTCaptionTheme* theme = GetThemeStyle())
            theme->RefreshMetrics();
        // The theme's metrics are refreshed for both messages, but the caption's own colours
        // follow the system only on a colour change and only if SetCaptionColors was never called.
        if (message == win::WM_SYSCOLORCHANGE && !m_bUserColors) {
            m_clrText = captionSysColor(win::COLOR_BTNTEXT);
            m_clrBorder = captionSysColor(win::COLOR_BTNFACE);
            m_clrBack = captionSysColor(win::COLOR_BTNFACE);
            if (m_button.GetSafeHwnd())
                m_button.SetButtonStyleBits(0, win::TRUE);
        }
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
        break;
    case win::WM_COMMAND:
        // Both the id and the window handle must match, so other commands with the same id go on
        // to the base class.
        if (win::LOWORD(wParam) == STCaptionButtonId && reinterpret_cast<win::HWND>(lParam) == m_button.GetSafeHwnd()) {
            if (m_nCaptionStyle & CaptionStyleCloseButton) {
                win::CWnd* target = notifyTarget();
                if (target && win::IsWindow(target->GetSafeHwnd()))
                    target->SendMessage(win::WM_COMMAND, win::MAKEWPARAM(GetDlgCtrlID(), win::BN_CLICKED),
                                        reinterpret_cast<win::LPARAM>(GetSafeHwnd()));
            } else {
                ShowPopupWindow();
            }
            return 0;
        }
        break;
    // The popup posts these two messages to the caption, whose handlers then send the same message
    // number on to the owner.
    case CAPTION_PIN: onPin(); return 0;
    case CAPTION_POPUP_CLOSE: onPopupClose(); return 0;
    default: break;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

// Popup.

CSTCaptionPopupWnd::~CSTCaptionPopupWnd() {
    // Covers a popup deleted with its window still open. Destroying the window here, while the
    // object is still whole, lets WM_DESTROY give the client back.
    if (GetSafeHwnd())
        DestroyWindow();
}

win::BOOL CSTCaptionPopupWnd::Create(const win::RECT& rect, CSTCaption* caption, win::CWnd* client) {
    if (!caption || !client || !win::IsWindow(caption->GetSafeHwnd()) || !win::IsWindow(client->GetSafeHwnd()))
        return win::FALSE;
    win::WNDCLASS wc;
    // The window class is registered by the first popup and found again by later ones.
    if (!win::GetClassInfo(nullptr, kCaptionPopupClass, &wc)) {
        wc = win::WNDCLASS{};
        wc.style = win::CS_HREDRAW | win::CS_VREDRAW;
        // DefWindowProc is enough here, because MFC subclasses the window during CreateEx and
        // routes its messages to WindowProc.
        wc.lpfnWndProc = &win::DefWindowProc;
        wc.hCursor = win::LoadCursor(nullptr, win::IDC_ARROW);
        wc.hbrBackground = win::GetSysColorBrush(win::COLOR_BTNFACE);
        wc.lpszClassName = kCaptionPopupClass;
        if (!win::RegisterClass(&wc))
            return win::FALSE;
    }
    // Set before CreateEx because WindowProc already receives messages while the window is being
    // created.
    m_pCaption = caption;
    m_pClient = client;
    if (!CreateEx(win::WS_EX_TOOLWINDOW, kCaptionPopupClass, "", win::WS_POPUP | win::WS_VISIBLE | win::WS_DLGFRAME,
                  rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, caption->GetSafeHwnd(), nullptr))
        return win::FALSE;
    // The old parent must be read before SetParent replaces it; RestoreParent needs it later.
    m_pOldParent = client->GetParent();
    win::SetParent(client->GetSafeHwnd(), GetSafeHwnd());
    const std::string text = CSTKResourceManager::Instance().LoadString(kCaptionPopupText).GetString();
    const win::RECT none{0, 0, 0, 0};
    // Without the close-button style this caption makes a text button, which stays hidden since
    // SetChildWindow is not called for the inner caption.
    m_inner.Create(this, text.c_str(), CaptionStyleRaised,
                   win::WS_CHILD | win::WS_VISIBLE | win::SS_CENTER | win::SS_CENTERIMAGE, none, 0xFFFF);
    // The pin is a child of the popup, not of the inner caption, so its click arrives in the
    // popup's WindowProc. It borrows only colours and font from the inner caption.
    if (m_pin.Create(
            "", win::WS_CHILD | win::WS_VISIBLE | win::BS_OWNERDRAW | win::BS_ICON | win::BS_CENTER | win::BS_VCENTER,
            none, this, STCaptionButtonId)) {
        m_pin.m_pCaption = &m_inner;
        m_pin.SetButtonStyleBits(0, win::FALSE);
        m_iconNormal = captionPinIcon(0);
        m_iconHot = captionPinIcon(1);
        if (m_iconNormal)
            m_pin.SetIcon(win::SIZE{16, 15}, m_iconNormal, m_iconHot);
    }
    // Focus is polled every 10 milliseconds, because focus messages go to the window that gains or
    // loses it and not to the popup around it.
    win::SetTimer(GetSafeHwnd(), kCaptionFocusTimer, 10, nullptr);
    return win::TRUE;
}

// Places the caption strip at the top, the client below it and the pin at the strip's right end.
// In a 204 by 150 client area the strip is {2, 2, 202, 21}, the client {2, 21, 202, 148} and the
// pin {184, 4, 200, 19}, which is the 16 by 15 of its icon.
void CSTCaptionPopupWnd::RecalcLayout() {
    if (!GetSafeHwnd())
        return;
    win::RECT r{};
    GetClientRect(&r);
    r.left += 2;
    r.top += 2;
    r.right -= 2;
    r.bottom -= 2;
    const win::RECT strip{r.left, r.top, r.right, r.top + 19};
    if (m_inner.GetSafeHwnd())
        m_inner.MoveWindow(strip, win::TRUE);
    if (m_pClient && m_pClient->GetSafeHwnd())
        m_pClient->MoveWindow(win::RECT{r.left, strip.bottom, r.right, r.bottom}, win::TRUE);
    if (m_pin.GetSafeHwnd()) {
        const win::RECT pin{strip.right - 2 - 16, strip.top + 2, strip.right - 2, strip.bottom - 2};
        m_pin.MoveWindow(pin, win::TRUE);
        // The pin and the inner caption are overlapping siblings, so the pin has to be on top to
        // be seen and clicked.
        win::SetWindowPos(m_pin.GetSafeHwnd(), win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
    }
}

// Either window may be gone by now, so both are checked before the client is handed back.
void CSTCaptionPopupWnd::RestoreParent() {
    if (m_pClient && m_pOldParent && win::IsWindow(m_pClient->GetSafeHwnd()) &&
        win::IsWindow(m_pOldParent->GetSafeHwnd()))
        win::SetParent(m_pClient->GetSafeHwnd(), m_pOldParent->GetSafeHwnd());
}

win::BOOL CSTCaptionPopupWnd::CheckFocus() {
    // GetFocus returns null when the focus belongs to another thread's window, such as another
    // program's; that counts as outside too and closes the popup.
    const win::HWND focus = win::GetFocus();
    if (focus && (focus == m_inner.GetSafeHwnd() || focus == m_pin.GetSafeHwnd() || focus == GetSafeHwnd() ||
                  (m_pClient && focus == m_pClient->GetSafeHwnd())))
        return win::TRUE;
    // Posted, not sent: the caption deletes this popup, which must not
    // happen while its own handler runs.
    win::KillTimer(GetSafeHwnd(), kCaptionFocusTimer);
    // With the timer stopped above, one loss of focus posts one close message instead of another
    // on every tick.
    if (m_pCaption && m_pCaption->GetSafeHwnd())
        m_pCaption->PostMessage(CAPTION_POPUP_CLOSE);
    return win::FALSE;
}

win::LRESULT CSTCaptionPopupWnd::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_TIMER:
        if (wParam == kCaptionFocusTimer) {
            CheckFocus();
            return 0;
        }
        break;
    case win::WM_COMMAND:
        if (win::LOWORD(wParam) == STCaptionButtonId) {
            // Stops the focus check so that no close message follows the pin message. The pin
            // message is posted for the same reason as in CheckFocus.
            win::KillTimer(GetSafeHwnd(), kCaptionFocusTimer);
            if (m_pCaption && m_pCaption->GetSafeHwnd())
                m_pCaption->PostMessage(CAPTION_PIN);
            return 0;
        }
        break;
    case win::WM_PAINT: {
        win::CPaintDC dc(this);
        win::RECT r{};
        GetClientRect(&r);
        r.left += 1;
        r.top += 1;
        r.right -= 1;
        r.bottom -= 1;
        // The frame lies one pixel inside the client area, within the 2-pixel margin RecalcLayout
        // leaves free around the children.
        STColorFrame3d(&dc, r, captionSysColor(16), captionSysColor(20));
        if (m_inner.GetSafeHwnd())
            win::InvalidateRect(m_inner.GetSafeHwnd(), nullptr, win::TRUE);
        return 0;
    }
    case win::WM_DESTROY:
        win::KillTimer(GetSafeHwnd(), kCaptionFocusTimer);
        // WM_DESTROY arrives before the child windows are destroyed. If the client weren't moved
        // out here, it would be destroyed together with the popup.
        RestoreParent();
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
