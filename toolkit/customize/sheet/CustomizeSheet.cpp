/*
 * Runs the customise sheet over a live frame: it puts the command bars in customise mode, creates
 * the sheet and pumps messages itself until the sheet is gone. The control being customised is the
 * bars' drag control, which the menu, the commands and the image functions each fetch anew. A
 * right click on a bar leads from DoModal through ShowControlMenu to RunControlCommand, which
 * changes the control and lays its bar out again. IsControlCommandEnabled decides both how the
 * menu looks and whether a command may run. Just one sheet runs at a time, guarded by
 * g_runningSheet.
 */
#include "toolkit/customize/sheet/CustomizeSheet.h"

#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/tab/TabMessages.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/images/ImageManagerIconImage.h"
#include "toolkit/common/images/ImageManagerIconSet.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/customize/editor/ImageEditorDlg.h"
#include "toolkit/customize/pages/CommandsPage.h"
#include "toolkit/customize/pages/OptionsPage.h"
#include "toolkit/customize/pages/ToolbarsPage.h"
#include "toolkit/customize/sheet/ButtonImageTransfer.h"
#include "toolkit/commandbars/controls/ControlPopup.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

using win::CPropertySheet;
IMPLEMENT_DYNAMIC(CSTKCustomizeSheet, CPropertySheet)

namespace {

constexpr win::UINT kSheetCaption = 9161;
constexpr win::UINT kSheetClose = 9160;
constexpr win::UINT kSheetMenu = 9121;
constexpr win::UINT kSheetAllCommands = 9169;
constexpr win::UINT kSheetBuiltInMenus = 9174;
constexpr win::UINT kSheetNewMenu = 9162;
constexpr win::UINT kSheetPaletteBitmap = 9103;
// The side in pixels of one square image in the palette bitmap, and the width used when a palette
// button is asked for an image of width 0.
constexpr int kSheetPaletteCell = 16;
// The largest int. PasteControlImage stops once the next id reaches it, since a greater id would
// turn negative on the control.
constexpr int kSheetLastCustomImageId = 0x7FFFFFFF;

// The sheet that runs now; a second one is refused while it is set.
CSTKCustomizeSheet* g_runningSheet = nullptr;

// Accepts null because the constructor's initialisers call it before anything has tested the bars.
win::CWnd* sheetSiteOf(CSTKCommandBars* bars) { return bars ? bars->GetSite() : nullptr; }

// A window counts as inside itself, and children count at any depth. A null on either side gives
// false.
bool sheetInside(win::HWND parent, win::HWND hwnd) {
    return parent && hwnd && (parent == hwnd || win::IsChild(parent, hwnd));
}

// Looks at the window and its direct parent, no further, so an edit box placed on a bar is found
// but a deeper descendant is not. The permanent lookup makes no temporary wrapper for foreign
// windows.
CSTKCommandBar* sheetBarOf(win::HWND hwnd) {
    for (int depth = 0; hwnd && depth < 2; ++depth, hwnd = win::GetParent(hwnd))
        if (auto* bar = dynamic_cast<CSTKCommandBar*>(win::CWnd::FromHandlePermanent(hwnd)))
            return bar;
    return nullptr;
}

// Covers press, release and double click of the left, right and middle buttons, in the client area
// and on the frame. Moves and the wheel fall outside both ranges and so pass FilterMessage.
bool sheetIsMouseButton(win::UINT message) {
    return (message >= win::WM_LBUTTONDOWN && message <= win::WM_MBUTTONDBLCLK) ||
           (message >= win::WM_NCLBUTTONDOWN && message <= win::WM_NCMBUTTONDBLCLK);
}

// The image id a control shows: its custom one, its own, its action's, its id.
int sheetImageId(const CSTKControl* control) { return control ? control->GetIconId() : 0; }

bool sheetImageKind(const CSTKControl* control) {
    return control && control->GetType() >= stkControlButton && control->GetType() <= stkControlSplitButtonPopup;
}

int sheetEffectiveStyle(const CSTKControl* control) { return control->GetStyle(); }

// The values 0, empty and -1 stand for "not customised"; the Reset command writes the same three,
// after which this gives false.
bool sheetCustomized(const CSTKControl* control) {
    return control->GetCustomIcon() != 0 || !control->GetCustomCaption().IsEmpty() || control->GetCustomStyle() != -1;
}

// A 32-bit bitmap with straight alpha of the edited image: an ordinary
// image's key-colour pixels are transparent, its others opaque.
win::HBITMAP sheetBitmapOf(const CSTKImageEditorPicture::CAlphaBitmap& image) {
    // The negative height makes the rows run top first, so the loop below can write straight
    // through the memory in reading order.
    win::BITMAPINFO info{};
    info.bmiHeader.biWidth = image.Width();
    info.bmiHeader.biHeight = -image.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = win::BI_RGB;
    void* bits = nullptr;
    win::HBITMAP bitmap = win::CreateDIBSection(nullptr, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits)
        return nullptr;
    auto* out = static_cast<std::uint8_t*>(bits);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x, out += 4) {
            // A COLORREF holds red in its low byte, while the bitmap wants blue first: 0x000000FF
            // (red) is written as 00 00 FF and then the alpha.
            const win::COLORREF c = image.GetColor(x, y);
            const int alpha = image.IsAlpha() ? image.GetAlpha(x, y) : (c == kEditorKeyColor ? 0 : 255);
            out[0] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
            out[1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
            out[2] = static_cast<std::uint8_t>(c & 0xFF);
            out[3] = static_cast<std::uint8_t>(alpha);
        }
    return bitmap;
}

// The icon drawn over the transparent key colour, as an ordinary image
// state: what it leaves of the key colour stays transparent.
CSTKImageEditorPicture::State sheetStateOf(const CSTKImageManagerIcon& icon, int width, int height) {
    win::BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = win::BI_RGB;
    void* bits = nullptr;
    win::HBITMAP bitmap = win::CreateDIBSection(nullptr, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits)
        return nullptr;
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    const win::RECT all{0, 0, width, height};
    // The whole area gets the key colour first, so pixels the icon does not touch can be told from
    // those it paints.
    win::HBRUSH key = win::CreateSolidBrush(kEditorKeyColor);
    win::FillRect(dc, &all, key);
    win::DeleteObject(key);
    icon.Draw(dc, win::POINT{0, 0}, win::SIZE{width, height});
    auto state = std::make_shared<CSTKImageEditorPicture::CAlphaBitmap>(width, height, win::FALSE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The top byte is masked off so that the comparison sees the colour alone. An icon
            // pixel that happens to have exactly the key colour becomes transparent too.
            const win::COLORREF c = win::GetPixel(dc, x, y) & 0x00FFFFFF;
            state->SetPixel(x, y, c, c == kEditorKeyColor ? 0 : 255);
        }
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    win::DeleteObject(bitmap);
    return state;
}

// Islands (windows another renderer draws, such as an embedded editor)
// see their input directly, not through the sheet's loop: each enabled
// one inside the window is disabled while the sheet runs, which takes its
// input away; the list gives them back.
void sheetDisableIslands(win::HWND hwnd, std::vector<win::HWND>* disabled) {
    // Walks the whole tree below the window, also beneath an island just disabled. Islands that
    // were disabled already are not listed, so giving the input back later does not enable them by
    // mistake.
    for (win::HWND child = win::GetWindow(hwnd, win::GW_CHILD); child;
         child = win::GetWindow(child, win::GW_HWNDNEXT)) {
        if (win::isIsland(child) && win::IsWindowEnabled(child)) {
            win::EnableWindow(child, win::FALSE);
            disabled->push_back(child);
        }
        sheetDisableIslands(child, disabled);
    }
}

}  // namespace

