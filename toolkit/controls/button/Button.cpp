/*
 * Paints a button through a replaceable theme object instead of leaving the drawing to the system.
 * The window procedure is the hub: paint and print requests go to DrawButton, which gathers the
 * current state into a draw-item structure and passes it by way of DrawItem to the theme. Other
 * messages and the setters change state kept in the button or its theme, and mostly invalidate so
 * that the next paint picks it up. Icons, resource ids and bitmaps all end up as one image object,
 * which the button owns until it is replaced or the button is destroyed.
 */
#include "toolkit/controls/button/Button.h"

#include "toolkit/controls/button/ButtonTheme.h"
#include "toolkit/common/drawing/DeviceContextScopes.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/resources/ResourceManager.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/images/Icons.h"
#include "platform/res/Resources.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace VNT {

using win::CButton;
IMPLEMENT_DYNAMIC(CSTButton, CButton)

namespace {

constexpr win::UINT kWmPrintClient = 0x0318;
constexpr win::LPARAM kPrfClient = 0x0004;

}  // namespace

CSTButton::CSTButton() : CSTThemeManagerStyleHost(RUNTIME_CLASS(CSTButtonThemeFactory)) {}

// Gives up the reference taken over in the pointer overload of SetIcon.
CSTButton::~CSTButton() {
    if (m_pIcon)
        m_pIcon->InternalRelease();
}

// The downcast is unchecked, so whatever is set as the theme must derive from CSTButtonTheme.
// Callers here test for null before using the result.
CSTButtonTheme* CSTButton::GetTheme() { return static_cast<CSTButtonTheme*>(CSTThemeManagerStyleHost::GetStyle()); }

// Does nothing before the window exists. No erase is requested, because painting covers the
// background itself.
void CSTButton::invalidate() {
    if (GetSafeHwnd())
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
}

// Builds an image object from copies of the icons and passes it to the pointer overload. A null
// normal icon fails and leaves the present image alone; a null hot icon is allowed.
win::BOOL CSTButton::SetIcon(win::SIZE size, win::HICON normal, win::HICON hot, win::BOOL redraw) {
    if (!normal)
        return win::FALSE;
    win::ICONINFO info;
    // If either dimension is zero, both are taken from the icon. GetIconInfo creates new bitmaps,
    // which must be deleted here or they leak.
    if ((size.cx == 0 || size.cy == 0) && win::GetIconInfo(normal, &info)) {
        win::BITMAP bm;
        if (win::GetObject(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm)) {
            size.cx = bm.bmWidth;
            // A monochrome icon has no colour bitmap, and its mask stacks two halves: a 32 by 64
            // mask means a 32 by 32 icon.
            size.cy = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
        }
        if (info.hbmColor)
            win::DeleteObject(info.hbmColor);
        if (info.hbmMask)
            win::DeleteObject(info.hbmMask);
    }
    auto* icon = new CSTKImageManagerIcon(0, size.cx, size.cy);
    // The images own what they hold: the caller keeps its icons.
    icon->GetIcon().SetIcon(win::CopyIcon(normal));
    if (hot)
        icon->GetHotIcon().SetIcon(win::CopyIcon(hot));
    SetIcon(size, icon, redraw);
    return win::TRUE;
}

// Takes over the caller's reference without adding one, and releases the image held before. Null
// leaves the button without an image.
void CSTButton::SetIcon(win::SIZE size, CSTKImageManagerIcon* icon, win::BOOL redraw) {
    if (m_pIcon)
        m_pIcon->InternalRelease();
    m_pIcon = icon;
    m_sizeImage = size;
    if (redraw && GetSafeHwnd())
        invalidate();
}

win::BOOL CSTButton::SetIcon(win::SIZE size, win::UINT normalId, win::UINT hotId, win::BOOL redraw) {
    CSTKResourceManager& resources = CSTKResourceManager::Instance();
    const win::HICON normal = resources.LoadIcon(normalId & 0xFFFF, size.cx, size.cy);
    const win::HICON hot = (hotId & 0xFFFF) ? resources.LoadIcon(hotId & 0xFFFF, size.cx, size.cy) : nullptr;
    win::BOOL result = win::FALSE;
    // A hot id of 0 means no hot icon is wanted. A nonzero one that fails to load fails the whole
    // call, and the old image stays.
    if (normal && (hot || !(hotId & 0xFFFF)))
        result = SetIcon(size, normal, hot, redraw);
    // SetIcon keeps copies.
    if (normal)
        win::DestroyIcon(normal);
    if (hot)
        win::DestroyIcon(hot);
    return result;
}

