/*
 * Answers a press of the slash key with code 1 after calling wakePrompt; other events, or an unset
 * callback, get the default response.
 */
#include "gui/chat/ChatEnter.h"

#include "world/interfaces/UserInputEvent.h"

namespace VNT {

GuiResponse ChatEnter::handleInput(const UserInputEvent& event) {
    GuiResponse response;
    if (event.type == UserInputEvent::KEY_DOWN && event.key == slashKey && wakePrompt) {
        wakePrompt();
        response.code = 1;
    }
    return response;
}

}  // namespace VNT
