// The layout file of a frame's command bars: below the root "IDE", the
// sections "CommandBars" (the bars the user changed, with their controls
// and the dock layout), "Shortcuts" and "Options" (the user's options), in
// that order. Saving replaces the file atomically; loading reads and
// checks all three sections before it changes anything, so a damaged file
// leaves the bars as the program made them.
#pragma once

#include "platform/win/WinBase.h"

namespace VNT {

class CSTKCommandBars;
class CSTKPropExchange;

// The three sections into an exchange of the root (saving or loading by
// its direction). FALSE when a load failed; nothing was applied then.
win::BOOL STKExchangeLayout(CSTKCommandBars* commandBars, CSTKPropExchange* root);

win::BOOL STKSaveLayoutFile(CSTKCommandBars* commandBars, const char* fileName);
// FALSE when the file cannot be read or holds a bad layout.
win::BOOL STKLoadLayoutFile(CSTKCommandBars* commandBars, const char* fileName);

}  // namespace VNT