void CSTKCustomizeSheet::CCustomizeButton::OnExecute() {
    // A palette button names its image to the sheet before the menu
    // returns the shared command id.
    if (m_pPalette && GetID() == kCustomizeChangeImage) {
        // The palette buttons share one command id, so the id alone cannot say which image was
        // picked. The icon id is stored in the sheet for RunControlCommand to use.
        CSTKCommandBars* bars = GetCommandBars();
        if (auto* sheet = bars ? dynamic_cast<CSTKCustomizeSheet*>(bars->GetCustomizeDialog()) : nullptr)
            sheet->ChoosePaletteImage(GetIconId());
    }
    // Runs as a menu command whatever the bars' mode: the menu is tracked
    // for the id it returns. A palette button sits on a tool bar, which
    // sends its command to the sheet instead: the menus then close.
    CSTKControl::OnExecute();
    if (m_pPalette)
        CSTKMouseManager::Instance().SendTrackLostAll();
}

// An ordinary entry finds its image as other buttons do. A palette button looks in the sheet's own
// image list, whose ids start at 1 and mean nothing in the shared manager; id 0 or less gives no
// image.
CSTKImageManagerIcon* CSTKCustomizeSheet::CCustomizeButton::GetImage(int width) const {
    if (!m_pPalette)
        return CSTKControlButton::GetImage(width);
    const int id = GetIconId();
    return id > 0 ? m_pPalette->GetImage(static_cast<win::UINT>(id), width ? width : kSheetPaletteCell) : nullptr;
}

CSTKCustomizeSheet::CCustomizeEdit::CCustomizeEdit() = default;

// The text goes straight to SetControlCaption, as RunControlCommand has no case of its own for the
// name entry. The menus close afterwards.
void CSTKCustomizeSheet::CCustomizeEdit::OnExecute() {
    CSTKCommandBars* bars = GetCommandBars();
    if (auto* sheet = bars ? dynamic_cast<CSTKCustomizeSheet*>(bars->GetCustomizeDialog()) : nullptr)
        sheet->SetControlCaption(GetEditText());
    CSTKMouseManager::Instance().SendTrackLostAll();
}

CSTKCustomizeSheet::CSTKCustomizeSheet(CSTKCommandBars* commandBars, int selectPage)
    : CPropertySheet(CSTKResourceManager::Instance().LoadString(kSheetCaption).GetString(), sheetSiteOf(commandBars),
                     static_cast<win::UINT>(selectPage)),
      m_pCommandBars(commandBars),
      m_pSite(sheetSiteOf(commandBars)),
      m_pToolbarsPage(new CSTKCustomizeToolbarsPage(this)),
      m_pCommandsPage(new CSTKCustomizeCommandsPage(this)) {
    // Leaves out the Apply button. The flag has to be set before the sheet's window is created.
    m_psh.dwFlags |= win::PSH_NOAPPLYNOW;
    AddPage(m_pToolbarsPage);
    AddPage(m_pCommandsPage);
    loadPalette();
    buildContextMenu();
}

// Cuts the palette bitmap into square cells numbered from 1: a strip 160 pixels wide gives ids 1
// to 10. Each failure returns before m_nPaletteImages is set, and with a count of 0 the Change
// Image entry is disabled.
void CSTKCustomizeSheet::loadPalette() {
    win::CBitmap bitmap;
    if (!CSTKResourceManager::Instance().LoadBitmap(&bitmap, kSheetPaletteBitmap))
        return;
    win::BITMAP info{};
    // A strip lower than one cell could not supply a full image.
    if (!win::GetObject(bitmap.GetSafeHandle(), sizeof info, &info) || info.bmHeight < kSheetPaletteCell)
        return;
    const int count = info.bmWidth / kSheetPaletteCell;
    std::vector<win::UINT> ids;
    for (int i = 1; i <= count; ++i)
        ids.push_back(static_cast<win::UINT>(i));
    if (count > 0 &&
        m_paletteImages.SetIcons(static_cast<win::HBITMAP>(bitmap.GetSafeHandle()), ids.data(), count,
                                 win::SIZE{kSheetPaletteCell, kSheetPaletteCell}, stkImageNormal, win::FALSE))
        m_nPaletteImages = count;
}

