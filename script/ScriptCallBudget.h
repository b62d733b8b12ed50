// The budget of an engine call a script makes (a copy of a tree, a save):
// the call stops with the script's own errors when its thread times out
// ("Game script timout") or when the memory the work is taking would pass
// the script state's memory limit (Lua's memory error), as the script's own
// code would, instead of running on unchecked inside the call.
#pragma once

#include "core/CallBudget.h"

struct lua_State;

namespace VNT {
namespace Lua {

class ScriptCallBudget : public CallBudget {
public:
    explicit ScriptCallBudget(lua_State* L) : L(L) {}

protected:
    void check(std::size_t instances, std::size_t bytes) override;

private:
    lua_State* L;
};

}  // namespace Lua
}  // namespace VNT
