/*
 * Paints the ribbon, its popups and menus, using named pictures and colours of the loaded Office
 * 2007 image set and simple fills, frames and lines where they are missing. RefreshMetrics derives
 * sizes and the ribbon font from the system menu font, and ApplyTo then copies the metrics to a
 * bar. DrawRibbon paints from back to front; the popup painters reuse the same group, control,
 * selection and tip helpers. Rectangles are mostly read as the layout left them, so layout must
 * run before painting. The font and metrics members are shared by the drawing methods.
 */
#include "toolkit/ribbon/paint/RibbonTheme.h"

#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/window/SystemTables.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/theme/Office2007Images.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace VNT::STKPaintThemes {

namespace {

using win::COLORREF;
using win::RECT;

// Stands both for "no key colour" and for a colour the set lacks. win::RGB leaves the top byte 0,
// so no real colour equals it.
constexpr COLORREF kRibbonNoColor = static_cast<COLORREF>(-1);
// Key colour handed to DrawImageState for the pictures that need one.
constexpr COLORREF kRibbonMagenta = win::RGB(255, 0, 255);
const RECT kRibbonNoMargins{0, 0, 0, 0};

// Colours of the plain look (no image set).
constexpr COLORREF kRibbonPlainFace = win::RGB(191, 219, 255);
constexpr COLORREF kRibbonPlainCaption = win::RGB(213, 228, 242);
constexpr COLORREF kRibbonPlainGroups = win::RGB(223, 235, 247);
constexpr COLORREF kRibbonPlainEdge = win::RGB(141, 178, 227);
constexpr COLORREF kRibbonPlainGroupEdge = win::RGB(170, 198, 236);
constexpr COLORREF kRibbonPlainGroupCaption = win::RGB(194, 216, 241);
constexpr COLORREF kRibbonPlainText = win::RGB(21, 66, 139);
constexpr COLORREF kRibbonPlainSelectedTab = win::RGB(236, 244, 253);
constexpr COLORREF kRibbonPlainTip = win::RGB(240, 240, 240);
constexpr COLORREF kRibbonPlainTipEdge = win::RGB(118, 118, 118);

// Light and strong tints of the context colours 1..7.
const COLORREF kRibbonContextLight[] = {win::RGB(199, 220, 247), win::RGB(255, 236, 163), win::RGB(205, 235, 196),
                                        win::RGB(250, 208, 208), win::RGB(225, 212, 240), win::RGB(200, 236, 240),
                                        win::RGB(255, 222, 190)};
// Indexed through contextIndex, so this table, the light tints and the names in ContextColorName
// must keep the same order and length.
const COLORREF kRibbonContextStrong[] = {win::RGB(120, 160, 220), win::RGB(230, 190, 40),  win::RGB(110, 180, 90),
                                         win::RGB(215, 90, 90),   win::RGB(150, 110, 200), win::RGB(70, 180, 190),
                                         win::RGB(235, 140, 60)};
// Icon faces of the plain look, by command id.
const COLORREF kRibbonIconFaces[] = {win::RGB(84, 141, 212), win::RGB(227, 108, 9), win::RGB(118, 146, 60),
                                     win::RGB(149, 55, 53),  win::RGB(96, 73, 122), win::RGB(49, 133, 156)};

// Null when the set has no such picture. The pointer is borrowed from the image collection and
// must not be deleted.
CSTKOffice2007Image* ribbonImage(const std::string& name) {
    return CSTKOffice2007Images::Instance().LoadImage(name.c_str());
}

// Draws state `state` of `states` of the named picture; false when the
// set lacks it.
bool drawRibbonImage(win::CDC* dc, const std::string& name, const RECT& dest, int state, int states,
                     const RECT& margins, COLORREF key = kRibbonNoColor) {
    CSTKOffice2007Image* image = ribbonImage(name);
    if (!image)
        return false;
    image->DrawImageState(dc, dest, image->GetSource(state, states), margins, key);
    return true;
}

// Looks only in the set's "Ribbon" section; colours from other sections, such as the tooltip ones,
// are fetched directly.
COLORREF ribbonColor(const char* key, COLORREF fallback) {
    const COLORREF c = CSTKOffice2007Images::Instance().GetImageColor("Ribbon", key);
    return c == kRibbonNoColor ? fallback : c;
}

// Skipping empty rectangles lets callers pass computed strips, which may shrink to nothing,
// without checking them.
void fillRect(win::CDC* dc, const RECT& rect, COLORREF color) {
    if (!RectEmpty(rect))
        dc->FillSolidRect(&rect, color);
}

// Draws four strips 1 px thick inside the rectangle. Right and bottom are exclusive, so for {0, 0,
// 10, 10} the right strip covers column 9.
void frameRect(win::CDC* dc, const RECT& r, COLORREF color) {
    if (RectEmpty(r))
        return;
    fillRect(dc, RECT{r.left, r.top, r.right, r.top + 1}, color);
    fillRect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
    fillRect(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, color);
    fillRect(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, color);
}

// LineTo leaves out the end point, so a line from x 0 to 5 paints columns 0 to 4. Callers pass an
// end one step beyond the last pixel they want.
void line(win::CDC* dc, int x0, int y0, int x1, int y1, COLORREF color) {
    win::CPen pen(win::PS_SOLID, 1, color);
    win::CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
    // The old pen goes back before `pen` is destroyed, since GDI does not delete a pen that is
    // still selected.
    dc->SelectObject(old);
}

// A plain icon: a face of the command's colour with a darker frame.
void plainIcon(win::CDC* dc, int id, int x, int y, int size) {
    // The cast keeps the remainder non-negative for negative ids. Id 9 picks entry 3, and the
    // divisor must match the table's six entries.
    const COLORREF face = kRibbonIconFaces[static_cast<unsigned>(id) % 6];
    const RECT box{x, y, x + size, y + size};
    fillRect(dc, box, face);
    frameRect(dc, box, CSTKDrawHelpers::BlendColors(face, win::RGB(0, 0, 0), 0.6));
    // A white mark in the upper left, 6 px wide for a 16 px icon; at a size of 4 or less it is
    // empty and fillRect skips it.
    fillRect(dc, RECT{x + 2, y + 2, x + size / 2, y + 4}, win::RGB(255, 255, 255));
}

// Maps colours 1 to 7 to table indexes 0 to 6. Anything else, including 0 for no context, gives
// -1, which callers must test before indexing a table.
int contextIndex(int color) { return color >= 1 && color <= kRibbonContextColorMax ? color - 1 : -1; }

}  // namespace

// Size 0 falls back to 11, so the heights are usable before RefreshMetrics runs; the text
// measuring function is set only there.
CSTKRibbonTheme::CSTKRibbonTheme() { m_metrics = MetricsForFontSize(0); }

CSTKRibbonTheme::~CSTKRibbonTheme() = default;

