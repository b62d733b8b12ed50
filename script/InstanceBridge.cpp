#include "script/InstanceBridge.h"

#include "core/AncestryChanges.h"
#include "core/Creatable.h"
#include "core/Instance.h"
#include "core/Name.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "core/StandardOut.h"
#include "script/EventBridge.h"
#include "script/LuaApi.h"
#include "script/LuaArguments.h"
#include "script/MemberCache.h"
#include "script/ObjectUserdata.h"
#include "script/ScriptCallBudget.h"
#include "script/ScriptContext.h"
#include "script/MemoryCharge.h"
#include "script/TextCharges.h"
#include "script/ValueConversion.h"
#include "script/ValueTypes.h"
#include "world/model/ScriptPermissions.h"

#include <cmath>
#include <stdexcept>

namespace VNT {
namespace Lua {

using Reflection::DescribedBase;
using Reflection::PropertyDescriptor;
using Reflection::Value;

namespace {

typedef std::shared_ptr<DescribedBase> ObjectPointer;

const float FLOAT_MAX = 3.4028235e38f;

std::string format(const char* pattern, const std::string& a, const std::string& b) {
    std::string text(pattern);
    const std::size_t first = text.find("%s");
    text.replace(first, 2, a);
    const std::size_t second = text.find("%s", first + a.size());
    if (second != std::string::npos)
        text.replace(second, 2, b);
    return text;
}

std::string className(const DescribedBase* object) { return object->getDescriptor().name.toString(); }

// What the closure of a function member holds, in a userdata of its own
// (its one upvalue): the descriptor, and what the last call found about the
// class of its object (a method is mostly called on objects of one class),
// so that calls on that class skip the walk up its bases.
struct FunctionMember {
    const Reflection::FunctionDescriptor* function;
    const Reflection::ClassDescriptor* lastClass;
    bool lastIsInstance;
    bool lastIsMember;
    // The function is Remove (whose instance must not be protected) or
    // Clone (whose copy's text is charged to the script), known once.
    bool removes;
    bool clones;
};

// Defined with the member access functions below.
int callMember(lua_State* L);

// The closure of a function member: one per descriptor per state, kept in
// the state's function table (at functionsIndex) under a number of its own,
// which the table keeps under the descriptor. Answers that number, by which
// member access pushes the closure again with one lookup.
int pushFunction(lua_State* L, const Reflection::FunctionDescriptor* function, int functionsIndex) {
    void* key = const_cast<Reflection::FunctionDescriptor*>(function);
    lua_pushlightuserdata(L, key);
    lua_rawget(L, functionsIndex);
    int number = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    if (number > 0) {
        lua_rawgeti(L, functionsIndex, number);
        return number;
    }
    number = static_cast<int>(lua_objlen(L, functionsIndex)) + 1;
    auto* member = static_cast<FunctionMember*>(lua_newuserdata(L, sizeof(FunctionMember)));
    static const Name& removeName = Name::declare("Remove");
    static const Name& cloneName = Name::declare("Clone");
    *member =
        FunctionMember{function, nullptr, false, false, &function->name == &removeName, &function->name == &cloneName};
    lua_pushcclosure(L, guarded<callMember>, 1);
    lua_pushvalue(L, -1);
    lua_rawseti(L, functionsIndex, number);
    lua_pushlightuserdata(L, key);
    lua_pushinteger(L, number);
    lua_rawset(L, functionsIndex);
    return number;
}

// Enum property writes: an item of the same enum, a value of an item, or an
// item's name.
void assignEnum(const Reflection::EnumPropertyDescriptor& descriptor, DescribedBase* object, lua_State* L, int index) {
    const Reflection::EnumDescriptor& e = descriptor.enumDescriptor;
    const std::string enumName = e.name.toString();
    if (auto* item = static_cast<const Reflection::EnumDescriptor::Item* const*>(testUdata(L, index, ENUM_ITEM_META))) {
        if (&(*item)->owner != &e)
            throw std::runtime_error(format("Invalid type %s for enum %s", (*item)->owner.name.toString(), enumName));
        descriptor.setEnumValue(object, (*item)->value);
        return;
    }
    if (lua_type(L, index) == LUA_TNUMBER) {
        const int value = static_cast<int>(lua_tointeger(L, index));
        if (!e.isValidValue(value))
            throw std::runtime_error(format("Invalid value %s for enum %s", std::to_string(value), enumName));
        descriptor.setEnumValue(object, value);
        return;
    }
    if (lua_type(L, index) == LUA_TSTRING) {
        const std::string text = lua_tostring(L, index);
        if (!descriptor.setEnumValueByName(object, text))
            throw std::runtime_error(format("Invalid value \"%s\" for enum %s", text, enumName));
        return;
    }
    throw std::runtime_error("Invalid value for enum " + enumName);
}

using ScriptPermissions::checkNotProtected;

// An enum property's item; a reference property's instance, or nil.
void pushEnumValue(const Reflection::EnumPropertyDescriptor& e, const DescribedBase* object, lua_State* L) {
    ScriptContext::pushEnumItem(L, e.getEnumItem(object));
}
void pushRefValue(const Reflection::RefPropertyDescriptor& ref, const DescribedBase* object, lua_State* L) {
    auto* instance = dynamic_cast<Instance*>(ref.getRefValue(object));
    if (instance)
        ScriptContext::pushInstance(L, shared_from(instance));
    else
        lua_pushnil(L);
}

// The upvalues of the member access functions: the state's member cache
// and the metatables of the value types that reads push.
const int CACHE_UPVALUE = FIRST_METHOD_UPVALUE;
const int VECTOR3_UPVALUE = FIRST_METHOD_UPVALUE + 1;
const int CFRAME_UPVALUE = FIRST_METHOD_UPVALUE + 2;
const int COLOR3_UPVALUE = FIRST_METHOD_UPVALUE + 3;
const int BRICKCOLOR_UPVALUE = FIRST_METHOD_UPVALUE + 4;
// The state's table of function member closures (also its FUNCTION_CACHE).
const int FUNCTIONS_UPVALUE = FIRST_METHOD_UPVALUE + 5;
// The state's table of event userdata.
const int SIGNALS_UPVALUE = FIRST_METHOD_UPVALUE + 6;

MemberCache& cacheOf(lua_State* L) {
    return *static_cast<MemberCache*>(lua_touserdata(L, lua_upvalueindex(CACHE_UPVALUE)));
}

// The Object userdata at index 1; anything else gets luaL_checkudata's
// error.
[[noreturn, gnu::noinline]] void notAnObject(lua_State* L) {
    // Not an Object userdata: this raises the argument error.
    luaL_checkudata(L, 1, OBJECT_META);
    throw std::runtime_error("The object has been deleted");
}
ObjectUserdata& heldUserdata(lua_State* L) {
    if (ObjectUserdata* held = ObjectUserdata::at(L, 1))
        return *held;
    notAnObject(L);
}

// The object of the Object userdata at index 1.
DescribedBase* heldObject(const ObjectUserdata& held) {
    DescribedBase* object = held.object.get();
    if (!object)
        throw std::runtime_error("The object has been deleted");
    return object;
}

// The modify check of the instance held by the Object userdata. The block
// remembers the count of ancestry changes at which every identity was found
// free to modify it; while the count stays, the walk up the tree is spared.
void checkModifyHeld(ObjectUserdata& held, const Instance* instance) {
    const unsigned long long count = ancestryChanges();
    if (held.unrestrictedAt == count)
        return;
    if (ScriptPermissions::anyIdentityMayModify(instance)) {
        held.unrestrictedAt = count;
        return;
    }
    ScriptPermissions::checkModify(instance);
}

// The error for the key at index 2 that names no member of the object; a
// zero byte in the key shows as \0 (the message is C text).
[[noreturn]] void notMember(lua_State* L, const DescribedBase* object) {
    std::size_t length = 0;
    const char* key = lua_tolstring(L, 2, &length);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        if (key[i])
            text += key[i];
        else
            text += "\\0";
    }
    throw std::runtime_error(format("%s is not a valid member of %s", text, className(object)));
}

// The member cache of the state, as the Object userdata at index 1 knows it.
MemberCache& cacheOf(lua_State* L, const ObjectUserdata& held) { return held.cache ? *held.cache : cacheOf(L); }

// The key at index 2 as text (a number becomes a string in place, as
// luaL_checklstring does); Lua's argument error for anything else.
const char* keyText(lua_State* L) {
    if (const char* key = lua_tolstring(L, 2, nullptr))
        return key;
    return luaL_checklstring(L, 2, nullptr);
}

// How a property access reaches the object and the value types'
// metatables, fixed at compile time so the access paths carry no test of
// it. The member access functions find the property in the object's own
// class list, so the object is of the owner class and the owned accessors
// skip the checked cast; they also hold the metatables (and the cache that
// knows their addresses) as upvalues. Other callers take the checked
// accessors and the registry.
struct MemberRoute {
    static constexpr bool owned = true;
    const MemberCache& cache;
};
struct CheckedRoute {
    static constexpr bool owned = false;
};

template <class T, class Route>
T getTyped(const PropertyDescriptor& d, const DescribedBase* object, const Route&) {
    const Reflection::TypedPropertyDescriptor<T>& typed = d.typed<T>();
    if constexpr (Route::owned)
        return typed.getOwnedValue(object);
    else
        return typed.getValue(object);
}

template <class T, class Route>
void setTyped(const PropertyDescriptor& d, DescribedBase* object, const T& value, const Route&) {
    const Reflection::TypedPropertyDescriptor<T>& typed = d.typed<T>();
    if constexpr (Route::owned)
        typed.setOwnedValue(object, value);
    else
        typed.setValue(object, value);
}

template <class T, class Route>
void pushUserdata(lua_State* L, const PropertyDescriptor& d, const DescribedBase* object, const Route& route,
                  int upvalue) {
    const T value = getTyped<T>(d, object, route);
    if constexpr (Route::owned)
        ValueTypes::push(L, value, lua_upvalueindex(upvalue));
    else
        ValueTypes::push(L, value);
}

// A value-type write: the value, or luaL_checkudata's error.
template <class T, class Route>
void assignUserdata(const PropertyDescriptor& d, DescribedBase* object, lua_State* L, int index, const Route& route,
                    const void* MemberCache::Metatables::*known, const char* meta) {
    T value;
    bool read;
    if constexpr (Route::owned)
        read = ValueTypes::get(L, index, value, route.cache.metatables().*known);
    else
        read = ValueTypes::get(L, index, value);
    if (!read)
        luaL_checkudata(L, index, meta);
    setTyped(d, object, value, route);
}

// The reflected value in its Lua form; a value without one is an error.
void pushBoxed(const PropertyDescriptor& d, const DescribedBase* object, lua_State* L) {
    Value value;
    d.getValue(object, value);
    const int n = value.isVoid() ? 0 : pushValue(L, value);
    if (n == 1)
        return;
    if (n > 1)
        lua_pop(L, n);
    throw std::runtime_error(format("Unable to get property %s, type %s", d.name.toString(), d.type.name.toString()));
}

[[noreturn]] void failAssign(const PropertyDescriptor& d) {
    throw std::runtime_error(format("Unable to set property %s, type %s", d.name.toString(), d.type.name.toString()));
}

VNT_KIND_SWITCH_BEGIN

// Reads a property by its kind.
template <class Route>
void pushProperty(const PropertyDescriptor& d, const DescribedBase* object, lua_State* L, const Route& route) {
    using Reflection::ValueKind;
    switch (d.getKind()) {
    case ValueKind::Enum: pushEnumValue(static_cast<const Reflection::EnumPropertyDescriptor&>(d), object, L); return;
    case ValueKind::Reference:
        pushRefValue(static_cast<const Reflection::RefPropertyDescriptor&>(d), object, L);
        return;
    case ValueKind::Int: lua_pushinteger(L, getTyped<int>(d, object, route)); return;
    case ValueKind::Bool: lua_pushboolean(L, getTyped<bool>(d, object, route)); return;
    case ValueKind::Float: lua_pushnumber(L, getTyped<float>(d, object, route)); return;
    case ValueKind::Double: lua_pushnumber(L, getTyped<double>(d, object, route)); return;
    case ValueKind::String: {
        const std::string text = getTyped<std::string>(d, object, route);
        lua_pushlstring(L, text.data(), text.size());
        return;
    }
    case ValueKind::Vector3: pushUserdata<V3D::Vector3>(L, d, object, route, VECTOR3_UPVALUE); return;
    case ValueKind::CoordinateFrame: pushUserdata<V3D::CoordinateFrame>(L, d, object, route, CFRAME_UPVALUE); return;
    case ValueKind::Color3: pushUserdata<V3D::Color3>(L, d, object, route, COLOR3_UPVALUE); return;
    case ValueKind::BrickColor: pushUserdata<BrickColor>(L, d, object, route, BRICKCOLOR_UPVALUE); return;
    // Content addresses become their text through the reflected value;
    // the others have no Lua form (the boxed read reports it).
    case ValueKind::Content:
    case ValueKind::MeshContent:
    case ValueKind::TextureContent:
    case ValueKind::SoundContent:
    case ValueKind::Vector2int16:
    case ValueKind::Other: pushBoxed(d, object, L); return;
    }
}

// Writes a property by its kind, by the writing rules.
template <class Route>
void assignProperty(const PropertyDescriptor& d, DescribedBase* object, lua_State* L, int index, const Route& route) {
    using Reflection::ValueKind;
    typedef MemberCache::Metatables Known;
    switch (d.getKind()) {
    case ValueKind::Enum:
        assignEnum(static_cast<const Reflection::EnumPropertyDescriptor&>(d), object, L, index);
        return;
    case ValueKind::Reference: {
        std::shared_ptr<Instance> target = InstanceBridge::toInstance(L, index);
        static_cast<const Reflection::RefPropertyDescriptor&>(d).setRefValue(object, target.get());
        return;
    }
    case ValueKind::Int: setTyped(d, object, static_cast<int>(lua_tointeger(L, index)), route); return;
    case ValueKind::Bool: setTyped(d, object, lua_toboolean(L, index) != 0, route); return;
    case ValueKind::Float: setTyped(d, object, InstanceBridge::toFloat(L, index), route); return;
    case ValueKind::Double: setTyped(d, object, static_cast<double>(InstanceBridge::toFloat(L, index)), route); return;
    case ValueKind::String: {
        const std::string text = InstanceBridge::checkString(L, index);
        if (isInstanceClass(object->getDescriptor()))
            TextCharges::charge(L, static_cast<Instance*>(object), d, text.size());
        setTyped(d, object, text, route);
        return;
    }
    case ValueKind::Vector3:
        assignUserdata<V3D::Vector3>(d, object, L, index, route, &Known::vector3, VECTOR3_META);
        return;
    case ValueKind::CoordinateFrame:
        assignUserdata<V3D::CoordinateFrame>(d, object, L, index, route, &Known::frame, CFRAME_META);
        return;
    case ValueKind::Color3:
        assignUserdata<V3D::Color3>(d, object, L, index, route, &Known::color3, COLOR3_META);
        return;
    case ValueKind::BrickColor:
        assignUserdata<BrickColor>(d, object, L, index, route, &Known::brickColor, BRICKCOLOR_META);
        return;
    // Scripts set sound and texture addresses from text; mesh and plain
    // content addresses, like the kinds without a Lua form, are refused.
    case ValueKind::TextureContent:
    case ValueKind::SoundContent: d.fromString(object, InstanceBridge::checkString(L, index)); return;
    case ValueKind::Content:
    case ValueKind::MeshContent:
    case ValueKind::Vector2int16:
    case ValueKind::Other: failAssign(d);
    }
}

VNT_KIND_SWITCH_END

// Releases the object; the userdata stays a valid, empty pointer, so that
// nothing is released twice.
int objectGc(lua_State* L) {
    heldUserdata(L).object.reset();
    return 0;
}

int objectToString(lua_State* L) {
    ObjectUserdata* held = ObjectUserdata::at(L, 1);
    const ObjectPointer* object = held ? &held->object : nullptr;
    std::string text;
    if (object && *object) {
        if (auto* instance = dynamic_cast<Instance*>(object->get()))
            text = instance->getName();
        else
            text = (*object)->getDescriptor().name.toString();
    }
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// Defined with the member access functions below.
template <bool fromMetatable>
int readMember(lua_State* L);

}  // namespace

void InstanceBridge::registerMembers(lua_State* L) {
    static const luaL_Reg methods[] = {{"__gc", objectGc}, {"__tostring", objectToString}, {nullptr, nullptr}};
    // The upvalues of the member access functions; the cache knows the
    // Object metatable by address, so it is made first.
    luaL_newmetatable(L, OBJECT_META);
    lua_pop(L, 1);
    MemberCache::push(L);
    lua_pushvalue(L, -1);
    setPrivate(L, MEMBER_CACHE);
    for (const char* meta : {VECTOR3_META, CFRAME_META, COLOR3_META, BRICKCOLOR_META})
        luaL_getmetatable(L, meta);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    setPrivate(L, FUNCTION_CACHE);
    EventBridge::pushSignalCache(L);
    const int upvalues = 7;
    const int first = lua_gettop(L) - upvalues + 1;
    // Member access is what scripts do most: its two functions carry their
    // guard themselves, without the registration list's indirection, and
    // hold the same upvalues at the same indices as the other methods (the
    // guard's slot is left empty).
    for (lua_CFunction function : {guarded<readMember<true>>, guarded<instanceNewIndex>}) {
        lua_pushnil(L);
        for (int i = 0; i < upvalues; ++i)
            lua_pushvalue(L, first + i);
        lua_pushcclosure(L, function, upvalues + 1);
    }
    for (int i = 0; i < upvalues; ++i)
        lua_pushvalue(L, first + i);
    registerMetatable(L, OBJECT_META, methods, upvalues);
    luaL_getmetatable(L, OBJECT_META);
    lua_insert(L, -3);
    lua_setfield(L, -3, "__newindex");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1 + upvalues);
    static const luaL_Reg instance[] = {{"new", guarded<instanceNew>}, {nullptr, nullptr}};
    luaL_register(L, "Instance", instance);
    lua_pop(L, 1);
}

std::shared_ptr<DescribedBase> InstanceBridge::toObject(lua_State* L, int index) {
    if (lua_isnil(L, index))
        return nullptr;
    if (ObjectUserdata* held = ObjectUserdata::at(L, index))
        return held->object;
    luaL_checkudata(L, index, OBJECT_META);
    return nullptr;
}

std::shared_ptr<Instance> InstanceBridge::toInstance(lua_State* L, int index) {
    ObjectPointer object = toObject(L, index);
    if (!object)
        return nullptr;
    auto instance = std::dynamic_pointer_cast<Instance>(object);
    if (!instance)
        throw std::runtime_error(format("Object %s is not an Instance", className(object.get()), ""));
    return instance;
}

bool InstanceBridge::getObjectArgument(lua_State* L, int index, std::shared_ptr<DescribedBase>& object) {
    if (lua_isnil(L, index)) {
        object.reset();
        return true;
    }
    ObjectUserdata* held = ObjectUserdata::at(L, index);
    if (!held)
        return false;
    object = held->object;
    return true;
}

float InstanceBridge::toFloat(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TNUMBER)
        return 0.0f;
    const double d = lua_tonumber(L, index);
    if (std::isnan(d) || std::isinf(d))
        return static_cast<float>(d);
    if (d > FLOAT_MAX)
        return FLOAT_MAX;
    if (d < -FLOAT_MAX)
        return -FLOAT_MAX;
    return static_cast<float>(d);
}

