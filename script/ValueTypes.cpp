#include "script/ValueTypes.h"

#include "core/reflection/StringConverter.h"
#include "script/LuaApi.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace VNT {
namespace Lua {

namespace {

struct CFramePayload {
    float rotation[3][3];
    float position[3];
};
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

template <class P>
P* newPayload(lua_State* L, const char* meta) {
    P* p = static_cast<P*>(lua_newuserdata(L, sizeof(P)));
    luaL_getmetatable(L, meta);
    lua_setmetatable(L, -2);
    return p;
}

int cannotAssign(lua_State* L) {
    std::string key = lua_isstring(L, 2) ? lua_tostring(L, 2) : luaL_typename(L, 2);
    throw std::runtime_error(key + " cannot be assigned to");
}

template <class T>
int equal(lua_State* L) {
    T a, b;
    lua_pushboolean(L, ValueTypes::get(L, 1, a) && ValueTypes::get(L, 2, b) && a == b);
    return 1;
}

template <class T>
int toString(lua_State* L) {
    T value;
    ValueTypes::get(L, 1, value);
    const std::string text = StringConverter<T>::convertToString(value);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

template <>
int toString<BrickColor>(lua_State* L) {
    BrickColor value(194);
    ValueTypes::get(L, 1, value);
    lua_pushstring(L, value.name().c_str());
    return 1;
}

template <>
int equal<BrickColor>(lua_State* L) {
    BrickColor a(194), b(194);
    lua_pushboolean(L, ValueTypes::get(L, 1, a) && ValueTypes::get(L, 2, b) && a == b);
    return 1;
}

template <class T>
void newMetatable(lua_State* L, const char* name) {
    luaL_newmetatable(L, name);
    lua_pushcfunction(L, guarded<cannotAssign>);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, guarded<equal<T>>);
    lua_setfield(L, -2, "__eq");
    lua_pushcfunction(L, guarded<toString<T>>);
    lua_setfield(L, -2, "__tostring");
    lua_pop(L, 1);
}

}  // namespace

void ValueTypes::registerMetatables(lua_State* L) {
    newMetatable<V3D::CoordinateFrame>(L, CFRAME_META);
    newMetatable<V3D::Vector3>(L, VECTOR3_META);
    newMetatable<V3D::Color3>(L, COLOR3_META);
    newMetatable<BrickColor>(L, BRICKCOLOR_META);
}

void ValueTypes::push(lua_State* L, const V3D::CoordinateFrame& value) {
    CFramePayload* p = newPayload<CFramePayload>(L, CFRAME_META);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p->rotation[r][c] = value.rotation[r][c];
    p->position[0] = value.translation.x;
    p->position[1] = value.translation.y;
    p->position[2] = value.translation.z;
}

void ValueTypes::push(lua_State* L, const V3D::Vector3& value) {
    FloatsPayload* p = newPayload<FloatsPayload>(L, VECTOR3_META);
    p->v[0] = value.x;
    p->v[1] = value.y;
    p->v[2] = value.z;
}

void ValueTypes::push(lua_State* L, const V3D::Color3& value) {
    FloatsPayload* p = newPayload<FloatsPayload>(L, COLOR3_META);
    p->v[0] = value.r;
    p->v[1] = value.g;
    p->v[2] = value.b;
}

void ValueTypes::push(lua_State* L, const BrickColor& value) {
    *newPayload<std::int32_t>(L, BRICKCOLOR_META) = value.number();
}

bool ValueTypes::get(lua_State* L, int index, V3D::CoordinateFrame& value) {
    auto* p = static_cast<const CFramePayload*>(testUdata(L, index, CFRAME_META));
    if (p)
        value = toFrame(*p);
    return p;
}

bool ValueTypes::get(lua_State* L, int index, V3D::Vector3& value) {
    auto* p = static_cast<const FloatsPayload*>(testUdata(L, index, VECTOR3_META));
    if (p)
        value = V3D::Vector3(p->v[0], p->v[1], p->v[2]);
    return p;
}

bool ValueTypes::get(lua_State* L, int index, V3D::Color3& value) {
    auto* p = static_cast<const FloatsPayload*>(testUdata(L, index, COLOR3_META));
    if (p)
        value = V3D::Color3(p->v[0], p->v[1], p->v[2]);
    return p;
}

bool ValueTypes::get(lua_State* L, int index, BrickColor& value) {
    auto* p = static_cast<const std::int32_t*>(testUdata(L, index, BRICKCOLOR_META));
    if (p)
        value = BrickColor(*p);
    return p;
}

}  // namespace Lua
}  // namespace VNT