// Fills the popup tool bar of the Change Image entry once; a bar that has controls already is left
// alone, so calling this before each menu is cheap. With 42 images the root is 6.48, so a row
// holds 6 buttons and the width is 6 * 23 + 6 = 144.
void CSTKCustomizeSheet::FillPalette() {
    CSTKControls* menu = m_pContextMenu ? m_pContextMenu->GetControls() : nullptr;
    CSTKControl* entry = menu ? menu->FindControl(kCustomizeChangeImage) : nullptr;
    CSTKCommandBar* bar = entry ? entry->GetCommandBar() : nullptr;
    if (!bar || bar->GetControls()->GetCount() > 0 || m_nPaletteImages == 0)
        return;
    for (int id = 1; id <= m_nPaletteImages; ++id) {
        auto* button = new CCustomizeButton();
        bar->GetControls()->Add(button);
        // The shared command id makes the click reach the sheet as Change Image, and the icon id
        // tells the buttons apart.
        button->SetID(kCustomizeChangeImage);
        button->SetIconId(id);
        // Marks the button as a palette one, which switches both GetImage and OnExecute to their
        // palette branches.
        button->SetPalette(&m_paletteImages);
        // The command-update pass leaves the palette alone.
        button->SetFlags(button->GetFlags() | stkFlagManualUpdate | stkFlagNoMovable);
    }
    // A square grid: the whole part of the root of n buttons to a row.
    bar->SetMRUWidth(static_cast<int>(std::sqrt(static_cast<double>(m_nPaletteImages))) * 23 + 6);
}

// Gives the selected control a new custom image made from the palette's image. FALSE when no
// control is selected, the id is 0 or unknown, or the set does not hold exactly one size.
win::BOOL CSTKCustomizeSheet::ApplyPaletteImage(int imageId) {
    CSTKControl* control = m_pCommandBars ? m_pCommandBars->GetDragControl() : nullptr;
    CSTKImageManagerIconSet* set = imageId > 0 ? m_paletteImages.GetIconSet(static_cast<win::UINT>(imageId)) : nullptr;
    if (!control || !set || set->GetIcons().size() != 1)
        return win::FALSE;
    // The set has one icon, so its first entry is that icon whatever width it is stored under.
    CSTKImageManagerIcon* icon = set->GetIcons().begin()->second;
    // The palette list belongs to the sheet and goes with it, so the image is added to the shared
    // manager and the control gets the id from there.
    control->SetCustomIcon(static_cast<int>(CSTKImageManager::Instance().AddCustomIcon(icon->GetIcon())));
    return win::TRUE;
}

// Deletes the two pages the constructor made; a page added from outside, such as the options page
// in sheetRun, stays its maker's. The running mark is cleared just when it names this sheet, so
// that of another one survives.
CSTKCustomizeSheet::~CSTKCustomizeSheet() {
    if (g_runningSheet == this)
        g_runningSheet = nullptr;
    delete m_pToolbarsPage;
    delete m_pCommandsPage;
    if (m_pContextMenu)
        m_pContextMenu->InternalRelease();
}

win::BOOL CSTKCustomizeSheet::IsRunning() { return g_runningSheet != nullptr; }

// Turns the first submenu of the menu resource into popup bar entries. The kind of control depends
// on the id: an edit box for the name, a popup with a tool bar for the palette, a button for the
// rest. If the resource cannot be loaded m_pContextMenu is not set here, and ShowControlMenu does
// nothing while it is null.
void CSTKCustomizeSheet::buildContextMenu() {
    if (!m_pCommandBars)
        return;
    win::HMENU menu = nullptr;
    if (!CSTKResourceManager::Instance().LoadMenu(&menu, kSheetMenu) || !menu)
        return;
    win::HMENU sub = win::GetSubMenu(menu, 0);
    m_pContextMenu = CSTKPopupBar::CreatePopupBar(m_pCommandBars);
    // The menu must not be customised itself while the bars are in customise mode; the next call
    // marks it as serving that mode.
    m_pContextMenu->SetCustomizable(win::FALSE);
    m_pContextMenu->SetServesCustomization(win::TRUE);
    CSTKControls* controls = m_pContextMenu->GetControls();
    bool group = false;
    const int count = sub ? win::GetMenuItemCount(sub) : 0;
    for (int i = 0; i < count; ++i) {
        const win::UINT id = win::GetMenuItemID(sub, i);
        if (id == 0) {
            // A separator starts a group at the next entry.
            group = true;
            continue;
        }
        // A longer text is cut to 127 characters and the ending zero.
        char text[128] = {};
        win::GetMenuString(sub, static_cast<win::UINT>(i), text, static_cast<int>(sizeof text), win::MF_BYPOSITION);
        CSTKControl* control = nullptr;
        if (static_cast<int>(id) == kCustomizeName) {
            control = new CCustomizeEdit();
        } else if (static_cast<int>(id) == kCustomizeChangeImage) {
            // The palette: a popup tool bar filled when it first shows.
            auto* popup = new CSTKControlPopup();
            CSTKPopupToolBar* palette = CSTKPopupToolBar::CreatePopupToolBar(m_pCommandBars);
            palette->SetBarID(kCustomizeChangeImage);
            palette->SetCustomizable(win::FALSE);
            palette->SetServesCustomization(win::TRUE);
            // FillPalette later finds this bar through the popup entry, so no separate pointer to
            // it is kept.
            popup->SetCommandBar(palette);
            control = popup;
        } else {
            control = new CCustomizeButton();
        }
        controls->Add(control);
        control->SetID(static_cast<int>(id));
        control->SetCaption(text);
        control->SetBeginGroup(group);
        control->SetFlags(control->GetFlags() | stkFlagNoMovable);
        group = false;
    }
    // The entries now exist as controls, and the loaded menu was just the source of their ids and
    // texts.
    win::DestroyMenu(menu);
}

