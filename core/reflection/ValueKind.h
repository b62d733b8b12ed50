// The kind of value a reflected property holds, fixed when the property is
// declared. Every generic consumer of properties (the script bridge, the
// replication codec, the property grid) reads and writes a value with one
// switch over the kind instead of finding the value type again; a switch
// between VNT_KIND_SWITCH_BEGIN and VNT_KIND_SWITCH_END must name every
// kind, so a new kind cannot be forgotten by a consumer.
#pragma once

#include <cstdint>
#include <string>

namespace V3D {
class Color3;
class CoordinateFrame;
class Vector2int16;
class Vector3;
}  // namespace V3D

namespace VNT {

class BrickColor;
class ContentId;
class MeshId;
class TextureId;
namespace Soundscape {
class SoundId;
}

namespace Reflection {

enum class ValueKind : std::uint8_t {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vector3,
    Vector2int16,
    Color3,
    CoordinateFrame,
    BrickColor,
    // The four flavours of content address share the reflected type
    // "Content"; scripts may assign only sound and texture addresses.
    Content,
    MeshContent,
    TextureContent,
    SoundContent,
    Enum,
    // A reference to an instance.
    Reference,
    // A value type of the property's own, which the generic consumers do
    // not read or write.
    Other
};

// Whether the kind is one of the content address flavours.
constexpr bool isContent(ValueKind kind) {
    return kind == ValueKind::Content || kind == ValueKind::MeshContent || kind == ValueKind::TextureContent ||
           kind == ValueKind::SoundContent;
}

// The kind of the typed properties of value type T; defined only for the
// value types that typed properties exist for.
template <class T>
struct KindOf;

#define VNT_VALUE_KIND(T, K)                             \
    template <>                                          \
    struct KindOf<T> {                                   \
        static constexpr ValueKind value = ValueKind::K; \
    };

VNT_VALUE_KIND(bool, Bool)
VNT_VALUE_KIND(int, Int)
VNT_VALUE_KIND(float, Float)
VNT_VALUE_KIND(double, Double)
VNT_VALUE_KIND(std::string, String)
VNT_VALUE_KIND(V3D::Vector3, Vector3)
VNT_VALUE_KIND(V3D::Vector2int16, Vector2int16)
VNT_VALUE_KIND(V3D::Color3, Color3)
VNT_VALUE_KIND(V3D::CoordinateFrame, CoordinateFrame)
VNT_VALUE_KIND(BrickColor, BrickColor)
VNT_VALUE_KIND(ContentId, Content)
VNT_VALUE_KIND(MeshId, MeshContent)
VNT_VALUE_KIND(TextureId, TextureContent)
VNT_VALUE_KIND(Soundscape::SoundId, SoundContent)

#undef VNT_VALUE_KIND

}  // namespace Reflection
}  // namespace VNT

// Around a switch over ValueKind (without a default label): a kind the
// switch does not name is a compile error, with gcc and clang alike.
#define VNT_KIND_SWITCH_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic error \"-Wswitch\"")
#define VNT_KIND_SWITCH_END _Pragma("GCC diagnostic pop")
