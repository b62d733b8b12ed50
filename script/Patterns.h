// Lua 5.1's pattern matching (string.find, match, gmatch and gsub) written
// for the sandbox: the same results for every pattern the stock library
// handles, but the matcher counts its steps and, every few thousand, gives
// the script timeout its say, which the instruction hook cannot do inside a
// C function; and its recursion is bounded ("pattern too complex") where
// the stock matcher would overflow the native stack.
#pragma once

struct lua_State;

namespace VNT {
namespace Lua {

class Patterns {
public:
    // Replaces find, match, gmatch and gsub in the string table of the
    // state's globals.
    static void open(lua_State* L);

    // Matcher steps between two checks of the timeout.
    static const long CHECK_INTERVAL = 4096;
    // Nesting of the matcher (captures, optional and repeated items).
    static const int MAX_DEPTH = 2000;
};

}  // namespace Lua
}  // namespace VNT