// Shows a message box over both the sheet and the frame. The sheet runs without disabling the
// frame, and a message box disables just its owner, so both are disabled here by hand and enabled
// again after the answer.
int CSTKCustomizeSheet::AskUser(const win::CString& text, win::UINT type) {
    const win::HWND self = GetSafeHwnd();
    const win::HWND site = m_pSite ? m_pSite->GetSafeHwnd() : nullptr;
    // Remembers the frame's state, so a frame that was disabled before the question stays so after
    // it.
    const bool siteEnabled = site && win::IsWindowEnabled(site);
    if (self)
        win::EnableWindow(self, win::FALSE);
    if (siteEnabled)
        win::EnableWindow(site, win::FALSE);
    const char* caption = win::AfxGetApp() ? win::AfxGetApp()->m_pszAppName : nullptr;
    const int answer = win::MessageBox(self, text.GetString(), caption, type);
    if (siteEnabled)
        win::EnableWindow(site, win::TRUE);
    if (self)
        win::EnableWindow(self, win::TRUE);
    return answer;
}

void CSTKCustomizeSheet::ShowError(const win::CString& text) { AskUser(text, win::MB_OK | win::MB_ICONERROR); }

// Tells whether a command applies to the selected control and, when checked is not null, whether
// its entry shows a check. Without a selected control the answer is FALSE and the check is
// cleared.
win::BOOL CSTKCustomizeSheet::IsControlCommandEnabled(int id, win::BOOL* checked) const {
    if (checked)
        *checked = win::FALSE;
    CSTKControl* control = m_pCommandBars ? m_pCommandBars->GetDragControl() : nullptr;
    if (!control)
        return win::FALSE;
    // The style and image commands need a control of a button kind that has an image now; a
    // positive id stands for that.
    const bool imaged = sheetImageKind(control) && sheetImageId(control) > 0;
    const int style = sheetEffectiveStyle(control);
    switch (id) {
    case kCustomizeReset: return sheetCustomized(control);
    case kCustomizeDelete:
    case kCustomizeName: return win::TRUE;
    case kCustomizeResetImage: return control->GetCustomIcon() != 0;
    case kCustomizeDefaultStyle:
        // A control without an image shows the check on the default style although the entry is
        // disabled, as no other style can apply to it.
        if (checked)
            *checked = !imaged || style == stkButtonAutomatic || style == stkButtonIcon;
        return imaged;
    case kCustomizeTextOnly:
        if (checked)
            *checked = imaged && style == stkButtonCaption;
        return imaged;
    case kCustomizeImageAndText:
        if (checked)
            *checked = imaged && style == stkButtonIconAndCaption;
        return imaged;
    case kCustomizeBeginGroup:
        if (checked)
            *checked = control->GetBeginGroup();
        // The first control on a bar has nothing before it to be divided from.
        return control->GetIndex() > 0;
    case kCustomizeEditImage: return imaged;
    case kCustomizeCopyImage:
        // An id is not enough to copy: the shared manager must hold a set of images under it.
        return imaged && CSTKImageManager::Instance().GetIconSet(static_cast<win::UINT>(sheetImageId(control)));
    case kCustomizePasteImage:
        // Unlike the other image commands this one does not ask for a present image, so a button
        // without one can be given its first.
        return sheetImageKind(control) &&
               ((STKIconClipboardFormat && win::IsClipboardFormatAvailable(STKIconClipboardFormat)) ||
                STKClipboardHasButtonPicture());
    case kCustomizeChangeImage: return imaged && m_nPaletteImages > 0;
    default: return win::FALSE;
    }
}

