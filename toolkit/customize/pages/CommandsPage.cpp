/*
 * Keeps categories of command controls, shows the chosen one in a list box and lets the user drag
 * a command from it onto a command bar. Categories are filled from menus or from clones of
 * controls already gathered, and must be added before OnInitDialog, which copies their names into
 * the dialog. SelectCategory stores plain control pointers as list item data; drawing and dragging
 * read them back, while the category keeps the controls. A press in the list goes through
 * DragCommand to RunDrag, which runs its own message loop and tells the bar under the cursor of
 * entering, moving, leaving and dropping.
 */
#include "toolkit/customize/pages/CommandsPage.h"

#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/CustomizeDrag.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/customize/sheet/CustomizeSheet.h"

#include <string>

namespace VNT {

using win::CPropertyPage;
IMPLEMENT_DYNAMIC(CSTKCustomizeCommandsPage, CPropertyPage)

namespace {

// The two list box numbers must match the dialog template, since OnInitDialog finds the controls
// by them.
constexpr win::UINT kCommandsPageTemplate = 9119;
constexpr int kCommandsCategories = 100;
constexpr int kCommandsList = 101;

// A menu entry's text as a category name: no mnemonic ampersands ("&&"
// stays one), nothing from the first tab on.
win::CString commandsCategoryName(const std::string& text) {
    std::string name;
    for (std::size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
        // "&Save &&As\tCtrl+S" becomes "Save &As": a single ampersand is skipped, a pair adds one
        // and moves past both, and the tab ends the loop. An ampersand at the very end is dropped.
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                name += text[++i];
            continue;
        }
        name += text[i];
    }
    return win::CString(name.c_str());
}

std::string commandsMenuText(win::HMENU menu, int position) {
    // Zeroed so that a failed call yields an empty string. Text longer than 255 characters is cut.
    char text[256] = {};
    win::GetMenuString(menu, static_cast<win::UINT>(position), text, static_cast<int>(sizeof text), win::MF_BYPOSITION);
    return text;
}

// Right and bottom are outside, as usual for a RECT, so bars that touch do not both claim the
// shared edge.
bool commandsContains(const win::RECT& r, win::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

win::POINT commandsToClient(win::HWND hwnd, win::POINT screen) {
    win::ScreenToClient(hwnd, &screen);
    return screen;
}

}  // namespace

// Drag source.

CSTKCommandBar* CSTKCustomizeDragSource::targetAt(win::POINT screen) const {
    // The rectangle test alone would also accept a bar covered by another window. The window under
    // the point must therefore be the bar itself or one of its children.
    const win::HWND under = win::WindowFromPoint(screen);
    for (int i = m_pCommandBars->GetCount() - 1; i >= 0; --i) {
        CSTKCommandBar* bar = m_pCommandBars->GetAt(i);
        const win::HWND hwnd = bar ? bar->GetSafeHwnd() : nullptr;
        if (!hwnd || !bar->IsVisible() || !win::IsWindowVisible(hwnd) || !bar->IsCustomizable())
            continue;
        win::RECT r{};
        win::GetWindowRect(hwnd, &r);
        if (commandsContains(r, screen) && (under == hwnd || win::IsChild(hwnd, under)))
            return bar;
    }
    return nullptr;
}

void CSTKCustomizeDragSource::leave() {
    if (!m_pTarget)
        return;
    CSTKCommandBar* bar = m_pTarget;
    // Cleared before the bar is called, so a nested call to leave finds no target and cannot
    // release the bar twice. The release matches the reference taken in track, and happens even if
    // the bar's window is already gone.
    m_pTarget = nullptr;
    if (bar->GetSafeHwnd())
        bar->CustomizeDragLeave();
    bar->InternalRelease();
}

void CSTKCustomizeDragSource::track(win::POINT screen) {
    CSTKCommandBar* bar = targetAt(screen);
    // 1 stands for copy and 2 for move, the same values RunDrag returns after a drop.
    const int effect = m_bMove ? 2 : 1;
    if (bar && bar == m_pTarget) {
        // While the cursor stays on one bar only DragOver is sent; changing bars first leaves the
        // old one, so each accepted enter is paired with one leave.
        bar->CustomizeDragOver(m_pControl, commandsToClient(bar->GetSafeHwnd(), screen), effect);
    } else {
        leave();
        // A bar that refuses the control is not the target.
        if (bar && bar->CustomizeDragEnter(m_pControl, commandsToClient(bar->GetSafeHwnd(), screen), effect) != 0) {
            // Messages dispatched during the drag may remove the bar, so the target is held by a
            // reference until leave.
            bar->InternalAddRef();
            m_pTarget = bar;
        }
    }
    // No target gives the no-drop cursor. A copy-only drag shows the copy cursor whether or not
    // Ctrl is down.
    const win::UINT cursor = !m_pTarget                  ? kDragCursorNoDrop
                             : (!m_bMove || m_bCopyOnly) ? kDragCursorCopy
                                                         : kDragCursorMove;
    if (win::HCURSOR c = CSTKResourceManager::Instance().LoadCursor(cursor))
        win::SetCursor(c);
}

// Runs until the button is released or the drag is cancelled. Returns 1 for a copy, 2 for a move,
// 5 for a cancelled drag, and 0 when it could not start or was released over no target after the
// mouse had moved. A press and release without any movement stays at 5.
int CSTKCustomizeDragSource::RunDrag(CSTKControl* control, win::BOOL copyOnly) {
    if (!m_pCommandBars || !control)
        return 0;
    win::CWnd* window = m_pCapture ? m_pCapture : m_pCommandBars->GetSite();
    const win::HWND capture = window ? window->GetSafeHwnd() : nullptr;
    if (!capture)
        return 0;
    // Keeps the control alive through the loop, where dispatched messages could otherwise release
    // the last reference. It is given back just before returning.
    control->InternalAddRef();
    m_pControl = control;
    m_bCopyOnly = copyOnly;
    m_bMove = win::FALSE;
    m_pTarget = nullptr;
    win::POINT start{0, 0};
    win::GetCursorPos(&start);
    win::SetCapture(capture);
    int result = 5;
    bool drop = false;
    // Losing the capture or the window ends the loop without a drop, and the result then becomes
    // 5.
    while (win::IsWindow(capture) && win::GetCapture() == capture) {
        win::MSG msg;
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            // GetMessage has taken WM_QUIT off the queue, so it is posted again for the outer
            // message loop to see.
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            result = 5;
            break;
        }
        // Keys are not dispatched during the drag. Pressing or releasing Ctrl tracks again at
        // once, so the cursor changes even while the mouse rests.
        if (msg.message == win::WM_KEYDOWN || msg.message == win::WM_KEYUP) {
            if (msg.message == win::WM_KEYDOWN && msg.wParam == static_cast<win::WPARAM>(win::VK_ESCAPE)) {
                result = 5;
                break;
            }
            if (msg.wParam == static_cast<win::WPARAM>(win::VK_CONTROL)) {
                m_bMove = msg.message == win::WM_KEYUP;
                win::POINT cursor{0, 0};
                win::GetCursorPos(&cursor);
                track(cursor);
            }
            continue;
        }
        if (msg.message == win::WM_MOUSEMOVE) {
            // GetKeyState is negative while the key is down, so the drag moves by default and
            // copies with Ctrl held.
            m_bMove = win::GetKeyState(win::VK_CONTROL) >= 0;
            result = 0;
            win::POINT cursor{0, 0};
            win::GetCursorPos(&cursor);
            track(cursor);
            continue;
        }
        if (msg.message == win::WM_LBUTTONUP) {
            drop = true;
            break;
        }
        if (msg.message == win::WM_RBUTTONDOWN) {
            result = 5;
            break;
        }
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
    if (drop && m_pTarget) {
        CSTKCommandBar* bar = m_pTarget;
        // The reference keeps only the object valid; its window or its place among the command
        // bars may have been lost meanwhile, so both are checked before the drop.
        if (!bar->GetSafeHwnd() || !bar->GetCommandBars() || m_pCommandBars->FindIndex(bar) < 0) {
            // The bar went away under the drag.
            result = 5;
        } else {
            win::POINT cursor{0, 0};
            win::GetCursorPos(&cursor);
            result = m_bMove ? 2 : 1;
            // The bar receives both the drop point and the point where the drag began, each in its
            // own client coordinates.
            bar->CustomizeDrop(control, result, commandsToClient(bar->GetSafeHwnd(), cursor),
                               commandsToClient(bar->GetSafeHwnd(), start));
        }
    } else if (!drop && result != 5) {
        // The capture was lost before the release.
        result = 5;
    }
    // Runs after a drop as well, because it also returns the reference held on the target.
    leave();
    if (win::IsWindow(capture) && win::GetCapture() == capture)
        win::ReleaseCapture();
    win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW));
    m_pControl = nullptr;
    control->InternalRelease();
    return result;
}

