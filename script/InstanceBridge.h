// The "Object" userdata of scripts: members of instances read, assigned and
// called by name, the check that guards modification, and Instance.new.
// Every operation runs inside a Lua C function on the thread that runs
// scripts; failures throw std::runtime_error, which the guard of the C
// function turns into a Lua error with the same text.
#pragma once

#include <memory>
#include <string>

struct lua_State;

namespace VNT {

class Instance;

namespace Reflection {
class DescribedBase;
class PropertyDescriptor;
}  // namespace Reflection

namespace Lua {

class InstanceBridge {
public:
    // Registers the "Object" metatable and sets the global table Instance
    // with its entry "new". The value types' metatables must be registered
    // already: the access functions hold them, with the state's member
    // cache, its table of function member closures (which this makes) and
    // its table of event userdata, as upvalues.
    static void registerMembers(lua_State* L);

    // Nil gives an empty pointer; else the index must hold an object
    // userdata (Lua's argument error otherwise).
    static std::shared_ptr<Reflection::DescribedBase> toObject(lua_State* L, int index);
    // As toObject, then the object must be an instance ("Object %s is not an
    // Instance").
    static std::shared_ptr<Instance> toInstance(lua_State* L, int index);
    // True with an empty pointer for nil, true with the object for an object
    // userdata, false for anything else.
    static bool getObjectArgument(lua_State* L, int index, std::shared_ptr<Reflection::DescribedBase>& object);

    // Read and write a property by its value kind, as member access does,
    // through the checked accessors.
    static void pushPropertyValue(const Reflection::PropertyDescriptor& descriptor,
                                  const Reflection::DescribedBase* object, lua_State* L);
    static void assignPropertyValue(const Reflection::PropertyDescriptor& descriptor, Reflection::DescribedBase* object,
                                    lua_State* L, int index);

    // Throws when the current identity may not modify the instance: game
    // scripts may not change the stats service or anything under the GUI
    // root or the GUI hooks root of a data model.
    static void checkModifyPermission(const Instance* instance);

    // The number at the index as a float: infinities and NaN stay, finite
    // values beyond the float range are clamped to it, a non-number is 0.
    static float toFloat(lua_State* L, int index);
    // A string or a number as text; else "String expected".
    static std::string checkString(lua_State* L, int index);
    // The text, or "" for a value that is neither string nor number.
    static std::string toStringOrEmpty(lua_State* L, int index);

    // The metamethods and the C functions behind them.
    static int instanceIndex(lua_State* L);
    static int instanceNewIndex(lua_State* L);
    static int callMemberFunction(lua_State* L);
    static int instanceNew(lua_State* L);
};

}  // namespace Lua
}  // namespace VNT
