/*
 * Builds the entries of menus and bars that are known only at layout time: open windows, tab-group
 * commands, recent files, OLE verbs and toolbars. A placeholder control stands in the bar for such
 * a list, and its OnCalcDynamicSize first removes the temporary items left after it by the last
 * pass. It then either hides itself and inserts fresh items behind it, or stays visible when there
 * is nothing to expand. The selector at the end works differently: it is a grid of cells where
 * mouse movement picks a block from the top left corner, button release executes it, and dragging
 * past the edge enlarges the grid.
 */
#include "toolkit/commandbars/controls/ControlLists.h"

#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/mfc/window/CRecentFileList.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <algorithm>
#include <string>
#include <unistd.h>

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKControlWindowList, CSTKControlButton)
IMPLEMENT_DYNCREATE(CSTKControlWorkspaceActions, CSTKControlButton)
IMPLEMENT_DYNCREATE(CSTKControlRecentFileList, CSTKControlButton)
IMPLEMENT_DYNCREATE(CSTKControlOleItems, CSTKControlButton)
IMPLEMENT_DYNCREATE(CSTKControlToolbars, CSTKControlButton)
IMPLEMENT_DYNCREATE(CSTKControlToolbar, CSTKControlButton)
IMPLEMENT_DYNCREATE(CSTKControlSelector, CSTKControl)

namespace {

using win::BOOL;
using win::CString;
using win::FALSE;
using win::TRUE;

// The command that opens the customise dialog.
constexpr int kCustomizeCommand = 35001;
// Stopping at nine keeps each window number to a single digit, so STKNumberedCaption can give it a
// mnemonic.
constexpr int kMaxWindowItems = 9;
constexpr int kMaxWindowText = 256;
constexpr const char* kToolbarItemParameter = "CSTKControlToolbar";
constexpr const char* kOlePopupParameter = "OLEMENUPOPUP";
constexpr const char* kOleVerbsText = "<<OLE VERBS GO HERE>>";
// Selector colours: the colour manager's selected fill and text and plain
// fill, the paint manager's plain text and cell frame.
constexpr win::COLORREF kSelectedFill = 13;
constexpr win::COLORREF kSelectedText = 14;
constexpr win::COLORREF kPlainFill = 5;
constexpr int kPlainText = 46;
constexpr int kCellFrame = 43;

// Shared by all window lists. Layout moves it to 32768 or 1 when the active child's id falls in
// one of those ranges, so a value set from outside can be replaced.
int g_firstMdiChildId = 0xFF00;

// Removes the temporary controls right after the placeholder while the
// test holds; controls the user put there are never touched.
template <typename Test>
void removeFollowing(CSTKControl* placeholder, Test test) {
    CSTKControls* controls = placeholder->GetControls();
    if (!controls)
        return;
    // The index is not advanced in the loop, because removing a control brings the one behind it
    // into the same slot. The first control that is missing, permanent or fails the test ends the
    // run, even if matching ones follow later.
    const int next = placeholder->GetIndex() + 1;
    while (next < controls->GetCount()) {
        CSTKControl* control = controls->GetAt(next);
        if (!control || !control->IsTemporary() || !test(control))
            break;
        controls->Remove(control);
    }
}

void showPlaceholder(CSTKControl* placeholder) { placeholder->SetHideFlag(stkHideGeneric, FALSE); }

// A control without a parent bar counts as not being customised.
bool customizing(const CSTKControl* control) {
    const CSTKCommandBar* bar = control->GetParent();
    return bar && bar->IsCustomizeMode();
}

// A temporary item after the placeholder at position (1 for the first).
CSTKControl* insertItem(CSTKControl* placeholder, CSTKControl* item, int id, int position,
                        const CString& parameter = CString()) {
    // Positions are relative to the placeholder, which must already be in a collection: with the
    // placeholder at index 4, position 1 goes to index 5 and position 2 to index 6.
    CSTKControls* controls = placeholder->GetControls();
    controls->SetupControl(item, id, parameter, placeholder->GetIndex() + position, TRUE);
    return item;
}

// The first item takes over the placeholder's row-wrap flag. The placeholder is hidden while its
// items show, so the row break would otherwise be lost.
win::DWORD firstItemFlags(const CSTKControl* placeholder, bool first) {
    return kListItemFlags | (first ? (placeholder->GetFlags() & stkFlagWrapRow) : 0);
}

// A path as the list shows it: relative to the current folder when it
// lies below it.
CString displayName(const CString& path) {
    std::string text = path.GetString();
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer)) {
        std::string folder(buffer);
        // The closing slash makes the comparison stop at a folder boundary. With /home/a as the
        // current folder, /home/a/x.txt becomes x.txt, while /home/ab/x.txt keeps its full path.
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        if (text.size() > folder.size() && text.compare(0, folder.size(), folder) == 0)
            text = text.substr(folder.size());
    }
    return CString(text.c_str());
}

}  // namespace

