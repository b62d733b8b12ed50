// A uri-list dropped by another program: whatever it holds, the names read
// from it stay within their bounds and are absolute paths without a NUL.
#include "platform/window/UriList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> files = win::filesOfUriList(reinterpret_cast<const char*>(data), size);
    if (files.size() > win::kMaxDroppedFiles)
        __builtin_trap();
    for (const std::string& f : files)
        if (f.empty() || f[0] != '/' || f.size() > win::kMaxDroppedPath || f.find('\0') != std::string::npos)
            __builtin_trap();
    return 0;
}
