// The conversions between automation VARIANTs and reflection values that
// every automation path shares. Only numbers, booleans, texts, the empty
// value and nested lists cross: objects never become VARIANTs, and object
// VARIANTs are refused as arguments.
#pragma once

#include "core/reflection/Value.h"
#include "platform/com/SafeArray.h"

#include <vector>

namespace VNT {

// Appends at most one value for the argument: nothing for VT_EMPTY and
// VT_ERROR (an omitted argument), the empty value for VT_NULL, "int" for
// VT_I2 and VT_I4, "float" for VT_R4 and VT_R8 (a double is narrowed),
// "string" for VT_BSTR, "bool" for VT_BOOL (true only for VARIANT_TRUE).
// Any other type throws std::runtime_error "Invalid argument %d VT_TYPE=%d"
// with the list's length plus one and the type.
void VariantToValue(std::vector<Reflection::Value>& arguments, const win::VARIANT& argument);

// The VARIANT form of a value, by its reflection type: VT_NULL for "void",
// VT_I4, VT_BOOL, VT_R4, VT_R8, VT_BSTR for "int", "bool", "float",
// "double", "string" (ending at its first NUL) and "Content" (its text),
// VT_ARRAY | VT_VARIANT for a "Table", VT_EMPTY for anything else. out is
// cleared first.
void ValueToVariant(const Reflection::Value& value, win::VARIANT* out);

// A new one-dimensional array (lower bound 0) with one element per value,
// owned by the caller. Throws std::runtime_error when it cannot be made.
win::SAFEARRAY* ValuesToSafeArray(const std::vector<Reflection::Value>& values);

}  // namespace VNT
