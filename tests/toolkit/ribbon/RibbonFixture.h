// Ribbons the tests build: tabs of groups of controls with four-letter
// captions (24 px of text by the default measure), so that a large control
// is 42 px wide and a middle one 54 px.
#pragma once

#include "toolkit/ribbon/bar/RibbonBar.h"

#include <string>
#include <vector>

namespace ribbontest {

// A group of `controls` free controls captioned "Cmdn".
inline VNT::CSTKRibbonGroup* addGroup(VNT::CSTKRibbonTab* tab, int id, int controls) {
    VNT::CSTKRibbonGroup* group = tab->AddGroup(id, "Grp" + std::to_string(id % 10));
    for (int i = 0; i < controls; ++i)
        group->Add(id * 100 + i, "Cmd" + std::to_string(i % 10));
    return group;
}

// Records what the ribbon asks of its frame.
class FakeFrame : public VNT::CSTKFrameIntegration {
public:
    void RequestRecalc() override {
        VNT::CSTKFrameIntegration::RequestRecalc();
        ++recalcs;
    }
    void PostSysCommand(int command, win::POINT) override { commands.push_back(command); }
    int recalcs = 0;
    std::vector<int> commands;
};

// The sizes the groups of the selected tab took, one string a group:
// "C" collapsed, else a digit a control (its size state).
inline std::string groupStates(const VNT::CSTKRibbonBar& bar) {
    std::string states;
    for (const auto& group : bar.GetSelectedTab()->Groups().Items()) {
        if (!states.empty())
            states += ' ';
        if (group->collapsed) {
            states += 'C';
            continue;
        }
        for (const auto& control : group->GetControls())
            states += std::to_string(control->sizeState);
    }
    return states;
}

}  // namespace ribbontest