// Registers a way to create the theme, not an instance; each call of the factory makes a new
// object.
void CSTKRibbonTheme::Register() {
    CSTKPaintManager::RegisterThemeFactory(kRibbonThemeNumber,
                                           []() -> CSTKPaintManager* { return new CSTKRibbonTheme; });
}

// Works in whole pixels from the font height, and sizes up to 12 all count as 11. For 11, d is 16,
// which gives button 22, control 22, tab 23 and group caption 17. For 16, d is 24, which gives 30,
// 32, 34 and 24.
STKRibbonMetrics CSTKRibbonTheme::MetricsForFontSize(int size) {
    int s = size;
    if (s <= 12)
        s = 11;
    STKRibbonMetrics metrics;
    const int d = s * 144 / 96;
    metrics.buttonHeight = d < 16 ? 22 : d + 6;
    metrics.controlHeight = std::max(22, s * 195 / 96);
    metrics.tabHeight = metrics.controlHeight < 23 ? 23 : metrics.controlHeight + 2;
    metrics.groupCaptionHeight = d > 16 ? d : 17;
    return metrics;
}

// The result is built into picture names, such as CONTEXTTABREDCLIENT for colour 4, so the
// spelling has to match the image set. Colours outside 1 to 7 give an empty string.
std::string CSTKRibbonTheme::ContextColorName(int color) {
    static const char* const names[] = {"BLUE", "YELLOW", "GREEN", "RED", "PURPLE", "CYAN", "ORANGE"};
    const int index = contextIndex(color);
    return index < 0 ? std::string() : names[index];
}

