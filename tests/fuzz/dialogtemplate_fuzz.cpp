// Dialogs made from arbitrary templates on the headless screen: a template
// that does not fit its bytes fails with null and an error, never reads
// past its end (the input lies in an allocation of exactly its size), and
// a child-dialog template nested into itself stops at the nesting limit.
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/uitest/Screen.h"
#include "platform/win/CRuntime.h"
#include "platform/window/Windows.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace win;

namespace {

uitest::Screen& screen() {
    static uitest::Screen* shared = [] {
        auto* made = new uitest::Screen;
        RegisterControlClasses();
        return made;
    }();
    return *shared;
}

HWND owner() {
    static HWND made =
        CreateWindowEx(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    return made;
}

INT_PTR quietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    screen();
    std::unique_ptr<BYTE[]> exact(new BYTE[size ? size : 1]);
    if (size)
        std::memcpy(exact.get(), data, size);
    SetLastError(0);
    HWND parent = owner();
    HWND first = nullptr;
    // Each dialog is made inside the one before (a child template nests;
    // a top-level one is owned), up to past the nesting limit.
    for (int depth = 0; depth <= kMaxDialogNesting + 1; ++depth) {
        HWND dialog = createDialogFromBytes(nullptr, exact.get(), static_cast<DWORD>(size), parent, quietProc, 0);
        if (!dialog) {
            if (GetLastError() == 0)
                std::abort();  // a failure always says why
            break;
        }
        if (depth >= kMaxDialogNesting && (GetWindowLongPtr(dialog, GWL_STYLE) & WS_CHILD))
            std::abort();  // nested deeper than allowed
        if (!first)
            first = dialog;
        parent = dialog;
        if (!(GetWindowLongPtr(dialog, GWL_STYLE) & WS_CHILD))
            break;
    }
    if (first && IsWindow(first))
        DestroyWindow(first);
    uitest::Screen::pump();
    return 0;
}
