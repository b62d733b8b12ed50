/*
 * Runs a two-page colour property sheet and keeps one chosen colour in step between its pages, a
 * swatch and an optional hex text edit. The dialog holds that colour in m_clrNew; a pick in a
 * control reaches its page as COLOR_PAGE_UPDATE, and the page stores it through SetNewColor. The
 * Custom page also keeps its own hue, saturation and luminance as integers, and uses m_bUpdating
 * to tell its own writes to the edits from the user's typing. The sheet is laid out after the base
 * class has handled WM_INITDIALOG, because the layout moves the tab and buttons found by then.
 */
#include "toolkit/controls/color/ColorDialog.h"

#include "toolkit/controls/color/ColorDrawing.h"
#include "toolkit/controls/color/ColorHLS.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/resources/ResourceManager.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/propsheet/PropertySheets.h"
#include "platform/comctl/tab/TabMessages.h"
#include "platform/comctl/updown/UpDownMessages.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace VNT {

using win::CPropertyPage;
using win::CPropertySheet;
IMPLEMENT_DYNAMIC(CSTColorPageStandard, CPropertyPage)
IMPLEMENT_DYNAMIC(CSTColorPageCustom, CPropertyPage)
IMPLEMENT_DYNAMIC(CSTColorDialog, CPropertySheet)

namespace {

constexpr win::UINT kColorDialogTitle = 9351;
constexpr win::UINT kColorDialogNew = 9352;
constexpr win::UINT kColorDialogCurrent = 9353;
constexpr win::UINT kColorPageStandard = 9314;
constexpr win::UINT kColorPageCustom = 9313;
// The Custom page looks up its field under 101 too; the ids do not clash because this edit is a
// child of the sheet, not of the page.
constexpr int kColorHexEditId = 101;
constexpr win::DWORD kColorHexEditExStyle = 0x00020000;  // static edge

std::string colorDialogString(win::UINT id) { return CSTKResourceManager::Instance().LoadString(id).GetString(); }

// The page takes its template from the resource manager (in memory).
void colorPageTemplate(CPropertyPage* page, win::UINT id) {
    win::DWORD size = 0;
    if (const void* data = CSTKResourceManager::Instance().LoadDialogTemplate(id, &size))
        page->InitModalIndirect(static_cast<const win::BYTE*>(data), size, nullptr);
}

// Gives the child's window rectangle in the parent's client coordinates, the system MoveWindow
// expects for a child, so a result can be adjusted and handed straight to colorMove.
win::RECT colorChildRect(win::HWND parent, win::HWND child) {
    win::RECT r{};
    win::GetWindowRect(child, &r);
    win::POINT tl{r.left, r.top};
    win::POINT br{r.right, r.bottom};
    win::ScreenToClient(parent, &tl);
    win::ScreenToClient(parent, &br);
    return win::RECT{tl.x, tl.y, br.x, br.y};
}

void colorMove(win::HWND hwnd, const win::RECT& r) {
    if (hwnd)
        win::MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, win::TRUE);
}

}  // namespace

// Standard page.

CSTColorPageStandard::CSTColorPageStandard(CSTColorDialog* dialog) : m_pDialog(dialog) {
    colorPageTemplate(this, kColorPageStandard);
    m_psp.dwFlags &= ~win::PSP_HASHELP;
}

// The notify and dialog pointers are set before subclassing, because the control can receive
// messages as soon as it is subclassed. GetCells is called for its side effect: it makes the cell
// list now instead of at the first paint, so the list exists when SetColor runs.
win::BOOL CSTColorPageStandard::OnInitDialog() {
    const win::BOOL result = CPropertyPage::OnInitDialog();
    if (win::HWND frame = win::GetDlgItem(GetSafeHwnd(), 103)) {
        m_hex.m_pNotify = this;
        m_hex.m_pDialog = m_pDialog;
        if (m_hex.SubclassWindow(frame)) {
            m_hex.Init();
            m_hex.GetCells();
            m_hex.SetColor(m_pDialog->GetNewColor());
        }
    }
    return result;
}

