// Scripted input and time for the headless screen. Steps run in order when
// Screen::run pumps the queue empty, or when a message loop inside a window
// procedure would block.
#pragma once

#include "platform/window/RawInput.h"
#include "platform/window/WinTypes.h"

#include <chrono>
#include <functional>
#include <string>

namespace win {
class HeadlessBackend;
}

namespace uitest {

class Script {
public:
    explicit Script(win::HeadlessBackend& backend) : backend_(backend) {}

    // Moves the pointer to a point in a window's client coordinates (taken
    // when the step runs) or on the screen.
    Script& move(win::HWND hwnd, win::POINT client);
    Script& moveTo(win::POINT screen);
    Script& down(int button = 0);
    Script& up(int button = 0);
    Script& click(win::HWND hwnd, win::POINT client, int button = 0);
    Script& wheel(int delta);
    Script& keyDown(int vk);
    Script& keyUp(int vk);
    Script& key(int vk);
    Script& chars(const std::string& text);
    // An input method finishing a composition of the UTF-8 text.
    Script& composition(const std::string& text);
    // Advances the virtual clock, stopping at every timer due on the way so
    // that each can fire as on an idle thread.
    Script& advance(win::DWORD milliseconds);
    Script& advance(std::chrono::milliseconds duration) { return advance(static_cast<win::DWORD>(duration.count())); }
    Script& call(std::function<void()> action, std::string description = "call");

private:
    Script& input(const win::RawInput& in, std::string description);

    win::HeadlessBackend& backend_;
    win::POINT pointer_;
};

}  // namespace uitest
