// The names of OpenGL enum values, for messages.
#pragma once

namespace V3D {

// The standard name of the value; a value without one is written "?0x%x?"
// into one static buffer that the next unknown value overwrites.
const char* GLenumToString(unsigned int value);

}  // namespace V3D
