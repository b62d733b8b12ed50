/*
 * Measures and paints the parts of a report: column headers, footers, group rows, grid lines, tree
 * connectors, glyphs and in-place buttons. The fonts set the row, header and footer heights, and
 * RefreshMetrics sets the colours, first from the system, then from the desktop theme, then from
 * the column style, where later steps replace earlier ones. The drawing methods read these shared
 * members and put the DC's font, pen and brush back when they are done. Pattern brushes and the
 * widths of very long captions are cached between calls, and the caches are dropped when what they
 * depend on is set again.
 */
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"

#include "toolkit/reportcontrol/control/ReportInplaceEdit.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/paint/ReportGeometry.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"

#include <algorithm>
#include <string_view>

namespace VNT {

using win::BOOL;
using win::CDC;
using win::COLORREF;
using win::FALSE;
using win::RECT;
using win::RGB;
using win::SIZE;
using win::TRUE;

// Gives x * multiplier / divisor + addend. The product is made in 64 bits so that it can't
// overflow before the division, a zero divisor counts as 1, and the quotient is cut towards zero.
int CSTKFormulaMulDivC::Compute(int x) const {
    const long long d = m_nDivisor ? m_nDivisor : 1;
    return static_cast<int>(static_cast<long long>(x) * m_nMultiplier / d + m_nAddend);
}

void CSTKFormulaMulDivC::SetFormula(int multiplier, int divisor, int addend) {
    m_nMultiplier = multiplier;
    m_nDivisor = divisor;
    m_nAddend = addend;
}

// A null pointer skips that value, so a caller can ask for just one of the three.
void CSTKFormulaMulDivC::GetFormula(int* multiplier, int* divisor, int* addend) const {
    if (multiplier)
        *multiplier = m_nMultiplier;
    if (divisor)
        *divisor = m_nDivisor;
    if (addend)
        *addend = m_nAddend;
}

namespace {

// The height of one blank in the font, measured in a screen DC.
int rptBlankHeight(win::CFont& font) {
    // Without a screen DC the height is 0; SetTextFont then falls back to its lower limit of 18,
    // and SetCaptionFont to what the formula gives for 0.
    win::HDC dc = win::GetDC(nullptr);
    if (!dc)
        return 0;
    win::HGDIOBJ old = win::SelectObject(dc, font.GetSafeHandle());
    SIZE size{};
    win::GetTextExtentPoint32(dc, " ", 1, &size);
    // The old font goes back in before the DC is released, so the measured font isn't left
    // selected and can be deleted later.
    win::SelectObject(dc, old);
    win::ReleaseDC(nullptr, dc);
    return size.cy;
}

// A string that can't be loaded becomes an empty one, which the constructor checks before it adds
// to the text.
win::CString rptLoadString(win::UINT id) {
    win::BOOL failed = FALSE;
    win::CString text = CSTKResourceManager::Instance().LoadString(id, &failed);
    return failed ? win::CString() : text;
}

// Grid patterns (one word per pixel row).
const unsigned short kRptVertical[4][8] = {{},
                                           {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
                                           {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33},
                                           {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}};
const unsigned short kRptHorizontal[4][8] = {{},
                                             {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
                                             {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},
                                             {0xE0, 0xE0, 0xE0, 0xE0, 0xE0, 0xE0, 0xE0, 0xE0}};

}  // namespace

// The order matters: the height formula must be set before SetCaptionFont uses it, and
// RefreshMetrics comes last because it reads the caption font back.
CSTKReportPaintManager::CSTKReportPaintManager() : m_pHeightFormula(new CSTKFormulaMulDivC) {
    // Header height is 11/10 of the blank's height plus 8: a blank 13 high gives 143 / 10 = 14,
    // and 14 + 8 = 22.
    m_pHeightFormula->SetFormula(11, 10, 8);
    win::LOGFONT lf{};
    // All three fonts start as the system's icon title font. The structure is zeroed first, so it
    // has defined contents even if the call fails.
    win::SystemParametersInfo(win::SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0);
    SetTextFont(lf);
    SetCaptionFont(lf);
    m_fntPreviewText.CreateFontIndirect(&lf);
    m_strNoItems = rptLoadString(9553);
    m_strSortBy = rptLoadString(9555);
    // The blank parts the prompt from what follows it; a missing string stays empty instead of
    // becoming a single blank.
    if (!m_strSortBy.IsEmpty())
        m_strSortBy += " ";
    m_strDragHere = rptLoadString(9552);
    m_strNoFieldsAvailable = rptLoadString(9554);
    m_clrPreviewText.SetStandardValue(RGB(0, 0, 255));
    m_hGlyphs = win::ImageList_Create(12, 12, win::ILC_COLOR24 | win::ILC_MASK, 0, 1);
    CSTKResourceManager& resources = CSTKResourceManager::Instance();
    win::BOOL alpha = FALSE;
    win::HBITMAP bitmap = nullptr;
    // The glyph strip is taken from the resource module if there is one, and from the search
    // module when that has none.
    if (resources.GetResourceModule())
        bitmap = STKLoadBitmapResource(resources.GetResourceModule(), win::MAKEINTRESOURCE(9550), &alpha);
    if (!bitmap)
        bitmap = STKLoadBitmapResource(resources.GetSearchModule(), win::MAKEINTRESOURCE(9550), &alpha);
    if (bitmap && m_hGlyphs) {
        // Magenta pixels become the transparent ones. The image list copies the bitmap, so the
        // bitmap can be deleted right after.
        win::ImageList_AddMasked(m_hGlyphs, bitmap, RGB(255, 0, 255));
        win::DeleteObject(bitmap);
    }
    RefreshMetrics();
}

CSTKReportPaintManager::~CSTKReportPaintManager() {
    // The formula is reference counted: this gives up the manager's own reference and doesn't
    // delete the object directly.
    m_pHeightFormula->InternalRelease();
    if (m_hGlyphs)
        win::ImageList_Destroy(m_hGlyphs);
}

// Makes the normal and the bold font from one description and works out the row height again. The
// old fonts are deleted first, so a pointer to a font object stays usable while a raw handle taken
// earlier does not.
void CSTKReportPaintManager::SetTextFont(const win::LOGFONT& font) {
    m_fntText.DeleteObject();
    m_fntBoldText.DeleteObject();
    m_fntText.CreateFontIndirect(&font);
    win::LOGFONT bold = font;
    bold.lfWeight = 700;
    m_fntBoldText.CreateFontIndirect(&bold);
    // Four pixels of air around the text, and at least 18: a blank 13 high gives 17 and so 18, one
    // 16 high gives 20.
    m_nRowHeight = std::max(rptBlankHeight(m_fntText) + 4, 18);
    // The cached widths are keyed by font handle, and a new font may be given the handle value of
    // a deleted one, so old entries could be taken for its widths.
    m_measured.clear();
}

// Header and footer get the same height, worked out by the formula from the new font. The font
// described by `font` replaces the old one, which is deleted first.
void CSTKReportPaintManager::SetCaptionFont(const win::LOGFONT& font) {
    m_fntCaption.DeleteObject();
    m_fntCaption.CreateFontIndirect(&font);
    m_nHeaderHeight = m_nFooterHeight = m_pHeightFormula->Compute(rptBlankHeight(m_fntCaption));
}

// Moves each channel from a towards b: factor 0 gives a, 1 gives b. With 200 and 100 and a factor
// of 0.25 the channel is 200 - 25 = 175. The factor has to lie between 0 and 1, as the result is
// masked to a byte and not clamped.
COLORREF CSTKReportPaintManager::BlendColors(COLORREF a, COLORREF b, double factor) {
    auto channel = [&](int shift) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        return static_cast<COLORREF>(static_cast<int>(ca - factor * (ca - cb)) & 0xFF) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

// Sets the standard colours again and has the pattern brushes and caption heights made anew.
// Needed after a change of system colours, theme, column style or height formula, as the drawing
// methods only read the members.
void CSTKReportPaintManager::RefreshMetrics() {
    CSTKColorManager& colors = CSTKColorManager::Instance();
    // The colour manager must reread its colours before `sys` asks for them below.
    colors.RefreshColors();
    m_themeCombo.OpenThemeData(nullptr, "COMBOBOX");
    m_themeButton.OpenThemeData(nullptr, "BUTTON");
    auto sys = [&](int index) { return colors.GetColor(static_cast<COLORREF>(index)); };
    m_clrBtnFace.SetStandardValue(sys(win::COLOR_BTNFACE));
    m_clrBtnText.SetStandardValue(sys(win::COLOR_BTNTEXT));
    m_clrControlDark.SetStandardValue(sys(win::COLOR_BTNSHADOW));
    m_clrHighlight.SetStandardValue(sys(win::COLOR_HIGHLIGHT));
    m_clrHighlightText.SetStandardValue(sys(win::COLOR_HIGHLIGHTTEXT));
    m_clrWindowText.SetStandardValue(sys(win::COLOR_WINDOWTEXT));
    m_clrControlLightLight.SetStandardValue(sys(win::COLOR_BTNHIGHLIGHT));
    m_clrControlBack.SetStandardValue(sys(win::COLOR_WINDOW));
    // The groups of colours below are derived from these three, so the system colours above have
    // to be set first.
    const COLORREF face = m_clrBtnFace, text = m_clrBtnText, shadow = m_clrControlDark;
    for (CSTKPaintManagerColor* c : {&m_clrIndentControl, &m_clrHeaderControl, &m_clrGroupShadeBack, &m_clrSelectedRow})
        c->SetStandardValue(face);
    for (CSTKPaintManagerColor* c : {&m_clrCaptionText, &m_clrGroupShadeText, &m_clrSelectedRowText})
        c->SetStandardValue(text);
    for (CSTKPaintManagerColor* c : {&m_clrGridLine, &m_clrGroupRowLine, &m_clrGroupRowText, &m_clrGroupBoxBack,
                                     &m_clrGroupBoxText, &m_clrGradientColumnSeparator})
        c->SetStandardValue(shadow);
    m_clrHotDivider.SetStandardValue(RGB(255, 0, 0));
    m_clrHyper.SetStandardValue(RGB(0, 0, 255));
    m_clrItemShade.SetStandardValue(RGB(245, 245, 245));

    // With the theme colours disabled the scheme counts as 0, which skips the block below and
    // leaves the colours taken from the system.
    const int scheme = colors.m_bDisableLunaColors ? 0 : colors.GetCurrentSystemTheme();
    if (scheme >= 1 && scheme <= 5) {
        // Picks the column in each table: 0 for olive, 1 for silver, 2 for the other schemes from
        // 1 to 5. The four tables must keep this order.
        const int k = scheme == stkSystemThemeOlive ? 0 : scheme == stkSystemThemeSilver ? 1 : 2;
        const COLORREF line[] = {RGB(181, 196, 143), RGB(165, 164, 189), RGB(123, 164, 224)};
        const COLORREF shade[] = {RGB(175, 186, 145), RGB(229, 229, 235), RGB(190, 218, 251)};
        const COLORREF group[] = {RGB(115, 137, 84), RGB(112, 111, 145), RGB(55, 104, 185)};
        const COLORREF grid[] = {RGB(234, 233, 225), RGB(229, 229, 235), RGB(234, 233, 225)};
        m_clrGroupRowLine.SetStandardValue(line[k]);
        m_clrGroupShadeBack.SetStandardValue(shade[k]);
        m_clrGroupRowText.SetStandardValue(group[k]);
        m_clrGridLine.SetStandardValue(grid[k]);
        m_clrIndentControl.SetStandardValue(RGB(253, 238, 201));
    }
    // Follows the theme block because a column style may replace the group row, group shade and
    // group box colours set above.
    refreshColumnStyleColors();
    // Dropped brushes are made again by FillPattern at their next use.
    m_brushVeriticalGrid.DeleteObject();
    m_brushHorizontalGrid.DeleteObject();
    m_brushTreeStructure.DeleteObject();
    m_clrHeaderRowsDivider.SetStandardValue(RGB(15, 0, 0));
    m_clrFooterRowsDivider.SetStandardValue(RGB(15, 0, 0));
    m_clrFreezeColsDivider.SetStandardValue(RGB(0, 0, 222));
    win::LOGFONT lf{};
    // The description is copied out of the font before SetCaptionFont deletes it. Setting the same
    // font again works out the header and footer heights with the current formula.
    if (m_fntCaption.GetSafeHandle() && m_fntCaption.GetObject(sizeof lf, &lf))
        SetCaptionFont(lf);
}

// Handles just the two gradient styles; for other styles the colours stay as RefreshMetrics set
// them. It relies on having been preceded by those base colours.
void CSTKReportPaintManager::refreshColumnStyleColors() {
    CSTKColorManager& colors = CSTKColorManager::Instance();
    const int scheme = colors.m_bDisableLunaColors ? 0 : colors.GetCurrentSystemTheme();
    // Without a theme, scheme 0, this also gives 2, so the resource style uses the third column of
    // its tables then.
    const int k = scheme == stkSystemThemeOlive ? 0 : scheme == stkSystemThemeSilver ? 1 : 2;
    if (m_nColumnStyle == stkColumnResource) {
        // The value -1 means that no base colour was chosen, so the built-in tables apply;
        // otherwise the colours are worked out from the chosen one.
        if (m_clrColumnOffice2007CustomTheme == static_cast<COLORREF>(-1)) {
            const COLORREF deep[] = {RGB(165, 184, 114), RGB(221, 221, 221), RGB(196, 221, 255)};
            const COLORREF light[] = {RGB(253, 253, 253), RGB(253, 253, 253), RGB(252, 253, 255)};
            const COLORREF bottom[] = {RGB(96, 128, 88), RGB(147, 147, 147), RGB(101, 147, 207)};
            const COLORREF separator[] = {RGB(120, 183, 104), RGB(198, 198, 198), RGB(154, 198, 255)};
            const COLORREF box[] = {RGB(216, 225, 187), RGB(239, 239, 239), RGB(227, 239, 255)};
            const COLORREF shade[] = {RGB(175, 186, 145), RGB(229, 229, 235), RGB(190, 218, 251)};
            // A pushed header uses the normal gradient turned round, deep colour first.
            m_grcGradientColumnPushed.SetStandardValue(deep[k], light[k]);
            m_grcGradientColumn.SetStandardValue(light[k], deep[k]);
            m_clrGradientColumnShadow.SetStandardValue(bottom[k]);
            m_clrGradientColumnSeparator.SetStandardValue(separator[k]);
            m_clrGroupBoxBack.SetStandardValue(box[k]);
            m_clrGroupShadeBack.SetStandardValue(shade[k]);
            m_clrGroupBoxText.SetStandardValue(k == 2 ? RGB(50, 75, 44) : RGB(74, 74, 74));
        } else {
            // Every header colour keeps the base colour's hue.
            const COLORREF hsl = CSTKDrawHelpers::RGBtoHSL(m_clrColumnOffice2007CustomTheme);
            // The packed value holds hue, saturation and luminance in its low, second and third
            // byte, and `make` packs them the same way.
            const int hue = static_cast<int>(hsl & 0xFF), sat = static_cast<int>((hsl >> 8) & 0xFF);
            // Keeps the hue, scales the saturation and replaces the luminance. With hue 100 and
            // saturation 200, make(145, 0.525) packs 100, 105 and 145.
            auto make = [&](int lum, double satFactor) {
                const int s = static_cast<int>(sat * satFactor);
                return CSTKDrawHelpers::HSLtoRGB(static_cast<COLORREF>(hue | (s << 8) | (lum << 16)));
            };
            m_grcGradientColumn.SetStandardValue(make(239, 1.0), make(212, 1.0));
            m_grcGradientColumnPushed.SetStandardValue(make(212, 1.0), make(239, 1.0));
            m_clrGradientColumnShadow.SetStandardValue(make(145, 0.525));
            m_clrGradientColumnSeparator.SetStandardValue(make(192, 1.0));
            m_clrGroupBoxBack.SetStandardValue(make(227, 1.0));
            m_clrGroupBoxText.SetStandardValue(make(79, 0.75));
            m_clrGroupShadeBack.SetStandardValue(make(208, 0.88));
        }
        // These three take over values set just above, so they must follow both branches.
        m_grcGradientColumnHot.CopyStandardValue(m_grcGradientColumn);
        m_clrGroupRowText.SetStandardValue(m_clrGroupBoxText);
        m_clrGroupRowLine.SetStandardValue(m_clrGradientColumnSeparator);
    } else if (m_nColumnStyle == stkColumnOffice2003) {
        const COLORREF face = colors.GetColor(win::COLOR_BTNFACE);
        // The gradient from system colours is the fallback; the block for known themes below
        // replaces it.
        m_grcGradientColumn.SetStandardValue(
            CSTKColorManager::BlendColors(face, colors.GetColor(win::COLOR_WINDOW), 205), face);
        m_grcGradientColumnHot.SetStandardColor(colors.GetLunaColor(31));
        m_grcGradientColumnPushed.SetStandardColor(colors.GetLunaColor(33));
        m_clrGradientColumnShadow.SetStandardValue(colors.GetLunaColor(30));
        m_clrGradientColumnSeparator.SetStandardValue(colors.GetLunaColor(39));
        // Replaces the gradients, shadow and separator with fixed colours. The pushed and hot
        // pairs are the same for the three table columns.
        if (scheme >= 1 && scheme <= 5) {
            const COLORREF from[] = {RGB(244, 247, 222), RGB(243, 244, 250), RGB(221, 236, 254)};
            const COLORREF to[] = {RGB(183, 198, 145), RGB(153, 151, 181), RGB(129, 169, 226)};
            const COLORREF bottom[] = {RGB(96, 128, 88), RGB(124, 124, 148), RGB(59, 97, 156)};
            const COLORREF separator[] = {RGB(96, 128, 88), RGB(110, 109, 143), RGB(106, 140, 203)};
            m_grcGradientColumn.SetStandardValue(from[k], to[k]);
            m_clrGradientColumnShadow.SetStandardValue(bottom[k]);
            m_clrGradientColumnSeparator.SetStandardValue(separator[k]);
            m_grcGradientColumnPushed.SetStandardValue(RGB(254, 142, 75), RGB(255, 207, 139));
            m_grcGradientColumnHot.SetStandardValue(RGB(255, 242, 200), RGB(255, 212, 151));
        }
    }
}

// A full refresh is needed, not just the style's own colours: the resource style replaces group
// row and group box colours, and a later style gets them back only because RefreshMetrics sets
// them from the start.
void CSTKReportPaintManager::SetColumnStyle(int style) {
    m_nColumnStyle = style;
    RefreshMetrics();
}

COLORREF CSTKReportPaintManager::GetControlBackColor(CSTKReportControl*) const { return m_clrControlBack; }

// A group row is taller to make room for its line, by 6 when shaded and 16 when not: a row height
// of 18 gives 24 or 34. Other rows get one pixel more when horizontal grid lines are on, 19 here.
int CSTKReportPaintManager::GetStandardRowHeight(CDC*, CSTKReportRow* row) {
    if (row && row->IsGroupRow())
        return m_nRowHeight + (m_bShadeGroupHeadings ? 6 : 16);
    return m_nRowHeight + (m_nHorizontalGridStyle != stkReportGridNoLines ? 1 : 0);
}

// Finds the tallest caption among the visible columns, each measured at the width it really has.
// Fixed heights, group rows and rows without a record, or a call without row or DC, take the
// standard height.
int CSTKReportPaintManager::GetRowHeight(CDC* dc, CSTKReportRow* row, int) {
    if (m_bFixedRowHeight || !row || row->IsGroupRow() || !row->GetRecord() || !dc)
        return GetStandardRowHeight(dc, row);
    // Word-wrapped texts make the row taller.
    CSTKReportControl* control = row->GetControl();
    int tallest = 0;
    CSTKReportColumns* columns = control ? control->GetColumns() : nullptr;
    for (int i = 0; columns && i < columns->GetCount(); ++i) {
        CSTKReportColumn* column = columns->GetAt(i);
        // An invisible column gives no item and so can't make the row taller.
        CSTKReportRecordItem* item = column->IsVisible() ? row->GetRecord()->GetItem(column) : nullptr;
        if (!item)
            continue;
        STK_REPORTRECORDITEM_METRICS metrics;
        metrics.strText = item->GetCaption(column);
        metrics.nColumnAlignment = 0x208;
        // FillMetrics gets the caption and alignment already in place and may change them, so
        // font, text and alignment are read from `metrics` after this call.
        row->FillMetrics(column, item, &metrics);
        win::HGDIOBJ old =
            win::SelectObject(*dc, metrics.pFont ? metrics.pFont->GetSafeHandle() : m_fntText.GetSafeHandle());
        // Only the width counts here. It starts 4 pixels under the column's, and the tree indent
        // and GetCaptionRect then adjust it, so text wraps in the measurement where it wraps in
        // the cell.
        RECT cell{0, 0, column->GetWidth() - 4, 0};
        row->IndentTreeCell(cell, column);
        STK_REPORTRECORDITEM_ARGS args(control, row, column);
        args.pItem = item;
        item->GetCaptionRect(&args, cell);
        ProtectLinkSpaces(item, metrics.strText, '\x01');
        // A deep indent can use up the whole cell, so the width is kept from going negative.
        const int h = CalcTextHeight(dc, metrics.strText, std::max(0, static_cast<int>(cell.right - cell.left)),
                                     (metrics.nColumnAlignment & win::DT_WORDBREAK) != 0);
        tallest = std::max(tallest, h);
        win::SelectObject(*dc, old);
    }
    // Five pixels of air, but not under the normal row height: with a row height of 18, a text 30
    // high gives 35 and one 10 high gives 18, each plus 1 with grid lines.
    return std::max(m_nRowHeight, tallest + 5) + (m_nHorizontalGridStyle != stkReportGridNoLines ? 1 : 0);
}

void CSTKReportPaintManager::FillRow(CDC*, CSTKReportRow*, const RECT&) {}

// Draws a filled rectangle instead of a pen line, so no pen has to be selected and the length is
// exact: x = 5 and cx = 3 covers pixels 5, 6 and 7.
void CSTKReportPaintManager::drawLine(CDC* dc, int x, int y, int cx, int cy, COLORREF color) {
    const RECT r{x, y, x + cx, y + cy};
    dc->FillSolidRect(&r, color);
}

// The brush is made at the first call for a cache and kept, and `pattern` is ignored while the
// cache holds one. So each cache must be used with one pattern, and be deleted when its pattern
// changes; the colour may differ from call to call.
void CSTKReportPaintManager::FillPattern(CDC* dc, win::CBrush& cache, const RECT& rect, const unsigned short pattern[8],
                                         COLORREF color) {
    if (!cache.GetSafeHandle()) {
        win::CBitmap bitmap;
        // One byte per row, padded to words as monochrome bitmaps are.
        unsigned short words[8];
        for (int i = 0; i < 8; ++i)
            words[i] = static_cast<unsigned short>(pattern[i] & 0xFF);
        bitmap.CreateBitmap(8, 8, 1, 1, words);
        cache.CreatePatternBrush(&bitmap);
    }
    win::HGDIOBJ old = win::SelectObject(*dc, cache.GetSafeHandle());
    // A monochrome pattern brush has no colours of its own: its 0 bits take the DC's text colour
    // and its 1 bits the background colour. Both are put back afterwards.
    const COLORREF oldText = dc->SetTextColor(m_clrControlBack);
    const COLORREF oldBack = dc->SetBkColor(color);
    win::PatBlt(*dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, win::PATCOPY);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
    win::SelectObject(*dc, old);
}

// The vertical line takes the last pixel column inside the rectangle, the horizontal one the pixel
// row just below it. With a bottom of 38 it fills row 38, the extra pixel that
// GetStandardRowHeight adds.
void CSTKReportPaintManager::DrawGrid(CDC* dc, BOOL vertical, const RECT& rect) {
    const int style = vertical ? m_nVerticalGridStyle : m_nHorizontalGridStyle;
    if (style <= stkReportGridNoLines)
        return;
    const RECT line = vertical ? RECT{rect.right - 1, rect.top, rect.right, rect.bottom}
                               : RECT{rect.left, rect.bottom, rect.right, rect.bottom + 1};
    // A style this painter does not know is drawn as solid lines.
    if (style >= stkReportGridSolid || style > stkReportGridDashes) {
        dc->FillSolidRect(&line, m_clrGridLine);
        return;
    }
    // Each direction has its own brush, since a cached brush holds one pattern.
    FillPattern(dc, vertical ? m_brushVeriticalGrid : m_brushHorizontalGrid, line,
                vertical ? kRptVertical[style] : kRptHorizontal[style], m_clrGridLine);
}

// Marks the right edge of the last frozen column. Nothing is drawn when the style is 0 or the
// columns size themselves to the window.
void CSTKReportPaintManager::DrawFrozenColumnsDivider(CDC* dc, const RECT& rect, CSTKReportControl* control,
                                                      CSTKReportRow* row) {
    if (!control || m_nFreezeColsDividerStyle == 0 || control->GetReportHeader()->IsAutoColumnSizing())
        return;
    const int style = m_nFreezeColsDividerStyle;
    // On a selected row the divider's own pixels are inverted (not the whole
    // cell, which would turn the last frozen cell into a negative).
    RECT divider{rect.right - 1, rect.top, rect.right, rect.bottom};
    // Bit 8 asks for a shadow fading to white, 4 pixels wide, of which 3 lie over the next column.
    // It is used only while the report is scrolled sideways; otherwise bits 1 and 2 decide.
    if ((style & 8) && control->GetHorizontalOffset() > 0) {
        divider = RECT{rect.right - 1, rect.top, rect.right + 3, rect.bottom};
        CSTKDrawHelpers::Instance().GradientFill(dc, &divider, m_clrFreezeColsDivider, RGB(255, 255, 255), TRUE);
    } else if (style & 3) {
        // Bit 2 wins over bit 1, so a style of 3 gives the two-pixel line.
        const int width = (style & 2) ? 2 : 1;
        divider = RECT{rect.right - width, rect.top, rect.right, rect.bottom};
        dc->FillSolidRect(&divider, m_clrFreezeColsDivider);
    }
    // 11 is 8 + 2 + 1, the bits that stand for a divider; another bit alone inverts nothing.
    if (row && row->IsSelected() && (style & 11))
        win::InvertRect(*dc, &divider);
}

// Chooses a group row's colours in order of weight: selection, then shading, then plain. The
// selection shows only while the control has the focus, and not on paper. A null row gets the
// shaded or plain look.
void CSTKReportPaintManager::FillGroupRowMetrics(CSTKReportRow* row, STK_REPORTRECORDITEM_METRICS* metrics,
                                                 BOOL printing) {
    metrics->clrForeground = m_clrGroupRowText;
    // The value -1 means no background, and DrawGroupRow then leaves what is already there.
    metrics->clrBackground = static_cast<COLORREF>(-1);
    CSTKReportControl* control = row ? row->GetControl() : nullptr;
    if (row && row->IsSelected() && control && control->HasFocus() && !printing) {
        metrics->clrForeground = m_clrHighlightText;
        metrics->clrBackground = m_clrHighlight;
    } else if (m_bShadeGroupHeadings) {
        metrics->clrForeground = m_clrGroupShadeText;
        metrics->clrBackground = m_clrGroupShadeBack;
    }
    metrics->pFont = m_bGroupRowTextBold ? &m_fntBoldText : &m_fntText;
}

// Paints from back to front: background, line, focus frame, indent, glyph, text. It also hands the
// glyph's place to the row, so the row's glyph rectangle is current only after drawing.
void CSTKReportPaintManager::DrawGroupRow(CDC* dc, CSTKReportRow* row, const RECT& rect,
                                          STK_REPORTRECORDITEM_METRICS* metrics) {
    if (metrics->clrBackground != static_cast<COLORREF>(-1))
        dc->FillSolidRect(&rect, metrics->clrBackground);
    dc->SetTextColor(metrics->clrForeground);
    win::HGDIOBJ oldFont = win::SelectObject(*dc, (metrics->pFont ? metrics->pFont : &m_fntText)->GetSafeHandle());
    const int indent = m_nTreeIndent * row->GetTreeDepth();
    // The line runs over the full width; the indent strip, filled further down, covers its left
    // part.
    drawLine(dc, rect.left, rect.bottom - m_nGroupRowLineHeight, rect.right - rect.left, m_nGroupRowLineHeight,
             m_clrGroupRowLine);
    CSTKReportControl* control = row->GetControl();
    if (row->IsFocused() && control && control->HasFocus() && control->m_bDrawFocusRect)
        DrawRowFocusFrame(dc, RECT{rect.left + indent, rect.top, rect.right, rect.bottom - 1});
    if (indent > 0)
        FillTreeIndent(dc, RECT{rect.left, rect.top, rect.left + indent, rect.bottom});
    // The glyph is placed from the bottom of the row, where the text is, and not centred in it.
    // With a bottom of 100, a row height of 18 and a glyph 12 high, the top is (200 - 18 - 12) / 2
    // - 6 = 79.
    RECT glyph{rect.left + indent, (2 * rect.bottom - m_nRowHeight - 12) / 2 - m_szGlyph.cy / 2,
               rect.left + indent + m_szGlyph.cx + 4, rect.bottom};
    glyph.bottom = glyph.top + m_szGlyph.cy + 2;
    // DrawExpandGlyph moves glyph.left 2 pixels to the right, so the stored rectangle and the text
    // position below are taken from the moved value.
    const SIZE size = DrawExpandGlyph(dc, glyph, row->IsExpanded());
    row->SetGlyphRect(RECT{glyph.left, glyph.top, glyph.left + size.cx, glyph.top + size.cy});
    RECT text{glyph.left + size.cx + 5, rect.bottom - m_nRowHeight - 6, rect.right, rect.bottom};
    dc->DrawText(metrics->strText, metrics->strText.GetLength(), &text,
                 win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX | win::DT_END_ELLIPSIS);
    win::SelectObject(*dc, oldFont);
}

void CSTKReportPaintManager::FillTreeIndent(CDC* dc, const RECT& rect) { dc->FillSolidRect(&rect, m_clrIndentControl); }

void CSTKReportPaintManager::FillSortColumnShade(CDC* dc, const RECT& rect) {
    if (m_bShadeSortColumn)
        dc->FillSolidRect(&rect, m_clrItemShade);
}

void CSTKReportPaintManager::FillHeaderBackground(CDC* dc, const RECT& rect) {
    dc->FillSolidRect(&rect, m_clrHeaderControl);
}

// Lays fine lines over the background: one in the control or group box colour at the top, a dark
// one below it, then two that fade into the fill, and a dark one at the bottom. An empty rectangle
// is skipped.
void CSTKReportPaintManager::FillFooterBackground(CDC* dc, const RECT& rect) {
    const int l = rect.left, t = rect.top, w = rect.right - rect.left, b = rect.bottom;
    if (w <= 0 || b <= t)
        return;
    if (m_nColumnStyle == stkColumnOffice2003 || m_nColumnStyle == stkColumnResource) {
        const COLORREF dark = m_grcGradientColumn.clrDark, line = m_clrGradientColumnShadow;
        // The gradient runs from dark to light, the other way round from a header cell.
        CSTKDrawHelpers::Instance().GradientFill(dc, &rect, dark, m_grcGradientColumn.clrLight, FALSE);
        drawLine(dc, l, t, w, 1, m_nColumnStyle == stkColumnResource ? m_clrGroupBoxBack : m_clrControlBack);
        drawLine(dc, l, t + 1, w, 1, line);
        // These two lie 25 and 10 percent of the way from the fill to the line colour, so the
        // shadow fades downwards.
        drawLine(dc, l, t + 2, w, 1, BlendColors(dark, line, 0.25));
        drawLine(dc, l, t + 3, w, 1, BlendColors(dark, line, 0.1));
        drawLine(dc, l, b - 1, w, 1, line);
        return;
    }
    const COLORREF face = m_clrHeaderControl, shadow = m_clrControlDark;
    dc->FillSolidRect(&rect, face);
    drawLine(dc, l, t, w, 1, m_clrControlBack);
    drawLine(dc, l, t + 1, w, 1, shadow);
    drawLine(dc, l, t + 2, w, 1, BlendColors(face, shadow, 0.6));
    drawLine(dc, l, t + 3, w, 1, BlendColors(face, shadow, 0.25));
    drawLine(dc, l, b - 1, w, 1, shadow);
}

// Draws the divider, then the text if there is any. The caption font, and the same alignment bits
// as in a header, are used.
void CSTKReportPaintManager::DrawFooterCell(CDC* dc, CSTKReportColumn* column, const RECT& rect) {
    if (!column)
        return;
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    if (column->GetDrawFooterDivider()) {
        const bool gradient = m_nColumnStyle == stkColumnOffice2003 || m_nColumnStyle == stkColumnResource;
        // The light line lies at r, one pixel outside the rectangle, and the dark one at r - 1. In
        // a cell 22 high both are 13 long, the light one starting a pixel lower.
        drawLine(dc, r, t + 6, 1, b - t - 9, m_clrControlLightLight);
        drawLine(dc, r - 1, t + 5, 1, b - t - 9, gradient ? m_clrGradientColumnSeparator : m_clrControlDark);
    }
    const win::CString& text = column->GetFooterText();
    if (text.IsEmpty())
        return;
    RECT box{l + 3, t + 2, r - 3, b - 2};
    if (box.right <= box.left)
        return;
    dc->SetBkMode(win::TRANSPARENT);
    dc->SetTextColor(m_clrCaptionText);
    win::HGDIOBJ old = win::SelectObject(*dc, m_fntCaption.GetSafeHandle());
    // A right or centred footer moves its text as a caption does.
    const int align = column->GetFooterAlignment();
    // The text is aligned by moving the left edge of the box. With a room of 94 and a text of 40,
    // 46 are needed: right alignment starts 46 before the right edge, centring moves the edge by
    // 24. A text that doesn't fit starts at the left and ends in an ellipsis.
    const int needed = GetTextWidth(dc, text) + 6;
    const int room = box.right - box.left;
    if ((align & 2) && needed < room)
        box.left = box.right - needed;
    else if ((align & 1) && needed < room)
        box.left += (room - needed) / 2;
    const bool wrap = !m_bFixedRowHeight && (align & win::DT_WORDBREAK);
    if (wrap) {
        // DT_VCENTER works for single lines only, so wrapped text is measured first and moved down
        // by half the free height: a box 40 high with 26 of text moves by 7. Text taller than the
        // box starts at its top.
        RECT calc = box;
        dc->DrawText(text, text.GetLength(), &calc, win::DT_CALCRECT | win::DT_WORDBREAK | win::DT_NOPREFIX);
        const int free = (box.bottom - box.top) - (calc.bottom - calc.top);
        if (free > 1)
            box.top += free / 2;
        dc->DrawText(text, text.GetLength(), &box, win::DT_WORDBREAK | win::DT_NOPREFIX | win::DT_END_ELLIPSIS);
    } else {
        dc->DrawText(text, text.GetLength(), &box,
                     win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX | win::DT_END_ELLIPSIS);
    }
    win::SelectObject(*dc, old);
}

// Draws the cell in its unpressed state and leaves `hot` to its default.
void CSTKReportPaintManager::DrawColumn(CDC* dc, CSTKReportColumn* column, const RECT& rect) {
    DrawColumn(dc, column, rect, FALSE);
}

// Draws the cell's edges or gradient for the style, then the caption, the sort arrow and the
// pressed look. Only the gradient styles fill the cell; the others draw lines, so the background
// has to be there already. A null column gives an empty header cell.
void CSTKReportPaintManager::DrawColumn(CDC* dc, CSTKReportColumn* column, const RECT& rect, BOOL pressed, BOOL hot) {
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const COLORREF face = m_clrHeaderControl, shadow = m_clrControlDark;
    // The lower limit for the caption; the shaded style below raises it, as it draws three lines
    // at the bottom.
    int textBottom = b - 1;
    switch (m_nColumnStyle) {
    case stkColumnFlat: {
        drawLine(dc, l, t, r - l, 1, m_clrControlLightLight);
        drawLine(dc, l, t, 1, b - t, m_clrControlLightLight);
        // Drawn after the light lines, so the shadow colour takes the two corners where they meet.
        drawLine(dc, l, b - 1, r - l, 1, shadow);
        drawLine(dc, r - 1, t, 1, b - t, shadow);
        break;
    }
    case stkColumnOffice2003:
    case stkColumnResource: {
        const RECT cell{l, t, r, b};
        // Pressed wins over hot when both are set.
        const CSTKPaintManagerColorGradient& fill = pressed ? m_grcGradientColumnPushed
                                                    : hot   ? m_grcGradientColumnHot
                                                            : m_grcGradientColumn;
        CSTKDrawHelpers::Instance().GradientFill(dc, &cell, fill.clrLight, fill.clrDark, FALSE);
        drawLine(dc, l, b - 1, r - l, 1, m_clrGradientColumnShadow);
        // The separator stops short of the cell's top and bottom: in a cell 22 high it starts at t
        // + 2 and is 16 long.
        drawLine(dc, r - 1, t + 2, 1, b - t - 6, m_clrGradientColumnSeparator);
        if (m_nColumnStyle == stkColumnOffice2003)
            drawLine(dc, l, t + 3, 1, b - t - 6, m_clrControlLightLight);
        break;
    }
    case stkColumnExplorer:
        drawLine(dc, l, t, r - l, 1, m_clrControlLightLight);
        drawLine(dc, l, t, 1, b - t, m_clrControlLightLight);
        drawLine(dc, l, b - 1, r - l, 1, m_clrBtnText);
        drawLine(dc, r - 1, t, 1, b - t, m_clrBtnText);
        // A second, softer shadow just inside the outer one gives the edge its depth.
        drawLine(dc, l + 1, b - 2, r - l - 2, 1, shadow);
        drawLine(dc, r - 2, t + 1, 1, b - t - 2, shadow);
        break;
    default:
        // Shaded (and any style number this painter does not know).
        drawLine(dc, r - 1, t + 2, 1, b - t - 6, shadow);
        // The three lines grow stronger downwards, 25, 40 and 60 percent of the way from the face
        // to the shadow colour.
        drawLine(dc, l, b - 3, r - l, 1, BlendColors(face, shadow, 0.25));
        drawLine(dc, l, b - 2, r - l, 1, BlendColors(face, shadow, 0.4));
        drawLine(dc, l, b - 1, r - l, 1, BlendColors(face, shadow, 0.6));
        drawLine(dc, l, t + 2, 1, b - t - 6, m_clrControlLightLight);
        textBottom = b - 4;
        break;
    }
    if (!column)
        return;
    RECT text{l + 3, t, r - 3, textBottom};
    // Only a column of fixed size moves its caption by the indent.
    if (!column->IsAutoSize())
        text.left += column->GetIndent();
    dc->SetTextColor(m_clrCaptionText);
    dc->SetBkMode(win::TRANSPARENT);
    win::HGDIOBJ old = win::SelectObject(*dc, m_fntCaption.GetSafeHandle());
    const int align = column->GetHeaderAlignment();
    const unsigned h = (align & 2) ? win::DT_RIGHT : (align & 1) ? win::DT_CENTER : win::DT_LEFT;
    dc->DrawText(column->GetCaption(), column->GetCaption().GetLength(), &text,
                 h | win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX | win::DT_END_ELLIPSIS);
    if (column->ShowsSortArrow()) {
        // The caption may be cut off by an ellipsis, so its width counts only up to the box. A
        // caption that fills the box puts the arrow's x at r - 1, where DrawSortArrow finds no
        // room and draws nothing.
        const int captionWidth =
            std::min(MeasureCaption(dc, column->GetCaption()), static_cast<int>(text.right - text.left));
        DrawSortArrow(dc, text.left + captionWidth + 2, t, textBottom, r, column->IsSortedDecreasing());
    }
    win::SelectObject(*dc, old);
    // The gradient styles have shown the press by their pushed fill, so only these two styles are
    // inverted. It has to be the last step to take in the caption and arrow too.
    if (pressed && (m_nColumnStyle == stkColumnShaded || m_nColumnStyle == stkColumnFlat) && m_bInvertColumnOnClick)
        win::InvertRect(*dc, &rect);
}

// Draws the arrow beside the caption, pointing down for a decreasing sort, and tells whether it
// did. It needs 16 pixels: with x = 85 and a right edge of 100 there are 15, and it returns FALSE.
BOOL CSTKReportPaintManager::DrawSortArrow(CDC* dc, int x, int top, int bottom, int right, BOOL decreasing) {
    if (right - x < 16)
        return FALSE;
    const int m = (top + bottom) / 2;
    if (m_nColumnStyle == stkColumnExplorer || m_nColumnStyle == stkColumnResource) {
        // Offsets are from x and the middle line m, and y grows downwards, so the point at m + 2
        // is the tip of the down arrow.
        const win::POINT down[3] = {{x + 6, m - 2}, {x + 10, m + 2}, {x + 14, m - 2}};
        const win::POINT up[3] = {{x + 6, m + 2}, {x + 10, m - 2}, {x + 14, m + 2}};
        win::CBrush brush;
        brush.CreateSolidBrush(m_clrGradientColumnSeparator);
        win::CPen pen;
        pen.CreatePen(win::PS_SOLID, 1, m_clrGradientColumnSeparator);
        win::HGDIOBJ oldBrush = win::SelectObject(*dc, brush.GetSafeHandle());
        win::HGDIOBJ oldPen = win::SelectObject(*dc, pen.GetSafeHandle());
        win::Polygon(*dc, decreasing ? down : up, 3);
        // Pen and brush leave the DC before their objects are destroyed at the return, as GDI
        // doesn't properly delete an object that is still selected.
        win::SelectObject(*dc, oldPen);
        win::SelectObject(*dc, oldBrush);
        return TRUE;
    }
    // One stroke: its start, measured from x and the middle line, and its run. {6, -2, 8, 0} goes
    // from x + 6 to x + 14, two pixels above the middle; LineTo leaves out the end pixel.
    struct Segment {
        int x, y, dx, dy;
        bool highlight;
    };
    static const Segment kDown[] = {
        {10, 3, 3, -6, true}, {10, 4, 3, -6, true}, {6, -2, 3, 6, false}, {9, 4, -4, -7, false}, {6, -2, 8, 0, false}};
    static const Segment kUp[] = {
        {10, -3, 3, 6, true}, {10, -2, 3, 6, true}, {7, 3, 6, 0, true}, {9, -3, -3, 6, false}, {8, -2, -3, 6, false}};
    win::CPen light, dark;
    light.CreatePen(win::PS_SOLID, 1, m_clrControlLightLight);
    dark.CreatePen(win::PS_SOLID, 1, m_clrControlDark);
    win::HGDIOBJ oldPen = win::SelectObject(*dc, light.GetSafeHandle());
    // Strokes are drawn in table order, so where a light and a dark one cross, the later one
    // shows.
    for (const Segment& s : decreasing ? kDown : kUp) {
        win::SelectObject(*dc, (s.highlight ? light : dark).GetSafeHandle());
        dc->MoveTo(x + s.x, m + s.y);
        dc->LineTo(x + s.x + s.dx, m + s.y + s.dy);
    }
    win::SelectObject(*dc, oldPen);
    return TRUE;
}

// Draws the prompt of the empty group box and returns the width it took. A short or missing text
// still gets 47 + 8 = 55 pixels.
int CSTKReportPaintManager::DrawGroupBoxPrompt(CDC* dc, const RECT& rect) {
    win::HGDIOBJ old = win::SelectObject(*dc, m_fntCaption.GetSafeHandle());
    const int width = std::max(MeasureCaption(dc, m_strDragHere), 47) + 8;
    RECT box{rect.left, rect.top, rect.left + width, rect.bottom};
    // The resource style gets no fill here, so its prompt stands on whatever background is already
    // painted.
    if (m_nColumnStyle != stkColumnResource)
        FillHeaderBackground(dc, box);
    dc->SetTextColor(m_clrGroupBoxText);
    dc->SetBkMode(win::TRANSPARENT);
    dc->DrawText(m_strDragHere, m_strDragHere.GetLength(), &box,
                 win::DT_CENTER | win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX | win::DT_END_ELLIPSIS);
    win::SelectObject(*dc, old);
    return width;
}

// Without a control or DC nothing can be measured, and the height from the caption font is
// returned. Otherwise it is the tallest footer text plus 8, at least 22: a text 13 high gives 22,
// one 20 high gives 28.
int CSTKReportPaintManager::GetFooterHeight(CSTKReportControl* control, CDC* dc) {
    if (!control || !dc)
        return m_nFooterHeight;
    int height = 22;
    CSTKReportColumns* columns = control->GetColumns();
    for (int n = 0; n < columns->GetVisibleColumnsCount(); ++n) {
        const win::CString& text = columns->GetVisibleAt(n)->GetFooterText();
        if (text.IsEmpty())
            continue;
        RECT r{3, 0, std::max(columns->GetVisibleAt(n)->GetWidth() - 3, 4), 0};
        win::HGDIOBJ old = win::SelectObject(*dc, m_fntCaption.GetSafeHandle());
        // DT_CALCRECT draws nothing; it only sets the rectangle to the size of the text.
        dc->DrawText(text, text.GetLength(), &r, win::DT_CALCRECT | win::DT_NOPREFIX | win::DT_SINGLELINE);
        win::SelectObject(*dc, old);
        height = std::max(height, static_cast<int>(r.bottom - r.top) + 8);
    }
    return height;
}

// With visual styles the combo button is the combo box's drop-down button
// and any other a push button with three dots in the style's text colour;
// normal, hot, or pressed while hot (states 1 to 3 of both parts).
win::BOOL CSTKReportPaintManager::drawThemedInplaceButton(CDC* dc, CSTKReportInplaceButton* button, const RECT& r,
                                                          bool pressed, bool hot) {
    // Pressed counts only while the pointer is over the button, so a button held down with the
    // pointer moved away looks normal.
    const int state = hot && pressed ? 3 : hot ? 2 : 1;
    const bool combo = button->GetID() == kSTKInplaceButtonCombo;
    CSTKWinThemeWrapper& theme = combo ? m_themeCombo : m_themeButton;
    constexpr int kComboDropDown = 1, kPushButton = 1, kTextColor = 3803;
    // FALSE, without a theme or when the theme can't draw the part, makes DrawInplaceButton paint
    // the classic look.
    if (!theme.IsAppThemed() ||
        theme.DrawThemeBackground(dc->GetSafeHdc(), combo ? kComboDropDown : kPushButton, state, &r, nullptr) != 0)
        return FALSE;
    if (!combo) {
        // The system's text colour is put in first, as the colour to use if the theme has none for
        // this part.
        COLORREF ink = win::GetSysColor(win::COLOR_BTNTEXT);
        theme.GetThemeColor(kPushButton, state, kTextColor, &ink);
        for (int dx : {3, 7, 11})
            drawLine(dc, r.left + dx, r.bottom - 5, 2, 2, ink);
    }
    return TRUE;
}

// Tries the themed look first and otherwise paints a classic button. A button without a window is
// skipped, since its size comes from the client area.
void CSTKReportPaintManager::DrawInplaceButton(CDC* dc, CSTKReportInplaceButton* button) {
    if (!dc || !button || !button->GetSafeHwnd())
        return;
    RECT r{};
    button->GetClientRect(&r);
    const bool pressed = button->IsPressed() != FALSE, hot = button->IsHot() != FALSE;
    if (drawThemedInplaceButton(dc, button, r, pressed, hot))
        return;
    dc->FillSolidRect(&r, win::GetSysColor(win::COLOR_BTNFACE));
    // A 3D frame: top-left in one colour, bottom-right in the other.
    auto frame = [&](const RECT& f, COLORREF topLeft, COLORREF bottomRight) {
        // The top and left lines stop one pixel short, which leaves the top-right and bottom-left
        // corners to the other colour.
        drawLine(dc, f.left, f.top, f.right - f.left - 1, 1, topLeft);
        drawLine(dc, f.left, f.top, 1, f.bottom - f.top - 1, topLeft);
        drawLine(dc, f.left, f.bottom - 1, f.right - f.left, 1, bottomRight);
        drawLine(dc, f.right - 1, f.top, 1, f.bottom - f.top, bottomRight);
    };
    // Under the pointer the button gets a raised double frame, when pressed there a single sunken
    // one, and otherwise it stays flat.
    if (hot && !pressed) {
        frame(r, win::GetSysColor(win::COLOR_BTNFACE), win::GetSysColor(win::COLOR_3DDKSHADOW));
        frame(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, win::GetSysColor(win::COLOR_WINDOW),
              win::GetSysColor(win::COLOR_BTNSHADOW));
    } else if (hot && pressed) {
        frame(r, win::GetSysColor(win::COLOR_3DDKSHADOW), win::GetSysColor(win::COLOR_WINDOW));
    }
    const COLORREF ink = win::GetSysColor(win::COLOR_BTNTEXT);
    if (button->GetID() == kSTKInplaceButtonCombo) {
        // The triangle is placed round the centre: in a button of 16 by 16 its points are (5, 7),
        // (11, 7) and (8, 10).
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        CSTKDrawHelpers::Triangle(dc, win::POINT{cx - 3, cy - 1}, win::POINT{cx + 3, cy - 1}, win::POINT{cx, cy + 2},
                                  ink);
    } else {
        for (int dx : {3, 7, 11})
            drawLine(dc, r.left + dx, r.bottom - 5, 2, 2, ink);
    }
}

// DrawFocusRect combines the frame with the pixels by XOR and depends on the DC's colours, so both
// are set to known values first. Drawing the same frame twice removes it again.
void CSTKReportPaintManager::DrawRowFocusFrame(CDC* dc, const RECT& rect) {
    const COLORREF oldBack = dc->SetBkColor(m_clrControlBack);
    const COLORREF oldText = dc->SetTextColor(m_clrWindowText);
    win::DrawFocusRect(*dc, &rect);
    dc->SetBkColor(oldBack);
    dc->SetTextColor(oldText);
}

// Draws one image of the glyph list and returns its size plus 1 each way, 13 by 13 for a 12 by 12
// image. A null DC measures without drawing; an unknown glyph or a missing list gives 0 by 0.
SIZE CSTKReportPaintManager::DrawGlyph(CDC* dc, RECT rect, int glyph) {
    int cx = 0, cy = 0;
    if (!m_hGlyphs || glyph < 0 || glyph >= win::ImageList_GetImageCount(m_hGlyphs) ||
        !win::ImageList_GetIconSize(m_hGlyphs, &cx, &cy))
        return SIZE{0, 0};
    if (dc) {
        int y = rect.top;
        // Centred when the glyph fits, otherwise at the top: a rectangle 20 high moves a glyph of
        // 12 down by 4.
        if (rect.bottom - rect.top >= cy)
            y = rect.top + (rect.bottom - rect.top - cy) / 2;
        win::ImageList_Draw(m_hGlyphs, glyph, *dc, rect.left + 1, y, win::ILD_TRANSPARENT);
    }
    return SIZE{cx + 1, cy + 1};
}

// Moves rect.left by 2 and sets rect.right to the glyph's end, so the caller's rectangle is
// changed. The returned size includes that gap: an image of 12 becomes 13 in DrawGlyph and 15
// here. Without a glyph the result is 2 by 2.
SIZE CSTKReportPaintManager::DrawExpandGlyph(CDC* dc, RECT& rect, BOOL expanded) {
    rect.left += 2;
    const SIZE size = DrawGlyph(dc, rect, expanded ? stkGlyphExpanded : stkGlyphCollapsed);
    if (size.cx > 0)
        rect.right = rect.left + size.cx;
    return SIZE{size.cx + 2, size.cy + 2};
}

// Style 2 draws with a pattern and always in the dark control colour; `color` is used by the other
// styles only.
void CSTKReportPaintManager::DrawTreeLine(CDC* dc, int x, int y, int width, int height, COLORREF color) {
    const RECT r{x, y, x + width, y + height};
    if (m_nTreeStructureStyle == 2)
        FillPattern(dc, m_brushTreeStructure, r, kRptVertical[1], m_clrControlDark);
    else
        dc->FillSolidRect(&r, color);
}

// Draws the lines that join a row to its parent and siblings: its own branch first, then one
// vertical line for each ancestor that has more rows to come. Group rows get none, and they end
// the walk up the tree.
void CSTKReportPaintManager::DrawTreeConnectors(STK_REPORTRECORDITEM_DRAWARGS* args,
                                                STK_REPORTRECORDITEM_METRICS* metrics, const RECT& cell, SIZE glyph) {
    CSTKReportRow* row = args->pRow;
    if (m_nTreeStructureStyle == 0 || !row || row->IsGroupRow())
        return;
    // A row directly under a group row counts as a root, just like one without a parent.
    auto isRootish = [](CSTKReportRow* r) { return !r->GetParentRow() || r->GetParentRow()->IsGroupRow(); };
    if (!m_bTreeStructureRootLines && isRootish(row))
        return;
    RECT rect = cell;
    const int height = rect.bottom - rect.top;
    // The height at which the branch leaves the vertical line. It follows the item's vertical
    // alignment, so that it meets the glyph at the middle, top or bottom of the cell.
    int f = height / 2;
    if (args->nTextAlign & 0x01000000)
        f = glyph.cy / 2;
    else if (args->nTextAlign & 0x04000000)
        f = height - glyph.cy / 2 - 2;
    // Moves the line under the middle of the row's glyph: a glyph width of 13 gives 7 + 2 = 9.
    if (m_bTreeStructureRootLines)
        STKRptOffset(rect, (glyph.cx + 1) / 2 + 2, 0);
    const COLORREF color = metrics->clrForeground;
    const bool next = row->GetNextSiblingRow() != nullptr;
    // Starts one pixel above the cell to join the row before. With a next sibling it runs through
    // to the cell's end; for the last one it stops at the branch and forms a corner.
    DrawTreeLine(args->pDC, rect.left, rect.top - 1, 1, next ? height + 1 : f + 1, color);
    DrawTreeLine(args->pDC, rect.left, rect.top + f, glyph.cx / 2 + 1, 1, color);
    // One indent to the left for each level. An ancestor without a next sibling has nothing below
    // to join, so its column stays empty, but the offset still has to be applied.
    for (CSTKReportRow* up = row->GetParentRow(); up && !up->IsGroupRow(); up = up->GetParentRow()) {
        // Without root lines the walk stops at the top level, as those rows have no line of their
        // own.
        if (!m_bTreeStructureRootLines && isRootish(up))
            break;
        STKRptOffset(rect, -m_nTreeIndent, 0);
        if (up->GetNextSiblingRow())
            DrawTreeLine(args->pDC, rect.left, rect.top - 1, 1, height + 1, color);
    }
}

// Draws the item's icon and takes its place out of `rect`, which the caller then uses for the
// text. Returns the width used, the icon's plus 1, or 0 with `rect` unchanged when the control,
// list or image is missing.
int CSTKReportPaintManager::DrawItemIcon(STK_REPORTRECORDITEM_DRAWARGS* args, RECT& rect, int icon) {
    CSTKReportControl* control = args->pControl;
    win::HIMAGELIST list = control ? control->GetImageList() : nullptr;
    int cx = 0, cy = 0;
    if (!list || icon < 0 || icon >= win::ImageList_GetImageCount(list) || !win::ImageList_GetIconSize(list, &cx, &cy))
        return 0;
    const int align = args->nTextAlign;
    int x = rect.left + 1;
    // With an icon 16 wide in a cell from 10 to 100, right alignment draws at 83 and ends the text
    // there, and left alignment draws at 11 and starts the text at 27. A centred icon leaves the
    // rectangle as it is.
    if (align & 0x00400000) {
        x = rect.right - cx - 1;
        rect.right = x;
    } else if (align & 0x00200000) {
        x = (rect.left + rect.right - cx) / 2;
    } else {
        rect.left += cx + 1;
    }
    int y = rect.top + (rect.bottom - rect.top - cy) / 2;
    if (align & 0x01000000)
        y = rect.top;
    else if (align & 0x04000000)
        y = rect.bottom - cy;
    // A left or right icon has already taken cx + 1 from the rectangle, so that is added back to
    // compare with the full cell. An icon that is too large isn't drawn, yet its width is still
    // returned.
    if (args->pDC && cx < rect.right - rect.left + cx + 1 && cy <= rect.bottom - rect.top)
        win::ImageList_Draw(list, icon, *args->pDC, x, y, win::ILD_TRANSPARENT);
    return cx + 1;
}

// Reduces the style bits to one: bit 4 is ignored, then 8 wins over 2 and 2 over 1. A style of 7
// gives 2, 11 gives 8, and 4 alone gives 0.
int CSTKReportPaintManager::GetHeaderDividerStyle() const {
    const int s = m_nHeaderRecordsDividerStyle & ~4;
    return s & 8 ? 8 : s & 2 ? 2 : s & 1 ? 1 : 0;
}

int CSTKReportPaintManager::GetFooterDividerStyle() const {
    const int s = m_nFooterRecordsDividerStyle & ~4;
    return s & 8 ? 8 : s & 2 ? 2 : s & 1 ? 1 : 0;
}

// Counts the lines the text takes when wrapped to the rectangle's width, up to the maximum. The
// height is measured with the font selected in the DC, so the caller has to select the preview
// font first.
int CSTKReportPaintManager::CountPreviewLines(CDC* dc, const RECT& rect, const win::CString& text) {
    const int width = rect.right - rect.left;
    if (width <= 0)
        return 0;
    const int single = GetTextWidth(dc, text);
    // A shortcut that spares the layout of long texts: at a width of 100 and a maximum of 3, a
    // text 450 wide needs more than 4 lines and gives 3 at once.
    if (single / width > m_nMaxPreviewLines)
        return m_nMaxPreviewLines;
    RECT calc{0, 0, width, 0};
    dc->DrawText(text, text.GetLength(), &calc, win::DT_CALCRECT | win::DT_WORDBREAK | win::DT_NOPREFIX);
    SIZE blank{};
    win::GetTextExtentPoint32(*dc, " ", 1, &blank);
    // Guards the division below when the blank couldn't be measured.
    if (blank.cy <= 0)
        return 0;
    return std::min(m_nMaxPreviewLines, static_cast<int>((calc.bottom - calc.top) / blank.cy));
}

// Returns the width in the font selected in the DC. Short texts are measured at each call; from
// 4096 characters on, where measuring costs more, the width is kept in a map.
int CSTKReportPaintManager::MeasureCaption(CDC* dc, const win::CString& text) {
    constexpr int kMeasureOnce = 4096;
    const int length = text.GetLength();
    SIZE size{};
    if (length < kMeasureOnce) {
        win::GetTextExtentPoint32(*dc, text, length, &size);
        return size.cx;
    }
    void* font = win::GetCurrentObject(*dc, win::OBJ_FONT);
    // The key holds a hash in place of the text, so the map doesn't keep copies of long strings.
    // The font is part of it because the same text has another width in another font.
    const MeasureKey key{font, std::hash<std::string_view>()(std::string_view(text.GetString(), length)), length};
    auto found = m_measured.find(key);
    if (found != m_measured.end())
        return found->second;
    win::GetTextExtentPoint32(*dc, text, length, &size);
    // The map is emptied as a whole once it holds more than 1024 widths, which bounds its size
    // without tracking which entries are in use.
    if (m_measured.size() > 1024)
        m_measured.clear();
    m_measured.emplace(key, size.cx);
    return size.cx;
}

}  // namespace VNT
