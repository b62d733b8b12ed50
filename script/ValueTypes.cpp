/*
 * Keeps frames, vectors, colours and brick colours in Lua as userdata that hold a plain copy of
 * their numbers and are told apart by their metatables. The push functions allocate a payload,
 * attach the metatable and fill it; the get functions test the metatable and copy the payload out,
 * so a script and the engine never share storage. The metamethods and constructors read their
 * operands this way, compute with the engine's types and push a new userdata, and assigning to a
 * member throws, so a value stays as it was made. The metatables have to be registered before the
 * first push by name, because a missing one would leave the new userdata without a type.
 */
#include "script/ValueTypes.h"

#include "core/reflection/StringConverter.h"
#include "script/LuaApi.h"

#include "V3D/Quat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <stdexcept>
#include <string>

namespace VNT {
namespace Lua {

namespace {

// Rotation by row and column, then the position. Plain floats, since the block comes from Lua as
// raw memory and no constructor or destructor runs on it.
struct CFramePayload {
    float rotation[3][3];
    float position[3];
};
// Shared by Vector3 (x, y, z) and Color3 (r, g, b), so only the metatable tells the two apart.
// vectorIndex depends on the x, y, z order.
struct FloatsPayload {
    float v[3];
};

V3D::CoordinateFrame toFrame(const CFramePayload& p) {
    V3D::CoordinateFrame frame;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            frame.rotation[r][c] = p.rotation[r][c];
    frame.translation = V3D::Vector3(p.position[0], p.position[1], p.position[2]);
    return frame;
}

// Leaves the new userdata on top of the stack and answers its block, whose contents are undefined
// until the caller stores into it. If no metatable is registered under the name, nil is fetched
// and the userdata ends up with none.
template <class P>
P* newPayload(lua_State* L, const char* meta) {
    P* p = static_cast<P*>(lua_newuserdata(L, sizeof(P)));
    luaL_getmetatable(L, meta);
    lua_setmetatable(L, -2);
    return p;
}

int cannotAssign(lua_State* L) {
    // lua_isstring also accepts numbers, so v[1] = 2 reports "1 cannot be assigned to"; a key of
    // another kind, such as a table, is reported by its type name.
    std::string key = lua_isstring(L, 2) ? lua_tostring(L, 2) : luaL_typename(L, 2);
    throw std::runtime_error(key + " cannot be assigned to");
}

// A value of another type makes the result false instead of raising an error, and the comparison
// only runs once both operands have been read.
template <class T>
int equal(lua_State* L) {
    T a, b;
    lua_pushboolean(L, ValueTypes::get(L, 1, a) && ValueTypes::get(L, 2, b) && a == b);
    return 1;
}

// The text comes from the engine's StringConverter, so tostring in a script agrees with the
// engine's own text form of the type.
template <class T>
int toString(lua_State* L) {
    T value;
    ValueTypes::get(L, 1, value);
    const std::string text = StringConverter<T>::convertToString(value);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// A brick colour prints as its name and does not go through the StringConverter.
template <>
int toString<BrickColor>(lua_State* L) {
    BrickColor value(194);
    ValueTypes::get(L, 1, value);
    lua_pushstring(L, value.name().c_str());
    return 1;
}

// As the general form, with both operands given a starting number that is overwritten before they
// are compared.
template <>
int equal<BrickColor>(lua_State* L) {
    BrickColor a(194), b(194);
    lua_pushboolean(L, ValueTypes::get(L, 1, a) && ValueTypes::get(L, 2, b) && a == b);
    return 1;
}

// The largest finite float; number() clamps to it.
const float FLOAT_MAX = 3.4028235e38f;

// A number argument as a float (the bridge's toFloat rule); a non-number
// reads as 0.
float number(lua_State* L, int index) {
    // The type is tested, not convertibility, so the string "5" reads as 0, and so does a missing
    // argument.
    if (lua_type(L, index) != LUA_TNUMBER)
        return 0.0f;
    const double d = lua_tonumber(L, index);
    // NaN and the infinities have float forms and pass through. Only finite numbers outside the
    // float range are clamped below, as converting them directly is undefined: 1e300 becomes
    // FLOAT_MAX.
    if (d != d || d == HUGE_VAL || d == -HUGE_VAL)
        return static_cast<float>(d);
    if (d > FLOAT_MAX)
        return FLOAT_MAX;
    if (d < -FLOAT_MAX)
        return -FLOAT_MAX;
    return static_cast<float>(d);
}

// luaL_checkudata raises the argument error for anything but a Vector3, so the get that follows
// finds its payload and its answer needs no test.
V3D::Vector3 checkVector(lua_State* L, int index) {
    luaL_checkudata(L, index, VECTOR3_META);
    V3D::Vector3 v;
    ValueTypes::get(L, index, v);
    return v;
}

// Works as checkVector does, for frames.
V3D::CoordinateFrame checkFrame(lua_State* L, int index) {
    luaL_checkudata(L, index, CFRAME_META);
    V3D::CoordinateFrame f;
    ValueTypes::get(L, index, f);
    return f;
}

// The member name at index 2, with its length: a name with a zero byte
// inside names no member.
std::string memberKey(lua_State* L) {
    // A key that is neither a string nor a number raises an argument error here.
    std::size_t length = 0;
    const char* key = luaL_checklstring(L, 2, &length);
    return std::string(key, length);
}

// The error for a key that names no member; a zero byte in the key shows
// as \0 (the message is C text).
[[noreturn]] void notMember(const std::string& key) {
    std::string text;
    for (const char c : key) {
        if (c)
            text += c;
        else
            text += "\\0";
    }
    throw std::runtime_error(text + " is not a valid member");
}

// Vector3.

int vectorLerp(lua_State* L) {
    const V3D::Vector3 a = checkVector(L, 1);
    const V3D::Vector3 b = checkVector(L, 2);
    // t is not limited to 0..1: from (0, 0, 0) to (10, 0, 0), 0.25 gives x = 2.5 and 2 gives x =
    // 20.
    const float t = static_cast<float>(luaL_checknumber(L, 3));
    ValueTypes::push(L, a + (b - a) * t);
    return 1;
}

// The members of a Vector3 (its components too, for the keys the fast path
// below leaves to it).
int vectorMember(lua_State* L) {
    const V3D::Vector3 v = checkVector(L, 1);
    const std::string key = memberKey(L);
    if (key == "x")
        lua_pushnumber(L, v.x);
    else if (key == "y")
        lua_pushnumber(L, v.y);
    else if (key == "z")
        lua_pushnumber(L, v.z);
    else if (key == "unit")
        ValueTypes::push(L, v * (1.0f / v.length()));
    else if (key == "magnitude")
        lua_pushnumber(L, v.length());
    else if (key == "lerp")
        lua_pushcfunction(L, guarded<vectorLerp>);
    else
        notMember(key);
    return 1;
}

// The Vector3's __index, called directly rather than through the method
// guard: a component read, the commonest use of a Vector3, goes straight to
// the payload in three calls into Lua and throws nothing; every other key
// takes the guarded member lookup. Lua calls a metamethod only for a value
// whose metatable holds it, only Vector3 payloads get that metatable, and
// scripts can reach neither the metatable (it is locked) nor its functions:
// the value at index 1 is a Vector3 and needs no test (as the Object
// metatable's __index). A number key becomes its text in place, as the
// member lookup's luaL_checklstring would make it.
int vectorIndex(lua_State* L) {
    std::size_t length = 0;
    // Null for a key that is neither a string nor a number; such keys go on to the guarded lookup,
    // which raises the error.
    const char* key = lua_tolstring(L, 2, &length);
    if (key && length == 1) {
        // 'x', 'y' and 'z' give 0, 1 and 2. A smaller character wraps round to a huge unsigned
        // number, so the one test axis < 3 rejects everything on both sides. The result indexes v
        // directly, which is why store must keep the components in this order.
        const unsigned axis = static_cast<unsigned char>(key[0]) - static_cast<unsigned>('x');
        const void* block = lua_touserdata(L, 1);
        if (axis < 3 && block) {
            lua_pushnumber(L, static_cast<const FloatsPayload*>(block)->v[axis]);
            return 1;
        }
    }
    return guarded<vectorMember>(L);
}

// Both operands must be vectors. Lua also calls this when only one of them is, and checkVector
// then raises the error for the other.
int vectorAdd(lua_State* L) {
    ValueTypes::push(L, checkVector(L, 1) + checkVector(L, 2));
    return 1;
}

int vectorSub(lua_State* L) {
    ValueTypes::push(L, checkVector(L, 1) - checkVector(L, 2));
    return 1;
}

// Accepts vector * vector, vector * number and number * vector, since Lua calls the metamethod
// when either operand has it. Two vectors multiply component by component: (1, 2, 3) * (2, 2, 2)
// is (2, 4, 6), not a dot product.
int vectorMul(lua_State* L) {
    V3D::Vector3 a;
    if (ValueTypes::get(L, 1, a)) {
        V3D::Vector3 b;
        if (ValueTypes::get(L, 2, b))
            ValueTypes::push(L, V3D::Vector3(a.x * b.x, a.y * b.y, a.z * b.z));
        else
            ValueTypes::push(L, a * static_cast<float>(luaL_checknumber(L, 2)));
        return 1;
    }
    // The first operand is no vector, so it has to be the number; anything else raises an argument
    // error here.
    const float s = static_cast<float>(luaL_checknumber(L, 1));
    ValueTypes::push(L, checkVector(L, 2) * s);
    return 1;
}

// Takes the same three operand forms as vectorMul, but the order matters: a number divided by a
// vector divides it by each component, so 6 / (1, 2, 3) is (6, 3, 2).
int vectorDiv(lua_State* L) {
    V3D::Vector3 a;
    if (ValueTypes::get(L, 1, a)) {
        V3D::Vector3 b;
        if (ValueTypes::get(L, 2, b))
            ValueTypes::push(L, V3D::Vector3(a.x / b.x, a.y / b.y, a.z / b.z));
        else
            ValueTypes::push(L, a / static_cast<float>(luaL_checknumber(L, 2)));
        return 1;
    }
    const float n = static_cast<float>(luaL_checknumber(L, 1));
    const V3D::Vector3 b = checkVector(L, 2);
    ValueTypes::push(L, V3D::Vector3(n / b.x, n / b.y, n / b.z));
    return 1;
}

int vectorUnm(lua_State* L) {
    ValueTypes::push(L, -checkVector(L, 1));
    return 1;
}

// Missing or non-numeric arguments count as 0, so Vector3.new(5) is (5, 0, 0).
int vectorNew(lua_State* L) {
    ValueTypes::push(L, V3D::Vector3(number(L, 1), number(L, 2), number(L, 3)));
    return 1;
}

// Color3.

int colorIndex(lua_State* L) {
    // Raises an argument error for anything but a Color3, so c is certain to be filled by the get
    // below.
    luaL_checkudata(L, 1, COLOR3_META);
    V3D::Color3 c;
    ValueTypes::get(L, 1, c);
    const std::string key = memberKey(L);
    if (key == "r")
        lua_pushnumber(L, c.r);
    else if (key == "g")
        lua_pushnumber(L, c.g);
    else if (key == "b")
        lua_pushnumber(L, c.b);
    else
        notMember(key);
    return 1;
}

// Follows the argument rule of number(); the components are not limited to 0..1 here.
int colorNew(lua_State* L) {
    ValueTypes::push(L, V3D::Color3(number(L, 1), number(L, 2), number(L, 3)));
    return 1;
}

// BrickColor.

int brickIndex(lua_State* L) {
    luaL_checkudata(L, 1, BRICKCOLOR_META);
    BrickColor c;
    ValueTypes::get(L, 1, c);
    // Names are matched exactly. Only the number and the name have two spellings; the colour parts
    // are worked out from the brick colour at each read.
    const std::string key = memberKey(L);
    if (key == "number" || key == "Number")
        lua_pushinteger(L, c.number());
    else if (key == "Color")
        ValueTypes::push(L, c.color3());
    else if (key == "r")
        lua_pushnumber(L, c.color3().r);
    else if (key == "g")
        lua_pushnumber(L, c.color3().g);
    else if (key == "b")
        lua_pushnumber(L, c.color3().b);
    else if (key == "name" || key == "Name")
        lua_pushstring(L, c.name().c_str());
    else
        notMember(key);
    return 1;
}

int brickNew(lua_State* L) {
    // Every count from 2 up takes the same branch, and arguments after the third are ignored.
    const int n = std::min(lua_gettop(L), 4);
    if (n == 0) {
        ValueTypes::push(L, BrickColor(194));
    } else if (n == 1) {
        V3D::Color3 color;
        // Tested before the string case because lua_isnumber also accepts numeric text:
        // BrickColor.new("21") takes number 21, and only other text reaches parse.
        if (lua_isnumber(L, 1))
            ValueTypes::push(L, BrickColor(static_cast<int>(lua_tointeger(L, 1))));
        else if (lua_type(L, 1) == LUA_TSTRING)
            ValueTypes::push(L, BrickColor::parse(lua_tostring(L, 1)));
        else {
            // What is left must be a Color3; anything else raises an argument error.
            luaL_checkudata(L, 1, COLOR3_META);
            ValueTypes::get(L, 1, color);
            ValueTypes::push(L, BrickColor::closest(color));
        }
    } else {
        // Takes the brick colour closest to the given components. With two arguments the third
        // slot is empty and reads as 0.
        ValueTypes::push(L, BrickColor::closest(V3D::Color3(number(L, 1), number(L, 2), number(L, 3))));
    }
    return 1;
}

int brickRandom(lua_State* L) {
    ValueTypes::push(L, BrickColor::random());
    return 1;
}

// The number is a template argument, so each named colour is a plain C function of its own that
// needs no upvalue and reads no arguments.
template <int Number>
int brickNamed(lua_State* L) {
    ValueTypes::push(L, BrickColor(Number));
    return 1;
}

// CFrame.

// The members that take further frames or vectors after the frame: one
// result per argument, or the given default without any.
template <class A, class R>
int eachArgument(lua_State* L, R (*apply)(const V3D::CoordinateFrame&, const A&), const R& none) {
    // The count below is taken before any result is pushed. Results pile up above the arguments,
    // so indices 2 to n stay valid throughout the loop.
    const V3D::CoordinateFrame f = checkFrame(L, 1);
    const int n = lua_gettop(L);
    if (n < 2) {
        ValueTypes::push(L, none);
        return 1;
    }
    // Room for the n - 1 results and for the metatable that newPayload briefly pushes above the
    // last of them.
    luaL_checkstack(L, n, "too many arguments");
    for (int i = 2; i <= n; ++i) {
        A a;
        // The get has already failed when luaL_checkudata runs, so that call is only there to
        // raise the argument error with the expected type's name.
        if (!ValueTypes::get(L, i, a))
            luaL_checkudata(L, i, std::is_same<A, V3D::Vector3>::value ? VECTOR3_META : CFRAME_META);
        ValueTypes::push(L, apply(f, a));
    }
    // With the frame at index 1 and three more arguments, n is 4 and three results are returned,
    // in the order of the arguments.
    return n - 1;
}

int frameInverse(lua_State* L) {
    ValueTypes::push(L, checkFrame(L, 1).inverse());
    return 1;
}
// In this and the next five functions the default is what an identity frame or a zero vector would
// have given: the frame itself here, then its inverse, its translation, the origin seen from the
// frame, and zero for directions, which a translation does not affect.
int frameToWorld(lua_State* L) {
    // The template arguments are spelled out because a lambda turns into the function pointer
    // parameter only when that type is already known; for the same reason it must capture nothing.
    return eachArgument<V3D::CoordinateFrame, V3D::CoordinateFrame>(
        L, [](const V3D::CoordinateFrame& f, const V3D::CoordinateFrame& a) { return f * a; }, checkFrame(L, 1));
}
int frameToObject(lua_State* L) {
    return eachArgument<V3D::CoordinateFrame, V3D::CoordinateFrame>(
        L, [](const V3D::CoordinateFrame& f, const V3D::CoordinateFrame& a) { return f.toObjectSpace(a); },
        checkFrame(L, 1).inverse());
}
int framePointToWorld(lua_State* L) {
    return eachArgument<V3D::Vector3, V3D::Vector3>(
        L, [](const V3D::CoordinateFrame& f, const V3D::Vector3& a) { return f.pointToWorldSpace(a); },
        checkFrame(L, 1).translation);
}
int framePointToObject(lua_State* L) {
    return eachArgument<V3D::Vector3, V3D::Vector3>(
        L, [](const V3D::CoordinateFrame& f, const V3D::Vector3& a) { return f.pointToObjectSpace(a); },
        checkFrame(L, 1).pointToObjectSpace(V3D::Vector3()));
}
int frameVectorToWorld(lua_State* L) {
    return eachArgument<V3D::Vector3, V3D::Vector3>(
        L, [](const V3D::CoordinateFrame& f, const V3D::Vector3& a) { return f.vectorToWorldSpace(a); },
        V3D::Vector3());
}
int frameVectorToObject(lua_State* L) {
    return eachArgument<V3D::Vector3, V3D::Vector3>(
        L, [](const V3D::CoordinateFrame& f, const V3D::Vector3& a) { return f.vectorToObjectSpace(a); },
        V3D::Vector3());
}
// Returns three separate numbers, not a vector, in the order that fromEulerAnglesXYZ takes them.
int frameEuler(lua_State* L) {
    float x = 0, y = 0, z = 0;
    checkFrame(L, 1).rotation.toEulerAngles(x, y, z);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushnumber(L, z);
    return 3;
}
// Position first, then the rotation row by row. This is the order in which frameNew reads twelve
// arguments, so CFrame.new(f:components()) rebuilds the frame; change the two together.
int frameComponents(lua_State* L) {
    const V3D::CoordinateFrame f = checkFrame(L, 1);
    luaL_checkstack(L, 12, "too many results");
    lua_pushnumber(L, f.translation.x);
    lua_pushnumber(L, f.translation.y);
    lua_pushnumber(L, f.translation.z);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            lua_pushnumber(L, f.rotation[r][c]);
    return 12;
}

int frameIndex(lua_State* L) {
    const V3D::CoordinateFrame f = checkFrame(L, 1);
    const std::string key = memberKey(L);
    // The methods are looked up here and not in the metatable, as __index is a function and Lua
    // therefore does not search the metatable for members.
    static const struct {
        const char* key;
        lua_CFunction function;
    } functions[] = {{"inverse", guarded<frameInverse>},
                     {"toWorldSpace", guarded<frameToWorld>},
                     {"toObjectSpace", guarded<frameToObject>},
                     {"pointToWorldSpace", guarded<framePointToWorld>},
                     {"pointToObjectSpace", guarded<framePointToObject>},
                     {"vectorToWorldSpace", guarded<frameVectorToWorld>},
                     {"vectorToObjectSpace", guarded<frameVectorToObject>},
                     {"toEulerAnglesXYZ", guarded<frameEuler>},
                     {"components", guarded<frameComponents>}};
    // The plain members come first, so the method table is searched only for the remaining keys.
    if (key == "p")
        ValueTypes::push(L, f.translation);
    else if (key == "x")
        lua_pushnumber(L, f.translation.x);
    else if (key == "y")
        lua_pushnumber(L, f.translation.y);
    else if (key == "z")
        lua_pushnumber(L, f.translation.z);
    else if (key == "lookVector")
        ValueTypes::push(L, f.lookVector());
    else {
        for (const auto& entry : functions)
            if (key == entry.key) {
                // The closure carries the member's name as upvalue 1. Each read makes a new
                // closure, so f.inverse == f.inverse is false in a script.
                lua_pushlstring(L, key.data(), key.size());
                lua_pushcclosure(L, entry.function, 1);
                return 1;
            }
        // Throws, so the return below is reached only after one of the branches above has pushed a
        // value.
        notMember(key);
    }
    return 1;
}

// Moves the frame by a vector in world axes and keeps its rotation. The frame must be the left
// operand: for vector + frame Lua calls the vector's __add, which refuses the frame.
int frameAdd(lua_State* L) {
    V3D::CoordinateFrame f = checkFrame(L, 1);
    f.translation = f.translation + checkVector(L, 2);
    ValueTypes::push(L, f);
    return 1;
}

int frameSub(lua_State* L) {
    V3D::CoordinateFrame f = checkFrame(L, 1);
    f.translation = f.translation - checkVector(L, 2);
    ValueTypes::push(L, f);
    return 1;
}

// frame * frame composes the two; frame * vector takes the vector as a point, so the translation
// applies as well as the rotation. Any other right operand raises checkVector's error.
int frameMul(lua_State* L) {
    const V3D::CoordinateFrame f = checkFrame(L, 1);
    V3D::CoordinateFrame g;
    if (ValueTypes::get(L, 2, g))
        ValueTypes::push(L, f * g);
    else
        ValueTypes::push(L, f.pointToWorldSpace(checkVector(L, 2)));
    return 1;
}

int frameNew(lua_State* L) {
    // The form is chosen by the count alone, and an explicit nil counts: CFrame.new(v, nil) is the
    // two-argument form and fails on its second vector.
    const int n = lua_gettop(L);
    V3D::CoordinateFrame f;
    switch (n) {
    case 0: break;
    case 1: f.translation = checkVector(L, 1); break;
    case 2:
        // The translation is set before the frame is turned towards the second vector.
        f.translation = checkVector(L, 1);
        f.lookAtUpY(checkVector(L, 2));
        break;
    case 3: f.translation = V3D::Vector3(number(L, 1), number(L, 2), number(L, 3)); break;
    case 7:
        f.translation = V3D::Vector3(number(L, 1), number(L, 2), number(L, 3));
        // The four quaternion parts are passed on in argument order, after the position in 1 to 3.
        f.rotation = V3D::Quat(number(L, 4), number(L, 5), number(L, 6), number(L, 7)).toRotationMatrix();
        break;
    case 12:
        f.translation = V3D::Vector3(number(L, 1), number(L, 2), number(L, 3));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                f.rotation[r][c] = number(L, 4 + r * 3 + c);
        break;
    default: throw std::runtime_error("Invalid number of arguments: " + std::to_string(n));
    }
    ValueTypes::push(L, f);
    return 1;
}

// The angles are required, unlike the numbers of CFrame.new: luaL_checknumber raises an error for
// a missing one, and it accepts numeric text. The frame sits at the origin.
int frameFromEuler(lua_State* L) {
    const float x = static_cast<float>(luaL_checknumber(L, 1));
    const float y = static_cast<float>(luaL_checknumber(L, 2));
    const float z = static_cast<float>(luaL_checknumber(L, 3));
    ValueTypes::push(L, V3D::CoordinateFrame(V3D::Matrix3::fromEulerAngles(x, y, z), V3D::Vector3()));
    return 1;
}

// The axis is handed on as the script gave it, and the frame sits at the origin.
int frameFromAxisAngle(lua_State* L) {
    const V3D::Vector3 axis = checkVector(L, 1);
    const float angle = static_cast<float>(luaL_checknumber(L, 2));
    ValueTypes::push(L, V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(axis, angle), V3D::Vector3()));
    return 1;
}

// luaL_register leaves the library table on the stack; popping it keeps the height unchanged for
// the caller.
void registerTable(lua_State* L, const char* name, const luaL_Reg* entries) {
    luaL_register(L, name, entries);
    lua_pop(L, 1);
}

// The entries are listed unguarded, here and in the three lists below, because registerMetatable
// adds the guard. Functions that throw must not be set on a metatable by other means without it.
const luaL_Reg frameMethods[] = {{"__index", frameIndex},
                                 {"__newindex", cannotAssign},
                                 {"__eq", equal<V3D::CoordinateFrame>},
                                 {"__tostring", toString<V3D::CoordinateFrame>},
                                 {"__add", frameAdd},
                                 {"__sub", frameSub},
                                 {"__mul", frameMul},
                                 {"inverse", frameInverse},
                                 {nullptr, nullptr}};
// Has no __index on purpose: registerMetatables sets vectorIndex afterwards.
const luaL_Reg vectorMethods[] = {
    {"__newindex", cannotAssign}, {"__eq", equal<V3D::Vector3>}, {"__tostring", toString<V3D::Vector3>},
    {"__add", vectorAdd},         {"__sub", vectorSub},          {"__mul", vectorMul},
    {"__div", vectorDiv},         {"__unm", vectorUnm},          {nullptr, nullptr}};
const luaL_Reg colorMethods[] = {{"__index", colorIndex},
                                 {"__newindex", cannotAssign},
                                 {"__eq", equal<V3D::Color3>},
                                 {"__tostring", toString<V3D::Color3>},
                                 {nullptr, nullptr}};
const luaL_Reg brickMethods[] = {{"__index", brickIndex},
                                 {"__newindex", cannotAssign},
                                 {"__eq", equal<BrickColor>},
                                 {"__tostring", toString<BrickColor>},
                                 {nullptr, nullptr}};

}  // namespace

void ValueTypes::registerMetatables(lua_State* L) {
    registerMetatable(L, CFRAME_META, frameMethods);
    registerMetatable(L, VECTOR3_META, vectorMethods);
    // The Vector3's __index guards its own slow path (see vectorIndex), so it
    // is set without the registration's guard.
    luaL_getmetatable(L, VECTOR3_META);
    // The metatable must already exist at this point, which is why this follows its registration.
    lua_pushcfunction(L, vectorIndex);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    registerMetatable(L, COLOR3_META, colorMethods);
    registerMetatable(L, BRICKCOLOR_META, brickMethods);
}

// Creates the global tables that scripts call. These functions do not pass through
// registerMetatable, so each is wrapped in guarded here.
void ValueTypes::registerConstructors(lua_State* L) {
    static const luaL_Reg vector[] = {{"new", guarded<vectorNew>}, {nullptr, nullptr}};
    static const luaL_Reg color[] = {{"new", guarded<colorNew>}, {nullptr, nullptr}};
    // New and Random are second names for the same functions. Gray uses the number that brickNew
    // takes without arguments, so BrickColor.Gray() equals BrickColor.new().
    static const luaL_Reg brick[] = {{"new", guarded<brickNew>},
                                     {"random", guarded<brickRandom>},
                                     {"New", guarded<brickNew>},
                                     {"Random", guarded<brickRandom>},
                                     {"White", guarded<brickNamed<1>>},
                                     {"Gray", guarded<brickNamed<194>>},
                                     {"DarkGray", guarded<brickNamed<199>>},
                                     {"Black", guarded<brickNamed<26>>},
                                     {"Red", guarded<brickNamed<21>>},
                                     {"Yellow", guarded<brickNamed<24>>},
                                     {"Green", guarded<brickNamed<28>>},
                                     {"Blue", guarded<brickNamed<23>>},
                                     {nullptr, nullptr}};
    static const luaL_Reg frame[] = {{"new", guarded<frameNew>},
                                     {"fromEulerAnglesXYZ", guarded<frameFromEuler>},
                                     {"fromAxisAngle", guarded<frameFromAxisAngle>},
                                     {nullptr, nullptr}};
    registerTable(L, "Vector3", vector);
    registerTable(L, "Color3", color);
    registerTable(L, "BrickColor", brick);
    registerTable(L, "CFrame", frame);
}

namespace {

// The payload of each value type: its metatable's name, how a value is
// stored and read back.
void store(CFramePayload* p, const V3D::CoordinateFrame& value) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p->rotation[r][c] = value.rotation[r][c];
    p->position[0] = value.translation.x;
    p->position[1] = value.translation.y;
    p->position[2] = value.translation.z;
}
// This order is also read directly by vectorIndex, without going through load.
void store(FloatsPayload* p, const V3D::Vector3& value) {
    p->v[0] = value.x;
    p->v[1] = value.y;
    p->v[2] = value.z;
}
void store(FloatsPayload* p, const V3D::Color3& value) {
    p->v[0] = value.r;
    p->v[1] = value.g;
    p->v[2] = value.b;
}
// Only the number is kept; load builds the brick colour again from it.
void store(std::int32_t* p, const BrickColor& value) { *p = value.number(); }

// Each load is the inverse of the store for the same pair of payload and value types; a change to
// one needs the same change to the other.
void load(const CFramePayload* p, V3D::CoordinateFrame& value) { value = toFrame(*p); }
void load(const FloatsPayload* p, V3D::Vector3& value) { value = V3D::Vector3(p->v[0], p->v[1], p->v[2]); }
void load(const FloatsPayload* p, V3D::Color3& value) { value = V3D::Color3(p->v[0], p->v[1], p->v[2]); }
void load(const std::int32_t* p, BrickColor& value) { value = BrickColor(*p); }

// Declared without a body, so using a type that has no specialization fails to compile. pushTyped
// and getTyped both take the layout and the metatable name from here, which keeps what is written
// and what is read in step.
template <class T>
struct PayloadOf;
template <>
struct PayloadOf<V3D::CoordinateFrame> {
    typedef CFramePayload type;
    static const char* meta() { return CFRAME_META; }
};
template <>
struct PayloadOf<V3D::Vector3> {
    typedef FloatsPayload type;
    static const char* meta() { return VECTOR3_META; }
};
template <>
struct PayloadOf<V3D::Color3> {
    typedef FloatsPayload type;
    static const char* meta() { return COLOR3_META; }
};
template <>
struct PayloadOf<BrickColor> {
    typedef std::int32_t type;
    static const char* meta() { return BRICKCOLOR_META; }
};

template <class T>
void pushTyped(lua_State* L, const T& value) {
    store(newPayload<typename PayloadOf<T>::type>(L, PayloadOf<T>::meta()), value);
}

// Takes the metatable from a stack slot, which spares the lookup by name when the caller already
// has it there. That slot has to hold the metatable registered for T, as nothing here checks it.
template <class T>
void pushTyped(lua_State* L, const T& value, int metatable) {
    // Made absolute before the userdata is pushed. With five values on the stack, -1 becomes 5;
    // left relative, it would name the new userdata itself.
    if (metatable < 0 && metatable > LUA_REGISTRYINDEX)
        metatable = lua_gettop(L) + metatable + 1;
    typedef typename PayloadOf<T>::type P;
    P* p = static_cast<P*>(lua_newuserdata(L, sizeof(P)));
    lua_pushvalue(L, metatable);
    lua_setmetatable(L, -2);
    store(p, value);
}

// On a mismatch the value is left as the caller initialized it, which lets callers try one type
// after another.
template <class T>
bool getTyped(lua_State* L, int index, T& value) {
    auto* p = static_cast<const typename PayloadOf<T>::type*>(testUdata(L, index, PayloadOf<T>::meta()));
    if (p)
        load(p, value);
    return p;
}

// The same test as testUdata, against the metatable's address.
template <class T>
bool getTyped(lua_State* L, int index, T& value, const void* metatable) {
    // lua_getmetatable pushes nothing when it answers false, so this early return leaves the stack
    // level.
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return false;
    const bool same = lua_topointer(L, -1) == metatable;
    // Popped before the payload is read, so that a negative index refers to the caller's slot
    // again.
    lua_pop(L, 1);
    if (same)
        load(static_cast<const typename PayloadOf<T>::type*>(lua_touserdata(L, index)), value);
    return same;
}

}  // namespace

void ValueTypes::push(lua_State* L, const V3D::CoordinateFrame& value) { pushTyped(L, value); }
void ValueTypes::push(lua_State* L, const V3D::Vector3& value) { pushTyped(L, value); }
void ValueTypes::push(lua_State* L, const V3D::Color3& value) { pushTyped(L, value); }
void ValueTypes::push(lua_State* L, const BrickColor& value) { pushTyped(L, value); }

// These overloads expect the stack index of the type's metatable, not its name, and otherwise push
// the same userdata as the ones above.
void ValueTypes::push(lua_State* L, const V3D::CoordinateFrame& value, int metatable) {
    pushTyped(L, value, metatable);
}
void ValueTypes::push(lua_State* L, const V3D::Vector3& value, int metatable) { pushTyped(L, value, metatable); }
void ValueTypes::push(lua_State* L, const V3D::Color3& value, int metatable) { pushTyped(L, value, metatable); }
void ValueTypes::push(lua_State* L, const BrickColor& value, int metatable) { pushTyped(L, value, metatable); }

bool ValueTypes::get(lua_State* L, int index, V3D::CoordinateFrame& value) { return getTyped(L, index, value); }
bool ValueTypes::get(lua_State* L, int index, V3D::Vector3& value) { return getTyped(L, index, value); }
bool ValueTypes::get(lua_State* L, int index, V3D::Color3& value) { return getTyped(L, index, value); }
bool ValueTypes::get(lua_State* L, int index, BrickColor& value) { return getTyped(L, index, value); }

// These overloads expect the metatable's address as lua_topointer gives it. The address must
// belong to the state that L is a thread of, as each state registers metatables of its own.
bool ValueTypes::get(lua_State* L, int index, V3D::CoordinateFrame& value, const void* metatable) {
    return getTyped(L, index, value, metatable);
}
bool ValueTypes::get(lua_State* L, int index, V3D::Vector3& value, const void* metatable) {
    return getTyped(L, index, value, metatable);
}
bool ValueTypes::get(lua_State* L, int index, V3D::Color3& value, const void* metatable) {
    return getTyped(L, index, value, metatable);
}
bool ValueTypes::get(lua_State* L, int index, BrickColor& value, const void* metatable) {
    return getTyped(L, index, value, metatable);
}

}  // namespace Lua
}  // namespace VNT
