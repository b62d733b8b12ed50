// Text other programs put on the clipboard is pasted into edits: any bytes
// must decode to characters without NUL, surrogates or values past U+10FFFF,
// and what the edit gives back as UTF-8 must decode to the same characters.
#include "platform/comctl/edit/EditText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u32string chars =
        win::decodeText(reinterpret_cast<const char*>(data), static_cast<std::ptrdiff_t>(size));
    if (chars.size() > size)
        std::abort();  // never more characters than bytes
    for (char32_t c : chars)
        if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            std::abort();
    const std::string bytes = win::encodeText(chars);
    if (win::decodeText(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size())) != chars)
        std::abort();
    std::size_t start = 0, end = 0;
    win::wordAt(chars, size % (chars.size() + 1), &start, &end);
    if (start > end || end > chars.size())
        std::abort();
    return 0;
}
