/*
 * Keeps a typed value and its text in step for property grid rows that hold a truth value, a
 * constraint's number, a colour, a long or a double. In each class the text-taking SetValue parses
 * and calls a typed setter, which stores the value, copies it to the bound variable and hands the
 * matching text to the base class. Binding writes the item's value out to the variable;
 * OnBeforeInsert goes the other way and takes over a variable that has changed since. The truth
 * and colour items also draw their own value area, and the colour item opens a popup or a modal
 * dialog from its in-place button.
 */
#include "toolkit/propertygrid/item/PropertyGridItemKinds.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/dialogs/CColorDialog.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Windows.h"
#include "toolkit/controls/color/ColorDialog.h"
#include "toolkit/controls/color/ColorSelectorCtrl.h"
#include "toolkit/propertygrid/inplace/PropertyGridInplace.h"
#include "toolkit/propertygrid/paint/PropertyGridPaintManager.h"
#include "toolkit/propertygrid/view/PropertyGridView.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::TRUE;

namespace {
// Visual-style parts and states of the check box.
constexpr int kKindsCheckPart = 3;
constexpr int kKindsUncheckedNormal = 1;
constexpr int kKindsUncheckedDisabled = 4;
constexpr int kKindsCheckedNormal = 5;
constexpr int kKindsCheckedDisabled = 8;
// GetThemePartSize's kind: the size the theme draws the part at.
constexpr int kKindsTrueSize = 1;
constexpr int kKindsSwatchWidth = 25;
// The pixels of the value rectangle that hold the check box.
constexpr int kKindsCheckArea = 15;
}  // namespace

// True or false.

CSTKPropertyGridItemBool::CSTKPropertyGridItemBool(const char* caption, BOOL value, BOOL* bind)
    : CSTKPropertyGridItem(caption) {
    // The constructor's value wins over the caller's variable: SetBool runs while nothing is
    // bound, and BindToBool at the end overwrites the variable with the item's value. The default
    // text is copied only after SetBool has produced the value text.
    m_nFlags = STK_GRID_FLAG_EDIT | STK_GRID_FLAG_COMBO;
    SetBool(value);
    m_pConstraints->AddConstraint(m_strTrueText);
    m_pConstraints->AddConstraint(m_strFalseText);
    m_bConstraintEdit = TRUE;
    m_strDefaultValue = m_strValue;
    BindToBool(bind);
}

void CSTKPropertyGridItemBool::SetBool(BOOL value) {
    // Any non-zero input becomes TRUE, so 5 is stored as 1. OnBeforeInsert relies on this when it
    // compares with a normalised variable.
    m_bValue = value ? TRUE : FALSE;
    if (m_pBindBool)
        *m_pBindBool = m_bValue;
    // The base version is named explicitly because this class's SetValue parses text and calls
    // SetBool again, which would never end.
    CSTKPropertyGridItem::SetValue(m_bValue ? m_strTrueText : m_strFalseText);
}

// Binding pushes the item's value into the variable and does not read it. Null unbinds. The
// pointer is kept, so the variable must live as long as the binding.
void CSTKPropertyGridItemBool::BindToBool(BOOL* bind) {
    m_pBindBool = bind;
    if (bind)
        *bind = m_bValue;
}

void CSTKPropertyGridItemBool::SetTrueFalseText(const char* trueText, const char* falseText) {
    // Taken before the texts change, because SetBool below rewrites m_strValue. An item showing
    // "True" with default "True" that is renamed to "Yes" and "No" thus ends with value and
    // default both "Yes".
    const BOOL wasDefault = m_strDefaultValue.Compare(m_strValue) == 0;
    m_strTrueText = trueText;
    m_strFalseText = falseText;
    m_pConstraints->RemoveAll();
    m_pConstraints->AddConstraint(m_strTrueText);
    m_pConstraints->AddConstraint(m_strFalseText);
    SetBool(m_bValue);
    if (wasDefault)
        m_strDefaultValue = m_strValue;
}

