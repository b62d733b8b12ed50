// The 40 standard colours of the colour selector, in the order it shows
// them, each with the id of the string that names it. The colours never
// change; the names are loaded from the strings each time a colour
// selector is made.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/window/WinTypes.h"

namespace VNT {

struct STKStandardColor {
    win::COLORREF clrButton;
    win::UINT toolTipId;
    win::CString strName;
};

constexpr int kSTKStandardColorCount = 40;

// The process-wide table (names empty until loaded).
STKStandardColor* STKStandardColors();
// Loads the 40 names from their strings.
void STKLoadStandardColorNames();

}  // namespace VNT
