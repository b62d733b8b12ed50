/*
 * Translates variants and arrays to and from GVariant: (qv), a VARTYPE number with a boxed value,
 * and a(qv) for arrays. decodeVariant and decodeArray call each other for nested arrays and draw
 * on one WireBudget, passed by reference, which bounds the number of values and the amount of text
 * over the whole tree. EncodeWireVariant and EncodeWireArray recurse in the same way but check no
 * limits; WireVariantFits measures a value against limits without encoding it.
 */
#include "platform/com/WireVariant.h"

#include <glib.h>

#include <cstring>

namespace win {

namespace {

HRESULT refuse(HRESULT code, const std::string& text, std::string* why) {
    if (why)
        *why = text;
    return code;
}

bool ofType(GVariant* value, const char* type) { return g_variant_is_of_type(value, G_VARIANT_TYPE(type)); }

HRESULT decodeArray(GVariant* wire, SAFEARRAY** out, WireBudget& budget, const WireObjectResolver& resolve,
                    std::string* why, std::size_t depth);

HRESULT decodeVariant(GVariant* wire, VARIANT* out, WireBudget& budget, const WireObjectResolver& resolve,
                      std::string* why, std::size_t depth) {
    // out is reset first and gets its new type after the boxed value has been checked, so a
    // refused value leaves it VT_EMPTY.
    VariantInit(out);
    if (!wire || !ofType(wire, "(qv)"))
        return refuse(DISP_E_TYPEMISMATCH, "a VARIANT is (qv)", why);
    if (budget.elements == 0)
        return refuse(E_OUTOFMEMORY, "too many values", why);
    // An array pays for itself here and again for its elements, so a variant holding the array [1,
    // 2] costs 3.
    --budget.elements;
    guint16 vt = 0;
    GVariant* boxed = nullptr;
    g_variant_get(wire, "(qv)", &vt, &boxed);
    HRESULT hr = S_OK;
    // The GLib getters require a value of the matching type, so expect checks the boxed type
    // before one is called and records a refusal in hr.
    const auto expect = [&](const char* type) {
        if (ofType(boxed, type))
            return true;
        hr = refuse(DISP_E_TYPEMISMATCH, "VARTYPE " + std::to_string(vt) + " carries " + type, why);
        return false;
    };
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        // The marker byte; an empty tuple, which no bus carries, is taken
        // from callers in the same process.
        if (ofType(boxed, "()") || expect("y"))
            out->vt = vt;
        break;
    case VT_I2:
        if (expect("n")) {
            out->vt = VT_I2;
            out->iVal = g_variant_get_int16(boxed);
        }
        break;
    case VT_I4:
    case VT_ERROR:
        if (expect("i")) {
            out->vt = vt;
            out->lVal = g_variant_get_int32(boxed);
        }
        break;
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        if (expect("d")) {
            const double d = g_variant_get_double(boxed);
            out->vt = vt;
            if (vt == VT_R4)
                out->fltVal = static_cast<float>(d);
            else
                out->dblVal = d;
        }
        break;
    case VT_BOOL:
        if (expect("b")) {
            out->vt = VT_BOOL;
            out->boolVal = g_variant_get_boolean(boxed) ? VARIANT_TRUE : VARIANT_FALSE;
        }
        break;
    case VT_BSTR:
        if (expect("s")) {
            gsize length = 0;
            const gchar* text = g_variant_get_string(boxed, &length);
            // The length is in UTF-8 bytes and is charged before the copy is made, so text over
            // the budget is refused without allocating for it.
            if (length > budget.textBytes) {
                hr = refuse(E_OUTOFMEMORY, "too much text", why);
                break;
            }
            budget.textBytes -= length;
            BSTR made = SysAllocStringUtf8(std::string(text, length));
            // A null BSTR counts as a failure only when there was text to hold.
            if (!made && length) {
                hr = refuse(E_OUTOFMEMORY, "no memory for the text", why);
                break;
            }
            out->vt = VT_BSTR;
            out->bstrVal = made;
        }
        break;
    case VT_DISPATCH:
        if (expect("o")) {
            const std::string path = g_variant_get_string(boxed, nullptr);
            // An empty resolver, as DecodeWireBytes passes, means that objects are refused. The
            // pointer is stored without AddRef, so the variant takes over the resolver's reference
            // and VariantClear releases it later.
            IDispatch* object = resolve ? resolve(path) : nullptr;
            if (!object) {
                hr = refuse(E_INVALIDARG, "no object at " + path, why);
                break;
            }
            out->vt = VT_DISPATCH;
            out->punkVal = object;
        }
        break;
    case VT_ARRAY | VT_VARIANT:
        if (expect("a(qv)")) {
            // depth counts the arrays already entered through variants. With maxDepth 2, a variant
            // at depth 0 or 1 may hold an array and one at depth 2 may not.
            if (depth >= budget.limits.maxDepth) {
                hr = refuse(E_OUTOFMEMORY, "arrays nested too deeply", why);
                break;
            }
            SAFEARRAY* array = nullptr;
            hr = decodeArray(boxed, &array, budget, resolve, why, depth + 1);
            if (SUCCEEDED(hr)) {
                out->vt = VT_ARRAY | VT_VARIANT;
                out->parray = array;
            }
        }
        break;
    default: hr = refuse(DISP_E_BADVARTYPE, "VARTYPE " + std::to_string(vt) + " does not travel", why); break;
    }
    // g_variant_get handed over a reference to boxed, so the cases leave by break, not return, to
    // reach this line.
    g_variant_unref(boxed);
    return hr;
}

HRESULT decodeArray(GVariant* wire, SAFEARRAY** out, WireBudget& budget, const WireObjectResolver& resolve,
                    std::string* why, std::size_t depth) {
    *out = nullptr;
    if (!wire || !ofType(wire, "a(qv)"))
        return refuse(DISP_E_TYPEMISMATCH, "an array is a(qv)", why);
    const gsize count = g_variant_n_children(wire);
    // Each element costs at least one from the budget: refuse before the
    // array is allocated.
    if (count > budget.elements || count > kMaxSafeArrayElements)
        return refuse(E_OUTOFMEMORY, "too many values", why);
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
    if (!array)
        return refuse(E_OUTOFMEMORY, "no memory for the array", why);
    for (gsize i = 0; i < count; ++i) {
        GVariant* child = g_variant_get_child_value(wire, i);
        const HRESULT hr = decodeVariant(child, &array->pvData[i], budget, resolve, why, depth);
        g_variant_unref(child);
        if (FAILED(hr)) {
            // Destroying the array also releases the elements decoded before the failure; *out is
            // still null.
            SafeArrayDestroy(array);
            return hr;
        }
    }
    *out = array;
    return S_OK;
}

// What VT_EMPTY and VT_NULL carry: the bus carries no empty tuple.
GVariant* noValue() { return g_variant_new_byte(0); }

// The most one (qv) costs on the wire besides its text: the struct's
// alignment, the VARTYPE, the variant's signature and an 8-byte value.
constexpr std::size_t kWireValueBytes = 24;

// Measures the UTF-8 size without converting: the units U+0061, U+00E9 and U+20AC count 1, 2 and 3
// bytes.
std::size_t utf8Bytes(BSTR text) {
    const UINT length = SysStringLen(text);
    std::size_t bytes = 0;
    for (UINT i = 0; i < length; ++i) {
        const char16_t unit = static_cast<char16_t>(text[i]);
        // A surrogate pair is four bytes, two per unit.
        bytes += unit < 0x80 ? 1 : unit < 0x800 || (unit >= 0xD800 && unit < 0xE000) ? 2 : 3;
    }
    return bytes;
}

// Running totals shared by the whole recursion of fits, together with the bounds they are held
// against. limits is a reference, so what it refers to must outlive the count.
struct FitCount {
    const WireLimits& limits;
    std::size_t maxBytes;
    std::size_t elements = 0;
    std::size_t bytes = 0;
};

bool fits(const VARIANT& value, FitCount& count, std::size_t depth, std::string* why) {
    // Counting comes before the test, so exactly maxElements values pass. refuse stores the reason
    // and the comma operator then yields false.
    if (++count.elements > count.limits.maxElements)
        return refuse(E_OUTOFMEMORY, "too many values", why), false;
    // A value costs 24 bytes plus its text: an array of "ab" and "c" comes to 3 * 24 + 3 = 75.
    count.bytes += kWireValueBytes;
    if (value.vt == VT_BSTR)
        count.bytes += utf8Bytes(value.bstrVal);
    if (count.bytes > count.maxBytes)
        return refuse(E_OUTOFMEMORY, "the answer is too large", why), false;
    if (value.vt != (VT_ARRAY | VT_VARIANT) || !value.parray)
        return true;
    // As the decoder counts: the outer array and maxDepth arrays within.
    if (depth > count.limits.maxDepth)
        return refuse(E_OUTOFMEMORY, "arrays nested too deeply", why), false;
    for (ULONG i = 0; i < value.parray->cElements; ++i)
        if (!fits(value.parray->pvData[i], count, depth + 1, why))
            return false;
    return true;
}

}  // namespace

