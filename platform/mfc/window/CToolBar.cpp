/*
 * Wraps the toolbar control, which itself holds the buttons: the methods read a TBBUTTON from the
 * control, change it and write it back, while the bar keeps just the image size and the image list
 * it owns. LoadToolBar builds a bar from resources in the order images, sizes, buttons. Styles
 * travel as one UINT joining the control's style and state bytes, and style changes end in
 * replaceButton, which picks the lightest way to apply them. At idle, OnUpdateCmdUI drives the
 * same path through a CCmdUI adapter.
 */
#include "platform/mfc/window/CToolBar.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/statusbar/StatusBarMessages.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/res/ImageResources.h"
#include "platform/res/Resources.h"
#include "platform/res/layouts/ToolBarResource.h"

#include <algorithm>
#include <vector>

namespace win {

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

constexpr DWORD kToolBarBarStyles = 0x0040FFFF;  // the CBRS_ bits of a Create style
// The control's look: it neither places nor sizes itself (the frame does).
constexpr DWORD kToolBarWindowStyles = CCS_NOPARENTALIGN | CCS_NORESIZE;
// Upper bound on buttons for both SetButtons and a loaded toolbar resource.
constexpr int kToolBarMaxButtons = 4096;
constexpr COLORREF kToolBarMaskColor = 0x00C0C0C0;  // the grey of bitmap strips' backgrounds

// Puts the style byte in the low word and the state byte in the high word with the enabled bit
// inverted, so a plain enabled button reads as 0. Enabled and checked, state 0x05, gives
// 0x00010000; a state of 0 gives 0x00040000, the disabled bit.
UINT styleOf(const TBBUTTON& b) { return b.fsStyle | (static_cast<UINT>(b.fsState ^ TBSTATE_ENABLED) << 16); }

// The exact reverse of styleOf: 0x00010000 becomes state 0x01 ^ 0x04 = 0x05, enabled and checked.
// The other fields of the button are untouched.
void setStyleOf(TBBUTTON& b, UINT style) {
    b.fsStyle = static_cast<BYTE>(style & 0xFF);
    b.fsState = static_cast<BYTE>(((style >> 16) & 0xFF) ^ TBSTATE_ENABLED);
}

// The update of one button at idle: it changes the button through the bar.
class ToolButtonCmdUI : public CCmdUI {
public:
    explicit ToolButtonCmdUI(CToolBar* bar) : bar_(bar) {}
    void Enable(BOOL on) override {
        m_bEnableChanged = TRUE;
        const int index = static_cast<int>(m_nIndex);
        UINT style = bar_->GetButtonStyle(index);
        // Disabling also drops the pressed bit, so a button does not stay drawn as held down.
        style = on ? style & ~TBBS_DISABLED : (style | TBBS_DISABLED) & ~TBBS_PRESSED;
        bar_->SetButtonStyle(index, style);
    }
    void SetCheck(int check) override {
        const int index = static_cast<int>(m_nIndex);
        // Both check bits are cleared first, so checked and indeterminate never stand together and
        // a check of 0 leaves neither.
        UINT style = bar_->GetButtonStyle(index) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (check == 1)
            style |= TBBS_CHECKED;
        else if (check == 2)
            style |= TBBS_INDETERMINATE;
        // A button that shows a check is a check button from then on.
        bar_->SetButtonStyle(index, style | TBBS_CHECKBOX);
    }

private:
    CToolBar* bar_;
};

}  // namespace

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, id); }

BOOL CToolBar::CreateEx(CWnd* parent, DWORD controlStyle, DWORD style, UINT id) {
    if (!parent || !parent->m_hWnd)
        return FALSE;
    RegisterControlClasses();
    m_dwStyle = style & kToolBarBarStyles;
    // Only the low word of controlStyle is used, where the common controls keep their own styles;
    // the window bits come from style.
    DWORD windowStyle = (style & ~kToolBarBarStyles) | (controlStyle & 0xFFFF) | kToolBarWindowStyles;
    // CBRS_TOOLTIPS is one of the bits kept away from the window, so it has to be translated into
    // the control's own style.
    if (m_dwStyle & CBRS_TOOLTIPS)
        windowStyle |= TBSTYLE_TOOLTIPS;
    if (!CWnd::Create(TOOLBARCLASSNAME, nullptr, windowStyle, RECT{0, 0, 0, 0}, parent, id))
        return FALSE;
    // The control needs the structure size before any button is added, as it tells from it which
    // TBBUTTON layout the caller uses.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SetOwner(parent);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id) {
    CWinApp* app = AfxGetApp();
    return LoadToolBar(app ? app->m_hInstance : nullptr, id);
}

