// Comparing two variants, as automation sorts values.
#pragma once

#include "platform/com/Variant.h"

namespace win {

constexpr HRESULT VARCMP_LT = 0;
constexpr HRESULT VARCMP_EQ = 1;
constexpr HRESULT VARCMP_GT = 2;
constexpr HRESULT VARCMP_NULL = 3;

// Strings compare as text (NORM_IGNORECASE ignores case); numbers, dates,
// currencies and booleans by value; a string with a number by the
// string's numeric value (DISP_E_TYPEMISMATCH when it has none); VT_EMPTY
// as 0 or the empty string. VARCMP_NULL when either side is VT_NULL.
HRESULT VarCmp(const VARIANT* left, const VARIANT* right, LCID locale, ULONG flags);

}  // namespace win