// A single ampersand in a caption marks the mnemonic letter, so a literal one has to be written
// twice: "R&D" becomes "R&&D".
CString STKDoubleAmpersands(const CString& text) {
    std::string out;
    for (const char* c = text.GetString(); *c; ++c) {
        out += *c;
        if (*c == '&')
            out += '&';
    }
    return CString(out.c_str());
}

// The text is doubled before the number is put in front, so the mnemonic ampersand added here
// stays single. "R&D" gives "&3 R&&D" for 3, "1&0 R&&D" for 10 and "12 R&&D" for 12, which has no
// mnemonic. Zero or a negative number adds no prefix.
CString STKNumberedCaption(const CString& text, int number) {
    const std::string doubled = STKDoubleAmpersands(text).GetString();
    if (number <= 0)
        return CString(doubled.c_str());
    if (number < 10)
        return CString(("&" + std::to_string(number) + " " + doubled).c_str());
    if (number == 10)
        return CString(("1&0 " + doubled).c_str());
    return CString((std::to_string(number) + " " + doubled).c_str());
}

// Returns a new control that the caller takes over, or null when the id does not stand for a list.
// The OLE id alone is not enough: the menu text must also equal the marker text exactly.
CSTKControl* STKCreateListControl(int id, const CString& menuText) {
    switch (id) {
    case kIdWindowList: return new CSTKControlWindowList;
    case kIdWorkspaceActions: return new CSTKControlWorkspaceActions;
    case kIdRecentFileFirst:
    case kIdRecentFileListType: return new CSTKControlRecentFileList;
    case kIdToolBarsList: return new CSTKControlToolbars;
    case kIdOleVerbs: return menuText == kOleVerbsText ? new CSTKControlOleItems : nullptr;
    default: return nullptr;
    }
}

int CSTKControlWindowList::GetFirstMdiChildId() { return g_firstMdiChildId; }

void CSTKControlWindowList::SetFirstMdiChildId(int id) { g_firstMdiChildId = id; }

