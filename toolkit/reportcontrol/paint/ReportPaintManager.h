// The report's paint manager: every pixel of the report goes through it.
// It keeps the fonts, colours and metrics of the report (row, header and
// footer heights follow the fonts), and draws grid lines, glyphs, tree
// lines, group rows, focus frames, frozen-column dividers, a plain header
// row and the item texts with their hyperlinks (ReportPaintText.cpp).
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CGdiObject.h"
#include "toolkit/common/color/PaintManagerColor.h"
#include "toolkit/common/theme/WinThemeWrapper.h"

#include <cstddef>
#include <string>
#include <unordered_map>

namespace win {
class CDC;
}

namespace VNT {

class CSTKReportColumn;
class CSTKReportInplaceButton;
class CSTKReportControl;
class CSTKReportRecordItem;
class CSTKReportRow;
class STK_REPORTRECORDITEM_METRICS;
struct STK_REPORTRECORDITEM_DRAWARGS;

// x * multiplier / divisor + addend, in integers (a divisor of 0 is 1).
class CSTKFormulaMulDivC : public win::CCmdTarget {
public:
    virtual int Compute(int x) const;
    virtual void SetFormula(int multiplier, int divisor, int addend);
    virtual void GetFormula(int* multiplier, int* divisor, int* addend) const;

private:
    int m_nMultiplier = 1;
    int m_nDivisor = 1;
    int m_nAddend = 0;
};

// Grid line styles.
enum STKReportGridStyle {
    stkReportGridNoLines = 0,
    stkReportGridSmallDots,
    stkReportGridLargeDots,
    stkReportGridDashes,
    stkReportGridSolid
};
// Column (header) styles.
enum STKReportColumnStyle {
    stkColumnShaded = 0,
    stkColumnFlat,
    stkColumnExplorer,
    stkColumnOffice2003,
    stkColumnResource
};

// The glyphs of the glyph list, in bitmap order.
enum STKReportGlyph {
    stkGlyphExpanded = 0,
    stkGlyphCollapsed,
    stkGlyphCheck,
    stkGlyphChecked,
    stkGlyphCheckDisabled,
    stkGlyphCheckedDisabled,
    stkGlyphCount
};

class CSTKReportPaintManager : public win::CCmdTarget {
public:
    CSTKReportPaintManager();
    ~CSTKReportPaintManager() override;
    CSTKReportPaintManager(const CSTKReportPaintManager&) = delete;
    CSTKReportPaintManager& operator=(const CSTKReportPaintManager&) = delete;

