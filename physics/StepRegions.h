// The regions of one world step: which parts of the world the step should
// simulate. The players fill it, the data model makes the default and the
// workspace hands it on to the physics world's step unchanged.
#pragma once

#include <vector>

namespace VNT {

struct StepRegions {
    struct Rect {
        float x0, y0, x1, y1;
    };
    std::vector<Rect> rects;
    bool first = false;
    bool second = true;
};

}  // namespace VNT
