/*
 * Shows the command bars' options as check boxes and a combo box and stores the user's changes in
 * them without an apply step. The constructor copies the options into members, OnInitDialog puts
 * the members into the controls, and OnCommand carries changes the other way, from control to
 * member to option. The members are thus a working copy that has to follow the controls. A
 * subclassed static paints the two headings of the page.
 */
#include "toolkit/customize/pages/OptionsPage.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/combobox/ComboBoxMessages.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/text/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/customize/sheet/CustomizeSheet.h"

#include <string>

namespace VNT {

using win::CPropertyPage;
IMPLEMENT_DYNAMIC(CSTKCustomizeOptionsPage, CPropertyPage)

namespace {

constexpr win::UINT kOptionsPageTemplate = 9118;
constexpr int kOptionsFullMenus = 100;
constexpr int kOptionsAfterDelay = 101;
constexpr int kOptionsResetUsage = 102;
constexpr int kOptionsLargeIcons = 103;
constexpr int kOptionsScreenTips = 104;
constexpr int kOptionsAccelTips = 105;
constexpr int kOptionsAnimation = 106;
constexpr int kOptionsOtherLine = 107;
constexpr int kOptionsMenusLine = 108;
constexpr win::UINT kOptionsResetQuestion = 9170;
// First of six consecutive strings, 9179 to 9184. Their order is the order of the combo box
// entries, and an entry's index is the animation value stored in the options, so reordering the
// strings changes what a stored value means.
constexpr win::UINT kOptionsAnimationFirst = 9179;
constexpr int kOptionsAnimationCount = 6;

// A control missing from the template counts as unchecked, so readBack would set its member to
// FALSE.
win::BOOL optionsChecked(win::HWND page, int id) {
    win::HWND h = win::GetDlgItem(page, id);
    return h && win::SendMessage(h, win::BM_GETCHECK, 0, 0) == win::BST_CHECKED;
}

void optionsCheck(win::HWND page, int id, win::BOOL on) {
    if (win::HWND h = win::GetDlgItem(page, id))
        win::SendMessage(h, win::BM_SETCHECK, on ? win::BST_CHECKED : win::BST_UNCHECKED, 0);
}

void optionsEnable(win::HWND page, int id, bool on) {
    if (win::HWND h = win::GetDlgItem(page, id))
        win::EnableWindow(h, on);
}

}  // namespace

// Only painting is replaced; text, font and the other messages stay with the static control, which
// is why the paint code can ask the window for them.
win::LRESULT CSTKGroupLine::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message != win::WM_PAINT)
        return CStatic::WindowProc(message, wParam, lParam);
    win::PAINTSTRUCT ps{};
    // BeginPaint also validates the update region, so it must be paired with EndPaint on each way
    // out; otherwise WM_PAINT would keep coming.
    win::HDC dc = win::BeginPaint(GetSafeHwnd(), &ps);
    win::RECT client{};
    win::GetClientRect(GetSafeHwnd(), &client);
    char text[256] = {};
    win::GetWindowText(GetSafeHwnd(), text, static_cast<int>(sizeof text));
    // A paint DC starts with the system font, so the control's own font has to be fetched and
    // selected. A null answer means the control uses the system font, and the DC is left as it is.
    const auto font = reinterpret_cast<win::HFONT>(win::SendMessage(GetSafeHwnd(), win::WM_GETFONT, 0, 0));
    win::HGDIOBJ oldFont = font ? win::SelectObject(dc, font) : nullptr;
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, win::GetSysColor(win::COLOR_BTNTEXT));
    win::RECT textRect = client;
    win::DrawText(dc, text, -1, &textRect, win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE);
    win::SIZE extent{0, 0};
    // Measured while the control's font is still selected; with another font the line would start
    // at the wrong place.
    win::GetTextExtentPoint32(dc, text, static_cast<int>(std::char_traits<char>::length(text)), &extent);
    // The line is two rows, a dark one over a light one, which looks engraved. In a client area
    // 200 wide and 13 high with text 60 wide, y is 6: the dark row is 6 and the light row 7, both
    // from x = 66 to 200.
    const int y = (client.top + client.bottom) / 2;
    const win::RECT shadow{client.left + extent.cx + 6, y, client.right, y + 1};
    const win::RECT light{client.left + extent.cx + 6, y + 1, client.right, y + 2};
    win::FillRect(dc, &shadow, win::GetSysColorBrush(win::COLOR_BTNSHADOW));
    win::FillRect(dc, &light, win::GetSysColorBrush(win::COLOR_BTNHIGHLIGHT));
    // The font belongs to the control, so it is only taken out of the DC before EndPaint, not
    // deleted.
    if (oldFont)
        win::SelectObject(dc, oldFont);
    win::EndPaint(GetSafeHwnd(), &ps);
    return 0;
}

