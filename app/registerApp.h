// Declares the reflected classes of the application shell; the program's
// start-up calls it once, after the core's registration.
#pragma once

namespace VNT {
void registerApp();
}