std::string InstanceBridge::checkString(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        throw std::runtime_error("String expected");
    std::size_t length = 0;
    lua_pushvalue(L, index);
    const char* text = lua_tolstring(L, -1, &length);
    std::string result(text, length);
    lua_pop(L, 1);
    return result;
}

std::string InstanceBridge::toStringOrEmpty(lua_State* L, int index) {
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER ? checkString(L, index) : std::string();
}

void InstanceBridge::pushPropertyValue(const PropertyDescriptor& descriptor, const DescribedBase* object,
                                       lua_State* L) {
    pushProperty(descriptor, object, L, CheckedRoute());
}

void InstanceBridge::assignPropertyValue(const PropertyDescriptor& descriptor, DescribedBase* object, lua_State* L,
                                         int index) {
    assignProperty(descriptor, object, L, index, CheckedRoute());
}

void InstanceBridge::checkModifyPermission(const Instance* x) { ScriptPermissions::checkModify(x); }

namespace {

bool pushMember(lua_State* L, const MemberCache& cache, Member& m, DescribedBase* object) {
    if (m.property) {
        pushProperty(*m.property, object, L, MemberRoute{cache});
        return true;
    }
    if (m.function) {
        m.closure = pushFunction(L, m.function, lua_upvalueindex(FUNCTIONS_UPVALUE));
        return true;
    }
    if (m.signal) {
        EventBridge::pushSignal(L, m.signal, static_cast<ObjectUserdata*>(lua_touserdata(L, 1))->object,
                                lua_upvalueindex(SIGNALS_UPVALUE));
        return true;
    }
    return false;
}

bool resolve(lua_State* L, const MemberCache& cache, Member& m, DescribedBase* object, const char* key) {
    if (!m.retried && pushMember(L, cache, m, object))
        return true;
    if (m.instance && !m.zeroByte)
        if (Instance* child = static_cast<Instance*>(object)->findFirstChildByName(key)) {
            ScriptContext::pushInstance(L, shared_from(child));
            return true;
        }
    return m.retried && pushMember(L, cache, m, object);
}

// Every read but that of a property named directly: functions, events,
// children, the upper-case retry and the error. Out of line, so that the
// property read stays short.
[[gnu::noinline]] int indexOther(lua_State* L, const MemberCache& cache, Member& m, DescribedBase* object,
                                 const char* key) {
    if (!resolve(L, cache, m, object, key))
        notMember(L, object);
    return 1;
}

// The Object userdata at index 1 of the Object metatable's __index. Lua
// calls a metamethod only for a value whose metatable holds it, only Object
// userdata get that metatable, and scripts can reach neither the metatable
// (it is locked) nor its functions: the value is an Object userdata and
// needs no test.
ObjectUserdata& indexedUserdata(lua_State* L) { return *static_cast<ObjectUserdata*>(lua_touserdata(L, 1)); }

// Member reads, the commonest call from scripts: made part of its guard's
// body, with one frame for both. As the metamethod (fromMetatable) the
// object needs no test; any other caller's gets luaL_checkudata's.
template <bool fromMetatable>
[[gnu::always_inline]] inline int readMember(lua_State* L) {
    const ObjectUserdata& held = fromMetatable ? indexedUserdata(L) : heldUserdata(L);
    MemberCache& cache = cacheOf(L, held);
    DescribedBase* object = heldObject(held);
    const char* key = keyText(L);
    Member& m = cache.find(L, lua_upvalueindex(CACHE_UPVALUE), object->getDescriptor(), 2, key);
    if (!m.retried) {
        if (m.property) {
            pushProperty(*m.property, object, L, MemberRoute{cache});
            return 1;
        }
        // A method whose closure this state has made: one lookup.
        if (m.closure) {
            lua_rawgeti(L, lua_upvalueindex(FUNCTIONS_UPVALUE), m.closure);
            return 1;
        }
        if (m.signal) {
            EventBridge::pushSignal(L, m.signal, held.object, lua_upvalueindex(SIGNALS_UPVALUE));
            return 1;
        }
    }
    return indexOther(L, cache, m, object, key);
}

}  // namespace

