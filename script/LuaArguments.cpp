#include "script/LuaArguments.h"

#include "script/LuaApi.h"
#include "script/ValueConversion.h"

namespace VNT {
namespace Lua {

int LuaArguments::size() const { return lua_gettop(state) - offset; }

bool LuaArguments::getArgument(int index, Reflection::Value& value) {
    return getValue(state, index + offset, value, true, &charge);
}

}  // namespace Lua
}  // namespace VNT
