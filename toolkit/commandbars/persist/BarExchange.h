// The saved form of one command bar: the keys every bar has, its control
// list, and the keys of tool bars (the menu bar among them) or popup bars.
#pragma once

#include "toolkit/commandbars/persist/CommandBarsExchangeOptions.h"
#include "toolkit/commandbars/persist/LayoutLoadState.h"

namespace VNT {

class CSTKCommandBar;
class CSTKPropExchange;

// Loading fills a fresh bar without a window (of the type its class
// makes), owned by the options'
// command bars once its icon size is read; FALSE when a value is out of
// range or its controls fail. A layout of schema 16 or older turns the
// close button off for normal tool bars.
win::BOOL STKExchangeBar(CSTKPropExchange* px, CSTKCommandBar* bar, const STK_COMMANDBARS_EXCHANGE_OPTIONS& options,
                         STKLayoutLoadState* state);

// The bar's own icon and button sizes become those of the other.
void STKCopyBarSizes(CSTKCommandBar* to, const CSTKCommandBar* from);

}  // namespace VNT
