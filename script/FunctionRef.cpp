/*
 * Copies, releases and pushes a kept Lua value along with its thread handle. Each copy keeps a
 * reference of its own, so dropping one handle leaves the others usable; a reference of 0 means no
 * value.
 */
#include "script/FunctionRef.h"

#include "core/reflection/Value.h"
#include "script/LuaApi.h"

#include <stdexcept>
#include <typeinfo>

namespace VNT {

namespace Reflection {
template <>
const Type& Type::singleton<Lua::FunctionRef>() {
    static const Type type("Function", &typeid(Lua::FunctionRef));
    return type;
}
}  // namespace Reflection

namespace Lua {

FunctionRef::FunctionRef(lua_State* thread, int index) : ThreadRef(thread, index) {}

FunctionRef::FunctionRef(const FunctionRef& other) : ThreadRef(other) {
    std::lock_guard<std::mutex> guard(*lock);
    if (getState() && other.getState()) {
        other.pushKept(getState(), other.valueReference);
        valueReference = keep(getState());
    }
}

FunctionRef& FunctionRef::operator=(const FunctionRef& other) {
    // Self-assignment would otherwise drop the only reference before it could be copied.
    if (this == &other)
        return *this;
    {
        // The old value is dropped while this handle still has its old state; the base assignment
        // below replaces that.
        std::lock_guard<std::mutex> guard(*lock);
        if (getState() && valueReference)
            drop(valueReference);
        valueReference = 0;
    }
    ThreadRef::operator=(other);
    std::lock_guard<std::mutex> guard(*lock);
    if (getState() && other.getState()) {
        other.pushKept(getState(), other.valueReference);
        valueReference = keep(getState());
    }
    return *this;
}

// Called here because, once the base destructor runs, a virtual call no longer reaches this
// class's release().
FunctionRef::~FunctionRef() { resetBeforeDestruction(); }

void FunctionRef::release() {
    if (getState() && valueReference)
        drop(valueReference);
    // Zeroed so that a repeated release drops nothing twice.
    valueReference = 0;
    ThreadRef::release();
}

void FunctionRef::push(lua_State* L) const {
    if (getState() && valueReference)
        pushKept(L, valueReference);
    else
        lua_pushnil(L);
}

FunctionRef FunctionRef::fromValue(const Reflection::Value& value) {
    if (value.isVoid())
        return FunctionRef();
    if (const FunctionRef* function = value.tryGet<FunctionRef>())
        return *function;
    throw std::runtime_error("Unable to cast value to VNT::Lua::FunctionRef");
}

}  // namespace Lua
}  // namespace VNT
