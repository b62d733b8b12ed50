/*
 * Paints a property grid: the background with its help and verb panes, each row with caption,
 * value, expand box and in-place buttons, and the entries of the drop-down list. Colours, fonts
 * and draw formats come first from an item's own metrics and otherwise from the shared m_pMetrics,
 * which the manager owns. RefreshMetrics fills the colours and opens the visual-style handles, so
 * it has to run before painting and again when system colours or themes change. The theme classes
 * call the base RefreshMetrics and then replace some colours; several also call the base DrawItem
 * and add lines on top, or swap single drawing steps. m_nStyle chooses between visual styles and
 * the hand-painted looks.
 */
#include "toolkit/propertygrid/paint/PropertyGridPaintManager.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/propertygrid/grid/PropertyGrid.h"
#include "toolkit/propertygrid/inplace/PropertyGridInplace.h"
#include "toolkit/propertygrid/item/PropertyGridItem.h"
#include "toolkit/propertygrid/view/PropertyGridView.h"

#include <algorithm>

namespace VNT {

using win::BOOL;
using win::COLORREF;
using win::FALSE;
using win::TRUE;

namespace {
// The text format for captions and values of items that have no metrics of their own.
constexpr win::UINT kPaintDefaultFormat = 36;
// Visual-style parts and states.
constexpr int kPaintTreeGlyph = 2;
constexpr int kPaintGlyphClosed = 1;
constexpr int kPaintGlyphOpened = 2;
constexpr int kPaintComboDrop = 1;
constexpr int kPaintPushButton = 1;

// Starts from the system's icon title font, so face and size follow the user's settings, and
// overrides weight, slant and underline. The caller owns the font and must delete it; the
// manager's destructor does so for its two.
win::HFONT paintIconTitleFont(int weight, BOOL underline) {
    win::LOGFONT lf{};
    win::SystemParametersInfo(win::SPI_GETICONTITLELOGFONT, sizeof(win::LOGFONT), &lf, 0);
    lf.lfWeight = weight;
    lf.lfItalic = 0;
    lf.lfUnderline = underline ? 1 : 0;
    return win::CreateFontIndirect(&lf);
}

COLORREF paintToolkitColor(int index) { return CSTKColorManager::Instance().GetColor(static_cast<COLORREF>(index)); }

// A one-pixel frame made of four filled strips. The top and left strips stop one pixel short, so
// the top-right and bottom-left corners take the bottomRight colour, which gives bevels their
// look. Passing the same colour twice gives a plain frame.
void paintFrame(win::HDC dc, const win::RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    auto line = [dc](int x0, int y0, int x1, int y1, COLORREF c) {
        win::HBRUSH brush = win::CreateSolidBrush(c);
        win::RECT rr{x0, y0, x1, y1};
        win::FillRect(dc, &rr, brush);
        win::DeleteObject(brush);
    };
    line(r.left, r.top, r.right - 1, r.top + 1, topLeft);
    line(r.left, r.top, r.left + 1, r.bottom - 1, topLeft);
    line(r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
    line(r.right - 1, r.top, r.right, r.bottom, bottomRight);
}

// Measures with the font selected in the device context at the time, so the right font has to be
// selected first.
win::SIZE paintTextSize(win::HDC dc, const char* text, int length) {
    win::SIZE size{};
    win::GetTextExtentPoint32(dc, text, length, &size);
    return size;
}
}  // namespace

CSTKPropertyGridPaintManager::CSTKPropertyGridPaintManager(CSTKPropertyGrid* grid)
    : m_pGrid(grid), m_pMetrics(new CSTKPropertyGridItemMetrics(this)) {
    // Only the manager's own four colours are set here. The colours in the metrics and the theme
    // handles wait for RefreshMetrics.
    m_clrFace.SetStandardValue(win::GetSysColor(win::COLOR_BTNFACE));
    m_clrShadow.SetStandardValue(win::GetSysColor(win::COLOR_BTNSHADOW));
    m_clrHighlight.SetStandardValue(win::GetSysColor(win::COLOR_HIGHLIGHT));
    m_clrHighlightText.SetStandardValue(win::GetSysColor(win::COLOR_HIGHLIGHTTEXT));
    m_hVerbFont = paintIconTitleFont(400, TRUE);
    m_hNormalFont = paintIconTitleFont(400, FALSE);
}

CSTKPropertyGridPaintManager::~CSTKPropertyGridPaintManager() {
    // Null after DetachItemMetrics, when the reference belongs to someone else.
    if (m_pMetrics)
        m_pMetrics->InternalRelease();
    win::DeleteObject(m_hVerbFont);
    win::DeleteObject(m_hNormalFont);
    m_themeTree.CloseThemeData();
    m_themeButton.CloseThemeData();
    m_themeCombo.CloseThemeData();
}

// Gives the caller the manager's reference, so that the metrics can live on in another manager
// through SetItemMetrics. The drawing methods use m_pMetrics without a check, so this manager must
// not paint until it is given metrics again.
CSTKPropertyGridItemMetrics* CSTKPropertyGridPaintManager::DetachItemMetrics() {
    CSTKPropertyGridItemMetrics* metrics = m_pMetrics;
    m_pMetrics = nullptr;
    return metrics;
}

void CSTKPropertyGridPaintManager::SetItemMetrics(CSTKPropertyGridItemMetrics* metrics) {
    // Takes over the caller's reference without adding one. Passing the object already held must
    // not release it, as that would drop the very reference being kept.
    if (m_pMetrics && m_pMetrics != metrics)
        m_pMetrics->InternalRelease();
    m_pMetrics = metrics;
    if (m_pMetrics)
        m_pMetrics->m_pOwner = this;
}

// Tells only which look was asked for. A caller must also test that the theme is open, as the
// check box item does, since opening can fail.
BOOL CSTKPropertyGridPaintManager::UsesVisualStyles() const { return m_nStyle == STKGridStyleThemed; }

void CSTKPropertyGridPaintManager::RefreshMetrics() {
    // The toolkit's colour table is refreshed first because paintToolkitColor reads from it
    // further down.
    CSTKColorManager::Instance().RefreshColors();
    m_clrHighlight.SetStandardValue(win::GetSysColor(win::COLOR_HIGHLIGHT));
    m_clrHighlightText.SetStandardValue(win::GetSysColor(win::COLOR_HIGHLIGHTTEXT));
    m_clrFace.SetStandardValue(win::GetSysColor(win::COLOR_BTNFACE));
    m_clrShadow.SetStandardValue(win::GetSysColor(win::COLOR_BTNSHADOW));
    CSTKPropertyGridItemMetrics& m = *m_pMetrics;
    // Copies the face colour, so it has to come after m_clrFace is set. A theme that changes the
    // face later has to set the help background again.
    m.m_clrHelpBack.SetStandardValue(m_clrFace);
    m.m_clrHelpFore.SetStandardValue(win::GetSysColor(win::COLOR_BTNTEXT));
    m.m_clrLine.SetStandardValue(win::GetSysColor(win::COLOR_SCROLLBAR));
    m.m_clrFore.SetStandardValue(win::GetSysColor(win::COLOR_WINDOWTEXT));
    m.m_clrCategoryFore.SetStandardValue(win::GetSysColor(win::COLOR_GRAYTEXT));
    m.m_clrBack.SetStandardValue(win::GetSysColor(win::COLOR_WINDOW));
    m.m_clrReadOnlyFore.SetStandardValue(win::GetSysColor(win::COLOR_GRAYTEXT));
    m.m_clrVerbFace.SetStandardValue(paintToolkitColor(win::COLOR_ACTIVECAPTION));
    const win::HWND main = m_pGrid ? m_pGrid->GetSafeHwnd() : nullptr;
    m_themeTree.OpenThemeData(main, "TREEVIEW");
    m_themeButton.OpenThemeData(main, "BUTTON");
    m_themeCombo.OpenThemeData(main, "COMBOBOX");
}

// The item's own colour beats everything, then comes the category colour, then the read-only one.
// A read-only category is therefore drawn in the category colour.
COLORREF CSTKPropertyGridPaintManager::GetItemTextColor(CSTKPropertyGridItem* item, BOOL valuePart) {
    if (!item)
        return m_pMetrics->m_clrFore;
    // The lookup may return null when the item has no metrics for this part; the shared colours
    // below then apply.
    if (CSTKPropertyGridItemMetrics* metrics = item->GetMetrics(valuePart, FALSE))
        if (!metrics->m_clrFore.IsDefaultValue())
            return metrics->m_clrFore;
    if (item->IsCategory())
        return m_pMetrics->m_clrCategoryFore;
    if (item->GetReadOnly())
        return m_pMetrics->m_clrReadOnlyFore;
    return m_pMetrics->m_clrFore;
}

COLORREF CSTKPropertyGridPaintManager::GetItemBackColor(CSTKPropertyGridItem* item, BOOL valuePart) {
    if (item)
        if (CSTKPropertyGridItemMetrics* metrics = item->GetMetrics(valuePart, FALSE))
            if (!metrics->m_clrBack.IsDefaultValue())
                return metrics->m_clrBack;
    return m_pMetrics->m_clrBack;
}

// An item's own font wins; categories are bold, and so is a changed value if the grid highlights
// changes. The caption of a changed item stays in the normal font. The handle belongs to the
// metrics, so callers must not delete it.
win::HFONT CSTKPropertyGridPaintManager::GetItemFont(CSTKPropertyGridItem* item, BOOL valuePart) {
    if (item) {
        if (CSTKPropertyGridItemMetrics* metrics = item->GetMetrics(valuePart, FALSE))
            if (metrics->m_hFont)
                return metrics->m_hFont;
        if (item->IsCategory() ||
            (valuePart && m_pGrid && m_pGrid->IsHighlightChangedItems() && item->IsValueChanged()))
            return m_pMetrics->m_hBoldFont;
    }
    return m_pMetrics->m_hFont;
}

void CSTKPropertyGridPaintManager::fillRect(win::CDC& dc, const win::RECT& rect, COLORREF color) {
    win::HBRUSH brush = win::CreateSolidBrush(color);
    win::FillRect(dc.GetSafeHdc(), &rect, brush);
    win::DeleteObject(brush);
}

void CSTKPropertyGridPaintManager::drawLine(win::CDC& dc, int x0, int y0, int x1, int y1, COLORREF color) {
    // Axis-aligned lines as one-pixel fills, end excluded.
    win::RECT r{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    // A line has no thickness in one direction, so that side is widened to one pixel: (0, 16) to
    // (100, 16) fills the rectangle 0, 16, 100, 17. Swapped end points work too, because of the
    // min and max above.
    if (r.left == r.right)
        r.right += 1;
    if (r.top == r.bottom)
        r.bottom += 1;
    fillRect(dc, r, color);
}

// Works from the outside in: whole background, help pane at the bottom, verb pane above it. The
// rows are not painted here; they lie in the view.
void CSTKPropertyGridPaintManager::FillPropertyGrid(win::CDC* dc) {
    if (!m_pGrid)
        return;
    win::RECT r{};
    m_pGrid->GetClientRect(&r);
    BOOL parentBrush = FALSE;
    // When the grid is transparent or has the plain system face colour, the parent is asked for
    // its static-control brush, so the grid blends into a dialog with its own background. The
    // brush remains the parent's and is not deleted here.
    if (m_bTransparent || m_clrFace.GetColor() == win::GetSysColor(win::COLOR_BTNFACE)) {
        win::CWnd* parent = m_pGrid->GetParent();
        if (parent) {
            auto brush = reinterpret_cast<win::HBRUSH>(
                parent->SendMessage(win::WM_CTLCOLORSTATIC, reinterpret_cast<win::WPARAM>(dc->GetSafeHdc()),
                                    reinterpret_cast<win::LPARAM>(m_pGrid->GetSafeHwnd())));
            if (brush) {
                win::FillRect(dc->GetSafeHdc(), &r, brush);
                parentBrush = TRUE;
            }
        }
    }
    if (!parentBrush)
        fillRect(*dc, r, m_clrFace);
    // Text is drawn without its own background, so the brush or fill just painted shows between
    // the letters.
    win::SetBkMode(dc->GetSafeHdc(), win::TRANSPARENT);
    CSTKPropertyGridItemMetrics& m = *m_pMetrics;
    if (m_pGrid->IsHelpVisible()) {
        win::RECT help{r.left, r.bottom - m_pGrid->GetHelpHeight(), r.right, r.bottom};
        // With a transparent grid on the parent's brush the pane is left unfilled, so that the
        // parent's background shows through.
        if (!(parentBrush && m_bTransparent))
            fillRect(*dc, help, m.m_clrHelpBack);
        win::RECT frame = help;
        DrawPropertyGridBorder(dc, frame, FALSE);
        if (CSTKPropertyGridItem* item = m_pGrid->GetSelectedItem()) {
            win::SetTextColor(dc->GetSafeHdc(), m.m_clrHelpFore);
            win::HGDIOBJ old = win::SelectObject(dc->GetSafeHdc(), m.m_hBoldFont);
            win::RECT caption{help.left + 6, help.top + 3, help.right - 6, help.bottom - 3};
            const win::CString& text = item->GetCaption();
            win::DrawText(dc->GetSafeHdc(), text, text.GetLength(), &caption, win::DT_SINGLELINE | win::DT_NOPREFIX);
            // Measured while the bold caption font is still selected, since the description has to
            // start below a line of that height.
            const int captionHeight = paintTextSize(dc->GetSafeHdc(), "X", 1).cy;
            if (!item->GetDescription().IsEmpty()) {
                win::SelectObject(dc->GetSafeHdc(), m.m_hFont);
                win::RECT description{help.left + 6, help.top + captionHeight + 6, help.right - 6, help.bottom - 3};
                const win::CString& d = item->GetDescription();
                win::DrawText(dc->GetSafeHdc(), d, d.GetLength(), &description, win::DT_WORDBREAK | win::DT_NOPREFIX);
            }
            win::SelectObject(dc->GetSafeHdc(), old);
        }
        // The verb pane sits three pixels above the help pane: a client height of 300 and a help
        // height of 58 put its bottom at 239.
        r.bottom -= m_pGrid->GetHelpHeight() + 3;
    }
    if (m_pGrid->GetVerbs() && !m_pGrid->GetVerbs()->IsEmpty()) {
        win::RECT verbs{r.left, r.bottom - m_pGrid->GetVerbsHeight(), r.right, r.bottom};
        if (!(parentBrush && m_bTransparent))
            fillRect(*dc, verbs, m.m_clrHelpBack);
        win::RECT frame = verbs;
        DrawPropertyGridBorder(dc, frame, FALSE);
        DrawVerbs(dc, verbs, win::POINT{0, 0});
    }
}

// Lays out the verbs as comma-separated, wrapped text and either draws them or finds the one under
// a point. Both uses share one layout, so a click finds exactly what was drawn. The point (0, 0)
// means draw; any other point is a hit test. The result is the index of the verb hit, or -1 if
// there is none, and always -1 after drawing.
int CSTKPropertyGridPaintManager::DrawVerbs(win::CDC* dc, win::RECT pane, win::POINT point) {
    const BOOL hitTest = point.x != 0 || point.y != 0;
    CSTKPropertyGridVerbs* verbs = m_pGrid ? m_pGrid->GetVerbs() : nullptr;
    if (!verbs || !dc)
        return -1;
    const win::HDC hdc = dc->GetSafeHdc();
    win::RECT area{pane.left + 6, pane.top + 4, pane.right - 6, pane.bottom - 4};
    win::HGDIOBJ old = win::SelectObject(hdc, m_hVerbFont);
    // Line height comes from the verb font, which must be selected before this measurement.
    const int lineHeight = paintTextSize(hdc, "XXX", 3).cy;
    int x = area.left, y = area.top;
    const BOOL focused = win::GetFocus() == m_pGrid->GetSafeHwnd();
    // Stops at the bottom of the pane: verbs that no longer fit are neither drawn nor found by a
    // hit test.
    for (int i = 0; i < verbs->GetCount() && y < area.bottom; ++i) {
        CSTKPropertyGridVerb* verb = verbs->GetAt(i);
        std::string rest = verb->GetCaption().str();
        if (rest.empty())
            continue;
        BOOL first = TRUE;
        while (!rest.empty() && y < area.bottom) {
            win::SelectObject(hdc, m_hVerbFont);
            const win::SIZE whole = paintTextSize(hdc, rest.c_str(), static_cast<int>(rest.size()));
            std::string piece = rest;
            if (x + whole.cx >= area.right) {
                // Estimates from the average character width how many characters fit. With 20
                // characters 120 pixels wide and 60 pixels left, that is 20 * 60 / 120 = 10.
                int fit = whole.cx > 0 ? static_cast<int>(rest.size() * (area.right - x) / whole.cx) : 0;
                fit = std::max(0, std::min(fit, static_cast<int>(rest.size())));
                int cut = -1;
                // Looks back from the estimate for a space, comma or hyphen and cuts just after
                // it, so the break character stays on the upper line.
                for (int k = fit - 1; k >= 0; --k)
                    if (rest[static_cast<std::size_t>(k)] == ' ' || rest[static_cast<std::size_t>(k)] == ',' ||
                        rest[static_cast<std::size_t>(k)] == '-') {
                        cut = k + 1;
                        break;
                    }
                if (cut < 0) {
                    // Without a place to break, the text first moves to a fresh line and is
                    // measured again. This happens once at most, because x then equals area.left;
                    // a word too long even for a full line is cut at the estimate.
                    if (x != area.left) {
                        x = area.left;
                        y += lineHeight;
                        continue;
                    }
                    cut = fit;
                }
                // Not one character fits on an empty line, so rest would never get shorter and the
                // loop would not end.
                if (cut <= 0) {
                    win::SelectObject(hdc, old);
                    return -1;
                }
                piece = rest.substr(0, static_cast<std::size_t>(cut));
            }
            // The piece is measured anew, because the cut rested on an average width and x must
            // advance by the true one.
            const win::SIZE size = paintTextSize(hdc, piece.c_str(), static_cast<int>(piece.size()));
            win::RECT part{x, y, std::min(x + static_cast<int>(size.cx), static_cast<int>(area.right)),
                           std::min(y + static_cast<int>(size.cy), static_cast<int>(area.bottom))};
            if (hitTest) {
                if (point.x >= part.left && point.x < part.right && point.y >= part.top && point.y < part.bottom) {
                    win::SelectObject(hdc, old);
                    return i;
                }
            } else {
                win::SetTextColor(hdc, m_pMetrics->m_clrVerbFace);
                win::DrawText(hdc, piece.c_str(), static_cast<int>(piece.size()), &part,
                              win::DT_SINGLELINE | win::DT_NOPREFIX);
                // Only the first piece of a wrapped verb is remembered in m_rcPart, and only when
                // drawing, while the focus rectangle below goes around each piece.
                if (first)
                    verb->m_rcPart = part;
                if (focused && m_pGrid->GetFocusedVerb() == i)
                    win::DrawFocusRect(hdc, &part);
            }
            first = FALSE;
            rest = rest.substr(piece.size());
            x += size.cx;
            if (!rest.empty()) {
                x = area.left;
                y += lineHeight;
            }
        }
        // The comma takes a fixed 8 pixels in both modes. If a hit test skipped this step, later
        // verbs would be looked for too far to the left.
        if (i + 1 < verbs->GetCount()) {
            win::SelectObject(hdc, m_hNormalFont);
            if (!hitTest) {
                win::SetTextColor(hdc, m_pMetrics->m_clrHelpFore);
                win::RECT comma{x, y, x + 8, y + lineHeight};
                win::DrawText(hdc, ",", 1, &comma, win::DT_SINGLELINE | win::DT_NOPREFIX);
            }
            x += 8;
        }
    }
    win::SelectObject(hdc, old);
    return -1;
}

// Clears the view's client area, including the part below the last row that no DrawItem call
// covers.
void CSTKPropertyGridPaintManager::FillPropertyGridView(win::CDC* dc) {
    if (!m_pGrid || !m_pGrid->GetGridView().GetSafeHwnd())
        return;
    win::RECT r{};
    m_pGrid->GetGridView().GetClientRect(&r);
    fillRect(*dc, r, m_pMetrics->m_clrBack);
}

// Draws the grid's border inside rect and returns its width: 0 for style 0, two pixels for style 3
// and one otherwise. A null dc only measures. With adjust set, rect shrinks to the inside, so
// style 3 turns 0, 0, 200, 100 into 2, 2, 198, 98.
int CSTKPropertyGridPaintManager::DrawPropertyGridBorder(win::CDC* dc, win::RECT& rect, BOOL adjust) {
    const int style = m_pGrid ? m_pGrid->GetBorderStyle() : 0;
    const int width = style == 0 ? 0 : style == 3 ? 2 : 1;
    if (dc && width > 0) {
        const win::HDC hdc = dc->GetSafeHdc();
        if (style == 1) {
            paintFrame(hdc, rect, win::GetSysColor(win::COLOR_WINDOWFRAME), win::GetSysColor(win::COLOR_WINDOWFRAME));
        } else if (style == 2) {
            paintFrame(hdc, rect, m_clrShadow, m_clrShadow);
        } else {
            // Dark edges at the top left and light ones at the bottom right, in two nested frames,
            // make the area look sunken.
            paintFrame(hdc, rect, win::GetSysColor(win::COLOR_BTNSHADOW), win::GetSysColor(win::COLOR_BTNHIGHLIGHT));
            win::RECT inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
            paintFrame(hdc, inner, win::GetSysColor(win::COLOR_3DDKSHADOW), win::GetSysColor(win::COLOR_BTNFACE));
        }
    }
    if (adjust) {
        rect.left += width;
        rect.top += width;
        rect.right -= width;
        rect.bottom -= width;
    }
    return width;
}

// A box of 9 by 9 pixels, centred in the row. A category's box sits at its own indent and another
// item's one level further left: at indent 1 the left edges are 16 and 2. A row from 0 to 17 gives
// a top of 4. Both the base drawing and the Whidbey theme use this position.
win::RECT CSTKPropertyGridPaintManager::expandBox(CSTKPropertyGridItem* item, const win::RECT& row) {
    int left = 2;
    if (item->GetIndent() > 0)
        left += (item->IsCategory() ? item->GetIndent() : item->GetIndent() - 1) * STK_GRID_INDENT;
    const int top = (row.top + row.bottom) / 2 - 4;
    return win::RECT{left, top, left + 9, top + 9};
}

BOOL CSTKPropertyGridPaintManager::viewHasFocus() const {
    if (!m_pGrid)
        return FALSE;
    const win::HWND view = m_pGrid->GetGridView().GetSafeHwnd();
    const win::HWND focus = win::GetFocus();
    // Focus in a child of the view or in a window it owns counts too, so the selected row keeps
    // its highlight while such a window has the focus.
    return focus && (focus == view || win::IsChild(view, focus) || win::GetWindow(focus, win::GW_OWNER) == view);
}

// Draws one row in layers, where later steps cover earlier ones: background, value, selection,
// category bands, grid lines, caption, buttons, and last the expand box. Moving a fill behind a
// line or text would wipe it out.
void CSTKPropertyGridPaintManager::DrawItem(win::DRAWITEMSTRUCT* draw) {
    // The list stores the item pointer as the row's data. A row without an item, or an item
    // without a view, is skipped.
    auto* item = reinterpret_cast<CSTKPropertyGridItem*>(draw->itemData);
    CSTKPropertyGridView* view = item ? item->GetGridView() : nullptr;
    if (!item || !view || !m_pGrid)
        return;
    const win::RECT row = draw->rcItem;
    // Each row paints over its whole rectangle, so no row needs a buffer
    // of its own: the window's paint is buffered already.
    win::CDC dc;
    dc.Attach(draw->hDC);
    // Saved so that colours, background mode and clipping changed here do not reach the next row
    // drawn on the same device context.
    const int savedDc = dc.SaveDC();
    CSTKPropertyGridItemMetrics& m = *m_pMetrics;
    const int divider = view->GetDividerPos();
    fillRect(dc, row, GetItemBackColor(item, FALSE));
    win::SetBkMode(dc.GetSafeHdc(), win::TRANSPARENT);
    win::HGDIOBJ oldFont = win::SelectObject(dc.GetSafeHdc(), GetItemFont(item, FALSE));
    win::RECT caption{row.left, row.top, row.left + divider, row.bottom};
    if (item->IsCategory()) {
        DrawCategoryCaptionBackground(dc, row);
        win::SetTextColor(dc.GetSafeHdc(), GetItemTextColor(item, FALSE));
        const win::CString& text = item->GetCaption();
        const win::SIZE size = paintTextSize(dc.GetSafeHdc(), text, text.GetLength());
        // A category's text starts after its indent and 13 pixels for the expand box. At indent 0
        // a text 60 pixels wide gets the box from 13 to 77, which also carries the focus
        // rectangle.
        const int x = item->GetIndent() * STK_GRID_INDENT + 13;
        win::RECT r{x, row.top + 1, x + size.cx + 4, row.bottom - 2};
        win::DrawText(dc.GetSafeHdc(), text, text.GetLength(), &r,
                      win::DT_RIGHT | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX);
        if (draw->itemState & win::ODS_FOCUS)
            win::DrawFocusRect(dc.GetSafeHdc(), &r);
    } else {
        // The bottom pixel row is left out, because the horizontal grid line goes there.
        DrawItemValue(dc, item, win::RECT{row.left + divider, row.top, row.right, row.bottom - 1});
        // DrawItemValue has set the value's text colour, so the caption's colour and font are
        // selected again.
        win::SetTextColor(dc.GetSafeHdc(), GetItemTextColor(item, FALSE));
        win::SelectObject(dc.GetSafeHdc(), GetItemFont(item, FALSE));
        if (draw->itemState & win::ODS_SELECTED) {
            // The focused selection uses the highlight colours. Without focus the caption is
            // filled with the line colour and keeps its text colour, or is not filled at all if
            // the grid hides the selection.
            if (viewHasFocus()) {
                win::SetTextColor(dc.GetSafeHdc(), m_clrHighlightText);
                fillRect(dc, caption, m_clrHighlight);
            } else if (!m_pGrid->GetHideSelection()) {
                fillRect(dc, caption, m.m_clrLine);
            }
        }
        // Each category above the item gets a band 14 pixels wide at its own indent, which ties
        // the nested rows together. It comes after the selection fill, so the highlight does not
        // cover it.
        for (CSTKPropertyGridItem* p = item->GetParentItem(); p; p = p->GetParentItem())
            if (p->IsCategory()) {
                const int x = row.left + p->GetIndent() * STK_GRID_INDENT;
                fillRect(dc, win::RECT{x, row.top, x + STK_GRID_INDENT, row.bottom}, m.m_clrLine);
            }
        drawLine(dc, 0, row.bottom - 1, row.right, row.bottom - 1, m.m_clrLine);
        drawLine(dc, row.left + divider, row.top, row.left + divider, row.bottom, m.m_clrLine);
        DrawItemCaption(dc, item, caption);
        // Buttons appear on the selected row, or on every row if the grid asks for that. They are
        // drawn after the value and cover the right end of its text.
        if ((draw->itemState & win::ODS_SELECTED) || m_pGrid->GetShowInplaceButtonsAlways())
            DrawInplaceButtons(dc, item, win::RECT{row.left + divider + 1, row.top, row.right, row.bottom - 1});
    }
    const int next = static_cast<int>(draw->itemID) + 1;
    // The line between this row and a following category is redrawn in the face colour, starting
    // at the category's indent. Past the last row this needs a null result from GetItem.
    if (CSTKPropertyGridItem* below = view->GetItem(next))
        if (below->IsCategory())
            drawLine(dc, below->GetIndent() * STK_GRID_INDENT, row.bottom - 1, row.right, row.bottom - 1, m_clrFace);
    if (item->HasVisibleChilds()) {
        // The clip keeps the box out of the value column when the divider is far to the left. A
        // category has no value column, so its box needs no clip.
        if (!item->IsCategory()) {
            const int saved = dc.SaveDC();
            win::IntersectClipRect(dc.GetSafeHdc(), caption.left, caption.top, caption.right, caption.bottom);
            DrawExpandButton(dc, item, row);
            dc.RestoreDC(saved);
        } else {
            DrawExpandButton(dc, item, row);
        }
    }
    // The old font goes back first, then the saved state. Detach is needed because a CDC deletes
    // the handle it still holds when it is destroyed, and this one belongs to the list's draw
    // call.
    win::SelectObject(dc.GetSafeHdc(), oldFont);
    dc.RestoreDC(savedDc);
    dc.Detach();
}

void CSTKPropertyGridPaintManager::DrawItemCaption(win::CDC& dc, CSTKPropertyGridItem* item, win::RECT rect) {
    // Captions start at the indent plus 3 pixels, so indent 1 gives 17; a category would be moved
    // one level further.
    const int indent = item->GetIndent() + (item->IsCategory() ? 1 : 0);
    win::RECT r{indent * STK_GRID_INDENT + 3, rect.top, rect.right - 1, rect.bottom - 1};
    CSTKPropertyGridItemMetrics* metrics = item->GetMetrics(FALSE, FALSE);
    if (metrics)
        drawLeadingImage(dc, metrics->m_nImage, r);
    // Prefix handling is switched off whatever the metrics say, so an ampersand in a caption is
    // shown as it is.
    const win::UINT format = (metrics ? metrics->m_uDrawTextFormat : kPaintDefaultFormat) | win::DT_NOPREFIX;
    const win::CString& text = item->GetCaption();
    win::DrawText(dc.GetSafeHdc(), text, text.GetLength(), &r, format);
}

// Colour, background and font are prepared before the item is asked to draw, since an item's own
// drawing uses what is selected: the colour item takes its outline colour from the device context.
// The font is restored at the end, the text colour is not.
void CSTKPropertyGridPaintManager::DrawItemValue(win::CDC& dc, CSTKPropertyGridItem* item, win::RECT rect) {
    win::SetTextColor(dc.GetSafeHdc(), GetItemTextColor(item, TRUE));
    fillRect(dc, rect, GetItemBackColor(item, TRUE));
    win::HGDIOBJ old = win::SelectObject(dc.GetSafeHdc(), GetItemFont(item, TRUE));
    win::RECT r = rect;
    r.left += 4;
    if (!item->OnDrawItemValue(dc, r)) {
        CSTKPropertyGridItemMetrics* metrics = item->GetMetrics(TRUE, FALSE);
        if (metrics)
            drawLeadingImage(dc, metrics->m_nImage, r);
        r.top += 1;
        r.bottom -= 1;
        win::UINT format = metrics ? metrics->m_uDrawTextFormat : kPaintDefaultFormat;
        // DrawText breaks lines only without the single-line flag, so an item of several lines
        // drops it and wraps at words.
        if (item->GetMultiLinesCount() > 1)
            format = (format & ~static_cast<win::UINT>(win::DT_SINGLELINE)) | win::DT_WORDBREAK;
        const win::CString text = item->GetViewValue();
        win::DrawText(dc.GetSafeHdc(), text, text.GetLength(), &r, format | win::DT_NOPREFIX);
    }
    win::SelectObject(dc.GetSafeHdc(), old);
}

void CSTKPropertyGridPaintManager::DrawInplaceButtons(win::CDC& dc, CSTKPropertyGridItem* item, win::RECT rect) {
    if (!item->IsInplaceButtonsVisible())
        return;
    CSTKPropertyGridInplaceButtons* buttons = item->GetInplaceButtons();
    int right = rect.right;
    // Buttons are placed from the right edge inwards, the last one outermost. With the right edge
    // at 200 and two buttons 17 pixels wide, the last gets 183 to 200 and the first 166 to 183.
    for (int i = buttons->GetCount() - 1; i >= 0; --i) {
        CSTKPropertyGridInplaceButton* button = buttons->GetAt(i);
        button->Draw(&dc, win::RECT{right - button->GetWidth(), rect.top, right, rect.bottom});
        right -= button->GetWidth();
    }
}

void CSTKPropertyGridPaintManager::DrawInplaceButton(win::CDC* dcp, CSTKPropertyGridInplaceButton* button) {
    win::CDC& dc = *dcp;
    const win::HDC hdc = dc.GetSafeHdc();
    win::RECT r = button->GetRect();
    const BOOL hot = button->IsHot();
    // A held button looks pressed only while it is also hot, so it springs back when the pointer
    // is dragged off it.
    const BOOL pressed = button->IsPressed() && hot;
    const BOOL enabled = button->GetEnabled();
    const BOOL combo = button->GetID() == STK_GRID_BUTTON_COMBO;
    // Both themes must be open, whichever kind of button this is. Otherwise a themed grid falls
    // through to the classic bevel in the last branch below.
    if (m_nStyle == STKGridStyleThemed && m_themeButton.IsThemeOpen() && m_themeCombo.IsThemeOpen()) {
        // Themed parts can have see-through pixels, so the background is filled first. In both
        // state choices disabled comes before pressed and pressed before hot.
        fillRect(dc, r, m_pMetrics->m_clrBack);
        if (combo)
            m_themeCombo.DrawThemeBackground(hdc, kPaintComboDrop,
                                             !enabled  ? 4
                                             : pressed ? 3
                                             : hot     ? 2
                                                       : 1,
                                             &r, nullptr);
        else
            m_themeButton.DrawThemeBackground(hdc, kPaintPushButton,
                                              !enabled              ? 4
                                              : pressed             ? 3
                                              : hot                 ? 2
                                              : button->IsFocused() ? 5
                                                                    : 1,
                                              &r, nullptr);
    } else {
        if (m_nStyle == STKGridStyleWarm) {
            fillRect(dc, r, pressed ? win::RGB(255, 171, 63) : hot ? win::RGB(255, 231, 162) : m_clrFace.GetColor());
            const COLORREF frame = pressed ? win::RGB(251, 140, 60)
                                   : hot   ? win::RGB(255, 189, 105)
                                           : m_clrShadow.GetColor();
            paintFrame(hdc, r, frame, frame);
        } else if (m_nStyle == STKGridStyleFlat) {
            fillRect(dc, r, paintToolkitColor(pressed ? 33 : hot ? 31 : 30));
            const COLORREF frame = pressed ? paintToolkitColor(50)
                                   : hot   ? paintToolkitColor(32)
                                           : win::GetSysColor(win::COLOR_BTNSHADOW);
            paintFrame(hdc, r, frame, frame);
        } else {
            fillRect(dc, r, win::GetSysColor(win::COLOR_BTNFACE));
            // The raised look needs two nested frames, light at the top left and dark at the
            // bottom right; a pressed button gets a single flat shadow frame instead.
            if (!pressed) {
                paintFrame(hdc, r, win::GetSysColor(win::COLOR_BTNFACE), win::GetSysColor(win::COLOR_3DDKSHADOW));
                win::RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
                paintFrame(hdc, inner, win::GetSysColor(win::COLOR_WINDOW), win::GetSysColor(win::COLOR_BTNSHADOW));
            } else {
                const COLORREF shadow = win::GetSysColor(win::COLOR_BTNSHADOW);
                paintFrame(hdc, r, shadow, shadow);
            }
        }
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const COLORREF mark = win::GetSysColor(enabled ? win::COLOR_BTNTEXT : win::COLOR_GRAYTEXT);
        if (combo) {
            // A downward arrow of three lines, 6, 4 and 3 pixels wide. The extra pixel in the last
            // row is there because drawLine leaves out the end point.
            for (int row = 0; row < 3; ++row)
                drawLine(dc, cx - 3 + row, cy - 1 + row, cx + 3 - row + (row == 2 ? 1 : 0), cy - 1 + row, mark);
        } else if (CSTKImageManagerIcon* image = button->GetImage()) {
            image->Draw(hdc, win::POINT{cx - image->GetWidth() / 2, cy - image->GetHeight() / 2});
        } else if (!button->GetCaption().IsEmpty()) {
            win::HGDIOBJ old = win::SelectObject(hdc, GetItemFont(button->GetItem(), TRUE));
            win::SetBkMode(hdc, win::TRANSPARENT);
            win::SetTextColor(hdc, mark);
            const win::CString& text = button->GetCaption();
            win::DrawText(hdc, text, text.GetLength(), &r,
                          win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX);
            win::SelectObject(hdc, old);
        } else if (button->GetID() == STK_GRID_BUTTON_EXPAND) {
            for (int dx : {-4, 0, 4})
                fillRect(dc, win::RECT{cx + dx, cy + 3, cx + dx + 2, cy + 5}, mark);
        }
    }
    if (button->IsFocused()) {
        win::RECT focus{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        // The dotted focus rectangle depends on the current text and background colours, so both
        // are set and do not carry over from the drawing above.
        win::SetTextColor(hdc, win::GetSysColor(win::COLOR_BTNTEXT));
        win::SetBkColor(hdc, win::GetSysColor(win::COLOR_BTNFACE));
        win::DrawFocusRect(hdc, &focus);
    }
}

void CSTKPropertyGridPaintManager::DrawExpandButton(win::CDC& dc, CSTKPropertyGridItem* item, win::RECT rect) {
    if (!item->IsExpandable())
        return;
    const win::RECT box = expandBox(item, rect);
    const int left = box.left, top = box.top;
    if (m_nStyle == STKGridStyleThemed && m_themeTree.IsThemeOpen()) {
        m_themeTree.DrawThemeBackground(dc.GetSafeHdc(), kPaintTreeGlyph,
                                        item->IsExpanded() ? kPaintGlyphOpened : kPaintGlyphClosed, &box, nullptr);
        return;
    }
    // Without a visual style the box is painted by hand: a frame, a horizontal bar of 5 pixels
    // and, while collapsed, a vertical one that makes it a plus. The centre is 4 pixels in from
    // the edge of the 9-pixel box.
    const COLORREF text = m_pMetrics->m_clrFore;
    // A category's box is not filled, so the category background stays visible inside it.
    if (!item->IsCategory())
        fillRect(dc, box, m_pMetrics->m_clrBack);
    paintFrame(dc.GetSafeHdc(), box, text, text);
    const int cx = left + 4, cy = top + 4;
    drawLine(dc, cx - 2, cy, cx + 3, cy, text);
    if (!item->IsExpanded())
        drawLine(dc, cx, cy - 2, cx, cy + 3, text);
}

// Fills the whole row in the line colour, the same colour as the bands DrawItem paints beside
// nested rows, so a category and its band join up.
void CSTKPropertyGridPaintManager::DrawCategoryCaptionBackground(win::CDC& dc, win::RECT rect) {
    fillRect(dc, rect, m_pMetrics->m_clrLine);
}

void CSTKPropertyGridPaintManager::DrawInplaceListItem(win::CDC* dc, CSTKPropertyGridItemConstraint* constraint,
                                                       win::RECT rect, BOOL selected) {
    const win::HDC hdc = dc->GetSafeHdc();
    win::SetBkMode(hdc, win::TRANSPARENT);
    win::SetTextColor(hdc, selected ? m_clrHighlightText.GetColor() : win::GetSysColor(win::COLOR_WINDOWTEXT));
    fillRect(*dc, rect, selected ? m_clrHighlight.GetColor() : win::GetSysColor(win::COLOR_WINDOW));
    win::RECT text{rect.left + 2, rect.top, rect.right - 2, rect.bottom};
    win::CDC& target = *dc;
    // Moves text.left past the image, so it must come before the constraint's text is drawn;
    // without an image the text starts 2 pixels in.
    drawLeadingImage(target, constraint->m_nImage, text);
    const win::CString& s = constraint->m_strConstraint;
    win::DrawText(hdc, s, s.GetLength(), &text, win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX);
}

// A negative index means no image. Callers take null as nothing to draw and leave their rectangle
// as it is.
CSTKImageManagerIcon* CSTKPropertyGridPaintManager::GetImage(int index) const {
    if (index < 0 || !m_pGrid)
        return nullptr;
    return m_pGrid->GetImageManager()->GetImage(static_cast<win::UINT>(index));
}

void CSTKPropertyGridPaintManager::drawLeadingImage(win::CDC& dc, int index, win::RECT& rect) {
    CSTKImageManagerIcon* image = GetImage(index);
    if (!image)
        return;
    // Shrinks an image that is taller than the row and keeps its proportions, but never enlarges
    // one. A 32 by 32 image in a row of 16 is drawn 16 by 16 and moves rect.left by 21. The max
    // guards against dividing by a height of zero.
    const int height = std::min(image->GetHeight(), static_cast<int>(rect.bottom - rect.top));
    const int width = image->GetWidth() * height / std::max(image->GetHeight(), 1);
    image->Draw(dc.GetSafeHdc(), win::POINT{rect.left - 2, (rect.top + rect.bottom - height) / 2},
                win::SIZE{width, height});
    rect.left += width + 5;
}

// Moves the left edge past the image set in the item's own value metrics. A null item, missing
// metrics or a missing image leaves the rectangle unchanged.
void CSTKPropertyGridPaintManager::AdjustItemValueRect(CSTKPropertyGridItem* item, win::RECT& rect) {
    CSTKPropertyGridItemMetrics* metrics = item ? item->GetMetrics(TRUE, FALSE) : nullptr;
    if (CSTKImageManagerIcon* image = metrics ? GetImage(metrics->m_nImage) : nullptr)
        rect.left += image->GetWidth() + 5;
}

void CSTKPropertyGridPaintManager::AdjustItemCaptionRect(CSTKPropertyGridItem* item, win::RECT& rect) {
    CSTKPropertyGridItemMetrics* metrics = item ? item->GetMetrics(FALSE, FALSE) : nullptr;
    if (CSTKImageManagerIcon* image = metrics ? GetImage(metrics->m_nImage) : nullptr)
        rect.left += image->GetWidth() + 5;
}

void CSTKPropertyGridPaintManager::MeasureItem(win::MEASUREITEMSTRUCT* measure) {
    // Only a list with rows of varying height asks items for their size; in other lists the call
    // does nothing.
    if (!m_pGrid || !(m_pGrid->GetGridView().GetStyle() & win::LBS_OWNERDRAWVARIABLE))
        return;
    if (auto* item = reinterpret_cast<CSTKPropertyGridItem*>(measure->itemData))
        item->OnMeasureItem(measure);
}

// Themes.

namespace STKPropertyGridPaintThemes {

CSTKPropertyGridNativeXPTheme::CSTKPropertyGridNativeXPTheme(CSTKPropertyGrid* grid)
    : CSTKPropertyGridPaintManager(grid) {
    m_nStyle = STKGridStyleThemed;
}

void CSTKPropertyGridNativeXPTheme::RefreshMetrics() {
    // The base call has just set the shadow to the system colour; it stays that way for any scheme
    // outside 1 to 4.
    CSTKPropertyGridPaintManager::RefreshMetrics();
    const int scheme = CSTKColorManager::Instance().GetCurrentSystemTheme();
    if (scheme >= 1 && scheme <= 4)
        m_clrShadow.SetStandardValue(scheme == 2 ? win::RGB(164, 185, 127) : win::RGB(127, 157, 185));
}

CSTKPropertyGridOffice2003Theme::CSTKPropertyGridOffice2003Theme(CSTKPropertyGrid* grid)
    : CSTKPropertyGridPaintManager(grid) {
    m_nStyle = STKGridStyleThemed;
}

void CSTKPropertyGridOffice2003Theme::RefreshMetrics() {
    // The base colours are the fallback: they stay when the Luna colours are disabled or the
    // scheme lies outside 1 to 5. Schemes 2 and 3 have palettes of their own, and 1, 4 and 5 share
    // the last one.
    CSTKPropertyGridPaintManager::RefreshMetrics();
    CSTKColorManager& colors = CSTKColorManager::Instance();
    const int scheme = colors.GetCurrentSystemTheme();
    if (colors.m_bDisableLunaColors || scheme < 1 || scheme > 5)
        return;
    CSTKPropertyGridItemMetrics& m = *m_pMetrics;
    if (scheme == 2) {
        m_clrFace.SetStandardValue(win::RGB(243, 242, 231));
        m_clrShadow.SetStandardValue(win::RGB(188, 187, 177));
        m.m_clrLine.SetStandardValue(win::RGB(197, 212, 159));
    } else if (scheme == 3) {
        m_clrFace.SetStandardValue(win::RGB(238, 238, 244));
        m_clrShadow.SetStandardValue(win::RGB(161, 160, 187));
        m.m_clrLine.SetStandardValue(win::RGB(192, 192, 211));
    } else {
        m_clrFace.SetStandardValue(win::RGB(221, 236, 254));
        m_clrShadow.SetStandardValue(win::RGB(123, 164, 224));
        m.m_clrLine.SetStandardValue(win::RGB(169, 199, 240));
    }
    // The base class copied the earlier face colour into the help background, so the copy is
    // renewed after the face has changed, unless the face was customised.
    if (!m_clrFace.IsCustomValue())
        m.m_clrHelpBack.SetStandardValue(m_clrFace);
    m.m_clrCategoryFore.SetStandardValue(win::RGB(0, 0, 0));
}

CSTKPropertyGridOffice2007Theme::CSTKPropertyGridOffice2007Theme(CSTKPropertyGrid* grid)
    : CSTKPropertyGridOffice2003Theme(grid) {
    // Replaces the themed style set by the base constructor, so buttons and expand boxes are
    // painted by hand although the Office 2003 refresh is still used.
    m_nStyle = STKGridStyleWarm;
}

void CSTKPropertyGridOffice2007Theme::RefreshMetrics() {
    CSTKPropertyGridOffice2003Theme::RefreshMetrics();
    CSTKPropertyGridItemMetrics& m = *m_pMetrics;
    m.m_clrBack.SetCustomValue(win::RGB(255, 255, 255));
    m.m_clrFore.SetCustomValue(win::RGB(0, 0, 0));
    const CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    // Without a loaded image set a fixed blue palette is used, otherwise the same eight colours
    // come from the set's PropertyGrid section. Both replace what the Office 2003 refresh chose,
    // so that call has to come first.
    if (!images.IsValid()) {
        m_clrFace.SetStandardValue(win::RGB(173, 209, 255));
        m_clrShadow.SetStandardValue(win::RGB(101, 147, 207));
        m.m_clrHelpBack.SetStandardValue(win::RGB(214, 232, 255));
        m.m_clrHelpFore.SetStandardValue(win::RGB(0, 0, 0));
        m.m_clrLine.SetStandardValue(win::RGB(214, 232, 255));
        m.m_clrCategoryFore.SetStandardValue(win::RGB(21, 66, 139));
        m_clrHighlightText.SetStandardValue(win::RGB(0, 0, 0));
        m_clrHighlight.SetStandardValue(win::RGB(179, 200, 232));
        return;
    }
    m_clrFace.SetStandardValue(images.GetImageColor("PropertyGrid", "Background"));
    m_clrShadow.SetStandardValue(images.GetImageColor("PropertyGrid", "Shadow"));
    m.m_clrHelpBack.SetStandardValue(images.GetImageColor("PropertyGrid", "HelpBack"));
    m.m_clrHelpFore.SetStandardValue(images.GetImageColor("PropertyGrid", "HelpFore"));
    m.m_clrLine.SetStandardValue(images.GetImageColor("PropertyGrid", "GridLine"));
    m.m_clrCategoryFore.SetStandardValue(images.GetImageColor("PropertyGrid", "CategoryText"));
    m_clrHighlightText.SetStandardValue(images.GetImageColor("PropertyGrid", "HighlightText"));
    m_clrHighlight.SetStandardValue(images.GetImageColor("PropertyGrid", "Highlight"));
}

void CSTKPropertyGridCoolTheme::RefreshMetrics() {
    CSTKPropertyGridPaintManager::RefreshMetrics();
    m_pMetrics->m_clrLine.SetStandardValue(win::GetSysColor(win::COLOR_BTNFACE));
}

void CSTKPropertyGridCoolTheme::DrawItem(win::DRAWITEMSTRUCT* draw) {
    // The complete row is painted first and the shadow line added on top. The item is tested again
    // because the base method returns without a signal when there is no item or view.
    CSTKPropertyGridPaintManager::DrawItem(draw);
    auto* item = reinterpret_cast<CSTKPropertyGridItem*>(draw->itemData);
    if (!item || !item->GetGridView())
        return;
    win::CDC dc;
    dc.Attach(draw->hDC);
    const win::RECT row = draw->rcItem;
    const COLORREF shadow = win::GetSysColor(win::COLOR_BTNSHADOW);
    if (item->IsCategory()) {
        // The line under an open category starts one level further in, where its children begin:
        // at indent 0 that is x = 13. A closed one at indent 0 gives -1, which the max below turns
        // into 0.
        const int x = (item->GetIndent() + (item->IsExpanded() ? 1 : 0)) * STK_GRID_INDENT - 1;
        drawLine(dc, std::max(x, 0), row.bottom - 1, row.right, row.bottom - 1, shadow);
    } else {
        CSTKPropertyGridItem* below = item->GetGridView()->GetItem(static_cast<int>(draw->itemID) + 1);
        // Plain rows get a line only where a group ends, before a category or at the end of the
        // list. It starts at the next category's indent, or at 0 after the last row.
        if (!below || below->IsCategory())
            drawLine(dc, below ? below->GetIndent() * STK_GRID_INDENT : 0, row.bottom - 1, row.right, row.bottom - 1,
                     shadow);
    }
    dc.Detach();
}

void CSTKPropertyGridSimpleTheme::RefreshMetrics() {
    CSTKPropertyGridPaintManager::RefreshMetrics();
    m_pMetrics->m_clrLine.SetStandardValue(win::GetSysColor(win::COLOR_BTNFACE));
}

void CSTKPropertyGridSimpleTheme::DrawItem(win::DRAWITEMSTRUCT* draw) {
    CSTKPropertyGridPaintManager::DrawItem(draw);
    auto* item = reinterpret_cast<CSTKPropertyGridItem*>(draw->itemData);
    if (!item || !item->GetGridView())
        return;
    win::CDC dc;
    dc.Attach(draw->hDC);
    const win::RECT row = draw->rcItem;
    // One vertical line at x = 13, the last pixel of the first 14-pixel indent, runs through the
    // rows and closes off the glyph column.
    drawLine(dc, 13, row.top, 13, row.bottom, m_pMetrics->m_clrLine);
    // The last row gets a closing line over the full width, again on top of what the base drew.
    if (static_cast<int>(draw->itemID) == item->GetGridView()->GetCount() - 1)
        drawLine(dc, 0, row.bottom - 1, row.right, row.bottom - 1, m_pMetrics->m_clrLine);
    dc.Detach();
}

void CSTKPropertyGridDelphiTheme::RefreshMetrics() {
    CSTKPropertyGridPaintManager::RefreshMetrics();
    m_pMetrics->m_clrBack.SetStandardValue(win::GetSysColor(win::COLOR_BTNFACE));
    m_pMetrics->m_clrFore.SetStandardValue(win::RGB(0, 0, 128));
}

void CSTKPropertyGridDelphiTheme::DrawItem(win::DRAWITEMSTRUCT* draw) {
    CSTKPropertyGridPaintManager::DrawItem(draw);
    auto* item = reinterpret_cast<CSTKPropertyGridItem*>(draw->itemData);
    // Categories keep the base look; the etched divider and dotted lines below belong to rows with
    // a value.
    if (!item || !item->GetGridView() || item->IsCategory())
        return;
    win::CDC dc;
    dc.Attach(draw->hDC);
    const win::RECT row = draw->rcItem;
    const int divider = item->GetGridView()->GetDividerPos();
    // A dark line beside a light one makes the divider look engraved. They go on after the base
    // drawing and so cover its single divider line.
    drawLine(dc, divider - 1, row.top, divider - 1, row.bottom, win::GetSysColor(win::COLOR_BTNSHADOW));
    drawLine(dc, divider, row.top, divider, row.bottom, win::GetSysColor(win::COLOR_BTNHIGHLIGHT));
    if (draw->itemState & win::ODS_SELECTED) {
        paintFrame(dc.GetSafeHdc(), row, m_pMetrics->m_clrFore, win::GetSysColor(win::COLOR_BTNHIGHLIGHT));
    } else {
        // The base's solid bottom line is erased first, or it would show between the dots. A dot
        // on every second pixel then forms the dotted separator; a selected row gets a sunken
        // frame instead.
        fillRect(dc, win::RECT{row.left, row.bottom - 1, row.right, row.bottom}, m_pMetrics->m_clrBack);
        for (int x = row.left; x < row.right; x += 2)
            win::SetPixel(dc.GetSafeHdc(), x, row.bottom - 1, win::GetSysColor(win::COLOR_BTNSHADOW));
    }
    dc.Detach();
}

CSTKPropertyGridOfficeXPTheme::CSTKPropertyGridOfficeXPTheme(CSTKPropertyGrid* grid)
    : CSTKPropertyGridPaintManager(grid) {
    // The flat style sends DrawInplaceButton to the toolkit's colours, and the expand box is
    // painted by hand instead of by the visual style.
    m_nStyle = STKGridStyleFlat;
}

void CSTKPropertyGridOfficeXPTheme::RefreshMetrics() {
    CSTKPropertyGridPaintManager::RefreshMetrics();
    m_pMetrics->m_clrCategoryFore.SetStandardValue(win::GetSysColor(win::COLOR_BTNTEXT));
    m_pMetrics->m_clrLine.SetStandardValue(paintToolkitColor(30));
}

CSTKPropertyGridWhidbeyTheme::CSTKPropertyGridWhidbeyTheme(CSTKPropertyGrid* grid)
    : CSTKPropertyGridPaintManager(grid) {
    m_nStyle = STKGridStyleThemed;
}

void CSTKPropertyGridWhidbeyTheme::RefreshMetrics() {
    CSTKPropertyGridPaintManager::RefreshMetrics();
    m_pMetrics->m_clrLine.SetStandardValue(win::GetSysColor(win::COLOR_BTNFACE));
    m_pMetrics->m_clrCategoryFore.SetStandardValue(win::GetSysColor(win::COLOR_BTNTEXT));
    m_clrShadow.SetStandardValue(paintToolkitColor(57));
}

// Paints its own rounded box although the style is themed, so the tree glyph of the visual style
// is not used. The position still comes from expandBox, in line with the base drawing.
void CSTKPropertyGridWhidbeyTheme::DrawExpandButton(win::CDC& dc, CSTKPropertyGridItem* item, win::RECT rect) {
    if (!item->IsExpandable())
        return;
    const win::RECT box = expandBox(item, rect);
    const int left = box.left, top = box.top;
    const COLORREF shadow = win::GetSysColor(win::COLOR_BTNSHADOW);
    // The inside is filled with the face colour first; the white areas below cover all but its
    // lower edge, which leaves a hint of shading.
    fillRect(dc, win::RECT{left + 1, top + 1, left + 8, top + 8}, win::GetSysColor(win::COLOR_BTNFACE));
    // The outline without its corners.
    drawLine(dc, left + 1, top, left + 8, top, shadow);
    drawLine(dc, left + 1, top + 8, left + 8, top + 8, shadow);
    drawLine(dc, left, top + 1, left, top + 8, shadow);
    drawLine(dc, left + 8, top + 1, left + 8, top + 8, shadow);
    // The white upper part.
    fillRect(dc, win::RECT{left + 1, top + 1, left + 8, top + 4}, win::RGB(255, 255, 255));
    fillRect(dc, win::RECT{left + 2, top + 4, left + 7, top + 6}, win::RGB(255, 255, 255));
    // The bars come last, or the white fills would cover them. The minus is 5 pixels wide in the
    // middle row; a collapsed item also gets a 5-pixel column, which makes it a plus.
    fillRect(dc, win::RECT{left + 2, top + 4, left + 7, top + 5}, win::RGB(0, 0, 0));
    if (!item->IsExpanded())
        fillRect(dc, win::RECT{left + 4, top + 2, left + 5, top + 7}, win::RGB(0, 0, 0));
}

void CSTKPropertyGridWhidbeyTheme::DrawCategoryCaptionBackground(win::CDC& dc, win::RECT rect) {
    fillRect(dc, rect, m_pMetrics->m_clrLine);
    // A strip one pixel high, just above the bottom two pixel rows: with the bottom at 17 it lies
    // at y = 14. It runs from the line colour to the highlight colour, over the fill made before
    // it.
    win::RECT line{rect.left, rect.bottom - 3, rect.right, rect.bottom - 2};
    CSTKDrawHelpers::Instance().GradientFill(&dc, &line, m_pMetrics->m_clrLine,
                                             win::GetSysColor(win::COLOR_BTNHIGHLIGHT), TRUE);
}

}  // namespace STKPropertyGridPaintThemes

}  // namespace VNT
