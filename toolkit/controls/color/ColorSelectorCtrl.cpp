/*
 * Lays out, draws and runs a grid of colour cells, and reports the user's choice to listener
 * windows. Create stores the style and colours and works out the window size, then WM_CREATE
 * builds the cell list from that state, so everything must be set before the window is made. Mouse
 * and keyboard input only move the hot index; a click, Enter, Space or Escape goes through
 * EndSelection to SelectColor, which turns an index into a message and a colour. The popup
 * overrides EndSelection to give one outcome and then close itself. While the colour dialog is
 * open, m_pDialog is set and the input handlers stand still. The recent colours are shared by
 * every selector in the process.
 */
#include "toolkit/controls/color/ColorSelectorCtrl.h"

#include "toolkit/controls/color/ColorDialog.h"
#include "toolkit/controls/color/ColorHLS.h"
#include "toolkit/controls/shadows/ShadowsManager.h"
#include "toolkit/controls/theme/AuxData.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DeviceContextScopes.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/common/system/MouseHookTarget.h"
#include "toolkit/common/system/MultiMonitor.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>

namespace VNT {

using win::CWnd;
IMPLEMENT_DYNAMIC(CSTColorSelectorCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSTColorPopup, CSTColorSelectorCtrl)

namespace {

constexpr win::UINT kSelectorNoFillText = 9947;
constexpr win::UINT kSelectorAutomaticText = 9948;
constexpr win::UINT kSelectorMoreColorsText = 9949;
constexpr win::UINT kSelectorStandardCaption = 9424;
constexpr win::DWORD kPopupExWindowEdge = 0x00000100;
constexpr win::DWORD kPopupExStaticEdge = 0x00020000;

std::string selectorString(win::UINT id) { return CSTKResourceManager::Instance().LoadString(id).GetString(); }

// The part of a two-part string before (label) or after (tooltip) the
// newline; a string without one serves as both.
std::string selectorStringPart(const std::string& text, bool label) {
    const std::size_t split = text.find('\n');
    if (split == std::string::npos)
        return text;
    return label ? text.substr(0, split) : text.substr(split + 1);
}

bool selectorInTable(const std::vector<STColorEntry>& table, win::COLORREF color) {
    return std::any_of(table.begin(), table.end(), [color](const STColorEntry& e) { return e.color == color; });
}

// The bits in remove are cleared before those in add are set, so a bit given in both ends up set.
// Windows caches the frame, so a change of style shows only after a SetWindowPos with
// SWP_FRAMECHANGED, which the popup's WM_CREATE handler makes after its calls.
void popupChangeStyle(win::HWND hwnd, int which, win::DWORD remove, win::DWORD add) {
    const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(hwnd, which));
    win::SetWindowLongPtr(hwnd, which, static_cast<win::LONG_PTR>((style & ~remove) | add));
}

}  // namespace

// The order of the entries is the order on screen, left to right and then down, because
// OnCreateCells lays the table out by position. At the default 8 columns the 16 entries fill the
// two rows that Create allows for.
const std::vector<STColorEntry>& STColorTable16() {
    static const std::vector<STColorEntry> table = {
        {win::RGB(0, 0, 0), 9900},       {win::RGB(128, 128, 128), 9940}, {win::RGB(128, 0, 0), 9941},
        {win::RGB(128, 128, 0), 9942},   {win::RGB(0, 128, 0), 9911},     {win::RGB(0, 128, 128), 9912},
        {win::RGB(0, 0, 128), 9943},     {win::RGB(128, 0, 128), 9944},   {win::RGB(255, 255, 255), 9939},
        {win::RGB(192, 192, 192), 9945}, {win::RGB(255, 0, 0), 9916},     {win::RGB(255, 255, 0), 9926},
        {win::RGB(0, 255, 0), 9918},     {win::RGB(0, 255, 255), 9920},   {win::RGB(0, 0, 255), 9913},
        {win::RGB(255, 0, 255), 9946},
    };
    return table;
}