win::LRESULT CSTColorPageStandard::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message == COLOR_PAGE_UPDATE) {
        // FALSE keeps the dialog from sending COLOR_PAGE_UPDATE back to the pages; with TRUE this
        // handler would call itself through SetNewColor without end.
        m_pDialog->SetNewColor(static_cast<win::COLORREF>(wParam), win::FALSE);
        return 0;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

// Custom page.

CSTColorPageCustom::CSTColorPageCustom(CSTColorDialog* dialog) : m_pDialog(dialog) {
    colorPageTemplate(this, kColorPageCustom);
    m_psp.dwFlags &= ~win::PSP_HASHELP;
}

win::BOOL CSTColorPageCustom::OnInitDialog() {
    // The spins write their buddies while they are set up: those changes
    // are not the user's and must not change the dialog's colour.
    m_bUpdating = true;
    const win::BOOL result = CPropertyPage::OnInitDialog();
    const struct {
        int spin, edit;
    } pairs[] = {{112, kHueEdit}, {116, kSatEdit},   {117, kLumEdit},
                 {119, kRedEdit}, {120, kGreenEdit}, {121, kBlueEdit}};
    for (const auto& p : pairs) {
        const win::HWND spin = win::GetDlgItem(GetSafeHwnd(), p.spin);
        const win::HWND edit = win::GetDlgItem(GetSafeHwnd(), p.edit);
        if (!spin || !edit)
            continue;
        win::SendMessage(spin, win::UDM_SETBUDDY, reinterpret_cast<win::WPARAM>(edit), 0);
        // UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word,
        // so this is the range 0..255.
        win::SendMessage(spin, win::UDM_SETRANGE, 0, win::MAKELPARAM(255, 0));
    }
    if (win::HWND field = win::GetDlgItem(GetSafeHwnd(), 101)) {
        m_field.m_pDialog = m_pDialog;
        if (m_field.SubclassWindow(field))
            m_field.Init();
    }
    if (win::HWND bar = win::GetDlgItem(GetSafeHwnd(), 102)) {
        m_lum.m_pDialog = m_pDialog;
        if (m_lum.SubclassWindow(bar)) {
            m_lum.Init();
            win::RECT r = colorChildRect(GetSafeHwnd(), bar);
            // The bar control draws inside its client less 4 at top and bottom, so the window
            // grows by the same amount: a control 100 high becomes 108, and the bar in it is 100
            // high again.
            r.top -= 4;
            r.bottom += 4;
            colorMove(bar, r);
        }
    }
    m_bUpdating = false;
    return result;
}

// Parsing stops at the first character that is not part of a number, so "12a" gives 12 and an
// empty edit gives 0. The clamp is done on the long before the cast: "300" gives 255, "-5" gives
// 0, and a number too large for long, which strtol saturates, also gives 255.
int CSTColorPageCustom::readEdit(int id) const {
    const win::HWND edit = win::GetDlgItem(GetSafeHwnd(), id);
    if (!edit)
        return 0;
    const std::string text = win::windowText(edit);
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, 0, 255));
}

void CSTColorPageCustom::writeEdit(int id, int value) {
    if (const win::HWND edit = win::GetDlgItem(GetSafeHwnd(), id)) {
        const std::string text = std::to_string(value);
        // Setting the text raises EN_CHANGE and resets the caret, so an edit that already shows
        // the value is left alone while the user types in it.
        if (win::windowText(edit) != text)
            win::SetWindowText(edit, text.c_str());
    }
}

// Red, green and blue come from the colour, but hue, saturation and luminance are shown from the
// members, so callers must set those first. SetWindowText raises EN_CHANGE before it returns, and
// the flag makes onEditChange ignore it. The old flag value is restored, not cleared, so a call
// made during another update does not end that update's protection.
void CSTColorPageCustom::showValues(win::COLORREF color) {
    const bool was = m_bUpdating;
    m_bUpdating = true;
    m_red = win::GetRValue(color);
    m_green = win::GetGValue(color);
    m_blue = win::GetBValue(color);
    writeEdit(kRedEdit, m_red);
    writeEdit(kGreenEdit, m_green);
    writeEdit(kBlueEdit, m_blue);
    writeEdit(kHueEdit, m_hue);
    writeEdit(kSatEdit, m_saturation);
    writeEdit(kLumEdit, m_luminance);
    m_bUpdating = was;
}

