// The regions of one world step: which parts of the world the step should
// simulate. The players fill it; the data model only makes the default.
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
