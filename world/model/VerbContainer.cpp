/*
 * Files verbs in a stack per name, searches the parent containers for names missing here, and
 * deletes the verbs that remain at the end.
 */
#include "world/model/VerbContainer.h"

#include "core/Name.h"
#include "world/model/Verb.h"

#include <algorithm>

namespace VNT {

VerbContainer::~VerbContainer() {
    // Each deletion takes the verb's own entry out of the map.
    while (!verbs.empty()) {
        Verb* verb = verbs.begin()->second.back();
        delete verb;
    }
}

Verb* VerbContainer::getVerb(const Name& name) const {
    if (name.isNull())
        return nullptr;
    for (const VerbContainer* c = this; c; c = c->parentContainer) {
        // The map compares addresses, which works because names are interned.
        auto it = c->verbs.find(&name);
        if (it != c->verbs.end())
            return it->second.back();
    }
    return nullptr;
}

Verb* VerbContainer::getVerb(const std::string& name) const { return getVerb(Name::lookup(name)); }

void VerbContainer::addVerb(Verb* verb) { verbs[verb->name].push_back(verb); }

void VerbContainer::removeVerb(Verb* verb) {
    auto it = verbs.find(verb->name);
    if (it == verbs.end())
        return;
    std::vector<Verb*>& entered = it->second;
    entered.erase(std::remove(entered.begin(), entered.end(), verb), entered.end());
    // No empty vector may stay in the map: getVerb and the destructor call back() on the one they
    // find.
    if (entered.empty())
        verbs.erase(it);
}

}  // namespace VNT
