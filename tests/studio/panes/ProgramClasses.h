// The classes the program itself registers, taken before any test adds
// classes of its own (probes): what the shipped metadata must cover.
#pragma once

#include <string>
#include <vector>

namespace VNT {

std::vector<std::string>& programClassNames();

}  // namespace VNT