// Looks in the resource module first, when there is one, then in the search module. The old image
// is replaced only once a new one has been made.
win::BOOL CSTButton::SetBitmap(win::SIZE size, win::UINT id, win::BOOL redraw) {
    CSTKResourceManager& resources = CSTKResourceManager::Instance();
    win::BOOL alpha = win::FALSE;
    win::HBITMAP bitmap = nullptr;
    if (resources.GetResourceModule())
        bitmap = STKLoadBitmapResource(resources.GetResourceModule(), win::MAKEINTRESOURCE(id), &alpha);
    if (!bitmap)
        bitmap = STKLoadBitmapResource(resources.GetSearchModule(), win::MAKEINTRESOURCE(id), &alpha);
    if (!bitmap)
        return win::FALSE;
    win::BITMAP bm{};
    win::GetObject(bitmap, sizeof bm, &bm);
    // The bitmap's own size is used only when both dimensions are 0; a size such as 16 by 0 is
    // rejected below.
    if (size.cx == 0 && size.cy == 0)
        size = win::SIZE{bm.bmWidth, bm.bmHeight};
    if (size.cx <= 0 || size.cy <= 0) {
        win::DeleteObject(bitmap);
        return win::FALSE;
    }
    auto* icon = new CSTKImageManagerIcon(0, size.cx, size.cy);
    if (alpha && bm.bmBitsPixel == 32) {
        icon->GetIcon().AttachBitmap(bitmap);
        // The image now owns the bitmap, so clearing the variable keeps the DeleteObject below
        // from destroying it.
        bitmap = nullptr;
    } else {
        win::HIMAGELIST list = win::ImageList_Create(size.cx, size.cy, win::ILC_COLOR24 | win::ILC_MASK, 0, 1);
        win::HICON made = nullptr;
        if (list) {
            // The colour of the top left pixel becomes transparent. A bitmap wider than size.cx is
            // split into several images, of which the first is used: 32 pixels at a width of 16
            // give two.
            win::ImageList_AddMasked(list, bitmap, STKGetBitmapPixel(bitmap, 0, 0));
            made = win::ImageList_GetIcon(list, 0, win::ILD_NORMAL);
            // The icon made from the list is independent of it, so the list can go now.
            win::ImageList_Destroy(list);
        }
        if (made)
            icon->GetIcon().AttachIcon(made);
    }
    if (bitmap)
        win::DeleteObject(bitmap);
    // Neither route produced an image: the new object is released and the button keeps what it
    // had.
    if (icon->GetIcon().IsEmpty()) {
        icon->InternalRelease();
        return win::FALSE;
    }
    SetIcon(size, icon, redraw);
    return win::TRUE;
}

// Works by message, so without a window nothing is set and null is returned. Null also comes back
// when the window was using the system font, and passing null selects that font.
win::CFont* CSTButton::SetFontEx(win::CFont* font) {
    win::CFont* previous = nullptr;
    if (GetSafeHwnd()) {
        previous = win::CFont::FromHandle(reinterpret_cast<win::HFONT>(SendMessage(win::WM_GETFONT, 0, 0)));
        SendMessage(win::WM_SETFONT, reinterpret_cast<win::WPARAM>(font ? font->GetSafeHandle() : nullptr), win::TRUE);
    }
    return previous;
}

void CSTButton::ResetIconImages() {
    if (m_pIcon)
        m_pIcon->Refresh();
}

void CSTButton::SetTextAndImagePos(win::POINT image, win::POINT text, win::BOOL redraw) {
    m_ptImage = image;
    m_ptText = text;
    m_bUserPosition = win::TRUE;
    if (redraw && GetSafeHwnd())
        invalidate();
}

// Replaces the stored bits rather than merging them. Office XP wins if both looks are given; with
// neither bit the present theme stays.
win::DWORD CSTButton::SetButtonStyleBits(win::DWORD style, win::BOOL redraw) {
    const win::DWORD previous = m_dwButtonStyle;
    m_dwButtonStyle = style;
    if (style & ButtonStyleOfficeXP) {
        auto* theme = new CSTButtonThemeOfficeXP(win::FALSE);
        // Marks the theme as the Office XP kind, which SetXPColors checks before it casts.
        theme->m_nThemeKind = 1;
        SetTheme(theme);
    } else if (style & ButtonStyleFlat)
        SetTheme(new CSTButtonTheme);
    if (redraw && GetSafeHwnd())
        invalidate();
    return previous;
}

