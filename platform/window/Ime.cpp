/*
 * Keeps two tables keyed by window, one of composition forms and one of result strings, and
 * answers the context calls from them. A context is the window handle cast to another type, so
 * nothing is allocated or freed and a context goes stale with its window. The text stored by
 * setCompositionResult stays in code points and is encoded to UTF-8 at each read.
 */
#include "platform/window/Ime.h"

#include "platform/window/Windows.h"

#include "platform/gdi/text/FontEngine.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace win {

namespace {

// User-interface thread only, as the windows are. Entries of windows that
// went are dropped when the table is next changed.
std::map<HWND, COMPOSITIONFORM>& forms() {
    static std::map<HWND, COMPOSITIONFORM> table;
    return table;
}

std::map<HWND, std::u32string>& results() {
    static std::map<HWND, std::u32string> table;
    return table;
}

// Runs before an insertion, so entries of windows that went don't pile up; erase hands back the
// next iterator, which keeps the walk valid.
template <class Table>
void dropGone(Table& table) {
    for (auto it = table.begin(); it != table.end();)
        it = IsWindow(it->first) ? std::next(it) : table.erase(it);
}

HWND windowOf(HIMC context) { return reinterpret_cast<HWND>(context); }

}  // namespace

HIMC ImmGetContext(HWND hwnd) { return IsWindow(hwnd) ? reinterpret_cast<HIMC>(hwnd) : nullptr; }

BOOL ImmReleaseContext(HWND hwnd, HIMC context) { return context && windowOf(context) == hwnd ? TRUE : FALSE; }

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
    const HWND hwnd = windowOf(context);
    if (!form || !IsWindow(hwnd))
        return FALSE;
    dropGone(forms());
    forms()[hwnd] = *form;
    return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form) {
    const HWND hwnd = windowOf(context);
    if (!form || !IsWindow(hwnd))
        return FALSE;
    const auto it = forms().find(hwnd);
    *form = it != forms().end() ? it->second : COMPOSITIONFORM{};
    return TRUE;
}

LONG ImmGetCompositionString(HIMC context, DWORD index, void* buffer, DWORD bytes) {
    const HWND hwnd = windowOf(context);
    if (!IsWindow(hwnd))
        return IMM_ERROR_NODATA;
    if (index == GCS_COMPSTR)
        return 0;
    if (index != GCS_RESULTSTR)
        return IMM_ERROR_NODATA;
    const std::string text = encodeUtf8(compositionResult(hwnd));
    if (bytes == 0 || !buffer)
        return static_cast<LONG>(text.size());
    // For the two bytes C3 A9 and a buffer of 1, n starts at 1, text[1] is a continuation byte,
    // and n falls to 0: nothing is copied.
    std::size_t n = std::min<std::size_t>(bytes, text.size());
    // Back off to the start of a character.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, text.data(), n);
    return static_cast<LONG>(n);
}

void setCompositionResult(HWND hwnd, const std::u32string& text) {
    if (!IsWindow(hwnd))
        return;
    dropGone(results());
    results()[hwnd] = text;
}

std::u32string compositionResult(HWND hwnd) {
    const auto it = results().find(hwnd);
    // The window is checked again because its entry outlives it until the next change of the
    // table.
    return it != results().end() && IsWindow(hwnd) ? it->second : std::u32string();
}

std::vector<UINT> narrowCharacterUnits(char32_t character) {
    if (character == 0 || character > 0x10FFFF)
        return {};
    if (character < 0x80 || character > 0xFF)
        return {static_cast<UINT>(character)};
    // 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    return {0xC0u | (static_cast<UINT>(character) >> 6), 0x80u | (static_cast<UINT>(character) & 0x3F)};
}

}  // namespace win
