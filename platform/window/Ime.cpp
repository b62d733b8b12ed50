#include "platform/window/Ime.h"

#include "platform/window/Windows.h"

#include <map>

namespace win {

namespace {

// User-interface thread only, as the windows are. Entries of windows that
// went are dropped when the table is next changed.
std::map<HWND, COMPOSITIONFORM>& forms()
{
    static std::map<HWND, COMPOSITIONFORM> table;
    return table;
}

HWND windowOf(HIMC context) { return reinterpret_cast<HWND>(context); }

}  // namespace

HIMC ImmGetContext(HWND hwnd) { return IsWindow(hwnd) ? reinterpret_cast<HIMC>(hwnd) : nullptr; }

BOOL ImmReleaseContext(HWND hwnd, HIMC context) { return context && windowOf(context) == hwnd ? TRUE : FALSE; }

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form)
{
    const HWND hwnd = windowOf(context);
    if (!form || !IsWindow(hwnd))
        return FALSE;
    for (auto it = forms().begin(); it != forms().end();)
        it = IsWindow(it->first) ? std::next(it) : forms().erase(it);
    forms()[hwnd] = *form;
    return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form)
{
    const HWND hwnd = windowOf(context);
    if (!form || !IsWindow(hwnd))
        return FALSE;
    const auto it = forms().find(hwnd);
    *form = it != forms().end() ? it->second : COMPOSITIONFORM{};
    return TRUE;
}

}  // namespace win
