#include "gui/chat/ChatWidget.h"

#include "core/ServiceProvider.h"
#include "network/players/Players.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/sound/SoundService.h"

#include <exception>

namespace VNT {

namespace {

constexpr int switchSound = 4;

}  // namespace

ChatWidget::ChatWidget(const std::string& name, const std::string& code) : code(code) { setName(name); }

GuiResponse ChatWidget::handleInput(const UserInputEvent& event) {
    if (isVisible() && event.type == UserInputEvent::LEFT_BUTTON_UP && contains(getRect(), event)) {
        if (Network::Players* players = Network::Players::find(this)) {
            if (auto* sound = ServiceProvider::create<Soundscape::SoundService>(this))
                sound->playStockSound(switchSound);
            // Without a local player there is nobody to speak for; the click
            // is still the menu's, and input dispatch never sees the error.
            if (players->getLocalPlayerObject()) {
                try {
                    players->chat("/sc " + code);
                } catch (const std::exception&) {
                }
            }
            GuiResponse response;
            response.code = 2;
            return response;
        }
    }
    return UnifiedWidget::handleInput(event);
}

void ChatWidget::onStateChanged() {
    if (getState() == CLOSED_HOVER)
        setState(OPEN);
}

}  // namespace VNT