// Runs one menu command on the selected control. The return value says that the command was
// accepted, not that something changed: cancelling the image editor still gives TRUE.
win::BOOL CSTKCustomizeSheet::RunControlCommand(int id) {
    CSTKControl* control = m_pCommandBars ? m_pCommandBars->GetDragControl() : nullptr;
    // The range test relies on the command ids lying between Reset and Begin Group. The enabled
    // test is repeated since a command may also arrive through WM_COMMAND, without the menu having
    // been prepared.
    if (!control || id < kCustomizeReset || id > kCustomizeBeginGroup || !IsControlCommandEnabled(id))
        return win::FALSE;
    // Taken before the switch, because a deleted control has left the bar that must be laid out
    // again.
    CSTKCommandBar* bar = control->GetParent();
    // The control may leave its bar below: it is held until the end.
    control->InternalAddRef();
    bool relayout = true;
    switch (id) {
    case kCustomizeReset:
        control->SetCustomIcon(0);
        control->SetCustomCaption(win::CString());
        control->SetCustomStyle(-1);
        break;
    case kCustomizeDelete:
        // The selection is dropped before the removal, so the bars do not go on pointing at a
        // control that is no longer on them.
        m_pCommandBars->SetDragControl(nullptr);
        if (CSTKControls* controls = control->GetControls())
            controls->Remove(control);
        break;
    case kCustomizeResetImage: control->SetCustomIcon(0); break;
    case kCustomizeDefaultStyle: control->SetCustomStyle(stkButtonAutomatic); break;
    case kCustomizeTextOnly: control->SetCustomStyle(stkButtonCaption); break;
    case kCustomizeImageAndText: control->SetCustomStyle(stkButtonIconAndCaption); break;
    case kCustomizeBeginGroup: control->SetBeginGroup(!control->GetBeginGroup()); break;
    case kCustomizeEditImage: relayout = EditControlImage() != 0; break;
    case kCustomizeCopyImage:
        // Copying does not alter the control, so the bar needs no new layout even when the
        // clipboard cannot be opened.
        relayout = false;
        if (win::OpenClipboard(GetSafeHwnd())) {
            win::EmptyClipboard();
            // A plain picture of the image at width 16 for any program, and
            // the image's whole set for another control.
            const auto imageId = static_cast<win::UINT>(sheetImageId(control));
            if (CSTKImageManagerIcon* image = CSTKImageManager::Instance().GetImage(imageId, 16))
                STKCopyButtonImageToClipboard(*image);
            CSTKImageManager::Instance().CopyIconsToClipboard(imageId);
            win::CloseClipboard();
        }
        break;
    case kCustomizePasteImage: relayout = PasteControlImage() != 0; break;
    case kCustomizeChangeImage:
        // The choice is used once and then set back to 0. A later Change Image without a new pick
        // gets id 0, which ApplyPaletteImage refuses.
        relayout = ApplyPaletteImage(m_nChosenPaletteImage) != 0;
        m_nChosenPaletteImage = 0;
        break;
    default: relayout = false; break;
    }
    if (relayout && bar) {
        bar->OnRecalcLayout();
        bar->Redraw();
    }
    control->InternalRelease();
    return win::TRUE;
}

// Renames the selected control and lays its bar out for the new width. A caption over 255
// characters is refused whole, not shortened; an empty one counts as no custom caption in
// sheetCustomized.
void CSTKCustomizeSheet::SetControlCaption(const win::CString& caption) {
    CSTKControl* control = m_pCommandBars ? m_pCommandBars->GetDragControl() : nullptr;
    if (!control || caption.GetLength() > 255)
        return;
    control->SetCustomCaption(caption);
    if (CSTKCommandBar* bar = control->GetParent()) {
        bar->OnRecalcLayout();
        bar->Redraw();
    }
}

// Gives the selected control a new custom image from the clipboard. The clipboard is closed on
// each path after it was opened, and the control changes only when an image id was obtained.
win::BOOL CSTKCustomizeSheet::PasteControlImage() {
    CSTKControl* control = m_pCommandBars ? m_pCommandBars->GetDragControl() : nullptr;
    if (!control)
        return win::FALSE;
    // Custom image ids are ints on the controls: none is given past them.
    if (CSTKImageManager::Instance().GetNextCustomID() >= static_cast<win::UINT>(kSheetLastCustomImageId)) {
        // The message comes before the clipboard is opened; otherwise other programs would be
        // locked out of it until the user answers.
        ShowError("No image id is left for another button image.");
        return win::FALSE;
    }
    if (!win::OpenClipboard(GetSafeHwnd()))
        return win::FALSE;
    // The image manager's own sets first, else a plain picture.
    win::UINT id = CSTKImageManager::Instance().PasteIconsFromClipboard();
    // Id 0 means that the manager found no set of its own, so the plain DIB is tried next.
    if (id == 0) {
        if (win::HBITMAP bitmap = STKPasteButtonImageFromClipboard()) {
            CSTKImageManagerIconImage image;
            image.SetBitmap(bitmap);
            id = CSTKImageManager::Instance().AddCustomIcon(image);
        }
    }
    win::CloseClipboard();
    if (id == 0)
        return win::FALSE;
    control->SetCustomIcon(static_cast<int>(id));
    return win::TRUE;
}

// Opens the image editor on the selected control's image and stores the result under a new custom
// id. A second editor is refused while m_pImageEditor is set.
win::BOOL CSTKCustomizeSheet::EditControlImage() {
    CSTKControl* control = m_pCommandBars ? m_pCommandBars->GetDragControl() : nullptr;
    if (!control || m_pImageEditor)
        return win::FALSE;
    const win::SIZE size = control->GetIconSizeOrBar();
    CSTKImageEditorDlg editor(this);
    // When the editor does not accept the control's icon size it works at 16 by 16. The image
    // loaded below is drawn at the size the editor really has, so the two agree.
    if (!editor.SetImageSize(size.cx, size.cy))
        editor.SetImageSize(16, 16);
    // The editor starts from the image the control shows now, if any.
    if (CSTKImageManagerIcon* current = control->GetImage(size.cx))
        editor.LoadImage(sheetStateOf(*current, editor.GetPicture().ImageWidth(), editor.GetPicture().ImageHeight()));
    // The editor runs its own message loop, during which the control could leave its bar; the
    // reference keeps it alive until its new image is set.
    control->InternalAddRef();
    m_pImageEditor = &editor;
    const win::INT_PTR answer = editor.DoModal();
    // The pointer names a local object, so it is cleared as soon as the dialog has ended.
    m_pImageEditor = nullptr;
    win::BOOL changed = win::FALSE;
    const CSTKImageEditorPicture::State image = editor.GetImage();
    // Cancel, or an editor without an image, leaves the control's present image in place.
    if (answer == win::IDOK && image) {
        if (win::HBITMAP bitmap = sheetBitmapOf(*image)) {
            CSTKImageManagerIconImage icon;
            icon.SetBitmap(bitmap);
            control->SetCustomIcon(static_cast<int>(CSTKImageManager::Instance().AddCustomIcon(icon)));
            changed = win::TRUE;
        }
    }
    control->InternalRelease();
    return changed;
}

