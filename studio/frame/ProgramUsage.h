// The usage text of --help, on its own so that the build can write the
// manual page from the same text (programs/vantor/installtext.cpp): synopsis lines
// first ("usage: " and lines indented to match), then the description.
#pragma once

namespace VNT {

const char* programUsage();

}  // namespace VNT
