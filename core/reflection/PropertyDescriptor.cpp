#include "core/reflection/PropertyDescriptor.h"

#include "core/Instance.h"
#include "core/reflection/StringConverter.h"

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
    static const bool exists = false;
    static std::string toString(const T&) { return std::string(); }
    static bool parse(const std::string&, T&) { return false; }
};
template <>
struct TextForm<BrickColor> : NoTextForm<BrickColor> {};
template <>
struct TextForm<V3D::CoordinateFrame> : NoTextForm<V3D::CoordinateFrame> {};

}  // namespace

PropertyDescriptor::PropertyDescriptor(const ClassDescriptor& owner, const Type& type, const char* name,
                                       const char* category, int flags)
    : MemberDescriptor(owner, name, category),
      type(type),
      isPublicFlag((flags & PUBLIC) != 0),
      isStreamingFlag((flags & STREAMING) != 0) {
    const_cast<ClassDescriptor&>(owner).properties.declare(this);
}

void raisePropertyChanged(DescribedBase* object, const PropertyDescriptor& descriptor) {
    if (Instance* instance = dynamic_cast<Instance*>(object))
        instance->raisePropertyChanged(&descriptor);
}

template <class T>
TypedPropertyDescriptor<T>::TypedPropertyDescriptor(const ClassDescriptor& owner, const char* name,
                                                    const char* category, std::unique_ptr<GetSet> accessor,
                                                    int flags)
    : PropertyDescriptor(owner, Type::singleton<T>(), name, category, flags), accessor(std::move(accessor)) {}

template <class T>
bool TypedPropertyDescriptor<T>::equalValues(const DescribedBase* a, const DescribedBase* b) const {
    return accessor->get(a) == accessor->get(b);
}

template <class T>
void TypedPropertyDescriptor<T>::getValue(const DescribedBase* object, Value& value) const {
    value = Value(accessor->get(object));
}

template <class T>
void TypedPropertyDescriptor<T>::setValue(DescribedBase* object, const Value& value) const {
    accessor->set(object, value.read<T>());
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

RefPropertyDescriptor::RefPropertyDescriptor(const ClassDescriptor& owner, const char* name, const char* category,
                                             int flags)
    : PropertyDescriptor(owner, RefType::singleton(), name, category, flags) {}

bool RefPropertyDescriptor::equalValues(const DescribedBase* a, const DescribedBase* b) const {
    return getRefValue(a) == getRefValue(b);
}

void RefPropertyDescriptor::getValue(const DescribedBase* object, Value& value) const {
    std::shared_ptr<DescribedBase> shared = shared_from(dynamic_cast<Instance*>(getRefValue(object)));
    value = Value(shared);
}

void RefPropertyDescriptor::setValue(DescribedBase* object, const Value& value) const {
    setRefValue(object, value.read<std::shared_ptr<DescribedBase>>().get());
}

EnumPropertyDescriptor::EnumPropertyDescriptor(const ClassDescriptor& owner, const EnumDescriptor& enumDescriptor,
                                               const char* name, const char* category, int flags)
    : PropertyDescriptor(owner, enumDescriptor, name, category, flags), enumDescriptor(enumDescriptor) {}

int EnumPropertyDescriptor::getIndex(const DescribedBase* object) const {
    return enumDescriptor.indexOfValue(getEnumValue(object));
}

bool EnumPropertyDescriptor::setIndex(DescribedBase* object, unsigned index) const {
    if (index >= enumDescriptor.getItemCount())
        return false;
    setRawValue(object, enumDescriptor.valueOfIndex(static_cast<int>(index)));
    return true;
}

bool EnumPropertyDescriptor::setEnumValue(DescribedBase* object, int value) const {
    if (!enumDescriptor.isValidValue(value))
        return false;
    setRawValue(object, value);
    return true;
}

const EnumDescriptor::Item* EnumPropertyDescriptor::getEnumItem(const DescribedBase* object) const {
    return enumDescriptor.itemOfValue(getEnumValue(object));
}

bool EnumPropertyDescriptor::setEnumValueByName(DescribedBase* object, const std::string& name) const {
    const EnumDescriptor::Item* item = enumDescriptor.itemFromName(name);
    if (!item)
        return false;
    setRawValue(object, item->value);
    return true;
}

bool EnumPropertyDescriptor::readToken(DescribedBase* object, const std::string& text) const {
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
    setEnumValue(object, value.read<int>());
}

std::string EnumPropertyDescriptor::toString(const DescribedBase* object) const {
    return enumDescriptor.nameOfValue(getEnumValue(object));
}

bool EnumPropertyDescriptor::fromString(DescribedBase* object, const std::string& text) const {
    return setEnumValueByName(object, text);
}

}  // namespace Reflection
}  // namespace VNT
