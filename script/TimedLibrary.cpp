#include "script/TimedLibrary.h"

#include "script/LuaApi.h"
#include "script/ScriptContext.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace VNT {
namespace Lua {

namespace {

// Upvalue 1: the library's own function, as a light userdata. It is called
// in the wrapper's frame, so that its argument errors name the function as
// the script called it.
int checkedCall(lua_State* L) {
    auto original = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
    ScriptContext::checkTimeout(L);
    const int results = original(L);
    ScriptContext::checkTimeout(L);
    return results;
}

// string.rep(s, n): the result is made by doubling, whatever n is, and one
// that the script's memory limit cannot hold is refused before it is made.
int rep(lua_State* L) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const lua_Number count = luaL_checknumber(L, 2);
    if (length == 0 || !(count >= 1)) {
        lua_pushliteral(L, "");
        return 1;
    }
    const lua_Number total = static_cast<lua_Number>(length) * static_cast<lua_Number>(static_cast<long long>(count));
    if (total > static_cast<lua_Number>(TimedLibrary::MAX_REP_BYTES))
        throw std::runtime_error("resulting string too large");
    const auto size = static_cast<std::size_t>(total);
    // Past the limit, asking Lua for the block raises its own memory error
    // (and its collection after the script), before anything is made.
    if (!ScriptContext::hasRoomFor(L, size)) {
        lua_newuserdata(L, size);
        lua_pop(L, 1);
    }
    ScriptContext::checkTimeout(L);
    std::string bytes(size, '\0');
    std::memcpy(&bytes[0], text, length);
    std::size_t made = length;
    while (made < size) {
        const std::size_t piece = made < size - made ? made : size - made;
        std::memcpy(&bytes[made], bytes.data(), piece);
        made += piece;
    }
    lua_pushlstring(L, bytes.data(), size);
    ScriptContext::checkTimeout(L);
    return 1;
}

// table.sort(t [, comp]): a heap sort of t[1..n] in place (raw reads and
// writes, as the library's), by comp or by "<", with the timeout checked
// every few comparisons. Unlike a quick sort it never reads outside 1..n,
// whatever comp answers.
class Sorter {
public:
    explicit Sorter(lua_State* L) : L(L), byFunction(!lua_isnoneornil(L, 2)) {}

    void sort(int n) {
        for (int i = n / 2; i >= 1; --i)
            siftDown(i, n);
        for (int end = n; end > 1; --end) {
            swap(1, end);
            siftDown(1, end - 1);
        }
    }

private:
    bool less(int i, int j) {
        if (++comparisons % TimedLibrary::SORT_CHECK_INTERVAL == 0)
            ScriptContext::checkTimeout(L);
        if (byFunction)
            lua_pushvalue(L, 2);
        lua_rawgeti(L, 1, i);
        lua_rawgeti(L, 1, j);
        bool result;
        if (byFunction) {
            lua_call(L, 2, 1);
            result = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
        } else {
            result = lua_lessthan(L, -2, -1) != 0;
            lua_pop(L, 2);
        }
        return result;
    }
    void swap(int i, int j) {
        lua_rawgeti(L, 1, i);
        lua_rawgeti(L, 1, j);
        lua_rawseti(L, 1, i);
        lua_rawseti(L, 1, j);
    }
    // 1-based heap: the children of i are 2i and 2i + 1.
    void siftDown(int root, int n) {
        while (root <= n / 2) {
            int child = 2 * root;
            if (child < n && less(child, child + 1))
                ++child;
            if (!less(root, child))
                return;
            swap(root, child);
            root = child;
        }
    }

    lua_State* L;
    bool byFunction;
    long comparisons = 0;
};

int sort(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const int n = luaL_getn(L, 1);
    luaL_checkstack(L, 8, "");
    if (!lua_isnoneornil(L, 2))
        luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    ScriptContext::checkTimeout(L);
    Sorter(L).sort(n);
    ScriptContext::checkTimeout(L);
    return 0;
}

// Wraps table[name] of the globals; nothing for a missing one.
void wrap(lua_State* L, const char* table, const char* name) {
    if (table)
        lua_getglobal(L, table);
    else
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_getfield(L, -1, name);
    lua_CFunction original = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    if (original) {
        lua_pushlightuserdata(L, reinterpret_cast<void*>(original));
        lua_pushcclosure(L, checkedCall, 1);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

void replace(lua_State* L, const char* table, const char* name, lua_CFunction function) {
    lua_getglobal(L, table);
    lua_pushcfunction(L, function);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

}  // namespace

void TimedLibrary::open(lua_State* L) {
    // The functions whose work grows with the length of a string or table
    // they are given (those bounded by the stack, like unpack, need none).
    for (const char* name : {"upper", "lower", "reverse", "sub", "format", "byte"})
        wrap(L, LUA_STRLIBNAME, name);
    for (const char* name : {"concat", "insert", "remove"})
        wrap(L, LUA_TABLIBNAME, name);
    wrap(L, nullptr, "loadstring");
    replace(L, LUA_STRLIBNAME, "rep", guarded<rep>);
    replace(L, LUA_TABLIBNAME, "sort", guarded<sort>);
}

}  // namespace Lua
}  // namespace VNT
