// What the 3D selection takes as a whole: a click on a part selects its
// outermost selectable ancestor below the workspace, and a selection box
// takes the selectable children of the workspace.
#pragma once

namespace VNT {

class ISelectable3d {
public:
    virtual ~ISelectable3d() = default;
};

}  // namespace VNT