    // Standard colours from the system colours and the colour scheme, then
    // the column style's header colours; custom values stay.
    virtual void RefreshMetrics();
    // Row heights: fixed (group rows +16, or +6 shaded; +1 with horizontal
    // grid lines), or grown by word-wrapped texts without fixed heights.
    virtual int GetRowHeight(win::CDC* dc, CSTKReportRow* row, int totalWidth);
    virtual int GetStandardRowHeight(win::CDC* dc, CSTKReportRow* row);
    virtual int GetHeaderHeight() const { return m_nHeaderHeight; }
    virtual int GetFooterHeight() const { return m_nFooterHeight; }
    virtual win::COLORREF GetControlBackColor(CSTKReportControl* control) const;
    // A hook before each row's cells (and each frozen cell); draws nothing.
    virtual void FillRow(win::CDC* dc, CSTKReportRow* row, const win::RECT& rect);
    // A vertical line fills the rectangle's last pixel column; a horizontal
    // one the pixel row just below the rectangle.
    virtual void DrawGrid(win::CDC* dc, win::BOOL vertical, const win::RECT& rect);
    virtual void DrawFrozenColumnsDivider(win::CDC* dc, const win::RECT& rect, CSTKReportControl* control,
                                          CSTKReportRow* row);
    virtual void DrawGroupRow(win::CDC* dc, CSTKReportRow* row, const win::RECT& rect,
                              STK_REPORTRECORDITEM_METRICS* metrics);
    virtual void FillGroupRowMetrics(CSTKReportRow* row, STK_REPORTRECORDITEM_METRICS* metrics, win::BOOL printing);
    virtual void FillTreeIndent(win::CDC* dc, const win::RECT& rect);
    virtual void FillSortColumnShade(win::CDC* dc, const win::RECT& rect);
    virtual void FillHeaderBackground(win::CDC* dc, const win::RECT& rect);
    // The footer's background in the column style: a face fill (a gradient
    // in the gradient styles) under shaded lines along its top edge.
    virtual void FillFooterBackground(win::CDC* dc, const win::RECT& rect);
    // One footer cell: its divider lines when the column wants them, then
    // the footer text in the column's footer alignment (empty: nothing).
    virtual void DrawFooterCell(win::CDC* dc, CSTKReportColumn* column, const win::RECT& rect);
    // A plain header cell: the background of the column style and the
    // caption in the caption font.
    virtual void DrawColumn(win::CDC* dc, CSTKReportColumn* column, const win::RECT& rect);
    // A header cell, pressed or not: a pressed cell is drawn with the
    // pressed gradient in the gradient styles, inverted in the shaded and
    // flat styles; a sorted column shows its sort arrow after the caption.
    // The hot column (under the mouse) takes the hot gradient in the
    // gradient styles.
    virtual void DrawColumn(win::CDC* dc, CSTKReportColumn* column, const win::RECT& rect, win::BOOL pressed,
                            win::BOOL hot = win::FALSE);
    // The column styles that draw the column under the mouse apart.
    win::BOOL DrawsHotColumns() const { return m_nColumnStyle >= stkColumnExplorer; }
    // "Sort by: " (empty when the string does not load).
    const win::CString& GetSortByText() const { return m_strSortBy; }
    // The sort arrow from x in a cell ending at `right`; FALSE (nothing
    // drawn) when less than 16 pixels remain.
    virtual win::BOOL DrawSortArrow(win::CDC* dc, int x, int top, int bottom, int right, win::BOOL decreasing);
    // The group-by box's hint in a box from the rectangle's left: answers
    // the box's width (the hint's width, at least 47, plus 8).
    virtual int DrawGroupBoxPrompt(win::CDC* dc, const win::RECT& rect);
    // The footer height measured for the control's footer texts: at least
    // 22 with a device context, the plain footer height without one.
    virtual int GetFooterHeight(CSTKReportControl* control, win::CDC* dc);
    virtual void DrawRowFocusFrame(win::CDC* dc, const win::RECT& rect);
    // An in-place button over its client area: the face, a raised frame
    // while hot, a sunken one while pressed, then an arrow (combo) or
    // three dots (expand).
    virtual void DrawInplaceButton(win::CDC* dc, CSTKReportInplaceButton* button);
    // Image width + 1 (0 when the glyph index is not in the list); without
    // a device context only measures.
    virtual win::SIZE DrawGlyph(win::CDC* dc, win::RECT rect, int glyph);
    // The expand (0) or collapse (1) glyph 2 pixels in from the left; the
    // rectangle's right becomes the glyph's. Answers its size + 2.
    win::SIZE DrawExpandGlyph(win::CDC* dc, win::RECT& rect, win::BOOL expanded);
    virtual void DrawTreeConnectors(STK_REPORTRECORDITEM_DRAWARGS* args, STK_REPORTRECORDITEM_METRICS* metrics,
                                    const win::RECT& rect, win::SIZE glyph);
    virtual void DrawTreeLine(win::CDC* dc, int x, int y, int width, int height, win::COLORREF color);
    // An item icon from the control's image list: width + 1, or 0.
    virtual int DrawItemIcon(STK_REPORTRECORDITEM_DRAWARGS* args, win::RECT& rect, int icon);
    virtual win::BOOL ShouldDrawPreview(STK_REPORTRECORDITEM_DRAWARGS*) { return win::TRUE; }
    virtual void FillPattern(win::CDC* dc, win::CBrush& cache, const win::RECT& rect, const unsigned short pattern[8],
                             win::COLORREF color);

