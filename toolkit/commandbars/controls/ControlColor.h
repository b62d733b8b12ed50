// Colour controls of the command bars: a grid of the 40 standard colours
// placed inside a popup bar, a full-width button with a colour square (an
// "Automatic" entry below the grid), and a split button whose icon shows
// the current colour in a strip along its bottom. The owner builds the
// colour popup from these and reads the chosen colour when one executes.
#pragma once

#include "toolkit/commandbars/controls/ControlButton.h"
#include "toolkit/commandbars/controls/ControlPopup.h"

namespace VNT {

// No colour chosen.
constexpr win::COLORREF kSTKNoColor = static_cast<win::COLORREF>(-1);

class CSTKControlColorSelector : public CSTKControl {
    DECLARE_DYNCREATE(CSTKControlColorSelector)
public:
    static constexpr int kColumns = 8;
    static constexpr int kCellSize = 18;

    CSTKControlColorSelector();

    // Counts as focused while selected, so that the bar gives it the keys.
    win::BOOL IsFocused() const override { return m_bSelected != 0; }
    void OnExecute() override;
    // 148 x 94: 8 x 5 cells of 18 pixels and a 2-pixel edge.
    win::SIZE GetSize(win::CDC* dc) override;
    void Draw(win::CDC* dc) override;
    // Home, End and the arrows move over the grid while selected; a move
    // past an edge is left to the bar.
    int OnHookKeyDown(win::UINT key, win::LPARAM keyData) override;
    void OnClick(win::BOOL keyboard = win::FALSE, win::POINT point = win::POINT{0, 0}) override;
    win::BOOL OnLButtonUp(win::POINT point) override;
    void OnMouseMove(win::POINT point) override;
    // Entered by the keyboard forward, the first cell is selected; backward
    // the last.
    win::BOOL OnSetSelected(int selected) override;
    win::INT_PTR OnToolHitTest(win::POINT point, void* toolInfo) const override;

    int GetItemCount() const;
    // The cell's rectangle in the bar's client coordinates.
    win::RECT GetItemRect(int index) const;
    // The cell under the point, or -1.
    int HitTest(win::POINT point) const;
    int GetSelectedItem() const { return m_nSelected; }
    void SetSelectedItem(int index);
    win::COLORREF GetColor() const { return m_clr; }
    void SetColor(win::COLORREF color) { m_clr = color; }
    // The cell with that colour, or -1.
    static int FindColor(win::COLORREF color);

private:
    int m_nSelected = -1;
    int m_nPressed = -1;
    win::COLORREF m_clr = kSTKNoColor;
};

class CSTKControlButtonColor : public CSTKControlButton {
    DECLARE_DYNCREATE(CSTKControlButtonColor)
public:
    CSTKControlButtonColor();

    // 148 wide, as high as the paint manager's controls (at least 23).
    win::SIZE GetSize(win::CDC* dc) override;
    void Draw(win::CDC* dc) override;
    void Copy(const CSTKControl* source, win::BOOL recursive = win::FALSE) override;
    win::COLORREF GetColor() const { return m_clr; }
    void SetColor(win::COLORREF color) { m_clr = color; }

private:
    win::COLORREF m_clr = kSTKNoColor;
};

class CSTKControlPopupColor : public CSTKControlPopup {
    DECLARE_DYNCREATE(CSTKControlPopupColor)
public:
    CSTKControlPopupColor();

    void Draw(win::CDC* dc) override;
    void Copy(const CSTKControl* source, win::BOOL recursive = win::FALSE) override;
    win::COLORREF GetColor() const { return m_clr; }
    // A change redraws the control with the new strip.
    void SetColor(win::COLORREF color);
    // The strip along the bottom of the icon that shows the colour (empty
    // without a colour or a bar).
    win::RECT GetColorStripRect() const;

private:
    win::COLORREF m_clr = kSTKNoColor;
};

// Fills the rectangle shrunk by 3 pixels with the colour (when enabled)
// and frames it with the button-shadow colour.
void STKDrawColorSquare(win::CDC* dc, const win::RECT& rect, win::COLORREF color, bool enabled);

}  // namespace VNT
