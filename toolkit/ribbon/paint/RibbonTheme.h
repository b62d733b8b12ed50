// The ribbon theme: command-bar theme 6, the 2007 look with the ribbon's
// metrics, fonts, colours and drawing. Every element is drawn from the
// named picture of the theme image set when the set holds it; a set that
// lacks a picture skips that element, except the system button, which
// falls back from its 52-pixel picture to the plain one. Without any image
// set (as the program ships) the ribbon draws its own plain look.
#pragma once

#include "toolkit/commandbars/paint/Office2007Theme.h"
#include "toolkit/ribbon/bar/RibbonBar.h"
#include "toolkit/ribbon/bar/RibbonPopups.h"
#include "toolkit/ribbon/system/RibbonSystemPopup.h"

#include <functional>
#include <string>

namespace VNT::STKPaintThemes {

constexpr int kRibbonThemeNumber = 6;

class CSTKRibbonTheme : public CSTKOffice2007Theme {
public:
    CSTKRibbonTheme();
    ~CSTKRibbonTheme() override;

    // Makes theme 6 of the paint-manager factory this look.
    static void Register();

    void RefreshMetrics() override;

    // The ribbon's metrics for a base font height S (the custom size when
    // 12 or more, else the system menu font's; 12 or less counts as 11).
    static STKRibbonMetrics MetricsForFontSize(int size);
    // "BLUE" ... "ORANGE" for 1..7, empty for any other number.
    static std::string ContextColorName(int color);
    // "Segoe UI" when installed, else the system's face.
    static std::string RibbonFontFace();
    // The picture the system button takes for its rectangle: the 52-pixel
    // one for a button of 55 x 55 or more when the set has it, else the
    // plain one (empty when the set has neither).
    static std::string SystemButtonImage(const win::RECT& rect);

    // Metrics with the text measured in the ribbon font.
    const STKRibbonMetrics& GetRibbonMetrics() const { return m_metrics; }
    win::CFont& GetRibbonFont() { return m_fontRibbon; }
    // Applies the metrics to a bar.
    void ApplyTo(CSTKRibbonBar& bar) const;

    // The command bars' drawing of a control: a control of a ribbon group
    // takes the ribbon's look from its own place, caption, style and state
    // (a gallery's items from the group's entry for it); any other control
    // draws as the 2007 theme draws it.
    win::CSize DrawControlToolBarParent(win::CDC* dc, CSTKControl* control, win::BOOL draw) override;

    // Draws the controls of a popup over its groups (the popup's own
    // command-bar controls); none: the theme draws the ribbon controls.
    using ControlPainter = std::function<void(win::CDC* dc)>;
    // Drawing. The groups' controls that have command-bar controls are
    // drawn through them; the tab row through `tabRow` (its control) when
    // given, else by the theme itself.
    void DrawRibbon(win::CDC* dc, CSTKRibbonBar& bar, const ControlPainter& tabRow = {});
    // The tabs of the tab row (nothing while tabs are hidden); tab `hot`
    // (-1 none) is the one under the mouse.
    void DrawTabRow(win::CDC* dc, CSTKRibbonBar& bar, int hot = -1);
    // A group popup with its keyboard selection and the tips shown over it.
    void DrawGroupPopup(win::CDC* dc, CSTKRibbonGroupPopup& popup, const std::vector<STKRibbonKeyboardTip>& tips = {},
                        const ControlPainter& controls = {});
    // A minimised ribbon's tab popup: the tab's groups laid out in `size`,
    // with the keyboard selection and the tips of the tab's controls.
    void DrawTabPopup(win::CDC* dc, CSTKRibbonTab& tab, win::SIZE size, const CSTKRibbonControl* selected = nullptr,
                      const std::vector<STKRibbonKeyboardTip>& tips = {}, const ControlPainter& controls = {});
    // A menu of the ribbon (quick-access menus, the overflow popup): the
    // visible items in rows of `rowHeight` below a 2-pixel border.
    // `selectedRow` (of the visible rows; -1 none) is highlighted.
    void DrawMenu(win::CDC* dc, const std::vector<STKRibbonMenuItem>& items, win::SIZE size, int rowHeight,
                  int selectedRow = -1);
    // The quick-access overflow popup's frame over `size`: the set's
    // "MOREPOPUPBARFRAME" (skipped when a set lacks it), else the plain
    // look in the ribbon's face colour.
    void DrawMorePopupFrame(win::CDC* dc, win::SIZE size);
    // The frame around the control the keyboard selected.
    void DrawKeyboardSelection(win::CDC* dc, const CSTKRibbonControl* control) { drawKeyboardSelection(dc, control); }
    // False (nothing drawn) when the set has no "RIBBONSYSTEMMENU".
    bool DrawSystemPopupBackground(win::CDC* dc, const win::RECT& client);
    void DrawSystemPopup(win::CDC* dc, CSTKRibbonSystemPopup& popup, const win::RECT& client);

private:
    void drawCaption(win::CDC* dc, CSTKRibbonBar& bar);
    void drawGroup(win::CDC* dc, CSTKRibbonGroup& group, bool context, bool highlighted = false, bool controls = true);
    void drawControl(win::CDC* dc, const CSTKRibbonControl& control, bool inGroup);
    void drawSystemButton(win::CDC* dc, const CSTKRibbonControl& button);
    void drawQuickAccessButton(win::CDC* dc, const CSTKRibbonControl& button, bool more);
    void drawScrollButton(win::CDC* dc, const win::RECT& rect, bool towardStart);
    void drawCaptionButton(win::CDC* dc, const CSTKRibbonControl& button, bool active);
    void drawKeyboardTips(win::CDC* dc, const std::vector<STKRibbonKeyboardTip>& tips);
    // The frame around the control the keyboard selected.
    void drawKeyboardSelection(win::CDC* dc, const CSTKRibbonControl* control);
    void drawText(win::CDC* dc, const std::string& text, win::RECT rect, win::COLORREF color, unsigned format,
                  win::CFont* font = nullptr);

    STKRibbonMetrics m_metrics;
    win::CFont m_fontRibbon;
};

}  // namespace VNT::STKPaintThemes