    // Item text and hyperlinks.
    virtual void DrawItemCaption(STK_REPORTRECORDITEM_DRAWARGS* args, STK_REPORTRECORDITEM_METRICS* metrics);
    virtual void DrawTextLine(STK_REPORTRECORDITEM_DRAWARGS* args, const win::CString& text, win::RECT rect,
                              unsigned format, int& charCounter, int& linkCounter);
    virtual int DrawString(int* x, win::CDC* dc, const win::CString& text, win::RECT rect, unsigned format);
    virtual int DrawLink(int* x, STK_REPORTRECORDITEM_DRAWARGS* args, int link, const win::CString& text,
                         win::RECT rect, unsigned format);
    virtual int DrawLinkText(int* x, STK_REPORTRECORDITEM_DRAWARGS* args, int link, const win::CString& text,
                             win::RECT rect, unsigned format, win::BOOL trim);
    virtual void DrawMultiLineText(STK_REPORTRECORDITEM_DRAWARGS* args, const win::CString& text, win::RECT rect,
                                   win::BOOL wordBreak);
    virtual void DrawSingleLineText(STK_REPORTRECORDITEM_DRAWARGS* args, const win::CString& text, win::RECT rect,
                                    int first, int last, int lineWidth);
    virtual int CalcTextHeight(win::CDC* dc, const win::CString& text, int width, win::BOOL wordBreak);
    // Blanks inside the item's links become the substitute character.
    virtual void ProtectLinkSpaces(CSTKReportRecordItem* item, win::CString& text, char substitute);
    // The substitute characters measured as blanks.
    int GetTextWidth(win::CDC* dc, const char* text, int count = -1);
    // Lines of a preview text in the rectangle, at most the maximum.
    int CountPreviewLines(win::CDC* dc, const win::RECT& rect, const win::CString& text);
    // The width of a caption in the DC's font; long texts are measured once
    // per font and text, not at every paint.
    int MeasureCaption(win::CDC* dc, const win::CString& text);

    void SetTextFont(const win::LOGFONT& font);
    void SetCaptionFont(const win::LOGFONT& font);
    win::CFont* GetTextFont() { return &m_fntText; }
    win::CFont* GetBoldTextFont() { return &m_fntBoldText; }
    win::CFont* GetCaptionFont() { return &m_fntCaption; }
    win::CFont* GetPreviewFont() { return &m_fntPreviewText; }
    int GetDefaultRowHeight() const { return m_nRowHeight; }
    const win::CString& GetNoItemsText() const { return m_strNoItems; }
    void SetNoItemsText(const char* text) { m_strNoItems = text; }
    win::BOOL IsFixedRowHeight() const { return m_bFixedRowHeight; }
    void SetFixedRowHeight(win::BOOL fixed) { m_bFixedRowHeight = fixed; }
    // The records divider styles reduced to 1, 2, 8 or 0.
    int GetHeaderDividerStyle() const;
    int GetFooterDividerStyle() const;
    int GetMaxPreviewLines() const { return m_nMaxPreviewLines; }
    void SetColumnStyle(int style);
    int GetColumnStyle() const { return m_nColumnStyle; }
    // Each channel a - f * (a - b), truncated.
    static win::COLORREF BlendColors(win::COLORREF a, win::COLORREF b, double factor);
    CSTKFormulaMulDivC* GetHeightFormula() const { return m_pHeightFormula; }

    // Colours.
    CSTKPaintManagerColor m_clrHighlight;
    CSTKPaintManagerColor m_clrGridLine;
    CSTKPaintManagerColor m_clrWindowText;
    CSTKPaintManagerColor m_clrHighlightText;
    CSTKPaintManagerColor m_clrHeaderControl;
    CSTKPaintManagerColor m_clrCaptionText;
    CSTKPaintManagerColor m_clrControlBack;
    CSTKPaintManagerColor m_clrGroupRowText;
    CSTKPaintManagerColor m_clrGroupShadeBack;
    CSTKPaintManagerColor m_clrGroupShadeText;
    CSTKPaintManagerColor m_clrGroupRowLine;
    CSTKPaintManagerColor m_clrGroupBoxBack;
    CSTKPaintManagerColor m_clrControlDark;
    CSTKPaintManagerColor m_clrControlLightLight;
    CSTKPaintManagerColor m_clrHotDivider;
    CSTKPaintManagerColor m_clrHyper;
    CSTKPaintManagerColor m_clrIndentControl;
    CSTKPaintManagerColor m_clrItemShade;
    CSTKPaintManagerColor m_clrBtnFace;
    CSTKPaintManagerColor m_clrBtnText;
    CSTKPaintManagerColor m_clrPreviewText;
    CSTKPaintManagerColor m_clrSelectedRow;
    CSTKPaintManagerColor m_clrSelectedRowText;
    CSTKPaintManagerColorGradient m_grcGradientColumn;
    CSTKPaintManagerColorGradient m_grcGradientColumnHot;
    CSTKPaintManagerColorGradient m_grcGradientColumnPushed;
    CSTKPaintManagerColor m_clrGradientColumnShadow;
    CSTKPaintManagerColor m_clrGradientColumnSeparator;
    CSTKPaintManagerColor m_clrGroupBoxText;
    CSTKPaintManagerColor m_clrFreezeColsDivider;
    CSTKPaintManagerColor m_clrHeaderRowsDivider;
    CSTKPaintManagerColor m_clrFooterRowsDivider;

