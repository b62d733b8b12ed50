#include "script/LuaArguments.h"

#include "script/LuaApi.h"
#include "script/ValueConversion.h"

namespace VNT {
namespace Lua {

int LuaArguments::size() const { return lua_gettop(state) - offset; }

bool LuaArguments::getArgument(int index, Reflection::Value& value) {
    return getValue(state, index + offset, value, true, &charge);
}

// The call's C function has pushed nothing yet: Lua's minimum stack room
// holds the result.
bool LuaArguments::takeNumber(double number) {
    lua_pushnumber(state, number);
    taken = true;
    return true;
}

bool LuaArguments::takeBool(bool truth) {
    lua_pushboolean(state, truth);
    taken = true;
    return true;
}

bool LuaArguments::takeText(const std::string& text) {
    lua_pushlstring(state, text.data(), text.size());
    taken = true;
    return true;
}

}  // namespace Lua
}  // namespace VNT
