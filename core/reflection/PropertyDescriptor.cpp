/*
 * Turns property values into the forms that leave an object: a generic Value, plain text, and XML,
 * the last either as a built element or written straight to a text writer. Small traits templates,
 * specialized by value type, hold the conversions; TypedPropertyDescriptor joins them to the
 * accessor that reads and sets the object. References and enums have descriptors of their own,
 * since a reference is handed to a binder and an enum value must match an item. The built and the
 * written XML must agree, so a change to one form needs the same change to the other.
 */
#include "core/reflection/PropertyDescriptor.h"

#include "core/Instance.h"
#include "core/StandardOut.h"
#include "core/reflection/StringConverter.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlNames.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace VNT {
namespace Reflection {

namespace {

template <class T>
struct TextForm {
    static const bool exists = true;
    static std::string toString(const T& value) { return StringConverter<T>::convertToString(value); }
    static bool parse(const std::string& text, T& value) { return StringConverter<T>::convertToValue(text, value); }
};
template <>
struct TextForm<std::string> {
    static const bool exists = true;
    static std::string toString(const std::string& value) { return value; }
    static bool parse(const std::string& text, std::string& value) {
        value = text;
        return true;
    }
};
// Shown and stored otherwise: these have no text form as properties.
template <class T>
struct NoTextForm {
    // False here makes hasStringValue answer no and toString return early, and parse refuses, so
    // fromString never reaches the setter.
    static const bool exists = false;
    static std::string toString(const T&) { return std::string(); }
    static bool parse(const std::string&, T&) { return false; }
};
template <>
struct TextForm<BrickColor> : NoTextForm<BrickColor> {};
template <>
struct TextForm<V3D::CoordinateFrame> : NoTextForm<V3D::CoordinateFrame> {};
// Content addresses: the address text.
template <class T>
struct AddressTextForm {
    static const bool exists = true;
    static std::string toString(const T& value) { return value.toString(); }
    static bool parse(const std::string& text, T& value) {
        // Built by way of ContentId so that one body serves all four address types; parse itself
        // turns no text away.
        value = T(ContentId(text));
        return true;
    }
};
template <>
struct TextForm<ContentId> : AddressTextForm<ContentId> {};
template <>
struct TextForm<MeshId> : AddressTextForm<MeshId> {};
template <>
struct TextForm<TextureId> : AddressTextForm<TextureId> {};
template <>
struct TextForm<Soundscape::SoundId> : AddressTextForm<Soundscape::SoundId> {};

// The payload that values of a property type carry: the address flavours
// travel as plain content addresses.
template <class T>
struct Payload {
    // getValue casts to this type and setValue reads it back before converting to T, so both ends
    // must use the same mapping.
    typedef T type;
};
template <>
struct Payload<MeshId> {
    typedef ContentId type;
};
template <>
struct Payload<TextureId> {
    typedef ContentId type;
};
template <>
struct Payload<Soundscape::SoundId> {
    typedef ContentId type;
};

// The child tags of compound values, declared once.
struct ComponentNames {
    // These references must be declared before frame: members are initialised in order, and frame
    // takes the addresses of x, y and z.
    const Name& x = Name::declare("X", 23);
    const Name& y = Name::declare("Y", 24);
    const Name& z = Name::declare("Z", 25);
    const Name& r = Name::declare("R", 35);
    const Name& g = Name::declare("G", 36);
    const Name& b = Name::declare("B", 37);
    // A coordinate frame: the translation, then the rotation row by row.
    const Name* frame[12] = {&x,
                             &y,
                             &z,
                             &Name::declare("R00", 26),
                             &Name::declare("R01", 27),
                             &Name::declare("R02", 28),
                             &Name::declare("R10", 29),
                             &Name::declare("R11", 30),
                             &Name::declare("R12", 31),
                             &Name::declare("R20", 32),
                             &Name::declare("R21", 33),
                             &Name::declare("R22", 34)};
};

const ComponentNames& components() {
    static const ComponentNames names;
    return names;
}

// A child's value read as a float; unread components keep their value.
void readComponent(XmlElement& element, const Name& tag, float& component) {
    if (XmlElement* child = element.findFirstChildByTag(tag)) {
        float value;
        if (child->value.getValue(value))
            component = value;
    }
}

void writeComponent(XmlElement& element, const Name& tag, float component) {
    element.addChild(tag)->value.setValue(component);
}

// The element forms of instance documents, one per value type: write stores
// the value, read answers whether the element gives a value. The caller
// tests "xsi:nil" first.
template <class T>
struct XmlForm {
    static void write(XmlElement& element, const T& value) { element.value.setValue(value); }
    static bool read(XmlElement& element, T& value) { return element.value.getValue(value); }
};

template <>
struct XmlForm<std::string> {
    static void write(XmlElement& element, const std::string& value) { element.value.setValue(value); }
    // Only a text value is accepted.
    static bool read(XmlElement& element, std::string& value) { return element.value.getString(value); }
};

template <>
struct XmlForm<V3D::Vector3> {
    static void write(XmlElement& element, const V3D::Vector3& value) {
        const ComponentNames& n = components();
        writeComponent(element, n.x, value.x);
        writeComponent(element, n.y, value.y);
        writeComponent(element, n.z, value.z);
    }
    // Without an "X" child nothing is set; a component that does not read
    // is 0.
    static bool read(XmlElement& element, V3D::Vector3& value) {
        const ComponentNames& n = components();
        if (!element.findFirstChildByTag(n.x))
            return false;
        // The element stands for a whole vector: with X 4 and Z 2 but no Y the result is (4, 0,
        // 2), whatever value held before.
        value = V3D::Vector3(0, 0, 0);
        readComponent(element, n.x, value.x);
        readComponent(element, n.y, value.y);
        readComponent(element, n.z, value.z);
        return true;
    }
};

template <>
struct XmlForm<V3D::Vector2int16> {
    static void write(XmlElement& element, const V3D::Vector2int16& value) {
        element.addChild(components().x)->value.setValue(static_cast<int>(value.x));
        element.addChild(components().y)->value.setValue(static_cast<int>(value.y));
    }
    // Keeps the low 16 bits and takes them as signed, so 65535 reads as -1 and 70000 as 4464
    // instead of being clamped.
    static std::int16_t low16(int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }
    // As Vector3: "X" must be there; a component that does not read is 0.
    static bool read(XmlElement& element, V3D::Vector2int16& value) {
        XmlElement* x = element.findFirstChildByTag(components().x);
        if (!x)
            return false;
        value = V3D::Vector2int16(0, 0);
        int v;
        if (x->value.getValue(v))
            value.x = low16(v);
        XmlElement* y = element.findFirstChildByTag(components().y);
        if (y && y->value.getValue(v))
            value.y = low16(v);
        return true;
    }
};

// A colour channel as the byte that reads back as the same byte: channel
// times 255, rounded to nearest (halves to even), kept to 0..255. (Scaling
// by 256, as conversions to byte colours do, would raise every channel above
// one half by one step at each save and load.)
std::uint32_t channelByte(float channel) {
    // Written as a negated test so that a NaN, which fails every ordered comparison, gives 0 here
    // and never reaches the cast to an integer.
    if (!(channel > 0))
        return 0;
    if (channel >= 1)
        return 255;
    // A channel of 0.5 gives 127.5 and rounds to 128; reading divides 128 by 255, about 0.502,
    // which comes back to 128 at the next save.
    return static_cast<std::uint32_t>(std::nearbyint(channel * 255.0f));
}

template <>
struct XmlForm<V3D::Color3> {
    // Alpha 255, then red, green and blue as bytes.
    static void write(XmlElement& element, const V3D::Color3& value) {
        // Each channel is at most 255, so the sums never carry into the next byte: pure red gives
        // 0xFFFF0000.
        element.value.setValue(0xFF000000u + channelByte(value.r) * 65536u + channelByte(value.g) * 256u +
                               channelByte(value.b));
    }
    // The packed number; otherwise the children "R", "G", "B" as floats
    // from 0 to 1 (a missing or unreadable channel is 0; none at all sets
    // nothing).
    static bool read(XmlElement& element, V3D::Color3& value) {
        unsigned int packed;
        if (element.value.getValue(packed)) {
            // The top byte is dropped when reading: 0xFFFF8000 reads as red 1, green 128/255 and
            // blue 0.
            value = V3D::Color3(((packed >> 16) & 0xFF) / 255.0f, ((packed >> 8) & 0xFF) / 255.0f,
                                (packed & 0xFF) / 255.0f);
            return true;
        }
        const ComponentNames& n = components();
        if (!element.findFirstChildByTag(n.r) && !element.findFirstChildByTag(n.g) && !element.findFirstChildByTag(n.b))
            return false;
        value = V3D::Color3(0, 0, 0);
        readComponent(element, n.r, value.r);
        readComponent(element, n.g, value.g);
        readComponent(element, n.b, value.b);
        return true;
    }
};

template <>
struct XmlForm<V3D::CoordinateFrame> {
    static void write(XmlElement& element, const V3D::CoordinateFrame& value) {
        const ComponentNames& n = components();
        writeComponent(element, n.x, value.translation.x);
        writeComponent(element, n.y, value.translation.y);
        writeComponent(element, n.z, value.translation.z);
        // The first three tags are the translation, so row r, column c sits at 3 + 3r + c: row 1,
        // column 2 is entry 8, the tag R12.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                writeComponent(element, *n.frame[3 + r * 3 + c], value.rotation[r][c]);
    }
    // From the identity frame, every component that reads; an element with
    // none of the twelve children sets nothing.
    static bool read(XmlElement& element, V3D::CoordinateFrame& value) {
        const ComponentNames& n = components();
        bool any = false;
        for (const Name* tag : n.frame)
            any = any || element.findFirstChildByTag(*tag);
        if (!any)
            return false;
        // Starting from the identity lets an element with only a Y child of 5 mean a shift of 5
        // with no rotation.
        value = V3D::CoordinateFrame();
        readComponent(element, n.x, value.translation.x);
        readComponent(element, n.y, value.translation.y);
        readComponent(element, n.z, value.translation.z);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                readComponent(element, *n.frame[3 + r * 3 + c], value.rotation[r][c]);
        return true;
    }
};

template <>
struct XmlForm<BrickColor> {
    static void write(XmlElement& element, const BrickColor& value) { element.value.setValue(value.number()); }
    // A number that the table lacks gives 194.
    static bool read(XmlElement& element, BrickColor& value) {
        int number;
        if (!element.value.getValue(number))
            return false;
        value = BrickColor(number);
        return true;
    }
};

template <class T>
struct AddressXmlForm {
    static void write(XmlElement& element, const T& value) { element.value.setValue(ContentId(value)); }
    // A text is taken as an address with no mime type.
    static bool read(XmlElement& element, T& value) {
        ContentId id;
        if (!element.value.getValue(id))
            return false;
        value = T(id);
        return true;
    }
};
template <>
struct XmlForm<ContentId> : AddressXmlForm<ContentId> {};
template <>
struct XmlForm<MeshId> : AddressXmlForm<MeshId> {};
template <>
struct XmlForm<TextureId> : AddressXmlForm<TextureId> {};
template <>
struct XmlForm<Soundscape::SoundId> : AddressXmlForm<Soundscape::SoundId> {};

// The values written straight to a writer, in the bytes that their
// XmlForm element gives: write puts the value between the start and end
// tags and answers whether it wrote child elements. Types without a
// specialization (content addresses, which a writer may embed) go through
// a built element.
template <class T>
struct XmlText {
    static const bool direct = false;
};
template <class T>
struct PlainXmlText {
    static const bool direct = true;
    static bool write(TextXmlWriter& writer, const T& value, int) {
        writer.value(value);
        return false;
    }
};
template <>
struct XmlText<bool> : PlainXmlText<bool> {};
template <>
struct XmlText<int> : PlainXmlText<int> {};
template <>
struct XmlText<float> : PlainXmlText<float> {};
template <>
struct XmlText<double> : PlainXmlText<double> {};

template <>
struct XmlText<std::string> {
    static const bool direct = true;
    static bool write(TextXmlWriter& writer, const std::string& value, int) {
        // Strings go through escape, because characters such as an ampersand would otherwise be
        // taken as markup when the document is read.
        writer.escape(value);
        return false;
    }
};

// The writer's counterpart of the element overload above. The depth is the child's own, so callers
// pass one more than the property's. The component's type is kept, so floats and ints are each
// written as themselves.
template <class V>
void writeComponent(TextXmlWriter& writer, const Name& tag, V component, int depth) {
    writer.startChild(tag, depth);
    writer.endStartTag();
    writer.value(component);
    writer.endElement(tag);
}

template <>
struct XmlText<V3D::Vector3> {
    static const bool direct = true;
    static bool write(TextXmlWriter& writer, const V3D::Vector3& value, int depth) {
        const ComponentNames& n = components();
        writeComponent(writer, n.x, value.x, depth + 1);
        writeComponent(writer, n.y, value.y, depth + 1);
        writeComponent(writer, n.z, value.z, depth + 1);
        // True makes writeXml place the end tag at the property's depth, after the children,
        // rather than directly behind a value.
        return true;
    }
};

template <>
struct XmlText<V3D::Vector2int16> {
    static const bool direct = true;
    static bool write(TextXmlWriter& writer, const V3D::Vector2int16& value, int depth) {
        // The cast gives int components, as the built form stores them.
        writeComponent(writer, components().x, static_cast<int>(value.x), depth + 1);
        writeComponent(writer, components().y, static_cast<int>(value.y), depth + 1);
        return true;
    }
};

template <>
struct XmlText<V3D::Color3> {
    static const bool direct = true;
    static bool write(TextXmlWriter& writer, const V3D::Color3& value, int) {
        // Same packing as the built form; the two expressions must change together or the two
        // routes would write different numbers for one colour.
        writer.value(0xFF000000u + channelByte(value.r) * 65536u + channelByte(value.g) * 256u + channelByte(value.b));
        return false;
    }
};

template <>
struct XmlText<V3D::CoordinateFrame> {
    static const bool direct = true;
    static bool write(TextXmlWriter& writer, const V3D::CoordinateFrame& value, int depth) {
        const ComponentNames& n = components();
        writeComponent(writer, n.x, value.translation.x, depth + 1);
        writeComponent(writer, n.y, value.translation.y, depth + 1);
        writeComponent(writer, n.z, value.translation.z, depth + 1);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                writeComponent(writer, *n.frame[3 + r * 3 + c], value.rotation[r][c], depth + 1);
        return true;
    }
};

template <>
struct XmlText<BrickColor> {
    static const bool direct = true;
    static bool write(TextXmlWriter& writer, const BrickColor& value, int) {
        writer.value(value.number());
        return false;
    }
};

// An instance as a document's references name it: one that no shared
// pointer owns is written as none, as a built element's reference is.
const Instance* referable(const DescribedBase* object) {
    // A null object fails the cast and gives null too. The weak pointer is expired both for an
    // object that no shared pointer ever held and for one whose last owner has gone.
    const Instance* instance = dynamic_cast<const Instance*>(object);
    return instance && !instance->weak_from_this().expired() ? instance : nullptr;
}

// The start of a property's element: the type's tag and the name.
void startProperty(TextXmlWriter& writer, const PropertyDescriptor& descriptor, int depth) {
    // The stored start tag already holds the name attribute and its closing bracket, so no
    // endStartTag follows, unlike in writeComponent.
    writer.startChild(descriptor.getXmlStartTag(), depth);
}

}  // namespace

std::unique_ptr<XmlElement> PropertyDescriptor::writeXml(const DescribedBase* object, bool force) const {
    // A null result means the property is not written. Without force it takes both the streaming
    // flag and a way to set the value, since a document could not restore a read-only one.
    if (!force && (!isStreaming() || isReadOnly()))
        return nullptr;
    auto element = std::make_unique<XmlElement>(type.tag);
    element->addAttribute(XmlNames::get().name, name);
    writeValue(object, *element);
    return element;
}

bool PropertyDescriptor::writeXml(const DescribedBase* object, TextXmlWriter& writer, int depth) const {
    // The fallback for types that have no direct form: builds the element and lets the writer
    // render it. Passing false keeps the same rule about which properties are written.
    std::unique_ptr<XmlElement> element = writeXml(object, false);
    if (!element)
        return false;
    writer.child(*element, depth);
    return true;
}

PropertyDescriptor::PropertyDescriptor(const ClassDescriptor& owner, const Type& type, const char* name,
                                       const char* category, int flags)
    : PropertyDescriptor(owner, type, ValueKind::Other, name, category, flags) {}

PropertyDescriptor::PropertyDescriptor(const ClassDescriptor& owner, const Type& type, ValueKind kind, const char* name,
                                       const char* category, int flags)
    : MemberDescriptor(owner, name, category),
      type(type),
      xmlStartTag("<" + type.tag.toString() + " " + XmlNames::get().name.toString() + "=\""),
      xmlEndTag("</" + type.tag.toString() + ">"),
      kind(kind),
      isPublicFlag((flags & PUBLIC) != 0),
      isStreamingFlag((flags & STREAMING) != 0) {
    // The start tag is assembled once here and reused at each direct write. The name is escaped
    // because it stands inside a quoted attribute, where a quote or ampersand would break the tag.
    TextXmlWriter::appendEscaped(xmlStartTag, getName().toString());
    xmlStartTag += "\">";
    // The derived part of the object does not exist yet at this point, so declare may store the
    // pointer but cannot reach a derived class's overrides through it.
    const_cast<ClassDescriptor&>(owner).properties.declare(this);
}

void throwCannotGet() { throw std::runtime_error("can't get value"); }

void throwCannotSet() { throw std::runtime_error("can't set value"); }

// An object that is not an Instance, or a null one, raises nothing.
void raisePropertyChanged(DescribedBase* object, const PropertyDescriptor& descriptor) {
    if (Instance* instance = dynamic_cast<Instance*>(object))
        instance->raisePropertyChanged(&descriptor);
}

template <class T>
TypedPropertyDescriptor<T>::TypedPropertyDescriptor(const ClassDescriptor& owner, const char* name,
                                                    const char* category, std::unique_ptr<GetSet> accessor, int flags)
    : PropertyDescriptor(owner, Type::singleton<T>(), KindOf<T>::value, name, category, flags),
      accessor(std::move(accessor)) {}

template <class T>
bool TypedPropertyDescriptor<T>::equalValues(const DescribedBase* a, const DescribedBase* b) const {
    // Compares with the type's own equality, so float properties need an exact match and a NaN
    // differs even from itself.
    return accessor->get(a) == accessor->get(b);
}

template <class T>
void TypedPropertyDescriptor<T>::getValue(const DescribedBase* object, Value& value) const {
    // An address flavour is cast to ContentId here, so the receiver of the Value finds a ContentId
    // and not, say, a MeshId.
    value = Value(static_cast<typename Payload<T>::type>(accessor->get(object)));
}

template <class T>
void TypedPropertyDescriptor<T>::setValue(DescribedBase* object, const Value& value) const {
    accessor->set(object, T(value.read<typename Payload<T>::type>()));
}

template <class T>
void TypedPropertyDescriptor<T>::writeValue(const DescribedBase* object, XmlElement& element) const {
    XmlForm<T>::write(element, accessor->get(object));
}

template <class T>
bool TypedPropertyDescriptor<T>::writeXml(const DescribedBase* object, TextXmlWriter& writer, int depth) const {
    if constexpr (!XmlText<T>::direct) {
        return PropertyDescriptor::writeXml(object, writer, depth);
    } else {
        if (!isStreaming() || isReadOnly())
            return false;
        // Read before anything is written: a getter that throws leaves no
        // half element behind.
        const T value = accessor->getOwned(object);
        startProperty(writer, *this, depth);
        if (XmlText<T>::write(writer, value, depth))
            writer.startChild(getXmlEndTag(), depth);
        else
            writer.markup(getXmlEndTag());
        return true;
    }
}

// Whether a value read from a document is finite in every component:
// vectors and frames that are not keep the property's value (the default of
// a new instance), with a warning, whatever the property is.
template <class T>
inline bool finiteValue(const T&) {
    return true;
}

// Has to be declared before readValue. Ordinary lookup there sees only what stands above the
// template, and V3D's types add only their own namespace later, so an overload placed further down
// would be missed and the general template would accept the value.
inline bool finiteValue(const V3D::Vector3& v) { return v.isFinite(); }

inline bool finiteValue(const V3D::CoordinateFrame& f) {
    // Three columns of three cover the whole rotation; one infinite or NaN entry is enough to
    // refuse the frame.
    for (int c = 0; c < 3; ++c)
        if (!f.rotation.getColumn(c).isFinite())
            return false;
    return f.translation.isFinite();
}

template <class T>
void TypedPropertyDescriptor<T>::readValue(DescribedBase* object, XmlElement& element, IReferenceBinder&) const {
    // Tested first because the XmlForm readers leave it to their caller; a nil element keeps the
    // property as it is.
    if (element.isXsiNil())
        return;
    // Everything is read into a local, and the accessor is called once at the end, so a failed or
    // refused read leaves the object untouched.
    T value{};
    if (!XmlForm<T>::read(element, value))
        return;
    if (!finiteValue(value)) {
        StandardOut::singleton()->print(
            MessageType::Warning, "%s: a value that is not finite was read; the default is kept", getName().c_str());
        return;
    }
    accessor->set(object, value);
}

template <class T>
bool TypedPropertyDescriptor<T>::hasStringValue() const {
    return TextForm<T>::exists;
}

template <class T>
std::string TypedPropertyDescriptor<T>::toString(const DescribedBase* object) const {
    if (!TextForm<T>::exists)
        return std::string();
    return TextForm<T>::toString(accessor->get(object));
}

template <class T>
bool TypedPropertyDescriptor<T>::fromString(DescribedBase* object, const std::string& text) const {
    T value{};
    if (!TextForm<T>::parse(text, value))
        return false;
    accessor->set(object, value);
    return true;
}

// The template's members are defined in this source, so other sources can link only against the
// types listed here. A new property type needs a line here, and any specialization of the forms
// above must come before it, since instantiating fixes which one is used.
template class TypedPropertyDescriptor<bool>;
template class TypedPropertyDescriptor<int>;
template class TypedPropertyDescriptor<float>;
template class TypedPropertyDescriptor<double>;
template class TypedPropertyDescriptor<std::string>;
template class TypedPropertyDescriptor<V3D::Vector3>;
template class TypedPropertyDescriptor<V3D::Vector2int16>;
template class TypedPropertyDescriptor<V3D::Color3>;
template class TypedPropertyDescriptor<V3D::CoordinateFrame>;
template class TypedPropertyDescriptor<BrickColor>;
template class TypedPropertyDescriptor<ContentId>;
template class TypedPropertyDescriptor<MeshId>;
template class TypedPropertyDescriptor<TextureId>;
template class TypedPropertyDescriptor<Soundscape::SoundId>;

RefPropertyDescriptor::RefPropertyDescriptor(const ClassDescriptor& owner, const char* name, const char* category,
                                             int flags)
    : PropertyDescriptor(owner, RefType::singleton(), ValueKind::Reference, name, category, flags) {}

bool RefPropertyDescriptor::equalValues(const DescribedBase* a, const DescribedBase* b) const {
    // Compares the identity of the objects referred to, not their contents; two null references
    // are equal.
    return getRefValue(a) == getRefValue(b);
}

void RefPropertyDescriptor::getValue(const DescribedBase* object, Value& value) const {
    // The Value holds a shared pointer, so the bare reference is turned back into an owning one
    // through Instance; a target of any other class is passed on as null.
    std::shared_ptr<DescribedBase> shared = shared_from(dynamic_cast<Instance*>(getRefValue(object)));
    value = Value(shared);
}

void RefPropertyDescriptor::setValue(DescribedBase* object, const Value& value) const {
    setRefValue(object, value.read<std::shared_ptr<DescribedBase>>().get());
}

void RefPropertyDescriptor::writeValue(const DescribedBase* object, XmlElement& element) const {
    element.value.setValue(shared_from(dynamic_cast<Instance*>(getRefValue(object))));
}

bool RefPropertyDescriptor::writeXml(const DescribedBase* object, TextXmlWriter& writer, int depth) const {
    if (!isStreaming() || isReadOnly())
        return false;
    const Instance* target = referable(getRefValue(object));
    startProperty(writer, *this, depth);
    writer.reference(target);
    writer.markup(getXmlEndTag());
    return true;
}

void RefPropertyDescriptor::readValue(DescribedBase* object, XmlElement& element, IReferenceBinder& binder) const {
    // The object referred to may come later in the document, so nothing is set here: the binder
    // gets the raw value, the owner and the setter, and is left to complete the link. Without an
    // IIDREF side to this descriptor or an Instance as owner, the element is passed over.
    const IIDREF* setter = dynamic_cast<const IIDREF*>(this);
    Instance* owner = dynamic_cast<Instance*>(object);
    if (setter && owner)
        binder.announceReference(element.value, owner, *setter);
}

// The enum serves twice, as the property's value type and as the table that values are checked
// against; only a reference is kept, so it must outlive the property.
EnumPropertyDescriptor::EnumPropertyDescriptor(const ClassDescriptor& owner, const EnumDescriptor& enumDescriptor,
                                               const char* name, const char* category, int flags)
    : PropertyDescriptor(owner, enumDescriptor, ValueKind::Enum, name, category, flags),
      enumDescriptor(enumDescriptor) {}

int EnumPropertyDescriptor::getIndex(const DescribedBase* object) const {
    return enumDescriptor.indexOfValue(getEnumValue(object));
}

bool EnumPropertyDescriptor::setIndex(DescribedBase* object, unsigned index) const {
    // valueOfIndex throws for an index out of range, so the test comes first: with three items, 0
    // to 2 pass and 3 is refused.
    if (index >= enumDescriptor.getItemCount())
        return false;
    setRawValue(object, enumDescriptor.valueOfIndex(static_cast<int>(index)));
    return true;
}

bool EnumPropertyDescriptor::setEnumValue(DescribedBase* object, int value) const {
    // Values between items are refused too: with items 0 and 3, a 2 leaves the property as it was.
    if (!enumDescriptor.isValidValue(value))
        return false;
    setRawValue(object, value);
    return true;
}

const EnumDescriptor::Item* EnumPropertyDescriptor::getEnumItem(const DescribedBase* object) const {
    return enumDescriptor.itemOfValue(getEnumValue(object));
}

bool EnumPropertyDescriptor::setEnumValueByName(DescribedBase* object, const std::string& name) const {
    // Also finds items by legacy name, but what is set is the item's value, so the old name is not
    // kept.
    const EnumDescriptor::Item* item = enumDescriptor.itemFromName(name);
    if (!item)
        return false;
    setRawValue(object, item->value);
    return true;
}

bool EnumPropertyDescriptor::readToken(DescribedBase* object, const std::string& text) const {
    // The order matters: a name is tried first, so an item whose name is made of digits wins over
    // that number. Empty text selects the first item registered, and fails for an enum without
    // items. Only then is the text read as a number.
    if (setEnumValueByName(object, text))
        return true;
    if (text.empty())
        return setIndex(object, 0);
    int value;
    if (!StringConverter<int>::convertToValue(text, value))
        return false;
    // A number from a file must still be one of the items.
    return setEnumValue(object, value);
}

bool EnumPropertyDescriptor::equalValues(const DescribedBase* a, const DescribedBase* b) const {
    return getEnumValue(a) == getEnumValue(b);
}

void EnumPropertyDescriptor::getValue(const DescribedBase* object, Value& value) const {
    value = Value(getEnumValue(object));
}

void EnumPropertyDescriptor::setValue(DescribedBase* object, const Value& value) const {
    // The answer of setEnumValue is not passed on, so a number without an item simply leaves the
    // property unchanged.
    setEnumValue(object, value.read<int>());
}

std::string EnumPropertyDescriptor::toString(const DescribedBase* object) const {
    // Empty when the stored value has no item.
    return enumDescriptor.nameOfValue(getEnumValue(object));
}

bool EnumPropertyDescriptor::fromString(DescribedBase* object, const std::string& text) const {
    // Takes names only; numerals are accepted by readToken, which readValue uses for documents.
    return setEnumValueByName(object, text);
}

void EnumPropertyDescriptor::writeValue(const DescribedBase* object, XmlElement& element) const {
    // Stores the number rather than the name, so renaming an item does not affect saved documents.
    element.value.setValue(getEnumValue(object));
}

bool EnumPropertyDescriptor::writeXml(const DescribedBase* object, TextXmlWriter& writer, int depth) const {
    if (!isStreaming() || isReadOnly())
        return false;
    const int value = getEnumValue(object);
    startProperty(writer, *this, depth);
    writer.value(value);
    writer.markup(getXmlEndTag());
    return true;
}

void EnumPropertyDescriptor::readValue(DescribedBase* object, XmlElement& element, IReferenceBinder&) const {
    if (element.isXsiNil())
        return;
    std::string text;
    // A value held as text goes to readToken, which takes names and numerals. An element that
    // carries an integer, as writeValue leaves it, fails getString and is handled below. Either
    // way only a value with an item is set.
    if (element.value.getString(text)) {
        readToken(object, text);
        return;
    }
    int value;
    if (element.value.getValue(value))
        setEnumValue(object, value);
}

}  // namespace Reflection
}  // namespace VNT
