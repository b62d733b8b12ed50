// One input event of the 3D view, as the window's input layer makes it.
#pragma once

#include <cstdint>

namespace VNT {

// What an event can ask of the window that made it.
class IInputSource {
public:
    // Captures (true) or releases (false) the mouse.
    virtual void captureMouse(bool capture) = 0;
    // Whether the key (an input-layer key code, such as 303 and 304 for the
    // shift keys or 305 and 306 for the control keys) is held now.
    virtual bool isKeyDown(std::int32_t key) const { return false; }
    // Holds the key down (true) or lets it go (false) as if it were pressed
    // on the keyboard: on-screen key buttons drive the game this way.
    virtual void setKeyDown(std::int32_t key, bool down) {}

protected:
    ~IInputSource() = default;
};

struct UserInputEvent {
    enum Type : std::int32_t {
        NONE = 0,
        RIGHT_BUTTON_DOWN = 1,
        RIGHT_BUTTON_UP = 2,
        LEFT_BUTTON_DOWN = 3,
        LEFT_BUTTON_UP = 4,
        MOUSE_MOVE = 5,
        LOOK_MOVE = 6,
        MOUSE_IDLE = 7,
        WHEEL_FORWARD = 8,
        WHEEL_BACKWARD = 9,
        KEY_DOWN = 10,
        KEY_UP = 11,
        FOCUS_LOST = 12,
        FOCUS_GAINED = 13
    };
    // Key codes of the keys that are not printable.
    enum Key : std::int32_t {
        KEY_BACKSPACE = 8,
        KEY_ESCAPE = 27,
        KEY_PAGE_UP = 280,
        KEY_PAGE_DOWN = 281,
        KEY_F1 = 282,
        KEY_RIGHT_SHIFT = 303,
        KEY_LEFT_SHIFT = 304,
        KEY_RIGHT_CTRL = 305,
        KEY_LEFT_CTRL = 306
    };

    std::int32_t type = NONE;
    std::int32_t key = 0;
    std::int32_t modifiers = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    // Relative motion (type 6) since the last event.
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    // The size of the view the pointer position lies in; 0 when the view
    // has not reported one.
    std::int16_t viewWidth = 0;
    std::int16_t viewHeight = 0;
    IInputSource* source = nullptr;

    // Whether the source reports the key held; false without a source.
    bool isKeyDown(std::int32_t code) const { return source && source->isKeyDown(code); }

    // Types 1 to 7 carry a pointer position.
    bool isMouseEvent() const { return type >= RIGHT_BUTTON_DOWN && type <= MOUSE_IDLE; }
};

}  // namespace VNT