void CSTKPropertyGridItemBool::SetCheckBoxStyle(BOOL checkBox) {
    m_bCheckBoxStyle = checkBox;
    // A check box needs neither the edit box nor the combo button, so both flags go; switching the
    // style off brings both back.
    SetFlags(checkBox ? 0 : (STK_GRID_FLAG_EDIT | STK_GRID_FLAG_COMBO));
}

void CSTKPropertyGridItemBool::SetValue(const char* value) {
    // Only the true text, compared without case, gives TRUE. Every other text, null and empty
    // included, is compared the same way and gives FALSE when it differs, so a misspelt word does
    // not keep the old value.
    SetBool(m_strTrueText.CompareNoCase(value ? value : "") == 0);
}

win::CString CSTKPropertyGridItemBool::GetViewValue() {
    return m_bCheckBoxStyle ? win::CString() : CSTKPropertyGridItem::GetViewValue();
}

// FALSE tells the paint manager's DrawItemValue to draw the text itself; TRUE says that the check
// box has taken the place of the text.
BOOL CSTKPropertyGridItemBool::OnDrawItemValue(win::CDC& dc, win::RECT rect) {
    if (!m_bCheckBoxStyle)
        return FALSE;
    const int centre = (rect.top + rect.bottom) / 2;
    // A box of 13 by 13 pixels around the row's centre, used unless the theme supplies a size.
    // With rect.left 104, top 0 and bottom 17 the centre is 8 and the box runs from (103, 2) to
    // (116, 15).
    win::RECT box{rect.left - 1, centre - 6, rect.left + 12, centre + 7};
    CSTKPropertyGridPaintManager* paint = m_pGrid ? m_pGrid->GetPaintManager() : nullptr;
    if (paint && paint->UsesVisualStyles() && paint->GetButtonTheme().IsThemeOpen()) {
        const int state = GetReadOnly() ? (m_bValue ? kKindsCheckedDisabled : kKindsUncheckedDisabled)
                                        : (m_bValue ? kKindsCheckedNormal : kKindsUncheckedNormal);
        // The theme's own check box size, no taller than the row.
        win::SIZE part{};
        if (paint->GetButtonTheme().GetThemePartSize(dc.GetSafeHdc(), kKindsCheckPart, state, nullptr, kKindsTrueSize,
                                                     &part) == 0 &&
            part.cx > 0 && part.cy > 0) {
            const int side = std::min({int(part.cx), int(part.cy), int(rect.bottom - rect.top)});
            // The bottom is the top plus side, not centre plus side / 2, so an odd side keeps its
            // full length: 13 gives centre - 6 to centre + 7.
            box = win::RECT{rect.left - 1, centre - side / 2, rect.left - 1 + side, centre - side / 2 + side};
        }
        paint->GetButtonTheme().DrawThemeBackground(dc.GetSafeHdc(), kKindsCheckPart, state, &box, nullptr);
    } else {
        win::DrawFrameControl(dc.GetSafeHdc(), &box, win::DFC_BUTTON,
                              win::DFCS_BUTTONCHECK | (GetReadOnly() ? win::DFCS_INACTIVE : 0) |
                                  (m_bValue ? win::DFCS_CHECKED : 0));
    }
    return TRUE;
}

void CSTKPropertyGridItemBool::OnLButtonDblClk(win::UINT flags, win::POINT point) {
    // OnLButtonDown and OnKeyDown end up here as well, so a click, a double click and the space
    // bar all change the check box through the same steps. The item is selected before its
    // constraint is stepped.
    if (m_bCheckBoxStyle && !GetReadOnly() && PtInValueRect(point)) {
        OnSelect();
        SelectNextConstraint();
        return;
    }
    CSTKPropertyGridItem::OnLButtonDblClk(flags, point);
}

