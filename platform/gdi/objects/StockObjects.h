// The stock objects, made once on first use and never deleted.
#pragma once

#include "platform/gdi/GdiTypes.h"

namespace win {

class StockObjects {
public:
    static StockObjects& instance();

    HGDIOBJ get(int index) const;
    // The 1 x 1 monochrome bitmap every memory DC starts with.
    HBITMAP defaultBitmap() const { return defaultBitmap_; }
    HBRUSH halftoneBrush() const { return halftone_; }

private:
    StockObjects();
    HGDIOBJ objects_[20] = {};
    HBITMAP defaultBitmap_ = nullptr;
    HBRUSH halftone_ = nullptr;
};

}  // namespace win