void CSTKControlWindowList::OnCalcDynamicSize(win::DWORD) {
    // This runs before the first id is adjusted below, so the items of the last pass are still
    // tested against the value they were numbered from.
    removeFollowing(this, [](const CSTKControl* control) { return control->GetID() >= g_firstMdiChildId; });
    CSTKCommandBar* bar = GetParent();
    auto* frame = bar ? dynamic_cast<win::CMDIFrameWnd*>(bar->GetSite()) : nullptr;
    if (customizing(this) || !frame || !frame->m_hWndMDIClient) {
        showPlaceholder(this);
        return;
    }
    win::HWND active = nullptr;
    if (win::CMDIChildWnd* child = frame->MDIGetActive())
        active = child->GetSafeHwnd();
    if (active) {
        // The active child shows which numbering the frame uses: an id of 32770 moves the start to
        // 32768, and an id of 5 moves it to 1. Other ids leave the start as it is. The start
        // matters because the loop below gives up at the first id without a window.
        const int activeId = win::GetDlgCtrlID(active);
        if (activeId >= 32768 && activeId <= 32814)
            g_firstMdiChildId = 32768;
        else if (activeId >= 1 && activeId <= 46)
            g_firstMdiChildId = 1;
    }
    SetHideFlag(stkHideGeneric, TRUE);
    const CString prompt = CSTKResourceManager::Instance().LoadString(kIdActivateWindow);
    int number = 0;
    // Ids and shown numbers can drift apart, since a hidden child is skipped without using up a
    // number. If the second of three children is hidden, the list shows 1 and 2, and item 2
    // carries the third child's id.
    for (int id = g_firstMdiChildId; number < kMaxWindowItems; ++id) {
        win::HWND child = win::GetDlgItem(frame->m_hWndMDIClient, id);
        if (!child)
            break;
        if (!(win::GetWindowLongPtr(child, win::GWL_STYLE) & win::WS_VISIBLE))
            continue;
        ++number;
        // Room for 256 characters and the terminator; longer titles are cut.
        char text[kMaxWindowText + 1] = {};
        win::GetWindowText(child, text, sizeof text);
        CSTKControl* item = insertItem(this, new CSTKControlButton, id, number);
        item->SetCaption(STKNumberedCaption(text, number));
        item->SetBeginGroup(number == 1);
        item->SetChecked(child == active ? 1 : 0);
        item->SetFlags(firstItemFlags(this, number == 1));
        item->SetHelpId(kIdActivateWindow);
        item->SetDescription(prompt.IsEmpty() ? CString("Activate this window") : prompt);
    }
}

void CSTKControlWorkspaceActions::OnCalcDynamicSize(win::DWORD) {
    if (!GetParent())
        return;
    removeFollowing(this, [](const CSTKControl* control) {
        return control->GetID() >= kIdTabGroupFirst && control->GetID() <= kIdTabGroupLast;
    });
    // The tab-group commands come from a tab client of the MDI frame: the
    // window object of its MDI client answers their state. A site without
    // one leaves the placeholder showing.
    struct StateProbe : win::CCmdUI {
        void Enable(BOOL on) override {
            win::CCmdUI::Enable(on);
            enabled = on;
        }
        // Starts as FALSE, so a command whose handler answers without calling Enable is treated as
        // disabled and gets no item.
        BOOL enabled = FALSE;
    };
    auto* frame = dynamic_cast<win::CMDIFrameWnd*>(GetParent()->GetSite());
    // Finds an existing window object for the handle and does not create one, so the result is
    // null if none is attached.
    win::CWnd* client =
        frame && frame->m_hWndMDIClient ? win::CWnd::FromHandlePermanent(frame->m_hWndMDIClient) : nullptr;
    bool answered = false;
    int position = 1;
    // This order is the order of the items on the bar. Position advances only on insertion, so a
    // disabled command leaves no gap.
    for (const int id : {kIdTabGroupFirst + 2, kIdTabGroupFirst + 3, kIdTabGroupFirst, kIdTabGroupFirst + 1}) {
        StateProbe probe;
        probe.m_nID = static_cast<win::UINT>(id);
        if (!client || client == frame || !client->OnCmdMsg(probe.m_nID, win::CN_UPDATE_COMMAND_UI, &probe, nullptr))
            continue;
        // One answer is enough to hide the placeholder, even if the command turns out to be
        // disabled. With four disabled commands the list therefore shows nothing.
        if (!answered)
            SetHideFlag(stkHideGeneric, TRUE);
        answered = true;
        if (!probe.enabled)
            continue;
        // The menu text follows the line feed of the command's string.
        const std::string text = CSTKResourceManager::Instance().LoadString(probe.m_nID).GetString();
        // Without a line feed the whole string becomes the caption.
        const size_t feed = text.find('\n');
        CSTKControl* item = insertItem(this, new CSTKControlButton, id, position);
        item->SetCaption(CString((feed == std::string::npos ? text : text.substr(feed + 1)).c_str()));
        item->SetFlags(firstItemFlags(this, position == 1));
        item->SetBeginGroup(position == 1 && GetBeginGroup());
        ++position;
    }
    if (!answered)
        showPlaceholder(this);
}

