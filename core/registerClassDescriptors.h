// Builds the class descriptors of the described classes, so that the class
// lists and derived-class lists know them before the first document opens.
// Called once by the application's start-up.
#pragma once

namespace VNT {

void registerClassDescriptors();

}  // namespace VNT
