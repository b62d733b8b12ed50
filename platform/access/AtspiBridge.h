// The program on the desktop's accessibility bus. start() asks the session
// bus, without waiting and without starting anything, whether an
// accessibility bus runs; only when one answers does the bridge connect to
// it, make the accessibility library ("oleacc") available, hear the
// accessibility events, publish the application's tree of windows and
// objects (platform/access/AccessibleNode.h) and register it with the
// registry. Without an accessibility bus nothing else happens. GTK's own
// bridge stays out (call this before GTK starts). Call it on the UI
// thread, whose message loop runs the bus's callbacks.
#pragma once

#include <string>

namespace a11y {

// `name` is the application's name on the bus.
void startAtspiBridge(const std::string& name);

}  // namespace a11y