// Brings the entries in line with the selected control, shows the menu at the screen point and
// runs the chosen command. It returns after the menu has closed.
void CSTKCustomizeSheet::ShowControlMenu(win::POINT screen) {
    CSTKControl* selected = m_pCommandBars ? m_pCommandBars->GetDragControl() : nullptr;
    if (!m_pContextMenu || !selected)
        return;
    CSTKControls* controls = m_pContextMenu->GetControls();
    for (int i = 0; i < controls->GetCount(); ++i) {
        CSTKControl* entry = controls->GetAt(i);
        win::BOOL checked = win::FALSE;
        const win::BOOL enabled = IsControlCommandEnabled(entry->GetID(), &checked);
        entry->SetEnabled(enabled ? 1 : 0);
        entry->SetChecked(checked ? 1 : 0);
        // The name box starts with the caption the control shows now, whether its own or a custom
        // one.
        if (auto* edit = dynamic_cast<CCustomizeEdit*>(entry))
            edit->SetEditText(selected->GetCaption());
    }
    FillPalette();
    // Forgets a pick left from an earlier menu, so just a palette click made in this one can
    // count.
    m_nChosenPaletteImage = 0;
    // The menu returns the chosen id instead of sending a command, so the command runs here after
    // the menu has gone.
    win::UINT flags = win::TPM_RETURNCMD | win::TPM_RIGHTBUTTON | win::TPM_NONOTIFY;
    if (m_pCommandBars->IsLayoutRTL())
        flags |= win::TPM_RIGHTALIGN;
    const int chosen = CSTKCommandBars::TrackPopupMenu(m_pContextMenu, flags, screen.x, screen.y, this);
    if (chosen > 0)
        RunControlCommand(chosen);
}

// Gives the index of the first page whose tab text marks the key with an ampersand, or -1 when
// none does or there is no tab row. Case does not matter: a tab text "&Options" answers to key
// code 'O' with index 2 if it is the third tab.
int CSTKCustomizeSheet::FindMnemonicPage(win::UINT key) const {
    win::CTabCtrl* tabs = GetTabControl();
    if (!tabs)
        return -1;
    // A number-pad digit types its digit.
    constexpr win::UINT numPad0 = 0x60;
    // Number-pad key codes run from 0x60 to 0x69, so 0x62 becomes '2'.
    if (key >= numPad0 && key <= numPad0 + 9)
        key = '0' + (key - numPad0);
    for (int i = 0; i < tabs->GetItemCount(); ++i) {
        char text[128] = {};
        win::TCITEM item;
        item.mask = win::TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = static_cast<int>(sizeof text);
        if (!tabs->GetItem(i, &item))
            continue;
        const std::string s = text;
        // The last ampersand in the text counts. One at the very end has no letter after it, and
        // that tab is skipped.
        const auto amp = s.rfind('&');
        if (amp == std::string::npos || amp + 1 >= s.size())
            continue;
        if (std::toupper(static_cast<unsigned char>(s[amp + 1])) == std::toupper(static_cast<int>(key & 0xFF)))
            return i;
    }
    return -1;
}

// TRUE means that the message is used up and DoModal must not dispatch it. Alt with a page's
// letter is tried first, before the dialog handling below can take the key.
win::BOOL CSTKCustomizeSheet::PreTranslateMessage(win::MSG* msg) {
    if (msg->message == win::WM_SYSKEYDOWN) {
        const int page = FindMnemonicPage(static_cast<win::UINT>(msg->wParam));
        if (page >= 0) {
            SetActivePage(page);
            return win::TRUE;
        }
    }
    if (msg->message >= win::WM_KEYFIRST && msg->message <= win::WM_KEYLAST && GetSafeHwnd() &&
        sheetInside(GetSafeHwnd(), msg->hwnd))
        return win::IsDialogMessage(GetSafeHwnd(), msg);
    return CPropertySheet::PreTranslateMessage(msg);
}

// Decides which input the loop drops: TRUE discards the message before translation or dispatch. It
// keeps the frame from acting on clicks and keys while its bars and the sheet itself stay usable.
win::BOOL CSTKCustomizeSheet::FilterMessage(const win::MSG& msg) {
    const win::HWND self = GetSafeHwnd();
    const win::HWND site = m_pSite ? m_pSite->GetSafeHwnd() : nullptr;
    if (sheetIsMouseButton(msg.message)) {
        // The sheet's own windows, and windows outside the frame, get their clicks unchanged.
        if (sheetInside(self, msg.hwnd) || !site || !sheetInside(site, msg.hwnd))
            return win::FALSE;
        // Inside the frame only the bars hear the mouse.
        return sheetBarOf(msg.hwnd) ? win::FALSE : win::TRUE;
    }
    if (msg.message >= win::WM_KEYFIRST && msg.message <= win::WM_KEYLAST) {
        // While a window holds the mouse, as in a drag, the keys go through, so a key that ends or
        // alters the drag still arrives.
        if (!site || !sheetInside(site, msg.hwnd) || sheetInside(self, msg.hwnd) || win::GetCapture())
            return win::FALSE;
        // An edit box inside a bar keeps its keys.
        return sheetBarOf(win::GetParent(msg.hwnd)) ? win::FALSE : win::TRUE;
    }
    return win::FALSE;
}

