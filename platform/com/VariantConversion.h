// Changing the type of a variant, as automation converts arguments.
// Numbers convert between each other with range checks (DISP_E_OVERFLOW)
// and round half to even; strings parse as numbers, dates or "True" and
// "False" (DISP_E_TYPEMISMATCH when they do not); VT_NULL, errors and
// interfaces convert to nothing but their own type.
#pragma once

#include "platform/com/Variant.h"

namespace win {

// Flags of the conversions: with either, a boolean becomes the text "True"
// or "False"; without, "-1" or "0".
constexpr USHORT VARIANT_ALPHABOOL = 0x02;
constexpr USHORT VARIANT_LOCALBOOL = 0x10;

// dest may be src. On failure dest is left as it was.
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID locale, USHORT flags, VARTYPE vt);
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);

}  // namespace win
