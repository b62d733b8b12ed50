/*
 * Fills an input event from plain ints, narrowing the position and view size to 16 bits without a
 * range check.
 */
#include "ProbeInputEvent.h"

namespace VNT::Probe {

UserInputEvent pointerEvent(std::int32_t type, int x, int y, int width, int height) {
    UserInputEvent event;
    event.type = type;
    event.x = static_cast<std::int16_t>(x);
    event.y = static_cast<std::int16_t>(y);
    event.viewWidth = static_cast<std::int16_t>(width);
    event.viewHeight = static_cast<std::int16_t>(height);
    return event;
}

}  // namespace VNT::Probe
