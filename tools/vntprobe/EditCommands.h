#pragma once
// vntprobe edit: loads a place headless, feeds the studio's mouse tools a
// script of pointer and key events, and prints the selection, the waypoints
// and properties.

#include <string>
#include <vector>

namespace VNT::Probe {

int runEdit(const std::vector<std::string>& args);

}  // namespace VNT::Probe