// Falls back to the system menu font's face, and to an empty string when the system query fails;
// RefreshMetrics then leaves the face it already has.
std::string CSTKRibbonTheme::RibbonFontFace() {
    if (CSTKDrawHelpers::FontExists("Segoe UI"))
        return "Segoe UI";
    win::NONCLIENTMETRICS metrics;
    metrics.cbSize = sizeof metrics;
    if (win::SystemParametersInfo(win::SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return metrics.lfMenuFont.lfFaceName;
    return std::string();
}

// The larger picture is used only when both sides are at least 55 px and the set has it. An empty
// result means that neither picture exists.
std::string CSTKRibbonTheme::SystemButtonImage(const RECT& rect) {
    if (RectWidth(rect) >= 55 && RectHeight(rect) >= 55 && ribbonImage("FRAMESYSTEMBUTTON52"))
        return "FRAMESYSTEMBUTTON52";
    return ribbonImage("FRAMESYSTEMBUTTON") ? "FRAMESYSTEMBUTTON" : std::string();
}

// The base theme refreshes first, then the ribbon's own values are set. Bars hold a copy of the
// metrics, so ApplyTo must be called again for them to see the new ones.
void CSTKRibbonTheme::RefreshMetrics() {
    CSTKOffice2007Theme::RefreshMetrics();
    win::NONCLIENTMETRICS metrics;
    metrics.cbSize = sizeof metrics;
    int size = 0;
    win::LOGFONT lf{};
    // If the query fails, size stays 0 and lf stays zeroed, so the default size of 11 applies
    // below.
    if (win::SystemParametersInfo(win::SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        lf = metrics.lfMenuFont;
        // A font height may be negative, which means character height without leading; only its
        // magnitude matters here.
        size = std::abs(static_cast<int>(lf.lfHeight));
    }
    m_metrics = MetricsForFontSize(size);
    const int s = size <= 12 ? 11 : size;
    // The ribbon font is a quarter larger than the menu font, rounded down: size 16 gives -20, and
    // size 12, taken as 11, gives -13.
    lf.lfHeight = -(s * 120 / 96);
    lf.lfWeight = 400;
    lf.lfItalic = 0;
    const std::string face = RibbonFontFace();
    if (!face.empty()) {
        // One place is kept for the terminating zero, so a longer face name is cut rather than
        // written past the array.
        std::size_t n = std::min(face.size(), sizeof lf.lfFaceName - 1);
        std::copy_n(face.c_str(), n, lf.lfFaceName);
        lf.lfFaceName[n] = 0;
    }
    // The font object is reused, so the old GDI font has to be released before a new one is
    // attached to it.
    m_fontRibbon.DeleteObject();
    m_fontRibbon.CreateFontIndirect(&lf);
    // This has to follow the assignment from MetricsForFontSize, which replaces the whole
    // structure.
    m_metrics.frameCaptionHeight = GetFrameCaptionHeight();
    // Captions are measured in the ribbon font on a screen context, each
    // text once per font (layouts run at every pixel of a resize).
    win::CFont* font = &m_fontRibbon;
    // A fresh cache for each refresh drops widths measured in the old font. It is shared, so
    // copies of the metrics use the same cache. They also hold a bare pointer to the theme's font,
    // so the theme must outlive every use of the function.
    auto cache = std::make_shared<std::unordered_map<std::string, int>>();
    m_metrics.textWidth = [font, cache](const std::string& text) {
        const auto found = cache->find(text);
        if (found != cache->end())
            return found->second;
        // A bound on the cache: captions are few, but a host may keep
        // changing them.
        if (cache->size() > 4096)
            cache->clear();
        // The cache key is the text with its mnemonic marks, but the width is measured without
        // them.
        win::CString plain(text.c_str());
        CSTKDrawHelpers::StripMnemonics(plain);
        win::CDC dc;
        // A null window gives the screen's context. It is only borrowed, so it is detached before
        // ReleaseDC; otherwise the CDC destructor would try to delete it.
        dc.Attach(win::GetDC(nullptr));
        win::CFont* old = dc.SelectObject(font);
        const win::SIZE size = dc.GetTextExtent(plain.GetString(), plain.GetLength());
        dc.SelectObject(old);
        win::ReleaseDC(nullptr, dc.Detach());
        (*cache)[text] = static_cast<int>(size.cx);
        return static_cast<int>(size.cx);
    };
}

// Copies the metrics by value and invalidates the bar, because a layout made with the old sizes no
// longer fits.
void CSTKRibbonTheme::ApplyTo(CSTKRibbonBar& bar) const {
    bar.metrics = m_metrics;
    bar.Invalidate();
}

// A null font means the ribbon font. The rectangle is taken by value because DrawText receives a
// pointer it can write through. The old font is restored, but the text colour and the transparent
// background mode stay set on the context.
void CSTKRibbonTheme::drawText(win::CDC* dc, const std::string& text, RECT rect, COLORREF color, unsigned format,
                               win::CFont* font) {
    win::CFont* old = dc->SelectObject(font ? font : &m_fontRibbon);
    dc->SetBkMode(win::TRANSPARENT);
    dc->SetTextColor(color);
    dc->DrawText(text.c_str(), static_cast<int>(text.size()), &rect, format);
    dc->SelectObject(old);
}

// Later steps paint over earlier ones, so their order matters: face, caption, groups, tab row,
// buttons, selection, tips. A given tabRow callback replaces the built-in DrawTabRow.
void CSTKRibbonTheme::DrawRibbon(win::CDC* dc, CSTKRibbonBar& bar, const ControlPainter& tabRow) {
    const int width = bar.GetWidth();
    const RECT all{0, 0, width, bar.GetHeight()};
    if (RectEmpty(all))
        return;
    fillRect(dc, all, ribbonColor("RibbonFace", kRibbonPlainFace));
    if (bar.IsCaptionShown())
        drawCaption(dc, bar);
    // The groups area of the selected tab.
    if (bar.GetVisibleGroupsHeight() > 0) {
        // The tab is used without a null check, so a positive visible groups height has to mean
        // that a tab is selected.
        CSTKRibbonTab* tab = bar.GetSelectedTab();
        const int index = contextIndex(tab->IsContextTab() ? tab->contextColor : 0);
        const std::string name =
            index >= 0 ? "CONTEXTTAB" + ContextColorName(tab->contextColor) + "CLIENT" : "RIBBONGROUPS";
        // The plain look appears only when no image set is loaded. A valid set that merely lacks
        // this picture leaves the ribbon face showing.
        if (!drawRibbonImage(dc, name, bar.groupsRect, 0, 1, RECT{8, 8, 8, 8}) &&
            !CSTKOffice2007Images::Instance().IsValid()) {
            const RECT area{bar.groupsRect.left + 1, bar.groupsRect.top, bar.groupsRect.right - 1,
                            bar.groupsRect.bottom - 1};
            fillRect(dc, area, index >= 0 ? kRibbonContextLight[index] : kRibbonPlainGroups);
            frameRect(dc, area, kRibbonPlainEdge);
        }
        for (const auto& group : tab->Groups().Items())
            if (group->visible)
                drawGroup(dc, *group, index >= 0, group.get() == bar.GetHighlightedGroup());
        if (bar.IsScrollLeftShown())
            drawScrollButton(dc, bar.scrollLeftRect, true);
        if (bar.IsScrollRightShown())
            drawScrollButton(dc, bar.scrollRightRect, false);
    } else if (!bar.IsQuickAccessBelow()) {
        // Without a groups area the ribbon closes with two lines along the bottom: at a height of
        // 50, the shadow is row 48 and the highlight row 49.
        fillRect(dc, RECT{0, all.bottom - 2, width, all.bottom - 1},
                 ribbonColor("MinimizedFrameEdgeShadow", kRibbonPlainEdge));
        fillRect(dc, RECT{0, all.bottom - 1, width, all.bottom},
                 ribbonColor("MinimizedFrameEdgeHighLight", win::RGB(255, 255, 255)));
    }
    // Unlike the groups area, the plain frame is drawn here whenever the picture is missing, even
    // with a valid set.
    if (bar.IsQuickAccessBelow() && bar.quickAccessVisible)
        if (!drawRibbonImage(dc, "RIBBONQUICKACCESSFRAME", bar.quickAccessRect, 0, 1, RECT{3, 3, 3, 3}))
            frameRect(dc, bar.quickAccessRect, kRibbonPlainEdge);
    // Comes after the groups area, because in the plain look the selected tab paints two rows
    // below its own rectangle to join with the groups.
    if (tabRow)
        tabRow(dc);
    else
        DrawTabRow(dc, bar);
    if (CSTKRibbonControl* button = bar.GetSystemButton())
        if (button->IsVisible())
            drawSystemButton(dc, *button);
    for (const auto& control : bar.GetQuickAccessControls())
        if (control->IsVisible())
            drawControl(dc, *control, false);
    if (bar.GetQuickAccessCustomizeButton()->IsVisible())
        drawQuickAccessButton(dc, *bar.GetQuickAccessCustomizeButton(), false);
    if (bar.GetQuickAccessMoreButton()->IsVisible())
        drawQuickAccessButton(dc, *bar.GetQuickAccessMoreButton(), true);
    // A bar without a frame has no active state to ask for, so its buttons are drawn as active.
    for (const auto& button : bar.GetCaptionButtons())
        drawCaptionButton(dc, *button, bar.frame ? bar.frame->active : true);
    // While a group popup is open, DrawGroupPopup draws the popup's own selection, and the bar
    // shows none.
    if (!bar.GetGroupPopup())
        drawKeyboardSelection(dc, bar.GetSelectedControl());
    if (!bar.keyboardTipWindows) {
        // The tips of an open group popup show over the popup.
        std::vector<STKRibbonKeyboardTip> own;
        // Tips without a control stay with the ribbon; those of the popup's copied controls are
        // left to DrawGroupPopup, which filters the other way round.
        for (const STKRibbonKeyboardTip& tip : bar.GetKeyboardTips())
            if (!bar.GetGroupPopup() || !tip.control || tip.control->group != &bar.GetGroupPopup()->Group())
                own.push_back(tip);
        drawKeyboardTips(dc, own);
    }
}

// Paints the caption background, the quick-access area, the context headers and the title, in that
// order, so that the texts end up on top.
void CSTKRibbonTheme::drawCaption(win::CDC* dc, CSTKRibbonBar& bar) {
    const RECT& caption = bar.captionRect;
    const RECT margins{0, 5, 0, 3};
    // The frame pictures hold two states: 0 for an active frame and 1 for an inactive one.
    const int state = bar.frame && !bar.frame->active ? 1 : 0;
    bool drawn = false;
    if (bar.frame) {
        CSTKOffice2007Image* left = ribbonImage("FRAMETOPLEFT");
        CSTKOffice2007Image* right = ribbonImage("FRAMETOPRIGHT");
        // A missing corner counts as 0 px wide, so the centre then reaches the edge. With a
        // caption from 0 to 800 and corners of 10 and 12 px, the centre runs from 10 to 788.
        const int lw = left ? left->GetWidth() : 0;
        const int rw = right ? right->GetWidth() : 0;
        if (left)
            left->DrawImageState(dc, RECT{caption.left, caption.top, caption.left + lw, caption.bottom},
                                 left->GetSource(state, 2), kRibbonNoMargins, kRibbonNoColor);
        // Only the centre decides `drawn`: without it the plain fill may cover the whole caption,
        // corners included.
        drawn = drawRibbonImage(dc, "FRAMETOPCENTER",
                                RECT{caption.left + lw, caption.top, caption.right - rw, caption.bottom}, state, 2,
                                margins);
        if (right)
            right->DrawImageState(dc, RECT{caption.right - rw, caption.top, caption.right, caption.bottom},
                                  right->GetSource(state, 2), margins, kRibbonNoColor);
    } else {
        drawn = drawRibbonImage(dc, "FRAMETOPCENTER", caption, 0, 2, margins);
    }
    if (!drawn && !CSTKOffice2007Images::Instance().IsValid())
        fillRect(dc, caption, kRibbonPlainCaption);
    // The quick-access area in the caption.
    if (bar.quickAccessVisible && !bar.IsQuickAccessBelow() && !RectEmpty(bar.quickAccessRect)) {
        // The area is wider than the toolbar: 15 px more on the left, and on the right the
        // customise button's width plus 4 px.
        const RECT area{bar.quickAccessRect.left - 15, bar.quickAccessRect.top,
                        bar.quickAccessRect.right + RectWidth(bar.GetQuickAccessCustomizeButton()->rect) + 4,
                        bar.quickAccessRect.bottom + 3};
        CSTKOffice2007Image* image = ribbonImage("RIBBONQUICKACCESSAREA");
        // The side margins 16 and width - 16 add up to the picture's full width; max keeps the
        // second from going negative for a picture narrower than 16 px.
        if (image)
            image->DrawImageState(dc, area, image->GetSource(0, 1), RECT{16, 3, std::max(0, image->GetWidth() - 16), 3},
                                  kRibbonNoColor);
        else if (!CSTKOffice2007Images::Instance().IsValid())
            fillRect(dc, RECT{area.left + 8, area.top + 1, area.right, area.bottom - 1}, win::RGB(200, 220, 243));
    }
    // Context headers, then the title.
    for (const CSTKRibbonTabContextHeader& header : bar.GetContextHeaders()) {
        const std::string name = "ContextTab" + ContextColorName(header.color) + "Header";
        const int index = contextIndex(header.color);
        // The index test guards the tint tables, as a header colour outside 1 to 7 gives -1. The
        // caption is drawn in either case.
        if (!drawRibbonImage(dc, name, header.rect, 0, 1, RECT{1, 1, 1, 1}) &&
            !CSTKOffice2007Images::Instance().IsValid() && index >= 0) {
            fillRect(dc, header.rect, kRibbonContextLight[index]);
            fillRect(dc, RECT{header.rect.left, header.rect.top, header.rect.right, header.rect.top + 3},
                     kRibbonContextStrong[index]);
        }
        drawText(dc, header.caption,
                 RECT{header.rect.left + 6, header.rect.top + 2, header.rect.right, header.rect.bottom},
                 kRibbonPlainText, win::DT_SINGLELINE | win::DT_VCENTER | win::DT_END_ELLIPSIS | win::DT_NOPREFIX);
    }
    if (bar.frame && !RectEmpty(bar.titleRect)) {
        // Works on a copy so that the layout's rectangle stays as it is. The text is centred
        // vertically, so for a maximised frame with a border of 8 the top moves by 4 and the text
        // by about 2.
        RECT title = bar.titleRect;
        if (bar.frame->maximised)
            title.top += bar.frame->borderWidth / 2;
        drawText(dc, bar.frame->title, title, win::RGB(62, 106, 170),
                 win::DT_SINGLELINE | win::DT_VCENTER | win::DT_CENTER | win::DT_END_ELLIPSIS | win::DT_NOPREFIX,
                 &GetCaptionFont());
    }
}

// `hot` is a tab index; a value that matches no tab highlights none. The selected tab is found by
// address, so it does not depend on the index.
void CSTKRibbonTheme::DrawTabRow(win::CDC* dc, CSTKRibbonBar& bar, int hot) {
    if (!bar.tabsVisible)
        return;
    const bool images = CSTKOffice2007Images::Instance().IsValid();
    for (int i = 0; i < bar.GetTabCount(); ++i) {
        CSTKRibbonTab& tab = *bar.GetTab(i);
        // Hidden tabs are skipped but still counted, so `hot` refers to the place among all tabs,
        // not among the visible ones.
        if (!tab.visible || RectEmpty(tab.rect))
            continue;
        const bool selected = &tab == bar.GetSelectedTab();
        const bool isHot = i == hot;
        const int index = contextIndex(tab.IsContextTab() ? tab.contextColor : 0);
        if (index >= 0) {
            // Background of a context tab, in five states: 0 normal, 1 hot, 3 selected. A selected
            // tab then gets the common tab picture over it.
            const std::string name = "CONTEXTTAB" + ContextColorName(tab.contextColor);
            if (!drawRibbonImage(dc, name, tab.rect, selected ? 3 : (isHot ? 1 : 0), 5, RECT{5, 5, 5, 5}) && !images)
                fillRect(dc, tab.rect, selected ? kRibbonPlainSelectedTab : kRibbonContextLight[index]);
        } else if (isHot && !selected) {
            // A plain tab shows only while selected or hot.
            if (!drawRibbonImage(dc, "RIBBONTAB", tab.rect, 1, 6, RECT{5, 5, 5, 5}, kRibbonMagenta) && !images) {
                fillRect(dc, tab.rect, kRibbonPlainCaption);
                frameRect(dc, tab.rect, kRibbonPlainGroupEdge);
            }
        }
        if (selected) {
            // Of the six states, 5 means the tab row has the keyboard focus and wins over hot (4)
            // and plain selected (3).
            const int state = bar.IsTabRowFocused() ? 5 : (isHot ? 4 : 3);
            if (!drawRibbonImage(dc, "RIBBONTAB", tab.rect, state, 6, RECT{5, 5, 5, 5}, kRibbonMagenta) && !images) {
                // The face runs one row beyond the tab and the frame one more, which hides the
                // groups area's top edge under the selected tab.
                const RECT face{tab.rect.left, tab.rect.top, tab.rect.right, tab.rect.bottom + 1};
                fillRect(dc, face, index >= 0 ? kRibbonContextLight[index] : kRibbonPlainGroups);
                frameRect(dc, RECT{face.left, face.top, face.right, face.bottom + 1}, kRibbonPlainEdge);
            }
        }
        // Mnemonics are underlined only while the keyboard cues show.
        win::CString caption(tab.caption.c_str());
        if (!bar.keyboardCues)
            CSTKDrawHelpers::StripMnemonics(caption);
        // With cues on, the ampersands are still in the text and DrawText turns them into
        // underlines. With cues off, the text is stripped and DT_NOPREFIX prints any ampersand
        // that remains as it is.
        drawText(dc, caption.GetString(), tab.rect,
                 ribbonColor(selected ? "TabSelectedText" : "TabNormalText", kRibbonPlainText),
                 win::DT_SINGLELINE | win::DT_VCENTER | win::DT_CENTER | win::DT_END_ELLIPSIS |
                     (bar.keyboardCues ? 0u : win::DT_NOPREFIX));
    }
}

// Draws one group at its own rectangle. With `controls` false the body, caption and separators are
// still painted, and the caller paints the controls over them.
void CSTKRibbonTheme::drawGroup(win::CDC* dc, CSTKRibbonGroup& group, bool context, bool highlighted, bool controls) {
    const RECT& r = group.rect;
    const int captionHeight = m_metrics.groupCaptionHeight;
    const bool images = CSTKOffice2007Images::Instance().IsValid();
    // A collapsed group looks like a single button with an icon and a wrapped caption; it returns
    // early, so none of its controls are drawn.
    if (group.collapsed) {
        const std::string name = context ? "CONTEXTTABGROUPBUTTON" : "RIBBONGROUPBUTTON";
        if (!drawRibbonImage(dc, name, r, 0, 3, RECT{5, 5, 5, 5}) && !images) {
            fillRect(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kRibbonPlainGroups);
            frameRect(dc, r, kRibbonPlainGroupEdge);
        }
        plainIcon(dc, group.id, (r.left + r.right) / 2 - 8, r.top + 9, 16);
        drawText(dc, group.caption, RECT{r.left + 2, r.top + 30, r.right - 2, r.bottom - 4}, kRibbonPlainText,
                 win::DT_CENTER | win::DT_WORDBREAK | win::DT_END_ELLIPSIS);
        return;
    }
    // The caption band is cut from the bottom: a group 90 px high with a caption of 17 has a body
    // of 73.
    const RECT body{r.left, r.top, r.right, r.bottom - captionHeight};
    const RECT band{r.left, r.bottom - captionHeight, r.right, r.bottom};
    const int state = highlighted ? 1 : 0;
    const bool drawnBody =
        drawRibbonImage(dc, context ? "CONTEXTTABGROUPCLIENT" : "RIBBONGROUPCLIENT", body, state, 2, RECT{5, 5, 5, 5});
    const bool drawnBand = drawRibbonImage(dc, context ? "CONTEXTTABGROUPCAPTION" : "RIBBONGROUPCAPTION", band, state,
                                           2, RECT{5, 5, 5, 5});
    // The plain look needs both pictures to be missing, because its frame goes round body and band
    // together.
    if (!drawnBody && !drawnBand && !images) {
        if (highlighted)
            fillRect(dc, body, win::RGB(241, 247, 254));
        fillRect(dc, band, kRibbonPlainGroupCaption);
        frameRect(dc, r, kRibbonPlainGroupEdge);
    }
    // The caption gives up captionHeight + 1 px on the right when an option button is shown, so 18
    // px for a caption height of 17, and is centred in what is left.
    RECT text{band.left + 2, band.top - 1, band.right - 2, band.bottom - 1};
    if (group.showOptionButton)
        text.right -= captionHeight + 1;
    drawText(dc, group.caption, text, ribbonColor("GroupCaptionText", kRibbonPlainText),
             win::DT_SINGLELINE | win::DT_VCENTER | win::DT_CENTER | win::DT_END_ELLIPSIS | win::DT_NOPREFIX);
    // Tracks whether a visible control came before, so that a group never begins with a separator,
    // even when its first controls are hidden.
    bool first = true;
    for (const auto& control : group.GetControls()) {
        if (!control->IsVisible())
            continue;
        if (!group.controlsGrouping && control->beginGroup && !first) {
            // The separator is a dark line and a light one beside it, 4 and 3 px left of the
            // control, so the layout has to leave that gap.
            const int x = control->rect.left - 4;
            line(dc, x, r.top + 4, x, r.bottom - captionHeight - 4, win::RGB(197, 197, 197));
            line(dc, x + 1, r.top + 4, x + 1, r.bottom - captionHeight - 4, win::RGB(245, 245, 245));
        }
        if (controls) {
            // The bar control paints itself only when it is linked to this very group. An entry
            // whose bar control is linked elsewhere is drawn from its own data and rectangle.
            if (control->barControl && control->barControl->GetRibbonGroup() == &group)
                DrawControl(dc, control->barControl, win::TRUE);
            else
                drawControl(dc, *control, true);
        }
        first = false;
    }
    if (group.optionButton->IsVisible()) {
        const RECT& o = group.optionButton->rect;
        if (!drawRibbonImage(dc, "RIBBONOPTIONBUTTON", o, 0, 4, kRibbonNoMargins, kRibbonMagenta) && !images) {
            line(dc, o.left + 4, o.top + 4, o.right - 4, o.bottom - 4, kRibbonPlainText);
            line(dc, o.right - 4, o.bottom - 4, o.right - 8, o.bottom - 4, kRibbonPlainText);
        }
    }
}

// Gives bar controls inside a ribbon group the ribbon look, and passes others to the base theme.
// The size returned is the control's present rectangle, whether or not it draws.
win::CSize CSTKRibbonTheme::DrawControlToolBarParent(win::CDC* dc, CSTKControl* control, win::BOOL draw) {
    const CSTKRibbonGroup* group = control->GetRibbonGroup();
    if (!group)
        return CSTKOffice2007Theme::DrawControlToolBarParent(dc, control, draw);
    const RECT& r = control->GetRect();
    if (draw) {
        // The group's entry for the control: its own, else (for a popup's
        // copy) the one of the same id in the same place.
        const CSTKRibbonControl* entry = nullptr;
        for (const auto& c : group->GetControls())
            if (c->barControl == control)
                entry = c.get();
        // Runs only when no entry points at this control. An id alone could match several entries,
        // so the top left corner has to agree too.
        for (const auto& c : group->GetControls())
            if (!entry && c->id == control->GetID() && c->rect.left == r.left && c->rect.top == r.top)
                entry = c.get();
        // A temporary description takes its state from the live control, so drawControl can paint
        // it like an entry without changing the group's data.
        CSTKRibbonControl look(control->GetID(), control->GetCaption().GetString(), control->GetType());
        // The gallery measures come from the entry alone; without one, `look` keeps the values its
        // constructor gave it.
        if (entry) {
            look.itemWidth = entry->itemWidth;
            look.itemCount = entry->itemCount;
            look.galleryWidth = entry->galleryWidth;
        }
        look.customStyle = control->GetStyle();
        look.enabled = control->GetEnabled() != 0;
        look.checked = control->GetChecked();
        look.rect = r;
        drawControl(dc, look, true);
    }
    return win::CSize(RectWidth(r), RectHeight(r));
}

// Paints a control by kind: an in-place gallery or an edit field first, each returning early, then
// buttons by size. `inGroup` picks the text colour and whether the control's own size counts.
void CSTKRibbonTheme::drawControl(win::CDC* dc, const CSTKRibbonControl& control, bool inGroup) {
    const RECT& r = control.rect;
    const COLORREF text = control.enabled ? ribbonColor(inGroup ? "GroupClientText" : "RibbonText", kRibbonPlainText)
                                          : win::RGB(141, 141, 141);
    // Galleries, combo boxes and edit fields are left out because they have no checked look here.
    if (control.checked && !control.IsGallery() && control.type != stkRibbonComboBox && control.type != stkRibbonEdit) {
        fillRect(dc, r, ribbonColor("ControlCheckedFace", win::RGB(255, 213, 140)));
        frameRect(dc, r, ribbonColor("ControlCheckedBorder", win::RGB(194, 138, 48)));
    }
    const unsigned format = win::DT_SINGLELINE | win::DT_VCENTER | win::DT_END_ELLIPSIS;
    // Only a gallery with effective style 0 shows its items in place; with another style it is
    // drawn as a button further down.
    if (control.IsGallery() && control.EffectiveStyle() == 0) {
        fillRect(dc, r, win::RGB(255, 255, 255));
        frameRect(dc, r, kRibbonPlainGroupEdge);
        // The lower limit of 8 keeps the step positive when itemWidth is 0. At exactly 8 the icon
        // size is 0 and nothing is painted.
        const int item = std::max(8, control.itemWidth);
        // Only items that fit completely are drawn: in a gallery 200 px wide with items of 40,
        // they start at 2, 42, 82 and 122, and a fifth would end at 202, past the limit of 198.
        for (int x = r.left + 2, i = 0; x + item <= r.right - 2 && i < control.itemCount; x += item, ++i)
            plainIcon(dc, control.id + i, x + 4, r.top + 6, std::min(item - 8, RectHeight(r) - 12));
        return;
    }
    if (control.type == stkRibbonComboBox || control.type == stkRibbonEdit) {
        const RECT face{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        fillRect(dc, face, ribbonColor("ControlEditNormal", win::RGB(255, 255, 255)));
        frameRect(dc, face, kRibbonPlainGroupEdge);
        drawText(dc, control.caption, RECT{face.left + 3, face.top, face.right - 3, face.bottom}, text, format);
        return;
    }
    // Outside a group, as in the quick-access toolbar, a control is always drawn small, whatever
    // style it carries.
    const int style = inGroup ? control.EffectiveStyle() : kRibbonSizeSmall;
    if (style == kRibbonSizeLarge) {
        // The 32 px icon ends 35 px below the top and the text starts at 38, so the two do not
        // touch.
        plainIcon(dc, control.id, (r.left + r.right) / 2 - 16, r.top + 3, 32);
        drawText(dc, control.caption, RECT{r.left, r.top + 38, r.right, r.bottom - 2}, text,
                 win::DT_CENTER | win::DT_WORDBREAK | win::DT_END_ELLIPSIS);
    } else if (style == kRibbonSizeMiddle) {
        plainIcon(dc, control.id, r.left + 3, r.top + (RectHeight(r) - 16) / 2, 16);
        drawText(dc, control.caption, RECT{r.left + 22, r.top, r.right, r.bottom}, text, format);
    } else {
        // The small size shows the icon alone, centred, without a caption.
        plainIcon(dc, control.id, r.left + (RectWidth(r) - 16) / 2, r.top + (RectHeight(r) - 16) / 2, 16);
    }
}

// Draws the round button from the picture if there is one, and the icon over it in every case.
void CSTKRibbonTheme::drawSystemButton(win::CDC* dc, const CSTKRibbonControl& button) {
    const RECT& r = button.rect;
    const std::string name = SystemButtonImage(r);
    CSTKOffice2007Image* image = name.empty() ? nullptr : ribbonImage(name);
    if (image) {
        // The picture holds three states stacked vertically, so one state is a third of its
        // height. It is drawn at its own size, centred in the rectangle, not stretched to fill it.
        const win::SIZE size{image->GetWidth(), image->GetHeight() / 3};
        const int x = (r.left + r.right - size.cx) / 2;
        const int y = (r.top + r.bottom - size.cy) / 2;
        image->DrawImageState(dc, RECT{x, y, x + size.cx, y + size.cy}, image->GetSource(0, 3), kRibbonNoMargins,
                              kRibbonMagenta);
    } else if (!CSTKOffice2007Images::Instance().IsValid()) {
        win::CBrush brush(win::RGB(230, 140, 40));
        win::CPen pen(win::PS_SOLID, 1, win::RGB(150, 80, 20));
        win::CBrush* oldBrush = dc->SelectObject(&brush);
        win::CPen* oldPen = dc->SelectObject(&pen);
        // The circle takes the shorter side less 4 px, so a rectangle of 56 by 40 gives a diameter
        // of 36.
        const int size = std::min(RectWidth(r), RectHeight(r)) - 4;
        const int x = (r.left + r.right - size) / 2;
        const int y = (r.top + r.bottom - size) / 2;
        win::Ellipse(dc->GetSafeHdc(), x, y, x + size, y + size);
        // Brush and pen are local, so the old ones have to be selected again before these are
        // destroyed.
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }
    // The button's icon.
    plainIcon(dc, 9, (r.left + r.right - 16) / 2, (r.top + r.bottom - 16) / 2, 16);
}

void CSTKRibbonTheme::drawQuickAccessButton(win::CDC* dc, const CSTKRibbonControl& button, bool more) {
    const RECT& r = button.rect;
    // The drawn glyph below serves whenever the picture is missing, with or without a valid set.
    if (drawRibbonImage(dc, more ? "RIBBONQUICKACCESSMORE" : "RIBBONQUICKACCESSBUTTON", r, 0, 4, RECT{2, 2, 2, 2},
                        kRibbonMagenta))
        return;
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    if (more) {
        // Two chevrons side by side, 4 px apart. The second leg aims one step further down and
        // left because LineTo leaves out its end point.
        for (int dx : {-3, 1}) {
            line(dc, cx + dx, cy - 3, cx + dx + 3, cy, kRibbonPlainText);
            line(dc, cx + dx + 3, cy, cx + dx - 1, cy + 4, kRibbonPlainText);
        }
    } else {
        line(dc, cx - 3, cy - 3, cx + 3, cy - 3, kRibbonPlainText);
        // A filled triangle pointing down, made of rows 7, 5 and 3 px wide.
        for (int i = 0; i < 3; ++i)
            line(dc, cx - 3 + i, cy + i, cx + 4 - i, cy + i, kRibbonPlainText);
    }
}

void CSTKRibbonTheme::drawScrollButton(win::CDC* dc, const RECT& rect, bool towardStart) {
    if (drawRibbonImage(dc, towardStart ? "RIBBONGROUPSSCROLLLEFT" : "RIBBONGROUPSSCROLLRIGHT", rect, 0, 3,
                        RECT{4, 6, 3, 6}, kRibbonMagenta)) {
        // The glyph is a separate picture, laid over the button picture at its own size; without
        // it the button stays blank.
        CSTKOffice2007Image* glyph =
            ribbonImage(towardStart ? "RIBBONGROUPSSCROLLLEFTGLYPH" : "RIBBONGROUPSSCROLLRIGHTGLYPH");
        if (glyph) {
            const win::SIZE size{glyph->GetWidth(), glyph->GetHeight() / 3};
            const int x = (rect.left + rect.right - size.cx) / 2;
            const int y = (rect.top + rect.bottom - size.cy) / 2;
            glyph->DrawImageState(dc, RECT{x, y, x + size.cx, y + size.cy}, glyph->GetSource(0, 3), kRibbonNoMargins,
                                  kRibbonMagenta);
        }
        return;
    }
    fillRect(dc, rect, kRibbonPlainCaption);
    frameRect(dc, rect, kRibbonPlainEdge);
    const int cx = (rect.left + rect.right) / 2;
    const int cy = (rect.top + rect.bottom) / 2;
    const int d = towardStart ? -1 : 1;
    for (int i = 0; i < 4; ++i)
        line(dc, cx - d * i, cy - 3 + i, cx - d * i, cy + 4 - i, kRibbonPlainText);
}

void CSTKRibbonTheme::drawCaptionButton(win::CDC* dc, const CSTKRibbonControl& button, bool active) {
    const RECT& r = button.rect;
    // The 2007 look's caption buttons when the set has their glyphs, else
    // plain glyphs.
    if (ribbonImage(FrameCaptionGlyphName(button.id, RectWidth(r)))) {
        // Here the frame's active state counts as well as the button's own; the plain glyphs below
        // depend only on `enabled`.
        DrawFrameCaptionButton(dc, r, button.id, win::FALSE, win::FALSE,
                               button.enabled && active ? win::TRUE : win::FALSE);
        return;
    }
    const COLORREF color = button.enabled ? kRibbonPlainText : win::RGB(141, 141, 141);
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    switch (button.id) {
    case kRibbonScClose:
        // The far ends are one step beyond the glyph, since LineTo omits them, which gives a cross
        // of 9 by 9 px.
        line(dc, cx - 4, cy - 4, cx + 5, cy + 5, color);
        line(dc, cx + 4, cy - 4, cx - 5, cy + 5, color);
        break;
    case kRibbonScMaximize:
        frameRect(dc, RECT{cx - 4, cy - 4, cx + 5, cy + 5}, color);
        fillRect(dc, RECT{cx - 4, cy - 3, cx + 5, cy - 2}, color);
        break;
    case kRibbonScRestore:
        // Two overlapping window outlines; neither is filled, so both stay fully visible where
        // they cross.
        frameRect(dc, RECT{cx - 4, cy - 1, cx + 3, cy + 5}, color);
        frameRect(dc, RECT{cx - 1, cy - 4, cx + 5, cy + 2}, color);
        break;
    // Any other id gets the low bar, 8 px wide and 2 px high.
    default: fillRect(dc, RECT{cx - 4, cy + 3, cx + 4, cy + 5}, color); break;
    }
}

// Accepts null, so callers can pass the current selection unchecked. Two nested frames of 1 px
// make a border 2 px thick inside the control.
void CSTKRibbonTheme::drawKeyboardSelection(win::CDC* dc, const CSTKRibbonControl* control) {
    if (!control || !control->IsVisible() || RectEmpty(control->rect))
        return;
    const COLORREF edge = ribbonColor("ControlHighlightBorder", win::RGB(255, 189, 105));
    frameRect(dc, control->rect, edge);
    const RECT& r = control->rect;
    frameRect(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, edge);
}

void CSTKRibbonTheme::drawKeyboardTips(win::CDC* dc, const std::vector<STKRibbonKeyboardTip>& tips) {
    for (const STKRibbonKeyboardTip& tip : tips) {
        if (!tip.visible)
            continue;
        win::CString plain(tip.text.c_str());
        CSTKDrawHelpers::StripMnemonics(plain);
        // At least 14 px wide, so single letters get equal boxes: a text of 5 px gives 14, one of
        // 20 px gives 26.
        const int w = std::max(14, m_metrics.TextWidth(plain.GetString()) + 6);
        const int h = 15;
        int x = tip.point.x - w / 2;
        int y = tip.point.y;
        if (tip.align & 4)
            x = tip.point.x - w / 2;
        // Both bits have to be set for the box to be centred vertically on the point, which puts
        // its top 7 px above. Otherwise its top lies at the point.
        if ((tip.align & 5) == 5)
            y = tip.point.y - h / 2;
        const RECT box{x, y, x + w, y + h};
        const COLORREF light = CSTKOffice2007Images::Instance().GetImageColor("Window", "TooltipLight");
        fillRect(dc, box, light == kRibbonNoColor ? kRibbonPlainTip : light);
        const COLORREF border = CSTKOffice2007Images::Instance().GetImageColor("Window", "TooltipBorder");
        frameRect(dc, box, border == kRibbonNoColor ? kRibbonPlainTipEdge : border);
        drawText(dc, plain.GetString(), box, tip.enabled ? win::RGB(0, 0, 0) : win::RGB(141, 141, 141),
                 win::DT_SINGLELINE | win::DT_VCENTER | win::DT_CENTER | win::DT_NOPREFIX);
    }
}

// Coordinates start at the popup's own corner. When a `controls` callback is given, drawGroup
// leaves the controls out and the callback paints them, before the selection and the tips so that
// these stay on top.
void CSTKRibbonTheme::DrawGroupPopup(win::CDC* dc, CSTKRibbonGroupPopup& popup,
                                     const std::vector<STKRibbonKeyboardTip>& tips, const ControlPainter& controls) {
    const win::SIZE size = popup.GetSize();
    const RECT all{0, 0, size.cx, size.cy};
    fillRect(dc, all, win::RGB(191, 219, 255));
    // The picture is drawn 3 px larger on each side, so its outermost pixels fall outside the
    // popup.
    if (!drawRibbonImage(dc, "RIBBONGROUPS", RECT{-3, -3, size.cx + 3, size.cy + 3}, 0, 1, RECT{8, 8, 8, 8}))
        frameRect(dc, all, kRibbonPlainEdge);
    drawGroup(dc, popup.Group(), false, false, !controls);
    if (controls)
        controls(dc);
    drawKeyboardSelection(dc, popup.selected);
    // Only the tips of the popup's own controls show over it.
    std::vector<STKRibbonKeyboardTip> own;
    for (const STKRibbonKeyboardTip& tip : tips)
        if (tip.control && tip.control->group == &popup.Group())
            own.push_back(tip);
    drawKeyboardTips(dc, own);
}

// Draws the tab's own groups, not copies, at the rectangles they hold, so they must be laid out
// relative to the popup's corner before this is called.
void CSTKRibbonTheme::DrawTabPopup(win::CDC* dc, CSTKRibbonTab& tab, win::SIZE size, const CSTKRibbonControl* selected,
                                   const std::vector<STKRibbonKeyboardTip>& tips, const ControlPainter& controls) {
    const RECT all{0, 0, size.cx, size.cy};
    fillRect(dc, all, ribbonColor("RibbonFace", kRibbonPlainFace));
    const bool context = tab.IsContextTab();
    if (!drawRibbonImage(dc, "RIBBONGROUPS", all, 0, 1, RECT{8, 8, 8, 8}))
        frameRect(dc, all, kRibbonPlainEdge);
    for (const auto& group : tab.Groups().Items())
        if (group->visible)
            drawGroup(dc, *group, context, false, !controls);
    if (controls)
        controls(dc);
    // The selection may lie elsewhere on the ribbon, such as in the quick-access toolbar; only one
    // in a group of this tab is marked here.
    if (selected && selected->group && selected->group->tab == &tab)
        drawKeyboardSelection(dc, selected);
    std::vector<STKRibbonKeyboardTip> own;
    for (const STKRibbonKeyboardTip& tip : tips)
        if (tip.control && tip.control->group && tip.control->group->tab == &tab)
            own.push_back(tip);
    drawKeyboardTips(dc, own);
}

// Hidden items take no row, so selectedRow counts visible rows only. rowHeight must not be 0,
// because the row number comes from a division by it.
void CSTKRibbonTheme::DrawMenu(win::CDC* dc, const std::vector<STKRibbonMenuItem>& items, win::SIZE size, int rowHeight,
                               int selectedRow) {
    const RECT all{0, 0, size.cx, size.cy};
    if (!drawRibbonImage(dc, "POPUPBARFRAME", all, 0, 1, RECT{4, 4, 4, 4})) {
        fillRect(dc, all, win::RGB(250, 250, 250));
        frameRect(dc, all, win::RGB(134, 134, 134));
    }
    int y = 2;
    for (const STKRibbonMenuItem& item : items) {
        if (!item.visible)
            continue;
        const RECT row{2, y, size.cx - 2, y + rowHeight};
        // The first visible row gets no separator, even when the item asks for one. The fill of a
        // bold or selected row comes later and covers its separator.
        if (item.beginGroup && y > 2)
            fillRect(dc, RECT{28, y, size.cx - 4, y + 1}, win::RGB(197, 197, 197));
        if (item.bold)
            fillRect(dc, row, win::RGB(221, 231, 238));
        // With rows of 22 px the third visible row starts at 46, and (46 - 2) / 22 gives 2.
        if ((y - 2) / rowHeight == selectedRow) {
            fillRect(dc, row, ribbonColor("ControlHighlightFace", win::RGB(255, 231, 162)));
            frameRect(dc, row, ribbonColor("ControlHighlightBorder", win::RGB(255, 189, 105)));
        }
        if (item.checked)
            plainIcon(dc, 2, row.left + 4, row.top + 3, 16);
        // Text starts 28 px in, clear of the tick's column. DT_NOPREFIX is absent, so an ampersand
        // in the caption shows as an underline.
        drawText(dc, item.caption, RECT{row.left + 28, row.top, row.right - 4, row.bottom},
                 item.enabled ? win::RGB(0, 0, 0) : win::RGB(141, 141, 141),
                 win::DT_SINGLELINE | win::DT_VCENTER | win::DT_END_ELLIPSIS,
                 item.bold ? &GetRegularBoldFont() : nullptr);
        y += rowHeight;
    }
}

// Paints nothing when a valid set lacks the picture; the plain frame is for running without a set.
void CSTKRibbonTheme::DrawMorePopupFrame(win::CDC* dc, win::SIZE size) {
    const RECT all{0, 0, size.cx, size.cy};
    if (drawRibbonImage(dc, "MOREPOPUPBARFRAME", all, 0, 1, RECT{4, 4, 4, 4}) ||
        CSTKOffice2007Images::Instance().IsValid())
        return;
    fillRect(dc, all, ribbonColor("RibbonFace", kRibbonPlainFace));
    frameRect(dc, all, kRibbonPlainEdge);
}

// Returns false with nothing painted when the picture is missing. The picture's margins equal the
// popup's border widths, so the two have to change together.
bool CSTKRibbonTheme::DrawSystemPopupBackground(win::CDC* dc, const RECT& client) {
    return drawRibbonImage(dc, "RIBBONSYSTEMMENU", client, 0, 1,
                           RECT{kRibbonSystemPopupBorderLeft, kRibbonSystemPopupBorderTop,
                                kRibbonSystemPopupBorderRight, kRibbonSystemPopupBorderBottom});
}

// Paints the background, the recent list in a column 300 px wide at the right, and the bottom
// buttons. The buttons' rectangles must be set beforehand, while those of the recent items are set
// here.
void CSTKRibbonTheme::DrawSystemPopup(win::CDC* dc, CSTKRibbonSystemPopup& popup, const RECT& client) {
    DrawSystemPopupBackground(dc, client);
    // There is no fallback for this colour: without it the list simply keeps the popup's
    // background.
    const COLORREF listBackground = ribbonColor("RecentFileListBackground", kRibbonNoColor);
    const int listLeft = client.right - kRibbonSystemPopupBorderRight - 300;
    const int top = client.top + kRibbonSystemPopupBorderTop;
    if (listBackground != kRibbonNoColor)
        fillRect(dc,
                 RECT{listLeft, top, client.right - kRibbonSystemPopupBorderRight,
                      client.bottom - kRibbonSystemPopupBorderBottom},
                 listBackground);
    const RECT heading{listLeft, top, listLeft + 300, top + 27};
    drawText(dc, popup.recentHeading, RECT{heading.left + 7, heading.top + 4, heading.right, heading.bottom - 5},
             kRibbonPlainText, win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX, &GetCaptionFont());
    // A shadow and a highlight line, 21 and 22 px below the heading's top, separate it from the
    // list.
    fillRect(dc, RECT{heading.left, heading.bottom - 6, heading.right, heading.bottom - 5},
             ribbonColor("RecentFileListEdgeShadow", win::RGB(197, 197, 197)));
    fillRect(dc, RECT{heading.left, heading.bottom - 5, heading.right, heading.bottom - 4},
             ribbonColor("RecentFileListEdgeHighLight", win::RGB(245, 245, 245)));
    int y = heading.bottom;
    for (const auto& item : popup.recentItems) {
        // Painting also stores each row's rectangle, so it matches what is on screen. Rows are 21
        // px high and begin 27 px below the top, so the third starts at top + 69.
        item->rect = RECT{listLeft, y, listLeft + 300, y + 21};
        drawText(dc, item->caption, RECT{item->rect.left + 7, item->rect.top, item->rect.right, item->rect.bottom},
                 win::RGB(0, 0, 0), win::DT_SINGLELINE | win::DT_VCENTER | win::DT_END_ELLIPSIS);
        y += 21;
    }
    for (const auto& button : popup.bottomButtons) {
        if (!drawRibbonImage(dc, "RIBBONSYSTEMMENUBUTTON", button->rect, 0, 2, RECT{2, 2, 2, 2}, kRibbonMagenta))
            frameRect(dc, button->rect, kRibbonPlainEdge);
        drawText(dc, button->caption, button->rect, win::RGB(0, 0, 0),
                 win::DT_SINGLELINE | win::DT_VCENTER | win::DT_CENTER);
    }
}

}  // namespace VNT::STKPaintThemes
