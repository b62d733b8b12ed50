/*
 * Paints docking panes: group backgrounds, captions with their buttons and icons, splitters, and
 * in the default theme the floating frames too. RefreshMetrics must run before painting, because
 * it loads the colour table, caption fonts, visual-style handles and the caption and tab heights
 * that layout and drawing share. DrawPane fills a group, hands the tab strip to the pane tab
 * painter and leaves the caption to the virtual DrawCaption, while AdjustClientRect takes the same
 * strips off the area left for the pane. A theme's caption code works inwards from both ends:
 * buttons first, which shortens the rectangle, then the icon, then the title in what remains.
 * Colours are mostly named by table entry and looked up through GetColor.
 */
#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/drawing/NonClientMetrics.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"
#include "toolkit/dockingpane/panes/DockingPaneMiniWnd.h"
#include "toolkit/dockingpane/panes/DockingPaneRects.h"
#include "toolkit/dockingpane/panes/DockingPaneSplitterContainer.h"
#include "toolkit/dockingpane/panes/DockingPaneThemes.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include <algorithm>
#include <cstring>

namespace VNT {

namespace {

// The height of a blank in font (the desktop's DC measures).
int paintBlankHeight(win::CFont* font) {
    // Without a screen DC the answer is 0, which the two height functions below turn into their
    // minimum.
    const win::HDC screen = win::GetDC(nullptr);
    if (!screen)
        return 0;
    win::CDC dc;
    dc.Attach(screen);
    // A null font, or one not yet created, is not selected, so the DC's default font is measured
    // instead.
    win::CFont* old = font && font->m_hObject ? dc.SelectObject(font) : nullptr;
    const int height = dc.GetTextExtent(" ", 1).cy;
    if (old)
        dc.SelectObject(old);
    // The handle came from GetDC and has to go back through ReleaseDC. Detaching first keeps the
    // CDC destructor from deleting it.
    dc.Detach();
    win::ReleaseDC(nullptr, screen);
    return height;
}

// LineTo leaves out the end pixel, so a line from x - 4 to x + 3 covers seven pixels, x - 4 to x +
// 2. The glyphs below count on this.
void paintLine(win::CDC* dc, int x1, int y1, int x2, int y2) {
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

// Takes a position and a size, not two corners: x 5 with cx 3 fills columns 5 to 7.
void paintFill(win::CDC* dc, int x, int y, int cx, int cy, win::COLORREF color) {
    const win::RECT rc{x, y, x + cx, y + cy};
    dc->FillSolidRect(&rc, color);
}

// The owner's selected pane: a group's, or a floating frame's only pane.
const CSTKDockingPane* paintSelectedPane(const CSTKDockingPaneBase* owner) {
    if (!owner)
        return nullptr;
    if (owner->GetType() == stkDockingPaneTypeTabbedContainer)
        return static_cast<const CSTKDockingPaneTabbedContainer*>(owner)->GetSelected();
    if (owner->GetType() == stkDockingPaneTypeMiniWnd) {
        // A frame holding several panes has no single pane to speak for it, so it gets null like
        // an owner of another type. Callers then treat the caption as enabled and without an icon.
        CSTKDockingPaneList panes;
        const_cast<CSTKDockingPaneBase*>(owner)->FindPane(stkDockingPaneTypePane, &panes);
        if (panes.size() == 1)
            return static_cast<const CSTKDockingPane*>(panes.front());
    }
    return nullptr;
}

}  // namespace

const CSTKDockingPane* STKDockingCaptionPane(const CSTKDockingPaneBase* owner) { return paintSelectedPane(owner); }

// The blank's height counts only above 13: with extra 4, a blank of 10 gives 17 and a blank of 16
// gives 20.
int STKDockingCaptionHeight(int blankHeight, int extra) { return std::max(13, blankHeight) + extra; }

// Keeps five pixels above and below the text on average, but not less than 24 in all: a blank of
// 14 gives 24, one of 16 gives 26.
int STKDockingTabsHeight(int blankHeight) { return std::max(24, blankHeight + 10); }

// Creates the two tab painters, which live as long as this object holds its reference, and sets
// them up differently for pane tabs and auto-hide tabs. The colour table is filled here as well,
// so GetColor works before the first RefreshMetrics; the fonts and visual-style handles are not
// ready until then.
CSTKDockingPanePaintManager::CSTKDockingPanePaintManager() {
    m_pPaneTabPaintManager = new CSTKTabPaintManager;
    m_pPaneTabPaintManager->SetLayout(1);
    m_pPaneTabPaintManager->SetPosition(2);
    m_pPaneTabPaintManager->m_clientFrame = 1;
    m_pPaneTabPaintManager->m_bBoldSelected = win::FALSE;
    m_pPaneTabPaintManager->m_toolBehaviour = 1;
    m_pAutoHideTabPaintManager = new CSTKTabPaintManager;
    m_pAutoHideTabPaintManager->SetLayout(3);
    m_pAutoHideTabPaintManager->m_clientFrame = 2;
    m_pAutoHideTabPaintManager->m_bBoldSelected = win::FALSE;
    m_pAutoHideTabPaintManager->m_bInvertGradient = win::TRUE;
    m_pAutoHideTabPaintManager->m_bFillBackground = win::FALSE;
    for (int i = 0; i < STKCOLOR_COUNT; ++i)
        m_arrColor[i] = CSTKColorManager::Instance().GetColor(static_cast<win::COLORREF>(i));
}

// The tab painters are reference counted, so this gives up the object's own reference rather than
// deleting them.
CSTKDockingPanePaintManager::~CSTKDockingPanePaintManager() {
    if (m_pPaneTabPaintManager)
        m_pPaneTabPaintManager->InternalRelease();
    if (m_pAutoHideTabPaintManager)
        m_pAutoHideTabPaintManager->InternalRelease();
}

// A number outside the table is returned as the colour itself, so callers can pass either an entry
// or a plain colour. The entry wins where the two overlap: RGB(5, 0, 0) has the value 5 and is
// read as entry 5.
win::COLORREF CSTKDockingPanePaintManager::GetColor(int index) const {
    if (index >= 0 && index < STKCOLOR_COUNT)
        return m_arrColor[index];
    return static_cast<win::COLORREF>(index);
}

// Overrides single entries; indices outside the table are skipped. Both arrays must hold count
// elements. RefreshMetrics reloads the whole table, so a theme has to apply its overrides after
// calling the base RefreshMetrics.
void CSTKDockingPanePaintManager::SetColors(int count, const int* indices, const win::COLORREF* colors) {
    for (int i = 0; i < count; ++i)
        if (indices[i] >= 0 && indices[i] < STKCOLOR_COUNT)
            m_arrColor[indices[i]] = colors[i];
}

// Resolves the two indirect settings. The default one follows the colour manager and yields no
// theme while Luna colours are disabled; the automatic one takes the detected theme without
// looking at that switch. Any other setting is already a theme and is returned unchanged.
int CSTKDockingPanePaintManager::GetCurrentSystemTheme() const {
    const CSTKColorManager& colors = CSTKColorManager::Instance();
    if (m_nSystemTheme == stkSystemThemeDefault)
        return colors.m_bDisableLunaColors ? stkSystemThemeNone : colors.GetCurrentSystemTheme();
    if (m_nSystemTheme == stkSystemThemeAuto)
        return colors.GetDetectedSystemTheme();
    return m_nSystemTheme;
}

// Rebuilds everything derived from system settings. The order matters: the global colours are
// refreshed before they are copied, and the table is copied before the splitter colours read it. A
// derived theme calls this first and then makes its own changes, since the table and
// m_bStyleGradients are reset here.
void CSTKDockingPanePaintManager::RefreshMetrics() {
    CSTKColorManager::RefreshGlobalColors();
    for (int i = 0; i < STKCOLOR_COUNT; ++i)
        m_arrColor[i] = CSTKColorManager::Instance().GetColor(static_cast<win::COLORREF>(i));
    m_clrSplitterGripper.SetStandardValue(GetColor(16));
    m_clrSplitter.SetStandardValue(GetColor(15));
    const win::COLORREF face = win::GetSysColor(win::COLOR_BTNFACE);
    m_clrSplitterGradient.SetStandardValue(
        face, CSTKColorManager::BlendColors(face, win::GetSysColor(win::COLOR_WINDOW), 205), 0.5f);
    // Only the standard font is fetched again. A font set by the caller with useStandardFont false
    // survives the refresh, together with the caption height measured from it.
    if (m_bUseStandardFont) {
        STKNonClientMetrics ncm;
        if (!m_bUseBoldCaptionFont)
            ncm.lfSmCaptionFont.lfWeight = 400;
        // Passing TRUE keeps the standard-font flag set, so the next refresh follows the system
        // font again. The call also changes the structure, which is harmless for this local one.
        SetCaptionFontIndirect(&ncm.lfSmCaptionFont, win::TRUE);
    }
    // The handles stay closed when visual styles are unavailable. The drawing code asks
    // IsThemeOpen each time and falls back to plain frames.
    m_themeExplorerBar.OpenThemeData(nullptr, "EXPLORERBAR");
    m_themeButton.OpenThemeData(nullptr, "BUTTON");
    m_themeToolbar.OpenThemeData(nullptr, "TOOLBAR");
    m_themeWindow.OpenThemeData(nullptr, "WINDOW");
    m_pPaneTabPaintManager->RefreshMetrics();
    m_pAutoHideTabPaintManager->RefreshMetrics();
    // Measured after the tab painter's refresh, so that the height fits its current font.
    m_nTabsHeight = STKDockingTabsHeight(paintBlankHeight(m_pPaneTabPaintManager->GetFont(win::FALSE)));
    // Reset on each refresh. A theme that wants the gradient look of button style 2 must set it
    // again after the base call.
    m_bStyleGradients = win::FALSE;
}

// Builds the horizontal and the vertical caption font from one description and measures the
// caption height. The caller's structure is altered on the way (escapement, orientation and
// perhaps height), so it should not be reused as the original font. A null pointer changes only
// the flag and keeps the present fonts.
void CSTKDockingPanePaintManager::SetCaptionFontIndirect(win::LOGFONT* lf, win::BOOL useStandardFont) {
    m_bUseStandardFont = useStandardFont;
    if (!lf)
        return;
    m_fntCaption.DeleteObject();
    m_fntCaption.CreateFontIndirect(lf);
    // Escapement is in tenths of a degree: 2700 turns the text by 270 degrees, so that it reads
    // downwards.
    lf->lfEscapement = 2700;
    lf->lfOrientation = 900;
    // Small turned text is enlarged to a character height of 11: -8 becomes -11, while -12 stays.
    // The horizontal font already exists and keeps the requested size.
    if (lf->lfHeight <= -1 && lf->lfHeight >= -10)
        lf->lfHeight = -11;
    m_fntCaptionVertical.DeleteObject();
    m_fntCaptionVertical.CreateFontIndirect(lf);
    // Measured with the horizontal font alone; vertical captions use the same number as their
    // width.
    m_nCaptionHeight = STKDockingCaptionHeight(paintBlankHeight(&m_fntCaption), m_nCaptionHeightExtra);
}

// Paints back to front: the background of the whole group, then the tab strip, then the caption.
// The tab painter gets the rectangle without the caption, while DrawCaption gets the full one and
// finds its own strip in it.
void CSTKDockingPanePaintManager::DrawPane(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) {
    dc->FillSolidRect(&rc, GetColor(15));
    dc->SetBkMode(win::TRANSPARENT);
    if (pane->IsTabsVisible()) {
        win::RECT tabs = rc;
        AdjustCaptionRect(pane, tabs);
        m_pPaneTabPaintManager->DrawTabControl(pane, dc, tabs);
    }
    if (pane->IsTitleVisible())
        DrawCaption(dc, pane, rc);
}

// Takes the caption strip off the top, or off the left for a vertical caption. The top and bottom
// margins count in both cases: a height of 17 with margins of 1 and 2 moves the edge by 20. An
// untitled group keeps its rectangle.
void CSTKDockingPanePaintManager::AdjustCaptionRect(const CSTKDockingPaneTabbedContainer* pane, win::RECT& rc) {
    if (!pane->IsTitleVisible())
        return;
    const int t = m_nCaptionHeight + m_rcCaptionMargin.top + m_rcCaptionMargin.bottom;
    if (pane->IsCaptionVertical())
        rc.left += t;
    else
        rc.top += t;
}

// Reduces rc to the area left for the pane's content, caption first and tabs second, in the same
// order as DrawPane. With reposition the tabs are laid out as well; without it only the rectangle
// is worked out.
void CSTKDockingPanePaintManager::AdjustClientRect(CSTKDockingPaneTabbedContainer* pane, win::RECT& rc,
                                                   win::BOOL reposition) {
    const int left = rc.left;
    const int top = rc.top;
    AdjustCaptionRect(pane, rc);
    if (!pane->IsTabsVisible())
        return;
    if (reposition) {
        // The strip lies in the group's own client coordinates.
        const win::HWND hwnd = pane->GetPaneHwnd();
        const win::HDC hdc = win::GetDC(hwnd);
        win::RECT local = rc;
        // Makes the group's own corner the origin. With rc starting at (100, 50) and a caption of
        // 20, the strip's rectangle starts at (100, 70) and becomes (0, 20).
        STKOffsetRect(&local, -left, -top);
        m_pPaneTabPaintManager->RepositionTabControl(pane, win::CDC::FromHandle(hdc), local);
        win::ReleaseDC(hwnd, hdc);
    }
    m_pPaneTabPaintManager->AdjustClientRect(pane, rc);
}

// Places and draws the buttons from the far end of the caption (right, or bottom when vertical)
// and then shortens rc to what is left for icon and title. Example: rc from 0 to 200 with size 14,
// gap 0 and two visible buttons gives slots 186 to 200 and 172 to 186, and rc.right becomes 172.
// The rectangles stay stored in the buttons, in the coordinates of rc.
void CSTKDockingPanePaintManager::DrawCaptionButtons(win::CDC* dc,
                                                     const std::vector<CSTKDockingPaneCaptionButton*>& buttons,
                                                     win::RECT& rc, win::COLORREF color, int size, int gap,
                                                     win::BOOL vertical) {
    win::RECT slot = vertical ? win::RECT{(rc.left + rc.right) / 2 - size / 2, rc.bottom - size,
                                          (rc.left + rc.right) / 2 - size / 2 + size, rc.bottom}
                              : win::RECT{rc.right - size, (rc.top + rc.bottom) / 2 - size / 2, rc.right,
                                          (rc.top + rc.bottom) / 2 - size / 2 + size};
    bool first = true;
    bool drawn = false;
    for (CSTKDockingPaneCaptionButton* button : buttons) {
        // The list is taken to belong to one owner, so its first button, even a hidden one,
        // settles the colour for all: entry 17 when the selected pane's actions are disabled.
        if (first) {
            first = false;
            const CSTKDockingPane* selected = paintSelectedPane(button->GetPane());
            if (selected && !(selected->GetEnabled() & stkPaneEnableActions))
                color = GetColor(17);
        }
        // A hidden button gets an empty rectangle, so no earlier position lingers, and it uses up
        // no slot.
        if (!button->IsVisible()) {
            button->SetRect(win::RECT{0, 0, 0, 0});
            continue;
        }
        button->SetRect(slot);
        DrawCaptionButton(dc, button, color);
        drawn = true;
        if (vertical)
            STKOffsetRect(&slot, 0, -(size + gap));
        else
            STKOffsetRect(&slot, -(size + gap), 0);
    }
    // With no visible button rc keeps its full length.
    if (!drawn)
        return;
    // slot is the next free one: its far edge ends the caption.
    if (vertical)
        rc.bottom = slot.bottom;
    else
        rc.right = slot.right;
}

namespace {

// A caption button's owner counts as active unless it is a tabbed
// container or a floating frame that is not.
bool captionOwnerActive(const CSTKDockingPaneCaptionButton* button) {
    const CSTKDockingPaneBase* owner = button->GetPane();
    if (!owner)
        return true;
    if (owner->GetType() == stkDockingPaneTypeTabbedContainer)
        return static_cast<const CSTKDockingPaneTabbedContainer*>(owner)->IsActive() != win::FALSE;
    if (owner->GetType() == stkDockingPaneTypeMiniWnd)
        return static_cast<const CSTKDockingPaneMiniWnd*>(owner)->IsActive() != win::FALSE;
    return true;
}

}  // namespace

// Caption button styles 3 to 6: 1 when the style drew the whole button, 2
// when it drew the frame and the glyph follows (in `color`), 0 when its
// handle is not open (or the button is not one the style draws), so the
// button takes style 1.
int CSTKDockingPanePaintManager::drawStyledCaptionButton(win::CDC* dc, CSTKDockingPaneCaptionButton* button,
                                                         win::COLORREF* color) {
    constexpr int kHeaderClose = 2, kHeaderPin = 3, kPushButton = 1, kToolbarButton = 1, kSmallClose = 19;
    constexpr int kTextColor = 3803;
    const win::RECT rc = button->GetRect();
    const bool pressed = button->m_bPressed != 0;
    const bool hot = button->m_bSelected != 0;
    const win::UINT id = button->GetID();
    const win::HDC hdc = dc->GetSafeHdc();
    const int style = m_nCaptionButtonStyle;
    // Explorer-bar parts exist here for close and auto-hide only. The other buttons of style 3,
    // and these two if the draw call fails, go on to the push-button part below.
    if (style == 3 && m_themeExplorerBar.IsThemeOpen() &&
        (id == STK_IDS_DOCKINGPANE_CLOSE || id == STK_IDS_DOCKINGPANE_AUTOHIDE)) {
        int part = kHeaderClose, state = 0;
        if (id == STK_IDS_DOCKINGPANE_CLOSE) {
            // The close button of an active caption is drawn as if hot when active captions are
            // highlighted, even without the mouse over it.
            const bool lit = hot || (m_bHighlightActiveCaption && captionOwnerActive(button));
            state = pressed ? 3 : lit ? 2 : 1;
        } else {
            part = kHeaderPin;
            // The pin has two sets of states: 1 to 3 while bit 0x02 is set, 4 to 6 while it is
            // clear. A hot pin with the bit clear is 2 + 3 = 5. The same bit selects the lying pin
            // in DrawCaptionButtonGlyph.
            state = (pressed ? 3 : hot ? 2 : 1) + ((button->m_dwState & 0x02) ? 0 : 3);
        }
        if (m_themeExplorerBar.DrawThemeBackground(hdc, part, state, &rc, nullptr) == 0)
            return 1;
    }
    if ((style == 3 || style == 4) && m_themeButton.IsThemeOpen()) {
        const int state = pressed ? 3 : hot ? 2 : 0;
        // An idle button has no frame and keeps the caller's glyph colour. Hot and pressed ones
        // ask the style for its text colour, so that the glyph suits the button face.
        if (state) {
            m_themeButton.DrawThemeBackground(hdc, kPushButton, state, &rc, nullptr);
            m_themeButton.GetThemeColor(kPushButton, state, kTextColor, color);
        }
        return 2;
    }
    // Works like the push-button case, except that the glyph keeps the caller's colour in every
    // state.
    if (style == 5 && m_themeToolbar.IsThemeOpen()) {
        if (pressed || hot)
            m_themeToolbar.DrawThemeBackground(hdc, kToolbarButton, pressed ? 3 : 2, &rc, nullptr);
        return 2;
    }
    // This part includes its own cross, so the result is 1 and no glyph follows. Other buttons of
    // style 6 return 0 and take style 1. A pressed or hot state comes before the owner's; state 5
    // is for an inactive owner.
    if (style == 6 && m_themeWindow.IsThemeOpen() && id == STK_IDS_DOCKINGPANE_CLOSE) {
        const int state = pressed ? 3 : hot ? 2 : captionOwnerActive(button) ? 1 : 5;
        m_themeWindow.DrawThemeBackground(hdc, kSmallClose, state, &rc, nullptr);
        return 1;
    }
    return 0;
}

// Draws the frame by style and then the glyph. button->SetRect must have run before, as
// DrawCaptionButtons does, since both frame and centre come from the stored rectangle. color is a
// local copy, so a change for one button does not reach the next.
void CSTKDockingPanePaintManager::DrawCaptionButton(win::CDC* dc, CSTKDockingPaneCaptionButton* button,
                                                    win::COLORREF color) {
    const win::RECT rc = button->GetRect();
    win::POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    const bool pressed = button->m_bPressed != 0;
    const bool hot = button->m_bSelected != 0;
    // A result of 0 matches neither test and goes on to the switch, where styles 3 to 6 land in
    // the default branch.
    if (m_nCaptionButtonStyle >= 3 && m_nCaptionButtonStyle <= 6) {
        const int styled = drawStyledCaptionButton(dc, button, &color);
        if (styled == 1)
            return;
        if (styled == 2) {
            DrawCaptionButtonGlyph(dc, button, centre, color);
            return;
        }
    }
    switch (m_nCaptionButtonStyle) {
    case 0: {
        // A push button: raised, sunk while pressed.
        dc->FillSolidRect(&rc, GetColor(15));
        CSTKTabPaintManager::Draw3dFrame(dc, rc, GetColor(pressed ? 16 : 20), GetColor(pressed ? 20 : 21));
        // The glyph moves one pixel right and down with the pressed face.
        if (pressed)
            ++centre.x, ++centre.y;
        break;
    }
    case 1:
    default:
        // The visual-style looks (3 to 6) fall back to this one when their
        // style is not open. Other numbers draw no frame.
        if (m_nCaptionButtonStyle < 0 || m_nCaptionButtonStyle > 6)
            break;
        // Pressed is tested before hot because both flags can be set at once. An idle button of
        // this style has no frame at all.
        if (pressed) {
            CSTKTabPaintManager::Draw3dFrame(dc, rc, GetColor(18), GetColor(20));
            ++centre.x, ++centre.y;
        } else if (hot) {
            CSTKTabPaintManager::Draw3dFrame(dc, rc, GetColor(20), GetColor(18));
        }
        break;
    case 2:
        if (m_bStyleGradients) {
            // A style's palette: warm gradients, a black glyph.
            if (hot || pressed) {
                // These colours are fixed and do not come from the table; only the frame does.
                // Pressed takes precedence over hot.
                CSTKDrawHelpers::Instance().GradientFill(
                    dc, &rc, pressed ? win::RGB(254, 142, 75) : win::RGB(255, 242, 200),
                    pressed ? win::RGB(255, 207, 139) : win::RGB(255, 212, 151), win::FALSE);
                win::CBrush frame(GetColor(32));
                dc->FrameRect(&rc, &frame);
                color = win::RGB(0, 0, 0);
            }
            break;
        }
        if (hot) {
            FillFramedRect(dc, rc, 31, 32);
            color = GetColor(45);
        }
        // Comes after the hot case on purpose: when both flags are set, the pressed fill and glyph
        // colour replace the hot ones.
        if (pressed) {
            FillFramedRect(dc, rc, 33, 32);
            color = GetColor(47);
        }
        break;
    }
    DrawCaptionButtonGlyph(dc, button, centre, color);
}

// Draws the symbol for the button's command around pt, in one colour. An unknown command draws
// nothing, leaving just the frame.
void CSTKDockingPanePaintManager::DrawCaptionButtonGlyph(win::CDC* dc, CSTKDockingPaneCaptionButton* button,
                                                         win::POINT pt, win::COLORREF color) {
    win::CPen pen(win::PS_SOLID, 1, color);
    win::CPen* oldPen = dc->SelectObject(&pen);
    const int x = pt.x;
    const int y = pt.y;
    switch (button->GetID()) {
    case STK_IDS_DOCKINGPANE_AUTOHIDE: DrawPinGlyph(dc, x, y, (button->m_dwState & 0x02) != 0); break;
    case STK_IDS_DOCKINGPANE_CLOSE:
        // Each diagonal is drawn twice, one pixel apart, for strokes two pixels wide. Since end
        // pixels are left out, the cross covers x - 4 to x + 3 and y - 4 to y + 2, eight by seven
        // pixels.
        paintLine(dc, x - 4, y - 4, x + 3, y + 3);
        paintLine(dc, x - 4, y + 2, x + 3, y - 5);
        paintLine(dc, x - 3, y - 4, x + 4, y + 3);
        paintLine(dc, x - 3, y + 2, x + 4, y - 5);
        break;
    case STK_IDS_DOCKINGPANE_MAXIMIZE:
    case STK_IDS_DOCKINGPANE_RESTORE:
        DrawMaximizeGlyph(dc, x, y, button->GetID() == STK_IDS_DOCKINGPANE_MAXIMIZE, color);
        break;
    case STK_IDS_DOCKINGPANE_MENU: {
        win::CBrush brush(color);
        win::CBrush* oldBrush = dc->SelectObject(&brush);
        // A downward triangle with rows of 8, 6, 4 and 2 pixels. Pen and brush share the colour,
        // so outline and inside merge.
        const win::POINT points[] = {{x - 4, y - 1}, {x - 1, y + 2}, {x, y + 2}, {x + 3, y - 1}};
        win::Polygon(dc->m_hDC, points, 4);
        dc->SelectObject(oldBrush);
        break;
    }
    default: break;
    }
    // The old pen goes back before the local one is destroyed, because GDI does not delete an
    // object that is still selected into a DC.
    dc->SelectObject(oldPen);
}

// Draws the selected pane's icon at the start of the caption and moves that edge of rc past it, so
// the title must be drawn afterwards. When nothing is drawn, rc stays unchanged and the title
// begins at the edge.
void CSTKDockingPanePaintManager::DrawCaptionIcon(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT& rc,
                                                  win::BOOL vertical) {
    if (!m_bDrawCaptionIcon)
        return;
    // The size is the tab painter's, so caption and tab icons match.
    const win::SIZE size = m_pPaneTabPaintManager->m_szIcon;
    const CSTKDockingPane* pane = paintSelectedPane(node);
    CSTKImageManagerIcon* icon = pane ? pane->GetIcon(size.cx) : nullptr;
    if (!icon)
        return;
    // Looks at the client flag, whereas the buttons are greyed by the actions flag; a pane can
    // have one disabled without the other.
    const bool enabled = (pane->GetEnabled() & stkPaneEnableClient) != 0;
    const CSTKImageManagerIconImage& image = enabled ? icon->GetImage(stkImageNormal) : icon->GetDisabledIcon();
    // An icon that does not fit in what is left of the caption is left out.
    if (vertical) {
        if (rc.bottom - rc.top < size.cy)
            return;
        icon->DrawImage(dc->m_hDC, win::POINT{(rc.left + rc.right) / 2 - size.cy / 2, rc.top}, image, size);
        rc.top += size.cy + 3;
    } else {
        if (rc.right - rc.left < size.cx)
            return;
        icon->DrawImage(dc->m_hDC, win::POINT{rc.left, (rc.top + rc.bottom) / 2 - size.cy / 2}, image, size);
        // Leaves three pixels before the title: a 16-pixel icon at 4 makes the text start at 23.
        rc.left += size.cx + 3;
    }
}

// Draws the pin on its side or upright. In both, one edge of the body is doubled as shading, and
// the end pixel that the open outline leaves out is covered by the plate line.
void CSTKDockingPanePaintManager::DrawPinGlyph(win::CDC* dc, int x, int y, win::BOOL lying) {
    if (lying) {
        paintLine(dc, x - 4, y - 1, x - 1, y - 1);
        paintLine(dc, x - 1, y - 4, x - 1, y + 3);
        dc->MoveTo(x - 1, y + 1);
        dc->LineTo(x + 3, y + 1);
        dc->LineTo(x + 3, y - 3);
        dc->LineTo(x - 1, y - 3);
        paintLine(dc, x - 1, y, x + 3, y);
        return;
    }
    paintLine(dc, x - 3, y, x + 4, y);
    paintLine(dc, x, y, x, y + 4);
    dc->MoveTo(x - 2, y);
    dc->LineTo(x - 2, y - 5);
    dc->LineTo(x + 2, y - 5);
    dc->LineTo(x + 2, y);
    paintLine(dc, x + 1, y, x + 1, y - 5);
}

// Maximize is a 9 by 9 window outline with a title bar two pixels high. Restore shows two
// overlapping 6 by 6 windows.
void CSTKDockingPanePaintManager::DrawMaximizeGlyph(win::CDC* dc, int x, int y, win::BOOL maximize,
                                                    win::COLORREF color) {
    win::CBrush brush(color);
    if (maximize) {
        const win::RECT outline{x - 5, y - 5, x + 4, y + 4};
        dc->FrameRect(&outline, &brush);
        paintFill(dc, x - 5, y - 5, 9, 2, color);
        return;
    }
    const win::RECT outline{x - 4, y - 2, x + 2, y + 4};
    dc->FrameRect(&outline, &brush);
    paintFill(dc, x - 4, y - 2, 6, 2, color);
    // Only the parts of the rear window that the front one does not hide are drawn: title bar, a
    // left stub, the right side and a bottom stub.
    paintFill(dc, x - 2, y - 5, 6, 2, color);
    paintFill(dc, x - 2, y - 3, 1, 1, color);
    paintFill(dc, x + 3, y - 3, 1, 4, color);
    paintFill(dc, x + 2, y, 1, 1, color);
}

// Takes table entries, which GetColor resolves. The frame lies inside rc, so it has to be drawn
// after the fill.
void CSTKDockingPanePaintManager::FillFramedRect(win::CDC* dc, win::RECT rc, int fillEntry, int frameEntry) {
    dc->FillSolidRect(&rc, GetColor(fillEntry));
    win::CBrush frame(GetColor(frameEntry));
    dc->FrameRect(&rc, &frame);
}

// Paints the bar in one of four ways and then adds grippers. When several style bits are set, 3D
// wins over raised and raised over gradient; with none of them the bar is a flat fill. The gripper
// bits are independent and lie on top of any of these.
void CSTKDockingPanePaintManager::DrawSplitter(win::CDC* dc, CSTKDockingPaneSplitterWnd* splitter) {
    win::RECT rc{};
    splitter->GetClientRect(&rc);
    const bool horizontal = splitter->IsHorizontal() != 0;
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    if (m_nSplitterStyle & stkSplitter3D) {
        dc->FillSolidRect(&rc, m_clrSplitter);
        if (horizontal) {
            paintFill(dc, rc.left, rc.top, w, 1, GetColor(20));
            paintFill(dc, rc.left, rc.bottom - 2, w, 1, GetColor(52));
            paintFill(dc, rc.left, rc.bottom - 1, w, 1, GetColor(18));
        } else {
            paintFill(dc, rc.left, rc.top, 1, h, GetColor(20));
            paintFill(dc, rc.right - 2, rc.top, 1, h, GetColor(52));
            paintFill(dc, rc.right - 1, rc.top, 1, h, GetColor(18));
        }
    } else if (m_nSplitterStyle & stkSplitterRaised) {
        // The split follows the configured size, not the window's. With both at 6, the rows are
        // one in entry 21, two in entry 5, two in the splitter colour and one in entry 21. The max
        // calls below keep a thinner window from giving a negative size.
        const int half = m_nSplitterSize / 2;
        if (horizontal) {
            paintFill(dc, rc.left, rc.top, w, 1, GetColor(21));
            paintFill(dc, rc.left, rc.bottom - 1, w, 1, GetColor(21));
            paintFill(dc, rc.left, rc.top + 1, w, half - 1, GetColor(5));
            paintFill(dc, rc.left, rc.top + half, w, std::max(0, h - half - 1), m_clrSplitter);
        } else {
            paintFill(dc, rc.left, rc.top, 1, h, GetColor(21));
            paintFill(dc, rc.right - 1, rc.top, 1, h, GetColor(21));
            paintFill(dc, rc.left + 1, rc.top, half - 1, h, GetColor(5));
            paintFill(dc, rc.left + half, rc.top, std::max(0, w - half - 1), h, m_clrSplitter);
        }
    } else if (m_nSplitterStyle & (stkSplitterGradient | stkSplitterGradientVert)) {
        // The gradient's direction comes from the style bit, not from the way the splitter lies;
        // stkSplitterGradient wins if both are set.
        DrawSplitterGradient(dc, rc, splitter->m_hWnd, win::GetParent(splitter->m_hWnd), m_clrSplitterGradient,
                             (m_nSplitterStyle & stkSplitterGradient) != 0);
    } else {
        dc->FillSolidRect(&rc, m_clrSplitter);
    }
    if (m_nSplitterStyle & stkSplitterGripperLines) {
        if (horizontal) {
            const int cx = (rc.left + rc.right) / 2;
            paintFill(dc, cx, rc.top + 2, 11, 1, m_clrSplitterGripper);
            paintFill(dc, cx, rc.top + 4, 11, 1, m_clrSplitterGripper);
        } else {
            const int cy = (rc.top + rc.bottom) / 2;
            paintFill(dc, rc.left + 2, cy, 1, 11, m_clrSplitterGripper);
            paintFill(dc, rc.left + 4, cy, 1, 11, m_clrSplitterGripper);
        }
    }
    if (m_nSplitterStyle & stkSplitterGripperDots) {
        const int length = horizontal ? w : h;
        const int c = horizontal ? (rc.left + rc.right) / 2 : (rc.top + rc.bottom) / 2;
        const int middle = horizontal ? (rc.top + rc.bottom) / 2 : (rc.left + rc.right) / 2;
        // The dots reach at most 32 pixels either side of the middle and stay about 10 from the
        // ends. A length of 100 gives r = 32 and 16 dots, a length of 40 gives r = 10 and 5 dots;
        // under 22 pixels r is not positive and the loop draws none.
        const int r = std::min(32, length / 2 - 10);
        for (int p = c - r + 3; p - 3 < c + r; p += 4) {
            if (horizontal) {
                // The light square goes first and the gripper square covers it one pixel up and
                // left, so a bright edge remains at the lower right.
                paintFill(dc, p - 2, middle, 2, 2, GetColor(20));
                paintFill(dc, p - 3, middle - 1, 2, 2, m_clrSplitterGripper);
            } else {
                paintFill(dc, middle, p - 2, 2, 2, GetColor(20));
                paintFill(dc, middle - 1, p - 3, 2, 2, m_clrSplitterGripper);
            }
        }
    }
}

// Gives the splitter its slice of one gradient spanning the whole site, so that separate splitters
// blend together. The end colours therefore depend on where the bar lies in the site, and it must
// be repainted when that changes.
void CSTKDockingPanePaintManager::DrawSplitterGradient(win::CDC* dc, win::RECT rc, win::HWND splitter, win::HWND site,
                                                       const CSTKPaintManagerColorGradient& gradient,
                                                       win::BOOL horizontal) {
    // At low colour depth a gradient would show as bands, so the light colour alone is used. Past
    // this point a missing site means nothing is painted.
    if (CSTKColorManager::Instance().IsLowResolution()) {
        dc->FillSolidRect(&rc, gradient.clrLight);
        return;
    }
    if (!site)
        return;
    win::RECT s{};
    win::GetWindowRect(site, &s);
    // Brings the site's screen rectangle into the splitter's coordinates, where rc already is. The
    // RECT is passed as its two corner points.
    win::MapWindowPoints(nullptr, splitter, reinterpret_cast<win::POINT*>(&s), 2);
    auto at = [&](double t) {
        return CSTKDrawHelpers::BlendColors(gradient.clrDark, gradient.clrLight, std::min(1.0, std::max(0.0, t)));
    };
    double t0;
    double t1;
    if (horizontal) {
        // A narrow site is treated as at least half the full-screen width, so its gradient is not
        // squeezed. With a full-screen width of 1920 and a site of 400, the width is 960, and a
        // splitter at 200 to 206 runs from about 0.208 to 0.215. The vertical direction has no
        // such minimum.
        const int width = std::max(static_cast<int>(s.right - s.left), win::GetSystemMetrics(win::SM_CXFULLSCREEN) / 2);
        t0 = static_cast<double>(rc.left - s.left) / std::max(1, width);
        t1 = static_cast<double>(rc.right - s.left) / std::max(1, width);
    } else {
        const int height = std::max(1, static_cast<int>(s.bottom - s.top));
        t0 = static_cast<double>(rc.top - s.top) / height;
        t1 = static_cast<double>(rc.bottom - s.top) / height;
    }
    CSTKDrawHelpers::Instance().GradientFill(dc, &rc, at(t0), at(t1), horizontal);
}

// The default theme.

void CSTKDockingPaneDefaultTheme::DrawCaption(win::CDC* dc, CSTKDockingPaneTabbedContainer* pane, win::RECT rc) {
    const bool vertical = pane->IsCaptionVertical() != 0;
    // g is what lies beyond the caption band. For a height of 200 and a caption height of 17 it is
    // 182, so the band runs from 2 to 18 and the fill below from 0 to 20, leaving two pixels of
    // face colour on either side.
    const int g = (vertical ? rc.right - rc.left : rc.bottom - rc.top) - m_nCaptionHeight - 1;
    win::RECT band = rc;
    if (vertical) {
        band.left = rc.left + 2;
        band.right = rc.right - g;
        paintFill(dc, rc.left, rc.top, band.right + 2 - rc.left, rc.bottom - rc.top, GetColor(15));
    } else {
        band.top = rc.top + 2;
        band.bottom = rc.bottom - g;
        paintFill(dc, rc.left, rc.top, rc.right - rc.left, band.bottom + 2 - rc.top, GetColor(15));
    }
    // With highlighting off, an active group is drawn like an inactive one.
    const win::BOOL active = m_bHighlightActiveCaption && pane->IsActive();
    const win::CString title = pane->GetSelected() ? pane->GetSelected()->GetTitle() : win::CString();
    DrawCaptionPart(dc, pane, band, title, active, vertical);
}

// Draws the frame from outside in: three one-pixel rings, then the caption strip, then the caption
// band through DrawCaptionPart, so docked and floating captions look alike. A floating caption is
// always horizontal.
void CSTKDockingPaneDefaultTheme::DrawFloatingFrame(win::CDC* dc, CSTKDockingPaneMiniWnd* frame, win::RECT rc) {
    if (!dc || !frame)
        return;
    // One-pixel rings, outermost first: top-left colour, bottom-right colour.
    const auto ring = [&](const win::RECT& r, win::COLORREF topLeft, win::COLORREF bottomRight) {
        // The top and left lines stop a pixel short, leaving the top-right and bottom-left corners
        // to the second colour.
        paintFill(dc, r.left, r.top, r.right - r.left - 1, 1, topLeft);
        paintFill(dc, r.left, r.top, 1, r.bottom - r.top - 1, topLeft);
        paintFill(dc, r.right - 1, r.top, 1, r.bottom - r.top, bottomRight);
        paintFill(dc, r.left, r.bottom - 1, r.right - r.left, 1, bottomRight);
    };
    win::RECT r = rc;
    ring(r, GetColor(15), win::RGB(0, 0, 0));
    r = win::RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    ring(r, GetColor(20), GetColor(16));
    r = win::RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    ring(r, GetColor(15), GetColor(15));
    // The caption strip; its band keeps a pixel at the sides and two above
    // and below. Drawn in place so that the buttons keep window coordinates.
    const win::RECT strip{r.left, r.top, r.right, r.top + m_nCaptionHeight + 3};
    paintFill(dc, strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top, GetColor(15));
    dc->SetBkMode(win::TRANSPARENT);
    const win::RECT band{strip.left + 1, strip.top + 2, strip.right - 1, strip.bottom - 2};
    const win::BOOL active = m_bHighlightActiveCaption && frame->IsActive();
    win::CString title;
    // The title is the window text, cut to 255 characters by the buffer. A frame without a window
    // gets an empty title.
    if (frame->m_hWnd) {
        char text[256] = {};
        win::GetWindowText(frame->m_hWnd, text, sizeof(text));
        title = text;
    }
    DrawCaptionPart(dc, frame, band, title, active, win::FALSE);
}

// Draws a caption band for a group or a floating frame. Buttons come before the title because they
// shorten rc, which keeps long titles from running under them.
void CSTKDockingPaneDefaultTheme::DrawCaptionPart(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc,
                                                  const win::CString& title, win::BOOL active, win::BOOL vertical) {
    dc->FillSolidRect(&rc, GetColor(active ? 2 : 3));
    // Leaves two pixels of the band free beyond the outermost button.
    if (vertical)
        rc.bottom -= 2;
    else
        rc.right -= 2;
    DrawCaptionButtons(dc, node->m_captionButtons, rc, GetColor(18), 14, 0, vertical);
    const CSTKDockingPane* selected = STKDockingCaptionPane(node);
    // Without a single selected pane, as in a frame with several, the title counts as enabled. A
    // disabled pane's title takes entry 17 whether or not the caption is active.
    const bool enabled = !selected || (selected->GetEnabled() & stkPaneEnableClient);
    dc->SetTextColor(enabled ? GetColor(active ? 9 : 19) : GetColor(17));
    dc->SetBkMode(win::TRANSPARENT);
    drawCaptionTitle(dc, node, rc, title, vertical);
}

// Indents the text by four pixels along its direction and one across it. The icon is drawn first
// because it moves the start of rc, so the title follows it or, without an icon, begins at the
// indent.
void CSTKDockingPaneDefaultTheme::drawCaptionTitle(win::CDC* dc, CSTKDockingPaneBase* node, win::RECT rc,
                                                   const win::CString& title, win::BOOL vertical) {
    if (vertical) {
        rc.left += 1;
        rc.top += 4;
    } else {
        rc.left += 4;
        rc.top += 1;
    }
    DrawCaptionIcon(dc, node, rc, vertical);
    STKDrawDockingCaptionText(dc, this, title, rc, vertical, win::FALSE);
}

}  // namespace VNT
