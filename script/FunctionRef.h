// A native handle of one Lua value (normally a function) together with the
// thread it was taken from; the reflected value type "Function", so that
// properties, arguments and signal handlers can hold Lua functions. It is
// released with the thread handles of its script.
#pragma once

#include "core/reflection/Type.h"
#include "script/ThreadRef.h"

namespace VNT {

namespace Reflection {
class Type;
class Value;
}  // namespace Reflection

namespace Lua {

class FunctionRef : public ThreadRef {
public:
    FunctionRef() = default;
    // The value at the stack index of the thread.
    FunctionRef(lua_State* thread, int index);
    FunctionRef(const FunctionRef& other);
    FunctionRef& operator=(const FunctionRef& other);
    ~FunctionRef() override;

    // Pushes the referenced value onto a thread of the same state.
    void push(lua_State* L) const;

    // The handle in a reflected value: an empty value gives an empty
    // handle; a value of any other type than "Function" throws
    // std::runtime_error "Unable to cast value to VNT::Lua::FunctionRef".
    static FunctionRef fromValue(const Reflection::Value& value);

protected:
    void release() override;
};

}  // namespace Lua

namespace Reflection {
// "Function".
template <>
const Type& Type::singleton<Lua::FunctionRef>();
}  // namespace Reflection

}  // namespace VNT
