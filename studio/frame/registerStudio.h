// Declares every reflected class the studio program uses, in layer order:
// the engine's (scripts, editing, the in-game GUI, networking, characters,
// world, core), the shell's render settings and the authoring settings, and
// installs the in-game GUI of the data models made after. The program's main
// calls it first, so that every creatable class ("Hat", "SpecialMesh", ...)
// can be made by name from the first line of start-up.
#pragma once

namespace VNT {
void registerStudio();
}
