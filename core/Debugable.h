// Objects that can name their run-time type in diagnostics.
#pragma once

#include <iosfwd>

namespace VNT {

class Debugable {
public:
    // What a failed internal check should do; kept by the diagnostics
    // settings ("AssertAction").
    enum AssertAction { CrashOnAssert = 0, IgnoreAssert = 1 };

    // Writes the object's run-time type name.
    virtual void dump(std::ostream& stream) const;

protected:
    ~Debugable() = default;
};

}  // namespace VNT
