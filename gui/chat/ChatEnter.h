// The bridge between the game's GUI and the chat prompt window: an
// invisible item that watches only for the slash key and then asks the
// prompt to take the keyboard focus (later, on the UI thread).
#pragma once

#include "gui/items/GuiItem.h"

#include <functional>

namespace VNT {

class ChatEnter : public GuiItem {
public:
    static constexpr int slashKey = 47;

    // Called when the slash key went down; the prompt posts itself a
    // message there, so no window work happens inside input dispatch.
    std::function<void()> wakePrompt;

    GuiResponse handleInput(const UserInputEvent& event) override;
};

}  // namespace VNT
