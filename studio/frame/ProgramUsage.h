// The usage text of --help, written from the table of the program's
// switches (ProgramSwitchTable.h), on its own so that the build can write
// the manual page from the same text (programs/vantor/installtext.cpp):
// synopsis lines first ("usage: " and lines indented to match), then the
// description and a line or more per switch.
#pragma once

namespace VNT {

const char* programUsage();

}  // namespace VNT