win::CRecentFileList* CSTKControlRecentFileList::GetRecentFileList() const {
    win::CWinApp* app = win::AfxGetApp();
    // The application keeps ownership of the list; callers must expect null.
    return app ? app->m_pRecentFileList.get() : nullptr;
}

void CSTKControlRecentFileList::OnCalcDynamicSize(win::DWORD) {
    win::CRecentFileList* files = GetRecentFileList();
    if (!files)
        return;
    const int first = GetFirstId();
    const int size = files->GetSize();
    // The items own the ids from first up to first + size - 1, so a list of size 4 clears first to
    // first + 3.
    removeFollowing(this, [first, size](const CSTKControl* control) {
        return control->GetID() >= first && control->GetID() < first + size;
    });
    if (customizing(this)) {
        // Undoes the greying that an empty list leaves on the placeholder.
        SetEnabled(1);
        showPlaceholder(this);
        return;
    }
    // The size is tested first, so entry 0 is not read from a list of size zero.
    if (size == 0 || (*files)[0].IsEmpty()) {
        // An empty list still shows one greyed entry.
        SetEnabled(0);
        showPlaceholder(this);
        return;
    }
    SetHideFlag(stkHideGeneric, TRUE);
    // Files are taken from the front, and the first empty entry ends the list.
    for (int i = 0; i < size && !(*files)[i].IsEmpty(); ++i) {
        CSTKControl* item = insertItem(this, new CSTKControlButton, first + i, i + 1);
        item->SetCaption(STKNumberedCaption(displayName((*files)[i]), i + 1));
        item->SetFlags(firstItemFlags(this, i == 0));
        // No separator is asked for when the placeholder is the first control on the bar, as there
        // is nothing before it to separate.
        item->SetBeginGroup(i == 0 && GetIndex() != 0);
    }
}

void CSTKControlOleItems::OnCalcDynamicSize(win::DWORD) {
    CSTKControls* controls = GetControls();
    // The placeholder may be the last control, so the slot behind it is checked before it is read.
    if (controls && GetIndex() + 1 < controls->GetCount()) {
        CSTKControl* next = controls->GetAt(GetIndex() + 1);
        if (next && next->IsTemporary() && next->GetParameter() == kOlePopupParameter)
            controls->Remove(next);
    }
    if (customizing(this)) {
        showPlaceholder(this);
        return;
    }
    // No document here embeds objects, so there are no verbs to list.
    SetHideFlag(stkHideGeneric, TRUE);
}

void CSTKControlToolbars::OnCalcDynamicSize(win::DWORD) {
    // The items share the placeholder's own id, so they are recognised by their parameter text
    // instead.
    removeFollowing(this, [](const CSTKControl* control) { return control->GetParameter() == kToolbarItemParameter; });
    if (customizing(this)) {
        showPlaceholder(this);
        return;
    }
    SetHideFlag(stkHideGeneric, TRUE);
    if (GetParent())
        FillToolBarsList(GetParent(), GetIndex() + 1, GetID(), FALSE, GetBeginGroup());
}

// Inserts an item at index for each toolbar that can be closed and is allowed in the context menu.
// The index moves on with each insertion, so the optional customise entry lands right after the
// last toolbar. That entry also requires the bars to be customisable.
void CSTKControlToolbars::FillToolBarsList(CSTKCommandBar* bar, int index, int id, BOOL customiseEntry, BOOL group) {
    CSTKCommandBars* commandBars = bar ? bar->GetCommandBars() : nullptr;
    if (!commandBars)
        return;
    CSTKControls* controls = bar->GetControls();
    bool first = true;
    for (int i = 0; i < commandBars->GetCount(); ++i) {
        auto* toolBar = dynamic_cast<CSTKToolBar*>(commandBars->GetAt(i));
        if (!toolBar || !toolBar->IsCloseable() || !toolBar->IsContextMenuPresent())
            continue;
        auto* item = new CSTKControlToolbar;
        controls->SetupControl(item, id, kToolbarItemParameter, index++, TRUE);
        // The tag is the toolbar's index among the command bars, not its place in this list: if
        // bars 0 and 2 qualify, the tags are 0 and 2. OnExecute uses it to find the toolbar again.
        item->m_nTag = static_cast<win::UINT_PTR>(i);
        item->SetBeginGroup(first && group);
        item->SetCaption(STKDoubleAmpersands(toolBar->GetTitle()));
        item->SetFlags(kListItemFlags);
        item->SetChecked(toolBar->IsVisible() ? 1 : 0);
        first = false;
    }
    if (customiseEntry && commandBars->IsCustomizable())
        if (CSTKControl* customise = controls->Add(stkControlButton, kCustomizeCommand, CString(), index))
            customise->SetBeginGroup(TRUE);
}

