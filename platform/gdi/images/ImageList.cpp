/*
 * Grows the image list's colour and mask strips, carrying over the pixels they already hold.
 */
#include "platform/gdi/images/ImageList.h"

namespace win {

bool ImageList::reserve(int wanted) {
    const int have = images ? images->width / cx : 0;
    if (wanted <= have)
        return true;
    // Growing by at least `grow` cells spares a copy for each added image: 4 cells with a step of
    // 4 become 8 when 5 are wanted.
    const int capacity = std::max(wanted, have + grow);
    if (std::int64_t(capacity) * cx > Bitmap::maxSide)
        return false;
    std::unique_ptr<Bitmap> newImages = Bitmap::create(capacity * cx, cy, 32, false, false);
    std::unique_ptr<Bitmap> newMasks = (flags & 1) ? Bitmap::create(capacity * cx, cy, 1, false, false) : nullptr;
    // Both strips exist before either member changes, so a failure leaves the list as it was.
    if (!newImages || ((flags & 1) && !newMasks))
        return false;
    if (images) {
        const Surface from = images->surface(), to = newImages->surface();
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < images->width; ++x)
                to.at(x, y) = from.at(x, y);
    }
    if (masks && newMasks) {
        const Surface from = masks->surface(), to = newMasks->surface();
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < masks->width; ++x)
                to.at(x, y) = from.at(x, y);
    }
    images = std::move(newImages);
    masks = std::move(newMasks);
    return true;
}

}  // namespace win
