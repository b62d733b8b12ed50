// The whole state of a set of command bars through one property exchange:
// the bars with their controls ("CommandBars"), the dock layout ("Layout"),
// the shortcuts ("Shortcuts") and the options ("Options"), as the options
// record chooses. Saving writes only built-in bars the user changed (when
// asked) and every popup they open, numbering popups without an id from
// 16777216. Loading reads and checks the whole tree before it changes
// anything: a damaged or hostile layout fails and the bars stay as they
// were.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/window/Input.h"
#include "toolkit/commandbars/persist/CommandBarsExchangeOptions.h"
#include "toolkit/commandbars/persist/DockStateExchange.h"
#include "toolkit/commandbars/persist/OptionsExchange.h"

#include <string>
#include <vector>

namespace VNT {

class CSTKCommandBar;
class CSTKCommandBars;
class CSTKPropExchange;
class CSTKToolBar;

// Saves or loads (by the exchange's direction) with the record (null: its
// defaults). FALSE when a load failed; nothing was applied then.
win::BOOL STKCommandBarsDoPropExchange(CSTKCommandBars* commandBars, CSTKPropExchange* px,
                                       const STK_COMMANDBARS_EXCHANGE_OPTIONS* options = nullptr);

// A load in two steps, so that a caller reading more sections after this
// one can apply all of them or none: Read takes the tree and checks it
// (FALSE: a bad layout, nothing changed); Apply then changes the bars.
class STKCommandBarsReader {
public:
    STKCommandBarsReader(CSTKCommandBars* commandBars, const STK_COMMANDBARS_EXCHANGE_OPTIONS* options);
    ~STKCommandBarsReader();
    STKCommandBarsReader(const STKCommandBarsReader&) = delete;
    STKCommandBarsReader& operator=(const STKCommandBarsReader&) = delete;

    win::BOOL Read(CSTKPropExchange* px);
    // Only after a successful Read, once.
    void Apply();

private:
    CSTKCommandBars* m_pCommandBars;
    STK_COMMANDBARS_EXCHANGE_OPTIONS m_options;
    std::vector<CSTKCommandBar*> m_list;
    STKDockState m_dock;
    STKCommandBarsOptionsState m_optionsState;
    std::vector<win::ACCEL> m_accelerators;
    int m_nTheme = 0;
    win::BOOL m_bCustomizable = win::FALSE;
    win::BOOL m_bRead = win::FALSE;
};

// The bars to save, each referenced once: tool bars that are saved (every
// one, or with the save-only-customised switch only those not built in or
// changed), then the popups their controls open, recursively. Popups
// without an id, or with one above 0xFFFFFF, are numbered from 16777216.
// Release the list with STKReleaseCommandBarList.
void STKGenerateCommandBarList(CSTKCommandBars* commandBars, std::vector<CSTKCommandBar*>& list,
                               const STK_COMMANDBARS_EXCHANGE_OPTIONS& options);
void STKReleaseCommandBarList(std::vector<CSTKCommandBar*>& list);

// A saved tool bar meets the program's bar of the same id. When both
// carry original controls and those differ (the program's bar changed
// since the file was written) and the user had customised the bar, the
// user is asked (string 9177) whether to take the program's new bar: Yes
// keeps it, No keeps the user's controls with the new originals. Silent
// loading keeps the user's controls too and logs one line naming the bar.
// Otherwise the bar takes the saved settings and controls.
void STKMergeToolBar(CSTKToolBar* existing, CSTKToolBar* loaded, win::BOOL silent);

// Where the lines of silent merges and of what a load left out go (null:
// standard error).
using STKLayoutLogHandler = void (*)(const char* line);
void STKSetLayoutLogHandler(STKLayoutLogHandler handler);
void STKLogLayoutLine(const std::string& line);

// A saved control or bar of a class this program does not have (a layout
// from another build): in the layout file's XML, where the record can be
// stepped over, the layout log names it and TRUE says to go on without
// it; FALSE for an archive or a record without a class name.
win::BOOL STKSkipUnknownKind(CSTKPropExchange* item, const char* what);

}  // namespace VNT
