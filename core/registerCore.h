// Declares the reflected classes of the core library: their class
// descriptors, members and creators, so that the class lists and the
// factory know them before the first document opens. The program's start-up
// and every test binary call it before anything else; the first call does
// the work, later calls (from any thread) return at once.
#pragma once

namespace VNT {

void registerCore();

}  // namespace VNT
