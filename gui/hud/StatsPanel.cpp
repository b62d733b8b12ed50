#include "gui/hud/StatsPanel.h"

#include "gui/menus/TextDisplay.h"
#include "world/interfaces/Adorn.h"

#include <algorithm>
#include <cmath>

namespace VNT {

namespace {

// A row's text starts a tenth of its width in and keeps as much free
// after it.
constexpr float kTextShare = 0.8f;

}  // namespace

void StatsPanel::render2d(Adorn* adorn) {
    const auto rows = getChildren();
    if (adorn && rows && isVisible()) {
        float width = 0.0f;
        for (const auto& row : *rows)
            if (auto* text = dynamic_cast<TextDisplay*>(row.get())) {
                const V3D::Vector2 bounds =
                    adorn->get2dStringBounds(text->getText(), text->getFontSize(), Adorn::SPACING_PROPORTIONAL);
                width = std::max({width, text->getSize().x, std::ceil(bounds.x / kTextShare)});
            }
        for (const auto& row : *rows)
            if (auto* text = dynamic_cast<TextDisplay*>(row.get()))
                text->setSize(V3D::Vector2(width, text->getSize().y));
    }
    RelativePanel::render2d(adorn);
}

}  // namespace VNT