BOOL CSTKPropertyGridItemBool::OnLButtonDown(win::UINT flags, win::POINT point) {
    if (!m_bCheckBoxStyle || GetReadOnly())
        return CSTKPropertyGridItem::OnLButtonDown(flags, point);
    // The base class handles the press first; if it answers FALSE, the check box is left alone.
    if (CSTKPropertyGridItem::OnLButtonDown(flags, point) == FALSE)
        return FALSE;
    const win::RECT value = GetValueRect();
    // Only the first 15 pixels of the value react to a single click: with value.left at 100, x
    // from 100 to 114 counts. A double click works over the whole value rectangle.
    if (point.x >= value.left && point.x < value.left + kKindsCheckArea && point.y >= value.top &&
        point.y < value.bottom)
        OnLButtonDblClk(flags, point);
    return TRUE;
}

BOOL CSTKPropertyGridItemBool::OnKeyDown(win::UINT key) {
    if (m_bCheckBoxStyle && !GetReadOnly() && key == win::VK_SPACE) {
        const win::RECT value = GetValueRect();
        // The made-up point is the middle of the value rectangle, so that it passes the
        // PtInValueRect test in OnLButtonDblClk.
        OnLButtonDblClk(0, win::POINT{(value.left + value.right) / 2, (value.top + value.bottom) / 2});
        return TRUE;
    }
    return FALSE;
}

void CSTKPropertyGridItemBool::OnBeforeInsert() {
    // A variable changed since binding wins over the stored value. It is normalised first, so a
    // variable holding 2 equals a stored TRUE and causes no update.
    if (m_pBindBool && (*m_pBindBool ? TRUE : FALSE) != m_bValue)
        SetBool(*m_pBindBool);
}

// One of the constraints.

CSTKPropertyGridItemEnum::CSTKPropertyGridItemEnum(const char* caption, int value, int* bind)
    : CSTKPropertyGridItem(caption) {
    // When no constraint carries the value yet, the text and the default copied from it are empty;
    // OnConstraintsChanged fills in both once a matching constraint is there.
    SetEnum(value);
    m_nFlags = STK_GRID_FLAG_EDIT | STK_GRID_FLAG_COMBO;
    m_bConstraintEdit = TRUE;
    m_strDefaultValue = m_strValue;
    BindToEnum(bind);
}

void CSTKPropertyGridItemEnum::SetEnum(CSTKPropertyGridItemConstraint* constraint) {
    if (!constraint)
        return;
    // Value and text come from this very entry, so its own text is shown even if another
    // constraint has the same data value.
    m_nValue = constraint->m_dwData;
    if (m_pBindEnum)
        *m_pBindEnum = m_nValue;
    CSTKPropertyGridItem::SetValue(constraint->m_strConstraint);
}

void CSTKPropertyGridItemEnum::SetEnum(int value) {
    m_nValue = value;
    if (m_pBindEnum)
        *m_pBindEnum = m_nValue;
    // A value that no constraint carries is still stored and written to the variable; only its
    // text is empty.
    const int index = m_pConstraints->FindConstraint(value);
    CSTKPropertyGridItem::SetValue(index >= 0 ? m_pConstraints->GetAt(index) : win::CString());
}

void CSTKPropertyGridItemEnum::BindToEnum(int* bind) {
    m_pBindEnum = bind;
    if (bind)
        *bind = m_nValue;
}

void CSTKPropertyGridItemEnum::SetValue(const char* value) {
    // Text that matches no constraint is ignored: value, variable and shown text stay as they
    // were.
    const int index = m_pConstraints->FindConstraint(value);
    if (index >= 0)
        SetEnum(m_pConstraints->GetConstraintAt(index));
}

void CSTKPropertyGridItemEnum::OnBeforeInsert() {
    if (m_pBindEnum && *m_pBindEnum != m_nValue)
        SetEnum(*m_pBindEnum);
}

