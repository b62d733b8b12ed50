/*
 * Paints galleries, their scroll bars, the workspace and the status bar from the pictures and
 * colours of one shared image set. RefreshMetrics lets the 2003 look fill in its values, then
 * rebuilds the caption font and replaces the colours the set provides; painting reads those stored
 * values, so it has to run first. Pictures are looked up during painting. A colour the set lacks
 * arrives as -1 and a picture as null, and the code then uses a palette colour, skips the piece or
 * hands the drawing to the base class. The gallery painter reads palette colours from the theme
 * that created it.
 */
#include "toolkit/commandbars/paint/Office2007Theme.h"

#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/ControlGallery.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/theme/Office2007Images.h"

#include <algorithm>
#include <string>

namespace VNT {

namespace {

// Cannot be confused with a real colour, since win::RGB leaves the top byte zero.
constexpr win::COLORREF kO7None = static_cast<win::COLORREF>(-1);
constexpr win::COLORREF kO7Magenta = 0x00FF00FF;

// The colour the image set gives for the key, or -1.
win::COLORREF o7Color(const char* section, const char* key) {
    return CSTKOffice2007Images::Instance().GetImageColor(section, key);
}

}  // namespace

// ---------------------------------------------------------------------------
// Gallery painter

CSTKControlGalleryOffice2007Theme::CSTKControlGalleryOffice2007Theme(CSTKPaintManager* owner)
    : CSTKControlGalleryPaintManager(owner) {}

// The base runs first so that its values do not overwrite these. The colours are stored even when
// they are -1, and FillControl picks the substitutes.
void CSTKControlGalleryOffice2007Theme::RefreshMetrics() {
    CSTKControlGalleryPaintManager::RefreshMetrics();
    m_nScrollUpHeight = 21;
    m_nScrollDownHeight = 19;
    m_clrSelected = o7Color("Toolbar", "ControlGallerySelected");
    m_clrNormal = o7Color("Toolbar", "ControlGalleryNormal");
    m_clrBorderColor = o7Color("Toolbar", "ControlGalleryBorder");
}

// The same grey that FillControl uses for the line below a gallery.
win::COLORREF CSTKControlGalleryOffice2007Theme::GetLabelLineColor() const { return win::RGB(197, 197, 197); }

// Fills first, then draws the border and the separator over the fill, so the order matters.
void CSTKControlGalleryOffice2007Theme::FillControl(win::CDC* dc, CSTKControlGallery* gallery, const win::RECT& rect) {
    CSTKCommandBar* bar = gallery->GetParent();
    // Both position and type must say popup. Such a gallery gets palette colour 41 even when it is
    // the selected item.
    const bool inPopup = bar && bar->GetPosition() == stkBarPopup && bar->GetType() == stkBarTypePopup;
    // A disabled gallery is not shown as selected, and a gallery without a bar counts as neither
    // selected nor in a popup.
    const bool selected = bar && bar->GetSelected() == gallery->GetIndex() && gallery->GetEnabled();
    const win::COLORREF fill = selected ? m_clrSelected : m_clrNormal;
    // Without the image set's colours the gallery keeps the base fill.
    if (inPopup || fill == kO7None)
        dc->FillSolidRect(&rect, m_pPaintManager->GetColor(41));
    else
        dc->FillSolidRect(&rect, fill);
    if (gallery->GetShowBorders()) {
        win::CBrush brush;
        // Palette entry 52 also carries the tool bar's bottom line colour when the image set has
        // one, so the substitute border matches the bars.
        brush.CreateSolidBrush(m_clrBorderColor != kO7None ? m_clrBorderColor : m_pPaintManager->GetColor(52));
        dc->FrameRect(&rect, &brush);
    }
    if (gallery->IsSeparatorBelow())
        CSTKPaintManager::HorizontalLine(dc, rect.left, rect.bottom - 2, rect.right, win::RGB(197, 197, 197));
}

void CSTKControlGalleryOffice2007Theme::DrawPopupScrollBar(win::CDC* dc, CSTKControlGallery* gallery) {
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    CSTKOffice2007Image* up = images.LoadImage("CONTROLGALLERYUP");
    // Without the pictures the buttons are drawn the base way.
    if (!up) {
        CSTKControlGalleryPaintManager::DrawPopupScrollBar(dc, gallery);
        return;
    }
    // Stacks three buttons, 15 pixels wide, along the right edge, with the last one taking the
    // remaining height. For a gallery from 0 to 60 they cover 0 to 21, 21 to 40 and 40 to 60. The
    // limits keep a short gallery's buttons inside it: with a bottom of 30 the second ends at 30
    // and the third is empty.
    const win::RECT& r = gallery->GetRect();
    const int upBottom = std::min<int>(r.bottom, r.top + m_nScrollUpHeight);
    const int downBottom = std::min<int>(r.bottom, upBottom + m_nScrollDownHeight);
    const win::RECT buttons[3] = {{r.right - 15, r.top, r.right, upBottom},
                                  {r.right - 15, upBottom, r.right, downBottom},
                                  {r.right - 15, downBottom, r.right, r.bottom}};
    const char* const names[3] = {"CONTROLGALLERYUP", "CONTROLGALLERYDOWN", "CONTROLGALLERYPOPUP"};
    // Must stay in the same order as the rectangles and names above, because one index serves all
    // three arrays.
    const int parts[3] = {STK_HT_LINEUP, STK_HT_LINEDOWN, STK_HT_POPUP};
    const int hot = gallery->GetHotScrollPart();
    const bool tracking = gallery->m_pTrack != nullptr;
    const win::RECT margins{3, 3, 3, 3};
    for (int i = 0; i < 3; ++i) {
        CSTKOffice2007Image* image = i == 0 ? up : images.LoadImage(names[i]);
        if (!image)
            continue;
        // Disabled is tested first and gives 4. With the pointer on the down button, that button
        // gets 2, or 3 while the mouse is tracked, and the other enabled buttons get 1. With no
        // part hot they get 0.
        const int state = !gallery->IsScrollButtonEnabled(parts[i]) ? 4
                          : hot == parts[i]                         ? (tracking ? 3 : 2)
                          : hot != STK_HT_NOWHERE                   ? 1
                                                                    : 0;
        image->DrawImageState(dc, buttons[i], image->GetSource(state, 5), margins, kO7Magenta);
    }
}

// Cells are counted from 1 and stacked in one column of 9-pixel squares, so cell 5 covers rows 36
// to 45.
win::RECT CSTKControlGalleryOffice2007Theme::GetGlyphRect(int cell) {
    return win::RECT{0, (cell - 1) * 9, 9, cell * 9};
}

// Paints from back to front: background, arrows, a pressed page area, the thumb and finally its
// grip. Positions come from the gallery's stored geometry, which must be up to date before the
// call.
void CSTKControlGalleryOffice2007Theme::DrawScrollBar(win::CDC* dc, CSTKControlGallery* gallery) {
    const int style = gallery->GetScrollBarStyle();
    const CSTKScrollBase::Geometry& g = gallery->m_geometry;
    const bool vertical = g.vertical;
    const std::string tone = style == 5 ? "LIGHT" : "DARK";
    const std::string axis = vertical ? "VERTICAL" : "HORIZONTAL";
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    CSTKOffice2007Image* glyphs = nullptr;
    CSTKOffice2007Image* background = nullptr;
    // Styles other than 5 and 6 leave both pointers null, which sends them to the base drawing
    // below.
    if (style == 5 || style == 6) {
        glyphs = images.LoadImage("CONTROLGALLERYSCROLLARROWGLYPHS");
        background = images.LoadImage(("CONTROLGALLERYSCROLL" + axis + tone).c_str());
    }
    // Without the pictures (as shipped) the bar keeps the base look rather
    // than vanishing.
    if (!glyphs || !background) {
        CSTKControlGalleryPaintManager::DrawScrollBar(dc, gallery);
        return;
    }
    const win::RECT& bounds = g.bounds;
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top)
        return;
    // The bar is active when the range holds more positions than one page. Positions 0 to 9 with a
    // page of 10 give 10 > 10, so the bar is drawn as inactive.
    const bool active = g.maxPos - g.minPos + 1 > g.pageSize && gallery->IsScrollBarEnabled();
    // One hit code serves both purposes: it is the pressed part during tracking and the hot part
    // otherwise. At least one of the two values is therefore 0.
    const int pressed = gallery->m_pTrack ? g.hitCode : 0;
    const int hot = gallery->m_pTrack ? 0 : g.hitCode;
    // Turns a span along the bar into a rectangle for either direction, so the code below is
    // written once. The inset narrows it across the bar: a vertical bar from 0 to 17 with an inset
    // of 1 gives x from 1 to 16. A negative inset widens it.
    auto along = [&](int a0, int a1, int inset) {
        return vertical ? win::RECT{g.crossStart + inset, a0, g.crossEnd - inset, a1}
                        : win::RECT{a0, g.crossStart + inset, a1, g.crossEnd - inset};
    };
    const win::RECT barMargins = vertical ? win::RECT{1, 0, 1, 0} : win::RECT{0, 1, 0, 1};
    background->DrawImage(dc, bounds, background->GetSource(0, 2), barMargins);