const std::vector<STColorEntry>& STColorTable40() {
    static const std::vector<STColorEntry> table = {
        {win::RGB(0, 0, 0), 9900},       {win::RGB(153, 51, 0), 9901},    {win::RGB(51, 51, 0), 9902},
        {win::RGB(0, 51, 0), 9903},      {win::RGB(0, 51, 102), 9904},    {win::RGB(0, 0, 128), 9905},
        {win::RGB(51, 51, 153), 9906},   {win::RGB(51, 51, 51), 9907},    {win::RGB(128, 0, 0), 9908},
        {win::RGB(255, 102, 0), 9909},   {win::RGB(128, 128, 0), 9910},   {win::RGB(0, 128, 0), 9911},
        {win::RGB(0, 128, 128), 9912},   {win::RGB(0, 0, 255), 9913},     {win::RGB(102, 102, 153), 9914},
        {win::RGB(128, 128, 128), 9915}, {win::RGB(255, 0, 0), 9916},     {win::RGB(255, 153, 0), 9917},
        {win::RGB(153, 204, 0), 9918},   {win::RGB(51, 153, 102), 9919},  {win::RGB(51, 204, 204), 9920},
        {win::RGB(51, 102, 255), 9921},  {win::RGB(128, 0, 128), 9922},   {win::RGB(153, 153, 153), 9923},
        {win::RGB(255, 0, 255), 9924},   {win::RGB(255, 204, 0), 9925},   {win::RGB(255, 255, 0), 9926},
        {win::RGB(0, 255, 0), 9927},     {win::RGB(0, 255, 255), 9928},   {win::RGB(0, 204, 255), 9929},
        {win::RGB(153, 51, 102), 9930},  {win::RGB(192, 192, 192), 9931}, {win::RGB(255, 153, 204), 9932},
        {win::RGB(255, 204, 153), 9933}, {win::RGB(255, 255, 153), 9934}, {win::RGB(204, 255, 204), 9935},
        {win::RGB(204, 255, 255), 9936}, {win::RGB(153, 204, 255), 9937}, {win::RGB(204, 153, 255), 9938},
        {win::RGB(255, 255, 255), 9939},
    };
    return table;
}

// Callers get the list itself, not a copy. SelectColor appends to it and trims it, while Create
// tests it for emptiness to size the window and OnCreateCells reads it to fill the row; both
// happen within one Create call, so height and cells agree.
std::vector<win::COLORREF>& STColorRecentList() {
    static std::vector<win::COLORREF> recent;
    return recent;
}

win::CRuntimeClass* CSTColorSelectorCtrl::GetFactoryRuntimeClass() {
    return RUNTIME_CLASS(CSTColorSelectorCtrlThemeFactory);
}

CSTColorSelectorCtrl::CSTColorSelectorCtrl() : CSTThemeManagerStyleHost(GetFactoryRuntimeClass()) {}

// The window goes while the members still exist, because the WM_DESTROY handler uses m_tooltip.
CSTColorSelectorCtrl::~CSTColorSelectorCtrl() {
    if (GetSafeHwnd())
        DestroyWindow();
}

// The cast relies on the factory named in the constructor making only themes derived from
// CSTColorSelectorCtrlTheme. Callers check the result for null before they use it.
CSTColorSelectorCtrlTheme* CSTColorSelectorCtrl::GetThemeStyle() {
    return static_cast<CSTColorSelectorCtrlTheme*>(CSTThemeManagerStyleHost::GetStyle());
}

// A null table or a count of zero or less goes back to the built-in tables. The array is not
// copied here: Create uses the count and OnCreateCells copies the entries, so it must stay alive
// until the window has been created.
void CSTColorSelectorCtrl::SetCustomColors(const STColorEntry* colors, int count) {
    m_pCustomColors = count > 0 ? colors : nullptr;
    m_nCustomCount = m_pCustomColors ? count : 0;
}

// The minimum of 1 keeps every cell rectangle from being empty. Cells already laid out keep their
// rectangles, so a new size counts from the next Create.
void CSTColorSelectorCtrl::SetCellSize(int width, int height) {
    m_nCellWidth = std::max(1, width);
    m_nCellHeight = std::max(1, height);
}

