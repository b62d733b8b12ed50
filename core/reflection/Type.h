// Value types of reflected values: one static object per type, with its
// reflected name, the run-time identity of its native payload and the tag
// under which a property of the type is written to instance files.
#pragma once

#include "core/reflection/Descriptor.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace V3D {
class Color3;
class CoordinateFrame;
class Vector2int16;
class Vector3;
}  // namespace V3D

namespace VNT {

class BrickColor;
class ContentId;
class Instance;
class MeshId;
class TextureId;
namespace Soundscape {
class SoundId;
}
typedef std::vector<std::shared_ptr<Instance>> Instances;

namespace Reflection {

class DescribedBase;
class PropertyDescriptor;
class Value;

// The payload of "Table".
typedef std::vector<Value> ValueArray;

// Several values: argument lists and multiple results.
class Tuple {
public:
    std::vector<Value> values;
};

class Type : public Descriptor {
public:
    // The tag is the name.
    Type(const char* name, const std::type_info* identity);
    Type(const char* name, const std::type_info* identity, const char* tag);

    // The type of payload T, built on first use. Defined for the payload
    // types listed below.
    template <class T>
    static const Type& singleton();

    // "Content": the type of content addresses and of the mesh, texture and
    // sound addresses, whose values all carry a ContentId.
    static const Type& content();

    bool holds(const std::type_info& payload) const { return typeIdentity && *typeIdentity == payload; }

    const std::type_info* const typeIdentity;
    const Name& tag;
};

// The type of every reference property: "Object", written as "Ref".
class RefType : public Type {
public:
    static const RefType& singleton();

private:
    RefType();
};

#define VNT_REFLECTED_TYPE(T) \
    template <>               \
    const Type& Type::singleton<T>();

VNT_REFLECTED_TYPE(void)
VNT_REFLECTED_TYPE(std::shared_ptr<DescribedBase>)
VNT_REFLECTED_TYPE(std::shared_ptr<Instance>)
VNT_REFLECTED_TYPE(std::shared_ptr<const Instances>)
VNT_REFLECTED_TYPE(int)
VNT_REFLECTED_TYPE(bool)
VNT_REFLECTED_TYPE(float)
VNT_REFLECTED_TYPE(double)
VNT_REFLECTED_TYPE(std::string)
VNT_REFLECTED_TYPE(V3D::Vector3)
VNT_REFLECTED_TYPE(V3D::Vector2int16)
VNT_REFLECTED_TYPE(V3D::Color3)
VNT_REFLECTED_TYPE(V3D::CoordinateFrame)
VNT_REFLECTED_TYPE(BrickColor)
VNT_REFLECTED_TYPE(ContentId)
VNT_REFLECTED_TYPE(MeshId)
VNT_REFLECTED_TYPE(TextureId)
VNT_REFLECTED_TYPE(Soundscape::SoundId)
VNT_REFLECTED_TYPE(ValueArray)
VNT_REFLECTED_TYPE(Tuple)
VNT_REFLECTED_TYPE(const PropertyDescriptor*)

#undef VNT_REFLECTED_TYPE

}  // namespace Reflection
}  // namespace VNT