// Reads and checks the whole resource before touching the bar, so a missing, malformed or
// oversized one changes nothing. The bitmap strip is looked up under the same id as the toolbar.
BOOL CToolBar::LoadToolBar(HINSTANCE module, UINT id) {
    if (!m_hWnd)
        return FALSE;
    const BYTE* data = nullptr;
    DWORD size = 0;
    ToolBarResource bar;
    if (!findResourceBytes(module, MAKEINTRESOURCE(id), RT_TOOLBAR, &data, &size) ||
        !readToolBarResource(data, size, &bar))
        return FALSE;
    if (bar.version != 1 || bar.width == 0 || bar.height == 0 || bar.width > kMaxToolBarImage ||
        bar.height > kMaxToolBarImage || bar.ids.size() > static_cast<std::size_t>(kToolBarMaxButtons))
        return FALSE;
    const SIZE image{bar.width, bar.height};
    // The images first: a missing bitmap leaves the bar as it was.
    const SIZE keptSize = m_sizeImage;
    // LoadBitmap cuts the strip by m_sizeImage, so the new size must be in place before the call
    // and is put back if the call fails.
    m_sizeImage = image;
    if (!LoadBitmap(module, id)) {
        m_sizeImage = keptSize;
        return FALSE;
    }
    std::vector<UINT> ids(bar.ids.begin(), bar.ids.end());
    // The button is 7 pixels larger than its image in both directions: a 16 by 15 image gives a 23
    // by 22 button.
    SetSizes(SIZE{image.cx + 7, image.cy + 7}, image);
    return SetButtons(ids.data(), static_cast<int>(ids.size()));
}

BOOL CToolBar::LoadBitmap(HINSTANCE module, UINT id) {
    if (!m_hWnd)
        return FALSE;
    HBITMAP bitmap = ::win::LoadBitmap(module, MAKEINTRESOURCE(id));
    if (!bitmap)
        return FALSE;
    HIMAGELIST images = ImageList_Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR24 | ILC_MASK, 8, 8);
    // The strip is cut into images of m_sizeImage.cx, so a width of 64 with images of 16 gives
    // four. Pixels of the mask colour become transparent, and a negative answer means failure.
    const bool added = images && ImageList_AddMasked(images, bitmap, kToolBarMaskColor) >= 0;
    // The image list holds its own copy of the pixels, so the bitmap can go whether or not the add
    // succeeded.
    DeleteObject(bitmap);
    if (!added) {
        if (images)
            ImageList_Destroy(images);
        return FALSE;
    }
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(m_sizeImage.cx, m_sizeImage.cy));
    // The control is switched to the new list before the old one is destroyed, so it is never left
    // holding a dead handle.
    SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    if (m_images)
        ImageList_Destroy(m_images);
    m_images = images;
    return TRUE;
}

CToolBar::~CToolBar() {
    // The control goes first, so that it never draws with a destroyed list.
    if (m_hWnd && ::win::IsWindow(m_hWnd))
        DestroyWindow();
    // The list belongs to the bar: the toolbar control does not destroy a list given with
    // TB_SETIMAGELIST.
    if (m_images)
        ImageList_Destroy(m_images);
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
    if (!m_hWnd)
        return;
    // Later LoadBitmap calls cut their strip by this size; the images already loaded are not cut
    // again.
    m_sizeImage = image;
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(image.cx, image.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(button.cx, button.cy));
}

// Replaces the whole set of buttons. A null ids makes count separators; a refused count leaves the
// present buttons alone.
BOOL CToolBar::SetButtons(const UINT* ids, int count) {
    if (!m_hWnd || count < 0 || count > kToolBarMaxButtons)
        return FALSE;
    // Each deletion moves the next button to index 0, so deleting there repeatedly empties the
    // bar.
    while (SendMessage(TB_BUTTONCOUNT) > 0)
        SendMessage(TB_DELETEBUTTON, 0);
    if (count == 0)
        return TRUE;
    std::vector<TBBUTTON> buttons(static_cast<std::size_t>(count));
    int image = 0;
    for (int i = 0; i < count; ++i) {
        TBBUTTON& b = buttons[static_cast<std::size_t>(i)];
        // No label for the button.
        b.iString = -1;
        b.fsState = TBSTATE_ENABLED;
        if (!ids || ids[i] == ID_SEPARATOR) {
            b.fsStyle = BTNS_SEP;
            b.iBitmap = 0;
            b.idCommand = 0;
        } else {
            b.fsStyle = BTNS_BUTTON;
            b.idCommand = static_cast<int>(ids[i]);
            // Separators use up no image: ids 100, 0, 101 give 100 the first image and 101 the
            // second.
            b.iBitmap = image++;
        }
    }
    return SendMessage(TB_ADDBUTTONS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons.data())) != 0;
}

