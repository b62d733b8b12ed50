// Input described as text, as the diagnostics channel and vntui take it:
// "key ctrl+z", "click X,Y", "rclick X,Y", "move X,Y", "drag X,Y X,Y" (screen
// coordinates). Parsed into raw input in the order the core receives it.
#pragma once

#include "platform/window/RawInput.h"

#include <string>
#include <vector>

namespace diag {

// The raw input of the text, or false with the reason in *error.
bool parseInput(const std::string& text, std::vector<win::RawInput>* out, std::string* error);

}  // namespace diag
