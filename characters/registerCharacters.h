// Enters the characters library's reflected classes (after the libraries
// below it); safe to call more than once, from any thread.
#pragma once

namespace VNT {

void registerCharacters();

}  // namespace VNT
