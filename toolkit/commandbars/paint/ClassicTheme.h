// The classic look of the command bars: raised and sunken 3D edges in the
// system colours, a solid highlight for hot popup items, dithered checked
// buttons and embossed disabled icons.
#pragma once

#include "toolkit/commandbars/paint/PaintManager.h"

namespace VNT {
class CSTKControlEdit;
}

namespace VNT::STKPaintThemes {

class CSTKDefaultTheme : public CSTKPaintManager {
public:
    CSTKDefaultTheme();

    void RefreshMetrics() override;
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
    win::CSize DrawSpecialControl(win::CDC* dc, int kind, CSTKControl* control, CSTKCommandBar* bar, win::BOOL draw,
                                  void* parameter) override;
    win::RECT GetCommandBarBorders(CSTKCommandBar* bar) override;
    win::CSize DrawTearOffGripper(win::CDC* dc, const win::RECT& rect, win::BOOL selected, win::BOOL draw) override;
    void DrawPopupResizeGripper(win::CDC* dc, const win::RECT& rect, int kind) override;
    void DrawImage(win::CDC* dc, win::POINT point, win::SIZE size, CSTKImageManagerIcon* image, win::BOOL selected,
                   win::BOOL pressed, int enabled, int checked, win::BOOL popuped, win::BOOL toolBarImage) override;
    win::CSize DrawDialogBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) override;
    win::BOOL UseOfficeLook() const override { return win::FALSE; }
    win::CSize GetPopupBarImageSize(CSTKCommandBar* bar) override;

    // The box of an edit or combo box, its drop-down button.
    virtual void DrawControlEditFrame(win::CDC* dc, const win::RECT& rect, win::BOOL enabled, int selected);
    virtual void DrawControlComboBoxButton(win::CDC* dc, win::RECT rect, win::BOOL enabled, win::BOOL selected,
                                           win::BOOL dropped);
    // An edit's two spin buttons: raised, the pressed one sunken while the
    // control is selected; a flat face otherwise.
    virtual void DrawControlEditSpin(win::CDC* dc, CSTKControlEdit* edit);
    // The 8 x 8 pattern of face and highlight pixels of checked buttons.
    void DrawCheckedDither(win::CDC* dc, const win::RECT& rect);

    // The colour index of enabled, unselected popup item text.
    int m_nMenuTextColorIndex = 18;
};

}  // namespace VNT::STKPaintThemes