int InstanceBridge::instanceIndex(lua_State* L) { return readMember<false>(L); }

int InstanceBridge::instanceNewIndex(lua_State* L) {
    ObjectUserdata& held = heldUserdata(L);
    MemberCache& cache = cacheOf(L, held);
    DescribedBase* object = heldObject(held);
    const char* key = keyText(L);
    const Member m = cache.find(L, lua_upvalueindex(CACHE_UPVALUE), object->getDescriptor(), 2, key);
    Instance* instance = m.instance ? static_cast<Instance*>(object) : nullptr;
    if (instance)
        checkModifyHeld(held, instance);
    if (!m.property || m.retried)
        notMember(L, object);
    static const Name& parentName = Name::declare("Parent");
    if (&m.property->name != &parentName) {
        assignProperty(*m.property, object, L, 3, MemberRoute{cache});
        return 0;
    }
    if (!instance)
        notMember(L, object);
    std::shared_ptr<Instance> parent = toInstance(L, 3);
    if (parent.get() == instance->getParent())
        return 0;
    checkNotProtected(instance);
    // A new parent the identity may not modify (the GUI roots) takes no
    // children from it either.
    if (parent)
        checkModifyPermission(parent.get());
    if (parent) {
        const bool cycle = parent.get() == instance || instance->isAncestorOf(parent.get());
        if (cycle || !(parent->askAddChild(instance) || instance->askSetParent(parent.get())))
            StandardOut::singleton()->print(MessageType::Warning, "%s should not be a child of %s",
                                            instance->getFullName().c_str(), parent->getFullName().c_str());
    }
    instance->setParent(parent.get());
    return 0;
}

