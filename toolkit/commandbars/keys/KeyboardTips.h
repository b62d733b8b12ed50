// The texts of keyboard tips: the characters a user types to reach a
// control or bar while tips show. A tip's text is its explicit text, or the
// character after the caption's "&" (the caption's first character without
// one); tips that share a first character get a second, distinct one.
#pragma once

#include "platform/mfc/strings/CString.h"

#include <vector>

namespace VNT {

struct STKKeyboardTipText {
    win::CString caption;
    // Given by the owner; kept as it is.
    win::CString explicitText;
    // Used instead of the mnemonic when not empty.
    win::CString prefix;
    // The result.
    win::CString text;
};

// Computes the texts; tips whose caption is empty (and that have no
// explicit text) are removed.
void STKCalcKeyboardTipTexts(std::vector<STKKeyboardTipText>& tips);

}  // namespace VNT
