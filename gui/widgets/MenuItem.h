// A text menu entry that runs a verb. A checked verb shows "x " before the
// name; a disabled one is drawn in a lighter grey and does not run.
#pragma once

#include "gui/widgets/VerbWidget.h"

#include <string>

namespace VNT {

class MenuItem : public VerbWidget {
public:
    MenuItem(Verb* verb, const std::string& name);

    bool deferToSiblings() const override { return true; }
    void render2d(Adorn* adorn) override;
    // The label as drawn.
    std::string getLabel() const;

    // Drawn right-aligned, a shortcut for example.
    std::string secondText;
};

}  // namespace VNT
