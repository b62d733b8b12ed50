// VARIANTs on the session bus. A VARIANT travels as the D-Bus struct (qv):
// its VARTYPE and a value whose D-Bus type follows from it:
//
//     VT_EMPTY, VT_NULL   y (0)         VT_BSTR      s
//     VT_I2               n             VT_BOOL      b (true is VARIANT_TRUE)
//     VT_I4, VT_ERROR     i             VT_DISPATCH  o (an object path)
//     VT_R4, VT_R8, VT_DATE  d          VT_ARRAY | VT_VARIANT  a(qv)
//
// Anything else (another type, a value of the wrong D-Bus type) is refused;
// VT_EMPTY and VT_NULL are also taken with an empty tuple () from callers in
// the same process (the bus carries none).
// What comes from the bus is outside data: nesting, element counts and
// text bytes are bounded over the whole message before anything is
// allocated for them.
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/com/SafeArray.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

typedef struct _GVariant GVariant;

namespace win {

struct WireLimits {
    std::size_t maxDepth = 16;             // nested arrays
    std::size_t maxElements = 1u << 20;    // VARIANTs in one message
    std::size_t maxTextBytes = 16u << 20;  // string bytes in one message
};

// What a decoding may still use; one per message.
struct WireBudget {
    explicit WireBudget(const WireLimits& limits = WireLimits())
        : limits(limits), elements(limits.maxElements), textBytes(limits.maxTextBytes) {}
    WireLimits limits;
    std::size_t elements;
    std::size_t textBytes;
};

// Finds the live object of a path, with one reference for the caller; null
// for a path that names none.
using WireObjectResolver = std::function<IDispatch*(const std::string& path)>;
// Gives an object (whose reference it takes) its path.
using WireObjectPublisher = std::function<std::string(IDispatch* object)>;

// Decodes one (qv) into out (VariantInit'ed first). On failure out is
// empty and *why (when asked) says what was refused: DISP_E_BADVARTYPE for
// a type the wire does not carry, DISP_E_TYPEMISMATCH for a value of the
// wrong D-Bus type, E_INVALIDARG for an unknown object path, E_OUTOFMEMORY
// when a bound is passed.
HRESULT DecodeWireVariant(GVariant* wire, VARIANT* out, WireBudget& budget, const WireObjectResolver& resolve,
                          std::string* why = nullptr);
// Decodes an a(qv) into a new array (lower bound 0) in *out.
HRESULT DecodeWireArray(GVariant* wire, SAFEARRAY** out, WireBudget& budget, const WireObjectResolver& resolve,
                        std::string* why = nullptr);

// Whether a VARIANT about to be sent fits the wire: arrays nested at most
// limits.maxDepth deep, at most limits.maxElements values, and at most
// maxBytes once encoded (counted from above, text as its UTF-8). A message
// past the bus's own bounds would cost the sender its connection, so what
// does not fit is answered as a failure instead. False with the reason in
// *why.
bool WireVariantFits(const VARIANT& value, const WireLimits& limits, std::size_t maxBytes, std::string* why = nullptr);

// Encodes a VARIANT as a floating (qv), an array as a floating a(qv).
// Interfaces are published; a type the wire does not carry goes as VT_EMPTY.
GVariant* EncodeWireVariant(const VARIANT& value, const WireObjectPublisher& publish);
GVariant* EncodeWireArray(SAFEARRAY* array, const WireObjectPublisher& publish);

// The serialised bytes of an a(qv) decoded with no objects known (every
// path refused), for checking the decoder on arbitrary input.
HRESULT DecodeWireBytes(const void* data, std::size_t size, SAFEARRAY** out, const WireLimits& limits,
                        std::string* why = nullptr);

}  // namespace win