// The height added up here must match the steps that OnCreateCells takes down the window; change
// one and the other has to follow. The fields are filled in before CreateEx because WM_CREATE
// arrives inside that call and reads them. The owner is kept as a plain pointer, which the popup
// still uses in WM_DESTROY, so it must outlive the window.
win::BOOL CSTColorSelectorCtrl::Create(const win::RECT& anchor, win::CWnd* owner, win::DWORD flags,
                                       win::COLORREF current, win::COLORREF defaultColor) {
    if (!owner || !owner->GetSafeHwnd())
        return win::FALSE;
    m_pOwner = owner;
    m_dwStyle = flags;
    m_clrCurrent = current;
    m_clrDefault = defaultColor;
    win::RECT& r = m_rcWindow;
    r.left = anchor.left;
    r.top = anchor.bottom;
    r.right = r.left + m_nColumns * m_nCellWidth + m_nMarginLeft + m_nMarginRight;
    r.bottom = r.top + m_nMarginTop + m_nMarginBottom;
    if (hasTopButton())
        r.bottom += 27;
    // A caller's table uses the extended layout, which has no caption strip and takes its number
    // of rows from the number of colours.
    if (m_pCustomColors)
        m_dwStyle |= ColorStyleExtended;
    if (m_dwStyle & ColorStyleExtended) {
        // Rounds up to whole rows: 40 colours in 8 columns give (8 + 40 - 1) / 8 = 5 rows, and 41
        // give 6. m_nColumns divides here and in OnCreateCells, so it must be at least 1.
        const int n = m_pCustomColors ? m_nCustomCount : 40;
        r.bottom += (m_nColumns + n - 1) / m_nColumns * m_nCellHeight;
    } else {
        // Two rows of swatches plus the 22 pixels of the caption strip that paint writes into.
        r.bottom += 2 * m_nCellHeight + 22;
    }
    // The button takes 27 pixels: a gap of 4 and a height of 23. With recent colours there is also
    // their one row and a gap of 4 above it, hence the cell height plus 31.
    if (m_dwStyle & ColorStyleMoreColors)
        r.bottom += STColorRecentList().empty() ? 27 : m_nCellHeight + 31;

    const char* cls = win::AfxRegisterWndClass(0, win::LoadCursor(nullptr, win::IDC_ARROW));
    const bool popup = (m_dwStyle & ColorStylePopup) != 0;
    // A popup is made top-level and owned by the owner straight away, which
    // is where a child turned into a popup would end up.
    const win::DWORD style = popup ? win::WS_POPUP : win::WS_CHILD;
    if (!CreateEx(0, cls, "", style, r.left, r.top, r.right - r.left, r.bottom - r.top, owner->GetSafeHwnd(), nullptr))
        return win::FALSE;
    // The rectangle is read back because the popup may have moved itself into the work area during
    // WM_CREATE. It is shown without activation and then given the focus, which brings it the keys
    // and lets WM_KILLFOCUS dismiss it later.
    if (popup) {
        win::GetWindowRect(GetSafeHwnd(), &m_rcWindow);
        win::SetWindowPos(GetSafeHwnd(), win::HWND_TOP, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE |
                              win::SWP_NOOWNERZORDER);
        win::SetFocus(GetSafeHwnd());
    } else {
        win::ShowWindow(GetSafeHwnd(), win::SW_SHOWNA);
    }
    SendMessage(win::WM_SETFONT, reinterpret_cast<win::WPARAM>(CSTAuxData::Instance().m_font.GetSafeHandle()),
                win::FALSE);
    return win::TRUE;
}

void CSTColorSelectorCtrl::AddListener(win::HWND listener) {
    if (listener)
        m_listeners.push_back(listener);
}

