// The saved form of the command bars' options (with the used and hidden
// commands and the paint manager's icon settings) and of the shortcut
// manager's accelerator table. Loading reads into copies and applies them
// only when the whole section passed.
#pragma once

#include "platform/window/Input.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/keys/AcceleratorExchange.h"

#include <vector>

namespace VNT {

class CSTKPropExchange;
class CSTKShortcutManager;

// The saved options of one set of command bars (the used and hidden
// commands among them).
struct STKCommandBarsOptionsState {
    CSTKCommandBars::Options options;
    // The paint manager's faded, disabled and shadowed icons.
    win::BOOL icons[3] = {win::TRUE, win::TRUE, win::FALSE};
};

void STKGetOptionsState(CSTKCommandBars* commandBars, STKCommandBarsOptionsState& state);
// The keys of the state; FALSE when a value read is out of range.
win::BOOL STKExchangeOptionsState(CSTKPropExchange* px, STKCommandBarsOptionsState& state, win::BOOL userOptionsOnly);
// The paint manager's icon settings only without userOptionsOnly.
void STKApplyOptionsState(CSTKCommandBars* commandBars, const STKCommandBarsOptionsState& state,
                          win::BOOL userOptionsOnly);

// The most commands a used or hidden list may hold when read.
constexpr int kMaxStoredCommands = 0x10000;

// The options' keys. Every value is written, even one equal to its
// default, and a missing key leaves the current value. userOptionsOnly
// stops after "Animation". FALSE (nothing changed) when a value read is out
// of range.
win::BOOL STKExchangeCommandBarsOptions(CSTKPropExchange* px, CSTKCommandBars* commandBars, win::BOOL userOptionsOnly);

// The accelerator table: in the archive flavour a count and six bytes a
// record under "Data", else one "Accel" item per record. Loading installs
// the records read (none: no table); FALSE when they cannot be installed.
win::BOOL STKExchangeShortcuts(CSTKPropExchange* px, CSTKShortcutManager* shortcuts);

}  // namespace VNT
