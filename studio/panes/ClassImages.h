// The strip of 16 x 16 class icons shown beside instances (the explorer's
// normal image list): the program's resource IDB_CLASSIMAGES, one icon per
// 16 pixels from the left. A picture with alpha keeps it; one without takes
// magenta as its transparent colour.
#pragma once

#include "platform/mfc/window/CImageList.h"

namespace VNT {

class CClassImages : public win::CImageList {
public:
    static constexpr unsigned kResourceId = 133;
    static constexpr int kIconSize = 16;

    // Builds the whole list; throws std::runtime_error when the list cannot
    // be made or the picture cannot be added.
    CClassImages();
};

}  // namespace VNT
