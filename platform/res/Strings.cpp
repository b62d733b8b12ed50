/*
 * Finds a string by decoding the whole block its id falls in and taking one entry, in the given
 * module and then the application's; LoadString adds a bounded copy into the caller's buffer.
 */
#include "platform/res/Strings.h"

#include "platform/res/Resources.h"
#include "platform/res/layouts/StringBlock.h"

#include <cstring>

namespace win {

namespace {

bool entryIn(HINSTANCE module, UINT id, std::string* text) {
    const HRSRC found = FindResource(module, MAKEINTRESOURCE(stringBlockOf(id & 0xFFFF)), RT_STRING);
    if (!found)
        return false;
    std::array<std::string, 16> strings;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    if (!readStringBlock(bytes, SizeofResource(module, found), &strings))
        return false;
    std::string& entry = strings[stringIndexOf(id & 0xFFFF)];
    // Reported as not found, which lets loadStringText go on to the application's block.
    if (entry.empty())
        return false;
    *text = std::move(entry);
    return true;
}

}  // namespace

bool loadStringText(HINSTANCE module, UINT id, std::string* text) {
    if (id > 0xFFFF)
        return false;
    const HINSTANCE application = applicationResourceModule();
    // The comparison avoids searching the application's module twice when it was the one given.
    return (module && entryIn(module, id, text)) || (module != application && entryIn(application, id, text));
}

int LoadString(HINSTANCE module, UINT id, char* buffer, int size) {
    std::string text;
    if (!buffer || size <= 0)
        return 0;
    if (!loadStringText(module, id, &text)) {
        buffer[0] = 0;
        return 0;
    }
    // One byte is kept for the zero. With "aé" (3 bytes) and size 3 the cut at 2 falls inside the
    // é, so only "a" is copied.
    std::size_t n = text.size() < std::size_t(size - 1) ? text.size() : std::size_t(size - 1);
    // Back off to the start of a character when the cut falls inside one.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

}  // namespace win
