// The colour selector: a grid of colour cells, optionally topped by an
// "Automatic Color" or "No Fill" button and followed by a row of recently
// chosen custom colours and a "More Colors..." button that runs the colour
// dialog. CSTColorPopup is the same control as a drop-down window below an
// anchor rectangle. Outcomes are sent (SendMessage, wParam the colour,
// lParam the caller's parameter) to every registered listener window; the
// popup also tells its owner when it drops down and closes up.
#pragma once

#include "toolkit/controls/theme/ThemeManager.h"

#include "platform/mfc/controls/CToolTipCtrl.h"
#include "platform/mfc/window/CWnd.h"

#include <string>
#include <vector>

namespace win {
class CDC;
}

namespace VNT {

class CSTColorDialog;
class CSTColorSelectorCtrl;

constexpr win::UINT COLOR_NOTIFY_SAMECOLOR = 10025;
constexpr win::UINT COLOR_NOTIFY_DROPDOWN = 10026;
constexpr win::UINT COLOR_NOTIFY_CLOSEUP = 10027;
constexpr win::UINT COLOR_NOTIFY_SELCHANGE = 10028;
constexpr win::UINT COLOR_NOTIFY_CANCEL = 10029;
constexpr win::UINT COLOR_NOTIFY_NOFILL = 10030;

constexpr win::COLORREF STColorDefault = 0xFF000000;
constexpr win::COLORREF STColorNone = 0xFFFFFFFF;

enum STColorStyle : win::DWORD {
    ColorStyleNoFill = 0x01,
    ColorStyleExtended = 0x02,
    ColorStyleMoreColors = 0x04,
    ColorStyleSwatchButton = 0x08,
    ColorStyleNoTopButton = 0x10,
    ColorStyleDialogHex = 0x20,
    ColorStyleDialogFrame = 0x40,
    ColorStylePopup = 0x80000000,
};

// One built-in colour: its value and the string id of its name.
struct STColorEntry {
    win::COLORREF color;
    win::UINT nameId;
};

// The 16-colour table (two rows) and the 40-colour table (five rows).
const std::vector<STColorEntry>& STColorTable16();
const std::vector<STColorEntry>& STColorTable40();

// The process-wide list of recent custom colours, oldest first.
std::vector<win::COLORREF>& STColorRecentList();

class CSTColorSelectorCtrlTheme : public CSTThemeManagerStyle {
public:
    void RefreshMetrics() override;
    virtual void FillBackground(win::CDC* dc, const win::RECT* rect, CSTColorSelectorCtrl* control);
    virtual void DrawCell(const struct STColorCell* cell, win::CDC* dc, win::BOOL hot, win::BOOL pushed,
                          CSTColorSelectorCtrl* control);

    // -1: not drawn.
    win::COLORREF m_clrBorderLight = STColorNone;
    win::COLORREF m_clrBorderDark = STColorNone;
    win::COLORREF m_clrBack = STColorNone;
    win::COLORREF m_clrPushed = STColorNone;
    win::COLORREF m_clrHot = STColorNone;
    win::COLORREF m_clrChecked = STColorNone;
    win::COLORREF m_clrText = STColorNone;
};

class CSTColorSelectorCtrlThemeOfficeXP : public CSTColorSelectorCtrlTheme {
public:
    void RefreshMetrics() override;
};

class CSTColorSelectorCtrlThemeOffice2003 : public CSTColorSelectorCtrlThemeOfficeXP {
public:
    void RefreshMetrics() override;
};

class CSTColorSelectorCtrlThemeFactory : public CSTThemeManagerStyleFactory {
    DECLARE_DYNCREATE(CSTColorSelectorCtrlThemeFactory)
public:
    CSTThemeManagerStyle* CreateTheme(int theme) override;
};

// A cell: a swatch (kind 8), the "More Colors..." button (kind 4) or the
// top button (kind = the control's style flags).
struct STColorCell {
    win::UINT textId = 0;
    int index = 0;
    bool selected = false;
    win::RECT rect{};
    win::UINT kind = 0;
    std::string label;
    win::COLORREF color = 0;
};

constexpr win::UINT STColorCellSwatch = 8;
constexpr win::UINT STColorCellMore = 4;

class CSTColorSelectorCtrl : public win::CWnd, public CSTThemeManagerStyleHost {
    DECLARE_DYNAMIC(CSTColorSelectorCtrl)
public:
    CSTColorSelectorCtrl();
    ~CSTColorSelectorCtrl() override;
    // The window's style; the theme is GetThemeStyle's.
    using win::CWnd::GetStyle;

