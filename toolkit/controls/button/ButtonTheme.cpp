/*
 * Paints a button in one of three looks. DrawItem drives a paint: it tries the system visual style
 * for the background, falls back to the look's own background, then draws text, image and focus
 * rectangle on top. The looks differ by overriding these steps and RefreshMetrics, which loads the
 * colours and has to run before painting and again after a colour change. Themes keep colours, a
 * font pointer and flags but no per-button state, so every step asks the button for its style
 * bits, check, hot state, icon and gaps. Layout is worked out afresh at each paint.
 */
#include "toolkit/controls/button/ButtonTheme.h"

#include "toolkit/controls/button/Button.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/CheckerFill.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/images/ImageManagerIcon.h"

#include "platform/com/ComTypes.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/text/Text.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>

namespace VNT {

using win::CObject;
IMPLEMENT_DYNCREATE(CSTButtonThemeFactory, CSTThemeManagerStyleFactory)

namespace {

// Reads the colour manager at the moment of the call, so a colour stored from it goes stale until
// RefreshMetrics runs again.
win::COLORREF tableColor(int index) { return CSTKColorManager::Instance().GetColor(static_cast<win::COLORREF>(index)); }

// Draws a one-pixel edge just inside r. The top and left strips stop one pixel short, so the
// top-right and bottom-left corners belong to the bottomRight colour: for a 10 by 10 rectangle at
// 0, top covers x 0 to 8 and right covers column 9 at full height.
void frame3d(win::CDC* dc, const win::RECT& r, win::COLORREF topLeft, win::COLORREF bottomRight) {
    const win::RECT top{r.left, r.top, r.right - 1, r.top + 1};
    const win::RECT left{r.left, r.top, r.left + 1, r.bottom - 1};
    const win::RECT right{r.right - 1, r.top, r.right, r.bottom};
    const win::RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
    dc->FillSolidRect(&top, topLeft);
    dc->FillSolidRect(&left, topLeft);
    dc->FillSolidRect(&right, bottomRight);
    dc->FillSolidRect(&bottom, bottomRight);
}

void frame(win::CDC* dc, const win::RECT& r, win::COLORREF color) { frame3d(dc, r, color, color); }

// Takes the rectangle by value, so the caller's copy keeps its size. Nothing stops the result from
// turning inside out when the rectangle is narrower than 2 * dx or lower than 2 * dy.
win::RECT deflated(win::RECT r, int dx, int dy) {
    r.left += dx;
    r.right -= dx;
    r.top += dy;
    r.bottom -= dy;
    return r;
}

// The visual style's push-button part, its states and its text colour.
constexpr int kButtonPushPart = 1;
constexpr int kPushStateNormal = 1;
constexpr int kPushStateHot = 2;
constexpr int kPushStatePressed = 3;
constexpr int kPushStateDisabled = 4;
constexpr int kPushStateDefaulted = 5;
constexpr int kThemeTextColor = 3803;

// The button type is a number within BS_TYPEMASK, not a flag. Testing the BS_DEFPUSHBUTTON bit
// alone would also match types such as BS_AUTOCHECKBOX, whose value 3 contains that bit.
bool isDefPush(CSTButton* button) { return (button->GetStyle() & win::BS_TYPEMASK) == win::BS_DEFPUSHBUTTON; }

// Measures with whichever font is selected in the DC, so callers select the theme font first;
// otherwise the layout would not match the drawn text.
win::SIZE textExtent(win::CDC* dc, const std::string& text) {
    win::SIZE size{0, 0};
    win::GetTextExtentPoint32(dc->GetSafeHdc(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

}  // namespace

// Maps 1 to Office XP and 2 to Office 2003; any other number gives the default look and is
// recorded as kind 0, so theme 7 ends up with m_nThemeKind 0. The object is newly allocated and
// handed to the caller.
CSTThemeManagerStyle* CSTButtonThemeFactory::CreateTheme(int theme) {
    CSTButtonTheme* style = theme == 1   ? new CSTButtonThemeOfficeXP
                            : theme == 2 ? new CSTButtonThemeOffice2003
                                         : new CSTButtonTheme;
    style->m_nThemeKind = theme == 1 || theme == 2 ? theme : 0;
    return style;
}

CSTButtonTheme::CSTButtonTheme() = default;

// Loads standard values only; SetColors and the single colour setters store custom values instead.
// The derived looks call this first and then replace some of the entries.
void CSTButtonTheme::RefreshMetrics() {
    m_crBack.SetStandardValue(tableColor(15));
    m_crText.SetStandardValue(tableColor(18));
    m_crTextDisabled.SetStandardValue(tableColor(17));
    m_crBorderLight.SetStandardValue(tableColor(15));
    m_crBorderShadow.SetStandardValue(tableColor(16));
    m_crBorderHilite.SetStandardValue(tableColor(20));
    m_crBorder3DShadow.SetStandardValue(tableColor(21));
    m_themeButton.OpenThemeData(nullptr, "BUTTON");
}

// Tells whether hovering changes the look. A classic button without the flat bits has the same
// border hot or not, so it counts only when the visual style draws it.
win::BOOL CSTButtonTheme::IsHotTrackStyle(CSTButton* button) const {
    return UsesWinTheme(button) || (button->GetButtonStyleBits() & (ButtonStyleFlat | ButtonStyleSemiFlat)) != 0;
}

win::BOOL CSTButtonTheme::UsesWinTheme(CSTButton* button) const {
    if (!(button->GetButtonStyleBits() & ButtonStyleWinTheme))
        return win::FALSE;
    // The style bit is tested first, so a button that did not ask for the visual style never
    // causes it to be opened. The handle is shared by all buttons using this theme and is mutable,
    // which lets this const method open it late.
    if (!m_themeButton.IsThemeOpen() && !m_themeButton.OpenThemeData(button->GetSafeHwnd(), "BUTTON"))
        return win::FALSE;
    return m_themeButton.IsAppThemed();
}

// The order of the tests is the priority: disabled, pressed, hot, defaulted, normal. A checked
// button under the mouse gives pressed (3), not hot (2), because pushed counts the check.
int CSTButtonTheme::winThemeState(win::UINT state, CSTButton* button) {
    if (state & win::ODS_DISABLED)
        return kPushStateDisabled;
    if (pushed(state, button))
        return kPushStatePressed;
    if (button->IsHotOrCaptured())
        return kPushStateHot;
    return isDefPush(button) ? kPushStateDefaulted : kPushStateNormal;
}

// FALSE means that the visual style is not in use, and *color is then left untouched. A failed
// lookup still answers TRUE, with the theme's text colour.
win::BOOL CSTButtonTheme::winThemeTextColor(win::UINT state, CSTButton* button, win::COLORREF* color) const {
    if (!UsesWinTheme(button))
        return win::FALSE;
    // The text colour stands in when the style has none for the state.
    if (!win::SUCCEEDED(
            m_themeButton.GetThemeColor(kButtonPushPart, winThemeState(state, button), kThemeTextColor, color)))
        *color = m_crText;
    return win::TRUE;
}

win::BOOL CSTButtonTheme::DrawWinThemeBackground(win::DRAWITEMSTRUCT* item, CSTButton* button) {
    if (!UsesWinTheme(button))
        return win::FALSE;
    // The parent's colour goes down first because the visual style's button can leave its corners
    // transparent, and they would otherwise show old pixels. Without a brush from the parent the
    // system button face is used.
    win::HBRUSH brush = win::askParentColors(button->GetSafeHwnd(), item->hDC, win::WM_CTLCOLORBTN);
    win::FillRect(item->hDC, &item->rcItem, brush ? brush : win::GetSysColorBrush(win::COLOR_BTNFACE));
    // A failed draw answers FALSE, which makes DrawItem paint the look's own background over the
    // fill above.
    return win::SUCCEEDED(m_themeButton.DrawThemeBackground(
        item->hDC, kButtonPushPart, winThemeState(item->itemState, button), &item->rcItem, nullptr));
}

// A font given to the theme wins while its handle exists, then the button window's own font. The
// result is null when the window reports none, and callers then leave the DC's current font
// selected.
win::CFont* CSTButtonTheme::GetThemeFont(CSTButton* button) const {
    if (m_pFont && m_pFont->GetSafeHandle())
        return m_pFont;
    const auto font = reinterpret_cast<win::HFONT>(button->SendMessage(win::WM_GETFONT, 0, 0));
    return font ? win::CFont::FromHandle(font) : nullptr;
}

// Stores the pointer without copying, so the font object has to outlive its use by the theme. A
// null font or one without a handle is ignored, and the earlier font stays.
void CSTButtonTheme::SetFont(win::CFont* font) {
    if (font && font->GetSafeHandle())
        m_pFont = font;
}

void CSTButtonTheme::SetColors(win::COLORREF face, win::COLORREF light, win::COLORREF shadow, win::COLORREF text) {
    m_crBack.SetCustomValue(face);
    m_crBorderLight.SetCustomValue(light);
    m_crBorderShadow.SetCustomValue(shadow);
    m_crText.SetCustomValue(text);
}

// A checked button counts as held down, so it gets the sunken border and shifted content even when
// the mouse is not pressing it.
bool CSTButtonTheme::pushed(win::UINT state, CSTButton* button) {
    return (state & win::ODS_SELECTED) || button->GetChecked();
}

// Centres a box of cx by cy vertically in the client area: 16 pixels in a height of 24 gives y 4.
// Content larger than the button would give a negative offset, which is raised to 0 so that its
// top stays visible.
win::POINT CSTButtonTheme::CalcOffset(int cx, int cy, CSTButton* button) const {
    win::RECT client{};
    button->GetClientRect(&client);
    win::POINT pt{button->m_nBorderGap, (client.bottom - cy) / 2};
    if (button->GetButtonStyleBits() & ButtonStyleImageAbove)
        pt.x = (client.right - cx) / 2;
    pt.x = std::max<int>(pt.x, 0);
    pt.y = std::max<int>(pt.y, 0);
    return pt;
}

// Positions set by the user bypass all layout. Otherwise the text starts from CalcOffset's
// vertical centre and takes its x from the alignment styles.
win::POINT CSTButtonTheme::CalcTextPos(const win::RECT& rect, const win::SIZE& text, CSTButton* button) const {
    if (button->HasUserPositions())
        return button->GetTextPos();
    const bool above = (button->GetButtonStyleBits() & ButtonStyleImageAbove) != 0;
    const win::SIZE icon = button->GetIconSize();
    win::POINT pt = CalcOffset(text.cx, text.cy, button);
    pt.x = button->m_nBorderGap;
    // With the image above, text moves down by half the icon and half the gap while CalcImagePos
    // moves the icon up by half the text and half the gap. In a height of 60 with a 16 high icon,
    // 13 high text and gap 8, the icon takes y 12 to 28 and the text y 35 to 48.
    if (above)
        pt.y += icon.cy / 2 + button->m_nImageGap / 2;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask for both. No alignment
    // bits at all also ends in the centring branch.
    const win::DWORD align = button->GetStyle() & win::BS_CENTER;
    if (align == win::BS_LEFT) {
        if (!above)
            pt.x += button->m_nImageGap + icon.cx;
    } else if (align == win::BS_RIGHT) {
        pt.x = rect.right - button->m_nBorderGap - text.cx;
    } else {
        if (!above)
            pt.x += icon.cx;
        // Centres the text in the space right of the icon. With rect.right 98, border gap 4, a 16
        // wide icon beside it and 40 wide text, x starts at 20 and becomes (20 + 98 - 4 - 40) / 2
        // = 37.
        pt.x = (pt.x + rect.right - button->m_nBorderGap - text.cx) / 2;
    }
    return pt;
}

win::POINT CSTButtonTheme::CalcImagePos(win::CDC* dc, const win::RECT& rect, win::BOOL hasText,
                                        CSTButton* button) const {
    if (button->HasUserPositions())
        return button->GetImagePos();
    const win::SIZE icon = button->GetIconSize();
    win::POINT pt = CalcOffset(icon.cx, icon.cy, button);
    pt.x = button->m_nBorderGap;
    const win::DWORD style = button->GetStyle();
    if (button->GetButtonStyleBits() & ButtonStyleImageAbove) {
        if (hasText) {
            // The text height is needed before the text is drawn, so the theme font is selected
            // just for measuring and the old one put back. DrawButtonText uses the same font,
            // which keeps the two positions in step.
            win::CFont* font = GetThemeFont(button);
            win::CFont* old = font ? dc->SelectObject(font) : nullptr;
            const win::SIZE text = textExtent(dc, button->GetButtonText(win::TRUE));
            if (old)
                dc->SelectObject(old);
            pt.y -= text.cy / 2 + button->m_nImageGap / 2;
        }
        const win::DWORD align = style & win::BS_CENTER;
        if (align == win::BS_LEFT)
            pt.x = button->m_nBorderGap;
        else if (align == win::BS_RIGHT)
            pt.x = rect.right - icon.cx - button->m_nBorderGap;
        else
            pt.x = std::max<int>(rect.left, rect.left + (rect.right - rect.left - icon.cx) / 2);
    } else if (!hasText) {
        // Beside text the icon stays at the border gap. Alone it is centred only when both bits of
        // BS_CENTER are set and it fits; unlike text, an icon with no alignment bits stays at the
        // left.
        if ((style & win::BS_CENTER) == win::BS_CENTER && icon.cx <= rect.right - rect.left)
            pt.x = rect.left + (rect.right - rect.left - icon.cx) / 2;
        if ((style & win::BS_VCENTER) == win::BS_VCENTER && icon.cy <= rect.bottom - rect.top)
            pt.y = rect.top + (rect.bottom - rect.top - icon.cy) / 2;
    }
    return pt;
}

win::COLORREF CSTButtonTheme::GetTextColor(win::UINT state, CSTButton* button) const {
    win::COLORREF themed = 0;
    if (winThemeTextColor(state, button, &themed))
        return themed;
    return (state & win::ODS_DISABLED) ? m_crTextDisabled.GetColor() : m_crText.GetColor();
}

// The item's DC belongs to the caller, so it is attached for the paint and detached at the end;
// otherwise the wrapper's destructor would delete it. Background comes first because it covers the
// whole item rectangle.
void CSTButtonTheme::DrawItem(win::DRAWITEMSTRUCT* item, CSTButton* button) {
    win::CDC dc;
    dc.Attach(item->hDC);
    if (!DrawWinThemeBackground(item, button))
        DrawButtonBackground(item, button);
    dc.SetBkMode(win::TRANSPARENT);
    DrawButtonText(&dc, item->itemState, item->rcItem, button);
    DrawButtonImage(&dc, item->itemState, item->rcItem, button);
    if ((button->GetButtonStyleBits() & ButtonStyleFocusRect) && (item->itemState & win::ODS_FOCUS) &&
        !(item->itemState & win::ODS_NOFOCUSRECT))
        DrawFocusRect(&dc, item->rcItem, button);
    dc.Detach();
}

void CSTButtonTheme::DrawButtonText(win::CDC* dc, win::UINT state, const win::RECT& rect, CSTButton* button) {
    const std::string stripped = button->GetButtonText(win::TRUE);
    if (stripped.empty())
        return;
    win::CFont* font = GetThemeFont(button);
    win::CFont* old = font ? dc->SelectObject(font) : nullptr;
    // Size and position come from the text without ampersands, since a prefix character takes no
    // room when drawn as an underline. Measuring the raw text would push centred and right-aligned
    // text to the left.
    const win::SIZE size = textExtent(dc, stripped);
    win::POINT pt = CalcTextPos(deflated(rect, 2, 0), size, button);
    if (pushed(state, button) && m_bOffsetHiliteText) {
        ++pt.x;
        ++pt.y;
    }
    dc->SetTextColor(GetTextColor(state, button));
    // When accelerators are hidden the stripped text is drawn with DT_NOPREFIX, so an ampersand
    // still in it appears as a character. Otherwise DrawText turns the prefix into an underline.
    const std::string text = (state & win::ODS_NOACCEL) ? stripped : button->GetButtonText(win::FALSE);
    win::RECT at{pt.x, pt.y, pt.x + size.cx, pt.y + size.cy};
    win::DrawText(dc->GetSafeHdc(), text.c_str(), static_cast<int>(text.size()), &at,
                  win::DT_LEFT | win::DT_TOP | win::DT_SINGLELINE |
                      ((state & win::ODS_NOACCEL) ? win::DT_NOPREFIX : 0));
    if (old)
        dc->SelectObject(old);
}

// Pressed or checked, the image moves one pixel right and down whatever m_bOffsetHiliteText says.
// Disabled beats the other states, and the checked icon beats the pressed one, so clicking a
// checked button keeps its checked icon.
void CSTButtonTheme::DrawButtonImage(win::CDC* dc, win::UINT state, const win::RECT& rect, CSTButton* button) {
    CSTKImageManagerIcon* icon = button->GetIcon();
    if (!icon || !m_bShowImage)
        return;
    win::POINT pt = CalcImagePos(dc, rect, !button->GetButtonText(win::TRUE).empty(), button);
    const bool down = pushed(state, button);
    if (down) {
        ++pt.x;
        ++pt.y;
    }
    const win::SIZE size = button->GetIconSize();
    if (state & win::ODS_DISABLED)
        icon->DrawImage(dc->GetSafeHdc(), pt, icon->GetDisabledIcon(), size);
    else if (button->IsHotOrCaptured() || down)
        icon->DrawImage(dc->GetSafeHdc(), pt,
                        button->GetChecked()          ? icon->GetCheckedIcon()
                        : (state & win::ODS_SELECTED) ? icon->GetPressedIcon()
                                                      : icon->GetHotIcon(),
                        size);
    else
        icon->DrawImage(dc->GetSafeHdc(), pt, icon->GetIcon(), size);
}

void CSTButtonTheme::DrawButtonBackground(win::DRAWITEMSTRUCT* item, CSTButton* button) {
    win::CDC dc;
    dc.Attach(item->hDC);
    win::RECT r = item->rcItem;
    const bool down = pushed(item->itemState, button);
    const win::DWORD bits = button->GetButtonStyleBits();
    if ((bits & ButtonStyleCheckedPattern) && down)
        STKFillCheckerRect(item->hDC, r);
    else
        dc.FillSolidRect(&r, m_crBack);
    // Raised borders put the highlight at top left and the shadow at bottom right; swapping the
    // two when down makes the button look sunken. Flat is tested before semi-flat, so a button
    // with both bits shows a border only while hot or down.
    const win::COLORREF hilite = m_crBorderHilite, shadow = m_crBorderShadow;
    if (bits & ButtonStyleFlat) {
        if (button->IsHotOrCaptured() || down)
            frame3d(&dc, r, down ? shadow : hilite, down ? hilite : shadow);
    } else if (bits & ButtonStyleSemiFlat) {
        frame3d(&dc, r, down ? shadow : hilite, down ? hilite : shadow);
    } else {
        // A default button gets an extra outer frame, and r shrinks by one so that the two bevel
        // rings move inwards instead of covering it.
        if (isDefPush(button)) {
            frame(&dc, r, m_crBorder3DShadow);
            r = deflated(r, 1, 1);
        }
        frame3d(&dc, r, down ? m_crBorder3DShadow.GetColor() : hilite, down ? hilite : m_crBorder3DShadow.GetColor());
        r = deflated(r, 1, 1);
        frame3d(&dc, r, down ? shadow : m_crBorderLight.GetColor(), down ? m_crBorderLight.GetColor() : shadow);
    }
    dc.Detach();
}

void CSTButtonTheme::DrawFocusRect(win::CDC* dc, const win::RECT& rect, CSTButton* button) {
    const win::COLORREF old = dc->SetTextColor(m_crText);
    // The inset clears the border: a classic default button uses the outer three pixels, so 4
    // leaves one free, while the flat styles have a single ring and need only 2.
    const int by = (button->GetButtonStyleBits() & (ButtonStyleFlat | ButtonStyleSemiFlat)) ? 2 : 4;
    const win::RECT r = deflated(rect, by, by);
    win::DrawFocusRect(dc->GetSafeHdc(), &r);
    dc->SetTextColor(old);
}

// Pressed text keeps its place in this look; the state shows through the fill and text colours
// instead.
CSTButtonThemeOfficeXP::CSTButtonThemeOfficeXP(win::BOOL normalBorder) : m_bNormalBorder(normalBorder) {
    m_bOffsetHiliteText = win::FALSE;
}

void CSTButtonThemeOfficeXP::RefreshMetrics() {
    // The base runs first because the back, text and light border entries it loads are replaced
    // below. The light border colour serves here as the frame around hot, pressed and checked
    // buttons.
    CSTButtonTheme::RefreshMetrics();
    m_crBack.SetStandardValue(tableColor(m_bNormalBorder ? 30 : 15));
    m_crText.SetStandardValue(tableColor(46));
    m_crBorderLight.SetStandardValue(tableColor(32));
    m_crPushedBack.SetStandardValue(tableColor(33));
    m_crHotBack.SetStandardValue(tableColor(31));
    m_crPushedText.SetStandardValue(tableColor(47));
    m_crHotText.SetStandardValue(tableColor(45));
    m_crCheckedBack.SetStandardValue(tableColor(36));
}

// Looks at ODS_SELECTED rather than pushed, so a checked button that is neither pressed nor hot
// keeps the normal text colour.
win::COLORREF CSTButtonThemeOfficeXP::GetTextColor(win::UINT state, CSTButton* button) const {
    win::COLORREF themed = 0;
    if (winThemeTextColor(state, button, &themed))
        return themed;
    if (state & win::ODS_DISABLED)
        return win::GetSysColor(win::COLOR_GRAYTEXT);
    if (state & win::ODS_SELECTED)
        return m_crPushedText;
    if (!button->IsHotOrCaptured())
        return m_crText;
    return m_crHotText;
}

void CSTButtonThemeOfficeXP::DrawButtonImage(win::CDC* dc, win::UINT state, const win::RECT& rect, CSTButton* button) {
    CSTKImageManagerIcon* icon = button->GetIcon();
    if (!icon || !m_bShowImage)
        return;
    const win::POINT pt = CalcImagePos(dc, rect, !button->GetButtonText(win::TRUE).empty(), button);
    const win::SIZE size = button->GetIconSize();
    const win::HDC hdc = dc->GetSafeHdc();
    if (state & win::ODS_DISABLED) {
        icon->DrawImage(hdc, pt, icon->GetDisabledIcon(), size);
    } else if (state & win::ODS_SELECTED) {
        icon->DrawImage(hdc, pt, icon->GetPressedIcon(), size);
    } else if (button->IsHotOrCaptured()) {
        // The raised icon is two draws: for a position of (4, 4) the shadow goes to (5, 5) and the
        // hot icon to (3, 3). The shadow must come first so that the icon covers it.
        if (m_bRaiseIcon) {
            icon->DrawImage(hdc, win::POINT{pt.x + 1, pt.y + 1}, icon->GetShadowIcon(), size);
            icon->DrawImage(hdc, win::POINT{pt.x - 1, pt.y - 1}, icon->GetHotIcon(), size);
        } else {
            icon->DrawImage(hdc, pt, icon->GetHotIcon(), size);
        }
    } else {
        icon->DrawImage(hdc, pt, m_bFadedIcon ? icon->GetFadedIcon() : icon->GetIcon(), size);
    }
}

// Pressed wins over hot, and hot over checked. A checked button under the mouse takes the pressed
// colour, which sets it apart from one that is merely hot. FALSE means nothing was painted and the
// caller has to draw the normal background.
win::BOOL CSTButtonThemeOfficeXP::fillState(win::CDC* dc, const win::RECT& rect, win::UINT state, CSTButton* button) {
    const bool hot = button->IsHotOrCaptured() != win::FALSE;
    const bool checked = button->GetChecked() != win::FALSE;
    win::COLORREF back;
    if (state & win::ODS_SELECTED)
        back = m_crPushedBack;
    else if (hot)
        back = checked ? m_crPushedBack.GetColor() : m_crHotBack.GetColor();
    else if (checked)
        back = m_crCheckedBack;
    else
        return win::FALSE;
    dc->FillSolidRect(&rect, back);
    return win::TRUE;
}

void CSTButtonThemeOfficeXP::drawNormal(win::DRAWITEMSTRUCT* item, CSTButton* button) {
    win::CDC dc;
    dc.Attach(item->hDC);
    const win::RECT r = item->rcItem;
    dc.FillSolidRect(&r, m_crBack);
    if (m_bNormalBorder) {
        frame(&dc, r, m_crBorderShadow);
        if (isDefPush(button)) {
            // The default button is marked by two more rings inside the border, making it three
            // pixels thick. Their colour is looked up at paint time, not kept by RefreshMetrics.
            frame(&dc, deflated(r, 1, 1), tableColor(13));
            frame(&dc, deflated(r, 2, 2), tableColor(13));
        }
    }
    dc.Detach();
}

// Highlighted states get a fill and one frame whatever m_bNormalBorder says; that flag matters
// only in drawNormal. A derived look can change the fill alone by overriding fillState and still
// get this frame.
void CSTButtonThemeOfficeXP::DrawButtonBackground(win::DRAWITEMSTRUCT* item, CSTButton* button) {
    win::CDC dc;
    dc.Attach(item->hDC);
    const bool special = fillState(&dc, item->rcItem, item->itemState, button) != win::FALSE;
    if (special)
        frame(&dc, item->rcItem, m_crBorderLight);
    dc.Detach();
    if (!special)
        drawNormal(item, button);
}

CSTButtonThemeOffice2003::CSTButtonThemeOffice2003(win::BOOL normalBorder) : CSTButtonThemeOfficeXP(normalBorder) {
    m_bFadedIcon = win::FALSE;
    m_bRaiseIcon = win::FALSE;
}

void CSTButtonThemeOffice2003::RefreshMetrics() {
    CSTButtonThemeOfficeXP::RefreshMetrics();
    m_crBack.SetStandardValue(tableColor(15));
    m_crPushedText.SetStandardValue(win::RGB(0, 0, 0));
    m_crHotText.SetStandardValue(win::RGB(0, 0, 0));
    const CSTKColorManager& colors = CSTKColorManager::Instance();
    // Turning the Luna colours off counts as having no system theme. The method then returns
    // early, leaving the Office XP values except for the back, pressed text and hot text set
    // above.
    const int theme = colors.m_bDisableLunaColors ? stkSystemThemeNone : colors.GetCurrentSystemTheme();
    if (theme == stkSystemThemeNone)
        return;
    win::COLORREF face = 0, shadow = 0, border = 0;
    if (theme == stkSystemThemeOlive) {
        face = win::RGB(197, 212, 159), shadow = win::RGB(164, 185, 127), border = win::RGB(63, 93, 56);
    } else if (theme == stkSystemThemeSilver) {
        face = win::RGB(192, 192, 211), shadow = win::RGB(165, 172, 178), border = win::RGB(75, 75, 11);
    } else {
        face = win::RGB(169, 199, 240), shadow = win::RGB(127, 157, 185), border = win::RGB(0, 0, 128);
    }
    // The scheme's face colour is used only with a normal border; without one the background stays
    // at table colour 15, set earlier.
    if (m_bNormalBorder)
        m_crBack.SetStandardValue(face);
    m_crText.SetStandardValue(win::RGB(0, 0, 0));
    m_crBorderLight.SetStandardValue(border);
    m_crBorderShadow.SetStandardValue(shadow);
    m_crPushedBack.SetStandardValue(win::RGB(254, 128, 62));
    m_crHotBack.SetStandardValue(win::RGB(255, 238, 194));
    m_crCheckedBack.SetStandardValue(win::RGB(255, 192, 111));
}

// Hot and checked buttons show the plain icon at its usual place, so hovering is visible only in
// the background.
void CSTButtonThemeOffice2003::DrawButtonImage(win::CDC* dc, win::UINT state, const win::RECT& rect,
                                               CSTButton* button) {
    CSTKImageManagerIcon* icon = button->GetIcon();
    if (!icon || !m_bShowImage)
        return;
    const win::POINT pt = CalcImagePos(dc, rect, !button->GetButtonText(win::TRUE).empty(), button);
    const win::SIZE size = button->GetIconSize();
    icon->DrawImage(dc->GetSafeHdc(), pt,
                    (state & win::ODS_DISABLED)   ? icon->GetDisabledIcon()
                    : (state & win::ODS_SELECTED) ? icon->GetPressedIcon()
                                                  : icon->GetIcon(),
                    size);
}

// Replaces the solid fills with gradients. Hot is tested before checked and has one gradient for
// both cases, so unlike Office XP a checked button under the mouse looks the same as an unchecked
// one. Pressed uses number 9, which is array element 8.
win::BOOL CSTButtonThemeOffice2003::fillState(win::CDC* dc, const win::RECT& rect, win::UINT state, CSTButton* button) {
    const CSTKColorManager& colors = CSTKColorManager::Instance();
    int gradient;
    if (state & win::ODS_SELECTED)
        gradient = 9;
    else if (button->IsHotOrCaptured())
        gradient = 10;
    else if (button->GetChecked())
        gradient = 8;
    else
        return win::FALSE;
    // The gradients are numbered from 1.
    CSTKDrawHelpers::Instance().GradientFillSplit(dc, &rect, colors.m_grcGradients[gradient - 1], win::FALSE);
    return win::TRUE;
}

}  // namespace VNT