// Reads the colour from the dialog each time the page is shown, since it may have changed on the
// other page while this one was hidden or had no window yet.
win::BOOL CSTColorPageCustom::OnSetActive() {
    const win::COLORREF color = m_pDialog->GetNewColor();
    const STColorHsl hsl = STColorRgbToHsl(color);
    m_hue = hsl.hue;
    m_saturation = hsl.saturation;
    m_luminance = hsl.luminance;
    showPickers();
    showValues(color);
    return CPropertyPage::OnSetActive();
}

// The page counts in 0..255 and the controls in 0..1, hence the divisions. The bar needs the hue
// and saturation as well as its own luminance. A control that was not subclassed has no window
// here and is skipped.
void CSTColorPageCustom::showPickers() {
    if (m_field.GetSafeHwnd())
        m_field.SetHueSat(m_hue / 255.0, m_saturation / 255.0);
    if (m_lum.GetSafeHwnd()) {
        m_lum.SetHueSat(m_hue / 255.0, m_saturation / 255.0);
        m_lum.SetLuminance(m_luminance / 255.0);
    }
}

void CSTColorPageCustom::finishUpdate(win::COLORREF color) {
    // The dialog is told only of a real change, but the edits are refreshed in either case: with
    // red already at 255, typing 300 leaves the colour the same and the text must still go back to
    // 255.
    if (color != m_pDialog->GetNewColor())
        m_pDialog->SetNewColor(color, win::FALSE);
    showValues(color);
}

void CSTColorPageCustom::onEditChange(int id) {
    if (m_bUpdating)
        return;
    // The values are read (and written back clamped) as a whole: a text out
    // of 0..255 shows its clamped value.
    m_bUpdating = true;
    win::COLORREF color = 0;
    if (id == kRedEdit || id == kGreenEdit || id == kBlueEdit) {
        // All three edits are read because one component alone does not make a colour; hue,
        // saturation and luminance are then derived from the result.
        color = win::RGB(readEdit(kRedEdit), readEdit(kGreenEdit), readEdit(kBlueEdit));
        const STColorHsl hsl = STColorRgbToHsl(color);
        m_hue = hsl.hue;
        m_saturation = hsl.saturation;
        m_luminance = hsl.luminance;
        showPickers();
    } else {
        // Here the typed values stay as they are and are not derived back from the colour. With
        // saturation 0 the colour is a grey, which carries no hue, so a round trip through RGB
        // would lose the hue the user entered.
        m_hue = readEdit(kHueEdit);
        m_saturation = readEdit(kSatEdit);
        m_luminance = readEdit(kLumEdit);
        if (id == kLumEdit) {
            // Luminance alone does not move the point in the hue and saturation field, so only the
            // bar is updated.
            if (m_lum.GetSafeHwnd())
                m_lum.SetLuminance(m_luminance / 255.0);
        } else {
            if (m_field.GetSafeHwnd())
                m_field.SetHueSat(m_hue / 255.0, m_saturation / 255.0);
            if (m_lum.GetSafeHwnd())
                m_lum.SetHueSat(m_hue / 255.0, m_saturation / 255.0);
        }
        color = STColorHslToRgb(m_hue / 255.0, m_saturation / 255.0, m_luminance / 255.0);
    }
    // The flag is dropped before finishUpdate, which reaches showValues; that method raises it
    // again around its own writes.
    m_bUpdating = false;
    finishUpdate(color);
}