void CSTKPropertyGridItemEnum::OnConstraintsChanged() {
    // Only a still empty text is filled in, so adding constraints later does not disturb a shown
    // value. An item made with value 2 before its list exists takes the text of the constraint
    // whose data is 2, and that text becomes its default too. The number and the bound variable
    // are already right and stay untouched.
    if (!m_strValue.IsEmpty())
        return;
    const int index = m_pConstraints->FindConstraint(m_nValue);
    if (index >= 0) {
        m_strValue = m_pConstraints->GetAt(index);
        m_strDefaultValue = m_strValue;
    }
}

// A colour.

CSTKPropertyGridItemColor::CSTKPropertyGridItemColor(const char* caption, win::COLORREF color, win::COLORREF* bind)
    : CSTKPropertyGridItem(caption) {
    SetColor(color);
    SetFlags(STK_GRID_FLAG_EDIT | STK_GRID_FLAG_EXPAND);
    m_strDefaultValue = m_strValue;
    BindToColor(bind);
}

// Splits at semicolons and lets strtol skip the blank after each. "10; 20; 300" gives 10, 20 and
// 255; "7" gives 7, 0, 0, since start then lies past the end and the loop stops. Parts after the
// third are ignored.
win::COLORREF CSTKPropertyGridItemColor::StringToRGB(const char* text) {
    int parts[3] = {0, 0, 0};
    const std::string all = text ? text : "";
    std::size_t start = 0;
    for (int i = 0; i < 3 && start <= all.size(); ++i) {
        std::size_t end = all.find(';', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string part = all.substr(start, end - start);
        errno = 0;
        const long value = std::strtol(part.c_str(), nullptr, 10);
        // Outside 0..255 the part is clamped: a negative part is 0.
        parts[i] = value < 0 ? 0 : value > 254 ? 255 : static_cast<int>(value);
        start = end + 1;
    }
    return win::RGB(parts[0], parts[1], parts[2]);
}

// This text form is also how the default colour is kept: OnInplaceButtonDown turns
// m_strDefaultValue back into a colour with StringToRGB, so the two functions must agree on the
// separator.
win::CString CSTKPropertyGridItemColor::RGBToString(win::COLORREF color) {
    win::CString text;
    text.Format("%i; %i; %i", static_cast<int>(win::GetRValue(color)), static_cast<int>(win::GetGValue(color)),
                static_cast<int>(win::GetBValue(color)));
    return text;
}

void CSTKPropertyGridItemColor::SetColor(win::COLORREF color) {
    m_clrValue = color;
    if (m_pBindColor)
        *m_pBindColor = color;
    CSTKPropertyGridItem::SetValue(RGBToString(color));
}

void CSTKPropertyGridItemColor::BindToColor(win::COLORREF* bind) {
    m_pBindColor = bind;
    if (bind)
        *bind = m_clrValue;
}

// Because the text goes through a colour and back, the stored form is uniform: "1;2;3" is kept as
// "1; 2; 3".
void CSTKPropertyGridItemColor::SetValue(const char* value) { SetColor(StringToRGB(value)); }

win::RECT CSTKPropertyGridItemColor::GetValueRect() {
    win::RECT rect = CSTKPropertyGridItem::GetValueRect();
    // Leaves the swatch outside the value rectangle. OnDrawItemValue gets the rectangle without
    // this shift and moves its text by the same 25 pixels.
    rect.left += kKindsSwatchWidth;
    return rect;
}

BOOL CSTKPropertyGridItemColor::OnDrawItemValue(win::CDC& dc, win::RECT rect) {
    const win::HDC hdc = dc.GetSafeHdc();
    // The swatch outline takes the text colour that DrawItemValue has already set, so it follows
    // the row's own colour.
    win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, win::GetTextColor(hdc));
    win::HBRUSH brush = win::CreateSolidBrush(m_clrValue);
    win::HGDIOBJ oldPen = win::SelectObject(hdc, pen);
    win::HGDIOBJ oldBrush = win::SelectObject(hdc, brush);
    win::Rectangle(hdc, rect.left - 2, rect.top + 1, rect.left + 18, rect.bottom - 1);
    // The old objects go back before the deletes, because GDI does not properly delete a pen or
    // brush that is still selected in a device context.
    win::SelectObject(hdc, oldBrush);
    win::SelectObject(hdc, oldPen);
    win::DeleteObject(brush);
    win::DeleteObject(pen);
    win::RECT text = rect;
    text.left += kKindsSwatchWidth;
    const win::CString view = GetViewValue();
    win::DrawText(hdc, view, view.GetLength(), &text, win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX);
    return TRUE;
}

