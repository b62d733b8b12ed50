// Declares the reflected classes of the graphics library (the render
// settings item); the program's start-up calls it once, after the core's
// registration.
#pragma once

namespace VNT {
void registerGraphics();
}
