// The reflection metadata file beside the program: any bytes must load as
// the file's entries or as the built-in ones, never crash, and the lookups
// must answer on whatever tree the file built.
#include "core/registerCore.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "studio/panes/ReflectionMetadata.h"

#include "fuzz/FuzzFolders.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        VNT::registerCore();
        VNT::Reflection::Metadata::registerClasses();
        return true;
    }();
    (void)registered;
    static const std::string path = fuzzing::userFolders() + "/ReflectionMetadata.xml";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto root = VNT::ReflectionMetadata::loadFile(path);
    for (auto it = VNT::Reflection::ClassDescriptor::allClassesBegin();
         it != VNT::Reflection::ClassDescriptor::allClassesEnd(); ++it) {
        root->findClass(**it, false);
        if (!root->findClass(**it, true))
            __builtin_trap();  // the built-in or hidden "Instance" entry always answers
    }
    root->findProperty(*VNT::Instance::nameDescriptor);
    return 0;
}
