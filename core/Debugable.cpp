/*
 * Prints an object's run-time type name, readable where the C++ ABI can demangle it.
 */
#include "core/Debugable.h"

#include <cxxabi.h>

#include <cstdlib>
#include <ostream>
#include <typeinfo>

namespace VNT {

void Debugable::dump(std::ostream& stream) const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    stream << (status == 0 && readable ? readable : mangled);
    // The demangler allocates with malloc; free accepts null.
    std::free(readable);
}

}  // namespace VNT
