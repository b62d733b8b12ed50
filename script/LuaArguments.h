// The arguments of one call of a reflected function from Lua: the values on
// the calling thread's stack above the object (stack index 1).
#pragma once

#include "core/reflection/FunctionDescriptor.h"
#include "script/ValueConversion.h"

#include <string>

struct lua_State;

namespace VNT {
namespace Lua {

class LuaArguments : public Reflection::FunctionDescriptor::Arguments {
public:
    // The copies the arguments make are charged to the state (function:
    // the name the charge's error gives).
    LuaArguments(lua_State* L, const char* function) : state(L), charge(L, "the arguments", function) {}

    // Lua arguments after the object.
    int size() const;
    // Argument index (from 1) read from stack index index + offset; false
    // for a missing or nil argument, so that its default stays.
    bool getArgument(int index, Reflection::Value& value) override;

    // Numbers, truth values and text results go straight onto the stack,
    // unboxed; taken says one did.
    bool takeNumber(double number) override;
    bool takeBool(bool truth) override;
    bool takeText(const std::string& text) override;
    bool taken = false;

private:
    const int offset = 1;
    lua_State* state;
    CopyCharge charge;
};

}  // namespace Lua
}  // namespace VNT
