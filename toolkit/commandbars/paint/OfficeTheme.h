// The flat look of the command bars: bars in a light face colour with
// rounded corners, hot items as light boxes with a highlight border, popups
// on a white background with a tinted icon column and a border that joins
// the control that opened them, dotted grippers, faded and shadowed icons.
#pragma once

#include "toolkit/commandbars/paint/PaintManager.h"

namespace VNT::STKPaintThemes {

class CSTKOfficeTheme : public CSTKPaintManager {
public:
    CSTKOfficeTheme();

    win::CSize DrawPopupBarControl(win::CDC* dc, CSTKControl* control, win::BOOL draw) override;
    void DrawSplitButtonFrame(win::CDC* dc, CSTKControl* control, const win::RECT& rect) override;
    win::CSize DrawControlComboBox(win::CDC* dc, CSTKControl* control, win::BOOL draw) override;
    win::CSize DrawControlEdit(win::CDC* dc, CSTKControl* control, win::BOOL draw) override;
    win::CSize DrawListBoxControl(win::CDC* dc, CSTKControl* control, const win::RECT& rect, win::BOOL selected,
                                  win::BOOL draw, CSTKCommandBars* commandBars) override;
    void FillCommandBar(win::CDC* dc, CSTKCommandBar* bar) override;
    win::COLORREF GetRectangleTextColor(win::BOOL selected, win::BOOL pressed, int enabled, int checked,
                                        win::BOOL popuped, int barType, int barPosition) override;
    void DrawRectangle(win::CDC* dc, const win::RECT& rect, win::BOOL selected, win::BOOL pressed, int enabled,
                       int checked, win::BOOL popuped, int barType, int barPosition) override;
    win::CSize DrawCommandBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) override;
    void DrawSeparator(win::CDC* dc, CSTKCommandBar* bar, const SeparatorPlace& place) override;
    void AdjustExcludeRect(win::RECT& rect, CSTKControl* control, win::BOOL vertical) override;
    void DrawStatusBarPaneBorder(win::CDC* dc, const win::RECT& rect, CSTKStatusBarPane* pane,
                                 win::BOOL gripperPane) override;
    win::CSize DrawTearOffGripper(win::CDC* dc, const win::RECT& rect, win::BOOL selected, win::BOOL draw) override;
    void DrawPopupResizeGripper(win::CDC* dc, const win::RECT& rect, int kind) override;
    void DrawImage(win::CDC* dc, win::POINT point, win::SIZE size, CSTKImageManagerIcon* image, win::BOOL selected,
                   win::BOOL pressed, int enabled, int checked, win::BOOL popuped, win::BOOL toolBarImage) override;
    win::CSize DrawDialogBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) override;
    win::BOOL UseOfficeLook() const override { return win::TRUE; }

    // The icon column of a popup, or its part beside a rarely used command.
    virtual void FillPopupIconColumn(win::CDC* dc, int x, int y, int cx, int cy, win::BOOL rarelyUsed);
    // The arrow part of a split button in a popup, the submenu arrow, the
    // background of a label.
    virtual void DrawPopupSplitButtonPart(win::CDC* dc, CSTKControl* control);
    virtual void DrawPopupSubmenuArrow(win::CDC* dc, CSTKControl* control);
    virtual void FillPopupLabel(win::CDC* dc, const win::RECT& rect);
    // Check box and radio glyphs in the look's colours (13 x 13), the
    // visual style's when themed check boxes are on and styles active.
    win::CSize DrawControlCheckBoxGlyph(win::CDC* dc, const win::RECT& rect, win::BOOL draw, win::BOOL selected,
                                        win::BOOL pressed, int checked, win::BOOL enabled) override;
    win::CSize DrawControlRadioButtonGlyph(win::CDC* dc, const win::RECT& rect, win::BOOL draw, win::BOOL selected,
                                           win::BOOL pressed, int checked, win::BOOL enabled) override;

    // Joins a popup to the control that opened it: the stretch of the
    // popup's border that the opener's rectangle covers, less its end
    // pixels, takes the colour. Nothing without an opener on a bar that is
    // not a popup, or without windows.
    void FillPopupOwnerEdge(win::CDC* dc, CSTKCommandBar* popup, win::COLORREF color);
    // The stretch FillPopupOwnerEdge fills, in the popup's client
    // coordinates, from the two window rectangles (empty: none).
    static win::RECT OwnerEdgeRect(const win::RECT& popupWindow, const win::RECT& ownerScreen);
};

}  // namespace VNT::STKPaintThemes