// Returns the face colour just given, not the previous one, and 0 when there is no theme.
win::COLORREF CSTButton::SetColors(win::COLORREF face, win::COLORREF light, win::COLORREF shadow, win::COLORREF text) {
    CSTButtonTheme* theme = GetTheme();
    if (!theme)
        return 0;
    theme->SetColors(face, light, shadow, text);
    return face;
}

void CSTButton::SetXPColors(win::COLORREF border, win::COLORREF hotBack, win::COLORREF pushedBack) {
    CSTButtonTheme* theme = GetTheme();
    // The kind stands in for a type check: without this test the cast below could treat another
    // theme as an Office XP one.
    if (!theme || theme->m_nThemeKind != 1)
        return;
    auto* xp = static_cast<CSTButtonThemeOfficeXP*>(theme);
    // Light and shadow edges get the same colour, which makes the border uniform.
    xp->SetLightColor(border);
    xp->SetShadowColor(border);
    xp->SetHotBackColor(hotBack);
    xp->SetPushedBackColor(pushedBack);
}

// The flag lives in the theme, not in the button. While it is off, GetIconSize, GetImagePos and
// GetTextPos report zeros.
void CSTButton::ToggleImage() {
    if (CSTButtonTheme* theme = GetTheme())
        theme->SetShowImage(!theme->GetShowImage());
    if (GetSafeHwnd())
        invalidate();
}

void CSTButton::Init() {
    // Button types are values within the mask, not separate bits, so they must be compared whole.
    // Runs at creation and again after BM_SETSTYLE, which can change the type.
    m_bOwnerDraw = (GetStyle() & win::BS_TYPEMASK) == win::BS_OWNERDRAW;
    invalidate();
}

std::string CSTButton::GetButtonText(win::BOOL removeAmpersands) const {
    std::string text = GetSafeHwnd() ? win::windowText(GetSafeHwnd()) : std::string();
    if (!removeAmpersands)
        return text;
    // Single ampersands go; a doubled one stands for one.
    std::string stripped;
    // "&Save && Exit" becomes "Save & Exit". In a pair the index skips to the second ampersand,
    // which is kept; a lone one at the end is dropped.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                stripped += text[++i];
            continue;
        }
        stripped += text[i];
    }
    return stripped;
}

// Fills in by hand the structure the system would send for an owner-drawn button, so all button
// types share one drawing route.
void CSTButton::DrawButton(win::CDC* dc) {
    win::DRAWITEMSTRUCT item;
    item.CtlType = win::ODT_BUTTON;
    item.CtlID = GetDlgCtrlID();
    item.hwndItem = GetSafeHwnd();
    item.hDC = dc->GetSafeHdc();
    GetClientRect(&item.rcItem);
    if (win::GetFocus() == GetSafeHwnd())
        item.itemState |= win::ODS_FOCUS;
    if (m_bPushed)
        item.itemState |= win::ODS_SELECTED;
    // The window's UI state says whether keyboard cues, the underlined letters and the focus
    // rectangle, are currently hidden.
    const auto ui = static_cast<win::UINT>(SendMessage(win::WM_QUERYUISTATE, 0, 0));
    if (ui & win::UISF_HIDEACCEL)
        item.itemState |= win::ODS_NOACCEL;
    if (ui & win::UISF_HIDEFOCUS)
        item.itemState |= win::ODS_NOFOCUSRECT;
    if (!win::IsWindowEnabled(GetSafeHwnd()))
        item.itemState |= win::ODS_DISABLED;
    DrawItem(&item);
}

void CSTButton::DrawItem(win::DRAWITEMSTRUCT* item) {
    if (CSTButtonTheme* theme = GetTheme())
        theme->DrawItem(item, this);
}

// Sets the button's own flag and sends no BM_SETCHECK, so the native check state is not touched.
void CSTButton::SetChecked(win::BOOL checked) {
    m_bChecked = checked;
    if (GetSafeHwnd())
        invalidate();
}

win::SIZE CSTButton::GetIconSize() {
    CSTButtonTheme* theme = GetTheme();
    return theme && theme->GetShowImage() && m_pIcon ? m_sizeImage : win::SIZE{0, 0};
}

win::POINT CSTButton::GetImagePos() {
    CSTButtonTheme* theme = GetTheme();
    return theme && theme->GetShowImage() ? m_ptImage : win::POINT{0, 0};
}

win::POINT CSTButton::GetTextPos() {
    CSTButtonTheme* theme = GetTheme();
    return theme && theme->GetShowImage() ? m_ptText : win::POINT{0, 0};
}

// Capture counts too, so a pressed button stays hot when the mouse is dragged off it.
win::BOOL CSTButton::IsHotOrCaptured() const { return m_bHot || win::GetCapture() == GetSafeHwnd(); }

