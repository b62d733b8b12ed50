#pragma once
// vntprobe edit: loads a place (or starts an empty document) headless with
// the document's verbs, runs verbs by name and feeds the studio's mouse
// tools scripts of pointer and key events, and prints the verbs, their
// states, the selection, the waypoints and properties.

#include <string>
#include <vector>

namespace VNT::Probe {

int runEdit(const std::vector<std::string>& args);

}  // namespace VNT::Probe
