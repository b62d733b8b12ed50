/*
 * Converts between Lua stack slots and reflected values in both directions. Reading goes through
 * readValue, a recursive walk that turns one slot into one value and descends into tables; the
 * getValue and getValues functions differ only in the limits they hand it, a CopyCharge, a
 * BoundedRead or neither. Pushing tries the common kinds first with a single type comparison each,
 * then tests the payload types one after another, and recurses for arrays and tuples. Reading
 * copies text and list items out of Lua, while functions become FunctionRef handles and objects
 * are taken as the pointer their userdata holds.
 */
#include "script/ValueConversion.h"

#include "core/BrickColor.h"
#include "core/content/ContentId.h"
#include "core/Instance.h"
#include "script/FunctionRef.h"
#include "script/LuaApi.h"
#include "script/ObjectUserdata.h"
#include "script/ScriptContext.h"
#include "script/ValueTypes.h"

#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace VNT {
namespace Lua {

using Reflection::Value;

namespace {

// Deeper than any value the engine builds; stops a table that holds itself.
const int MAX_TABLE_DEPTH = 64;

// Leaves exactly one Lua value for a table element: nil for none, the first
// of several.
void pushOne(lua_State* L, const Value& value) {
    // A tuple element may push several values or none, but lua_rawseti in the caller takes exactly
    // one, so a surplus or a gap here would misalign the table under construction.
    const int n = pushValue(L, value);
    if (n == 0)
        lua_pushnil(L);
    else if (n > 1)
        lua_pop(L, n - 1);
}

// The mesh, texture and sound ids are tested under their own types as well, then answered as the
// ContentId they convert to, so that one branch of pushValue serves all four. The pointer is only
// good while the value lives.
const ContentId* contentOf(const Value& value) {
    if (const ContentId* id = value.tryGet<ContentId>())
        return id;
    if (const MeshId* id = value.tryGet<MeshId>())
        return id;
    if (const TextureId* id = value.tryGet<TextureId>())
        return id;
    if (const Soundscape::SoundId* id = value.tryGet<Soundscape::SoundId>())
        return id;
    return nullptr;
}

// What a bounded read may still make; none for an unbounded one.
class BoundedRead {
public:
    // Both budgets count down from the bounds. The bounds are held by reference and must outlive
    // this object, as the error messages still read them.
    explicit BoundedRead(const ValueBounds& bounds)
        : bounds(bounds), values(bounds.maxValues), textBytes(bounds.maxTextBytes) {}

