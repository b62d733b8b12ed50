// Everything a property grid shows is drawn by its paint manager: the
// grid's client area (background, help and verbs panes), the view's
// background and border, each row, the in-place buttons and the rows of
// the drop-down list. The themes derive from the default manager and
// change colours or the row painter.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/window/Windows.h"
#include "toolkit/common/color/PaintManagerColor.h"
#include "toolkit/common/theme/WinThemeWrapper.h"

namespace win {
class CDC;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;
}  // namespace win

namespace VNT {

class CSTKPropertyGrid;
class CSTKPropertyGridItem;
class CSTKPropertyGridItemMetrics;
class CSTKPropertyGridItemConstraint;
class CSTKPropertyGridInplaceButton;
class CSTKImageManagerIcon;

// Look of buttons, check boxes and glyphs.
enum : int {
    STKGridStyleClassic = 0,
    STKGridStyleThemed = 1,
    STKGridStyleFlat = 2,
    STKGridStyleWarm = 3,
};

class CSTKPropertyGridPaintManager {
public:
    explicit CSTKPropertyGridPaintManager(CSTKPropertyGrid* grid);
    virtual ~CSTKPropertyGridPaintManager();
    CSTKPropertyGridPaintManager(const CSTKPropertyGridPaintManager&) = delete;
    CSTKPropertyGridPaintManager& operator=(const CSTKPropertyGridPaintManager&) = delete;

    virtual win::COLORREF GetItemTextColor(CSTKPropertyGridItem* item, win::BOOL valuePart);
    virtual win::COLORREF GetItemBackColor(CSTKPropertyGridItem* item, win::BOOL valuePart);
    virtual win::HFONT GetItemFont(CSTKPropertyGridItem* item, win::BOOL valuePart);
    virtual void FillPropertyGrid(win::CDC* dc);
    virtual void FillPropertyGridView(win::CDC* dc);
    // The border's width; with adjust the rectangle shrinks by it.
    virtual int DrawPropertyGridBorder(win::CDC* dc, win::RECT& rect, win::BOOL adjust);
    virtual void DrawItem(win::DRAWITEMSTRUCT* draw);
    virtual void DrawInplaceListItem(win::CDC* dc, CSTKPropertyGridItemConstraint* constraint, win::RECT rect,
                                     win::BOOL selected);
    virtual void AdjustItemValueRect(CSTKPropertyGridItem* item, win::RECT& rect);
    virtual void AdjustItemCaptionRect(CSTKPropertyGridItem* item, win::RECT& rect);
    virtual void MeasureItem(win::MEASUREITEMSTRUCT* measure);
    virtual void DrawInplaceButton(win::CDC* dc, CSTKPropertyGridInplaceButton* button);
    virtual void RefreshMetrics();
    virtual void DrawExpandButton(win::CDC& dc, CSTKPropertyGridItem* item, win::RECT rect);
    virtual void DrawCategoryCaptionBackground(win::CDC& dc, win::RECT rect);
    virtual void DrawItemValue(win::CDC& dc, CSTKPropertyGridItem* item, win::RECT rect);
    virtual void DrawItemCaption(win::CDC& dc, CSTKPropertyGridItem* item, win::RECT rect);
    virtual void DrawInplaceButtons(win::CDC& dc, CSTKPropertyGridItem* item, win::RECT rect);
    // Draws the verbs into the pane, or, with a point other than (0, 0),
    // answers the index of the verb under it (-1 for none).
    int DrawVerbs(win::CDC* dc, win::RECT pane, win::POINT point);

    CSTKPropertyGridItemMetrics* GetItemMetrics() const { return m_pMetrics; }
    // Takes the metrics object out (the caller owns it) / installs one.
    CSTKPropertyGridItemMetrics* DetachItemMetrics();
    void SetItemMetrics(CSTKPropertyGridItemMetrics* metrics);
    win::HFONT GetVerbFont() const { return m_hVerbFont; }
    win::HFONT GetNormalFont() const { return m_hNormalFont; }
    int GetStyle() const { return m_nStyle; }
    win::BOOL UsesVisualStyles() const;
    CSTKWinThemeWrapper& GetButtonTheme() { return m_themeButton; }
    // The image of an index in the grid's image manager, null for none.
    CSTKImageManagerIcon* GetImage(int index) const;

