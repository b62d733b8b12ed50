// Declares the reflected classes of the studio's editing library (after
// those of the libraries below it). The program's start-up, the headless
// host and the editing tests call it; the first call does the work, later
// calls (from any thread) return at once.
#pragma once

namespace VNT {

void registerEditing();

}  // namespace VNT
