/*
 * Carries values between automation calls and reflection in both directions. VariantToValue
 * appends to an argument list that its caller builds up one VARIANT at a time. ValueToVariant
 * picks the VARIANT type from the value's reflection type, and for a table it calls
 * ValuesToSafeArray, which calls it back for each element, so nested lists are converted to their
 * full depth.
 */
#include "web/VariantValue.h"

#include "core/content/ContentId.h"
#include "core/reflection/Type.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace VNT {

void VariantToValue(std::vector<Reflection::Value>& arguments, const win::VARIANT& argument) {
    win::VARIANT copy;
    win::VariantInit(&copy);
    // The value is read from a private copy, which has to be cleared on both ways out because it
    // may own a string.
    const win::HRESULT copied = win::VariantCopy(&copy, &argument);
    if (win::FAILED(copied) && copied != win::DISP_E_BADVARTYPE)
        throw std::runtime_error("VariantCopy failed");
    // A type the copy does not know is refused below like any other.
    const win::VARTYPE vt = win::FAILED(copied) ? argument.vt : copy.vt;
    try {
        switch (vt) {
        case win::VT_EMPTY:
        case win::VT_ERROR: break;
        case win::VT_NULL: arguments.emplace_back(); break;
        case win::VT_I2: arguments.emplace_back(static_cast<int>(copy.iVal)); break;
        case win::VT_I4: arguments.emplace_back(static_cast<int>(copy.lVal)); break;
        case win::VT_R4: arguments.emplace_back(copy.fltVal); break;
        case win::VT_R8: arguments.emplace_back(static_cast<float>(copy.dblVal)); break;
        case win::VT_BSTR: arguments.emplace_back(win::Utf8FromBstr(copy.bstrVal)); break;
        // VARIANT_TRUE is -1, so a boolVal of 1 reads as false.
        case win::VT_BOOL: arguments.emplace_back(copy.boolVal == win::VARIANT_TRUE); break;
        default: {
            char text[64];
            // The number counts the values appended so far, and omitted arguments append none:
            // with two values in the list, an object VARIANT (type 9) gives "Invalid argument 3
            // VT_TYPE=9".
            std::snprintf(text, sizeof text, "Invalid argument %d VT_TYPE=%d", static_cast<int>(arguments.size() + 1),
                          static_cast<int>(vt));
            throw std::runtime_error(text);
        }
        }
    } catch (...) {
        // Converting a string or growing the list can throw as well as the refusal above.
        win::VariantClear(&copy);
        throw;
    }
    win::VariantClear(&copy);
}

namespace {

// The id types share one reflection type, so the C++ type held has to be tried in turn. The text
// is borrowed, not owned by the caller; null means the value holds none of the four.
const std::string* contentText(const Reflection::Value& value) {
    if (const auto* id = value.tryGet<ContentId>())
        return &id->toString();
    if (const auto* id = value.tryGet<MeshId>())
        return &id->toString();
    if (const auto* id = value.tryGet<TextureId>())
        return &id->toString();
    if (const auto* id = value.tryGet<Soundscape::SoundId>())
        return &id->toString();
    return nullptr;
}

// Overwrites the VARIANT without releasing what it held, so out must have been cleared before. The
// new string belongs to out.
void setText(win::VARIANT* out, const std::string& text) {
    out->vt = win::VT_BSTR;
    // The text ends at its first NUL.
    out->bstrVal = win::SysAllocStringUtf8(std::string(text.c_str()));
}

}  // namespace

void ValueToVariant(const Reflection::Value& value, win::VARIANT* out) {
    const Reflection::Type& type = value.getType();
    if (type.holds(typeid(void))) {
        out->vt = win::VT_NULL;
        return;
    }
    // Clearing leaves VT_EMPTY, which is what remains when no branch below takes the type or a
    // content value has no text.
    win::VariantClear(out);
    using Reflection::Type;
    // Types are compared by address, which works because each reflected type is a single object.
    if (&type == &Type::singleton<int>()) {
        out->vt = win::VT_I4;
        out->lVal = value.read<int>();
    } else if (&type == &Type::singleton<bool>()) {
        out->vt = win::VT_BOOL;
        out->boolVal = value.read<bool>() ? win::VARIANT_TRUE : win::VARIANT_FALSE;
    } else if (&type == &Type::singleton<float>()) {
        out->vt = win::VT_R4;
        out->fltVal = value.read<float>();
    } else if (&type == &Type::singleton<double>()) {
        out->vt = win::VT_R8;
        out->dblVal = value.read<double>();
    } else if (&type == &Type::singleton<std::string>()) {
        setText(out, value.read<std::string>());
    } else if (&type == &Type::content()) {
        if (const std::string* text = contentText(value))
            setText(out, *text);
    } else if (&type == &Type::singleton<Reflection::ValueArray>()) {
        const auto* table = value.tryGet<Reflection::ValueArray>();
        // The array belongs to out from here on, and clearing out destroys it along with its
        // elements.
        out->vt = win::VT_ARRAY | win::VT_VARIANT;
        out->parray = ValuesToSafeArray(table ? *table : Reflection::ValueArray());
    }
}

win::SAFEARRAY* ValuesToSafeArray(const std::vector<Reflection::Value>& values) {
    win::SAFEARRAY* array = win::SafeArrayCreateVector(win::VT_VARIANT, 0, static_cast<win::ULONG>(values.size()));
    if (!array)
        throw std::runtime_error("E_FAIL: the array cannot be made");
    // The lock keeps pvData valid while the elements are written in place.
    win::SafeArrayLock(array);
    try {
        for (std::size_t i = 0; i < values.size(); ++i)
            ValueToVariant(values[i], &array->pvData[i]);
    } catch (...) {
        // A locked array cannot be destroyed, so the unlock comes first. Elements not yet reached
        // are still VT_EMPTY, so a half-filled array can be destroyed like a full one.
        win::SafeArrayUnlock(array);
        win::SafeArrayDestroy(array);
        throw;
    }
    win::SafeArrayUnlock(array);
    return array;
}

}  // namespace VNT
