// A line of the statistics panels: a label followed by the live value of a
// statistic that the data model evaluates.
#pragma once

#include "gui/menus/TextDisplay.h"

#include <string>

namespace VNT {

class EquationDisplay : public TextDisplay {
public:
    EquationDisplay(const std::string& label, const std::string& equation);

    // label + " " + the value, when the topmost ancestor evaluates
    // statistics; the label alone otherwise.
    std::string getText() const override;

    std::string equation;
};

}  // namespace VNT
