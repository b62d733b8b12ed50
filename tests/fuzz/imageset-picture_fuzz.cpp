// Theme image-set pictures from outside data: the bytes after a four-byte
// header are the set's one picture; the header picks the destination's
// size, the fixed borders and the drawing (plain, key colour, key colour
// through alpha). Any input must load as a bounded picture or be absent,
// and every drawing must stay inside its surface.
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/res/ResourceTable.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/theme/Office2007Images.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const char kText[] = "[Images]\r\nPicture = Fuzz\\Picture.png\r\n";
// The module's table: its picture entry is pointed at each input in turn.
win::ResourceEntry gEntries[] = {
    {0, "TEXTFILE", 0, "OFFICE2007BLUE_INI", 1033, reinterpret_cast<const unsigned char*>(kText), sizeof kText - 1},
    {0, "PNG", 0, "FUZZ_PICTURE_PNG", 1033, nullptr, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace win;
    static HINSTANCE module = registerResourceModule("imageset-picture-fuzz", false, gEntries, 2);
    if (size < 4)
        return 0;
    std::vector<unsigned char> picture(data + 4, data + size);
    gEntries[1].data = picture.data();
    gEntries[1].size = static_cast<DWORD>(picture.size());
    VNT::CSTKOffice2007Images& images = VNT::CSTKOffice2007Images::Instance();
    images.SetHandle(module);  // empties the cache
    VNT::CSTKOffice2007Image* image = images.LoadImage("Picture");
    if (!image)
        return 0;
    const SIZE extent = image->GetExtent();
    if (extent.cx <= 0 || extent.cy <= 0 || static_cast<long long>(extent.cx) * extent.cy > VNT::kSTKMaxBitmapPixels)
        std::abort();  // a loaded picture is never empty nor past the bound
    const int width = 1 + data[0] % 96, height = 1 + data[1] % 96, margin = data[2] % 16;
    BYTE* bits = nullptr;
    HBITMAP surface = VNT::STKCreateDIBSection32(nullptr, width, height, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, surface);
    CDC* cdc = CDC::FromHandle(dc);
    const RECT dest{0, 0, width, height};
    const RECT src = image->GetSource(data[3] % 4, 1 + (data[3] >> 2) % 6);
    const RECT margins{margin, margin, margin, margin};
    switch (data[3] >> 5) {
    case 0: image->DrawImage(cdc, dest, src, margins); break;
    case 1: image->DrawImageState(cdc, dest, src, margins, RGB(255, 0, 255)); break;
    case 2: image->DrawImageWithFlags(cdc, dest, src, margins, RGB(255, 0, 255), 1); break;
    default:
        SetLayout(dc, LAYOUT_RTL);
        image->m_bMirrorInRightToLeft = TRUE;
        image->DrawImage(cdc, RECT{-3, -3, width + 3, height + 3}, src, margins);
        break;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(surface);
    images.SetHandle(nullptr);
    return 0;
}
