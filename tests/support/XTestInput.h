// Input through the X server for the X11 cases, as a user's mouse and
// keyboard give it (programs/vntui/XTestInput.h, which vntui --xtest uses
// too): keys, chords, text, clicks, drags and the wheel, each call
// returning once the server has handled its events. A case then waits for
// what the input does.
#pragma once

#include "../../programs/vntui/XTestInput.h"

namespace testing_support {

using vntui::HeldKey;
using vntui::XTestInput;

}  // namespace testing_support
