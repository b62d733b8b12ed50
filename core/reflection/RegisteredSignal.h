// What a typed signal accessor answers: the descriptor that its class's
// registration stored.
#pragma once

#include <stdexcept>
#include <string>

namespace VNT {
namespace Reflection {

// The descriptor in `slot`; a clear error when the class's registration
// has not run yet.
template <class D>
const D& registeredSignal(const D* slot, const char* name) {
    if (!slot)
        throw std::logic_error(std::string("the signal ") + name + " is used before its class is registered");
    return *slot;
}

}  // namespace Reflection
}  // namespace VNT