// Builds the cells from top to bottom, with y as the running position. The order is a rule that
// SelectColor and onKeyDown depend on: the top button, if there is one, is index 0, the swatches
// follow, then the recent colours, and the "More Colors..." button is last.
void CSTColorSelectorCtrl::OnCreateCells() {
    m_tooltip.Create(this);
    m_tooltip.Activate(win::TRUE);
    m_cells.clear();
    win::RECT client{};
    GetClientRect(&client);
    const int x0 = m_nMarginLeft;
    const int right = client.right - m_nMarginRight;
    int y = m_nMarginTop;
    bool anySelected = false;
    // The index is always the cell's position in m_cells, so an index can be used to look the cell
    // up directly. Tooltip ids are one higher, which keeps id 0 out of use.
    auto add = [this](STColorCell cell, const std::string& tip) {
        cell.index = static_cast<int>(m_cells.size());
        if (m_tooltip.GetSafeHwnd() && !tip.empty())
            m_tooltip.AddTool(this, tip.c_str(), &cell.rect, static_cast<win::UINT_PTR>(cell.index + 1));
        m_cells.push_back(cell);
    };
    if (hasTopButton()) {
        STColorCell top;
        top.textId = (m_dwStyle & ColorStyleNoFill) ? kSelectorNoFillText : kSelectorAutomaticText;
        top.rect = win::RECT{x0, y, right, y + 23};
        top.kind = m_dwStyle;
        const std::string text = selectorString(top.textId);
        top.label = selectorStringPart(text, true);
        top.color = m_clrDefault;
        // With the no-fill style the button is marked only when both the current and the default
        // colour are STColorNone; otherwise it is marked when the two are equal. A marked top
        // button stops any swatch from being marked too.
        top.selected = (m_dwStyle & ColorStyleNoFill) ? (m_clrCurrent == STColorNone && m_clrDefault == STColorNone)
                                                      : m_clrCurrent == m_clrDefault;
        anySelected = top.selected;
        add(top, selectorStringPart(text, false));
        y += 27;
    }
    std::vector<STColorEntry> table;
    if (m_pCustomColors) {
        table.assign(m_pCustomColors, m_pCustomColors + m_nCustomCount);
    } else if (m_dwStyle & ColorStyleExtended) {
        table = STColorTable40();
    } else {
        table = STColorTable16();
        y += 22;
    }
    // A row is broken before a cell, not after it, so a full last row adds no empty one. With 16
    // colours in 8 columns y moves down once at i = 8 and once after the loop, two rows in all. An
    // empty list leaves y alone.
    auto addSwatches = [&](const std::vector<STColorEntry>& colors, bool recent) {
        int x = x0;
        for (std::size_t i = 0; i < colors.size(); ++i) {
            if (i && i % static_cast<std::size_t>(m_nColumns) == 0) {
                y += m_nCellHeight;
                x = x0;
            }
            STColorCell cell;
            cell.textId = recent ? 0 : colors[i].nameId;
            cell.rect = win::RECT{x, y, x + m_nCellWidth, y + m_nCellHeight};
            cell.kind = STColorCellSwatch;
            cell.color = colors[i].color;
            // Only the first match is marked, even if the colour occurs again further down or
            // among the recent ones.
            if (!anySelected && cell.color == m_clrCurrent)
                anySelected = cell.selected = true;
            add(cell, recent ? STColorHexText(cell.color) : selectorString(cell.textId));
            x += m_nCellWidth;
        }
        if (!colors.empty())
            y += m_nCellHeight;
    };
    addSwatches(table, false);
    if (m_dwStyle & ColorStyleMoreColors) {
        const std::vector<win::COLORREF>& recent = STColorRecentList();
        if (!recent.empty()) {
            y += 4;
            std::vector<STColorEntry> row;
            for (std::size_t i = 0; i < recent.size() && i < static_cast<std::size_t>(m_nColumns); ++i)
                row.push_back(STColorEntry{recent[i], 0});
            addSwatches(row, true);
        }
        STColorCell more;
        more.textId = kSelectorMoreColorsText;
        more.rect = win::RECT{x0, y + 4, right, y + 27};
        more.kind = STColorCellMore;
        more.label = selectorString(kSelectorMoreColorsText);
        more.color = m_clrCurrent;
        // Marked when the current colour is a real one that no other cell shows, which means it
        // came from somewhere outside the grid.
        more.selected = m_clrCurrent != STColorNone && !anySelected;
        add(more, more.label);
    }
    m_nHot = -1;
}

// Keeps the index and not the pointer, so nothing dangles when m_cells is rebuilt. Null means no
// hot cell.
void CSTColorSelectorCtrl::SetHotCell(const STColorCell* cell) {
    m_nHot = cell ? cell->index : -1;
    if (GetSafeHwnd())
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
}

void CSTColorSelectorCtrl::EndSelection(int index) { SelectColor(index, 0); }

// m_pDialog points at a local object, so it is set only around the modal loop and cleared before
// returning. Messages still reach this window during that loop, and the handlers test the pointer
// to ignore input. On cancel, chosen is left as it was.
win::BOOL CSTColorSelectorCtrl::RunColorDialog(win::COLORREF* chosen) {
    CSTColorDialog dialog(m_clrCurrent, m_clrCurrent, m_dwStyle & (ColorStyleDialogHex | ColorStyleDialogFrame),
                          GetParent());
    m_pDialog = &dialog;
    const bool ok = dialog.DoModal() == win::IDOK;
    m_pDialog = nullptr;
    if (ok)
        *chosen = dialog.GetNewColor();
    return ok ? win::TRUE : win::FALSE;
}