void CSTKPropertyGridItemColor::ApplyChosenColor(win::COLORREF color) {
    win::CString text = RGBToString(color);
    // OnAfterEdit can turn the colour down; then neither the value nor the display changes.
    // SetColor is not called directly, so that a chosen colour takes the same path as an edited
    // text.
    if (OnAfterEdit(text)) {
        OnValueChanged(text);
        if (m_pGrid && m_pGrid->GetSafeHwnd())
            win::InvalidateRect(m_pGrid->GetSafeHwnd(), nullptr, FALSE);
    }
}

namespace {
constexpr win::UINT kKindsColorSelChange = 10028;
constexpr win::UINT kKindsColorCancel = 10029;
constexpr win::DWORD kKindsPopupStyles = 102;
constexpr int kKindsPopupWidth = 158;

// The colour popup of a colour item: its choice goes to the item as if
// typed; a cancel tells the item.
class CSTKGridColorPopup : public CSTColorPopup {
public:
    explicit CSTKGridColorPopup(CSTKPropertyGridItemColor* item) : CSTColorPopup(TRUE), m_pItem(item) {
        // The popup stays open after OnInplaceButtonDown has returned, so it holds its own
        // reference on the item until it is destroyed.
        m_pItem->InternalAddRef();
    }
    ~CSTKGridColorPopup() override { m_pItem->InternalRelease(); }
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override {
        if (message == kKindsColorSelChange) {
            // The item may have left its grid while the popup was open; the choice is then
            // dropped.
            if (m_pItem->GetGridView())
                m_pItem->ApplyChosenColor(static_cast<win::COLORREF>(wParam));
            return 0;
        }
        if (message == kKindsColorCancel && m_pItem->GetGridView())
            m_pItem->OnCancelEdit();
        return CSTColorPopup::WindowProc(message, wParam, lParam);
    }

private:
    CSTKPropertyGridItemColor* m_pItem;
};
}  // namespace

BOOL CSTKPropertyGridItemColor::RunColorDialog(int chooser, win::COLORREF* color) {
    if (chooser == STKColorChooserToolkitDialog) {
        CSTColorDialog dialog(*color, *color, 0, m_pGrid);
        if (dialog.DoModal() != win::IDOK)
            return FALSE;
        *color = dialog.GetNewColor();
        return TRUE;
    }
    // Any other chooser: the system's colour dialog.
    win::CColorDialog dialog(*color, 0, m_pGrid);
    if (dialog.DoModal() != win::IDOK)
        return FALSE;
    *color = dialog.GetColor();
    return TRUE;
}

void CSTKPropertyGridItemColor::OnInplaceButtonDown(CSTKPropertyGridInplaceButton* button) {
    // An answer of 1 means that the owner has dealt with the click, and no chooser opens.
    if (Notify(STK_GRID_BUTTON_DOWN, reinterpret_cast<win::LPARAM>(button)) == 1)
        return;
    if (!m_pGrid || GetReadOnly() || !OnRequestEdit())
        return;
    if (m_nChooser == STKColorChooserPopup) {
        win::RECT row = GetItemRect();
        // A RECT is mapped as its two corner points, from the grid's client area to the screen.
        // The left edge is then set from the right one: a right edge at 400 puts it at 242.
        win::MapWindowPoints(m_pGrid->GetSafeHwnd(), nullptr, reinterpret_cast<win::POINT*>(&row), 2);
        row.left = row.right - kKindsPopupWidth;
        auto* popup = new CSTKGridColorPopup(this);
        popup->SetOwner(m_pGrid);
        if (!popup->Create(row, m_pGrid, kKindsPopupStyles, m_clrValue, StringToRGB(m_strDefaultValue)))
            return;  // an auto-deleting popup frees itself when its window goes
        // The popup's own window is the listener, which brings the selection and cancel messages
        // to its WindowProc.
        popup->AddListener(popup->GetSafeHwnd());
        win::SetFocus(popup->GetSafeHwnd());
        return;
    }
    // A dialog runs modally: the item is held while it runs.
    InternalAddRef();
    win::COLORREF color = m_clrValue;
    if (RunColorDialog(m_nChooser, &color))
        ApplyChosenColor(color);
    else
        OnCancelEdit();
    InternalRelease();
}

