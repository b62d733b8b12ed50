// The local player's health as a vertical bar with the label "Health" under
// it: green from the bottom for the health left, red above for the health
// missing. Its size follows the view: an eighth of the view's height tall,
// a tenth of that wide.
#pragma once

#include "gui/items/GuiItem.h"

#include <memory>

namespace VNT {

class Visit;

class HealthHud : public GuiItem {
public:
    HealthHud();
    ~HealthHud() override;

    void render2d(Adorn* adorn) override;

    // The share of the bar that is green: Health / MaxHealth kept within
    // 0..1, and 0 when MaxHealth is not above 0.
    static float fillFraction(float health, float maxHealth);
    int getLabelSize() const { return labelSize; }

private:
    std::shared_ptr<Visit> visit;
    int labelSize = 0;
};

}  // namespace VNT