    // The arrows: a face while any part is hot or pressed, then the glyph.
    const int firstCell = vertical ? 1 : 9;
    // An arrow owns four consecutive glyph cells: 1 and 5 start the vertical arrows, 9 and 13 the
    // horizontal ones.
    const struct {
        win::RECT rect;
        int part;
        int cell;
    } arrows[2] = {{along(g.axisStart, g.upArrowEnd, 1), STK_HT_LINEUP, firstCell},
                   {along(g.downArrowStart, g.axisEnd, 1), STK_HT_LINEDOWN, firstCell + 4}};
    // Touching any part of an active bar lights both arrows, so an untouched arrow also gets a
    // face.
    const bool anyLit = active && (pressed != 0 || hot != 0);
    const win::RECT none{0, 0, 0, 0};
    for (const auto& arrow : arrows) {
        if (anyLit) {
            CSTKOffice2007Image* face = images.LoadImage(("CONTROLGALLERYSCROLLARROWS" + axis + tone).c_str());
            if (!face)
                return;
            // Part 3 is the pressed arrow, part 2 the hot one and part 1 an arrow lit by another
            // part of the bar. Part 0 is not used, since an unlit arrow is drawn without a face.
            const int part = pressed == arrow.part ? 3 : hot == arrow.part ? 2 : 1;
            face->DrawImage(dc, arrow.rect, face->GetSource(part, 4), win::RECT{3, 3, 3, 3});
        }
        // The offset from the arrow's first cell is 0 at rest, 1 when lit and 3 when inactive. An
        // inactive vertical down arrow uses cell 5 + 3 = 8, which is rows 63 to 72 of the picture.
        const int cell = !active ? arrow.cell + 3 : anyLit ? arrow.cell + 1 : arrow.cell;
        const win::RECT& r = arrow.rect;
        const int x = (r.left + r.right - 9) / 2;
        const int y = (r.top + r.bottom - 9) / 2;
        glyphs->DrawImageState(dc, win::RECT{x, y, x + 9, y + 9}, GetGlyphRect(cell), none, kO7Magenta);
    }
    // Without room between the arrows, or with nothing to scroll, there is no page area or thumb
    // to draw.
    if (g.downArrowStart <= g.upArrowEnd || !active)
        return;
    // A pressed page area shows the background's second part.
    if (pressed == STK_HT_PAGEUP || pressed == STK_HT_PAGEDOWN) {
        // The page area runs from an arrow to the near end of the thumb. The inset of -1 makes it
        // one pixel wider on both sides than the thumb.
        const win::RECT page =
            pressed == STK_HT_PAGEUP ? along(g.upArrowEnd, g.thumbStart, -1) : along(g.thumbEnd, g.downArrowStart, -1);
        background->DrawImage(dc, page, background->GetSource(1, 2), barMargins);
    }
    if (g.thumbEnd <= g.thumbStart)
        return;
    CSTKOffice2007Image* thumbImage = images.LoadImage(("CONTROLGALLERYSCROLLTHUMB" + axis).c_str());
    if (!thumbImage)
        return;
    // Also selects the part of the grip picture, so thumb and grip change together.
    const int part = pressed == STK_HT_THUMB ? 2 : hot == STK_HT_THUMB ? 1 : 0;
    const win::RECT thumb = along(g.thumbStart, g.thumbEnd, 0);
    thumbImage->DrawImage(dc, thumb, thumbImage->GetSource(part, 3), win::RECT{5, 5, 5, 5});
    // The grip is 8 pixels long, so a thumb of 10 pixels or less goes without it.
    if (g.thumbEnd - g.thumbStart <= 10)
        return;
    CSTKOffice2007Image* gripper = images.LoadImage(("CONTROLGALLERYSCROLLTHUMBGRIPPER" + axis).c_str());
    if (!gripper)
        return;
    const int cx = (thumb.left + thumb.right) / 2;
    const int cy = (thumb.top + thumb.bottom) / 2;
    // Gives an 8 by 8 square around the middle. With cx = 8 it spans 5 to 13.
    gripper->DrawImage(dc, win::RECT{cx - 3, cy - 4, cx + 5, cy + 4}, gripper->GetSource(part, 3), none);
}

}  // namespace VNT

