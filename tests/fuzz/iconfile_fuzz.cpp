// Icon files and tool bar resources from arbitrary bytes: the readers must
// answer null or FALSE for anything malformed and never read past the data.
#include "platform/gdi/Gdi.h"
#include "toolkit/common/images/ImageHelpers.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (int width : {0, 16, 32})
        if (win::HBITMAP bitmap = VNT::STKLoadAlphaIconData(data, size, width))
            win::DeleteObject(bitmap);
    std::vector<win::UINT> ids;
    win::SIZE itemSize;
    VNT::STKParseToolBarResource(data, size, ids, itemSize);
    return 0;
}