win::BOOL CSTButton::PreCreateWindow(win::CREATESTRUCT& cs) {
    m_bPreSubclassInit = win::FALSE;
    return CButton::PreCreateWindow(cs);
}

void CSTButton::OnThemeChanged() {
    if (GetSafeHwnd())
        invalidate();
}

void CSTButton::OnMouseMove(win::LPARAM lParam) {
    if ((GetStyle() & win::BS_TYPEMASK) == win::BS_GROUPBOX)
        return;
    win::RECT client{};
    GetClientRect(&client);
    // The casts to short keep the sign: with the mouse captured, a point left of the window
    // arrives as 0xFFFF and must read as -1, not 65535.
    const win::POINT pt{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
    const win::BOOL hot = pt.x >= client.left && pt.x < client.right && pt.y >= client.top && pt.y < client.bottom;
    // Going on only when the state changes avoids a repaint on each move and asks for leave
    // tracking once per entry. The request is used up by WM_MOUSELEAVE, which also clears m_bHot
    // so that the next entry asks again.
    if (hot == m_bHot)
        return;
    m_bHot = hot;
    invalidate();
    if (hot) {
        win::TRACKMOUSEEVENT track;
        track.dwFlags = win::TME_LEAVE;
        track.hwndTrack = GetSafeHwnd();
        win::TrackMouseEvent(&track);
    }
}

// Cases that return have dealt with the message fully; those that break still pass it to CButton
// at the end.
win::LRESULT CSTButton::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_PAINT: {
        // Drawn off screen and copied at once, so the face never shows
        // half drawn; straight onto the screen when no buffer can be had.
        win::CPaintDC paintDC(this);
        CSTKBufferDC buffer(paintDC);
        DrawButton(buffer.GetSafeHdc() ? static_cast<win::CDC*>(&buffer) : &paintDC);
        return 0;
    }
    case kWmPrintClient:
        if (lParam & kPrfClient) {
            win::CDC dc;
            dc.Attach(reinterpret_cast<win::HDC>(wParam));
            DrawButton(&dc);
            // The device context belongs to the sender. Without the detach, the destructor of dc
            // would delete it.
            dc.Detach();
            return 1;
        }
        break;
    // Claims the background as erased, which avoids flicker but leaves the theme to cover the
    // whole client area.
    case win::WM_ERASEBKGND: return 1;
    case win::WM_CREATE: {
        const win::LRESULT result = CButton::WindowProc(message, wParam, lParam);
        Init();
        return result;
    }
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
    case win::WM_ENABLE:
    case win::BM_SETSTYLE:
    case win::BM_SETCHECK:
    case win::WM_CAPTURECHANGED:
    case win::WM_UPDATEUISTATE:
    case win::WM_SETTEXT: {
        // The base class goes first so that the repaint shows the new focus, text or enabled
        // state.
        const win::LRESULT result = CButton::WindowProc(message, wParam, lParam);
        if (message == win::BM_SETSTYLE)
            Init();
        invalidate();
        return result;
    }
    case win::BM_SETSTATE: {
        // The system draws nothing while the button is hidden.
        const win::DWORD style = GetStyle();
        // The visible bit is changed directly in the style, so the window is not really hidden. It
        // must be put back right after the base call.
        win::SetWindowLongPtr(GetSafeHwnd(), win::GWL_STYLE, static_cast<win::LONG_PTR>(style & ~win::WS_VISIBLE));
        CButton::WindowProc(message, wParam, lParam);
        win::SetWindowLongPtr(GetSafeHwnd(), win::GWL_STYLE, static_cast<win::LONG_PTR>(style));
        // DrawButton turns this flag into the selected state.
        m_bPushed = wParam != 0;
        invalidate();
        return 0;
    }
    case win::WM_GETDLGCODE:
        // The owner-drawn type occupies the bits that would mark a default push button, so the
        // dialog is told through this answer, while the button has focus.
        if (m_bOwnerDraw)
            return win::DLGC_BUTTON | (win::GetFocus() == GetSafeHwnd() ? win::DLGC_DEFPUSHBUTTON : 0);
        break;
    case win::WM_SYSCOLORCHANGE:
    case win::WM_SETTINGCHANGE:
        if (CSTButtonTheme* theme = GetTheme())
            theme->RefreshMetrics();
        invalidate();
        break;
    case win::WM_MOUSEMOVE: OnMouseMove(lParam); break;
    case win::WM_MOUSELEAVE:
        if (m_bHot) {
            m_bHot = win::FALSE;
            invalidate();
        }
        break;
    default: break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
