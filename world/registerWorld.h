// Declares the reflected classes of the world library (after those of the
// libraries below it): class descriptors, members, enums and creators. The
// program's start-up and the world tests call it before anything else; the
// first call does the work, later calls (from any thread) return at once.
#pragma once

namespace VNT {

void registerWorld();

}  // namespace VNT
