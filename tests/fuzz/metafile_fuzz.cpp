// Windows and enhanced metafiles from arbitrary bytes, as the image editor
// imports them: the player answers false for anything malformed, never
// reads past the data and allocates no more than its bounds allow.
#include "toolkit/customize/editor/ImageEditorMetafile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VNT::STKFilePicture picture;
    VNT::STKReadMetafilePicture(data, size, 16, 15, &picture);
    return 0;
}