    int maxDepth() const { return bounds.maxDepth; }
    void value() {
        // Testing before subtracting keeps the unsigned budget from wrapping. With maxValues 2,
        // two values pass and the third throws.
        if (values == 0)
            throw std::runtime_error("The values are too many (more than " + std::to_string(bounds.maxValues) + ")");
        --values;
    }
    void text(std::size_t bytes) {
        // Text that exactly uses up the budget passes: with 10 bytes allowed, 6 and then 4 are
        // fine, but 6 and then 5 throws because only 4 are left.
        if (bytes > textBytes)
            throw std::runtime_error("The values hold too much text (more than " + std::to_string(bounds.maxTextBytes) +
                                     " bytes)");
        textBytes -= bytes;
    }

private:
    const ValueBounds& bounds;
    std::size_t values;
    std::size_t textBytes;
};

// Reads one slot and calls itself for table elements with depth + 1. False means that there was no
// value to read and that the output is untouched; the charge and the bounds are optional and are
// passed down unchanged.
bool readValue(lua_State* L, int index, Value& value, bool nilIsNoValue, int depth, CopyCharge* charge,
               BoundedRead* bounded = nullptr) {
    // Made absolute because the table branch pushes elements, which would shift a relative index.
    // With five values on the stack, -1 becomes 5.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(L) + index + 1;
    // Index 0 and the pseudo-indices, which are negative and were not converted above, are refused
    // here too.
    if (index > lua_gettop(L) || index <= 0)
        return false;
    // A nil that yields no value is free, but a nil inside a table counts, since elements are read
    // with nilIsNoValue off.
    if (bounded && !(nilIsNoValue && lua_isnil(L, index)))
        bounded->value();
    switch (lua_type(L, index)) {
    case LUA_TNIL:
        if (nilIsNoValue)
            return false;
        value = Value();
        return true;
    case LUA_TBOOLEAN: value = Value(lua_toboolean(L, index) != 0); return true;
    case LUA_TNUMBER: value = Value(static_cast<double>(lua_tonumber(L, index))); return true;
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        // Charged before the copy is made, so text that does not fit is refused without being
        // duplicated first.
        if (charge)
            charge->add(length);
        if (bounded)
            bounded->text(length);
        // Built with the explicit length, so zero bytes inside the text survive.
        value = Value(std::string(text, length));
        return true;
    }
    case LUA_TTABLE: {
        // The outermost table has depth 0, so a maxDepth of 16 admits sixteen nested levels and
        // throws at the seventeenth. A larger bound is still cut to MAX_TABLE_DEPTH.
        if (depth >= (bounded ? std::min(bounded->maxDepth(), MAX_TABLE_DEPTH) : MAX_TABLE_DEPTH))
            throw std::runtime_error("Table is nested too deeply");
        // Only the elements 1 to the length are read; string keys and other entries of the table
        // are dropped.
        const int length = static_cast<int>(lua_objlen(L, index));
        if (charge)
            charge->add(static_cast<std::size_t>(length) * sizeof(Value));
        Reflection::ValueArray items;
        items.reserve(static_cast<std::size_t>(length));
        // Every level leaves its current element on the stack while it descends, so each one asks
        // for its own room.
        luaL_checkstack(L, 2, "table too deep");
        for (int i = 1; i <= length; ++i) {
            lua_rawgeti(L, index, i);
            Value item;
            // Each level removes its own element before passing the exception on, so the stack is
            // back at its starting height when the error leaves the outermost call.
            try {
                readValue(L, -1, item, false, depth + 1, charge, bounded);
            } catch (...) {
                lua_pop(L, 1);
                throw;
            }
            lua_pop(L, 1);
            items.push_back(std::move(item));
        }
        value = Value(items);
        return true;
    }
    case LUA_TFUNCTION: value = Value(FunctionRef(L, index)); return true;
    case LUA_TUSERDATA: {
        V3D::CoordinateFrame frame;
        V3D::Vector3 vector;
        V3D::Color3 color;
        // Only an initial value; a get that fails leaves it unused.
        BrickColor brickColor(194);
        // Each get tests for its own metatable, so at most one of these matches. Userdata of any
        // other kind falls through to an empty value and still counts as read.
        if (ValueTypes::get(L, index, frame))
            value = Value(frame);
        else if (ValueTypes::get(L, index, vector))
            value = Value(vector);
        else if (ValueTypes::get(L, index, color))
            value = Value(color);
        else if (ValueTypes::get(L, index, brickColor))
            value = Value(brickColor);
        else if (ObjectUserdata* held = ObjectUserdata::at(L, index))
            value = Value(held->object);
        else
            value = Value();
        return true;
    }
    default: value = Value(); return true;
    }
}

// The payloads that results and arguments mostly carry, pushed after one
// comparison of the value's type instead of a test of each payload type in
// turn. The payload is still checked: a value made with a type of its own
// goes the general way.
template <class T>
bool pushKnown(lua_State* L, const Value& value, const Reflection::Type* type) {
    // Looked up once per payload type. The comparison below is by address, so it relies on the
    // singleton being one object per type.
    static const Reflection::Type* const known = &Reflection::Type::singleton<T>();
    if (type != known)
        return false;
    const T* payload = value.tryGet<T>();
    if (!payload)
        return false;
    if constexpr (std::is_same<T, int>::value)
        lua_pushinteger(L, *payload);
    else if constexpr (std::is_same<T, bool>::value)
        lua_pushboolean(L, *payload);
    else if constexpr (std::is_same<T, float>::value || std::is_same<T, double>::value)
        lua_pushnumber(L, *payload);
    else if constexpr (std::is_same<T, std::string>::value)
        lua_pushlstring(L, payload->data(), payload->size());
    else if constexpr (std::is_same<T, std::shared_ptr<Instance>>::value)
        ScriptContext::pushInstance(L, *payload);
    else
        ValueTypes::push(L, *payload);
    return true;
}

}  // namespace

bool pushCommonValue(lua_State* L, const Value& value) {
    // The chain stops at the first kind that pushes, so there is never more than one value on the
    // stack from this call.
    const Reflection::Type* type = &value.getType();
    return pushKnown<float>(L, value, type) || pushKnown<std::shared_ptr<Instance>>(L, value, type) ||
           pushKnown<bool>(L, value, type) || pushKnown<int>(L, value, type) || pushKnown<double>(L, value, type) ||
           pushKnown<std::string>(L, value, type) || pushKnown<V3D::Vector3>(L, value, type) ||
           pushKnown<V3D::CoordinateFrame>(L, value, type);
}

