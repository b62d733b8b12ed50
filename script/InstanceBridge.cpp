#include "script/InstanceBridge.h"

#include "core/Creatable.h"
#include "core/Instance.h"
#include "core/Name.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "core/Service.h"
#include "core/StandardOut.h"
#include "core/stats/StatsService.h"
#include "script/EventBridge.h"
#include "script/FunctionRef.h"
#include "script/LuaApi.h"
#include "script/LuaArguments.h"
#include "script/MemberCache.h"
#include "script/ScriptContext.h"
#include "script/ValueConversion.h"
#include "script/ValueTypes.h"
#include "world/model/DataModel.h"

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

// The closure of a function member: one per descriptor per state.
void pushFunction(lua_State* L, const Reflection::FunctionDescriptor* function) {
    pushPrivate(L, FUNCTION_CACHE);
    lua_pushlightuserdata(L, const_cast<Reflection::FunctionDescriptor*>(function));
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushlightuserdata(L, const_cast<Reflection::FunctionDescriptor*>(function));
        lua_pushcclosure(L, guarded<InstanceBridge::callMemberFunction>, 1);
        lua_pushlightuserdata(L, const_cast<Reflection::FunctionDescriptor*>(function));
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

// Enum property writes: an item of the same enum, a value of an item, or an
// item's name.
void assignEnum(const Reflection::EnumPropertyDescriptor& descriptor, DescribedBase* object, lua_State* L,
                int index) {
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

template <class T>
bool assignTyped(const PropertyDescriptor& descriptor, DescribedBase* object, const T& value) {
    auto* typed = dynamic_cast<const Reflection::TypedPropertyDescriptor<T>*>(&descriptor);
    if (!typed)
        return false;
    typed->setValue(object, value);
    return true;
}

template <class T>
void assignUserdata(const PropertyDescriptor& descriptor, DescribedBase* object, lua_State* L, int index,
                    const char* meta) {
    T value;
    if (!ValueTypes::get(L, index, value))
        luaL_checkudata(L, index, meta);
    descriptor.setValue(object, Value(value));
}

bool isAtOrBelow(const Instance* x, const Instance* root) { return root && (x == root || root->isAncestorOf(x)); }

// The data model and its services (the Workspace and the script context
// among them) are what running scripts stand on: no script removes or moves
// them.
void checkNotProtected(const Instance* x) {
    const Instance* parent = x->getParent();
    const bool dataModel = &x->getDescriptor() == &DataModel::classDescriptor();
    const bool service = parent && &parent->getDescriptor() == &DataModel::classDescriptor() &&
                         dynamic_cast<const Service*>(x) != nullptr;
    if (dataModel || service)
        throw std::runtime_error("The current security context cannot change the parent of " + x->getName());
}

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

MemberCache& cacheOf(lua_State* L) {
    return *static_cast<MemberCache*>(lua_touserdata(L, lua_upvalueindex(CACHE_UPVALUE)));
}

// The object of the userdata at index 1, checked against the Object
// metatable by address; anything else gets luaL_checkudata's error.
DescribedBase* heldObject(lua_State* L, const MemberCache& cache) {
    void* block = nullptr;
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
        if (lua_topointer(L, -1) == cache.metatables().object)
            block = lua_touserdata(L, 1);
        lua_pop(L, 1);
    }
    if (!block)
        block = luaL_checkudata(L, 1, OBJECT_META);
    DescribedBase* object = static_cast<ObjectPointer*>(block)->get();
    if (!object)
        throw std::runtime_error("The object has been deleted");
    return object;
}

// The key at index 2 as text (a number becomes a string in place, as
// luaL_checklstring does); Lua's argument error for anything else.
const char* keyText(lua_State* L) {
    if (const char* key = lua_tolstring(L, 2, nullptr))
        return key;
    return luaL_checklstring(L, 2, nullptr);
}

// The member accessors are found in the object's own class list, so the
// object is of the member's owner class: the owned accessors skip the
// checked cast.
template <class T>
const Reflection::TypedPropertyDescriptor<T>& typed(const PropertyDescriptor& d) {
    return static_cast<const Reflection::TypedPropertyDescriptor<T>&>(d);
}

// Reads of the common value types straight through the typed accessor;
// false for the others.
bool pushFast(const Member& m, const DescribedBase* object, lua_State* L) {
    switch (m.kind) {
    case MemberKind::Enum:
        pushEnumValue(static_cast<const Reflection::EnumPropertyDescriptor&>(*m.property), object, L);
        return true;
    case MemberKind::Ref:
        pushRefValue(static_cast<const Reflection::RefPropertyDescriptor&>(*m.property), object, L);
        return true;
    case MemberKind::Int:
        lua_pushinteger(L, typed<int>(*m.property).getOwnedValue(object));
        return true;
    case MemberKind::Bool:
        lua_pushboolean(L, typed<bool>(*m.property).getOwnedValue(object));
        return true;
    case MemberKind::Float:
        lua_pushnumber(L, typed<float>(*m.property).getOwnedValue(object));
        return true;
    case MemberKind::Double:
        lua_pushnumber(L, typed<double>(*m.property).getOwnedValue(object));
        return true;
    case MemberKind::String: {
        const std::string text = typed<std::string>(*m.property).getOwnedValue(object);
        lua_pushlstring(L, text.data(), text.size());
        return true;
    }
    case MemberKind::Vector3:
        ValueTypes::push(L, typed<V3D::Vector3>(*m.property).getOwnedValue(object), lua_upvalueindex(VECTOR3_UPVALUE));
        return true;
    case MemberKind::Frame:
        ValueTypes::push(L, typed<V3D::CoordinateFrame>(*m.property).getOwnedValue(object),
                         lua_upvalueindex(CFRAME_UPVALUE));
        return true;
    case MemberKind::Color:
        ValueTypes::push(L, typed<V3D::Color3>(*m.property).getOwnedValue(object), lua_upvalueindex(COLOR3_UPVALUE));
        return true;
    case MemberKind::Brick:
        ValueTypes::push(L, typed<BrickColor>(*m.property).getOwnedValue(object),
                         lua_upvalueindex(BRICKCOLOR_UPVALUE));
        return true;
    default:
        return false;
    }
}

// A value-type write: the value, or luaL_checkudata's error.
template <class T>
void assignUserdataFast(const PropertyDescriptor& d, DescribedBase* object, lua_State* L, int index,
                        const void* metatable, const char* meta) {
    T value;
    if (!ValueTypes::get(L, index, value, metatable))
        luaL_checkudata(L, index, meta);
    typed<T>(d).setOwnedValue(object, value);
}

// Writes of the common value types by the writing rules, straight through
// the typed setter; false for the others.
bool assignFast(const Member& m, const MemberCache& cache, DescribedBase* object, lua_State* L, int index) {
    const MemberCache::Metatables& meta = cache.metatables();
    switch (m.kind) {
    case MemberKind::Int:
        typed<int>(*m.property).setOwnedValue(object, static_cast<int>(lua_tointeger(L, index)));
        return true;
    case MemberKind::Bool:
        typed<bool>(*m.property).setOwnedValue(object, lua_toboolean(L, index) != 0);
        return true;
    case MemberKind::Float:
        typed<float>(*m.property).setOwnedValue(object, InstanceBridge::toFloat(L, index));
        return true;
    case MemberKind::Double:
        typed<double>(*m.property).setOwnedValue(object, static_cast<double>(InstanceBridge::toFloat(L, index)));
        return true;
    case MemberKind::String:
        typed<std::string>(*m.property).setOwnedValue(object, InstanceBridge::checkString(L, index));
        return true;
    case MemberKind::Vector3:
        assignUserdataFast<V3D::Vector3>(*m.property, object, L, index, meta.vector3, VECTOR3_META);
        return true;
    case MemberKind::Frame:
        assignUserdataFast<V3D::CoordinateFrame>(*m.property, object, L, index, meta.frame, CFRAME_META);
        return true;
    case MemberKind::Color:
        assignUserdataFast<V3D::Color3>(*m.property, object, L, index, meta.color3, COLOR3_META);
        return true;
    case MemberKind::Brick:
        assignUserdataFast<BrickColor>(*m.property, object, L, index, meta.brickColor, BRICKCOLOR_META);
        return true;
    default:
        return false;
    }
}

// Releases the object; the userdata stays a valid, empty pointer, so that
// nothing is released twice.
int objectGc(lua_State* L) {
    static_cast<ObjectPointer*>(luaL_checkudata(L, 1, OBJECT_META))->reset();
    return 0;
}

int objectToString(lua_State* L) {
    auto* object = static_cast<ObjectPointer*>(testUdata(L, 1, OBJECT_META));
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


}  // namespace

void InstanceBridge::registerMembers(lua_State* L) {
    static const luaL_Reg methods[] = {{"__gc", objectGc},
                                       {"__tostring", objectToString},
                                       {"__index", instanceIndex},
                                       {"__newindex", instanceNewIndex},
                                       {nullptr, nullptr}};
    // The upvalues of the member access functions; the cache knows the
    // Object metatable by address, so it is made first.
    luaL_newmetatable(L, OBJECT_META);
    lua_pop(L, 1);
    MemberCache::push(L);
    for (const char* meta : {VECTOR3_META, CFRAME_META, COLOR3_META, BRICKCOLOR_META})
        luaL_getmetatable(L, meta);
    registerMetatable(L, OBJECT_META, methods, 5);
    static const luaL_Reg instance[] = {{"new", guarded<instanceNew>}, {nullptr, nullptr}};
    luaL_register(L, "Instance", instance);
    lua_pop(L, 1);
}

std::shared_ptr<DescribedBase> InstanceBridge::toObject(lua_State* L, int index) {
    if (lua_isnil(L, index))
        return nullptr;
    return *static_cast<ObjectPointer*>(luaL_checkudata(L, index, OBJECT_META));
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
    auto* held = static_cast<ObjectPointer*>(testUdata(L, index, OBJECT_META));
    if (!held)
        return false;
    object = *held;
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
    if (auto* e = dynamic_cast<const Reflection::EnumPropertyDescriptor*>(&descriptor)) {
        pushEnumValue(*e, object, L);
        return;
    }
    if (auto* ref = dynamic_cast<const Reflection::RefPropertyDescriptor*>(&descriptor)) {
        pushRefValue(*ref, object, L);
        return;
    }
    const std::string type = descriptor.getType().name.toString();
    Value value;
    descriptor.getValue(object, value);
    if (type == "Objects" && value.isVoid()) {
        lua_newtable(L);
        return;
    }
    if ((type == "Instance" || type == "Object") && value.isVoid()) {
        lua_pushnil(L);
        return;
    }
    const int n = value.isVoid() ? 0 : pushValue(L, value);
    if (n == 1)
        return;
    if (n > 1)
        lua_pop(L, n);
    throw std::runtime_error(format("Unable to get property %s, type %s", descriptor.name.toString(), type));
}

void InstanceBridge::assignPropertyValue(const PropertyDescriptor& descriptor, DescribedBase* object, lua_State* L,
                                         int index) {
    if (auto* e = dynamic_cast<const Reflection::EnumPropertyDescriptor*>(&descriptor)) {
        assignEnum(*e, object, L, index);
        return;
    }
    if (auto* ref = dynamic_cast<const Reflection::RefPropertyDescriptor*>(&descriptor)) {
        std::shared_ptr<Instance> target = toInstance(L, index);
        ref->setRefValue(object, target.get());
        return;
    }
    const std::string type = descriptor.getType().name.toString();
    if (type == "int") {
        descriptor.setValue(object, Value(static_cast<int>(lua_tointeger(L, index))));
    } else if (type == "bool") {
        descriptor.setValue(object, Value(lua_toboolean(L, index) != 0));
    } else if (type == "float") {
        descriptor.setValue(object, Value(toFloat(L, index)));
    } else if (type == "double") {
        descriptor.setValue(object, Value(static_cast<double>(toFloat(L, index))));
    } else if (type == "string") {
        descriptor.setValue(object, Value(checkString(L, index)));
    } else if (type == "Function") {
        descriptor.setValue(object, Value(FunctionRef(L, index)));
    } else if (type == "Instance") {
        descriptor.setValue(object, Value(toInstance(L, index)));
    } else if (type == "Object") {
        descriptor.setValue(object, Value(toObject(L, index)));
    } else if (type == "Vector3") {
        assignUserdata<V3D::Vector3>(descriptor, object, L, index, VECTOR3_META);
    } else if (type == "CoordinateFrame") {
        assignUserdata<V3D::CoordinateFrame>(descriptor, object, L, index, CFRAME_META);
    } else if (type == "Color3") {
        assignUserdata<V3D::Color3>(descriptor, object, L, index, COLOR3_META);
    } else if (type == "BrickColor") {
        BrickColor value;
        if (!ValueTypes::get(L, index, value))
            luaL_checkudata(L, index, BRICKCOLOR_META);
        descriptor.setValue(object, Value(value));
    } else if (dynamic_cast<const Reflection::TypedPropertyDescriptor<Soundscape::SoundId>*>(&descriptor)) {
        assignTyped(descriptor, object, Soundscape::SoundId(ContentId(checkString(L, index))));
    } else if (dynamic_cast<const Reflection::TypedPropertyDescriptor<TextureId>*>(&descriptor)) {
        assignTyped(descriptor, object, TextureId(ContentId(checkString(L, index))));
    } else {
        throw std::runtime_error(format("Unable to set property %s, type %s", descriptor.name.toString(), type));
    }
}

void InstanceBridge::checkModifyPermission(const Instance* x) {
    Security::Context* context = Security::Context::current();
    if (context && Security::identityAllows(context->getIdentity(), 1))
        return;
    if (&x->getDescriptor() == &Stats::StatsService::classDescriptor())
        Security::Context::requirePermission(1, "modify a StatsService");
    const Instance* root = x;
    while (root->getParent())
        root = root->getParent();
    if (&root->getDescriptor() != &DataModel::classDescriptor())
        return;
    auto* dataModel = static_cast<const DataModel*>(root);
    if (isAtOrBelow(x, dataModel->getGuiRoot()))
        Security::Context::requirePermission(1, "GuiRoot");
    if (isAtOrBelow(x, dataModel->getGuiRootOverlay()))
        Security::Context::requirePermission(1, "GuiHooks");
}

namespace {

bool pushMember(lua_State* L, const Member& m, DescribedBase* object) {
    if (m.property) {
        if (!pushFast(m, object, L))
            InstanceBridge::pushPropertyValue(*m.property, object, L);
        return true;
    }
    if (m.function) {
        pushFunction(L, m.function);
        return true;
    }
    if (m.signal) {
        EventBridge::pushSignal(L, m.signal, *static_cast<ObjectPointer*>(lua_touserdata(L, 1)));
        return true;
    }
    return false;
}

bool resolve(lua_State* L, const Member& m, DescribedBase* object, const char* key) {
    if (!m.retried && pushMember(L, m, object))
        return true;
    if (m.instance)
        if (Instance* child = static_cast<Instance*>(object)->findFirstChildByName(key)) {
            ScriptContext::pushInstance(L, shared_from(child));
            return true;
        }
    return m.retried && pushMember(L, m, object);
}

}  // namespace

int InstanceBridge::instanceIndex(lua_State* L) {
    MemberCache& cache = cacheOf(L);
    DescribedBase* object = heldObject(L, cache);
    const char* key = keyText(L);
    const Member m = cache.find(L, lua_upvalueindex(CACHE_UPVALUE), object->getDescriptor(), 2, key);
    if (!resolve(L, m, object, key))
        throw std::runtime_error(format("%s is not a valid member of %s", key, className(object)));
    return 1;
}

int InstanceBridge::instanceNewIndex(lua_State* L) {
    MemberCache& cache = cacheOf(L);
    DescribedBase* object = heldObject(L, cache);
    const char* key = keyText(L);
    const Member m = cache.find(L, lua_upvalueindex(CACHE_UPVALUE), object->getDescriptor(), 2, key);
    Instance* instance = m.instance ? static_cast<Instance*>(object) : nullptr;
    if (instance)
        checkModifyPermission(instance);
    if (!m.property || m.retried)
        throw std::runtime_error(format("%s is not a valid member of %s", key, className(object)));
    static const Name& parentName = Name::declare("Parent");
    if (&m.property->name != &parentName) {
        if (!assignFast(m, cache, object, L, 3))
            assignPropertyValue(*m.property, object, L, 3);
        return 0;
    }
    if (!instance)
        throw std::runtime_error(format("%s is not a valid member of %s", key, className(object)));
    std::shared_ptr<Instance> parent = toInstance(L, 3);
    if (parent.get() == instance->getParent())
        return 0;
    checkNotProtected(instance);
    if (parent) {
        const bool cycle = parent.get() == instance || instance->isAncestorOf(parent.get());
        if (cycle || !(parent->askAddChild(instance) || instance->askSetParent(parent.get())))
            StandardOut::singleton()->print(MessageType::Warning, "%s should not be a child of %s",
                                            instance->getFullName().c_str(), parent->getFullName().c_str());
    }
    instance->setParent(parent.get());
    return 0;
}

int InstanceBridge::callMemberFunction(lua_State* L) {
    auto* function = static_cast<const Reflection::FunctionDescriptor*>(lua_touserdata(L, lua_upvalueindex(1)));
    const std::string functionName = function->name.toString();
    if (function->security != 0)
        Security::Context::requirePermission(function->security, functionName.c_str());
    ObjectPointer object;
    if (!getObjectArgument(L, 1, object) || !object)
        throw std::runtime_error("Did you forget a semicolon?  The first argument of member function " +
                                 functionName + " must be an Object");
    if (auto* instance = dynamic_cast<Instance*>(object.get())) {
        checkModifyPermission(instance);
        static const Name& removeName = Name::declare("Remove");
        if (&function->name == &removeName)
            checkNotProtected(instance);
    }
    if (!function->isMemberOf(*object))
        throw std::runtime_error(format("The function %s is not a member of \"%s\"", functionName,
                                        className(object.get())));
    LuaArguments arguments(L);
    function->execute(object.get(), arguments);
    const int top = lua_gettop(L);
    pushValue(L, arguments.result);
    return lua_gettop(L) - top;
}

int InstanceBridge::instanceNew(lua_State* L) {
    const std::string name = checkString(L, 1);
    const Name& className = Name::lookup(name);
    std::shared_ptr<Instance> instance;
    if (&className != &Name::getNullName())
        instance = Creatable<Instance>::create(&className);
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
