// The user-dirs file the screenshot's folder is read from.
#include "gamewindow/DesktopFolder.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    VNT::parseDesktopDir(text, "/home/fuzz");
    return 0;
}
