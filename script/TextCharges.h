// Text that engine objects hold for scripts (a StringValue's value, a name,
// a message) counts against the memory limit of the script state that set
// it, as the script's own strings do: each instance keeps what it was
// charged per property, and gives it back when the text changes again
// through a script or when the instance goes.
#pragma once

#include <cstddef>

struct lua_State;

namespace VNT {

class Instance;

namespace Reflection {
class PropertyDescriptor;
}

namespace Lua {

class TextCharges {
public:
    // Charges the bytes of the text a script of the state is about to set as
    // the property of the instance, in place of what that property was
    // charged before. Throws std::runtime_error, charging nothing, when the
    // state's limit would be passed.
    static void charge(lua_State* L, Instance* instance, const Reflection::PropertyDescriptor& property,
                       std::size_t bytes);
    // Charges the text of every string property of the instance and of each
    // instance below it, as made for a script (a copy it asked for).
    static void chargeTree(lua_State* L, Instance* root);
};

}  // namespace Lua
}  // namespace VNT
