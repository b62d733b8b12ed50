// The user input of a view as the controller service (characters) keeps it:
// the navigation keys, the mouse capture and the cursor.
#pragma once

#include <string>

namespace VNT {

class Adorn;

class IUserInput {
public:
    // Up, down, left and right arrows, W, S, A, D, space.
    virtual void getNavigationKeys(bool keys[9]) = 0;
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