// Commands list.

void CSTKCustomizeCommandsListBox::MeasureItem(win::MEASUREITEMSTRUCT* item) {
    // Without a device context and control the paint manager is asked for the size alone, and its
    // height is used for the row.
    CSTKPaintManager* paint = m_pCommandBars ? m_pCommandBars->GetPaintManager() : nullptr;
    if (paint)
        item->itemHeight = static_cast<win::UINT>(
            paint->DrawListBoxControl(nullptr, nullptr, win::RECT{0, 0, 0, 0}, win::FALSE, win::FALSE, m_pCommandBars)
                .cy);
}

void CSTKCustomizeCommandsListBox::DrawItem(win::DRAWITEMSTRUCT* item) {
    CSTKPaintManager* paint = m_pCommandBars ? m_pCommandBars->GetPaintManager() : nullptr;
    auto* control = reinterpret_cast<CSTKControl*>(item->itemData);
    // An owner-drawn list box without items may ask for drawing with item -1, for which the item
    // data is no control.
    if (!paint || static_cast<int>(item->itemID) < 0)
        return;
    win::CDC* dc = win::CDC::FromHandle(item->hDC);
    paint->DrawListBoxControl(dc, control, item->rcItem, (item->itemState & win::ODS_SELECTED) != 0, win::TRUE,
                              m_pCommandBars);
}