namespace {

// A call of a function member, made part of its guard's body.
[[gnu::always_inline]] inline int callMember(lua_State* L) {
    auto& member = *static_cast<FunctionMember*>(lua_touserdata(L, lua_upvalueindex(1)));
    const Reflection::FunctionDescriptor* function = member.function;
    if (function->security != 0)
        Security::Context::requirePermission(function->security, function->name.toString().c_str());
    // The object stays referenced by its userdata on the stack for the
    // whole call.
    ObjectUserdata* held = ObjectUserdata::at(L, 1);
    DescribedBase* object = held ? held->object.get() : nullptr;
    if (!object)
        throw std::runtime_error("Did you forget a semicolon?  The first argument of member function " +
                                 function->name.toString() + " must be an Object");
    // One walk up the object's classes answers both whether it is an
    // instance and whether the function is one of its members.
    // (The root class, the only one without a base, has no members.)
    const Reflection::ClassDescriptor* objectClass = &object->getDescriptor();
    if (objectClass != member.lastClass) {
        const Reflection::ClassDescriptor* instanceClass = &Instance::classDescriptor();
        bool isInstance = false;
        bool isMember = false;
        for (const Reflection::ClassDescriptor* d = objectClass; d; d = d->getBase()) {
            isMember = isMember || (d == &function->owner && d->getBase());
            if (d == instanceClass)
                isInstance = true;
        }
        member.lastClass = objectClass;
        member.lastIsInstance = isInstance;
        member.lastIsMember = isMember;
    }
    const bool isInstance = member.lastIsInstance;
    const bool isMember = member.lastIsMember;
    if (isInstance) {
        auto* instance = static_cast<Instance*>(object);
        checkModifyHeld(*held, instance);
        if (member.removes)
            checkNotProtected(instance);
    }
    if (!isMember)
        throw std::runtime_error(
            format("The function %s is not a member of \"%s\"", function->name.toString(), className(object)));
    // A number or truth value from a function without arguments goes
    // straight onto the stack: no argument source, no result value. (The
    // function reads no arguments, so any the script passed are ignored,
    // as the general path does.)
    switch (function->direct()) {
    case Reflection::FunctionDescriptor::DirectResult::Number:
        lua_pushnumber(L, function->callDirect(object));
        return 1;
    case Reflection::FunctionDescriptor::DirectResult::Truth:
        lua_pushboolean(L, function->callDirect(object) != 0.0);
        return 1;
    case Reflection::FunctionDescriptor::DirectResult::None: break;
    }
    LuaArguments arguments(L, function->name.c_str());
    {
        // The work of the call (a copy of a large tree) is under the
        // script's timeout and memory limit.
        ScriptCallBudget budget(L);
        function->execute(object, arguments);
    }
    if (arguments.taken)
        return 1;
    // A copy holds the text of what it copies, for the script.
    if (member.clones)
        if (auto* copy = arguments.result.tryGet<std::shared_ptr<Instance>>())
            if (*copy) {
                MemoryCharge::chargeInstances(L, copy->get());
                TextCharges::chargeTree(L, copy->get());
            }
    // Nothing has been pushed since the call began: the stack has room.
    if (pushCommonValue(L, arguments.result))
        return 1;
    const int top = lua_gettop(L);
    pushValue(L, arguments.result);
    return lua_gettop(L) - top;
}

}  // namespace

int InstanceBridge::callMemberFunction(lua_State* L) { return callMember(L); }

int InstanceBridge::instanceNew(lua_State* L) {
    const std::string name = checkString(L, 1);
    const Name& className = Name::lookup(name);
    std::shared_ptr<Instance> instance;
    if (&className != &Name::getNullName())
        instance = Creatable<Instance>::create(&className);
    // What the script makes counts against its memory while it lives.
    if (instance)
        MemoryCharge::chargeInstances(L, instance.get());
    if (lua_gettop(L) >= 2) {
        std::shared_ptr<Instance> parent = toInstance(L, 2);
        if (instance && parent) {
            // Placing the new object goes through the same check as
            // assigning its Parent.
            checkModifyPermission(parent.get());
            instance->setParent(parent.get());
        }
    }
    ScriptContext::pushInstance(L, instance);
    return 1;
}

}  // namespace Lua
}  // namespace VNT
