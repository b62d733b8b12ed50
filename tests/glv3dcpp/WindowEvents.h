// Every event a GL window has ready, in the order it delivers them.
#pragma once

#include "GLV3D/GWindow.h"

#include <vector>

namespace gt {

inline std::vector<V3D::WindowEvent> drainEvents(V3D::GWindow& window) {
    std::vector<V3D::WindowEvent> events;
    V3D::WindowEvent e{};
    while (window.pollEvent(e))
        events.push_back(e);
    return events;
}

}  // namespace gt