// Handles the messages that tie the sheet to its frame and its menu, and leaves the rest to the
// base class.
win::LRESULT CSTKCustomizeSheet::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case kCustomizeTakeFocus: win::SetFocus(GetSafeHwnd()); return 0;
    // DoModal may be blocked in GetMessage when the window goes; the empty message wakes it so
    // that it tests the window again.
    case win::WM_DESTROY:
        // The loop waiting for a message sees the sheet gone.
        if (m_pSite && m_pSite->GetSafeHwnd())
            win::PostMessage(m_pSite->GetSafeHwnd(), win::WM_NULL, 0, 0);
        break;
    case win::WM_COMMAND: {
        const int id = static_cast<int>(wParam & 0xFFFF);
        // A zero lParam marks a command from a menu or a bar. A child control of the sheet passes
        // its window handle there, and its command must reach the base class even if the number
        // falls in this range.
        if (id >= kCustomizeReset && id <= kCustomizeBeginGroup && lParam == 0) {
            RunControlCommand(id);
            return 0;
        }
        break;
    }
    case STKWM_CONTROLNOTIFY: {
        // Commands of controls outside the menu go to the site.
        if (m_pSite && m_pSite->GetSafeHwnd())
            return m_pSite->SendMessage(message, wParam, lParam);
        return 0;
    }
    default: break;
    }
    return CPropertySheet::WindowProc(message, wParam, lParam);
}

// Adapts the created window: changes apply at once, so OK is hidden and the Cancel button serves
// to close. Mirroring needs the children to exist, so it happens here and not in the constructor.
void CSTKCustomizeSheet::initWindow() {
    const win::HWND self = GetSafeHwnd();
    if (win::HWND ok = win::GetDlgItem(self, win::IDOK))
        win::ShowWindow(ok, win::SW_HIDE);
    if (win::HWND cancel = win::GetDlgItem(self, win::IDCANCEL))
        win::SetWindowText(cancel, CSTKResourceManager::Instance().LoadString(kSheetClose).GetString());
    if (m_pCommandBars && m_pCommandBars->IsLayoutRTL())
        mirrorWindow();
}

// Adds the bits to those already set. Windows keeps frame data cached, so the frame-changed call
// is needed for the new style to show; position, size, order and activation stay as they are.
void STKAddExStyle(win::HWND hwnd, win::DWORD bits) {
    if (!hwnd)
        return;
    const auto ex = static_cast<win::DWORD>(win::GetWindowLongPtr(hwnd, win::GWL_EXSTYLE));
    win::SetWindowLongPtr(hwnd, win::GWL_EXSTYLE, static_cast<win::LONG_PTR>(ex | bits));
    win::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                          win::SWP_FRAMECHANGED);
    win::InvalidateRect(hwnd, nullptr, win::TRUE);
}

void CSTKCustomizeSheet::mirrorWindow() {
    // The sheet lays out right to left without handing that to its pages;
    // its tab row reads from the right. Its children were placed left to
    // right: each keeps its place counted from the other edge, which puts
    // it at the mirrored place once the sheet is mirrored.
    const win::HWND self = GetSafeHwnd();
    // The places are read before the style changes, because afterwards the sheet's coordinates
    // count from the right. A child 10 pixels from the left edge is put back at 10, which then
    // means 10 from the right.
    std::vector<std::pair<win::HWND, win::RECT>> places;
    for (win::HWND child = win::GetWindow(self, win::GW_CHILD); child;
         child = win::GetWindow(child, win::GW_HWNDNEXT)) {
        win::RECT r{0, 0, 0, 0};
        win::GetWindowRect(child, &r);
        win::MapWindowPoints(nullptr, self, reinterpret_cast<win::POINT*>(&r), 2);
        places.emplace_back(child, r);
    }
    // The no-inherit bit keeps windows created later inside the sheet from becoming mirrored too;
    // the tab row gets the style by itself.
    STKAddExStyle(self, win::WS_EX_LAYOUTRTL | win::WS_EX_NOINHERITLAYOUT);
    if (win::CTabCtrl* tabs = GetTabControl(); tabs && tabs->GetSafeHwnd())
        STKAddExStyle(tabs->GetSafeHwnd(), win::WS_EX_LAYOUTRTL);
    // Just the corner is set again, as a mirrored child keeps its width and height.
    for (const auto& [child, r] : places)
        win::SetWindowPos(child, nullptr, r.left, r.top, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_FRAMECHANGED);
    win::RedrawWindow(self, nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_FRAME);
}

