// Registers the GUI's reflected classes and installs its GUI roots in every
// data model made afterwards; also registers everything below it.
#pragma once

namespace VNT {

void registerGui();

}  // namespace VNT
