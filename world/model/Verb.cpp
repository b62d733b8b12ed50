/*
 * Ties a verb's lifetime to its entry in a container, and refuses edits by looking up the network
 * services.
 */
#include "world/model/Verb.h"

#include "core/Name.h"
#include "core/ServiceProvider.h"
#include "world/model/VerbContainer.h"

#include <stdexcept>

namespace VNT {

Verb::Verb(VerbContainer* container, const std::string& name)
    : name(&Name::declare(name.c_str())), container(container) {
    if (!container)
        throw std::invalid_argument("A verb needs a container");
    // addVerb files the verb under verb->name, so the name must be set before this call.
    container->addVerb(this);
}

Verb::~Verb() {
    if (container)
        container->removeVerb(this);
}

void Verb::checkPermissions(const Instance* dataModel) {
    // The network services are found by class name: the networking library
    // stands above the world.
    static const Name& clientName = Name::declare("NetworkClient");
    static const Name& serverName = Name::declare("NetworkServer");
    const ServiceProvider* provider = ServiceProvider::findServiceProvider(dataModel);
    // Without a provider nothing is thrown, and a server beside the client lets the check pass.
    if (provider && provider->findServiceByName(clientName) && !provider->findServiceByName(serverName))
        throw std::runtime_error("Insufficinet permissions");
}

}  // namespace VNT