int CToolBar::CommandToIndex(UINT id) const {
    return m_hWnd ? static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id)) : -1;
}

int CToolBar::GetCount() const { return m_hWnd ? static_cast<int>(SendMessage(TB_BUTTONCOUNT)) : 0; }

UINT CToolBar::GetItemID(int index) const {
    UINT id = 0, style = 0;
    int image = 0;
    GetButtonInfo(index, id, style, image);
    // An index without a button gives 0, the same id SetButtons gives to separators.
    return id;
}

void CToolBar::GetItemRect(int index, RECT* rect) const {
    if (!rect)
        return;
    *rect = RECT{};
    // A negative index is stopped here because the cast to WPARAM would turn it into a huge
    // positive one.
    if (m_hWnd && index >= 0)
        SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

// The results are zeroed first, so a missing window or button reads as id 0, style 0 and image 0.
void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const {
    id = 0;
    style = 0;
    image = 0;
    TBBUTTON b;
    if (!m_hWnd || index < 0 || !SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b)))
        return;
    id = static_cast<UINT>(b.idCommand);
    style = styleOf(b);
    image = b.iBitmap;
}

UINT CToolBar::GetButtonStyle(int index) const {
    UINT id = 0, style = 0;
    int image = 0;
    GetButtonInfo(index, id, style, image);
    // A style of 0 means either a plain enabled button or no button at this index.
    return style;
}

// Brings the button at index to the given values. A change of state alone is sent as a state; a
// new command, style or image needs a fresh button in place of the old. Answers false when there
// is no such button.
bool CToolBar::replaceButton(int index, const TBBUTTON& button) {
    TBBUTTON now;
    if (!m_hWnd || index < 0 || !SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&now)))
        return false;
    if (now.idCommand == button.idCommand && now.fsStyle == button.fsStyle && now.iBitmap == button.iBitmap) {
        // Only the state changes: the button stays where it is.
        if (now.fsState != button.fsState)
            SendMessage(TB_SETSTATE, static_cast<WPARAM>(button.idCommand), MAKELPARAM(button.fsState, 0));
        return true;
    }
    TBBUTTON copy = button;
    // The data and label always come from the button now in the control, so callers cannot change
    // them here.
    copy.dwData = now.dwData;
    copy.iString = now.iString;
    // The label (when there is one) is copied by the control before the
    // old button goes.
    SendMessage(TB_INSERTBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&copy));
    // The insertion pushed the old button one place on: replacing index 3 puts the new one at 3
    // and leaves the old at 4, which goes now.
    SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index + 1));
    return true;
}

void CToolBar::SetButtonStyle(int index, UINT style) {
    TBBUTTON b;
    if (!m_hWnd || index < 0 || !SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b)))
        return;
    // The button was read back first, so its command and image stay the same and only style and
    // state can differ.
    setStyleOf(b, style);
    replaceButton(index, b);
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
    TBBUTTON b;
    if (!m_hWnd || index < 0 || !SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b)))
        return;
    b.idCommand = static_cast<int>(id);
    setStyleOf(b, style);
    b.iBitmap = image;
    replaceButton(index, b);
}

// Takes the farthest right and bottom edges over the buttons, so it follows the control's actual
// layout. Edges of 69 and 22 give 73 by 24, and a bar without buttons gives 4 by 2. Stretching
// replaces the extent along the bar with 32767.
CSize CToolBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    CSize size(0, 0);
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        RECT r;
        GetItemRect(i, &r);
        size.cx = std::max<LONG>(size.cx, r.right);
        size.cy = std::max<LONG>(size.cy, r.bottom);
    }
    size.cx += 4;
    size.cy += 2;
    if (stretch && horz)
        size.cx = 32767;
    if (stretch && !horz)
        size.cy = 32767;
    return size;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    ToolButtonCmdUI state(this);
    const int count = GetCount();
    state.m_nIndexMax = static_cast<UINT>(count);
    // Handlers may change the buttons while this runs: checking the current count stops the loop
    // if some went, and the count taken at the start leaves added ones for a later update.
    for (int i = 0; i < count && i < GetCount(); ++i) {
        UINT id = 0, style = 0;
        int image = 0;
        GetButtonInfo(i, id, style, image);
        // Separators carry no command to update.
        if (style & TBBS_SEPARATOR)
            continue;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = id;
        // The bar's own map comes first; the target is asked only when it has no handler, and
        // there the caller's flag decides whether an unhandled button is disabled.
        if (CWnd::OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        state.DoUpdate(target, disableIfNoHandler);
    }
}

}  // namespace win
