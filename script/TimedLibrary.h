// The library functions whose work grows with their arguments, made
// answerable to the script timeout, which the instruction hook cannot give
// its say inside a C function: each checks the timeout before and after its
// work, so a loop of calls stops at the first call past the deadline;
// table.sort checks it as it goes, and string.rep refuses a result larger
// than a string can be and makes an empty one at once.
#pragma once

struct lua_State;

namespace VNT {
namespace Lua {

class TimedLibrary {
public:
    // Replaces the functions in the library tables of the state's globals;
    // called once the libraries (and the pattern functions) are open.
    static void open(lua_State* L);

    // Comparisons of table.sort between two checks of the timeout.
    static const long SORT_CHECK_INTERVAL = 1024;
    // The longest string string.rep makes.
    static const long long MAX_REP_BYTES = 0x7FFFFFFF;
};

}  // namespace Lua
}  // namespace VNT