win::LRESULT CSTKCustomizeCommandsListBox::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // A press soon after the last one (a double click) starts a drag too.
    if (message == win::WM_LBUTTONDOWN || message == win::WM_LBUTTONDBLCLK) {
        if (m_pCommandBars)
            m_pCommandBars->SetDragControl(nullptr);
        const win::LRESULT hit = CListBox::WindowProc(win::LB_ITEMFROMPOINT, 0, lParam);
        // The low word is the nearest item and the high word is 1 when the point is outside the
        // client area: 0x00010004 names item 4 but is not a hit. The comparison with GetCount
        // covers an empty list.
        const int index = static_cast<int>(hit & 0xFFFF);
        const bool inside = ((hit >> 16) & 0xFFFF) == 0 && index < GetCount();
        if (inside && m_bDragEnabled) {
            // The press is not passed to the base class when a drag starts, so focus and selection
            // have to be set here.
            win::SetFocus(GetSafeHwnd());
            SetCurSel(index);
            if (auto* page = dynamic_cast<CSTKCustomizeCommandsPage*>(
                    win::CWnd::FromHandlePermanent(win::GetParent(GetSafeHwnd()))))
                m_nLastDrag = page->DragCommand(index);
            return 0;
        }
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

// Page.

CSTKCustomizeCommandsPage::CSTKCustomizeCommandsPage(CSTKCustomizeSheet* sheet) : m_pSheet(sheet) {
    win::DWORD size = 0;
    if (const void* data = CSTKResourceManager::Instance().LoadDialogTemplate(kCommandsPageTemplate, &size))
        InitModalIndirect(static_cast<const win::BYTE*>(data), size, nullptr);
    // Without this flag the sheet does not enable a Help button for the page.
    m_psp.dwFlags &= ~win::PSP_HASHELP;
}

CSTKCustomizeCommandsPage::~CSTKCustomizeCommandsPage() {
    // Gives up the reference each category has held since newCategory created its controls.
    for (Category& c : m_categories)
        if (c.controls)
            c.controls->InternalRelease();
}

CSTKControls* CSTKCustomizeCommandsPage::newCategory(const win::CString& name, int index) {
    auto* controls = new CSTKControls();
    controls->SetCommandBars(m_pSheet ? m_pSheet->GetCommandBars() : nullptr);
    Category category{name, controls};
    // Any index outside the present entries appends. With three categories, -1 and 3 both add at
    // the end, while 1 inserts before the second.
    if (index < 0 || index >= static_cast<int>(m_categories.size()))
        m_categories.push_back(category);
    else
        m_categories.insert(m_categories.begin() + index, category);
    return controls;
}

// Names are compared exactly, so two menus with the same title share one category. The index
// counts only when a new one is made.
CSTKControls* CSTKCustomizeCommandsPage::FindOrAddCategory(const win::CString& name, int index) {
    for (Category& c : m_categories)
        if (c.name == name)
            return c.controls;
    return newCategory(name, index);
}

const CSTKCustomizeCommandsPage::Category* CSTKCustomizeCommandsPage::GetCategory(int index) const {
    // The pointer goes into the vector and is invalid after the next category is added.
    return index >= 0 && index < static_cast<int>(m_categories.size()) ? &m_categories[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

int CSTKCustomizeCommandsPage::GetCategoryCommandCount() const {
    int count = 0;
    for (const Category& c : m_categories)
        count += c.controls->GetCount();
    return count;
}

win::BOOL CSTKCustomizeCommandsPage::AddMenuCategories(win::UINT menuId, win::BOOL listSubItems) {
    win::HMENU menu = nullptr;
    if (!CSTKResourceManager::Instance().LoadMenu(&menu, menuId) || !menu)
        return win::FALSE;
    const win::BOOL done = AddMenuCategories(menu, listSubItems);
    win::DestroyMenu(menu);
    return done;
}

win::BOOL CSTKCustomizeCommandsPage::AddMenuCategories(win::HMENU menu, win::BOOL listSubItems) {
    const int count = win::GetMenuItemCount(menu);
    // The count is -1 for an invalid menu handle; a menu without entries is still a success.
    if (count < 0)
        return win::FALSE;
    for (int i = 0; i < count; ++i) {
        win::HMENU sub = win::GetSubMenu(menu, i);
        if (!sub)
            continue;
        CSTKControls* category = FindOrAddCategory(commandsCategoryName(commandsMenuText(menu, i)));
        const int items = win::GetMenuItemCount(sub);
        for (int j = 0; j < items; ++j) {
            // Separators have ID 0 and are skipped. An entry that opens a submenu reports -1, so
            // it passes and is added as a popup.
            if (win::GetMenuItemID(sub, j) == 0)
                continue;
            CSTKControl* control = category->AddMenuItem(sub, j);
            if (!control || !listSubItems)
                continue;
            // The popup's own controls are cloned into the same category as the popup, one level
            // deep, so they can be dragged singly.
            if (CSTKCommandBar* popup = control->GetCommandBar())
                for (int k = 0; k < popup->GetControlCount(); ++k)
                    category->AddClone(popup->GetControl(k));
        }
    }
    return win::TRUE;
}

void CSTKCustomizeCommandsPage::InsertCombinedCategory(win::UINT nameId, int index) {
    // The controls are collected before the new category exists; otherwise the loop would run over
    // the combined category too. Categories of 4 and 6 commands give 10 clones, and the originals
    // stay where they are.
    std::vector<CSTKControl*> all;
    for (const Category& c : m_categories)
        for (int i = 0; i < c.controls->GetCount(); ++i)
            all.push_back(c.controls->GetAt(i));
    CSTKControls* combined = newCategory(CSTKResourceManager::Instance().LoadString(nameId), index);
    for (CSTKControl* control : all)
        combined->AddClone(control);
}

win::BOOL CSTKCustomizeCommandsPage::InsertMenuBarCategory(win::UINT menuId, win::UINT nameId, int index) {
    win::HMENU menu = nullptr;
    if (!CSTKResourceManager::Instance().LoadMenu(&menu, menuId) || !menu)
        return win::FALSE;
    const win::BOOL done = InsertMenuBarCategory(menu, nameId, index);
    win::DestroyMenu(menu);
    return done;
}

win::BOOL CSTKCustomizeCommandsPage::InsertMenuBarCategory(win::HMENU menu, win::UINT nameId, int index) {
    // Checked before newCategory, so a bad handle leaves no empty category behind. Unlike
    // AddMenuCategories, the top-level entries themselves go into one new category, even if its
    // name is already in use.
    const int count = win::GetMenuItemCount(menu);
    if (count < 0)
        return win::FALSE;
    CSTKControls* category = newCategory(CSTKResourceManager::Instance().LoadString(nameId), index);
    for (int i = 0; i < count; ++i)
        category->AddMenuItem(menu, i);
    return win::TRUE;
}

// The popup gets the category's name as its caption. While it has no controls, DragCommand treats
// it as an empty menu and drags a clone.
void CSTKCustomizeCommandsPage::InsertEmptyMenuCategory(win::UINT nameId, int index) {
    const win::CString name = CSTKResourceManager::Instance().LoadString(nameId);
    CSTKControls* category = newCategory(name, index);
    if (CSTKControl* menu = category->Add(stkControlPopup, 0))
        menu->SetCaption(name);
}

// Does nothing until the list box window exists. An index without a category, such as -1, leaves
// the list empty.
void CSTKCustomizeCommandsPage::SelectCategory(int index) {
    if (!m_commands.GetSafeHwnd())
        return;
    m_commands.ResetContent();
    const Category* category = GetCategory(index);
    if (!category)
        return;
    for (int i = 0; i < category->controls->GetCount(); ++i) {
        CSTKControl* control = category->controls->GetAt(i);
        // The row AddString returns is used for the item data, since a sorting list box may place
        // the text elsewhere than at i.
        const int at = m_commands.AddString(control->GetCaption().GetString());
        m_commands.SetItemData(at, reinterpret_cast<win::ULONG_PTR>(control));
    }
}

// Returns -1 when no drag could begin, otherwise what RunDrag returned. The drag is copy-only
// because the list keeps its command.
int CSTKCustomizeCommandsPage::DragCommand(int index) {
    if (!m_commands.GetSafeHwnd() || index < 0 || index >= m_commands.GetCount())
        return -1;
    auto* control = reinterpret_cast<CSTKControl*>(m_commands.GetItemData(index));
    CSTKCommandBars* bars = m_pSheet ? m_pSheet->GetCommandBars() : nullptr;
    if (!control || !bars)
        return -1;
    CSTKCustomizeDragSource source(bars, m_pSheet);
    // An empty menu is dragged as a copy, so that each drop gets its own.
    const CSTKCommandBar* popup = control->GetCommandBar();
    const bool emptyMenu = control->GetType() == stkControlPopup && (!popup || popup->GetControlCount() == 0);
    if (!emptyMenu)
        return source.RunDrag(control, win::TRUE);
    // Owns the clone for the length of the drag; RemoveAll lets it go only after RunDrag has
    // returned.
    CSTKControls scratch;
    scratch.SetCommandBars(bars);
    CSTKControl* copy = scratch.AddClone(control);
    const int result = copy ? source.RunDrag(copy, win::TRUE) : -1;
    scratch.RemoveAll();
    return result;
}

win::BOOL CSTKCustomizeCommandsPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    const win::HWND self = GetSafeHwnd();
    // Set before the list is subclassed, so that its message handlers find the bars from the first
    // message on.
    m_commands.SetCommandBars(m_pSheet ? m_pSheet->GetCommandBars() : nullptr);
    m_commands.SetSheet(m_pSheet);
    if (win::HWND list = win::GetDlgItem(self, kCommandsList)) {
        m_commands.SubclassWindow(list);
        // The list box existed before it was subclassed, so a measuring request sent at its
        // creation never reached MeasureItem. The row height is therefore set here by the same
        // calculation.
        if (CSTKPaintManager* paint =
                m_pSheet && m_pSheet->GetCommandBars() ? m_pSheet->GetCommandBars()->GetPaintManager() : nullptr)
            m_commands.SetItemHeight(
                0, static_cast<win::UINT>(paint
                                              ->DrawListBoxControl(nullptr, nullptr, win::RECT{0, 0, 0, 0}, win::FALSE,
                                                                   win::FALSE, m_pSheet->GetCommandBars())
                                              .cy));
    }
    m_commands.EnableDrag(win::TRUE);
    if (win::HWND categories = win::GetDlgItem(self, kCommandsCategories)) {
        for (std::size_t i = 0; i < m_categories.size(); ++i) {
            const auto at = win::SendMessage(categories, win::LB_ADDSTRING, 0,
                                             reinterpret_cast<win::LPARAM>(m_categories[i].name.GetString()));
            // Each row remembers its category's index, which OnCommand reads back instead of
            // relying on the row's position.
            win::SendMessage(categories, win::LB_SETITEMDATA, static_cast<win::WPARAM>(at),
                             static_cast<win::LPARAM>(i));
        }
        win::SendMessage(categories, win::LB_SETCURSEL, 0, 0);
    }
    // Selecting by message sends no LBN_SELCHANGE, so the commands have to be filled in
    // explicitly.
    SelectCategory(0);
    // Right to left: the commands list laid out so, the categories read
    // from the right with their scroll bar at the left.
    if (m_pSheet && m_pSheet->GetCommandBars() && m_pSheet->GetCommandBars()->IsLayoutRTL()) {
        STKAddExStyle(win::GetDlgItem(self, kCommandsList), win::WS_EX_LAYOUTRTL);
        STKAddExStyle(win::GetDlgItem(self, kCommandsCategories),
                      win::WS_EX_RIGHT | win::WS_EX_RTLREADING | win::WS_EX_LEFTSCROLLBAR);
    }
    // FALSE keeps the dialog manager from setting the default keyboard focus.
    return win::FALSE;
}

win::BOOL CSTKCustomizeCommandsPage::OnCommand(win::WPARAM wParam, win::LPARAM lParam) {
    // The low word holds the control and the high word the notification: 0x00010064 is control 100
    // with code 1, LBN_SELCHANGE.
    const int id = static_cast<int>(wParam & 0xFFFF);
    const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
    if (id == kCommandsCategories && code == win::LBN_SELCHANGE) {
        const win::HWND categories = win::GetDlgItem(GetSafeHwnd(), kCommandsCategories);
        const auto selected = win::SendMessage(categories, win::LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL is negative when nothing is selected; passing -1 on clears the commands
        // list.
        SelectCategory(selected < 0 ? -1
                                    : static_cast<int>(win::SendMessage(categories, win::LB_GETITEMDATA,
                                                                        static_cast<win::WPARAM>(selected), 0)));
        return win::TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

}  // namespace VNT
