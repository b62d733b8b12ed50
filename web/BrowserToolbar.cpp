/*
 * Wraps a command bar and the address box on it for a browser view. create makes the bar, and
 * loading its buttons leads the bar to ask its site for the address control, which makeControl
 * supplies. The bar owns that box while this class keeps a plain pointer to it, so the methods
 * cope with a missing bar or box by doing nothing or returning an empty result.
 */
#include "web/BrowserToolbar.h"

#include "platform/mfc/window/CControlBar.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ControlComboBox.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "web/BrowserNavigation.h"

namespace VNT {

namespace {

// WS_CHILD | WS_VISIBLE | WS_TABSTOP with the bar's tool tips.
constexpr win::DWORD kBrowserToolbarStyle = 0x50010010;

// The buttons in the order of the resource, for a program without it.
constexpr win::UINT kBrowserToolbarButtons[] = {kBrowserBack, kBrowserForward, kBrowserStop, kBrowserRefresh,
                                                kBrowserHome, kBrowserAddress, kBrowserGo};

}  // namespace

CBrowserToolbar::~CBrowserToolbar() {
    if (bar_) {
        // The window goes first, then this object's reference. The address box is not deleted here
        // because it belongs to the bar.
        bar_->DestroyBar();
        bar_->InternalRelease();
    }
}

bool CBrowserToolbar::create(win::CWnd* view) {
    auto* bar = new CSTKToolBar;
    if (!bar->Create(kBrowserToolbarStyle, view, kBrowserToolbarWindowId)) {
        bar->InternalRelease();
        return false;
    }
    // Set only once the window exists, so after a failed create bar_ stays null and layout returns
    // 0.
    bar_ = bar;
    // Owner and site have to be in place before the buttons load, because the site is the one
    // asked for the address box.
    bar_->SetOwner(view);
    bar_->SetOwnerSite(view);
    if (!bar_->LoadToolBar(kBrowserToolbar)) {
        // Without the resource the same buttons, in the same order.
        bar_->SetButtons(kBrowserToolbarButtons,
                         static_cast<int>(sizeof kBrowserToolbarButtons / sizeof *kBrowserToolbarButtons));
    }
    return true;
}

int CBrowserToolbar::layout(int width) {
    if (!bar_ || !bar_->GetSafeHwnd())
        return 0;
    const win::SIZE size =
        bar_->CalcDynamicLayout(width, win::LM_STRETCH | win::LM_HORZ | LM_HORZDOCK | LM_COMMIT | kLayoutHideWrap);
    // The bar takes the full width passed in, whatever width the layout computed; only the
    // computed height is used and returned.
    win::MoveWindow(bar_->GetSafeHwnd(), 0, 0, width, size.cy, win::TRUE);
    win::InvalidateRect(bar_->GetSafeHwnd(), nullptr, win::FALSE);
    return size.cy;
}

CSTKControlComboBox* CBrowserToolbar::makeControl(int id) {
    if (id != static_cast<int>(kBrowserAddress))
        return nullptr;
    // The bar owns what it is handed; a bar loaded again gets a new box.
    address_ = new CSTKControlComboBox;
    address_->SetDropDown(win::TRUE);  // with an editable text field
    address_->SetID(kBrowserAddress);
    address_->SetCaption("Address");
    address_->SetStyle(1);  // the caption beside the box
    // The new flags are added to those the control already has, so its defaults stay.
    address_->SetFlags(address_->GetFlags() | stkFlagManualUpdate | stkFlagControlStretched);
    address_->SetEnabled(win::TRUE);
    return address_;
}

std::string CBrowserToolbar::addressText() const { return address_ ? address_->GetEditText().str() : std::string(); }

void CBrowserToolbar::setAddressText(const std::string& text) {
    if (address_)
        address_->SetEditText(text.c_str());
}

void CBrowserToolbar::remember(const std::string& text) {
    if (!address_)
        return;
    // A text already in the list leaves the order unchanged; the comparison is exact, including
    // case.
    for (int i = 0; i < address_->GetCount(); ++i)
        if (address_->GetItemText(i).str() == text)
            return;
    address_->InsertString(0, text.c_str());
    // Trims from the bottom, where the oldest entries are: an insert into a full list makes 11
    // items, and index 10 is deleted.
    while (address_->GetCount() > static_cast<int>(kTypedAddressesKept))
        address_->DeleteItem(address_->GetCount() - 1);
}

std::deque<std::string> CBrowserToolbar::addressList() const {
    std::deque<std::string> list;
    // The test of address_ sits in the loop condition, so a missing box yields an empty list.
    for (int i = 0; address_ && i < address_->GetCount(); ++i)
        list.push_back(address_->GetItemText(i).str());
    return list;
}

void CBrowserToolbar::selectAddress() {
    // The edit control may not have a window yet, so both are checked. The range 0 to -1 selects
    // the whole text.
    if (address_ && address_->GetEditCtrl() && address_->GetEditCtrl()->GetSafeHwnd())
        address_->GetEditCtrl()->SetSel(0, -1);
}

void CBrowserToolbar::invalidate() {
    if (bar_ && bar_->GetSafeHwnd())
        win::InvalidateRect(bar_->GetSafeHwnd(), nullptr, win::TRUE);
}

}  // namespace VNT
