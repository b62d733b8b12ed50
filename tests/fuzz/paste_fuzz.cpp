// Clipboard payloads as Paste reads them: bounded, parsed and made into
// unparented instances, or refused with an error.
#include "app/studio/ClipboardVerbs.h"
#include "app/studio/registerStudio.h"
#include "core/Security.h"

#include "fuzz/FuzzFolders.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

using namespace VNT;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::userFolders();
    registerStudio();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Security::Impersonator identity(1);
    try {
        const Instances made = ClipboardFormat::readPayload(
            std::string_view(reinterpret_cast<const char*>(data), size));
        for (const auto& instance : made)
            if (instance->getParent())
                __builtin_trap();
    } catch (const std::exception&) {
    }
    return 0;
}