void CSTKPropertyGridItemColor::OnBeforeInsert() {
    if (m_pBindColor && *m_pBindColor != m_clrValue)
        SetColor(*m_pBindColor);
}

// Numbers.

CSTKPropertyGridItemNumber::CSTKPropertyGridItemNumber(const char* caption, long value, long* bind)
    : CSTKPropertyGridItem(caption) {
    SetNumber(value);
    m_strDefaultValue = m_strValue;
    BindToNumber(bind);
}

void CSTKPropertyGridItemNumber::SetNumber(long value) {
    m_nValue = value;
    if (m_pBindNumber)
        *m_pBindNumber = value;
    CSTKPropertyGridItem::SetValue(std::to_string(value).c_str());
}

void CSTKPropertyGridItemNumber::BindToNumber(long* bind) {
    m_pBindNumber = bind;
    if (bind)
        *bind = m_nValue;
}

void CSTKPropertyGridItemNumber::SetValue(const char* value) {
    // strtol sets errno on overflow but never clears it, so an old ERANGE would otherwise be taken
    // for this call's. Digits are read up to the first other character: "12abc" gives 12.
    errno = 0;
    long number = std::strtol(value ? value : "", nullptr, 10);
    if (errno == ERANGE)
        number = number < 0 ? LONG_MIN : LONG_MAX;
    SetNumber(number);
}

void CSTKPropertyGridItemNumber::OnBeforeInsert() {
    if (m_pBindNumber && *m_pBindNumber != m_nValue)
        SetNumber(*m_pBindNumber);
}

CSTKPropertyGridItemDouble::CSTKPropertyGridItemDouble(const char* caption, double value, double* bind)
    : CSTKPropertyGridItem(caption) {
    SetDouble(value);
    m_strDefaultValue = m_strValue;
    BindToDouble(bind);
}

void CSTKPropertyGridItemDouble::SetDouble(double value) {
    // Infinity and NaN become 0, in the bound variable too. Text such as "1e999", which strtod
    // reads as infinite, therefore ends as 0.
    m_fValue = std::isfinite(value) ? value : 0.0;
    if (m_pBindDouble)
        *m_pBindDouble = m_fValue;
    char text[64];
    // Six significant digits in all, so 1234567.0 is shown as "1.23457e+06". m_fValue keeps the
    // full precision; only the text is rounded, and parsing that text again gives the rounded
    // number.
    std::snprintf(text, sizeof text, "%.6g", m_fValue);
    CSTKPropertyGridItem::SetValue(text);
}

void CSTKPropertyGridItemDouble::BindToDouble(double* bind) {
    m_pBindDouble = bind;
    if (bind)
        *bind = m_fValue;
}

void CSTKPropertyGridItemDouble::SetValue(const char* value) { SetDouble(std::strtod(value ? value : "", nullptr)); }

void CSTKPropertyGridItemDouble::OnBeforeInsert() {
    // The comparison uses the full value and not the rounded text, so a change too small to show
    // is still taken over.
    if (m_pBindDouble && *m_pBindDouble != m_fValue)
        SetDouble(*m_pBindDouble);
}

}  // namespace VNT