    int m_nStyle = STKGridStyleClassic;
    CSTKWinThemeWrapper m_themeTree;
    CSTKWinThemeWrapper m_themeButton;
    CSTKWinThemeWrapper m_themeCombo;
    win::BOOL m_bTransparent = win::FALSE;
    CSTKPaintManagerColor m_clrFace;
    CSTKPaintManagerColor m_clrShadow;
    CSTKPaintManagerColor m_clrHighlight;
    CSTKPaintManagerColor m_clrHighlightText;

protected:
    // The default row painter's steps, shared with the themes.
    void fillRect(win::CDC& dc, const win::RECT& rect, win::COLORREF color);
    void drawLine(win::CDC& dc, int x0, int y0, int x1, int y1, win::COLORREF color);
    win::BOOL viewHasFocus() const;
    // Draws the image vertically centred at x - 2 (no taller than the
    // rectangle) and moves the rectangle's left past it by its width + 5.
    void drawLeadingImage(win::CDC& dc, int index, win::RECT& rect);
    // The 9 x 9 box of an item's expand glyph in its row.
    static win::RECT expandBox(CSTKPropertyGridItem* item, const win::RECT& row);

    CSTKPropertyGrid* m_pGrid;
    win::HFONT m_hVerbFont = nullptr;
    win::HFONT m_hNormalFont = nullptr;
    CSTKPropertyGridItemMetrics* m_pMetrics;
};

namespace STKPropertyGridPaintThemes {

class CSTKPropertyGridNativeXPTheme : public CSTKPropertyGridPaintManager {
public:
    explicit CSTKPropertyGridNativeXPTheme(CSTKPropertyGrid* grid);
    void RefreshMetrics() override;
};

class CSTKPropertyGridOffice2003Theme : public CSTKPropertyGridPaintManager {
public:
    explicit CSTKPropertyGridOffice2003Theme(CSTKPropertyGrid* grid);
    void RefreshMetrics() override;
};

class CSTKPropertyGridOffice2007Theme : public CSTKPropertyGridOffice2003Theme {
public:
    explicit CSTKPropertyGridOffice2007Theme(CSTKPropertyGrid* grid);
    void RefreshMetrics() override;
};

class CSTKPropertyGridCoolTheme : public CSTKPropertyGridPaintManager {
public:
    explicit CSTKPropertyGridCoolTheme(CSTKPropertyGrid* grid) : CSTKPropertyGridPaintManager(grid) {}
    void RefreshMetrics() override;
    void DrawItem(win::DRAWITEMSTRUCT* draw) override;
};

class CSTKPropertyGridSimpleTheme : public CSTKPropertyGridPaintManager {
public:
    explicit CSTKPropertyGridSimpleTheme(CSTKPropertyGrid* grid) : CSTKPropertyGridPaintManager(grid) {}
    void RefreshMetrics() override;
    void DrawItem(win::DRAWITEMSTRUCT* draw) override;
};

class CSTKPropertyGridDelphiTheme : public CSTKPropertyGridPaintManager {
public:
    explicit CSTKPropertyGridDelphiTheme(CSTKPropertyGrid* grid) : CSTKPropertyGridPaintManager(grid) {}
    void RefreshMetrics() override;
    void DrawItem(win::DRAWITEMSTRUCT* draw) override;
};

class CSTKPropertyGridOfficeXPTheme : public CSTKPropertyGridPaintManager {
public:
    explicit CSTKPropertyGridOfficeXPTheme(CSTKPropertyGrid* grid);
    void RefreshMetrics() override;
};

class CSTKPropertyGridWhidbeyTheme : public CSTKPropertyGridPaintManager {
public:
    explicit CSTKPropertyGridWhidbeyTheme(CSTKPropertyGrid* grid);
    void RefreshMetrics() override;
    void DrawExpandButton(win::CDC& dc, CSTKPropertyGridItem* item, win::RECT rect) override;
    void DrawCategoryCaptionBackground(win::CDC& dc, win::RECT rect) override;
};

}  // namespace STKPropertyGridPaintThemes

}  // namespace VNT
