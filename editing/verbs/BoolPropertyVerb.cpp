/*
 * Toggles a property across the selection to one common value instead of flipping each instance by
 * itself. isChecked reduces the selection to a single tick, and doIt writes the opposite wherever
 * an instance differs. Properties are looked up by name through reflection, so mixed selections
 * work: instances without a matching bool property are passed over. The translucency verb
 * overrides both methods, because its property is a float that the bool lookup would reject.
 */
#include "editing/verbs/BoolPropertyVerb.h"

#include "core/IDataState.h"
#include "core/Name.h"
#include "core/reflection/PropertyDescriptor.h"
#include "editing/ChangeHistoryService.h"
#include "world/model/DataModel.h"
#include "world/parts/PartInstance.h"

#include <memory>

namespace VNT {

namespace {

using namespace Reflection;

// The instance's bool property of that name, or null.
const PropertyDescriptor* boolProperty(const Instance* instance, const Name& name) {
    const auto& properties = instance->getDescriptor().properties;
    auto it = properties.findDescriptor(name);
    // A property with the right name but another type also gives null, so callers read and write
    // bools only.
    if (it == properties.end() || &(*it)->getType() != &Type::singleton<bool>())
        return nullptr;
    return *it;
}

bool valueOf(const Instance* instance, const PropertyDescriptor* descriptor) {
    Value value;
    descriptor->getValue(instance, value);
    // A value that yields no bool reads as false.
    const bool* b = value.tryGet<bool>();
    return b && *b;
}

}  // namespace

BoolPropertyVerb::BoolPropertyVerb(const std::string& name, DataModel* dataModel, const char* property)
    : EditSelectionVerb(name, dataModel), property(&Name::declare(property)) {}

bool BoolPropertyVerb::isChecked() const {
    Selection* s = selection.get();
    if (!s)
        return false;
    // The list is held here: the selection answers an empty one that
    // nothing else keeps.
    const std::shared_ptr<const Instances> items = s->getItems();
    for (const auto& instance : *items)
        if (const PropertyDescriptor* descriptor = boolProperty(instance.get(), *property))
            if (valueOf(instance.get(), descriptor))
                return true;
    return false;
}

void BoolPropertyVerb::doIt(IDataState* dataState) {
    checkPermissions(dataModel);
    // Fixed before the loop, because the writes change what isChecked answers. With one instance
    // set and two unset the tick is on, so the value is false and only the first is written.
    const bool value = !isChecked();
    if (Selection* s = selection.get()) {
        const std::shared_ptr<const Instances> items = s->getItems();
        for (const auto& instance : *items)
            if (const PropertyDescriptor* descriptor = boolProperty(instance.get(), *property))
                if (valueOf(instance.get(), descriptor) != value)
                    descriptor->setValue(instance.get(), Value(value));
    }
    ChangeHistoryService::requestWaypoint(property->c_str(), dataModel);
    dataState->setDirty(true);
}

AnchorVerb::AnchorVerb(DataModel* dataModel) : BoolPropertyVerb("AnchorVerb", dataModel, "Anchored") {}

CanCollideVerb::CanCollideVerb(DataModel* dataModel) : BoolPropertyVerb("CanCollideVerb", dataModel, "CanCollide") {}

TranslucentVerb::TranslucentVerb(DataModel* dataModel)
    : BoolPropertyVerb("TranslucentVerb", dataModel, "Transparency") {}

bool TranslucentVerb::isChecked() const {
    Selection* s = selection.get();
    if (!s)
        return false;
    bool anyPart = false;
    const std::shared_ptr<const Instances> items = s->getItems();
    for (const auto& instance : *items)
        if (auto* part = dynamic_cast<PartInstance*>(instance.get())) {
            // Any value but 0 counts as translucent, so parts at 0.3 and 0.5 together give a tick;
            // one opaque part removes it.
            if (part->getTransparency() == 0.0f)
                return false;
            anyPart = true;
        }
    // Without this flag a selection holding no parts would be ticked.
    return anyPart;
}

void TranslucentVerb::doIt(IDataState* dataState) {
    checkPermissions(dataModel);
    // Parts at 0 and 0.5 are unticked, so the first run raises the opaque one to 0.5 and the next
    // sets both to 0.
    const float value = isChecked() ? 0.0f : kTranslucent;
    bool changed = false;
    if (Selection* s = selection.get()) {
        // Loops over a copy, so a change of the selection during the writes cannot disturb the
        // iteration.
        const Instances snapshot(*s->getItems());
        for (const auto& instance : snapshot)
            if (auto* part = dynamic_cast<PartInstance*>(instance.get()))
                if (part->getTransparency() != value) {
                    part->setTransparency(value);
                    changed = true;
                }
    }
    if (!changed)
        return;
    ChangeHistoryService::requestWaypoint("Transparency", dataModel);
    dataState->setDirty(true);
}

}  // namespace VNT