// Works out one message and one colour from the index, then sends them to the listeners. -1 is a
// cancel and carries the current colour; other indexes outside the list send nothing. m_clrCurrent
// is not changed here, so the choice exists only in the message.
void CSTColorSelectorCtrl::SelectColor(int index, win::LPARAM lParam) {
    const int last = static_cast<int>(m_cells.size()) - 1;
    win::COLORREF chosen = m_clrCurrent;
    win::UINT message = 0;
    auto sameOrChange = [this](win::COLORREF c) {
        return c == m_clrCurrent ? COLOR_NOTIFY_SAMECOLOR : COLOR_NOTIFY_SELCHANGE;
    };
    // The last cell is the dialog button only with the "More Colors..." style; without it the last
    // cell is an ordinary swatch and is handled below.
    if (index >= 0 && index == last && (m_dwStyle & ColorStyleMoreColors)) {
        win::COLORREF picked = m_clrCurrent;
        if (RunColorDialog(&picked)) {
            std::vector<win::COLORREF>& recent = STColorRecentList();
            const std::vector<STColorEntry>& table =
                (m_dwStyle & ColorStyleExtended) ? STColorTable40() : STColorTable16();
            const bool known =
                std::find(recent.begin(), recent.end(), picked) != recent.end() || selectorInTable(table, picked);
            // The oldest entry makes room only for a colour that is added.
            if (!known) {
                // Keeps the list to one row. With 8 columns and 8 entries, a ninth colour pushes
                // out the first and the size stays 8.
                while (static_cast<int>(recent.size()) >= m_nColumns && !recent.empty())
                    recent.erase(recent.begin());
                recent.push_back(picked);
            }
            message = sameOrChange(picked);
            chosen = picked;
        } else {
            message = COLOR_NOTIFY_CANCEL;
        }
    } else if (index == 0 && hasTopButton()) {
        if (m_dwStyle & ColorStyleNoFill) {
            message = COLOR_NOTIFY_NOFILL;
            chosen = STColorNone;
        } else {
            chosen = m_clrDefault;
            message = sameOrChange(chosen);
        }
    } else if (index == -1) {
        message = COLOR_NOTIFY_CANCEL;
    } else if (index >= 0 && index <= last) {
        chosen = m_cells[static_cast<std::size_t>(index)].color;
        message = sameOrChange(chosen);
    } else {
        return;
    }
    // A listener's handler may call AddListener, which could move the vector's storage during the
    // loop, so a copy is walked. Each window is tested just before its turn because an earlier
    // listener may have destroyed it.
    const std::vector<win::HWND> listeners = m_listeners;
    for (win::HWND listener : listeners)
        if (win::IsWindow(listener))
            win::SendMessage(listener, message, static_cast<win::WPARAM>(chosen), lParam);
}

// The right and bottom edges do not belong to a cell, so neighbours that share an edge never both
// match: with 18-pixel cells and no margin, x = 17 is in the first column and x = 18 in the
// second. Gaps and the caption strip give -1.
int CSTColorSelectorCtrl::hitTest(win::POINT p) const {
    for (const STColorCell& cell : m_cells)
        if (p.x >= cell.rect.left && p.x < cell.rect.right && p.y >= cell.rect.top && p.y < cell.rect.bottom)
            return cell.index;
    return -1;
}

// Moves the hot cell, wrapping at both ends; a hot index of -1 means there is none yet. Enter or
// Space without a hot cell therefore passes -1 and counts as a cancel.
void CSTColorSelectorCtrl::onKeyDown(win::UINT key) {
    const int last = static_cast<int>(m_cells.size()) - 1;
    if (last < 0)
        return;
    int index = m_nHot;
    switch (key) {
    case win::VK_RETURN:
    case win::VK_SPACE: EndSelection(m_nHot); return;
    case win::VK_ESCAPE: EndSelection(-1); return;
    case win::VK_LEFT:
        index = (m_nHot < 0) ? last : m_nHot - 1;
        if (index < 0)
            index = last;
        break;
    case win::VK_RIGHT: index = (m_nHot < 0 || m_nHot + 1 > last) ? 0 : m_nHot + 1; break;
    case win::VK_UP:
        if (m_nHot <= 0)
            index = last;
        else if (m_nHot == last && (m_dwStyle & ColorStyleMoreColors))
            index = last - 1;
        else
            index = m_nHot - m_nColumns;
        break;
    case win::VK_DOWN:
        if (m_nHot < 0)
            index = 0;
        else if (m_nHot == 0 && hasTopButton())
            index = 1;
        else if (m_nHot == last)
            index = 0;
        else
            index = m_nHot + m_nColumns;
        break;
    default: return;
    }
    if (index < 0)
        index = (m_dwStyle & ColorStyleNoTopButton) ? last : 0;
    // Down from a low row may overshoot. With a top button, 40 swatches and the dialog button,
    // last is 41, so Down from 38 gives 46 and stops on the dialog button.
    if (index > last)
        index = last;
    SetHotCell(&m_cells[static_cast<std::size_t>(index)]);
}

