// Conversion of reflected values to and from Lua: what the engine hands to
// scripts (results, signal arguments, execution arguments) and what scripts
// hand back (results, call arguments, tables passed as lists).
#pragma once

#include "core/reflection/Value.h"

#include <cstddef>
#include <vector>

struct lua_State;

namespace VNT {
namespace Lua {

// Pushes the Lua form of the value; answers how many Lua values it pushed
// (0 for an empty value or a type without a Lua form, any number for a
// tuple).
int pushValue(lua_State* L, const Reflection::Value& value);
// Pushes the Lua form of a value of the commonest kinds (numbers, booleans,
// text, instances, vectors and frames) and answers true; answers false,
// pushing nothing, for any other value. Unlike pushValue it does not grow
// the stack: the caller has room for four more values (as a C function that
// has pushed nothing yet has).
bool pushCommonValue(lua_State* L, const Reflection::Value& value);
int pushValues(lua_State* L, const std::vector<Reflection::Value>& values);

// The bytes that reading a script's values into engine values copies (the
// text of strings, the items of lists), charged as they are read: one long
// string that a list names many times is copied as many times. Every
// CHECK_BYTES copied, the timeout has its say and the copies so far must fit
// in the state's memory limit (while script code runs), or the read throws
// std::runtime_error "Not enough memory for WHAT (N bytes)".
class CopyCharge {
public:
    // what: the copy, as the error names it ("the arguments of Clone").
    CopyCharge(lua_State* L, const char* what, const char* of = nullptr) : L(L), what(what), of(of) {}
    void add(std::size_t bytes);

    static constexpr std::size_t CHECK_BYTES = 64 << 10;

private:
    lua_State* L;
    const char* what;
    const char* of;
    std::size_t total = 0;
    std::size_t checked = 0;
};

// Reads the stack slot into the value. Answers false, leaving the value
// untouched, for an index above the top of the stack, and for nil when
// nilIsNoValue is set. Tables read as "Table" values up to their length;
// tables nested more deeply than the engine's values ever are (a table
// that holds itself, say) throw std::runtime_error "Table is nested too
// deeply".
// With a charge, what the value copies is added to it.
bool getValue(lua_State* L, int index, Reflection::Value& value, bool nilIsNoValue, CopyCharge* charge = nullptr);
// Stack slots 1 to count, nil giving an empty value.
std::vector<Reflection::Value> getValues(lua_State* L, int count);

// Bounds on the values read from a script for another program (a page, a
// client on the bus): how deeply tables nest, how many values are made and
// how many bytes of text are copied. A table that the results name twice is
// copied twice, so each naming counts: a table holding the same table twice
// at every level stops at the bound instead of doubling the work per level.
struct ValueBounds {
    int maxDepth = 16;
    std::size_t maxValues = 1u << 20;
    std::size_t maxTextBytes = 16u << 20;
};
// getValues within the bounds: throws std::runtime_error "Table is nested
// too deeply", "The values are too many (more than N)" or "The values hold
// too much text (more than N bytes)" as soon as one is passed.
std::vector<Reflection::Value> getValues(lua_State* L, int count, const ValueBounds& bounds);

}  // namespace Lua
}  // namespace VNT