win::LRESULT CSTColorPageCustom::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // An edit reports a change to its parent through WM_COMMAND, with the notification code in the
    // high word and the control id in the low word. Other notifications go on to the base class.
    if (message == win::WM_COMMAND && win::HIWORD(wParam) == win::EN_CHANGE) {
        const int id = win::LOWORD(wParam);
        if (id == kHueEdit || id == kSatEdit || id == kLumEdit || id == kRedEdit || id == kGreenEdit ||
            id == kBlueEdit) {
            onEditChange(id);
            return 0;
        }
    }
    if (message == COLOR_PAGE_UPDATE) {
        const auto source = reinterpret_cast<win::HWND>(lParam);
        win::COLORREF color = 0;
        // The null test matters: an update from the dialog has lParam 0, which would otherwise
        // equal the handle of a control that has no window.
        if (source && source == m_field.GetSafeHwnd()) {
            // The pick is read from the control, not from wParam, so hue and saturation stay exact
            // even where the colour cannot express them. The cast truncates: 0.5 becomes 127.
            // Luminance keeps the page's own value.
            m_hue = static_cast<int>(m_field.m_hue * 255);
            m_saturation = static_cast<int>(m_field.m_saturation * 255);
            color = STColorHslToRgb(m_hue / 255.0, m_saturation / 255.0, m_luminance / 255.0);
            // The field already stands at the picked point; only the bar has to follow it.
            m_lum.SetHueSat(m_hue / 255.0, m_saturation / 255.0);
        } else if (source && source == m_lum.GetSafeHwnd()) {
            m_luminance = static_cast<int>(m_lum.m_luminance * 255);
            color = STColorHslToRgb(m_hue / 255.0, m_saturation / 255.0, m_luminance / 255.0);
        } else {
            // From any other sender the colour is all there is, so the three values are derived
            // from it and both pickers are moved.
            color = static_cast<win::COLORREF>(wParam);
            const STColorHsl hsl = STColorRgbToHsl(color);
            m_hue = hsl.hue;
            m_saturation = hsl.saturation;
            m_luminance = hsl.luminance;
            showPickers();
        }
        finishUpdate(color);
        return 0;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

// The sheet.

CSTColorDialog::CSTColorDialog(win::COLORREF newColor, win::COLORREF current, win::DWORD flags, win::CWnd* parent)
    : CPropertySheet(colorDialogString(kColorDialogTitle).c_str(), parent),
      m_dwFlags(flags),
      m_clrNew(newColor),
      m_clrCurrent(current) {
    m_psh.dwFlags |= win::PSH_NOAPPLYNOW;
    m_psh.dwFlags &= ~win::PSH_HASHELP;
    // The dialog owns both pages and deletes them in its destructor. The order of the AddPage
    // calls gives Standard index 0, the page OnInitDialog activates.
    m_pStandard = new CSTColorPageStandard(this);
    m_pCustom = new CSTColorPageCustom(this);
    AddPage(m_pStandard);
    AddPage(m_pCustom);
}

CSTColorDialog::~CSTColorDialog() {
    delete m_pStandard;
    delete m_pCustom;
}

void CSTColorDialog::EndWithOK() {
    if (GetSafeHwnd())
        PressButton(static_cast<int>(win::PSBTN_OK));
}

// The colour is stored even without a window; the swatch and hex text are refreshed only while the
// sheet is visible. Pass TRUE for notifyPages when the change comes from outside the pages, and
// FALSE from a page's own handler. A page without a window gets no message; the Custom page
// catches up in OnSetActive.
void CSTColorDialog::SetNewColor(win::COLORREF color, win::BOOL notifyPages) {
    m_clrNew = color;
    if (GetSafeHwnd() && IsWindowVisible()) {
        const win::RECT swatch = swatchRect();
        win::InvalidateRect(GetSafeHwnd(), &swatch, win::TRUE);
        if (m_hexEdit.GetSafeHwnd())
            m_hexEdit.SetWindowText(STColorHexText(color).c_str());
    }
    if (notifyPages && GetTabControl())
        for (CPropertyPage* page : {static_cast<CPropertyPage*>(m_pStandard), static_cast<CPropertyPage*>(m_pCustom)})
            if (page->GetSafeHwnd())
                page->SendMessage(COLOR_PAGE_UPDATE, static_cast<win::WPARAM>(color), 0);
}

void CSTColorDialog::createHexEdit() {
    // Bit 0x20 of the flags asks for the edit. The method is called from both WM_CREATE and
    // OnInitDialog, and the window test makes the second call do nothing once the edit exists.
    if (!(m_dwFlags & 0x20) || m_hexEdit.GetSafeHwnd())
        return;
    // Created with zero size, since RepositionControls gives it its place below the Cancel button.
    const win::HWND edit =
        win::CreateWindowEx(kColorHexEditExStyle, "EDIT", STColorHexText(m_clrNew).c_str(),
                            win::WS_CHILD | win::WS_VISIBLE | win::ES_READONLY, 0, 0, 0, 0, GetSafeHwnd(),
                            reinterpret_cast<win::HMENU>(kColorHexEditId), nullptr, nullptr);
    if (edit)
        m_hexEdit.SubclassWindow(edit);
}

win::BOOL CSTColorDialog::OnInitDialog() {
    // The edit has to exist before RepositionControls, which places it only if it has a window.
    createHexEdit();
    RepositionControls();
    SetActivePage(0);
    if (m_hexEdit.GetSafeHwnd())
        m_hexEdit.SendMessage(win::WM_SETFONT, SendMessage(win::WM_GETFONT), win::FALSE);
    return win::TRUE;
}

// Moves OK, Cancel and the hex edit into a column to the right of the tab and fits the sheet
// around them. It works from the positions the base class left and shifts them by fixed amounts,
// so it is meant to run once per window: a second run would start from the already moved controls.
void CSTColorDialog::RepositionControls() {
    const win::HWND sheet = GetSafeHwnd();
    const auto tab = reinterpret_cast<win::HWND>(SendMessage(win::PSM_GETTABCONTROL));
    const win::HWND ok = win::GetDlgItem(sheet, win::IDOK);
    const win::HWND cancel = win::GetDlgItem(sheet, win::IDCANCEL);
    if (!tab || !ok || !cancel)
        return;
    win::RECT tabRect = colorChildRect(sheet, tab);
    win::RECT item{};
    win::SendMessage(tab, win::TCM_GETITEMRECT, 0, reinterpret_cast<win::LPARAM>(&item));
    const int itemHeight = item.bottom - item.top;
    win::RECT cancelRect = colorChildRect(sheet, cancel);
    cancelRect.left -= 15;
    cancelRect.right -= 15;
    // The tab keeps the width its pages were laid out for: when the button
    // column would cut into it, the column (and the sheet) move right
    // instead of the buttons covering the page.
    const int shift = std::max<int>(0, tabRect.right - (cancelRect.left - 5));
    // For example, with the tab's right edge at 330 and the button at 285 after the move left, the
    // tab may reach only 280, so shift is 50. The button goes to 335 and the tab keeps its right
    // edge at 330.
    cancelRect.left += shift;
    cancelRect.right += shift;
    tabRect.right = cancelRect.left - 5;
    // Uses the top of Cancel from before it is moved up beside the page, so the tab ends 15 above
    // the old button row.
    tabRect.bottom = cancelRect.top - 15;
    colorMove(tab, tabRect);
    const int height = cancelRect.bottom - cancelRect.top;
    // OK starts just below the tab headers, level with the top of the page; itemHeight is the
    // height of the first header.
    win::RECT okRect{cancelRect.left, tabRect.top + itemHeight + 1, cancelRect.right, 0};
    okRect.bottom = okRect.top + height;
    colorMove(ok, okRect);
    const win::RECT cancelAt{okRect.left, okRect.bottom + 5, okRect.right, okRect.bottom + 5 + height};
    colorMove(cancel, cancelAt);
    if (m_hexEdit.GetSafeHwnd())
        colorMove(m_hexEdit.GetSafeHwnd(),
                  win::RECT{cancelAt.left, cancelAt.bottom + 5, cancelAt.right, cancelAt.bottom + 5 + 18});
    win::RECT window{};
    win::GetWindowRect(sheet, &window);
    win::POINT tabBottom{0, tabRect.bottom};
    // The sheet's own rectangle is in screen coordinates, so the tab's bottom is converted before
    // the height is taken. With the sheet's top at 100 and the tab ending at 420, the new height
    // is 330.
    win::ClientToScreen(sheet, &tabBottom);
    win::MoveWindow(sheet, window.left, window.top, window.right - window.left - 15 + shift,
                    tabBottom.y + 10 - window.top, win::TRUE);
}

// The swatch takes its left and right from the Cancel button, so it follows the button column
// wherever RepositionControls puts it. Vertically it hangs from the client's bottom and is 66
// high. Without the button its width is zero.
win::RECT CSTColorDialog::swatchRect() {
    win::RECT client{};
    GetClientRect(&client);
    win::RECT cancel{};
    if (const win::HWND button = win::GetDlgItem(GetSafeHwnd(), win::IDCANCEL))
        cancel = colorChildRect(GetSafeHwnd(), button);
    return win::RECT{cancel.left, client.bottom - 98, cancel.right, client.bottom - 32};
}

void CSTColorDialog::paint(win::CDC* dc) {
    CSTKColorManager& colors = CSTKColorManager::Instance();
    const win::RECT swatch = swatchRect();
    dc->SetBkMode(win::TRANSPARENT);
    dc->SetTextColor(colors.GetColor(8));
    const auto font = reinterpret_cast<win::HFONT>(SendMessage(win::WM_GETFONT));
    const win::HGDIOBJ oldFont = font ? win::SelectObject(dc->GetSafeHdc(), font) : nullptr;
    // Bit 0x40 selects a double frame in two pairs of colours; otherwise a single line in one
    // colour is drawn.
    if (m_dwFlags & 0x40) {
        STColorFrame3d(dc, win::RECT{swatch.left - 3, swatch.top - 3, swatch.right + 3, swatch.bottom + 3},
                       colors.GetColor(20), colors.GetColor(21));
        STColorFrame3d(dc, swatch, colors.GetColor(16), colors.GetColor(20));
    } else {
        STColorFrame3d(dc, swatch, colors.GetColor(6), colors.GetColor(6));
    }
    const std::string newText = colorDialogString(kColorDialogNew);
    const std::string currentText = colorDialogString(kColorDialogCurrent);
    // Each label gets a band 22 high, the new colour's above the swatch and the current colour's
    // below it, within the 32 that swatchRect leaves free at the bottom.
    win::RECT above{swatch.left, swatch.top - 22, swatch.right, swatch.top};
    win::RECT below{swatch.left, swatch.bottom, swatch.right, swatch.bottom + 22};
    const win::UINT format = win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE;
    dc->DrawText(newText.c_str(), static_cast<int>(newText.size()), &above, format);
    dc->DrawText(currentText.c_str(), static_cast<int>(currentText.size()), &below, format);
    const win::RECT inner{swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1};
    // The inner area is 66 less 2 for the frame, 64 high, so each half is 32 and the two meet
    // without a gap. The rectangles are kept in members for GetNewRect and GetCurrentRect, which
    // are therefore empty until the first paint.
    const int half = (inner.bottom - inner.top) / 2;
    m_rcNew = win::RECT{inner.left, inner.top, inner.right, inner.top + half};
    m_rcCurrent = win::RECT{inner.left, inner.bottom - half, inner.right, inner.bottom};
    dc->FillSolidRect(&m_rcNew, m_clrNew);
    dc->FillSolidRect(&m_rcCurrent, m_clrCurrent);
    // The font belongs to the window, not to this paint, so it is taken out of the device context
    // before the context is released.
    if (oldFont)
        win::SelectObject(dc->GetSafeHdc(), oldFont);
}

win::LRESULT CSTColorDialog::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_CREATE: {
        const win::LRESULT result = CPropertySheet::WindowProc(message, wParam, lParam);
        // A result of -1 means the window's creation failed, so no child is made for it.
        if (result != -1)
            createHexEdit();
        return result;
    }
    case win::WM_INITDIALOG: {
        // The base class goes first so that the tab and buttons are there for OnInitDialog to
        // move. Its result is the one returned; that of OnInitDialog is not used.
        const win::LRESULT result = CPropertySheet::WindowProc(message, wParam, lParam);
        if (GetSafeHwnd())
            OnInitDialog();
        return result;
    }
    case win::WM_PAINT: {
        // CPaintDC begins and ends the paint, which validates the update region; without it
        // Windows would keep sending WM_PAINT.
        win::CPaintDC dc(this);
        paint(&dc);
        return 0;
    }
    default: break;
    }
    return CPropertySheet::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