// Runs the sheet until it closes and gives IDCANCEL, also when another sheet is running or there
// are no bars; -1 means that the window could not be created. The frame is not disabled, so its
// bars can be dragged and clicked during the run.
win::INT_PTR CSTKCustomizeSheet::DoModal() {
    if (g_runningSheet || !m_pCommandBars)
        return win::IDCANCEL;
    g_runningSheet = this;
    const win::HWND site = m_pSite ? m_pSite->GetSafeHwnd() : nullptr;
    const bool siteActive = site && win::GetActiveWindow() == site;
    // The window that has the keyboard now has it again when the sheet
    // goes.
    const win::HWND focus = win::GetFocus();
    // Whatever ends the run, the bars leave customise mode and the
    // process may run another sheet.
    struct Restore {
        CSTKCustomizeSheet* sheet;
        std::vector<win::HWND> islands;
        // Runs at the normal end and again from the destructor. Emptying the list makes the second
        // call do nothing, and islands destroyed during the run are passed over.
        void enableIslands() {
            for (win::HWND island : islands)
                if (win::IsWindow(island))
                    win::EnableWindow(island, win::TRUE);
            islands.clear();
        }
        // Runs on each way out after this point, including a failed Create. The selection and the
        // dialog pointer are cleared before customise mode ends, so the bars keep no link to a
        // sheet that is going away.
        ~Restore() {
            enableIslands();
            CSTKCommandBars* bars = sheet->m_pCommandBars;
            bars->SetDragControl(nullptr);
            bars->SetCustomizeDialog(nullptr);
            bars->SetCustomizeMode(win::FALSE);
            CSTKMouseManager::Instance().SendTrackLostAll();
            if (g_runningSheet == sheet)
                g_runningSheet = nullptr;
        }
    } restore{this, {}};
    // Starts at the top-level window, since islands may lie beside the site and not just below it.
    if (site)
        sheetDisableIslands(win::GetAncestor(site, win::GA_ROOT), &restore.islands);
    m_pCommandBars->SetCustomizeMode(win::TRUE);
    m_pCommandBars->SetCustomizeDialog(this);
    // Makes the window that holds the mouse give it up, so a drag begun earlier does not swallow
    // the sheet's clicks.
    if (win::HWND captured = win::GetCapture())
        win::SendMessage(captured, win::WM_CANCELMODE, 0, 0);
    if (!Create(m_pSite))
        return -1;
    // The handle is kept in a local because the window object loses its own once the window is
    // destroyed, and the loop has to test for exactly that.
    const win::HWND self = GetSafeHwnd();
    m_pCommandBars->SetCustomizeDialog(this);
    initWindow();
    bool idle = true;
    while (win::IsWindow(self)) {
        win::MSG msg;
        // The peek leaves the message in the queue. The idle flag makes the frame hear of an empty
        // queue once, and again after the next message was fetched.
        if (idle && site && !win::PeekMessage(&msg, nullptr, 0, 0, win::PM_NOREMOVE)) {
            // The frame hears the loop go idle, as under a dialog.
            win::SendMessage(site, win::WM_ENTERIDLE, win::MSGF_DIALOGBOX, reinterpret_cast<win::LPARAM>(self));
            idle = false;
        }
        // WM_QUIT is meant for the whole program: it is posted again so that the outer loop ends
        // as well, and the sheet is taken down below.
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        idle = true;
        if (FilterMessage(msg))
            continue;
        // Noted before the dispatch, as the window may be gone afterwards. The menu itself waits
        // until the bar has dealt with the click, so it serves the control selected by then.
        const bool barRightUp = msg.message == win::WM_RBUTTONUP && sheetBarOf(msg.hwnd) != nullptr;
        if (!PreTranslateMessage(&msg)) {
            win::TranslateMessage(&msg);
            win::DispatchMessage(&msg);
        }
        // Handling the click may have closed the sheet or left no control selected; no menu is
        // shown in either case.
        if (barRightUp && win::IsWindow(self) && m_pCommandBars->GetDragControl()) {
            win::POINT cursor{0, 0};
            win::GetCursorPos(&cursor);
            ShowControlMenu(cursor);
        }
    }
    // The window still exists here just when WM_QUIT broke the loop; the other way out is that it
    // has been destroyed.
    if (win::IsWindow(self)) {
        win::ShowWindow(self, win::SW_HIDE);
        DestroyWindow();
    }
    // The frame took the activation back while its islands were still
    // disabled, so the focus stopped short of the island that had it (a
    // disabled window takes no focus): it goes there now.
    restore.enableIslands();
    // Activation goes back to the frame when it had it at the start, so the sheet does not pull it
    // forward from behind another window.
    if (siteActive && win::IsWindow(site))
        win::SetActiveWindow(site);
    // The focus is given back just within the window that is active now. Setting it elsewhere
    // would activate another window, and a hidden or disabled one cannot make use of it.
    if (focus && win::IsWindow(focus) && win::GetFocus() != focus && win::IsWindowVisible(focus) &&
        win::IsWindowEnabled(focus) && win::GetActiveWindow() == win::GetAncestor(focus, win::GA_ROOT))
        win::SetFocus(focus);
    return win::IDCANCEL;
}

namespace {

// Shared by both public entry points. A menu id other than 0 takes precedence over the menu
// handle, and the frame becomes the bars' site just when they have none.
win::INT_PTR sheetRun(CSTKCommandBars* commandBars, win::CWnd* frame, win::UINT menuId, win::HMENU menu) {
    if (!commandBars || CSTKCustomizeSheet::IsRunning())
        return win::IDCANCEL;
    if (frame && !commandBars->GetSite())
        commandBars->SetSite(frame);
    CSTKCustomizeSheet sheet(commandBars);
    // Lives on the stack beside the sheet, which does not delete it. Being declared later it is
    // destroyed first, once DoModal has returned.
    CSTKCustomizeOptionsPage options(&sheet);
    sheet.AddPage(&options);
    if (CSTKCustomizeCommandsPage* commands = sheet.GetCommandsPage()) {
        // The combined category is added after the ones made from the menu, and the menu bar
        // category after that; the order of the calls is the same for an id and a handle.
        if (menuId != 0) {
            commands->AddMenuCategories(menuId, win::FALSE);
            commands->InsertCombinedCategory(kSheetAllCommands);
            commands->InsertMenuBarCategory(menuId, kSheetBuiltInMenus);
        } else if (menu) {
            commands->AddMenuCategories(menu, win::FALSE);
            commands->InsertCombinedCategory(kSheetAllCommands);
            commands->InsertMenuBarCategory(menu, kSheetBuiltInMenus);
        }
        commands->InsertEmptyMenuCategory(kSheetNewMenu);
    }
    return sheet.DoModal();
}

}  // namespace

win::INT_PTR STKRunCustomizeSheet(CSTKCommandBars* commandBars, win::CWnd* frame, win::UINT menuId) {
    return sheetRun(commandBars, frame, menuId, nullptr);
}

// With a null handle no categories come from a menu, and the empty menu category is still added.
win::INT_PTR STKRunCustomizeSheetForMenu(CSTKCommandBars* commandBars, win::CWnd* frame, win::HMENU menu) {
    return sheetRun(commandBars, frame, 0, menu);
}

}  // namespace VNT
