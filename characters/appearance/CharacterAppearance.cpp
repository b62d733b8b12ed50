/*
 * Decides when an appearance object writes itself onto a character. A changed property and a move
 * to a new parent both pass the back-end test and look for the humanoid of the parent model before
 * they call the subclass's applyTo; a model that is no character is left alone.
 */
#include "characters/appearance/CharacterAppearance.h"

#include "characters/humanoid/Humanoid.h"
#include "core/Name.h"
#include "core/ServiceProvider.h"
#include "world/parts/ModelInstance.h"

namespace VNT {

const char sCharacterAppearance[] = "CharacterAppearance";

void CharacterAppearance::registerClass() { classDescriptor(); }

CharacterAppearance::CharacterAppearance(const char* name) { Instance::setName(name); }

bool CharacterAppearance::askSetParent(const Instance* parent) const {
    return dynamic_cast<const ModelInstance*>(parent) != nullptr;
}

bool CharacterAppearance::backendProcessing(const Instance* context) {
    static const Name& clientName = Name::declare("NetworkClient");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    // Without a provider the answer is false, so an object that is still outside a game applies
    // nothing while its properties are being set.
    return provider && !provider->findServiceByName(clientName);
}

void CharacterAppearance::onAppearanceChanged(const Reflection::PropertyDescriptor&) {
    if (!backendProcessing(this))
        return;
    if (Humanoid* humanoid = Humanoid::modelIsCharacter(getParent()))
        applyTo(humanoid);
}

void CharacterAppearance::onAncestorChanged(const AncestorChanged& event) {
    Instance::onAncestorChanged(event);
    // A move of an ancestor changes nothing about which character this is on.
    if (event.instance != this)
        return;
    onMovedTo(event.newParent);
}

void CharacterAppearance::onMovedTo(Instance* newParent) {
    // A null parent means the object was taken out. Nothing is undone then: the body keeps what
    // was last applied.
    if (!newParent || !backendProcessing(this))
        return;
    if (Humanoid* humanoid = Humanoid::modelIsCharacter(newParent))
        applyTo(humanoid);
}

}  // namespace VNT
