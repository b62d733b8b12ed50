// Declares the reflected classes of the networking library, after those of
// the libraries below it. The program's start-up and the networking tests
// call it before anything else; the first call does the work, later calls
// (from any thread) return at once.
#pragma once

namespace VNT {

void registerNetwork();

}  // namespace VNT
