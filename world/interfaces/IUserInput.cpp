/*
 * Reads the navigation keys through the virtual isKeyDown and finds the user input by service
 * name, giving null at the first missing step.
 */
#include "world/interfaces/IUserInput.h"

#include "core/ServiceProvider.h"

namespace VNT {

// Indexed by NavigationKey, so both lists must change together: slot NAV_W (4) has to hold 'w'.
const std::int32_t IUserInput::navigationKeyCodes[NAV_KEY_COUNT] = {
    KEY_UP_ARROW, KEY_DOWN_ARROW, KEY_LEFT_ARROW, KEY_RIGHT_ARROW, 'w', 's', 'a', 'd', KEY_SPACE};

void IUserInput::getNavigationKeys(bool keys[NAV_KEY_COUNT]) {
    for (int i = 0; i < NAV_KEY_COUNT; ++i)
        keys[i] = isKeyDown(navigationKeyCodes[i]);
}

IUserInput* IUserInput::find(const Instance* context) {
    static const Name& name = Name::declare("ControllerService");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    auto* holder = provider ? dynamic_cast<IUserInputHolder*>(provider->findServiceByName(name).get()) : nullptr;
    return holder ? holder->getUserInput() : nullptr;
}

}  // namespace VNT
