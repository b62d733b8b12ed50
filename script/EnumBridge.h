// The "Enums", "Enum" and "EnumItem" userdata of scripts: the global enum
// collection (the global Enum), one enum found by name in it, and one item
// of an enum found by name, with its Name and Value. Each holds a pointer to
// a permanent descriptor; one userdata per descriptor is kept for the life
// of the state.
#pragma once

#include "core/reflection/EnumDescriptor.h"

struct lua_State;

namespace VNT {
namespace Lua {

class EnumBridge {
public:
    // Registers the three metatables and their caches in a new state.
    static void open(lua_State* L);

    static void pushEnums(lua_State* L);
    // Nil for a null descriptor or item.
    static void pushEnum(lua_State* L, const Reflection::EnumDescriptor* descriptor);
    static void pushEnumItem(lua_State* L, const Reflection::EnumDescriptor::Item* item);
};

}  // namespace Lua
}  // namespace VNT