namespace VNT::STKPaintThemes {

// The base constructor has already set a gallery painter. It must be deleted before the pointer is
// replaced, or it would leak.
CSTKOffice2007Theme::CSTKOffice2007Theme() {
    m_bThemedStatusBar = win::TRUE;
    delete m_pGalleryPaintManager;
    m_pGalleryPaintManager = new CSTKControlGalleryOffice2007Theme(this);
}

// The image set is one shared instance and not owned by the theme, so clearing it affects every
// user of the set. Picture pointers from LoadImage should not be kept beyond this.
CSTKOffice2007Theme::~CSTKOffice2007Theme() { CSTKOffice2007Images::Instance().RemoveAll(); }

// Builds the font that DrawFrameCaptionText selects, from the system's caption font. If the system
// call fails, the previous font stays in place.
void CSTKOffice2007Theme::refreshCaptionFont() {
    win::NONCLIENTMETRICS metrics;
    // The system uses this field to recognise the structure's layout, so it must be set before the
    // call.
    metrics.cbSize = sizeof metrics;
    if (!win::SystemParametersInfo(win::SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return;
    // Negative heights give the character height in pixels. A height of -9 becomes -11, while -12,
    // 0 and positive values pass unchanged. The weight is forced to normal even if the system's
    // font is bold.
    win::LOGFONT lf = metrics.lfCaptionFont;
    lf.lfWeight = 400;
    // Caption text smaller than 11 pixels is made 11 pixels high.
    if (lf.lfHeight >= -10 && lf.lfHeight <= -1)
        lf.lfHeight = -11;
    // A font that is no longer marked as standard is kept across refreshes, unless it has no
    // handle yet. The old handle has to be released before the new font is created in the same
    // object.
    if (m_fontCaption.m_bStandardFont || !m_fontCaption.GetSafeHandle()) {
        m_fontCaption.DeleteObject();
        m_fontCaption.CreateFontIndirect(&lf);
    }
}

// Relies on the 2003 look having just set its values, since a missing key leaves them as they are.
// Three small helpers do the replacing: entry for palette colours, gradient for colour pairs and
// own for plain members.
void CSTKOffice2007Theme::refreshImageColors() {
    // Each value the image set gives replaces the 2003 look's; a missing
    // key keeps it.
    auto entry = [&](int index, const char* section, const char* key) {
        const win::COLORREF c = o7Color(section, key);
        if (c != kO7None)
            m_arrColor[index].SetStandardValue(c);
    };
    auto gradient = [&](CSTKPaintManagerColorGradient& g, const char* section, const char* light, const char* dark,
                        float factor) {
        // Both ends must be present. Replacing just one would mix an image set colour with one
        // from the 2003 look.
        const win::COLORREF a = o7Color(section, light);
        const win::COLORREF b = o7Color(section, dark);
        if (a != kO7None && b != kO7None)
            g.SetStandardValue(a, b, factor);
    };
    auto own = [&](win::COLORREF& target, const char* section, const char* key) {
        // A missing key leaves whatever the member held before the call.
        const win::COLORREF c = o7Color(section, key);
        if (c != kO7None)
            target = c;
    };
    // The status bar painters test this flag later to choose between their own drawing and the
    // 2003 look's.
    m_bImageColors = CSTKOffice2007Images::Instance().IsValid();
    own(m_clrStatusTextColor, "StatusBar", "StatusBarText");
    own(m_clrStatusBarTopLine, "StatusBar", "StatusBarShadow");
    gradient(m_grcStatusBarTop, "StatusBar", "StatusBarFaceTopLight", "StatusBarFaceTopDark", 0.5f);
    gradient(m_grcStatusBarBottom, "StatusBar", "StatusBarFaceBottomLight", "StatusBarFaceBottomDark", 0.5f);
    // The dock bar gets a single colour here, not a light and dark pair.
    const win::COLORREF dock = o7Color("Toolbar", "DockBarFace");
    if (dock != kO7None)
        m_grcDockBar.SetStandardColor(dock);
    gradient(m_grcToolBar, "Toolbar", "ToolbarFaceLight", "ToolbarFaceDark", 0.75f);
    const win::COLORREF bottom = o7Color("Toolbar", "ToolbarFaceShadow");
    // Entry 52 follows the bottom line. It is read back through GetColor, so it takes the colour
    // that member reports and not the raw value from the set.
    if (bottom != kO7None) {
        m_clrToolBarBottomLine.SetStandardValue(bottom);
        m_arrColor[52].SetStandardValue(m_clrToolBarBottomLine.GetColor());
    }
    gradient(m_grcExpandButton, "Toolbar", "ControlToolbarExpandLight", "ControlToolbarExpandDark", 0.75f);
    gradient(m_grcPopuped, "Toolbar", "ControlHighlightPopupedLight", "ControlHighlightPopupedDark", 0.5f);
    // Must come after the popuped gradient is replaced, or the circle would copy the 2003 look's
    // colours.
    m_grcExpandCircle.CopyStandardValue(m_grcPopuped);
    gradient(m_grcIconColumn, "Toolbar", "MenuPopupExpandedGripperLight", "MenuPopupExpandedGripperDark", 0.5f);
    const win::COLORREF tearOff = o7Color("Toolbar", "MenuPopupTearOffGripper");
    if (tearOff != kO7None)
        m_clrTearOff.SetStandardValue(tearOff);
    own(m_clrMenuBarText, "Toolbar", "MenuBarText");
    entry(43, "Toolbar", "MenuPopupBorder");
    entry(38, "Toolbar", "ToolbarGripper");
    entry(54, "Window", "WindowFrame");
    entry(61, "Toolbar", "FloatingBarBorder");
    entry(12, "Workspace", "AppWorkspace");
    entry(51, "Window", "ButtonFace");
    entry(30, "Toolbar", "ToolbarFace");
    entry(39, "Toolbar", "ToolbarSeparator");
    entry(40, "Toolbar", "ControlDisabledIcon");
    entry(31, "Window", "HighlightSelected");
    entry(32, "Window", "HighlightSelectedBorder");
    entry(33, "Window", "HighlightPressed");
    entry(50, "Window", "HighlightPressedBorder");
    entry(36, "Window", "HighlightChecked");
    entry(37, "Window", "HighlightCheckedBorder");
    gradient(m_grcHot, "Window", "HighlightSelectedLight", "HighlightSelectedDark", 0.5f);
    gradient(m_grcChecked, "Window", "HighlightCheckedLight", "HighlightCheckedDark", 0.5f);
    gradient(m_grcPushed, "Window", "HighlightPressedLight", "HighlightPressedDark", 0.5f);
    static const char* const active[4] = {"BorderActive0", "BorderActive1", "BorderActive2", "BorderActive3"};
    static const char* const inactive[4] = {"BorderInactive0", "BorderInactive1", "BorderInactive2", "BorderInactive3"};
    // These are stored even when they are -1. DrawFrame replaces a missing border colour with
    // palette entry 16 for the outermost line and 15 for the others.
    for (int i = 0; i < 4; ++i) {
        m_clrBorderActive[i] = o7Color("Window", active[i]);
        m_clrBorderInactive[i] = o7Color("Window", inactive[i]);
    }
    // A missing title colour falls back to the plain caption colour. The plain colours fall back
    // to entry 9 for an active frame and 19 for an inactive one when the text is drawn.
    m_clrCaptionTextActiveTitle = o7Color("Window", "CaptionTextActiveTitle");
    m_clrCaptionTextInactive = o7Color("Window", "CaptionTextInActive");
    m_clrCaptionTextActive = o7Color("Window", "CaptionTextActive");
    // FillWorkspace substitutes palette entry 12 for any of these three that is missing.
    m_clrWorkspaceClientTop = o7Color("Workspace", "WorkspaceClientTop");
    m_clrWorkspaceClientMiddle = o7Color("Workspace", "WorkspaceClientMiddle");
    m_clrWorkspaceClientBottom = o7Color("Workspace", "WorkspaceClientBottom");
    entry(56, "Toolbar", "ControlLabel");
    entry(53, "Toolbar", "ControlEditBorder");
    // Without a valid image set, the entries below keep the values from the 2003 look.
    if (m_bImageColors) {
        // The fixed values of the look, with its colours.
        m_arrColor[41].SetStandardValue(win::RGB(246, 246, 246));
        for (const int i : {44, 45, 46, 47})
            m_arrColor[i].SetStandardValue(win::RGB(0, 0, 0));
        for (const int i : {35, 58, 60})
            m_arrColor[i].SetStandardValue(win::RGB(141, 141, 141));
        m_bSchemeColors = win::TRUE;
        // The circle is kept as finished pixels, so it has to be rebuilt after its gradient has
        // changed above.
        createExpandCircleImage();
    }
}

// The order matters: the base call resets the colours to the 2003 look, so running it after
// refreshImageColors would undo the replacements.
void CSTKOffice2007Theme::RefreshMetrics() {
    CSTKOffice2003Theme::RefreshMetrics();
    refreshCaptionFont();
    const int caption = win::GetSystemMetrics(win::SM_CYCAPTION);
    // The ribbon caption is one pixel higher than the frame caption, and both have a lower limit.
    // A system caption of 23 gives 23 and 24, and one of 15 gives 17 and 18.
    m_nFrameCaptionHeight = std::max(caption, 17);
    m_nRibbonCaptionHeight = std::max(caption + 1, 18);
    refreshImageColors();
}

win::COLORREF CSTKOffice2007Theme::GetRectangleTextColor(win::BOOL selected, win::BOOL pressed, int enabled,
                                                         int checked, win::BOOL popuped, int barType, int barPosition) {
    // The menu bar colour applies to an enabled item at rest. An item that is hot, pressed,
    // checked or open takes its text colour from the base, as does every item when the set has no
    // such colour.
    if (barType == stkBarTypeMenuBar && !selected && !pressed && !checked && !popuped && enabled &&
        m_clrMenuBarText != kO7None)
        return m_clrMenuBarText;
    return CSTKOfficeTheme::GetRectangleTextColor(selected, pressed, enabled, checked, popuped, barType, barPosition);
}

void CSTKOffice2007Theme::FillWorkspace(win::CDC* dc, const win::RECT& rect) {
    CSTKOffice2007Image* topLeft = CSTKOffice2007Images::Instance().LoadImage("WORKSPACETOPLEFT");
    // Without the picture (as shipped) the workspace keeps its plain fill
    // rather than being left unpainted.
    if (!topLeft) {
        CSTKOffice2003Theme::FillWorkspace(dc, rect);
        return;
    }
    // The clip set next must not outlast this method, so the device context is saved here and
    // restored at the end.
    const int saved = dc->SaveDC();
    win::IntersectClipRect(dc->GetSafeHdc(), rect.left, rect.top, rect.right, rect.bottom);
    const win::SIZE extent = topLeft->GetExtent();
    // The picture is not squeezed into a narrow workspace. If it is 500 wide and the area 300, it
    // is drawn at 500 and the clip cuts off the rest.
    const int width = std::max<int>(extent.cx, rect.right - rect.left);
    const win::RECT top{rect.left, rect.top, rect.left + width, rect.top + extent.cy};
    // The left margin covers all but the picture's last column, so in a wider workspace the extra
    // width is filled from that column.
    topLeft->DrawImage(dc, top, topLeft->GetSource(0, 1), win::RECT{std::max<int>(extent.cx - 1, 0), 0, 0, 0});
    // Zero or less means that the picture already reaches the bottom and no gradient is needed.
    const int below = rect.bottom - top.bottom;
    if (below > 0) {
        const win::COLORREF plain = GetColor(12);
        auto or12 = [plain](win::COLORREF c) { return c == kO7None ? plain : c; };
        // The upper gradient takes two thirds of the remaining height: 200 of 300 pixels. It ends
        // in the middle colour with which the lower one starts, so no edge shows between them.
        const int split = top.bottom + below * 2 / 3;
        const win::RECT upper{rect.left, top.bottom, rect.right, split};
        const win::RECT lower{rect.left, split, rect.right, rect.bottom};
        CSTKDrawHelpers& helpers = CSTKDrawHelpers::Instance();
        helpers.GradientFill(dc, &upper, or12(m_clrWorkspaceClientTop), or12(m_clrWorkspaceClientMiddle), win::FALSE);
        helpers.GradientFill(dc, &lower, or12(m_clrWorkspaceClientMiddle), or12(m_clrWorkspaceClientBottom),
                             win::FALSE);
    }
    dc->RestoreDC(saved);
}

// Needs both a valid image set and a top line colour. If either is missing, the 2003 look paints
// the whole bar.
void CSTKOffice2007Theme::FillStatusBar(win::CDC* dc, win::CWnd* window) {
    if (!m_bImageColors || m_clrStatusBarTopLine == kO7None) {
        CSTKOffice2003Theme::FillStatusBar(dc, window);
        return;
    }
    win::RECT client{0, 0, 0, 0};
    window->GetClientRect(&client);
    CSTKPaintManager::HorizontalLine(dc, client.left, client.top, client.right, m_clrStatusBarTopLine);
    // Below the one-pixel top line comes a band of 8 pixels, and the second gradient takes the
    // rest. In a bar 23 high these are row 0, rows 1 to 8 and rows 9 to 22. The limit keeps the
    // band inside a very low bar.
    const win::RECT top{client.left, client.top + 1, client.right, std::min<int>(client.top + 9, client.bottom)};
    const win::RECT rest{client.left, top.bottom, client.right, client.bottom};
    FillGradient(dc, top, m_grcStatusBarTop, win::FALSE);
    FillGradient(dc, rest, m_grcStatusBarBottom, win::FALSE);
}

void CSTKOffice2007Theme::DrawStatusBarPaneBorder(win::CDC* dc, const win::RECT& rect, CSTKStatusBarPane* pane,
                                                  win::BOOL gripperPane) {
    // The pane that holds the size grip never gets border lines.
    if (gripperPane)
        return;
    // Comes after the grip pane test, so that pane stays without lines in the 2003 look as well.
    if (!m_bImageColors) {
        CSTKOffice2003Theme::DrawStatusBarPaneBorder(dc, rect, pane, gripperPane);
        return;
    }
    // The lines stop 2 pixels above the pane's bottom. The dark one takes the last column inside
    // the rectangle and the white one the column just outside it, so the caller must leave that
    // column free.
    const int height = rect.bottom - rect.top - 2;
    CSTKPaintManager::VerticalLine(dc, rect.right - 1, rect.top, rect.top + height, GetColor(39));
    CSTKPaintManager::VerticalLine(dc, rect.right, rect.top, rect.top + height, win::RGB(255, 255, 255));
}

void CSTKOffice2007Theme::DrawStatusBarGripper(win::CDC* dc, const win::RECT& rect) {
    if (!m_bImageColors) {
        CSTKOffice2003Theme::DrawStatusBarGripper(dc, rect);
        return;
    }
    // Builds a triangle in the bottom right corner: three dots in the lowest row, then two, then
    // one, spaced 4 pixels apart. With rect.bottom at 22 the rows start at y = 17, 13 and 9.
    for (int row = 0; row < 3; ++row) {
        const int y = rect.bottom - 3 - 4 * row - 2;
        for (int dot = 0; dot < 3 - row; ++dot) {
            const int x = rect.right - 3 - 4 * dot - 2;
            const win::RECT light{x + 1, y + 1, x + 3, y + 3};
            const win::RECT dark{x, y, x + 2, y + 2};
            // The light square lies one pixel right and down and is drawn first. The dark square
            // then covers the pixel they share, leaving a light edge at its lower right.
            dc->FillSolidRect(&light, win::RGB(255, 255, 255));
            dc->FillSolidRect(&dark, GetColor(39));
        }
    }
}

}  // namespace VNT::STKPaintThemes
