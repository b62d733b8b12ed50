// The "dialog" scene of vntprobe's ui family: a modal dialog from a demo
// template (an edit "&Name", a check box, two radio buttons in a group, a
// list box of 40 items with a vertical scroll bar, OK as the default button
// and Cancel) driven by a script its owner runs whenever the modal loop goes
// idle (WM_ENTERIDLE): it tabs through the controls, types "abc", checks
// the box with Space, moves the radio group with Down, pages the list down
// with a click on its scroll bar and presses Enter; a second run presses
// Escape, and a Yes/No message box is answered with the N key. Runs on the
// installed screen (the headless one or the X display).
#pragma once

#include "platform/window/PixelBuffer.h"

#include <string>
#include <vector>

namespace VNT::Probe {

// Facts:
//   dialog-size W H                  (the template's size in pixels of its
//                                     font's measured base units)
//   tab-order 1001 1002 1003 1005 1 2 (the focus after each Tab)
//   radio 1003=C 1004=C              (checks after Down in the group)
//   scroll-thumb TOP BOTTOM          (the list's thumb after the page click,
//                                     list window coordinates)
//   enter IDOK name=TEXT check=C     (the dialog's answer to Enter)
//   escape IDCANCEL                  (its answer to Escape)
//   msgbox-yesno N                   (the message box's answer to N)
// The picture is the dialog, frame included, before Enter. False (with the
// reason as the last fact) when the scene cannot be made or its script does
// not finish.
bool runDialogScene(std::vector<std::string>* facts, win::PixelBuffer* pixels, bool onInstalledScreen = false);

// On the X display, after the scene: `shown` is called with the facts and
// picture complete, then a Yes/No/Cancel message box ("Live question", No
// the default) waits up to `seconds` for a key from outside (the
// diagnostics channel); its answer is returned (IDCANCEL when the time ran
// out), 0 when it could not be shown.
int runLiveMessageBox(double seconds);

}  // namespace VNT::Probe
