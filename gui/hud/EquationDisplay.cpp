/*
 * Shows a label with a value that is evaluated afresh on each getText call.
 */
#include "gui/hud/EquationDisplay.h"

#include "world/interfaces/Evaluator.h"

namespace VNT {

EquationDisplay::EquationDisplay(const std::string& label, const std::string& equation)
    : TextDisplay(label, label), equation(equation) {}

std::string EquationDisplay::getText() const {
    const Instance* top = this;
    // The climb starts at this display, so one without a parent is its own top.
    while (top->getParent())
        top = top->getParent();
    if (auto* evaluator = dynamic_cast<Evaluator*>(const_cast<Instance*>(top)))
        return text + " " + evaluator->evaluate(equation);
    return text;
}

}  // namespace VNT
