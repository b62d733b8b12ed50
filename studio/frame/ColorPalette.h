// The fill tool's palette: the 32 palette brick colours as a grid of
// 32-pixel cells inside the fill button's drop-down. A click picks a cell
// and tells the owner (the control's execute notification with its id); the
// owner's update shows the current fill colour as the checked cell.
#pragma once

#include "platform/win/WinBase.h"
#include "toolkit/commandbars/controls/Control.h"

#include <set>
#include <string>
#include <vector>

namespace VNT {

class CVantorControlColorSelector : public CSTKControl {
    DECLARE_DYNCREATE(CVantorControlColorSelector)
public:
    static constexpr int kColumns = 8;
    static constexpr int kCellSize = 32;

    // One palette colour: its RGB (red in the low byte), its position and
    // the brick colour's name.
    struct Entry {
        win::COLORREF color;
        int position;
        std::string name;
    };
    // The process-wide list in palette order, built at the first use.
    static const std::vector<Entry>& palette();

    CVantorControlColorSelector();
    ~CVantorControlColorSelector() override;
    // Every palette control that exists (the drop-down's and torn-off
    // copies): the owner's update shows the fill colour on each.
    static const std::set<CVantorControlColorSelector*>& instances();

    void OnExecute() override;
    // 260 x 132: 8 x 4 cells and a 2-pixel border on every side.
    win::SIZE GetSize(win::CDC* dc) override;
    void Draw(win::CDC* dc) override;
    void OnClick(win::BOOL keyboard = win::FALSE, win::POINT point = win::POINT{0, 0}) override;
    win::BOOL OnLButtonUp(win::POINT point) override;
    void OnMouseMove(win::POINT point) override;
    win::BOOL OnSetSelected(int selected) override;
    void Copy(const CSTKControl* source, win::BOOL recursive = win::FALSE) override;
    // Accessibility clients hear the chosen colour's name ("Color" while
    // none is chosen), not the caption the control's id would load.
    win::HRESULT get_accName(win::VARIANT child, win::BSTR* name) override;

    // The cell of the palette position in the bar's client coordinates.
    win::RECT GetItemRect(int position) const;
    // The palette position under the point, -1 outside every cell.
    int HitTest(win::POINT point) const;
    int GetHotIndex() const { return hotIndex; }

    // The colour shown as chosen (kSTKNoColor: none).
    win::COLORREF GetColor() const { return selectedColor; }
    // Any RGB: the nearest colour of the whole brick colour table, whose own
    // RGB is then shown (checked when it is a palette colour).
    void SetColor(win::COLORREF color);

private:
    int hotIndex = -1;
    int pressedIndex = -1;
    win::COLORREF selectedColor;
};

// A brick colour's RGB as a COLORREF.
win::COLORREF brickColorRef(int number);

}  // namespace VNT
