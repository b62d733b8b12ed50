// The strip of 16 x 16 class icons shown beside instances (the explorer's
// normal image list, the Insert Object list): the program's resource
// IDB_CLASSIMAGES, one icon per 16 pixels from the left. A picture with
// alpha keeps it; one without takes magenta as its transparent colour.
// Drawn on a dark background (a dark desktop theme's window colour), the
// icons' dark outlines get a light halo, derived from the same picture, so
// they stay readable. Call only on the UI thread.
#pragma once

#include "platform/mfc/window/CImageList.h"

#include <cstdint>

namespace VNT {

class CClassImages : public win::CImageList {
public:
    static constexpr unsigned kResourceId = 133;
    static constexpr int kIconSize = 16;

    // Builds the whole list for the window colour the icons are drawn on
    // now; throws std::runtime_error when the list cannot be made or the
    // picture cannot be added.
    CClassImages();
    // The same with the halo chosen by the caller.
    explicit CClassImages(bool haloed);

    // Whether the icons carry the halo.
    bool haloed() const { return halo; }
    // Builds the list again (a new handle) when the icons are drawn on a
    // colour whose darkness no longer matches theirs, as after a change of
    // the desktop theme; answers whether it did. On failure the list stays
    // without images.
    bool followBackground(win::COLORREF background);
    // Whether icons drawn on this colour need their outlines lit.
    static bool darkBackground(win::COLORREF background);

private:
    void build();

    bool halo = false;
};

// Lights the dark outlines in a strip of icons `cell` pixels wide (rows of
// 0xAARRGGBB, alpha not premultiplied): each clear pixel beside a dark
// opaque one in the same icon takes a light, mostly opaque halo colour.
void haloDarkOutlines(std::uint32_t* pixels, int width, int height, int cell);

}  // namespace VNT
