/*
 * Turns test actions into steps queued on the headless back end; queuing injects nothing by
 * itself. A step's function runs later and returns true when it is finished, or false to be run
 * again, which only advance() uses. Keys, characters and moveTo() fix their input when queued,
 * while move(), the buttons and the wheel work out the position when the step runs, and so see
 * where earlier steps left the window and the cursor. The public methods return the script for
 * chaining.
 */
#include "platform/uitest/Script.h"

#include "platform/gdi/text/FontEngine.h"
#include "platform/window/headless/HeadlessBackend.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

#include <memory>

namespace uitest {

Script& Script::input(const win::RawInput& in, std::string description) {
    // The lambda holds its own copy of the input, so a caller may change and reuse its variable
    // once this returns.
    backend_.pushStep(win::HeadlessBackend::Step{std::move(description), [in] {
                                                     win::injectInput(in);
                                                     return true;
                                                 }});
    return *this;
}

Script& Script::move(win::HWND hwnd, win::POINT client) {
    backend_.pushStep(win::HeadlessBackend::Step{"move", [hwnd, client] {
                                                     win::RawInput in;
                                                     in.kind = win::RawInput::Kind::MouseMove;
                                                     in.point = client;
                                                     // Converted in place while the step runs, so a
                                                     // window moved by an earlier step is still hit at
                                                     // the same client point.
                                                     win::ClientToScreen(hwnd, &in.point);
                                                     win::injectInput(in);
                                                     return true;
                                                 }});
    return *this;
}

Script& Script::moveTo(win::POINT screen) {
    win::RawInput in;
    in.kind = win::RawInput::Kind::MouseMove;
    in.point = screen;
    return input(in, "move");
}

namespace {

// Call this from inside a running step: at queuing time the cursor has not yet followed the moves
// queued before it.
win::RawInput buttonAtCursor(win::RawInput::Kind kind, int button) {
    win::RawInput in;
    in.kind = kind;
    in.button = button;
    win::GetCursorPos(&in.point);
    return in;
}

}  // namespace

Script& Script::down(int button) {
    backend_.pushStep(win::HeadlessBackend::Step{"button down", [button] {
                                                     win::injectInput(
                                                         buttonAtCursor(win::RawInput::Kind::ButtonDown, button));
                                                     return true;
                                                 }});
    return *this;
}

Script& Script::up(int button) {
    backend_.pushStep(win::HeadlessBackend::Step{"button up", [button] {
                                                     win::injectInput(
                                                         buttonAtCursor(win::RawInput::Kind::ButtonUp, button));
                                                     return true;
                                                 }});
    return *this;
}

Script& Script::click(win::HWND hwnd, win::POINT client, int button) {
    // Three separate steps, so Screen::run pumps the queue between the move, the press and the
    // release.
    return move(hwnd, client).down(button).up(button);
}

Script& Script::wheel(int delta) {
    // At the pointer, as a device's notch comes.
    backend_.pushStep(win::HeadlessBackend::Step{"wheel", [delta] {
                                                     // The 0 merely fills the button parameter; the
                                                     // helper is used here for the cursor position.
                                                     win::RawInput in = buttonAtCursor(win::RawInput::Kind::Wheel, 0);
                                                     in.wheelDelta = delta;
                                                     win::injectInput(in);
                                                     return true;
                                                 }});
    return *this;
}

Script& Script::keyDown(int vk) {
    win::RawInput in;
    in.kind = win::RawInput::Kind::KeyDown;
    in.vk = vk;
    return input(in, "key down");
}

Script& Script::keyUp(int vk) {
    win::RawInput in;
    in.kind = win::RawInput::Kind::KeyUp;
    in.vk = vk;
    return input(in, "key up");
}

Script& Script::key(int vk) { return keyDown(vk).keyUp(vk); }

Script& Script::chars(const std::string& text) {
    // One step for each byte, without decoding UTF-8; use composition() for text that needs it.
    // Reading through unsigned char keeps byte 0xE9 at 233 where a signed char would give -23.
    for (unsigned char c : text) {
        win::RawInput in;
        in.kind = win::RawInput::Kind::Char;
        in.character = c;
        input(in, "character");
    }
    return *this;
}

Script& Script::composition(const std::string& text) {
    // One variable serves all three steps, which works because input() copies it each time. The
    // text is set for the result alone and cleared again before the end.
    win::RawInput in;
    in.kind = win::RawInput::Kind::CompositionStart;
    input(in, "composition start");
    in.kind = win::RawInput::Kind::CompositionResult;
    in.text = win::decodeUtf8(text);
    input(in, "composition result");
    in.kind = win::RawInput::Kind::CompositionEnd;
    in.text.clear();
    return input(in, "composition end");
}

Script& Script::advance(win::DWORD milliseconds) {
    // The step may run several times, so its progress lives behind shared pointers: the lambda's
    // captures are const inside it, and copies of the function must share one target.
    auto target = std::make_shared<win::DWORD>(0);
    auto started = std::make_shared<bool>(false);
    win::HeadlessBackend* backend = &backend_;
    backend_.pushStep(win::HeadlessBackend::Step{"advance", [backend, milliseconds, target, started] {
                                                     // The target is measured from the clock at the first
                                                     // run, not at queuing, so consecutive advances add
                                                     // up.
                                                     if (!*started) {
                                                         *started = true;
                                                         *target = backend->tickCount() + milliseconds;
                                                     }
                                                     const win::DWORD now = backend->tickCount();
                                                     win::DWORD next = 0;
                                                     // From 1000 with 500 to go and a timer at 1200, the
                                                     // clock first stops at 1200 and returns false, so
                                                     // the timer can fire before the step runs again;
                                                     // with nothing else due earlier it then jumps to
                                                     // 1500. Signed differences keep this right when the
                                                     // tick count wraps: from 0xFFFFFF00 to 0x10 is 272.
                                                     // Requiring next to be after now means that each
                                                     // repeat moves the clock forward.
                                                     if (win::nextWakeTime(&next) &&
                                                         static_cast<std::int32_t>(next - now) > 0 &&
                                                         static_cast<std::int32_t>(next - *target) < 0) {
                                                         backend->setClock(next);
                                                         return false;
                                                     }
                                                     // A timer due exactly at the target needs no stop of
                                                     // its own, since the clock lands on it here.
                                                     backend->setClock(*target);
                                                     return true;
                                                 }});
    return *this;
}

Script& Script::call(std::function<void()> action, std::string description) {
    // The action is copied, but whatever it captured by reference must live until the step has
    // run.
    backend_.pushStep(win::HeadlessBackend::Step{std::move(description), [action] {
                                                     action();
                                                     return true;
                                                 }});
    return *this;
}

}  // namespace uitest
