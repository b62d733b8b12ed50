/*
 * Allocates, measures and frees counted UTF-16 strings, and converts them to and from UTF-8. A
 * string is one malloc block holding a four-byte count, the characters and a zero, and callers get
 * a pointer to the characters. The length and free functions step back from it to the block's
 * start, so they need null or a pointer made here.
 */
#include "platform/com/Bstr.h"

#include "platform/com/Utf16.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace win {

namespace {
constexpr std::size_t kPrefix = sizeof(std::uint32_t);
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length) {
    // Keeps the whole block below 2^31 bytes: the longest text, 1073741820 characters, takes 4 +
    // 2147483640 + 2 = 2147483646.
    if (length > (0x7FFFFFFFu - kPrefix) / sizeof(OLECHAR) - 1)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + (length + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    // The count is in bytes and leaves out the terminator: 3 characters store 6.
    const std::uint32_t bytes = length * sizeof(OLECHAR);
    std::memcpy(block, &bytes, kPrefix);
    auto* chars = reinterpret_cast<OLECHAR*>(block + kPrefix);
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(LPCOLESTR text) {
    if (!text)
        return nullptr;
    UINT length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

UINT SysStringByteLen(BSTR text) {
    if (!text)
        return 0;
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - kPrefix, kPrefix);
    return bytes;
}

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

BSTR SysAllocStringUtf8(const std::string& text) {
    const std::u16string wide = Utf16FromUtf8(text);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string Utf8FromBstr(BSTR text) { return text ? Utf8FromUtf16(text, SysStringLen(text)) : std::string(); }

}  // namespace win
