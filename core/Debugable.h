// Objects that can name their run-time type in diagnostics.
#pragma once

#include <iosfwd>

namespace VNT {

class Debugable {
public:
    // Writes the object's run-time type name.
    virtual void dump(std::ostream& stream) const;

protected:
    ~Debugable() = default;
};

}  // namespace VNT