bool WireVariantFits(const VARIANT& value, const WireLimits& limits, std::size_t maxBytes, std::string* why) {
    FitCount count{limits, maxBytes};
    return fits(value, count, 0, why);
}

// The budget is the caller's and stays reduced afterwards, so several calls can share one.
HRESULT DecodeWireVariant(GVariant* wire, VARIANT* out, WireBudget& budget, const WireObjectResolver& resolve,
                          std::string* why) {
    if (!out)
        return E_POINTER;
    return decodeVariant(wire, out, budget, resolve, why, 0);
}

HRESULT DecodeWireArray(GVariant* wire, SAFEARRAY** out, WireBudget& budget, const WireObjectResolver& resolve,
                        std::string* why) {
    if (!out)
        return E_POINTER;
    return decodeArray(wire, out, budget, resolve, why, 0);
}

// Returns a floating reference, for the caller to sink or to pass to a container that does.
GVariant* EncodeWireVariant(const VARIANT& value, const WireObjectPublisher& publish) {
    VARTYPE vt = value.vt;
    GVariant* boxed = nullptr;
    switch (vt) {
    case VT_I2: boxed = g_variant_new_int16(value.iVal); break;
    case VT_I4:
    case VT_ERROR: boxed = g_variant_new_int32(value.lVal); break;
    case VT_R4: boxed = g_variant_new_double(value.fltVal); break;
    case VT_R8:
    case VT_DATE: boxed = g_variant_new_double(value.dblVal); break;
    case VT_BOOL: boxed = g_variant_new_boolean(value.boolVal != VARIANT_FALSE); break;
    case VT_BSTR: {
        const std::string text = Utf8FromBstr(value.bstrVal);
        boxed = g_variant_new_string(text.c_str());
        break;
    }
    case VT_DISPATCH: {
        // The path "/" stands for no object: a null pointer, no publisher, or an object without
        // IDispatch.
        std::string path = "/";
        if (value.punkVal && publish) {
            IDispatch* object = nullptr;
            if (SUCCEEDED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object))))
                path = publish(object);
        }
        boxed = g_variant_new_object_path(path.c_str());
        break;
    }
    case VT_ARRAY | VT_VARIANT: boxed = EncodeWireArray(value.parray, publish); break;
    case VT_NULL: boxed = noValue(); break;
    default:
        // A type with no wire form here, VT_I8 for example, is sent as VT_EMPTY; the tag changes
        // with the value so that the two agree.
        vt = VT_EMPTY;
        boxed = noValue();
        break;
    }
    return g_variant_new("(q@v)", vt, g_variant_new_variant(boxed));
}

GVariant* EncodeWireArray(SAFEARRAY* array, const WireObjectPublisher& publish) {
    GVariantBuilder builder;
    // Naming the type up front lets a null or empty array end as a valid, empty a(qv).
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(qv)"));
    if (array)
        for (ULONG i = 0; i < array->cElements; ++i)
            g_variant_builder_add_value(&builder, EncodeWireVariant(array->pvData[i], publish));
    return g_variant_builder_end(&builder);
}

HRESULT DecodeWireBytes(const void* data, std::size_t size, SAFEARRAY** out, const WireLimits& limits,
                        std::string* why) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    GBytes* bytes = g_bytes_new(data, size);
    // FALSE says that the bytes are not known to be in normal form, so GLib checks them as it
    // reads and gives default values for malformed parts. The new value holds its own reference to
    // bytes, so the local one can go at once.
    GVariant* wire = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE("a(qv)"), bytes, FALSE));
    g_bytes_unref(bytes);
    WireBudget budget(limits);
    const HRESULT hr = decodeArray(wire, out, budget, nullptr, why, 0);
    g_variant_unref(wire);
    return hr;
}

}  // namespace win
