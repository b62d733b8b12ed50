// GIF and JPEG pictures from arbitrary bytes, as the image editor imports
// them: the readers answer false for anything malformed, never read past
// the data and never allocate a picture over the pixel limit.
#include "toolkit/customize/editor/ImageEditorPictureFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VNT::STKFilePicture picture;
    if (VNT::STKReadGifPicture(data, size, &picture))
        VNT::STKScalePicture(picture, 16, 16);
    if (VNT::STKReadJpegPicture(data, size, &picture))
        VNT::STKScalePicture(picture, 16, 16);
    return 0;
}
