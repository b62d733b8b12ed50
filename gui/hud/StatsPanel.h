// A statistics panel: a column of text rows whose width follows the widest
// text drawn so far, so that values longer than the row they started in
// (a frame time in seconds, a large count) stay inside the panel.
#pragma once

#include "gui/menus/RelativePanel.h"

namespace VNT {

class StatsPanel : public RelativePanel {
public:
    explicit StatsPanel(const Description& description) : RelativePanel(description) {}

    // Widens the rows to the widest text, never narrower than they were.
    void render2d(Adorn* adorn) override;
};

}  // namespace VNT