void CSTColorSelectorCtrl::paint(win::CDC* dc) {
    CSTColorSelectorCtrlTheme* theme = GetThemeStyle();
    if (!theme)
        return;
    win::RECT client{};
    GetClientRect(&client);
    theme->FillBackground(dc, &client, this);
    dc->SetBkMode(win::TRANSPARENT);
    win::CFont* old = dc->SelectObject(&CSTAuxData::Instance().m_font);
    if (!(m_dwStyle & ColorStyleExtended)) {
        const std::string caption = selectorString(kSelectorStandardCaption);
        dc->SetTextColor(theme->m_clrText);
        dc->TextOut(6, (m_dwStyle & ColorStyleNoTopButton) ? 4 : 31, caption.c_str(), static_cast<int>(caption.size()));
    }
    for (const STColorCell& cell : m_cells) {
        // While a cell is held down it alone is highlighted, and it looks pushed only while the
        // mouse is over it. Press cell 3 and drag to cell 4: cell 3 stays hot but not pushed, and
        // cell 4 is drawn plain.
        const bool hot = (cell.index == m_nHot && m_nPressed == -1) || cell.index == m_nPressed;
        const bool pushed = cell.index == m_nPressed && cell.index == m_nHot;
        theme->DrawCell(&cell, dc, hot, pushed, this);
    }
    if (old)
        dc->SelectObject(old);
}

void CSTColorSelectorCtrl::OnThemeChanged() {
    if (GetSafeHwnd())
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
}

// The tooltip control has no hook of its own here and learns of mouse moves only from the messages
// relayed to it.
win::BOOL CSTColorSelectorCtrl::PreTranslateMessage(win::MSG* msg) {
    if (m_tooltip.GetSafeHwnd())
        m_tooltip.RelayEvent(msg);
    return CWnd::PreTranslateMessage(msg);
}

