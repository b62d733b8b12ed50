// Registers the classes of the scripting host with the class factory and
// reflection: called once by start-up and by test binaries, after the
// registrations of the libraries below.
#pragma once

namespace VNT {

void registerScript();

}  // namespace VNT
