/*
 * Switches a bin on and off from its backpack slot. toggleSelected runs the verb named after the
 * bin's type or, for a Script bin, installs a mouse command and raises Selected with its mouse;
 * deselect raises Deselected for a Script bin and resets the workspace's mouse command. Both go by
 * the selected flag. registerClass must have run before a Script bin is used, since the signals
 * are raised through pointers that it fills in.
 */
#include "characters/backpack/HopperBin.h"

#include "characters/mouse/Mouse.h"
#include "characters/mouse/ScriptMouseCommand.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "world/model/Verb.h"
#include "world/model/VerbContainer.h"
#include "world/model/Workspace.h"

namespace VNT {

const char sHopperBin[] = "HopperBin";

namespace Reflection {

// These names are more than labels: setCommand compares against them, and the icon and the verb
// are found by them. Grab, for instance, leads to the icon Textures\Grab.png and the verb
// GrabTool.
template <>
EnumDesc<HopperBin::BinType>::EnumDesc() : EnumDescriptor("BinType", typeid(HopperBin::BinType)) {
    addPair(HopperBin::Script, "Script");
    addPair(HopperBin::GameTool, "GameTool");
    addPair(HopperBin::Grab, "Grab");
    addPair(HopperBin::Clone, "Clone");
    addPair(HopperBin::Hammer, "Hammer");
    addPair(HopperBin::Slingshot, "Slingshot");
    addPair(HopperBin::Rocket, "Rocket");
    addPair(HopperBin::Laser, "Laser");
}

}  // namespace Reflection

namespace {

using namespace Reflection;

const PropertyDescriptor* propBinType = nullptr;
const SignalDesc<HopperBin, void(std::shared_ptr<Instance>)>* eventSelected = nullptr;
const SignalDesc<HopperBin, void()>* eventDeselected = nullptr;

const std::string& itemName(HopperBin::BinType type) {
    return EnumDesc<HopperBin::BinType>::singleton().nameOfValue(type);
}

}  // namespace

const SignalDesc<HopperBin, void(std::shared_ptr<Instance>)>& HopperBin::selectedSignal() {
    return registeredSignal(eventSelected, "Selected");
}

const SignalDesc<HopperBin, void()>& HopperBin::deselectedSignal() {
    return registeredSignal(eventDeselected, "Deselected");
}

void HopperBin::registerClass() {
    classDescriptor();
    creator();
    propBinType = &property<HopperBin>("BinType", "Data", &HopperBin::getBinType, &HopperBin::setBinType,
                                       PropertyFlags::Standard);
    // These two have no getter: they are write-only ways to set BinType and TextureId, which hold
    // the result.
    property<HopperBin>("Command", "Data", nullptr, &HopperBin::setCommand, 0);
    property<HopperBin>("TextureName", "Data", nullptr, &HopperBin::setTextureName, 0);
    eventSelected = &signal<HopperBin, void(std::shared_ptr<Instance>)>("Selected", {"mouse"});
    eventDeselected = &signal<HopperBin, void()>("Deselected");
}

HopperBin::HopperBin() { setName("HopperBin"); }

void HopperBin::setBinType(BinType value) {
    if (value != binType) {
        binType = value;
        if (propBinType)
            raisePropertyChanged(propBinType);
    }
    // This also runs when the type stays the same, so setting Hammer twice brings back the Hammer
    // icon. An icon of one's own has to be set after the type.
    if (value != Script)
        setTextureName(itemName(value));
}

void HopperBin::setCommand(const std::string& text) {
    const auto& types = EnumDesc<BinType>::singleton();
    for (const auto* item : types.getItems())
        if (item->name.toString() == text) {
            setBinType(static_cast<BinType>(item->value));
            return;
        }
    setBinType(Script);
}

void HopperBin::setTextureName(const std::string& name) {
    setTextureId(ContentId::fromAssets("Textures\\" + name + ".png"));
}

void HopperBin::toggleSelected() {
    if (selected) {
        deselect();
        return;
    }
    // Set before the verb or the signal runs, so that a handler already sees the bin as selected.
    selected = true;
    Workspace* workspace = Workspace::findWorkspace(this);
    if (binType != Script) {
        // Only the topmost ancestor is asked for the verb. If it is no verb container, or the verb
        // is missing or disabled, nothing is run.
        Instance* root = this;
        while (root->getParent())
            root = root->getParent();
        auto* container = dynamic_cast<VerbContainer*>(root);
        Verb* verb = container ? container->getVerb(itemName(binType) + "Tool") : nullptr;
        if (verb && verb->isEnabled() && workspace)
            verb->doIt(workspace->getDataState());
        return;
    }
    if (!workspace)
        return;
    auto* command = new ScriptMouseCommand(workspace);
    // Fetched before the command is handed over. The shared pointer keeps the mouse alive for the
    // handlers, even if one of them replaces the command.
    const std::shared_ptr<Instance> mouse = command->getMouse();
    workspace->setMouseCommand(command);
    // Keeps the bin alive until the method ends, in case a handler takes it out of the tree.
    const std::shared_ptr<Instance> self = shared_from(this);
    eventSelected->raise(this, mouse);
}

void HopperBin::deselect() {
    if (!selected)
        return;
    const std::shared_ptr<Instance> self = shared_from(this);
    if (binType == Script && eventDeselected->hasHandlers(this))
        eventDeselected->raise(this);
    // Cleared only after the signal, so handlers of Deselected still find the bin selected.
    selected = false;
    if (Workspace* workspace = Workspace::findWorkspace(this))
        workspace->resetMouseCommand();
}

}  // namespace VNT
