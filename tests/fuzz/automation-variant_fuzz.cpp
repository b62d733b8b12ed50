// The wire decoder of the automation server: arbitrary bytes read as the
// a(qv) a client sends (nested arrays, texts, numbers, object paths that
// name no object). A decoded array must encode again and decode to the
// same text, and fit as an answer within the same limits; nothing it
// allocates may pass the limits.
#include "platform/com/WireVariant.h"

#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

std::size_t countValues(const win::SAFEARRAY* array) {
    std::size_t count = array->cElements;
    for (win::ULONG i = 0; i < array->cElements; ++i)
        if (array->pvData[i].vt == (win::VT_ARRAY | win::VT_VARIANT))
            count += countValues(array->pvData[i].parray);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    win::WireLimits limits;
    limits.maxDepth = 8;
    limits.maxElements = 4096;
    limits.maxTextBytes = 1 << 16;
    win::SAFEARRAY* array = nullptr;
    const win::HRESULT hr = win::DecodeWireBytes(data, size, &array, limits);
    require(win::SUCCEEDED(hr) == (array != nullptr));
    if (!array)
        return 0;
    require(countValues(array) <= limits.maxElements);
    // What a client may send, an answer may carry back.
    win::VARIANT answer;
    answer.vt = win::VT_ARRAY | win::VT_VARIANT;
    answer.parray = array;
    win::WireLimits answerLimits = limits;
    ++answerLimits.maxElements;  // the answer's own array
    require(win::WireVariantFits(answer, answerLimits, std::size_t(1) << 30));
    GVariant* wire = g_variant_ref_sink(win::EncodeWireArray(array, nullptr));
    win::WireBudget budget(limits);
    win::SAFEARRAY* again = nullptr;
    require(win::DecodeWireArray(wire, &again, budget, nullptr) == win::S_OK);
    GVariant* back = g_variant_ref_sink(win::EncodeWireArray(again, nullptr));
    require(g_variant_equal(wire, back));
    g_variant_unref(wire);
    g_variant_unref(back);
    win::SafeArrayDestroy(again);
    win::SafeArrayDestroy(array);
    return 0;
}