void CSTKControlToolbar::OnExecute() {
    CSTKCommandBars* commandBars = GetCommandBars();
    const int index = static_cast<int>(m_nTag);
    CSTKMouseManager::Instance().SendTrackLostAll();
    // The tag was stored when the list was filled, so it is checked against the current number of
    // bars before use.
    if (!commandBars || index < 0 || index >= commandBars->GetCount())
        return;
    commandBars->ToggleVisible(index);
    commandBars->RecalcFrameLayout(FALSE);
}

// The grid starts out at count cells; most is the limit up to which dragging may enlarge it.
void CSTKControlSelector::SetItems(win::SIZE count, win::SIZE most, win::SIZE item) {
    m_szItemsCount = count;
    m_szItemsMax = most;
    m_szItem = item;
    m_szShown = count;
}

// The arguments are counts, not indices: 3 columns and 2 rows select the top left block of six
// cells, and 0 selects nothing. An unchanged selection neither redraws nor notifies unless forced,
// which OnSetSelected uses after changing the grid size.
void CSTKControlSelector::SetSelection(int columns, int rows, BOOL force) {
    if (!force && columns == m_szSelected.cx && rows == m_szSelected.cy)
        return;
    m_szSelected = win::SIZE{columns, rows};
    RedrawParent(FALSE);
    NotifySite(STKN_SELECTOR_CHANGED);
}

win::SIZE CSTKControlSelector::GetSize(win::CDC*) {
    return win::SIZE{m_szShown.cx * m_szItem.cx, m_szShown.cy * m_szItem.cy};
}

void CSTKControlSelector::Draw(win::CDC* dc) {
    CSTKPaintManager* paint = m_pParent ? m_pParent->GetPaintManager() : CSTKPaintManager::Instance();
    const CSTKColorManager& colors = CSTKColorManager::Instance();
    const win::RECT& r = GetRect();
    for (int i = 0; i < m_szShown.cx; ++i)
        for (int j = 0; j < m_szShown.cy; ++j) {
            // Each cell is drawn one pixel inside its slot. With slots 20 wide and the grid at 0,
            // the first cell spans 1 to 19 and the second 21 to 39.
            const win::RECT cell{r.left + i * m_szItem.cx + 1, r.top + j * m_szItem.cy + 1,
                                 r.left + (i + 1) * m_szItem.cx - 1, r.top + (j + 1) * m_szItem.cy - 1};
            const bool selected = i < m_szSelected.cx && j < m_szSelected.cy;
            dc->FillSolidRect(&cell, colors.GetColor(selected ? kSelectedFill : kPlainFill));
            const win::COLORREF text =
                selected ? colors.GetColor(kSelectedText) : (paint ? paint->GetColor(kPlainText) : 0);
            win::CBrush frame(paint ? paint->GetColor(kCellFrame) : 0);
            dc->FrameRect(&cell, &frame);
            // Runs after the fill and the frame, so what a derived class draws lies on top of
            // them.
            DrawItem(dc, cell, text);
        }
}

// Hook for derived classes; the plain selector leaves its cells empty.
void CSTKControlSelector::DrawItem(win::CDC*, const win::RECT&, win::COLORREF) {}

