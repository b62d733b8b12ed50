#include "world/model/VerbContainer.h"

#include "world/model/Verb.h"

namespace VNT {

Verb::Verb(VerbContainer* container, const std::string& name) : container(container), name(name) {
    if (container)
        container->addVerb(this);
}

Verb::~Verb() {
    if (container)
        container->removeVerb(this);
}

VerbContainer::~VerbContainer() {
    // Verbs that outlive their container no longer leave it.
    for (auto& entry : verbs)
        entry.second->container = nullptr;
}

Verb* VerbContainer::getVerb(const std::string& name) const {
    for (const VerbContainer* c = this; c; c = c->parentContainer) {
        auto it = c->verbs.find(name);
        if (it != c->verbs.end())
            return it->second;
    }
    return nullptr;
}

void VerbContainer::addVerb(Verb* verb) { verbs[verb->getName()] = verb; }

void VerbContainer::removeVerb(Verb* verb) {
    auto it = verbs.find(verb->getName());
    if (it != verbs.end() && it->second == verb)
        verbs.erase(it);
}

}  // namespace VNT
