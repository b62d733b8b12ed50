// Conversion of reflected values to and from Lua: what the engine hands to
// scripts (results, signal arguments, execution arguments) and what scripts
// hand back (results, call arguments, tables passed as lists).
#pragma once

#include "core/reflection/Value.h"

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

// Reads the stack slot into the value. Answers false, leaving the value
// untouched, for an index above the top of the stack, and for nil when
// nilIsNoValue is set. Tables read as "Table" values up to their length;
// tables nested more deeply than the engine's values ever are (a table
// that holds itself, say) throw std::runtime_error "Table is nested too
// deeply".
bool getValue(lua_State* L, int index, Reflection::Value& value, bool nilIsNoValue);
// Stack slots 1 to count, nil giving an empty value.
std::vector<Reflection::Value> getValues(lua_State* L, int count);

}  // namespace Lua
}  // namespace VNT
