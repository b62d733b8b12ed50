#include "world/interfaces/IUserInput.h"

#include "core/ServiceProvider.h"

namespace VNT {

IUserInput* IUserInput::find(const Instance* context) {
    static const Name& name = Name::declare("ControllerService");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    auto* holder = provider ? dynamic_cast<IUserInputHolder*>(provider->findServiceByName(name).get()) : nullptr;
    return holder ? holder->getUserInput() : nullptr;
}

}  // namespace VNT
