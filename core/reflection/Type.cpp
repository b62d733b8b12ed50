/*
 * Builds the static objects that stand for the reflected payload types. They are function-local
 * statics, made on first call, so another static initialiser can ask for a type whatever the link
 * order. Value compares types by address, which works because a given singleton function returns
 * the same object on each call.
 */
#include "core/reflection/Type.h"

#include "core/BrickColor.h"
#include "core/content/ContentId.h"
#include "core/Instance.h"
#include "core/reflection/Value.h"

#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector2int16.h"
#include "V3D/Vector3.h"

#include <string>

namespace VNT {
namespace Reflection {

// The base is initialised before the members, so its name can already be bound to the tag
// reference.
Type::Type(const char* name, const std::type_info* identity)
    : Descriptor(Name::declare(name)), typeIdentity(identity), tag(Descriptor::name) {}

Type::Type(const char* name, const std::type_info* identity, const char* tag)
    : Descriptor(Name::declare(name)), typeIdentity(identity), tag(Name::declare(tag)) {}

// Shares name and identity with the plain "Object" type defined below, yet is a separate object
// with its own tag, so comparing the two by address fails.
RefType::RefType() : Type("Object", &typeid(std::shared_ptr<DescribedBase>), "Ref") {}

const RefType& RefType::singleton() {
    static const RefType type;
    return type;
}

// All four address types answer this one object. Its identity is ContentId, so
// holds(typeid(MeshId)) is false.
const Type& Type::content() {
    static const Type type("Content", &typeid(ContentId));
    return type;
}

template <>
const Type& Type::singleton<ContentId>() {
    return content();
}
template <>
const Type& Type::singleton<MeshId>() {
    return content();
}
template <>
const Type& Type::singleton<TextureId>() {
    return content();
}
template <>
const Type& Type::singleton<Soundscape::SoundId>() {
    return content();
}

// The arguments after T pick the constructor: two make the tag equal the name, a third sets it.
#define VNT_DEFINE_TYPE(T, ...)              \
    template <>                              \
    const Type& Type::singleton<T>() {       \
        static const Type type(__VA_ARGS__); \
        return type;                         \
    }

// An empty std::any reports typeid(void), so holds is true for its payload type.
VNT_DEFINE_TYPE(void, "void", &typeid(void))
VNT_DEFINE_TYPE(std::shared_ptr<DescribedBase>, "Object", &typeid(std::shared_ptr<DescribedBase>))
VNT_DEFINE_TYPE(std::shared_ptr<Instance>, "Instance", &typeid(std::shared_ptr<Instance>))
VNT_DEFINE_TYPE(std::shared_ptr<const Instances>, "Objects", &typeid(std::shared_ptr<const Instances>))
VNT_DEFINE_TYPE(int, "int", &typeid(int))
VNT_DEFINE_TYPE(bool, "bool", &typeid(bool))
VNT_DEFINE_TYPE(float, "float", &typeid(float))
VNT_DEFINE_TYPE(double, "double", &typeid(double))
VNT_DEFINE_TYPE(std::string, "string", &typeid(std::string))
VNT_DEFINE_TYPE(V3D::Vector3, "Vector3", &typeid(V3D::Vector3))
VNT_DEFINE_TYPE(V3D::Vector2int16, "Vector2int16", &typeid(V3D::Vector2int16))
VNT_DEFINE_TYPE(V3D::Color3, "Color3", &typeid(V3D::Color3))
VNT_DEFINE_TYPE(V3D::CoordinateFrame, "CoordinateFrame", &typeid(V3D::CoordinateFrame))
// Files keep a brick colour as its colour number.
VNT_DEFINE_TYPE(BrickColor, "BrickColor", &typeid(BrickColor), "int")
VNT_DEFINE_TYPE(ValueArray, "Table", &typeid(ValueArray))
VNT_DEFINE_TYPE(Tuple, "Tuple", &typeid(Tuple))
VNT_DEFINE_TYPE(const PropertyDescriptor*, "Property", &typeid(const PropertyDescriptor*))

#undef VNT_DEFINE_TYPE

}  // namespace Reflection
}  // namespace VNT
