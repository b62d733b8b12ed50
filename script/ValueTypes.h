// The userdata of the engine's value types in a Lua state: "CFrame" (the
// 3x3 rotation row by row, then the position: 12 floats), "Vector3" and
// "Color3" (3 floats) and "BrickColor" (the colour number). Each value is a
// new userdata with the metatable registered under the type's name.
#pragma once

#include "core/BrickColor.h"

#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"

struct lua_State;

namespace VNT {
namespace Lua {

class ValueTypes {
public:
    // Registers the four metatables in a new state, in the order CFrame,
    // Vector3, Color3, BrickColor.
    static void registerMetatables(lua_State* L);
    // The global constructor tables Vector3, Color3, BrickColor and CFrame.
    static void registerConstructors(lua_State* L);

    static void push(lua_State* L, const V3D::CoordinateFrame& value);
    static void push(lua_State* L, const V3D::Vector3& value);
    static void push(lua_State* L, const V3D::Color3& value);
    static void push(lua_State* L, const BrickColor& value);

    // As push, with the type's metatable at the stack index `metatable`
    // (member access keeps them at hand as upvalues).
    static void push(lua_State* L, const V3D::CoordinateFrame& value, int metatable);
    static void push(lua_State* L, const V3D::Vector3& value, int metatable);
    static void push(lua_State* L, const V3D::Color3& value, int metatable);
    static void push(lua_State* L, const BrickColor& value, int metatable);

    // The value of the userdata at the index when it is of that type (its
    // metatable is the registered one); false otherwise.
    static bool get(lua_State* L, int index, V3D::CoordinateFrame& value);
    static bool get(lua_State* L, int index, V3D::Vector3& value);
    static bool get(lua_State* L, int index, V3D::Color3& value);
    static bool get(lua_State* L, int index, BrickColor& value);

    // As get, with the registered metatable given by its address.
    static bool get(lua_State* L, int index, V3D::CoordinateFrame& value, const void* metatable);
    static bool get(lua_State* L, int index, V3D::Vector3& value, const void* metatable);
    static bool get(lua_State* L, int index, V3D::Color3& value, const void* metatable);
    static bool get(lua_State* L, int index, BrickColor& value, const void* metatable);
};

}  // namespace Lua
}  // namespace VNT
