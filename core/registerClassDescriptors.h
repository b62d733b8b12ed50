// Builds the class descriptors of the described classes, so that the class
// lists and derived-class lists know them before the first document opens.
// Called once by the application's start-up.
#pragma once

namespace VNT {

namespace Reflection {
class ClassDescriptor;
}

void registerClassDescriptors();

// The libraries above this one enter the descriptor getters of their
// classes from static initialisers; registerClassDescriptors calls them,
// in order of entry, after the classes of this library.
class ClassDescriptorRegistration {
public:
    typedef Reflection::ClassDescriptor& (*Getter)();
    explicit ClassDescriptorRegistration(Getter getter);
};

}  // namespace VNT
