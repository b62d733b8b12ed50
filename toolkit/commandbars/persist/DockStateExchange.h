// The dock layout of the tool bars: one record per bar (visibility,
// floating, the point it sits at and its MRU places) and the entries of the
// four dock bars (bar ids with 0 for a row break). Reading collects and
// checks everything first; nothing is applied from a record or an entry
// that does not pass.
#pragma once

#include "platform/win/WinBase.h"
#include "platform/window/WinTypes.h"

#include <vector>

namespace VNT {

class CSTKCommandBars;
class CSTKPropExchange;
class CSTKToolBar;

// The dock state's version when written; records of version 7 and later
// carry the dialog-bar keys.
constexpr int kDockStateVersion = 32;

struct STKBarInfo {
    int barId = 0;
    win::BOOL visible = win::TRUE;
    win::BOOL floating = win::FALSE;
    win::POINT pointPos{-1, -1};
    int mruWidth = 32767;
    int mruDockPosition = 0;
    win::RECT mruDockRect{0, 0, 0, 0};
    win::POINT mruFloatPos{0, 0};
    CSTKToolBar* bar = nullptr;
    win::BOOL dialogBar = win::FALSE;
    win::SIZE dockingClientSize{200, 200};
    win::SIZE floatingClientSize{200, 200};
};

struct STKDockState {
    int version = kDockStateVersion;
    std::vector<STKBarInfo> bars;
    win::SIZE screenSize{0, 0};
    win::SIZE loadedScreenSize{0, 0};
    // Set when the layout was saved on a screen of another size.
    win::BOOL screenChanged = win::FALSE;
    // The saved entries of the dock bars top, bottom, left, right (empty:
    // the dock bar keeps its own).
    std::vector<int> dockBarIds[4];
};

// A record per tool bar, from where the bars are now.
void STKGetDockState(CSTKCommandBars* commandBars, STKDockState& state);
// The "DockState" and "DockBars" sections. Writing takes the entries from
// the dock bars; reading fills state only, FALSE when a value is out of
// range (counts, sides, points and rectangles outside the virtual screen).
win::BOOL STKExchangeDockState(CSTKPropExchange* px, STKDockState& state, CSTKCommandBars* commandBars);
// FALSE when a bar id is listed twice among the dock-bar entries or among
// the records.
win::BOOL STKValidateDockState(const STKDockState& state, CSTKCommandBars* commandBars);
// Puts the bars into the dock bars as the entries say, then applies the
// records.
void STKApplyDockState(CSTKCommandBars* commandBars, STKDockState& state);

}  // namespace VNT