CSTKCustomizeOptionsPage::CSTKCustomizeOptionsPage(CSTKCustomizeSheet* sheet) : m_pSheet(sheet) {
    win::DWORD size = 0;
    if (const void* data = CSTKResourceManager::Instance().LoadDialogTemplate(kOptionsPageTemplate, &size))
        InitModalIndirect(static_cast<const win::BYTE*>(data), size, nullptr);
    // Tells the property sheet that this page has no help to offer.
    m_psp.dwFlags &= ~win::PSP_HASHELP;
    CSTKCommandBars* bars = sheet ? sheet->GetCommandBars() : nullptr;
    // Stands in when there is no sheet or no command bars, so the members still get defined
    // values. The reference below may refer to this local, so it must not be kept beyond the
    // constructor.
    const CSTKCommandBars::Options defaults;
    const CSTKCommandBars::Options& options = bars ? bars->GetOptions() : defaults;
    m_bAlwaysShowFullMenus = options.bAlwaysShowFullMenus;
    m_bShowFullAfterDelay = options.bShowFullAfterDelay;
    m_bToolBarScreenTips = options.bToolBarScreenTips;
    m_bToolBarAccelTips = options.bToolBarAccelTips;
    m_bLargeIcons = options.bLargeIcons;
    m_nAnimation = options.animation;
}

// The delay matters only while menus may be shown shortened, and shortcut keys appear only within
// screen tips. A disabled box keeps its check mark, so readBack still reads the user's choice and
// it returns when the box is enabled again.
void CSTKCustomizeOptionsPage::enableDependents() {
    optionsEnable(GetSafeHwnd(), kOptionsAfterDelay, !m_bAlwaysShowFullMenus);
    optionsEnable(GetSafeHwnd(), kOptionsAccelTips, m_bToolBarScreenTips != 0);
}

win::BOOL CSTKCustomizeOptionsPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    const win::HWND self = GetSafeHwnd();
    // Subclassing sends the static's messages to CSTKGroupLine::WindowProc. The objects are
    // members because they must live as long as the windows they are attached to.
    if (win::HWND h = win::GetDlgItem(self, kOptionsMenusLine))
        m_lines[0].SubclassWindow(h);
    if (win::HWND h = win::GetDlgItem(self, kOptionsOtherLine))
        m_lines[1].SubclassWindow(h);
    if (win::HWND combo = win::GetDlgItem(self, kOptionsAnimation)) {
        for (int i = 0; i < kOptionsAnimationCount; ++i) {
            const win::CString text =
                CSTKResourceManager::Instance().LoadString(kOptionsAnimationFirst + static_cast<win::UINT>(i));
            win::SendMessage(combo, win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(text.GetString()));
        }
        // An index outside the list leaves the combo box with nothing selected.
        win::SendMessage(combo, win::CB_SETCURSEL, static_cast<win::WPARAM>(m_nAnimation), 0);
    }
    // BM_SETCHECK sends no BN_CLICKED, so filling the boxes does not run the storing code in
    // OnCommand.
    optionsCheck(self, kOptionsFullMenus, m_bAlwaysShowFullMenus);
    optionsCheck(self, kOptionsAfterDelay, m_bShowFullAfterDelay);
    optionsCheck(self, kOptionsLargeIcons, m_bLargeIcons);
    optionsCheck(self, kOptionsScreenTips, m_bToolBarScreenTips);
    optionsCheck(self, kOptionsAccelTips, m_bToolBarAccelTips);
    enableDependents();
    return win::TRUE;
}

