// Input as a back end reports it, before the core turns it into window
// messages. Real and synthetic input enter through the same call.
#pragma once

#include "platform/window/WinTypes.h"

#include <string>

namespace win {

struct RawInput {
    // The composition kinds come from an input method, in this order, and
    // reach the focus window as WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION
    // with GCS_RESULTSTR (the text becomes its context's result string) and
    // WM_IME_ENDCOMPOSITION.
    enum class Kind {
        MouseMove,
        ButtonDown,
        ButtonUp,
        Wheel,
        KeyDown,
        KeyUp,
        Char,
        CompositionStart,
        CompositionResult,
        CompositionEnd
    };
    Kind kind = Kind::MouseMove;
    POINT point;         // screen coordinates (mouse kinds)
    int button = 0;      // 0 left, 1 right, 2 middle
    int wheelDelta = 0;  // multiples of 120
    int vk = 0;          // virtual key (key kinds)
    int scanCode = 0;    // set-1 scan code; 0 takes the key's usual one
    bool extended = false;
    UINT character = 0;   // Char: the character, as WM_CHAR carries it
    std::u32string text;  // CompositionResult: the finished text
    // The time the device stamped the item with, in milliseconds of its
    // own clock (the X server's), when it gives one (`timed`). A double
    // click is timed by it: a slow turn of the UI thread between reading
    // two presses does not part them into two clicks.
    bool timed = false;
    DWORD deviceTime = 0;
};

// Queues the input for the UI thread (the thread that installed the back
// end); its messages are made when the thread retrieves it. Thread-safe.
void injectInput(const RawInput& input);

}  // namespace win