    // FALSE without an owner or when the window cannot be made.
    virtual win::BOOL Create(const win::RECT& anchor, win::CWnd* owner, win::DWORD flags, win::COLORREF current,
                             win::COLORREF defaultColor);
    void AddListener(win::HWND listener);
    virtual void SetHotCell(const STColorCell* cell);
    virtual void EndSelection(int index);
    virtual void SelectColor(int index, win::LPARAM lParam);
    // A table of the caller's (kept by reference) instead of the built-in
    // ones; set before Create.
    void SetCustomColors(const STColorEntry* colors, int count);
    void SetCellSize(int width, int height);

    CSTColorSelectorCtrlTheme* GetThemeStyle();
    // The theme factory class the selector's host is bound to.
    static win::CRuntimeClass* GetFactoryRuntimeClass();
    const std::vector<STColorCell>& GetCells() const { return m_cells; }
    int GetHotIndex() const { return m_nHot; }
    win::DWORD GetColorStyle() const { return m_dwStyle; }
    win::COLORREF GetCurrentColor() const { return m_clrCurrent; }
    win::COLORREF GetDefaultColor() const { return m_clrDefault; }
    win::BOOL IsDialogOpen() const { return m_pDialog != nullptr; }

    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    void OnThemeChanged() override;

    int m_nColumns = 8;
    int m_nCellWidth = 18;
    int m_nCellHeight = 18;
    int m_nMarginLeft = 0;
    int m_nMarginTop = 0;
    int m_nMarginRight = 0;
    int m_nMarginBottom = 0;

protected:
    // Runs the colour dialog on the current colour; TRUE and the new
    // colour on OK.
    virtual win::BOOL RunColorDialog(win::COLORREF* chosen);
    virtual void OnCreateCells();
    bool hasTopButton() const { return !(m_dwStyle & ColorStyleNoTopButton); }
    int hitTest(win::POINT point) const;
    void onKeyDown(win::UINT key);
    void paint(win::CDC* dc);

    int m_nPressed = -1;
    int m_nHot = -1;
    win::CWnd* m_pOwner = nullptr;
    win::RECT m_rcWindow{};
    win::DWORD m_dwStyle = 0;
    win::POINT m_ptLast{-1, -1};
    win::COLORREF m_clrCurrent = STColorDefault;
    win::COLORREF m_clrDefault = STColorDefault;
    win::CToolTipCtrl m_tooltip;
    std::vector<win::HWND> m_listeners;
    std::vector<STColorCell> m_cells;
    CSTColorDialog* m_pDialog = nullptr;
    const STColorEntry* m_pCustomColors = nullptr;
    int m_nCustomCount = 0;
};

class CSTColorPopup : public CSTColorSelectorCtrl {
    DECLARE_DYNAMIC(CSTColorPopup)
public:
    CSTColorPopup(win::BOOL autoDelete, win::LPARAM param = 0);
    win::BOOL Create(const win::RECT& anchor, win::CWnd* owner, win::DWORD flags, win::COLORREF current,
                     win::COLORREF defaultColor) override;
    void EndSelection(int index) override;
    void SetShowShadow(win::BOOL show) { m_bShowShadow = show; }

    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

protected:
    void PostNcDestroy() override;

    win::BOOL m_bAutoDelete;
    win::BOOL m_bShowShadow = win::TRUE;
    win::RECT m_rcAnchor{};
    win::LPARAM m_lParam;
    win::BOOL m_bEnded = win::FALSE;
    win::HWND m_hWndLast = nullptr;  // for PostNcDestroy, after the handle is gone
};

}  // namespace VNT
