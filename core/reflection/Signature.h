// The result type and the named, typed and defaulted arguments of a
// reflected function or signal.
#pragma once

#include "core/reflection/Value.h"

#include <vector>

namespace VNT {
namespace Reflection {

class Signature {
public:
    struct Argument {
        const Name* name;
        const Type* type;
        // "void" when the argument has no default.
        Value defaultValue;
    };

    void addArgument(const Name& name, const Type& type, const Value& defaultValue = Value()) {
        arguments.push_back(Argument{&name, &type, defaultValue});
    }

    const Type* resultType = &Type::singleton<void>();
    std::vector<Argument> arguments;
};

}  // namespace Reflection
}  // namespace VNT
