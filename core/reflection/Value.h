// A reflected value: the type that names it and a type-erased payload. It
// crosses the boundary between the engine and its generic clients (the
// property grid, files, replication, scripts). Reads convert numbers among
// int, bool, float and double, text to any type with a text form, and
// references between "Instance" and "Object", tables of instances to
// "Objects"; a failed read throws
// std::runtime_error "Unable to cast %s to %s" (or one of the fixed texts
// of the string, Object and Objects conversions).
#pragma once

#include "core/reflection/Type.h"

#include <any>
#include <string>
#include <typeinfo>

namespace VNT {
namespace Reflection {

// The standard bad-cast error with the text "bad cast".
class BadCast : public std::bad_cast {
public:
    const char* what() const noexcept override { return "bad cast"; }
};

class Value {
public:
    // "void", empty.
    Value() : type(&Type::singleton<void>()) {}
    template <class T>
    explicit Value(const T& payload) : type(&Type::singleton<T>()), payload(payload) {}
    explicit Value(const char* text) : type(&Type::singleton<std::string>()), payload(std::string(text)) {}
    // A payload under a type of its own, such as an enum or a reference.
    Value(const Type& type, std::any payload) : type(&type), payload(std::move(payload)) {}

    const Type& getType() const { return *type; }
    bool isVoid() const { return type == &Type::singleton<void>(); }
    const std::any& getPayload() const { return payload; }

    // The payload when it is exactly a T, else null; no conversion.
    template <class T>
    const T* tryGet() const {
        return std::any_cast<T>(&payload);
    }

    // The payload as T; a "string" value whose text parses as T becomes a
    // T value in place.
    template <class T>
    T& get();
    // The numeric and reference conversions, then get.
    template <class T>
    T& convert();
    // The payload as T; conversions happen on a copy, this value stays.
    template <class T>
    T read() const;

    // The payload as an instance list.
    const std::shared_ptr<const Instances>& getInstances() const;

private:
    template <class T>
    void assign(const T& value) {
        payload = value;
        type = &Type::singleton<T>();
    }
    [[noreturn]] void failCast(const Type& target) const;

    const Type* type;
    std::any payload;
};

// Targets with conversions of their own, defined with the others in
// Value.cpp.
template <>
int& Value::convert<int>();
template <>
bool& Value::convert<bool>();
template <>
float& Value::convert<float>();
template <>
double& Value::convert<double>();
template <>
std::string& Value::convert<std::string>();
template <>
std::shared_ptr<DescribedBase>& Value::convert<std::shared_ptr<DescribedBase>>();
template <>
std::shared_ptr<Instance>& Value::convert<std::shared_ptr<Instance>>();
// A "Table" whose every entry is an instance (an empty one included) reads
// as the list of those instances in order: scripts pass lists as tables.
template <>
std::shared_ptr<const Instances>& Value::convert<std::shared_ptr<const Instances>>();

}  // namespace Reflection
}  // namespace VNT
