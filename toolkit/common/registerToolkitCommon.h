// The registration of the toolkit's foundation, called at start-up after
// the framework's and before the toolkit libraries above it: the toolkit's
// resource module and the clipboard format of icon sets. (The foundation
// declares no run-time classes yet.)
#pragma once

namespace VNT {

void registerToolkitCommon();

}  // namespace VNT