void CSTKControlSelector::OnCalcDynamicSize(win::DWORD) {
    // The flag is set while OnSetSelected has its parent laid out again. Without this test, a call
    // during that pass would throw away the enlarged grid and the selection.
    if (m_bResizing)
        return;
    m_szSelected = win::SIZE{0, 0};
    m_szShown = m_szItemsCount;
}

void CSTKControlSelector::OnMouseMove(win::POINT point) {
    const win::RECT& r = GetRect();
    int columns = 0;
    int rows = 0;
    // The comparison is strict, so a point exactly on a cell's left edge still belongs to the cell
    // before it. With cells 20 wide from 0, x = 20 gives 1 column and x = 21 gives 2. Points
    // beyond the last cell give the full shown count.
    for (int i = 0; i < m_szShown.cx; ++i)
        if (r.left + i * m_szItem.cx < point.x)
            columns = i + 1;
    for (int j = 0; j < m_szShown.cy; ++j)
        if (r.top + j * m_szItem.cy < point.y)
            rows = j + 1;
    SetSelection(columns, rows);
}

BOOL CSTKControlSelector::OnLButtonUp(win::POINT) {
    if (m_szSelected.cx > 0 && m_szSelected.cy > 0) {
        // Stored before OnExecute so that its handlers can read the chosen size. Releasing the
        // button with no cells selected executes nothing, yet the message still counts as handled.
        m_szExecuted = m_szSelected;
        OnExecute();
    }
    return TRUE;
}

BOOL CSTKControlSelector::OnSetSelected(int selected) {
    // Losing the selection may mean that the mouse was dragged out of the grid. The cell size must
    // be positive because it is a divisor below.
    if (selected == 0 && m_pParent && m_szItem.cx > 0 && m_szItem.cy > 0) {
        win::POINT cursor{0, 0};
        win::GetCursorPos(&cursor);
        if (m_pParent->GetSafeHwnd())
            win::ScreenToClient(m_pParent->GetSafeHwnd(), &cursor);
        const win::RECT& r = GetRect();
        win::SIZE shown = m_szShown;
        // A negative key state means the left button is down; the grid grows only during such a
        // drag. With cells 20 wide, 4 shown and a limit of 8, a cursor at 95 gives 95 / 20 + 1 = 5
        // columns, and one at 400 gives 21, cut to 8.
        if (win::GetKeyState(win::VK_LBUTTON) < 0) {
            if (cursor.x >= r.left + m_szShown.cx * m_szItem.cx)
                shown.cx = std::min<int>((cursor.x - r.left) / m_szItem.cx + 1, m_szItemsMax.cx);
            if (cursor.y >= r.top + m_szShown.cy * m_szItem.cy)
                shown.cy = std::min<int>((cursor.y - r.top) / m_szItem.cy + 1, m_szItemsMax.cy);
        }
        if (shown.cx != m_szShown.cx || shown.cy != m_szShown.cy) {
            m_szShown = shown;
            SetSelection(m_szSelected.cx, m_szSelected.cy, TRUE);
            // The flag must enclose the layout call so that OnCalcDynamicSize keeps the new size.
            // The mouse position is evaluated afterwards, because OnMouseMove reads the control's
            // rectangle and the enlarged cell count.
            m_bResizing = TRUE;
            m_pParent->OnRecalcLayout();
            m_bResizing = FALSE;
            OnMouseMove(cursor);
        } else {
            // The grid did not grow, so the pointer has left it and the highlight is cleared.
            SetSelection(0, 0);
        }
    }
    return CSTKControl::OnSetSelected(selected);
}

void CSTKControlSelector::Copy(const CSTKControl* source, BOOL recursive) {
    CSTKControl::Copy(source, recursive);
    if (const auto* selector = dynamic_cast<const CSTKControlSelector*>(source)) {
        m_szItemsCount = selector->m_szItemsCount;
        m_szItemsMax = selector->m_szItemsMax;
        m_szItem = selector->m_szItem;
        // The copy starts at the normal size, even if the source is enlarged by a drag at that
        // moment. A source that is not a selector contributes only what the base class copies.
        m_szShown = selector->m_szItemsCount;
    }
}

}  // namespace VNT
