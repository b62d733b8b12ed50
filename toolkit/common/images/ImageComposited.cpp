// Drawing icons through a 32-bit buffer and alpha blending.
#include "toolkit/common/images/ImageHelpers.h"

#include "platform/gdi/Gdi.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/system/ModuleHandle.h"

#include <cstdint>

namespace VNT {

using namespace win;

// 0x5FFFF is the highest value with 5 in its upper word, so 0x60000 is the first that passes.
BOOL STKIsComCtl6() { return STKGetComCtlVersion() > 0x5FFFF; }

BOOL STKDrawIconComposited(HDC dc, int x, int y, int width, int height, HICON icon) {
    // With x = 100 and width -16 the icon covers 84 to 100.
    const int left = width < 0 ? x + width : x;
    const int w = width < 0 ? -width : width;
    BYTE* bits = nullptr;
    HBITMAP buffer = STKCreateDIBSection32(dc, w, height, &bits);
    if (!buffer || !icon) {
        if (buffer)
            DeleteObject(buffer);
        return FALSE;
    }
    auto* px = reinterpret_cast<std::uint32_t*>(bits);
    const std::size_t count = std::size_t(w) * height;
    constexpr std::uint32_t kMagenta = 0x00FF00FF;
    for (std::size_t i = 0; i < count; ++i)
        px[i] = kMagenta;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, buffer);
    DrawIconEx(memory, width < 0 ? w : 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    // Drawing does not leave a dependable alpha byte, so it is rebuilt here by comparing colours
    // alone. Untouched pixels become 0 in all four bytes, because blending expects premultiplied
    // colours.
    for (std::size_t i = 0; i < count; ++i)
        px[i] = (px[i] & 0x00FFFFFF) == kMagenta ? 0 : (px[i] | 0xFF000000);
    const BOOL ok =
        CSTKImageManager::AlphaBlend(dc, RECT{left, y, left + w, y + height}, memory, RECT{0, 0, w, height});
    // The buffer has to leave the DC before it can be deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(buffer);
    return ok;
}

}  // namespace VNT