    // Settings.
    win::COLORREF m_clrColumnOffice2007CustomTheme = static_cast<win::COLORREF>(-1);
    win::BOOL m_bGroupRowTextBold = win::FALSE;
    win::BOOL m_bShadeGroupHeadings = win::FALSE;
    win::BOOL m_bShadeSortColumn = win::TRUE;
    win::BOOL m_bThemedHeader = win::TRUE;
    win::BOOL m_bInvertColumnOnClick = win::TRUE;
    win::BOOL m_bHideSelection = win::FALSE;
    win::BOOL m_bCompactText = win::TRUE;
    // Header and footer texts without an alignment of their own take the
    // column's item alignment.
    win::BOOL m_bUseColumnTextAlignment = win::FALSE;
    // Every column alignment has its right bit toggled.
    win::BOOL m_bRevertAlignment = win::FALSE;
    win::BOOL m_bUseEditTextAlignment = win::TRUE;
    win::BOOL m_bTreeStructureRootLines = win::FALSE;
    int m_nTreeStructureStyle = 1;
    int m_nHeaderRecordsDividerStyle = 1;
    int m_nFooterRecordsDividerStyle = 1;
    win::RECT m_rcPreviewIndent{10, 0, 10, 2};
    // Pixels per tree level.
    int m_nTreeIndent = 20;
    win::BOOL m_bThemedInplaceButtons = win::TRUE;
    int m_nGroupRowLineHeight = 2;
    // Rows show the preview band of their record; the filter then searches
    // preview texts too.
    win::BOOL m_bPreviewMode = win::FALSE;
    int m_nMaxPreviewLines = 3;
    win::SIZE m_szGlyph{12, 12};
    int m_nFreezeColsDividerStyle = 13;
    win::BOOL m_bFixedRowHeight = win::TRUE;
    win::BOOL m_bFixedInplaceButtonHeight = win::FALSE;
    int m_nVerticalGridStyle = stkReportGridNoLines;
    int m_nHorizontalGridStyle = stkReportGridSolid;

protected:
    void drawLine(win::CDC* dc, int x, int y, int cx, int cy, win::COLORREF color);
    win::BOOL drawThemedInplaceButton(win::CDC* dc, CSTKReportInplaceButton* button, const win::RECT& r, bool pressed,
                                      bool hot);
    void refreshColumnStyleColors();
    win::BOOL linkColorOf(STK_REPORTRECORDITEM_DRAWARGS* args, win::COLORREF* color) const;

    // The in-place buttons' visual styles: the combo box's drop-down button
    // and the push button.
    CSTKWinThemeWrapper m_themeCombo;
    CSTKWinThemeWrapper m_themeButton;
    win::CFont m_fntText;
    win::CFont m_fntBoldText;
    win::CFont m_fntCaption;
    win::CFont m_fntPreviewText;
    win::CString m_strNoItems;
    win::CString m_strSortBy;
    win::CString m_strDragHere;
    win::CString m_strNoFieldsAvailable;
    int m_nRowHeight = 18;
    int m_nHeaderHeight = 0;
    int m_nFooterHeight = 0;
    int m_nColumnStyle = stkColumnShaded;
    win::HIMAGELIST m_hGlyphs = nullptr;
    win::CBrush m_brushVeriticalGrid;
    win::CBrush m_brushHorizontalGrid;
    win::CBrush m_brushTreeStructure;
    CSTKFormulaMulDivC* m_pHeightFormula;

    // Widths of long captions by (font, text hash, length).
    struct MeasureKey {
        void* font;
        std::size_t hash;
        int length;
        bool operator==(const MeasureKey& o) const { return font == o.font && hash == o.hash && length == o.length; }
    };
    struct MeasureKeyHash {
        std::size_t operator()(const MeasureKey& k) const {
            return k.hash ^ (reinterpret_cast<std::size_t>(k.font) * 31u) ^ static_cast<std::size_t>(k.length);
        }
    };
    std::unordered_map<MeasureKey, int, MeasureKeyHash> m_measured;
};

}  // namespace VNT
