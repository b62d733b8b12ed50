/*
 * Measures a board's texts, sets its columns and size, and draws each text cut to its room. The
 * calls go in order: fit for the texts, then place, then text, since place turns the widest widths
 * into the column starts and the rectangle that text reads. A fit after place moves no column
 * until place runs again.
 */
#include "gui/hud/BoardLayout.h"

#include "gui/items/GuiItem.h"
#include "world/interfaces/Adorn.h"

#include <algorithm>

namespace VNT {

BoardLayout::BoardLayout(Adorn* adorn, float fontSize, std::size_t columns)
    : adorn(adorn), size(fontSize), widest(columns, 0.0f), starts(columns, 0.0f), board(0.0f, 0.0f, 0.0f, 0.0f) {
    line = adorn->get2dStringBounds("", size, Adorn::SPACING_PROPORTIONAL).y;
    gap = width(" ");
}

float BoardLayout::width(const std::string& text) const {
    return adorn->get2dStringBounds(text, size, Adorn::SPACING_PROPORTIONAL).x;
}

void BoardLayout::fit(std::size_t column, const std::string& text, float indent) {
    widest[column] = std::max(widest[column], indent + width(text));
}

V3D::Rect2D BoardLayout::place(GuiItem& item, float minWidth, float lines) {
    const std::size_t n = starts.size();
    const float half = minWidth / 2.0f;
    float end = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        // With minWidth 400 and 3 columns, column 1 starts at 200 or later and column 2 at about
        // 266.7 or later. If column 0 is 230 wide and the gap is 4, its end of 234 pushes column 1
        // there.
        if (k > 0)
            starts[k] = std::max(half + half / static_cast<float>(n) * static_cast<float>(k - 1), end);
        end = starts[k] + widest[k] + gap;
    }
    const float w = std::max(minWidth, end);
    const float h = lines * line;
    item.setSize(V3D::Vector2(w, h));
    board = item.getRect();
    // The parent places the item by its size, so giving back what pokes
    // out of the viewport brings that edge onto it.
    const V3D::Rect2D view = adorn->getViewport();
    const float overX = std::max(0.0f, view.x0 - board.x0) + std::max(0.0f, board.x1 - view.x1);
    const float overY = std::max(0.0f, view.y0 - board.y0) + std::max(0.0f, board.y1 - view.y1);
    if (overX > 0.0f || overY > 0.0f) {
        item.setSize(V3D::Vector2(std::max(0.0f, w - overX), std::max(0.0f, h - overY)));
        board = item.getRect();
    }
    return board;
}

std::string BoardLayout::cut(const std::string& text, float room) const {
    if (width(text) <= room)
        return text;
    // Starts of the text only grow wider: fits holds a length that fits,
    // over one that does not.
    std::size_t fits = 0;
    std::size_t over = text.size();
    // With 10 letters of 8 pixels each and a room of 35, the pair (fits, over) goes (0, 10), (0,
    // 5), (2, 5), (3, 5), (4, 5), and 4 letters remain.
    while (over - fits > 1) {
        const std::size_t mid = fits + (over - fits) / 2;
        if (width(text.substr(0, mid)) <= room)
            fits = mid;
        else
            over = mid;
    }
    return text.substr(0, fits);
}

void BoardLayout::text(std::size_t column, const std::string& text, float y, const V3D::Color4& color,
                       const V3D::Color4& outline, float indent) const {
    if (!shows(y))
        return;
    const float boardWidth = board.x1 - board.x0;
    const float start = starts[column] + indent;
    // When place has cut the board back, the next column may start beyond its right edge, so the
    // nearer of the two limits the text.
    const float end = column + 1 < starts.size() ? std::min(starts[column + 1], boardWidth) : boardWidth;
    const float room = end - start - gap;
    if (room <= 0.0f)
        return;
    const std::string shown = cut(text, room);
    if (shown.empty() && !text.empty())
        return;
    adorn->drawFont2d(shown, V3D::Vector2(board.x0 + start, y), size, color, outline, Adorn::XALIGN_LEFT,
                      Adorn::YALIGN_TOP, Adorn::SPACING_PROPORTIONAL);
}

}  // namespace VNT