int pushValue(lua_State* L, const Value& value) {
    luaL_checkstack(L, 3, "too many values");
    if (value.isVoid())
        return 0;
    // The tests below repeat the common kinds for values whose type is not the payload's own
    // singleton, which pushKnown turns away.
    if (pushCommonValue(L, value))
        return 1;
    if (const int* v = value.tryGet<int>()) {
        lua_pushinteger(L, *v);
        return 1;
    }
    if (const bool* v = value.tryGet<bool>()) {
        lua_pushboolean(L, *v);
        return 1;
    }
    if (const float* v = value.tryGet<float>()) {
        lua_pushnumber(L, *v);
        return 1;
    }
    if (const double* v = value.tryGet<double>()) {
        lua_pushnumber(L, *v);
        return 1;
    }
    if (const FunctionRef* v = value.tryGet<FunctionRef>()) {
        v->push(L);
        return 1;
    }
    if (const std::string* v = value.tryGet<std::string>()) {
        lua_pushlstring(L, v->data(), v->size());
        return 1;
    }
    if (const V3D::Vector3* v = value.tryGet<V3D::Vector3>()) {
        ValueTypes::push(L, *v);
        return 1;
    }
    if (const V3D::CoordinateFrame* v = value.tryGet<V3D::CoordinateFrame>()) {
        ValueTypes::push(L, *v);
        return 1;
    }
    if (const V3D::Color3* v = value.tryGet<V3D::Color3>()) {
        ValueTypes::push(L, *v);
        return 1;
    }
    if (const BrickColor* v = value.tryGet<BrickColor>()) {
        ValueTypes::push(L, *v);
        return 1;
    }
    if (const ContentId* v = contentOf(value)) {
        lua_pushstring(L, v->c_str());
        return 1;
    }
    if (const auto* v = value.tryGet<std::shared_ptr<Instance>>()) {
        ScriptContext::pushInstance(L, *v);
        return 1;
    }
    if (const auto* v = value.tryGet<std::shared_ptr<Reflection::DescribedBase>>()) {
        ScriptContext::pushObject(L, *v);
        return 1;
    }
    // Elements go through pushOne so that each keeps its index: an array of 1, empty, 3 gives t[1]
    // = 1, t[2] = nil and t[3] = 3.
    if (const auto* v = value.tryGet<Reflection::ValueArray>()) {
        lua_createtable(L, static_cast<int>(v->size()), 0);
        int i = 0;
        for (const Value& item : *v) {
            pushOne(L, item);
            lua_rawseti(L, -2, ++i);
        }
        return 1;
    }
    // A tuple spreads onto the stack instead of becoming a table, and tuples within it are
    // flattened in the same way.
    if (const auto* v = value.tryGet<Reflection::Tuple>())
        return pushValues(L, v->values);
    // A null list gives an empty table, not nil.
    if (const auto* v = value.tryGet<std::shared_ptr<const Instances>>()) {
        const int n = *v ? static_cast<int>((*v)->size()) : 0;
        lua_createtable(L, n, 0);
        for (int i = 0; i < n; ++i) {
            ScriptContext::pushInstance(L, (**v)[static_cast<std::size_t>(i)]);
            lua_rawseti(L, -2, i + 1);
        }
        return 1;
    }
    return 0;
}

// Empty values push nothing here, unlike in a table: 1, empty, 3 puts two values on the stack.
// Callers must use the returned count, not the size of the vector.
int pushValues(lua_State* L, const std::vector<Value>& values) {
    int n = 0;
    for (const Value& value : values)
        n += pushValue(L, value);
    return n;
}

bool getValue(lua_State* L, int index, Value& value, bool nilIsNoValue, CopyCharge* charge) {
    return readValue(L, index, value, nilIsNoValue, 0, charge);
}

void CopyCharge::add(std::size_t bytes) {
    total += bytes;
    // With steps of 65536 bytes, adding 40000 twice passes the first time and checks at 80000; the
    // next check comes at 145536 or more.
    if (total - checked < CHECK_BYTES)
        return;
    checked = total;
    ScriptContext::checkTimeout(L);
    // Room is asked for the whole total, not just for the bytes since the last check.
    if (!ScriptContext::hasRoomFor(L, total))
        throw std::runtime_error(std::string("Not enough memory for ") + what + (of ? std::string(" of ") + of : "") +
                                 " (" + std::to_string(total) + " bytes)");
}

std::vector<Value> getValues(lua_State* L, int count) {
    std::vector<Value> values(static_cast<std::size_t>(count));
    // The answer can be ignored: nil and slots above the top leave the element as the empty value
    // it was created as.
    for (int i = 0; i < count; ++i)
        getValue(L, i + 1, values[static_cast<std::size_t>(i)], true);
    return values;
}

std::vector<Value> getValues(lua_State* L, int count, const ValueBounds& bounds) {
    // One budget is shared by all the slots, so the limits hold for the arguments together and not
    // for each one.
    BoundedRead bounded(bounds);
    std::vector<Value> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        readValue(L, i + 1, values[static_cast<std::size_t>(i)], true, 0, nullptr, &bounded);
    return values;
}

}  // namespace Lua
}  // namespace VNT
