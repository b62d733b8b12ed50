// What a layout load collects before anything is applied: the popup
// controls waiting for the bar their stored id names, and the bounds that
// keep a damaged or hostile file from making unbounded numbers of objects.
#pragma once

#include "platform/win/WinBase.h"

#include <map>

namespace VNT {

class CSTKControlPopup;

// At most this many controls in one stored list, and in one whole file.
constexpr int kMaxStoredControlsPerList = 4096;
constexpr int kMaxStoredControls = 65536;
// At most this many bars, and original copies nested this deep.
constexpr int kMaxStoredBars = 1024;
constexpr int kMaxOriginalDepth = 4;
// The largest icon, button or cell side a layout may give.
constexpr int kMaxStoredIconExtent = 256;

// A value read lies in low..high; both values of a size in 0..high.
inline bool STKInRange(int value, int low, int high) { return value >= low && value <= high; }
inline bool STKSizeInRange(const win::SIZE& size, int high) {
    return STKInRange(size.cx, 0, high) && STKInRange(size.cy, 0, high);
}

struct STKLayoutLoadState {
    // The bar id each loaded popup control named ("CommandBarId").
    std::map<CSTKControlPopup*, int> pendingBarIds;
    // Controls that may still be made.
    int controlBudget = kMaxStoredControls;
};

}  // namespace VNT
