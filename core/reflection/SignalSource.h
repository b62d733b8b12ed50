// Base of every described object that raises reflected signals. The map of
// the object's signal objects is made by the first connection to any of its
// signals, so firing on an object nobody listens to costs one test.
#pragma once

#include "core/reflection/SlotList.h"

#include <map>
#include <memory>

namespace VNT {
namespace Reflection {

class SignalDescriptor;
class SignalSource;

// The signal object of one (source, signal) pair: the handlers connected to
// that signal of that object.
class SignalInstance {
public:
    SignalInstance(SignalSource& source, const SignalDescriptor& descriptor) : source(source), descriptor(descriptor) {}

    SignalSource& source;
    const SignalDescriptor& descriptor;
    SlotList slots;
};

class SignalSource {
public:
    SignalSource() = default;
    SignalSource(const SignalSource&) = delete;
    SignalSource& operator=(const SignalSource&) = delete;

protected:
    // Ends every handler connected to any signal of this object.
    void removeAllSignals() { signalMap.reset(); }

private:
    friend class SignalDescriptor;
    std::unique_ptr<std::map<const SignalDescriptor*, std::shared_ptr<SignalInstance>>> signalMap;
};

}  // namespace Reflection
}  // namespace VNT
