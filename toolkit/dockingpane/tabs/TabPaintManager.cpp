// The painter's settings, fonts, text drawing and the drawing of a strip.
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/dockingpane/tabs/TabManager.h"

#include <algorithm>
#include <cstring>

namespace VNT {

namespace {

using namespace win;

// Edges follow the RECT convention that right and bottom lie outside, so zero or negative width or
// height counts as empty. The line helpers rely on this: a line of length 0 becomes an empty
// rectangle and paints nothing.
bool tabpaintEmpty(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

// `out` may be the same object as `a` or `b`, because the result is built in full before it is
// assigned; DrawTabControlEx uses it that way to narrow its clip box. Rectangles that merely touch
// do not meet: 0..10 and 10..20 give a width of 0, so the answer is false and `out` is zeroed.
bool tabpaintIntersect(RECT& out, const RECT& a, const RECT& b) {
    out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    if (tabpaintEmpty(out)) {
        out = RECT{};
        return false;
    }
    return true;
}

// A one-pixel frame in one colour.
void tabpaintFrame(CDC* dc, const RECT& rc, COLORREF color) {
    CSTKTabPaintManager::DrawHorizontalLine(dc, rc.left, rc.top, rc.right - rc.left, color);
    CSTKTabPaintManager::DrawHorizontalLine(dc, rc.left, rc.bottom - 1, rc.right - rc.left, color);
    CSTKTabPaintManager::DrawVerticalLine(dc, rc.left, rc.top, rc.bottom - rc.top, color);
    CSTKTabPaintManager::DrawVerticalLine(dc, rc.right - 1, rc.top, rc.bottom - rc.top, color);
}

// CLR_NONE means "do not paint". DrawHorizontalLine and DrawVerticalLine end here too, so a colour
// set can switch off a single edge by giving it that colour.
void tabpaintFill(CDC* dc, const RECT& rc, COLORREF color) {
    if (color == CLR_NONE || tabpaintEmpty(rc))
        return;
    dc->FillSolidRect(&rc, color);
}

// A text cut down to what an ellipsis in `width` pixels can show. Every
// character is at least a pixel wide, so a text longer than a few times the
// width overflows it anyway and ends in "..." just the same: the cut keeps
// the system's ellipsis from re-measuring a huge caption once per character.
// A path keeps its end (the file name) as well as its start.
CString tabpaintCapped(const CString& text, int width, bool path) {
    // A width of 100 pixels keeps up to 416 characters; a negative width counts as 0 and still
    // keeps 16.
    const int cap = 4 * std::max(width, 0) + 16;
    if (text.GetLength() <= cap)
        return text;
    if (!path)
        return text.Left(cap);
    // With a cap of 416 the first 208 and the last 208 characters remain. The middle that drops
    // out lies where the path ellipsis would have gone.
    CString capped = text.Left(cap / 2);
    capped += text.Right(cap / 2);
    return capped;
}

}  // namespace

// ---- the painter ----

CSTKTabPaintManager::CSTKTabPaintManager() {
    // Number 0 reaches the default branch and installs the property page together with its default
    // colour set. RefreshMetrics follows because the sets measure with the painter's fonts: with
    // the standard font in use it creates the fonts first and then has both sets measure again.
    SetAppearance(0);
    RefreshMetrics();
}

// The painter owns its two sets, but not the registered strips: their pointers are dropped without
// deleting them.
CSTKTabPaintManager::~CSTKTabPaintManager() {
    delete m_pColorSet;
    delete m_pAppearanceSet;
    m_arrAtoms.clear();
}

// Does nothing for an atom that isn't registered. It may be called from inside a change
// notification, because OnPropertyChanged walks a copy of the list.
void CSTKTabPaintManager::RemoveAtom(CSTKTabManagerAtom* atom) {
    m_arrAtoms.erase(std::remove(m_arrAtoms.begin(), m_arrAtoms.end(), atom), m_arrAtoms.end());
}

// An unknown number falls back to the property page, while m_nAppearance keeps the number as it
// was given. The returned set belongs to the painter and lives until the next appearance replaces
// it, so callers should not hold on to it.
CSTKTabPaintManager::CAppearanceSet* CSTKTabPaintManager::SetAppearance(int number) {
    m_nAppearance = number;
    CAppearanceSet* set = nullptr;
    switch (number) {
    case 1: set = new CAppearanceSetPropertyPageSelected(); break;
    case 2: set = new CAppearanceSetPropertyPageFlat(); break;
    case 3: set = new CAppearanceSetPropertyPage2003(); break;
    case 4: set = new CAppearanceSetStateButtons(); break;
    case 5: set = new CAppearanceSetVisualStudio(); break;
    case 6: set = new CAppearanceSetFlat(); break;
    case 7: set = new CAppearanceSetExcel(); break;
    case 8: set = new CAppearanceSetVisio(); break;
    case 9: set = new CAppearanceSetVisualStudio2005(); break;
    case 10: set = new CAppearanceSetPropertyPage2007(); break;
    default: set = new CAppearanceSetPropertyPage(); break;
    }
    return SetAppearanceSet(set);
}

// Takes ownership of a set made with new. With null the current set stays, yet the strips are
// still notified.
CSTKTabPaintManager::CAppearanceSet* CSTKTabPaintManager::SetAppearanceSet(CAppearanceSet* set) {
    if (set) {
        delete m_pAppearanceSet;
        m_pAppearanceSet = set;
        // The back pointer has to be set before RefreshMetrics, which reads the painter's font
        // through it; without it the button height would come from the screen DC's default font.
        set->m_pPaintManager = this;
        set->RefreshMetrics();
        // A new appearance also replaces the colour set with its own default, so a caller who
        // wants another colour set must choose it after the appearance. SetColorSet notifies the
        // strips as well, which means they hear of this change twice.
        SetColor(set->GetDefaultColorSet());
    }
    OnPropertyChanged();
    return set;
}

// The numbers go up in powers of two but are compared as plain values, not as flags: 6, for
// example, is not a mix of 2 and 4 but gives the default set.
CSTKTabPaintManager::CColorSet* CSTKTabPaintManager::SetColor(int number) {
    m_nColor = number;
    CColorSet* set = nullptr;
    switch (number) {
    case 2: set = new CColorSetVisualStudio(); break;
    case 4: set = new CColorSetOffice2003(); break;
    case 8: set = new CColorSetWinXP(); break;
    case 16: set = new CColorSetWhidbey(); break;
    case 32: set = new CColorSetOffice2007(); break;
    default: set = new CColorSetDefault(); break;
    }
    return SetColorSet(set);
}

// Same handover as SetAppearanceSet: the painter owns the set from here on, and null keeps the old
// one. The appearance is left alone.
CSTKTabPaintManager::CColorSet* CSTKTabPaintManager::SetColorSet(CColorSet* set) {
    if (set) {
        delete m_pColorSet;
        m_pColorSet = set;
        set->m_pPaintManager = this;
        set->RefreshMetrics();
    }
    OnPropertyChanged();
    return set;
}

// 0 puts the strip at the top, 1 at the left, 2 at the bottom and 3 at the right, which is how the
// ...ByPosition helpers read it.
void CSTKTabPaintManager::SetPosition(int position) {
    m_tabPosition = position;
    OnPropertyChanged();
}

// Three layouts get special treatment in this painter: 2 gives tabs a fixed width, 3 shows text on
// the selected tab alone, and 5 turns the text across the strip's usual direction.
void CSTKTabPaintManager::SetLayout(int layout) {
    m_tabLayout = layout;
    OnPropertyChanged();
}

void CSTKTabPaintManager::OnPropertyChanged() {
    // A copy: a strip told of the change may unregister itself.
    const std::vector<CSTKTabManagerAtom*> atoms = m_arrAtoms;
    for (CSTKTabManagerAtom* atom : atoms)
        atom->OnPaintManagerChanged();
}

// The flag is stored even when `lf` is null, so a caller can go back to the system font without
// supplying one; it then takes effect at the next RefreshMetrics. Passing FALSE keeps
// RefreshMetrics from overwriting the font given here.
void CSTKTabPaintManager::SetFontIndirect(const LOGFONT* lf, BOOL useStandardFont) {
    m_bUseStandardFont = useStandardFont;
    if (!lf)
        return;
    LOGFONT font = *lf;
    if (m_bSmoothTextQuality)
        font.lfQuality = 5;  // the sub-pixel smoothed quality
    // The old fonts must go first, since a CFont has to be empty before a new handle is created in
    // it.
    m_fntNormal.DeleteObject();
    m_fntBold.DeleteObject();
    m_fntVertical.DeleteObject();
    m_fntVerticalBold.DeleteObject();
    font.lfWeight = m_bBoldNormal ? FW_BOLD : FW_NORMAL;
    m_fntNormal.CreateFontIndirect(&font);
    font.lfWeight = FW_BOLD;
    m_fntBold.CreateFontIndirect(&font);
    // The turned fonts keep the caller's size and style but take the default face instead of the
    // caller's.
    const CString face = CSTKDrawHelpers::GetDefaultFontFace(FALSE);
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    // strncpy writes no terminator when the name fills all 31 characters it may copy, so the last
    // one is set by hand.
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    font.lfOrientation = 900;
    // Angles are in tenths of a degree counter-clockwise: 2700 is 270 degrees, so text runs
    // downwards. In GDI's compatible graphics mode the escapement decides this, whatever the
    // orientation says.
    font.lfEscapement = 2700;
    // Small fonts read badly turned: they grow to 11 pixels.
    if (font.lfHeight >= -10 && font.lfHeight <= -1)
        font.lfHeight = -11;
    // The weight is still FW_BOLD from the horizontal bold font and has to be put back for the
    // normal turned one.
    font.lfWeight = m_bBoldNormal ? FW_BOLD : FW_NORMAL;
    m_fntVertical.CreateFontIndirect(&font);
    font.lfWeight = FW_BOLD;
    m_fntVerticalBold.CreateFontIndirect(&font);
}

// The order matters: fonts come first because the appearance set derives its button height from
// the normal font. If the system call fails, the existing fonts stay. The strips are not notified
// here, so a caller who needs a new layout has to ask for it.
void CSTKTabPaintManager::RefreshMetrics() {
    if (m_bUseStandardFont) {
        LOGFONT lf;
        if (SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(LOGFONT), &lf, 0))
            SetFontIndirect(&lf, TRUE);
    }
    if (m_pColorSet)
        m_pColorSet->RefreshMetrics();
    if (m_pAppearanceSet)
        m_pAppearanceSet->RefreshMetrics();
}

// The appearance set gets the first say. Its base version comes back to DrawTabControlEx, which
// does the common work.
void CSTKTabPaintManager::DrawTabControl(CSTKTabManager* strip, CDC* dc, RECT rcControl) {
    m_pAppearanceSet->DrawTabControl(strip, dc, rcControl);
}

// Must take off the same space that DrawTabControlEx uses, or the client would cover the frame: 2,
// 1, 2, 2 is the sum of its two steps 1, 1, 1, 1 and 1, 0, 1, 1. A strip without items has no
// header to subtract, so its client gets all that is left.
void CSTKTabPaintManager::AdjustClientRect(CSTKTabManager* strip, RECT& rc) {
    if (strip->IsDrawStaticFrame())
        DeflateRectByPosition(rc, 2, 1, 2, 2, strip->GetPosition());
    if (strip->GetItemCount() > 0)
        m_pAppearanceSet->AdjustClientRect(strip, rc);
}

// The black and white set here stay in the DC afterwards. That does no harm to tab drawing,
// because the focus rectangle comes last for a tab and the next one sets its text colour again
// before its caption.
void CSTKTabPaintManager::DrawFocusRect(CDC* dc, CSTKTabManagerItem*, RECT rc) {
    if (!m_bShowFocusRect)
        return;
    rc = RECT{rc.left + 3, rc.top + 3, rc.right - 3, rc.bottom - 3};
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkColor(RGB(255, 255, 255));
    ::win::DrawFocusRect(*dc, &rc);
}

// The four amounts are named as for a strip at the top: `top` is the outer side, `bottom` the side
// facing the client, and `left` and `right` run along the strip. Thus 0, 0, 0, 1 moves the bottom
// edge down for position 0, the right edge out for 1, the top edge up for 2 and the left edge out
// for 3.
void CSTKTabPaintManager::InflateRectByPosition(RECT& rc, int left, int top, int right, int bottom, int position) {
    switch (position) {
    case 1:  // left strip: top is the left side, left the top
        rc.left -= top;
        rc.top -= left;
        rc.bottom += right;
        rc.right += bottom;
        break;
    case 2:
        rc.left -= left;
        rc.bottom += top;
        rc.right += right;
        rc.top -= bottom;
        break;
    case 3:
        rc.right += top;
        rc.top -= left;
        rc.bottom += right;
        rc.left -= bottom;
        break;
    default:
        rc.left -= left;
        rc.top -= top;
        rc.right += right;
        rc.bottom += bottom;
        break;
    }
}

// LineTo leaves out the end point, so x2, y2 itself isn't painted, unlike the length-based line
// helpers, which cover their whole length.
void CSTKTabPaintManager::DrawLine(CDC* dc, COLORREF color, int x1, int y1, int x2, int y2) {
    if (color == CLR_NONE)
        return;
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(*dc, pen);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    // GDI can't delete a pen that is still selected, so the old one goes back first.
    SelectObject(*dc, old);
    DeleteObject(pen);
}

// Draws one line along the strip's outer side. Top and left strips use `first`, bottom and right
// strips use `second`; the other colour is ignored.
void CSTKTabPaintManager::DrawSideLine(CDC* dc, RECT rc, int position, COLORREF first, COLORREF second) {
    switch (position) {
    case 0: DrawHorizontalLine(dc, rc.left, rc.top, rc.right - rc.left, first); break;
    case 1: DrawVerticalLine(dc, rc.left, rc.top, rc.bottom - rc.top, first); break;
    case 2: DrawHorizontalLine(dc, rc.left, rc.bottom - 1, rc.right - rc.left, second); break;
    default: DrawVerticalLine(dc, rc.right - 1, rc.top, rc.bottom - rc.top, second); break;
    }
}

// Painted as a rectangle one pixel wide, so no pen is needed and the length is exact: y 5 with
// length 3 covers rows 5, 6 and 7.
void CSTKTabPaintManager::DrawVerticalLine(CDC* dc, int x, int y, int length, COLORREF color) {
    tabpaintFill(dc, RECT{x, y, x + 1, y + length}, color);
}

// The top and left lines stop one pixel short, which gives the top-right and bottom-left corners
// to the bottom-right colour. At a width of 10 the top line covers columns 0 to 8 and the right
// line takes column 9.
void CSTKTabPaintManager::Draw3dFrame(CDC* dc, const RECT& rc, COLORREF topLeft, COLORREF bottomRight) {
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    DrawHorizontalLine(dc, rc.left, rc.top, w - 1, topLeft);
    DrawVerticalLine(dc, rc.left, rc.top, h - 1, topLeft);
    DrawHorizontalLine(dc, rc.left, rc.bottom - 1, w, bottomRight);
    DrawVerticalLine(dc, rc.right - 1, rc.top, h, bottomRight);
}

void CSTKTabPaintManager::DrawHorizontalLine(CDC* dc, int x, int y, int length, COLORREF color) {
    tabpaintFill(dc, RECT{x, y, x + length, y + 1}, color);
}

// Measures with the font currently selected in the DC, so the caller selects it first. The
// mnemonic marks are taken out unless DT_NOPREFIX is given, because an ampersand that only marks a
// key takes up no width on screen.
int CSTKTabPaintManager::GetTextWidth(CDC* dc, const CString& text, UINT format) {
    CString shown = text;
    if (!(format & DT_NOPREFIX))
        CSTKDrawHelpers::StripMnemonics(shown);
    SIZE size{};
    GetTextExtentPoint32(*dc, shown, shown.GetLength(), &size);
    return size.cx;
}

// Cuts from the middle, keeping about as many characters at the start as at the end. A text that
// fits comes back unchanged.
CString CSTKTabPaintManager::ShortenText(CDC* dc, const CString& text, int width, UINT format) {
    const int textWidth = GetTextWidth(dc, text, format);
    if (textWidth <= width)
        return text;
    const int dotsWidth = GetTextWidth(dc, "...", DT_NOPREFIX);
    // When not even one character fits beside the dots, the dots alone are returned, although they
    // may be wider than `width`.
    if (dotsWidth >= width)
        return CString("...");
    const int free = width - dotsWidth;
    const int length = text.GetLength();
    // The longest n whose two parts fit, by halving: a caption of tens of
    // thousands of characters costs a few dozen measurements, not one
    // (or two) per character.
    auto parts = [&](int count) {
        // An odd count gives its extra character to the front: 5 means 3 from the start and 2 from
        // the end. The final text below must be split in the same way, or it would not be the one
        // measured.
        return GetTextWidth(dc, text.Left(count - count / 2), format) + GetTextWidth(dc, text.Right(count / 2), format);
    };
    int low = 0;
    int high = length;
    while (low < high) {
        // Rounds up so that the search ends. With low 3 and high 4 it tries 4; rounding down would
        // try 3 again and leave low where it was.
        const int mid = low + (high - low + 1) / 2;
        if (parts(mid) <= free)
            low = mid;
        else
            high = mid - 1;
    }
    // `low` holds a count known to fit, starting from 0, so n can be 0 and the result is then just
    // the dots.
    const int n = low;
    CString result = text.Left(n - n / 2);
    result += "...";
    result += text.Right(n / 2);
    return result;
}

// A text with a backslash is left to the system's path ellipsis, which tries to keep the part
// after the last backslash. Any other text is shortened in the middle by ShortenText, since it has
// no path parts to preserve.
void CSTKTabPaintManager::DrawTextPathEllipsis(CDC* dc, const CString& text, RECT rc, UINT format) {
    if (text.Find('\\') >= 0) {
        const CString capped = tabpaintCapped(text, rc.right - rc.left, true);
        ::win::DrawText(*dc, capped, capped.GetLength(), &rc, format | DT_PATH_ELLIPSIS);
        return;
    }
    const CString shown = ShortenText(dc, text, rc.right - rc.left, format);
    ::win::DrawText(*dc, shown, shown.GetLength(), &rc, format);
}

void CSTKTabPaintManager::DrawNavigateButton(CDC* dc, CSTKTabManagerNavigateButton* button, RECT rc) {
    m_pColorSet->FillNavigateButton(dc, button, rc);
    // Read after the fill, so a text colour that the colour set selects there becomes the colour
    // of the button's symbol.
    const COLORREF color = GetTextColor(*dc);
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    // A disabled button gets no brush; the hollow stock brush stands in, and its closed shapes
    // appear as outlines. The stock brush must not be deleted, hence the null test at the end.
    HBRUSH brush = button->IsEnabled() ? CreateSolidBrush(color) : nullptr;
    HGDIOBJ oldPen = SelectObject(*dc, pen);
    HGDIOBJ oldBrush = SelectObject(*dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(HOLLOW_BRUSH));
    button->DrawEntry(dc, rc);
    SelectObject(*dc, oldPen);
    SelectObject(*dc, oldBrush);
    DeleteObject(pen);
    if (brush)
        DeleteObject(brush);
}

// Paints from back to front: static frame, background, the appearance's header and client, the
// rows of tabs, then the navigation buttons. `rc` is a copy that shrinks along the way, and
// AdjustClientRect has to follow the same steps to find the matching client area.
void CSTKTabPaintManager::DrawTabControlEx(CSTKTabManager* strip, CDC* dc, RECT rc) {
    const int position = strip->GetPosition();
    if (strip->IsDrawStaticFrame()) {
        tabpaintFrame(dc, rc, m_pColorSet->m_clrFrameBorder);
        DeflateRectByPosition(rc, 1, 1, 1, 1, position);
        tabpaintFrame(dc, rc, m_pColorSet->m_clrControlFace);
        // The inner ring is taken off on three sides only. Its line on the strip's outer side
        // stays inside `rc`, where the background fill repaints it in the same face colour.
        DeflateRectByPosition(rc, 1, 0, 1, 1, position);
    }
    if (m_bFillBackground)
        tabpaintFill(dc, rc, m_pColorSet->m_clrControlFace);
    DeflateRectByPosition(rc, m_rcControlMargin.left, m_rcControlMargin.top, m_rcControlMargin.right,
                          m_rcControlMargin.bottom, position);
    dc->SetBkMode(TRANSPARENT);
    if (m_bFillBackground)
        m_pAppearanceSet->FillTabControl(strip, dc, rc);
    RECT box{};
    GetClipBox(*dc, &box);
    // If the area to repaint doesn't touch the header, the box becomes empty and the rows are
    // skipped altogether.
    if (m_bClipHeader)
        tabpaintIntersect(box, box, strip->m_rcHeaderRect);
    if (!tabpaintEmpty(box)) {
        int saved = 0;
        if (m_bClipHeader) {
            // Selecting a clip region replaces the current one, and the colour set may alter it
            // further; the saved state brings back the original clip once the tabs are drawn.
            saved = dc->SaveDC();
            POINT origin{};
            GetWindowOrgEx(*dc, &origin);
            // GetClipBox answers in logical units but SelectClipRgn expects device units, so the
            // window origin is subtracted: with an origin of 10, logical 30 is device 20. This
            // assumes that one unit is one pixel and that the window origin is the only shift.
            RECT device{box.left - origin.x, box.top - origin.y, box.right - origin.x, box.bottom - origin.y};
            HRGN region = CreateRectRgnIndirect(&device);
            SelectClipRgn(*dc, region);
            // SelectClipRgn works on a copy of the region, so the handle can be deleted right
            // away.
            DeleteObject(region);
            m_pColorSet->AdjustClipRegion(dc, rc, strip);
        }
        // Row 0 is the one that joins the client, so it is drawn last and lies over the rows
        // behind it.
        for (int row = strip->GetRowIndexer()->GetRowCount() - 1; row >= 0; --row)
            DrawRowItems(strip, dc, box, row);
        if (m_bClipHeader)
            dc->RestoreDC(saved);
    }
    // Drawn after the clip is restored, so these buttons are not confined to the header area and
    // lie on top of the tabs.
    for (int i = strip->GetNavigateButtonCount() - 1; i >= 0; --i)
        strip->GetNavigateButton(i)->Draw(dc);
}

// Tabs may overlap, so the drawing order decides which one is in front. By default the row is
// painted from last to first, each earlier tab covering the edge of the next, and the selected tab
// follows at the end.
void CSTKTabPaintManager::DrawRowItems(CSTKTabManager* strip, CDC* dc, const RECT& rcClip, int row) {
    CSTKTabManager::CRowIndexer::ROW* range = strip->GetRowIndexer()->GetRow(row);
    if (!range)
        return;
    CSTKTabManagerItem* selected = strip->GetSelectedItem();
    auto drawOne = [&](CSTKTabManagerItem* item) {
        // The draw rectangle is used for the clip test, not the item's own, because a selected tab
        // paints beyond its bounds and must also be redrawn when just that margin is exposed.
        RECT drawRect = m_pAppearanceSet->GetButtonDrawRect(item);
        RECT met{};
        if (item->IsVisible() && tabpaintIntersect(met, drawRect, rcClip))
            m_pAppearanceSet->DrawSingleButton(dc, item);
    };
    const int count = strip->GetItemCount();
    int first = range->nFirstItem;
    if (m_pAppearanceSet->m_bButtonsReverseZOrder) {
        // In reverse order the tabs before the selected one are painted forwards and those after
        // it backwards, so both sides rise towards it. With tabs 0 to 4 and 2 selected, the order
        // is 0, 1, 4, 3, 2. If the selected tab is in another row, this loop draws the whole row
        // and the next one finds nothing left.
        for (; first <= range->nLastItem; ++first) {
            CSTKTabManagerItem* item = strip->GetItem(first);
            if (!item || first >= count || item->m_nItemRow != row || item == selected)
                break;
            drawOne(item);
        }
    }
    CSTKTabManagerItem* keep = nullptr;
    // Starts no further than the last existing item, in case the row range reaches beyond the item
    // count. `first` has moved past the tabs already painted above, so none is drawn twice.
    for (int i = std::min(range->nLastItem, count - 1); i >= first; --i) {
        CSTKTabManagerItem* item = strip->GetItem(i);
        if (!item || item->m_nItemRow != row)
            break;
        if (item == selected)
            keep = item;
        else
            drawOne(item);
    }
    if (keep)
        drawOne(keep);
}

// DT_CALCRECT only computes the rectangle and paints nothing. Without a valid font handle the DC's
// current font is measured. The prefix flag must match the one used for drawing, or marks would be
// counted that aren't shown.
int CSTKTabPaintManager::measureText(CDC* dc, const CString& text, CFont* font) {
    HGDIOBJ old = font->GetSafeHandle() ? SelectObject(*dc, font->GetSafeHandle()) : nullptr;
    RECT rc{0, 0, 0, 0};
    ::win::DrawText(*dc, text, text.GetLength(), &rc,
                    DT_CALCRECT | DT_SINGLELINE | DT_NOCLIP | (m_bDrawTextNoPrefix ? DT_NOPREFIX : 0));
    if (old)
        SelectObject(*dc, old);
    return rc.right - rc.left;
}

// Serves both layout and painting, so that the two agree. With `draw` FALSE it returns the length
// the tab wants along the strip and ignores `rc`; with TRUE it paints, also placing the tab's own
// buttons, and returns 0. An item without a strip gives 0 in both cases.
int CSTKTabPaintManager::DrawSingleButtonIconAndText(CDC* dc, CSTKTabManagerItem* item, RECT rc, BOOL draw) {
    CSTKTabManager* strip = item->GetTabManager();
    if (!strip)
        return 0;
    const int position = strip->GetPosition();
    const bool sideStrip = position == 1 || position == 3;
    // Side strips normally have turned text, and layout 5 reverses that: a left strip then has
    // horizontal text, while a top strip has turned text.
    const bool vertical = sideStrip != (m_tabLayout == 5);
    const bool selected = strip->GetSelectedItem() == item;
    const bool showText = !(m_tabLayout == 3 && !selected);
    // The bold font also goes into the measurement, so a tab may want a different length once it
    // is selected or its strip becomes active.
    const bool bold = m_bBoldSelected && selected && strip->IsActive();
    CFont* font = bold ? GetBoldFont(vertical) : GetFont(vertical);

    SIZE icon = m_szIcon;
    const BOOL hasIcon = m_bShowIcons && strip->DrawIcon(dc, POINT{0, 0}, item, FALSE, icon);
    const int iconAlong = vertical ? icon.cy : icon.cx;

    // The tab's own buttons that show: mode 2 always, mode 1 when selected.
    auto shows = [selected](CSTKTabManagerNavigateButton* button) {
        return button->GetVisibility() == 2 || (button->GetVisibility() == 1 && selected);
    };
    if (!draw) {
        int buttons = 0;
        for (int i = 0; i < item->GetButtonCount(); ++i)
            if (shows(item->GetNavigateButton(i))) {
                const SIZE size = item->GetNavigateButton(i)->GetSize();
                buttons += vertical ? size.cy : size.cx;
            }
        // The same 3 pixels are taken off the end of the tab before its buttons are placed when
        // painting.
        if (buttons > 0)
            buttons += 3;
        if (m_tabLayout == 2)
            return ClampButtonLength(m_nFixedTabWidth);
        if (m_tabLayout == 3 && !selected)
            return ClampButtonLength((hasIcon ? iconAlong : 0) + 8);
        int textWidth = 0;
        // The selected tab gets room for the widest caption in the strip, so the text part of its
        // length doesn't change as the selection moves.
        if (m_tabLayout == 3) {
            for (int i = 0; i < strip->GetItemCount(); ++i)
                textWidth = std::max(textWidth, measureText(dc, strip->GetItem(i)->GetCaption(), font));
        } else {
            textWidth = measureText(dc, item->GetCaption(), font);
        }
        // With paddings of 5 and 5, a 16 pixel icon, 40 pixels of text and one 16 pixel button
        // plus its gap, this asks for 10 + 16 + 40 + 19 = 85 before clamping.
        return ClampButtonLength(m_rcButtonTextPadding.left + m_rcButtonTextPadding.right + (hasIcon ? iconAlong : 0) +
                                 textWidth + buttons);
    }

    bool anyButton = false;
    for (int i = 0; i < item->GetButtonCount(); ++i)
        anyButton = anyButton || shows(item->GetNavigateButton(i));
    if (anyButton) {
        (vertical ? rc.bottom : rc.right) -= 3;
        // Placed from the far end inwards, so the last button sits at the edge and the first
        // beside the text. `rc` shrinks by each button, which keeps the caption clear of them.
        for (int i = item->GetButtonCount() - 1; i >= 0; --i) {
            CSTKTabManagerNavigateButton* button = item->GetNavigateButton(i);
            if (!shows(button))
                continue;
            const SIZE size = button->GetSize();
            if (!vertical) {
                // The top is worked out from the bottom so that the full height survives the
                // halving: in a tab from 0 to 21, a button 13 high gets mid 10, bottom 16 and top
                // 3.
                const int mid = (rc.top + rc.bottom) / 2;
                button->SetRect(rc.right - size.cx, mid + size.cy / 2 - size.cy, rc.right, mid + size.cy / 2);
                rc.right -= size.cx;
            } else {
                const int mid = (rc.left + rc.right) / 2;
                button->SetRect(mid - size.cx / 2, rc.bottom - size.cy, mid - size.cx / 2 + size.cx, rc.bottom);
                rc.bottom -= size.cy;
            }
            button->Draw(dc);
        }
    }
    m_pColorSet->SetTextColor(dc, item);
    // Kept before centring and padding are applied, so the focus rectangle surrounds the whole tab
    // apart from its buttons.
    const RECT focus = rc;
    // A tab stretched beyond its content has the surplus shared between both ends: length 100 with
    // content 80 moves each end in by 10. An odd pixel stays with the content.
    if (item->m_nLength > item->m_nContentLength) {
        const int half = (item->m_nLength - item->m_nContentLength) / 2;
        if (!vertical) {
            rc.left += half;
            rc.right -= half;
        } else {
            rc.top += half;
            rc.bottom -= half;
        }
    }
    HGDIOBJ oldFont = font->GetSafeHandle() ? SelectObject(*dc, font->GetSafeHandle()) : nullptr;
    const CString caption = item->GetCaption();
    if (!vertical) {
        rc.left += m_rcButtonTextPadding.left + m_rcButtonMargin.left;
        int top = m_rcButtonMargin.top;
        int bottom = m_rcButtonMargin.bottom;
        // The margins are given for a strip at the top. At the bottom the outer side is below, so
        // they change places.
        if (position == 2)
            std::swap(top, bottom);
        rc.top += top;
        rc.bottom -= bottom;
        if (hasIcon) {
            // An icon too wide for the tab is not drawn, but its space is still taken, which then
            // usually leaves no room for the text either.
            if (icon.cx < rc.right - rc.left)
                strip->DrawIcon(dc, POINT{rc.left - 1, (rc.top + rc.bottom) / 2 - icon.cy / 2}, item, TRUE, icon);
            rc.left += icon.cx + 2;
        }
        if (showText && rc.left < rc.right) {
            // The gap of 2 after the icon isn't part of the measured length, so it is given back
            // on the right; otherwise a caption that fits exactly would lose two pixels and end in
            // an ellipsis.
            rc.right += (hasIcon ? 2 : 0) - m_rcButtonTextPadding.right - m_rcButtonMargin.right;
            if (m_bDrawTextPathEllipsis) {
                DrawTextPathEllipsis(dc, caption, rc,
                                     DT_SINGLELINE | m_nDrawTextFormat | (m_bDrawTextNoPrefix ? DT_NOPREFIX : 0));
            } else {
                // The cut is made only when an ellipsis will follow. Without one the caption goes
                // through whole and is simply clipped at the edge.
                CString shown = m_bDrawTextEndEllipsis ? tabpaintCapped(caption, rc.right - rc.left, false) : caption;
                if (m_bDrawTextHidePrefix)
                    CSTKDrawHelpers::StripMnemonics(shown);
                // Once the marks are stripped, DrawText must not look for them again, or an
                // ampersand meant to be shown would be taken for a mark.
                const UINT format = DT_SINGLELINE | m_nDrawTextFormat | (m_bDrawTextEndEllipsis ? DT_END_ELLIPSIS : 0) |
                                    (m_bDrawTextHidePrefix || m_bDrawTextNoPrefix ? DT_NOPREFIX : 0);
                ::win::DrawText(*dc, shown, shown.GetLength(), &rc, format);
            }
        }
    } else {
        // Turned text reads downwards, so the left padding and margin become space at the top.
        rc.top += m_rcButtonTextPadding.left + m_rcButtonMargin.left;
        // The margin's top is the outer side, which is the left for a left strip. A right strip
        // has its outer side on the right, hence the swap.
        int left = m_rcButtonMargin.top;
        int right = m_rcButtonMargin.bottom;
        if (position == 3)
            std::swap(left, right);
        rc.left += left;
        rc.right -= right;
        if (hasIcon) {
            if (icon.cy < rc.bottom - rc.top)
                strip->DrawIcon(dc, POINT{(rc.left + rc.right) / 2 - icon.cx / 2, rc.top - 1}, item, TRUE, icon);
            rc.top += icon.cy + 2;
        }
        if (showText && rc.top + 8 < rc.bottom) {
            SIZE extent{};
            GetTextExtentPoint32(*dc, caption, caption.GetLength(), &extent);
            // Text turned by 270 degrees grows to the left of its starting point, so x is the
            // right edge of the line. In a tab from 0 to 20 with text 14 high, x is 20 - 6 / 2 =
            // 17 and the text fills 3 to 17. On a right strip one pixel is left out first, giving
            // 18.
            const int x = rc.right - (rc.right - rc.left - (position == 3 ? 1 : 0) - extent.cy) / 2;
            // DrawText measures along the reading direction, so the rectangle's width is the tab's
            // length: a tab 20 wide and 100 high gets a rectangle 100 wide. That is what the
            // ellipsis is fitted to.
            RECT text{x, rc.top, x + rc.bottom - rc.top,
                      rc.bottom - std::max(m_rcButtonTextPadding.right - 4, 0) - m_rcButtonMargin.right};
            CString shown = m_bDrawTextEndEllipsis && !m_bDrawTextPathEllipsis
                                ? tabpaintCapped(caption, text.right - text.left, false)
                                : caption;
            if (!m_bDrawTextNoPrefix)
                CSTKDrawHelpers::StripMnemonics(shown);
            // DT_NOCLIP is needed because the turned glyphs fall to the left of x, outside this
            // rectangle. The marks are stripped beforehand, so turned captions show no underlined
            // letter.
            const UINT format = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
            if (m_bDrawTextPathEllipsis)
                DrawTextPathEllipsis(dc, shown, text, format);
            else
                ::win::DrawText(*dc, shown, shown.GetLength(), &text,
                                format | (m_bDrawTextEndEllipsis ? DT_END_ELLIPSIS : 0));
        }
    }
    if (oldFont)
        SelectObject(*dc, oldFont);
    if (selected && strip->HasFocus())
        DrawFocusRect(dc, item, focus);
    return 0;
}

// ---- appearance set base ----

void CSTKTabPaintManager::CAppearanceSet::RefreshMetrics() {
    HDC screen = GetDC(nullptr);
    // Without a screen DC the previous button height stays in force.
    if (!screen)
        return;
    HGDIOBJ old = nullptr;
    if (m_pPaintManager && m_pPaintManager->GetFont(FALSE)->GetSafeHandle())
        old = SelectObject(screen, m_pPaintManager->GetFont(FALSE)->GetSafeHandle());
    // A single space is enough, as the height depends on the font and not on the character.
    SIZE size{};
    GetTextExtentPoint32(screen, " ", 1, &size);
    if (old)
        SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    // A font 13 high would give 16 and is raised to 18; one 17 high gives 20.
    m_nButtonHeight = std::max(size.cy + 3, 18);
}

// The thickness of the header, measured away from the client; for side strips it is a width. Two
// rows of 20 with a row margin of 1 make 41, plus the header margins.
int CSTKTabPaintManager::CAppearanceSet::GetHeaderHeight(CSTKTabManager* strip) {
    const int rows = strip->GetRowIndexer()->GetRowCount();
    const int b = GetButtonHeight(strip);
    int middle = rows * b + (rows - 1) * m_nRowMargin;
    // In layout 5 the tab lengths run across the strip, so the longest tab sets the least
    // thickness.
    if (m_pPaintManager->GetLayout() == 5)
        for (int i = 0; i < strip->GetItemCount(); ++i)
            middle = std::max(middle, strip->GetItem(i)->m_nLength);
    return m_rcHeaderMargin.top + m_rcHeaderMargin.bottom + middle;
}

RECT CSTKTabPaintManager::CAppearanceSet::GetHeaderRect(RECT rc, CSTKTabManager* strip) {
    const int height = GetHeaderHeight(strip);
    switch (strip->GetPosition()) {
    case 1: rc.right = rc.left + height; break;
    case 2: rc.top = rc.bottom - height; break;
    case 3: rc.left = rc.right - height; break;
    default: rc.bottom = rc.top + height; break;
    }
    return rc;
}

// Client and header share one pixel line: a top header ending at 24 gives a client starting at 23.
// This lets the selected tab paint over the client's border and appear connected to it.
RECT CSTKTabPaintManager::CAppearanceSet::GetClientRect(RECT rc, CSTKTabManager* strip) {
    const RECT header = GetHeaderRect(rc, strip);
    switch (strip->GetPosition()) {
    case 1: rc.left = header.right - 1; break;
    case 2: rc.bottom = header.top + 1; break;
    case 3: rc.right = header.left + 1; break;
    default: rc.top = header.bottom - 1; break;
    }
    return rc;
}

RECT CSTKTabPaintManager::CAppearanceSet::GetClientMargin() { return m_pPaintManager->m_rcClientMargin; }

// The empty rectangle is fine here because measuring doesn't read it.
int CSTKTabPaintManager::CAppearanceSet::GetButtonLength(CDC* dc, CSTKTabManagerItem* item) {
    return m_pPaintManager->DrawSingleButtonIconAndText(dc, item, RECT{}, FALSE);
}

// The largest of three wishes: the font-based height, the minimum the strip asks for, and the icon
// with 4 pixels to spare. The icon's longer side counts, so the same rule holds for turned tabs.
int CSTKTabPaintManager::CAppearanceSet::GetButtonHeight(CSTKTabManager* strip) {
    const RECT& margin = m_pPaintManager->m_rcButtonMargin;
    int h = margin.top + margin.bottom + m_nButtonHeight;
    SIZE minimum{};
    strip->GetItemMetrics(nullptr, &minimum, nullptr);
    h = std::max(h, static_cast<int>(minimum.cy));
    if (m_pPaintManager->m_bShowIcons) {
        SIZE icon = m_pPaintManager->m_szIcon;
        if (strip->DrawIcon(nullptr, POINT{0, 0}, nullptr, FALSE, icon))
            h = std::max(h, static_cast<int>(margin.top + margin.bottom + std::max(icon.cx, icon.cy) + 4));
    }
    return h;
}

// Extends the tab along the strip by half its thickness at both ends, leaving room for slanted
// sides: a tab 20 high grows by 10 to the left and to the right.
RECT CSTKTabPaintManager::CAppearanceSet::SlantedButtonRect(const CSTKTabManagerItem* item) {
    RECT rc = item->GetRect();
    if (item->GetTabManager()->IsHorizontalPosition()) {
        const int half = (rc.bottom - rc.top) / 2;
        rc.left -= half;
        rc.right += half;
    } else {
        const int half = (rc.right - rc.left) / 2;
        rc.top -= half;
        rc.bottom += half;
    }
    return rc;
}

// The 2 pixels match the amount by which the property page enlarges a selected tab. DrawRowItems
// skips tabs whose rectangle misses the clip, so an appearance that paints further out needs a
// larger one.
RECT CSTKTabPaintManager::CAppearanceSet::GetButtonDrawRect(const CSTKTabManagerItem* item) {
    const RECT& rc = item->GetRect();
    return RECT{rc.left - 2, rc.top - 2, rc.right + 2, rc.bottom + 2};
}

void CSTKTabPaintManager::CAppearanceSet::DrawTabControl(CSTKTabManager* strip, CDC* dc, RECT rc) {
    m_pPaintManager->DrawTabControlEx(strip, dc, rc);
}

RECT CSTKTabPaintManager::CAppearanceSet::FillTabControl(CSTKTabManager*, CDC*, RECT rc) { return rc; }

void CSTKTabPaintManager::CAppearanceSet::RepositionTabControl(CSTKTabManager* strip, CDC* dc, RECT rc) {
    m_pPaintManager->RepositionTabControlEx(strip, dc, rc);
}

// Works inwards in the order used for painting: control margin, header, client margin, then the
// client's border. Client frame 0 takes 2 pixels on all sides for its double border lines, frame 1
// takes 2 on the side facing the header, and other values take nothing.
void CSTKTabPaintManager::CAppearanceSet::AdjustClientRect(CSTKTabManager* strip, RECT& rc) {
    const int position = strip->GetPosition();
    const RECT& cm = m_pPaintManager->m_rcControlMargin;
    DeflateRectByPosition(rc, cm.left, cm.top, cm.right, cm.bottom, position);
    rc = GetClientRect(rc, strip);
    const RECT margin = GetClientMargin();
    DeflateRectByPosition(rc, margin.left, margin.top, margin.right, margin.bottom, position);
    if (m_pPaintManager->m_clientFrame == 0)
        DeflateRectByPosition(rc, 2, 2, 2, 2, position);
    else if (m_pPaintManager->m_clientFrame == 1)
        DeflateRectByPosition(rc, 0, 2, 0, 0, position);
}

// `rc` goes in and out: part 1 paints nothing and just adjusts it, while the other parts paint and
// leave it unchanged. Without a static frame, part 0 does nothing.
void CSTKTabPaintManager::CAppearanceSet::DrawWorkspacePart(CDC* dc, RECT* rc, int part) {
    CColorSet* colors = m_pPaintManager->GetColorSet();
    if (!m_pPaintManager->m_bStaticFrame) {
        if (part == 1)
            *rc = RECT{rc->left - 2, rc->top - 2, rc->right + 2, rc->bottom + 2};
        else if (part == 2 || part == 3)
            tabpaintFill(dc, *rc, colors->m_clrHeaderFace.clrLight);
        return;
    }
    switch (part) {
    case 0: {
        const int w = rc->right - rc->left;
        const int h = rc->bottom - rc->top;
        // Both frames start at 0, 0 and use just the size of `rc`, so the DC's origin must be the
        // corner of the area being framed.
        tabpaintFrame(dc, RECT{1, 0, w - 2, h - 1}, GetSysColor(COLOR_3DFACE));
        tabpaintFrame(dc, RECT{0, 0, w, h}, colors->m_clrFrameBorder);
        break;
    }
    case 1: rc->top -= 1; break;
    case 2:
        tabpaintFill(dc, *rc, colors->m_clrControlFace);
        DrawVerticalLine(dc, rc->right - 1, rc->top, rc->bottom - rc->top, colors->m_clrFrameBorder);
        break;
    case 3:
        tabpaintFill(dc, *rc, colors->m_clrControlFace);
        DrawHorizontalLine(dc, rc->left, rc->bottom - 1, rc->right - rc->left, colors->m_clrFrameBorder);
        break;
    default: break;
    }
}

// ---- the property page ----

RECT CSTKTabPaintManager::CAppearanceSetPropertyPage::GetClientMargin() {
    // A copy, so the extra space for themed drawing doesn't add up in the painter's own margin
    // from call to call.
    RECT margin = m_pPaintManager->m_rcClientMargin;
    if (m_pPaintManager->GetColorSet()->IsAppThemed() && m_pPaintManager->m_clientFrame == 0) {
        margin.right += 2;
        const int position = m_pPaintManager->GetPosition();
        if (position == 0 || position == 1)
            margin.bottom += 2;
    }
    return margin;
}

RECT CSTKTabPaintManager::CAppearanceSetPropertyPage::FillTabControl(CSTKTabManager* strip, CDC* dc, RECT rc) {
    CColorSet* colors = m_pPaintManager->GetColorSet();
    const int position = strip->GetPosition();
    RECT header = GetHeaderRect(rc, strip);
    // The header fill reaches one pixel further towards the client, so no unpainted line can show
    // between them. The client is painted afterwards and covers the overlap.
    InflateRectByPosition(header, 0, 0, 0, 1, position);
    colors->FillHeader(dc, header, strip);
    const RECT client = GetClientRect(rc, strip);
    const COLORREF light = colors->m_csPropertyPage[0];
    const COLORREF shadow = colors->m_csPropertyPage[1];
    const COLORREF dark = colors->m_csPropertyPage[2];
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    switch (m_pPaintManager->m_clientFrame) {
    case 0:
        colors->FillClient(dc, client, strip);
        if (light != CLR_NONE && dark != CLR_NONE)
            Draw3dFrame(dc, client, light, dark);
        // Lies just inside the dark lines and makes the bottom and right edges two pixels thick.
        if (shadow != CLR_NONE) {
            DrawHorizontalLine(dc, client.left + 1, client.bottom - 2, w - 2, shadow);
            DrawVerticalLine(dc, client.right - 2, client.top + 1, h - 2, shadow);
        }
        break;
    case 1:
        // Only the client's side facing the header gets a line. Top and left strips show a single
        // light one; bottom and right strips show dark outside and shadow inside.
        switch (position) {
        case 0: DrawHorizontalLine(dc, client.left, client.top, w, light); break;
        case 1: DrawVerticalLine(dc, client.left, client.top, h, light); break;
        case 2:
            DrawHorizontalLine(dc, client.left, client.bottom - 1, w, dark);
            DrawHorizontalLine(dc, client.left, client.bottom - 2, w, shadow);
            break;
        default:
            DrawVerticalLine(dc, client.right - 1, client.top, h, dark);
            DrawVerticalLine(dc, client.right - 2, client.top, h, shadow);
            break;
        }
        break;
    default: break;
    }
    return rc;
}

void CSTKTabPaintManager::CAppearanceSetPropertyPage::DrawSingleButton(CDC* dc, CSTKTabManagerItem* item) {
    CSTKTabManager* strip = item->GetTabManager();
    CColorSet* colors = m_pPaintManager->GetColorSet();
    const int position = strip->GetPosition();
    RECT rc = item->GetRect();
    const bool selected = item->IsSelected();
    // The selected tab grows by 2 pixels to stand out over its neighbours. At the top and left it
    // doesn't grow towards the client, where it has to end level with the others.
    if (selected) {
        if (position == 0)
            rc = RECT{rc.left - 2, rc.top - 2, rc.right + 2, rc.bottom};
        else if (position == 1)
            rc = RECT{rc.left - 2, rc.top - 2, rc.right, rc.bottom + 2};
        else
            rc = RECT{rc.left - 2, rc.top - 2, rc.right + 2, rc.bottom + 2};
    }
    // Fills the inside, leaving the outermost pixels to the edge lines, and returns the colour
    // used to open the tab towards the client below.
    const COLORREF c = colors->FillPropertyButton(dc, RECT{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1}, item);
    const COLORREF light = colors->m_csPropertyPage[0];
    const COLORREF shadow = colors->m_csPropertyPage[1];
    const COLORREF dark = colors->m_csPropertyPage[2];
    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    const int W = R - L, H = B - T;
    auto fill = [dc](int x, int y, int w, int h, COLORREF color) { tabpaintFill(dc, RECT{x, y, x + w, y + h}, color); };
    auto pixel = [dc](int x, int y, COLORREF color) {
        if (color != CLR_NONE)
            dc->SetPixel(x, y, color);
    };
    // Only row 0 touches the client; a selected tab in a row further back keeps its closed edge.
    const bool join = selected && item->m_nItemRow == 0;
    switch (position) {
    case 0:
        // For a tab 50 wide and 20 high at 0, 0: the left edge covers rows 2 to 19, the top
        // columns 2 to 47, and single pixels at 1, 1 and 48, 1 round the corners. The dark right
        // edge is column 49 with the shadow in column 48.
        fill(L, T + 2, 1, H - 2, light);
        pixel(L + 1, T + 1, light);
        fill(L + 2, T, W - 4, 1, light);
        pixel(R - 2, T + 1, dark);
        fill(R - 1, T + 2, 1, H - 3, dark);
        fill(R - 2, T + 2, 1, H - 3, shadow);
        // Overpaints the line between tab and client with the tab's own fill, so the two look like
        // one surface.
        if (join)
            DrawHorizontalLine(dc, L + 1, B - 1, W - 3, c);
        break;
    case 1:
        fill(L + 2, T, W - 2, 1, light);
        pixel(L + 1, T + 1, light);
        fill(L, T + 2, 1, H - 4, light);
        fill(L + 1, B - 2, W - 2, 1, shadow);
        fill(L + 2, B - 1, W - 3, 1, dark);
        // These two pixels come after the lines because they replace the first pixel of both,
        // which rounds the lower left corner.
        pixel(L + 2, B - 2, dark);
        pixel(L + 2, B - 1, shadow);
        if (join)
            DrawVerticalLine(dc, R - 1, T + 1, H - 3, c);
        break;
    case 2:
        fill(L, T + 1, 1, H - 2, light);
        pixel(L + 1, B - 1, light);
        fill(L + 2, B - 1, W - 4, 1, shadow);
        // Here the shadow takes the tab's last row and the dark line the row just below `rc`.
        fill(L + 2, B, W - 4, 1, dark);
        pixel(R - 2, B - 1, dark);
        fill(R - 1, T, 1, H - 1, dark);
        fill(R - 2, T, 1, H - 1, shadow);
        if (join)
            DrawHorizontalLine(dc, L + 1, T + 1, W - 1, c);
        break;
    default:
        fill(L + 1, T, W - 2, 1, light);
        pixel(R - 1, T + 1, light);
        fill(R - 1, T + 2, 1, H - 4, shadow);
        fill(R, T + 2, 1, H - 4, dark);
        pixel(R - 1, B - 2, dark);
        fill(L + 1, B - 2, W - 2, 1, shadow);
        fill(L + 1, B - 1, W - 2, 1, dark);
        if (join)
            DrawVerticalLine(dc, L + 1, T + 1, H - 1, c);
        break;
    }
    // Passes the enlarged rectangle, so icon and caption move along with a selected tab.
    m_pPaintManager->DrawSingleButtonIconAndText(dc, item, rc, TRUE);
}

}  // namespace VNT
