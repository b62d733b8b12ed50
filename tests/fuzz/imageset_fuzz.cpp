// Theme image-set INI texts from outside data: any bytes give a value no
// longer than a line, a colour, or nothing; the reader never reads past
// the text it is given.
#include "toolkit/common/theme/Office2007Images.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that a read past the end is caught.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>(data[i]);
    const char* keys[][2] = {{"Window", "ButtonFace"}, {"TabManager", "FrameBorder"}, {"Images", "A"}, {"", ""}};
    for (const auto& k : keys) {
        const std::string value = VNT::STKImageSetIniValue(text.get(), text.get() + size, k[0], k[1]);
        if (value.size() > VNT::STK_IMAGESET_MAX_LINE)
            std::abort();
        VNT::STKImageSetParseColor(value);
    }
    return 0;
}
