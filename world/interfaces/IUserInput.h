// The user input of a view as the controller service (characters) keeps it:
// the keys held, the mouse capture and the cursor.
#pragma once

#include <cstdint>
#include <string>

namespace VNT {

class Adorn;

class IUserInput {
public:
    // Engine key codes of the keys that have no printable character;
    // letters and digits go by their lower-case character code ('w', '3'),
    // space by ' '.
    enum KeyCode : std::int32_t {
        KEY_SPACE = 32,
        KEY_UP_ARROW = 273,
        KEY_DOWN_ARROW = 274,
        KEY_RIGHT_ARROW = 275,
        KEY_LEFT_ARROW = 276,
        KEY_RIGHT_SHIFT = 303,
        KEY_LEFT_SHIFT = 304,
        KEY_RIGHT_CTRL = 305,
        KEY_LEFT_CTRL = 306,
        KEY_RIGHT_ALT = 307,
        KEY_LEFT_ALT = 308
    };

    // The positions of the navigation keys in getNavigationKeys' answer:
    // up, down, left and right arrows, W, S, A, D, space.
    enum NavigationKey { NAV_UP, NAV_DOWN, NAV_LEFT, NAV_RIGHT, NAV_W, NAV_S, NAV_A, NAV_D, NAV_SPACE, NAV_KEY_COUNT };
    // Their engine key codes, in that order.
    static const std::int32_t navigationKeyCodes[NAV_KEY_COUNT];

    // True while the key with the engine key code is held.
    virtual bool isKeyDown(int code) = 0;
    // Which navigation keys are held, read from isKeyDown.
    void getNavigationKeys(bool keys[NAV_KEY_COUNT]);
    virtual void captureMouse(bool capture) = 0;
    virtual void resetMousePosition() = 0;
    virtual void setCursor(const std::string& name) = 0;
    // Draws the cursor image from the asset folder.
    virtual void renderCursor(Adorn* adorn, const std::string& file) = 0;
    virtual void finishRender2d(Adorn* adorn) = 0;

    // The user input of the provider's controller service, or null.
    static IUserInput* find(const class Instance* context);

protected:
    ~IUserInput() = default;
};

// The controller service answers its user input through this.
class IUserInputHolder {
public:
    virtual IUserInput* getUserInput() = 0;

protected:
    ~IUserInputHolder() = default;
};

}  // namespace VNT
