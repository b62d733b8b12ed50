// Where a board of text lines and columns puts its text. Lines are as tall
// as the adorn's font draws them and every column starts after the widest
// text of the one before it, so no two texts overlap; the board stays
// inside the viewport, and what does not fit on it is cut (a column's text
// to the room it has, the lines below the board's bottom left out).
#pragma once

#include "V3D/Color4.h"
#include "V3D/Rect2D.h"

#include <cstddef>
#include <string>
#include <vector>

namespace VNT {

class Adorn;
class GuiItem;

class BoardLayout {
public:
    // Text of the size in the number of columns, drawn through the adorn.
    BoardLayout(Adorn* adorn, float fontSize, std::size_t columns);

    // The height of one line of text as the font draws it.
    float lineHeight() const { return line; }
    // Makes the column wide enough for the text starting indent pixels in.
    void fit(std::size_t column, const std::string& text, float indent = 0.0f);
    // Sizes the item: at least minWidth wide and wide enough for the fitted
    // columns, the given number of lines tall, both cut back to the
    // viewport. Column 0 starts at the left edge, column k >= 1 no sooner
    // than at w/2 + (w/2) / n x (k - 1) for the width w = minWidth. Returns
    // the item's rectangle.
    V3D::Rect2D place(GuiItem& item, float minWidth, float lines);
    // Draws the text at the top of the line starting at y, indent pixels
    // into the column, cut to the room before the next column or the
    // board's right edge; nothing when the line does not end on the board.
    void text(std::size_t column, const std::string& text, float y, const V3D::Color4& color,
              const V3D::Color4& outline, float indent = 0.0f) const;
    // Whether a line starting at y ends on the board.
    bool shows(float y) const { return y + line <= board.y1; }
    // Where column k starts.
    float columnX(std::size_t column) const { return board.x0 + starts[column]; }

private:
    float width(const std::string& text) const;
    // The longest start of the text no wider than the room.
    std::string cut(const std::string& text, float room) const;

    Adorn* adorn;
    float size;
    float line;
    // Left clear between a column's widest text and the next column.
    float gap;
    // The widest text of each column, its indent included.
    std::vector<float> widest;
    // Each column's start, from the board's left edge.
    std::vector<float> starts;
    V3D::Rect2D board;
};

}  // namespace VNT
