/*
 * Finds characters and players without depending on their classes, by going through service names,
 * class names and reflected properties. Player queries start at any instance, climb to its service
 * provider and list the children of "Players"; from there "Character" leads to the model. An
 * absent provider, service or property gives null, false or a default value. The proximity test
 * combines these lookups with a box distance.
 */
#include "world/gameplay/CharacterLookup.h"

#include "core/Instance.h"
#include "core/Name.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/Value.h"
#include "core/ServiceProvider.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include <algorithm>
#include <cmath>

namespace VNT {

namespace {

using namespace Reflection;

// Null when the instance's class has no such property, which callers use to tell players from
// other children.
const PropertyDescriptor* findProperty(const Instance* instance, const char* name) {
    const auto& properties = instance->getDescriptor().properties;
    auto it = properties.findDescriptor(name);
    return it == properties.end() ? nullptr : *it;
}

std::shared_ptr<const Instances> playersOf(const Instance* context) {
    static const Name& name = Name::declare("Players");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    std::shared_ptr<Instance> players = provider ? provider->findServiceByName(name) : nullptr;
    return players ? players->getChildren() : nullptr;
}

// Distance from the point to the part's box.
float distanceToPart(const PartInstance& part, const V3D::Vector3& point) {
    // In the part's own space the box is aligned with the axes, so each axis gives its overshoot
    // past the half size, or 0 within it. For size (4, 2, 2) and local point (5, 0, 5) the
    // overshoots are 3, 0 and 4, so the distance is 5. A point inside gives 0.
    const V3D::Vector3 local = part.getCoordinateFrame().pointToObjectSpace(point);
    const V3D::Vector3 half = part.getSize() * 0.5f;
    const float dx = std::max(std::fabs(local.x) - half.x, 0.0f);
    const float dy = std::max(std::fabs(local.y) - half.y, 0.0f);
    const float dz = std::max(std::fabs(local.z) - half.z, 0.0f);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Depth first, the instance itself before its children, stopping at the first part that passes.
template <class F>
bool anyPartAtOrBelow(Instance* instance, const F& test) {
    if (auto* part = dynamic_cast<PartInstance*>(instance))
        if (test(*part))
            return true;
    if (auto children = instance->getChildren())
        for (const auto& child : *children)
            if (anyPartAtOrBelow(child.get(), test))
                return true;
    return false;
}

}  // namespace

const Reflection::TSignalDesc<bool>* CharacterLookup::humanoidSeatedSignal = nullptr;

bool CharacterLookup::backendProcessing(const Instance* context) {
    static const Name& clientName = Name::declare("NetworkClient");
    ServiceProvider* provider = ServiceProvider::findServiceProvider(context);
    // Both conditions matter: without a provider there is no data model, and a missing client
    // service would prove nothing.
    return provider && !provider->findServiceByName(clientName);
}

Instance* CharacterLookup::humanoidOfCharacter(Instance* instance) {
    const auto* model = dynamic_cast<ModelInstance*>(instance);
    // The model's own count rules out most models before the children are searched.
    if (!model || model->getHumanoidChildren() == 0)
        return nullptr;
    static const Name& humanoid = Name::declare("Humanoid");
    if (auto children = instance->getChildren())
        for (const auto& child : *children)
            if (&child->getClassName() == &humanoid)
                return child.get();
    return nullptr;
}

std::shared_ptr<Instance> CharacterLookup::characterOfPlayer(Instance* player) {
    const PropertyDescriptor* p = player ? findProperty(player, "Character") : nullptr;
    if (!p)
        return nullptr;
    Reflection::Value v;
    p->getValue(player, v);
    // The property is read as a general described object; the cast gives null if it is empty or
    // not an Instance.
    return std::dynamic_pointer_cast<Instance>(v.read<std::shared_ptr<DescribedBase>>());
}

// Searches all players in turn, comparing by identity, so the cost grows with their number. The
// first match wins.
Instance* CharacterLookup::getPlayerFromCharacter(Instance* character) {
    if (!character)
        return nullptr;
    if (auto list = playersOf(character))
        for (const auto& player : *list)
            if (characterOfPlayer(player.get()).get() == character)
                return player.get();
    return nullptr;
}

bool CharacterLookup::isNeutral(Instance* player) {
    const PropertyDescriptor* p = player ? findProperty(player, "Neutral") : nullptr;
    if (!p)
        return true;
    Reflection::Value v;
    p->getValue(player, v);
    return v.read<bool>();
}

BrickColor CharacterLookup::teamColorOf(Instance* player) {
    const PropertyDescriptor* p = player ? findProperty(player, "TeamColor") : nullptr;
    if (!p)
        return BrickColor();
    Reflection::Value v;
    p->getValue(player, v);
    return v.read<BrickColor>();
}

// Does nothing when the object has no such property. Unlike the getters, the setters need a player
// that is not null.
void CharacterLookup::setTeamColor(Instance* player, BrickColor color) {
    if (const PropertyDescriptor* p = findProperty(player, "TeamColor"))
        p->setValue(player, Reflection::Value(color));
}

void CharacterLookup::setNeutral(Instance* player, bool neutral) {
    if (const PropertyDescriptor* p = findProperty(player, "Neutral"))
        p->setValue(player, Reflection::Value(neutral));
}

bool CharacterLookup::anyPlayerHeadWithin(Instance* target, float distance) {
    auto list = playersOf(target);
    if (!list)
        return false;
    for (const auto& player : *list) {
        std::shared_ptr<Instance> character = characterOfPlayer(player.get());
        if (!character)
            continue;
        auto* head = dynamic_cast<PartInstance*>(character->findFirstChildByName("Head"));
        if (!head)
            continue;
        // The head counts as a single point, its position, while the target's parts count with
        // their full boxes. The comparison is strict, so a head exactly at the limit is too far.
        const V3D::Vector3 point = head->getPosition();
        if (anyPartAtOrBelow(target, [&](const PartInstance& part) { return distanceToPart(part, point) < distance; }))
            return true;
    }
    return false;
}

}  // namespace VNT
