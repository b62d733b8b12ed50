#pragma once
// The "gui" family of vntprobe: the in-game GUI of a solo game built
// headless, input applied, one step, and every GUI item and backpack slot
// listed.

#include <string>
#include <vector>

namespace VNT::Probe {

// vntprobe gui PLACE --size WxH [--player NAME] [--mouse 'SCRIPT'] [--key K]... --dump
int runGui(const std::vector<std::string>& args);

extern const char kGuiUsage[];

}  // namespace VNT::Probe
