// The saved form of controls: the keys of one control (the common ones,
// gated by schema, then those of its class) and of a control list with its
// original copy. Loading fills fresh objects only; popup controls keep the
// bar id they name in the load state until the bars are resolved.
#pragma once

#include "toolkit/commandbars/persist/CommandBarsExchangeOptions.h"
#include "toolkit/commandbars/persist/LayoutLoadState.h"

namespace VNT {

class CSTKControl;
class CSTKControls;
class CSTKPropExchange;

// The keys of one control (its class is exchanged by the caller). FALSE
// when a loaded value is out of range.
win::BOOL STKExchangeControl(CSTKPropExchange* px, CSTKControl* control, STKLayoutLoadState* state);

// The control list in the section: the "Control" items, then the original
// copy. Loading empties the list first; FALSE when an item names no control
// class, a bound is passed or a value is out of range. depth counts the
// original copies above this list.
win::BOOL STKExchangeControls(CSTKPropExchange* px, CSTKControls* controls,
                              const STK_COMMANDBARS_EXCHANGE_OPTIONS& options, STKLayoutLoadState* state,
                              int depth = 0);

}  // namespace VNT
