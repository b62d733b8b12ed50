/*
 * Turns the payload of a Value into the type a caller asks for. The convert specialisations first
 * handle numbers, references and tables, and most then end in get, which returns a matching
 * payload or parses a "string" value. Both change the value in place through assign, which
 * replaces payload and type together, while read does the same work on a copy. The templates are
 * defined here and instantiated at the end for a fixed list of payload types.
 */
#include "core/reflection/Value.h"

#include "core/BrickColor.h"
#include "core/content/ContentId.h"
#include "core/Instance.h"
#include "core/reflection/StringConverter.h"

#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector2int16.h"
#include "V3D/Vector3.h"

#include <cmath>
#include <stdexcept>

namespace VNT {
namespace Reflection {

namespace {

// Text to T by the text converters; types without a text form never parse.
template <class T>
bool parse(const std::string& text, T& value) {
    return StringConverter<T>::convertToValue(text, value);
}
template <>
bool parse(const std::string& text, std::string& value) {
    value = text;
    return true;
}
// A text is the address of that text with no mime type.
template <>
bool parse(const std::string& text, ContentId& value) {
    value = ContentId(text);
    return true;
}
template <class T>
bool parseNone(const std::string&, T&) {
    return false;
}

// Lets get be instantiated for types that have no StringConverter definition: their
// specialisations below refuse the text, where the general form would leave an undefined converter
// at link time.
template <class T>
struct TextForm {
    // The qualification is needed because a plain parse would find this member instead of the
    // function templates.
    static bool parse(const std::string& text, T& value) { return Reflection::parse(text, value); }
};
#define VNT_NO_TEXT_FORM(T)                                                                     \
    template <>                                                                                 \
    struct TextForm<T> {                                                                        \
        static bool parse(const std::string& text, T& value) { return parseNone(text, value); } \
    };
VNT_NO_TEXT_FORM(std::shared_ptr<DescribedBase>)
VNT_NO_TEXT_FORM(std::shared_ptr<Instance>)
VNT_NO_TEXT_FORM(std::shared_ptr<const Instances>)
VNT_NO_TEXT_FORM(ValueArray)
VNT_NO_TEXT_FORM(Tuple)
VNT_NO_TEXT_FORM(const PropertyDescriptor*)
#undef VNT_NO_TEXT_FORM

// Nearest integer, halves to the even neighbour.
int roundToInt(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

void Value::failCast(const Type& target) const {
    throw std::runtime_error("Unable to cast " + type->name.toString() + " to " + target.name.toString());
}

// Looks at the payload first, so a value under a type of its own, such as an enum with an int
// payload, answers get<int> and keeps that type. Otherwise only a "string" value is tried: if its
// text parses, the value itself becomes a T and later calls take the first branch.
template <class T>
T& Value::get() {
    if (T* held = std::any_cast<T>(&payload))
        return *held;
    if (type == &Type::singleton<std::string>()) {
        // Parsing into a local keeps the text intact when it fails; the error then still names
        // "string" as the source type.
        T parsed{};
        if (TextForm<T>::parse(*std::any_cast<std::string>(&payload), parsed)) {
            assign(parsed);
            return *std::any_cast<T>(&payload);
        }
    }
    failCast(Type::singleton<T>());
}

template <class T>
T& Value::convert() {
    return get<T>();
}

// Rounds where a cast would truncate: under the default rounding mode 2.5 gives 2, 3.5 gives 4 and
// -1.7 gives -2. Text skips this step and goes to the int converter through get.
template <>
int& Value::convert<int>() {
    if (const float* f = tryGet<float>())
        assign(roundToInt(*f));
    else if (const double* d = tryGet<double>())
        assign(roundToInt(*d));
    else if (const bool* b = tryGet<bool>())
        assign(*b ? 1 : 0);
    return get<int>();
}

// Compares with zero without rounding, so 0.25 becomes true here although convert<int> makes it 0.
// NaN is true as well.
template <>
bool& Value::convert<bool>() {
    if (const int* i = tryGet<int>())
        assign(*i != 0);
    else if (const float* f = tryGet<float>())
        assign(*f != 0.0f);
    else if (const double* d = tryGet<double>())
        assign(*d != 0.0);
    return get<bool>();
}

// Large integers may lose their last digits: 16777217 becomes 16777216, the nearest float.
template <>
float& Value::convert<float>() {
    if (const int* i = tryGet<int>())
        assign(static_cast<float>(*i));
    else if (const double* d = tryGet<double>())
        assign(static_cast<float>(*d));
    else if (const bool* b = tryGet<bool>())
        assign(*b ? 1.0f : 0.0f);
    return get<float>();
}

// Widening a float is exact, so 0.1f shows its stored value, about 0.100000001, and not 0.1.
template <>
double& Value::convert<double>() {
    if (const int* i = tryGet<int>())
        assign(static_cast<double>(*i));
    else if (const bool* b = tryGet<bool>())
        assign(*b ? 1.0 : 0.0);
    else if (const float* f = tryGet<float>())
        assign(static_cast<double>(*f));
    return get<double>();
}

// Only these five payload types are turned into text. Others, Color3 and BrickColor among them,
// reach the throw even though they have a StringConverter.
template <>
std::string& Value::convert<std::string>() {
    if (const bool* b = tryGet<bool>())
        assign(StringConverter<bool>::convertToString(*b));
    else if (const int* i = tryGet<int>())
        assign(StringConverter<int>::convertToString(*i));
    else if (const float* f = tryGet<float>())
        assign(StringConverter<float>::convertToString(*f));
    else if (const double* d = tryGet<double>())
        assign(StringConverter<double>::convertToString(*d));
    else if (const V3D::Vector3* v = tryGet<V3D::Vector3>())
        assign(StringConverter<V3D::Vector3>::convertToString(*v));
    if (std::string* text = std::any_cast<std::string>(&payload))
        return *text;
    throw std::runtime_error("Unable to cast value to std::string");
}

template <>
std::shared_ptr<DescribedBase>& Value::convert<std::shared_ptr<DescribedBase>>() {
    // A void value reads as a null reference.
    if (isVoid())
        assign(std::shared_ptr<DescribedBase>());
    else if (const auto* instance = tryGet<std::shared_ptr<Instance>>())
        assign(std::shared_ptr<DescribedBase>(*instance));
    if (auto* object = std::any_cast<std::shared_ptr<DescribedBase>>(&payload)) {
        // The payload may have come under another type, such as RefType; from here on the value
        // carries the plain "Object" type.
        type = &Type::singleton<std::shared_ptr<DescribedBase>>();
        return *object;
    }
    throw std::runtime_error("Unable to cast value to Object");
}

template <>
std::shared_ptr<Instance>& Value::convert<std::shared_ptr<Instance>>() {
    if (isVoid()) {
        assign(std::shared_ptr<Instance>());
    } else if (const auto* object = tryGet<std::shared_ptr<DescribedBase>>()) {
        std::shared_ptr<Instance> instance = std::dynamic_pointer_cast<Instance>(*object);
        // A null object stays a null instance, but a non-null object of another class is an error.
        // Throwing before assign leaves the value as it was.
        if (*object && !instance)
            throw std::runtime_error("Unable to cast value to Object");
        assign(instance);
    }
    if (auto* instance = std::any_cast<std::shared_ptr<Instance>>(&payload)) {
        type = &Type::singleton<std::shared_ptr<Instance>>();
        return *instance;
    }
    throw std::runtime_error("Unable to cast value to Object");
}

// Builds the whole list before assign replaces the table, so a bad entry leaves the table
// unchanged. An empty table gives an empty list, not a null pointer.
template <>
std::shared_ptr<const Instances>& Value::convert<std::shared_ptr<const Instances>>() {
    if (const ValueArray* items = tryGet<ValueArray>()) {
        auto list = std::make_shared<Instances>();
        list->reserve(items->size());
        for (const Value& item : *items) {
            std::shared_ptr<Instance> instance;
            if (const auto* held = item.tryGet<std::shared_ptr<Instance>>())
                instance = *held;
            else if (const auto* object = item.tryGet<std::shared_ptr<DescribedBase>>())
                instance = std::dynamic_pointer_cast<Instance>(*object);
            // Catches null references as well as entries that hold no reference at all.
            if (!instance)
                failCast(Type::singleton<std::shared_ptr<const Instances>>());
            list->push_back(std::move(instance));
        }
        assign(std::shared_ptr<const Instances>(std::move(list)));
    }
    return get<std::shared_ptr<const Instances>>();
}

// When the type is exactly T's own, the payload is returned without copying the Value. Everything
// else, including a T payload under a different type, goes through convert on a copy.
template <class T>
T Value::read() const {
    if (type == &Type::singleton<T>()) {
        if (const T* held = std::any_cast<T>(&payload))
            return *held;
        // Reached when the two-argument constructor paired this type with a payload of another C++
        // type.
        throw BadCast();
    }
    Value copy(*this);
    return copy.convert<T>();
}

// Converts nothing, so a "Table" throws here even if convert would accept it. The reference points
// into this value's payload and lasts only until that is replaced.
const std::shared_ptr<const Instances>& Value::getInstances() const {
    if (const auto* list = tryGet<std::shared_ptr<const Instances>>())
        return *list;
    throw std::runtime_error("Unable to cast value to Objects");
}

// Other source files see only the declarations, so a payload type needs a line below before they
// can link against its get and read.
#define VNT_VALUE_ACCESS(T)          \
    template T& Value::get<T>();     \
    template T& Value::convert<T>(); \
    template T Value::read<T>() const;

// Leaves out convert, which these types specialise explicitly above.
#define VNT_VALUE_READ(T)        \
    template T& Value::get<T>(); \
    template T Value::read<T>() const;

VNT_VALUE_READ(int)
VNT_VALUE_READ(bool)
VNT_VALUE_READ(float)
VNT_VALUE_READ(double)
VNT_VALUE_READ(std::string)
VNT_VALUE_READ(std::shared_ptr<DescribedBase>)
VNT_VALUE_READ(std::shared_ptr<Instance>)
VNT_VALUE_READ(std::shared_ptr<const Instances>)
VNT_VALUE_ACCESS(V3D::Vector3)
VNT_VALUE_ACCESS(V3D::Vector2int16)
VNT_VALUE_ACCESS(V3D::Color3)
VNT_VALUE_ACCESS(V3D::CoordinateFrame)
VNT_VALUE_ACCESS(BrickColor)
VNT_VALUE_ACCESS(ContentId)
VNT_VALUE_ACCESS(ValueArray)
VNT_VALUE_ACCESS(Tuple)
VNT_VALUE_ACCESS(const PropertyDescriptor*)

#undef VNT_VALUE_ACCESS
#undef VNT_VALUE_READ

}  // namespace Reflection
}  // namespace VNT
