// PNG button images come from files and resources: any input must give a
// 32-bit bitmap within the size limit or a refusal that holds no bitmap.
#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/files/CMemFile.h"
#include "toolkit/common/images/GraphicBitmapPng.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 24))
        return 0;
    std::vector<unsigned char> bytes(data, data + size);
    win::CMemFile file(bytes.data(), static_cast<win::UINT>(bytes.size()));
    VNT::CSTKGraphicBitmapPng bitmap;
    if (bitmap.LoadFromStream(file)) {
        win::BITMAP info;
        if (bitmap.GetObject(sizeof info, &info) == 0 || info.bmBitsPixel != 32 ||
            std::uint64_t(info.bmWidth) * std::uint64_t(info.bmHeight) * 4 > VNT::CSTKGraphicBitmapPng::kMaxPngBytes)
            std::abort();
    } else if (bitmap.m_hObject) {
        std::abort();  // a refusal leaves no bitmap
    }
    return 0;
}
