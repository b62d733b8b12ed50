// Value objects: small instances whose only content is one typed, reflected
// "Value". They can be placed anywhere, are saved and replicated like any
// property, and announce each change through their own "Changed" signal
// with the new value. Each class of the family is one instantiation of the
// template, named after its class ("IntValue", "BoolValue", ...).
#pragma once

#include "core/BrickColor.h"
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <string>

namespace VNT {

extern const char sIntValue[];
extern const char sBoolValue[];
extern const char sNumberValue[];
extern const char sStringValue[];
extern const char sVector3Value[];
extern const char sCFrameValue[];
extern const char sColor3Value[];
extern const char sBrickColorValue[];

// The colour every new BrickColorValue of this run starts with, drawn once.
BrickColor startupBrickColor();

template <class T, const char* ClassName>
class Value : public DescribedCreatable<Value<T, ClassName>, Instance, ClassName> {
public:
    // Declares the class, "Value" and "Changed", and its creator; called by
    // the library's registration.
    static void registerClass() {
        Value::classDescriptor();
        Value::creator();
        valueDescriptor = &Reflection::property<Value, T>("Value", "Data", &Value::value,
                                                          Reflection::PropertyFlags::Standard, &Value::onValueChanged);
        changedSignal = &Reflection::signal<Value, void(T)>("Changed", {"value"});
    }

    Value() : value(initialValue()) { this->setName("Value"); }

    const T& getValue() const { return value; }
    // An equal value does nothing; otherwise the value is stored, "Changed"
    // fires with it, and then the change of "Value" is announced.
    void setValue(const T& newValue) { valueDescriptor->setValue(this, newValue); }

    // A value object may be placed anywhere.
    bool askSetParent(const Instance* parent) const override { return true; }

    static const Reflection::BoundProp<Value, T>& getValueDescriptor() { return *valueDescriptor; }
    static const Reflection::SignalDesc<Value, void(T)>& getChangedSignal() { return *changedSignal; }

    T value;

private:
    static T initialValue();

    void onValueChanged(const Reflection::PropertyDescriptor&) { changedSignal->raise(this, value); }

    static inline const Reflection::BoundProp<Value, T>* valueDescriptor = nullptr;
    static inline const Reflection::SignalDesc<Value, void(T)>* changedSignal = nullptr;
};

template <class T, const char* ClassName>
T Value<T, ClassName>::initialValue() {
    if constexpr (std::is_same<T, BrickColor>::value)
        return startupBrickColor();
    else
        return T();
}

typedef Value<std::int32_t, sIntValue> IntValue;
typedef Value<bool, sBoolValue> BoolValue;
typedef Value<double, sNumberValue> NumberValue;
typedef Value<std::string, sStringValue> StringValue;
typedef Value<V3D::Vector3, sVector3Value> Vector3Value;
typedef Value<V3D::CoordinateFrame, sCFrameValue> CFrameValue;
typedef Value<V3D::Color3, sColor3Value> Color3Value;
typedef Value<BrickColor, sBrickColorValue> BrickColorValue;

extern template class Value<std::int32_t, sIntValue>;
extern template class Value<bool, sBoolValue>;
extern template class Value<double, sNumberValue>;
extern template class Value<std::string, sStringValue>;
extern template class Value<V3D::Vector3, sVector3Value>;
extern template class Value<V3D::CoordinateFrame, sCFrameValue>;
extern template class Value<V3D::Color3, sColor3Value>;
extern template class Value<BrickColor, sBrickColorValue>;

}  // namespace VNT
