// A button that stands for a keyboard key: holding the mouse button on it
// holds the key in the input source (one key at a time), so a mouse user can
// walk with on-screen W, A, S and D. It also follows the real key.
#pragma once

#include "gui/widgets/Widget.h"

#include <cstdint>
#include <string>

namespace VNT {

class KeyButton : public Widget {
public:
    KeyButton(const std::string& name, std::int32_t keyCode);

    GuiResponse handleInput(const UserInputEvent& event) override;
    void onButtonDown(const UserInputEvent& event) override;
    void onButtonUp(const UserInputEvent& event) override;

    std::int32_t getKeyCode() const { return keyCode; }
    bool isHeld() const { return held; }

protected:
    std::int32_t keyCode;
    bool held = false;
};

}  // namespace VNT