win::LRESULT CSTColorSelectorCtrl::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    const bool dialogOpen = m_pDialog != nullptr;
    switch (message) {
    case win::WM_CREATE: {
        const win::LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (result != -1)
            OnCreateCells();
        return result;
    }
    case win::WM_PAINT: {
        win::CPaintDC paintDC(this);
        CSTKBufferDC dc(paintDC);
        paint(&dc);
        return 0;
    }
    // Reports the background as erased, since paint fills the whole client area through the
    // buffer; erasing first would flicker.
    case win::WM_ERASEBKGND: return 1;
    case win::WM_SYSCOLORCHANGE:
    case win::WM_SETTINGCHANGE:
        if (CSTColorSelectorCtrlTheme* theme = GetThemeStyle())
            theme->RefreshMetrics();
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
        break;
    case win::WM_MOUSEMOVE: {
        if (dialogOpen)
            return 0;
        const win::POINT p{static_cast<short>(win::LOWORD(lParam)), static_cast<short>(win::HIWORD(lParam))};
        // Windows can send WM_MOUSEMOVE without any movement. Ignoring a repeated point keeps a
        // resting mouse from taking the hot cell away from the keyboard.
        if (p.x == m_ptLast.x && p.y == m_ptLast.y)
            return 0;
        m_ptLast = p;
        const int hit = hitTest(p);
        if (hit >= 0) {
            SetHotCell(&m_cells[static_cast<std::size_t>(hit)]);
            // Leave tracking is used up by each WM_MOUSELEAVE, so it is asked for again on moves
            // over a cell.
            win::TRACKMOUSEEVENT track{};
            track.cbSize = sizeof track;
            track.dwFlags = win::TME_LEAVE;
            track.hwndTrack = GetSafeHwnd();
            win::TrackMouseEvent(&track);
            return 0;
        }
        SetHotCell(nullptr);
        break;
    }
    case win::WM_MOUSELEAVE:
        if (dialogOpen)
            return 0;
        m_nHot = m_nPressed = -1;
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
        return 0;
    case win::WM_LBUTTONDOWN: {
        if (dialogOpen)
            return 0;
        win::RECT client{};
        GetClientRect(&client);
        const win::POINT p{static_cast<short>(win::LOWORD(lParam)), static_cast<short>(win::HIWORD(lParam))};
        if (p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom) {
            if (m_nHot < 0)
                m_nHot = hitTest(p);
            m_nPressed = m_nHot;
            win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
        }
        return 0;
    }
    case win::WM_LBUTTONUP: {
        if (dialogOpen)
            return 0;
        const int hot = m_nHot;
        const int pressed = m_nPressed;
        // A choice needs press and release on the same cell; dragging off before letting go
        // chooses nothing.
        if (hot == pressed && hot != -1)
            EndSelection(hot);
        // The listeners told by EndSelection may have destroyed the window, so the handle is
        // tested again.
        if (GetSafeHwnd()) {
            m_nHot = m_nPressed = -1;
            win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
        }
        return 0;
    }
    case win::WM_KEYDOWN:
        if (!dialogOpen)
            onKeyDown(static_cast<win::UINT>(wParam));
        return 0;
    // Inside a dialog box, the arrows, Enter and Escape would otherwise go to dialog navigation
    // and never reach onKeyDown.
    case win::WM_GETDLGCODE: return win::DLGC_WANTALLKEYS;
    case win::WM_MOUSEACTIVATE:
        if (GetStyle() & win::WS_POPUP)
            return win::MA_NOACTIVATE;
        break;
    case win::WM_NCHITTEST:
        if (m_tooltip.GetSafeHwnd() && !dialogOpen)
            win::SetWindowPos(m_tooltip.GetSafeHwnd(), win::HWND_TOP, 0, 0, 0, 0,
                              win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
        break;
    case win::WM_SETFOCUS:
        if (m_pDialog && m_pDialog->GetSafeHwnd()) {
            win::SetFocus(m_pDialog->GetSafeHwnd());
            return 0;
        }
        break;
    case win::WM_DESTROY:
        if (m_tooltip.GetSafeHwnd())
            m_tooltip.DestroyWindow();
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

CSTColorPopup::CSTColorPopup(win::BOOL autoDelete, win::LPARAM param) : m_bAutoDelete(autoDelete), m_lParam(param) {}

// The margins must be set before the base Create, which uses them for the size. In the flat look
// the 1-pixel border takes 2 of the 6 pixels: 8 columns of 18 make a window 154 wide with a client
// area of 152, so swatches from 4 to 148 leave 4 on either side.
win::BOOL CSTColorPopup::Create(const win::RECT& anchor, win::CWnd* owner, win::DWORD flags, win::COLORREF current,
                                win::COLORREF defaultColor) {
    CSTColorSelectorCtrlTheme* theme = GetThemeStyle();
    const bool flat = theme && theme->m_nThemeKind != 0;
    m_nMarginLeft = 4;
    m_nMarginTop = 4;
    m_nMarginRight = m_nMarginBottom = flat ? 6 : 10;
    m_rcAnchor = anchor;
    m_bEnded = win::FALSE;
    return CSTColorSelectorCtrl::Create(anchor, owner, flags | ColorStylePopup, current, defaultColor);
}

void CSTColorPopup::EndSelection(int index) {
    // One outcome per popup: the focus change and the close that follow a
    // choice do not send a second one.
    if (m_bEnded)
        return;
    m_bEnded = win::TRUE;
    // The hook target is given up only if this popup still holds it; another window may have taken
    // it over since.
    if (STKGetMouseHookTarget() == GetSafeHwnd())
        STKSetMouseHookTarget(nullptr);
    SelectColor(index, m_lParam);
    // The close is posted, not carried out here, because callers such as the WM_LBUTTONUP handler
    // go on using the object after this returns, and destroying an auto-deleting popup deletes it.
    if (GetSafeHwnd())
        PostMessage(win::WM_CLOSE);
}

void CSTColorPopup::PostNcDestroy() {
    if (STKGetMouseHookTarget() == m_hWnd || STKGetMouseHookTarget() == m_hWndLast)
        STKSetMouseHookTarget(nullptr);
    // Must stay the last statement, as no member may be touched afterwards. A popup created with
    // autoDelete has to be allocated with new.
    if (m_bAutoDelete)
        delete this;
}

win::LRESULT CSTColorPopup::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    const bool dialogOpen = m_pDialog != nullptr;
    switch (message) {
    case win::WM_CREATE: {
        const win::LRESULT result = CSTColorSelectorCtrl::WindowProc(message, wParam, lParam);
        if (result == -1)
            return result;
        m_hWndLast = GetSafeHwnd();
        CSTColorSelectorCtrlTheme* theme = GetThemeStyle();
        if (theme && theme->m_nThemeKind != 0) {
            popupChangeStyle(GetSafeHwnd(), win::GWL_STYLE, win::WS_CAPTION | win::WS_THICKFRAME, 0);
            popupChangeStyle(GetSafeHwnd(), win::GWL_EXSTYLE,
                             win::WS_EX_DLGMODALFRAME | kPopupExWindowEdge | kPopupExStaticEdge, 0);
            if (CSTAuxData::Instance().m_bDropShadows && m_bShowShadow)
                CSTShadowsManager::Instance().SetShadow(GetSafeHwnd(), m_rcAnchor);
        } else {
            popupChangeStyle(GetSafeHwnd(), win::GWL_STYLE, 0, win::WS_DLGFRAME);
        }
        // The frame (or border) takes its place around the client area: the
        // margins of the default look leave room for the dialog frame.
        win::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                          win::SWP_FRAMECHANGED | win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER |
                              win::SWP_NOACTIVATE);
        // Kept inside the work area; moved up over the anchor, never
        // flipped above it.
        win::RECT r{};
        win::GetWindowRect(GetSafeHwnd(), &r);
        const win::RECT work = CSTKMultiMonitor::Instance().GetWorkArea(r);
        // Only the shift is worked out, so the size stays. With a work area ending at 1920, a
        // popup from 1800 to 1954 gets dx = -34 and moves to 1766.
        int dx = 0;
        int dy = 0;
        if (r.left < work.left)
            dx = work.left - r.left;
        else if (r.right > work.right)
            dx = work.right - r.right;
        if (r.bottom > work.bottom)
            dy = work.bottom - r.bottom;
        if (dx || dy)
            win::SetWindowPos(GetSafeHwnd(), nullptr, r.left + dx, r.top + dy, 0, 0,
                              win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
        STKSetMouseHookTarget(GetSafeHwnd());
        // Sent from inside WM_CREATE, so the owner hears of the drop-down before Create returns.
        if (m_pOwner && m_pOwner->GetSafeHwnd())
            m_pOwner->SendMessage(COLOR_NOTIFY_DROPDOWN, static_cast<win::WPARAM>(m_clrCurrent), m_lParam);
        return result;
    }
    case win::WM_KILLFOCUS:
        if (!dialogOpen)
            EndSelection(-1);
        break;
    // Losing activation only asks for the close and sends no outcome; the cancel comes from the
    // WM_KILLFOCUS case.
    case win::WM_ACTIVATE:
        if (win::LOWORD(wParam) == win::WA_INACTIVE && !dialogOpen)
            PostMessage(win::WM_CLOSE);
        break;
    case win::WM_LBUTTONDOWN: {
        win::RECT client{};
        GetClientRect(&client);
        const win::POINT p{static_cast<short>(win::LOWORD(lParam)), static_cast<short>(win::HIWORD(lParam))};
        const bool inside = p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
        // A press outside the client area dismisses the popup as a cancel and is not passed on;
        // one inside goes to the base class as usual.
        if (!inside) {
            if (!dialogOpen)
                EndSelection(-1);
            return 0;
        }
        break;
    }
    case win::WM_NCCALCSIZE: {
        CSTColorSelectorCtrlTheme* theme = GetThemeStyle();
        if (theme && theme->m_nThemeKind != 0) {
            // The cast holds for both forms of the message: lParam points either to a RECT or to
            // NCCALCSIZE_PARAMS, whose first member is the proposed window rectangle. Taking 1
            // pixel off each side leaves just the border that WM_NCPAINT fills.
            auto* r = reinterpret_cast<win::RECT*>(lParam);
            r->left += 1;
            r->top += 1;
            r->right -= 1;
            r->bottom -= 1;
            return 0;
        }
        break;
    }
    case win::WM_NCPAINT: {
        CSTColorSelectorCtrlTheme* theme = GetThemeStyle();
        if (theme && theme->m_nThemeKind != 0) {
            win::CWindowDC dc(this);
            win::RECT r{};
            win::GetWindowRect(GetSafeHwnd(), &r);
            // A window DC has its origin at the window's top left corner, so the screen rectangle
            // is shifted to start at 0, 0.
            const win::RECT all{0, 0, r.right - r.left, r.bottom - r.top};
            const win::COLORREF border = CSTKColorManager::Instance().GetColor(43);
            const win::RECT edges[4] = {{all.left, all.top, all.right, all.top + 1},
                                        {all.left, all.bottom - 1, all.right, all.bottom},
                                        {all.left, all.top, all.left + 1, all.bottom},
                                        {all.right - 1, all.top, all.right, all.bottom}};
            for (const win::RECT& e : edges)
                dc.FillSolidRect(&e, border);
            return 0;
        }
        break;
    }
    case win::WM_DESTROY:
        // Carries the colour given to Create, not the one picked; the choice itself goes out
        // through the listener messages.
        if (m_pOwner && m_pOwner->GetSafeHwnd())
            m_pOwner->SendMessage(COLOR_NOTIFY_CLOSEUP, static_cast<win::WPARAM>(m_clrCurrent), m_lParam);
        break;
    default: break;
    }
    return CSTColorSelectorCtrl::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
