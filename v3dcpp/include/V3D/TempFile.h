// A temporary file found by trying several places.
#pragma once

#include <cstdio>

namespace V3D {

// An empty temporary file open for update, removed from its folder so that
// it disappears when closed; the first of a list of places that passes a
// write-and-read test. Null, after a message on the standard error stream,
// when none does.
std::FILE* robustTmpfile();

}  // namespace V3D
