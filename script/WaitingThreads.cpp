#include "script/WaitingThreads.h"

#include "core/StandardOut.h"
#include "script/LuaApi.h"
#include "script/ScriptContext.h"
#include "script/ThreadExtraSpace.h"

#include <exception>

namespace VNT {
namespace Lua {

void WaitingThreads::queue(lua_State* thread, double waitTime) {
    const std::uint32_t ticket = ThreadExtraSpace::park(thread);
    entries.push_back(Entry{std::make_shared<ThreadRef>(thread), waitTime, 0.0, ticket});
}

void WaitingThreads::step(double gameTime, double stepTime) {
    if (entries.empty())
        return;
    std::vector<Entry> due;
    due.swap(entries);
    for (Entry& entry : due) {
        lua_State* thread = entry.thread->getState();
        if (!thread)
            continue;
        entry.elapsed += stepTime;
        if (entry.waitTime > entry.elapsed) {
            entries.push_back(entry);
            continue;
        }
        // Only a thread that is still parked in this wait is resumed: one
        // that has been resumed by other means since it was queued has left
        // it, even when it waits again in another.
        const int status = lua_status(thread);
        if ((status != LUA_YIELD && status != 0) || !ThreadExtraSpace::parkedWith(thread, entry.ticket))
            continue;
        // A game script's thread while its context is timed out is tried
        // again on the next step.
        if (context->holdsBack(thread)) {
            entries.push_back(entry);
            continue;
        }
        const int top = lua_gettop(thread);
        try {
            lua_pushnumber(thread, entry.elapsed);
            lua_pushnumber(thread, gameTime);
            context->resume(thread, 2);
        } catch (const std::exception& e) {
            StandardOut::singleton()->print(MessageType::Error, "%s", e.what());
            // A refused thread (a game script while its context is timed
            // out) is still parked: it is tried again on the next step.
            if (ThreadExtraSpace::parkedWith(thread, entry.ticket) && lua_status(thread) == status)
                entries.push_back(entry);
        }
        if (lua_gettop(thread) > top)
            lua_settop(thread, top);
    }
}

}  // namespace Lua
}  // namespace VNT