// Covers the check boxes only; the animation is taken over in OnCommand when the combo box
// selection changes.
void CSTKCustomizeOptionsPage::readBack() {
    const win::HWND self = GetSafeHwnd();
    m_bAlwaysShowFullMenus = optionsChecked(self, kOptionsFullMenus);
    m_bShowFullAfterDelay = optionsChecked(self, kOptionsAfterDelay);
    m_bLargeIcons = optionsChecked(self, kOptionsLargeIcons);
    m_bToolBarScreenTips = optionsChecked(self, kOptionsScreenTips);
    m_bToolBarAccelTips = optionsChecked(self, kOptionsAccelTips);
}

void CSTKCustomizeOptionsPage::OnResetUsageData() {
    const win::CString question = CSTKResourceManager::Instance().LoadString(kOptionsResetQuestion);
    // No is the default button, so pressing Enter at once forgets nothing. The sheet must exist
    // here; OnCommand makes sure of that before calling.
    if (m_pSheet->AskUser(question, win::MB_YESNO | win::MB_DEFBUTTON2 | win::MB_ICONEXCLAMATION) != win::IDYES)
        return;
    if (CSTKCommandBars* bars = m_pSheet->GetCommandBars())
        bars->ResetUsageData();
}

win::BOOL CSTKCustomizeOptionsPage::OnCommand(win::WPARAM wParam, win::LPARAM lParam) {
    const int id = static_cast<int>(wParam & 0xFFFF);
    const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
    CSTKCommandBars* bars = m_pSheet ? m_pSheet->GetCommandBars() : nullptr;
    // Without command bars there is nowhere to store a change, so the notification goes to the
    // base class.
    if (!bars)
        return CPropertyPage::OnCommand(wParam, lParam);
    CSTKCommandBars::Options& options = bars->GetOptions();
    switch (id) {
    case kOptionsFullMenus:
    case kOptionsAfterDelay:
    case kOptionsScreenTips:
    case kOptionsAccelTips:
    case kOptionsLargeIcons: {
        if (code != win::BN_CLICKED)
            break;
        // One click reads all five boxes. Earlier clicks are already stored, so the boxes that
        // were not clicked write back the values the options have.
        readBack();
        options.bAlwaysShowFullMenus = m_bAlwaysShowFullMenus;
        options.bShowFullAfterDelay = m_bShowFullAfterDelay;
        options.bToolBarScreenTips = m_bToolBarScreenTips;
        options.bToolBarAccelTips = m_bToolBarAccelTips;
        // Kept apart from the other options because a new icon size means laying out the bars
        // again. The option is set before RecalcForIconSize so that the recalculation finds the
        // new value.
        if (id == kOptionsLargeIcons && options.bLargeIcons != m_bLargeIcons) {
            options.bLargeIcons = m_bLargeIcons;
            // The visible bars take the new icon size at once.
            bars->RecalcForIconSize();
        }
        enableDependents();
        return win::TRUE;
    }
    case kOptionsResetUsage:
        if (code == win::BN_CLICKED)
            OnResetUsageData();
        return win::TRUE;
    case kOptionsAnimation:
        if (code == win::CBN_SELCHANGE) {
            const auto selected =
                win::SendMessage(win::GetDlgItem(GetSafeHwnd(), kOptionsAnimation), win::CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL answers -1 when nothing is selected; the stored animation then stays.
            if (selected >= 0) {
                m_nAnimation = static_cast<int>(selected);
                options.animation = m_nAnimation;
            }
        }
        return win::TRUE;
    default: break;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

}  // namespace VNT
