#include "script/ScriptCallBudget.h"

#include "script/LuaApi.h"
#include "script/ScriptContext.h"

namespace VNT {
namespace Lua {

void ScriptCallBudget::check(std::size_t, std::size_t bytes) {
    ScriptContext::checkTimeout(L);
    // Past the limit, asking Lua for a block of that size raises its own
    // memory error; what the call made so far goes as the error unwinds.
    if (!ScriptContext::hasRoomFor(L, bytes)) {
        lua_newuserdata(L, bytes);
        lua_pop(L, 1);
    }
}

}  // namespace Lua
}  // namespace VNT
