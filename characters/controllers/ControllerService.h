// The service "ControllerService" of a game hands out the controller of
// each positioned instance by its controller type: the two keyboard
// controllers and the null controller are shared, a chase, flee or player
// controller is made for each instance that asks. It also holds the user
// input of the window that shows the game, from which the keyboard and
// player controllers read the keys.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"
#include "world/interfaces/IControllerService.h"
#include "world/interfaces/IUserInput.h"

#include <memory>

namespace VNT {

class KeyboardPrimaryController;
class KeyboardSecondaryController;

extern const char sControllerService[];

class ControllerService : public DescribedCreatable<ControllerService, Instance, sControllerService>,
                          public Service,
                          public IControllerService,
                          public IUserInputHolder {
public:
    // Declares the class and its creator; called by the library's
    // registration.
    static void registerClass();

    ControllerService();
    // The shared keyboard controllers outlive the service in the instances
    // that hold them; from then on they answer 0.
    ~ControllerService() override;

    std::shared_ptr<Controller> getController(Controller::ControllerType type, Instance* instance) override;

    // The window that shows the game sets its user input when it binds the
    // game and clears it (null) when it lets go.
    IUserInput* getUserInput() override { return userInput; }
    void setUserInput(IUserInput* input) { userInput = input; }

private:
    IUserInput* userInput = nullptr;
    std::shared_ptr<KeyboardPrimaryController> keyboardPrimary;
    std::shared_ptr<KeyboardSecondaryController> keyboardSecondary;
    std::shared_ptr<Controller> nullController;
};

}  // namespace VNT
