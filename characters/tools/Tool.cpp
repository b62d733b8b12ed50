#include "characters/tools/Tool.h"

#include "characters/backpack/Backpack.h"
#include "characters/humanoid/Humanoid.h"
#include "characters/mouse/Mouse.h"
#include "characters/mouse/ToolMouseCommand.h"
#include "core/InstanceSignals.h"
#include "core/Name.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/ServiceProvider.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlNames.h"
#include "physics/World.h"
#include "world/gameplay/CharacterLookup.h"
#include "world/interfaces/IPlayers.h"
#include "world/joints/Weld.h"
#include "world/model/Workspace.h"
#include "world/parts/GroupMover.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"
#include "world/parts/PartSignals.h"

#include "V3D/Array.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace VNT {

const char sTool[] = "Tool";

namespace {

using namespace Reflection;

const PropertyDescriptor* propGrip = nullptr;
const PropertyDescriptor* propBackendToolState = nullptr;
const PropertyDescriptor* propActivationState = nullptr;
const PropertyDescriptor* propEnabled = nullptr;
const SignalDesc<Tool, void(std::shared_ptr<Instance>)>* eventEquipped = nullptr;
const SignalDesc<Tool, void()>* eventUnequipped = nullptr;
const SignalDesc<Tool, void()>* eventActivated = nullptr;
const SignalDesc<Tool, void()>* eventDeactivated = nullptr;

typedef TSignalDesc<std::shared_ptr<Instance>> InstanceSignal;

// Connects a signal of the source to a member of the tool, which it holds
// only weakly.
Connection connectToTool(const InstanceSignal& signal, Instance* source, Tool* tool,
                         void (Tool::*handler)(const std::shared_ptr<Instance>&)) {
    std::weak_ptr<Instance> weak = shared_from(tool);
    return signal.connect(source, [weak, handler](std::shared_ptr<Instance> x) {
        if (std::shared_ptr<Instance> self = weak.lock())
            (static_cast<Tool*>(self.get())->*handler)(x);
    });
}

// Moves the part to the point, lifted clear of what it would overlap when it
// lies in the Workspace.
void movePartTo(PartInstance* part, const V3D::Vector3& point) {
    Workspace* workspace = Workspace::findWorkspace(part);
    if (!workspace || !workspace->isSelfOrAncestorOf(part)) {
        part->setCoordinateFrame(V3D::CoordinateFrame(part->getCoordinateFrame().rotation, point));
        return;
    }
    GroupMover mover({std::static_pointer_cast<PartInstance>(shared_from(part))}, workspace);
    mover.moveBy(point - part->getPosition(), GroupMover::LIFT);
    mover.finish();
}

bool isStateProperty(XmlElement& element) {
    static const Name& backendName = Name::declare("BackendToolState");
    static const Name& activationName = Name::declare("ActivationState");
    XmlAttribute* nameAttribute = element.findAttribute(XmlNames::get().name);
    const Name* propertyName = nullptr;
    return nameAttribute && nameAttribute->value.getValue(propertyName) &&
           (propertyName == &backendName || propertyName == &activationName);
}

}  // namespace

const SignalDesc<Tool, void(std::shared_ptr<Instance>)>& Tool::equippedSignal() {
    return registeredSignal(eventEquipped, "Equipped");
}

const SignalDesc<Tool, void()>& Tool::unequippedSignal() { return registeredSignal(eventUnequipped, "Unequipped"); }

const SignalDesc<Tool, void()>& Tool::activatedSignal() { return registeredSignal(eventActivated, "Activated"); }

const SignalDesc<Tool, void()>& Tool::deactivatedSignal() { return registeredSignal(eventDeactivated, "Deactivated"); }

void Tool::registerClass() {
    classDescriptor();
    creator();
    propGrip = &property<Tool>("Grip", "Appearance", &Tool::getGrip, &Tool::setGrip, PropertyFlags::Streamed);
    property<Tool>("GripPos", "Appearance", &Tool::getGripPos, &Tool::setGripPos, PropertyFlags::Shown);
    property<Tool>("GripForward", "Appearance", &Tool::getGripForward, &Tool::setGripForward, PropertyFlags::Shown);
    property<Tool>("GripUp", "Appearance", &Tool::getGripUp, &Tool::setGripUp, PropertyFlags::Shown);
    property<Tool>("GripRight", "Appearance", &Tool::getGripRight, &Tool::setGripRight, PropertyFlags::Shown);
    propBackendToolState = &property<Tool>("BackendToolState", "Appearance", &Tool::getBackendToolState,
                                           &Tool::setBackendToolState, PropertyFlags::Streamed);
    propActivationState = &property<Tool>("ActivationState", "Appearance", &Tool::getActivationState,
                                          &Tool::setActivationState, PropertyFlags::Streamed);
    propEnabled = &property<Tool>("Enabled", "State", &Tool::getEnabled, &Tool::setEnabled, PropertyFlags::Standard);
    eventEquipped = &signal<Tool, void(std::shared_ptr<Instance>)>("Equipped", {"mouse"});
    eventUnequipped = &signal<Tool, void()>("Unequipped");
    eventActivated = &signal<Tool, void()>("Activated");
    eventDeactivated = &signal<Tool, void()>("Deactivated");
}

Tool::Tool() { Instance::setName("Tool"); }

Tool::Tool(const char* name) { Instance::setName(name); }

Tool::~Tool() {
    touchConnection.disconnect();
    parentChildAdded.disconnect();
    parentChildRemoved.disconnect();
    torsoChildAdded.disconnect();
    torsoChildRemoved.disconnect();
}

PartInstance* Tool::getHandle() const { return dynamic_cast<PartInstance*>(findFirstChildByName("Handle")); }

V3D::CoordinateFrame Tool::getLocation() {
    PartInstance* handle = getHandle();
    return handle ? handle->getCoordinateFrame() : V3D::CoordinateFrame();
}

void Tool::render3dSelect(Adorn* adorn, int style) { renderChildrenSelected(this, adorn, style); }

// Grip and its views.

void Tool::setGrip(const V3D::CoordinateFrame& value) {
    if (value == grip)
        return;
    grip = value;
    if (Workspace* root = Workspace::findWorkspace(this))
        root->raiseDrawChanged();
    raisePropertyChanged(propGrip);
    // A held tool moves at once.
    if (weld)
        weld->setC1(grip);
}

void Tool::setGripPos(const V3D::Vector3& position) { setGrip(V3D::CoordinateFrame(grip.rotation, position)); }

// Turns Grip so that its column `axis` points along the direction. The
// reference column (up for the forward and right views, right for the up
// view) stays as near as it can: the third column is built square to the
// direction and to the current reference, and the reference is then squared
// to both. Without a direction, or with one along the reference, the turn
// has no answer and Grip stays.
void Tool::setGripAxis(int axis, const V3D::Vector3& direction) {
    const int reference = axis == 0 ? 1 : axis - 1;
    const int third = 3 - axis - reference;
    const float length = direction.length();
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    V3D::Vector3 columns[3];
    columns[axis] = direction / length;
    const V3D::Vector3 old = grip.rotation.getColumn(reference);
    // Column i crossed with column i + 1 gives column i + 2.
    columns[third] = (axis + 1) % 3 == reference ? columns[axis].cross(old) : old.cross(columns[axis]);
    if (columns[third].unitize(0.000001f) == 0.0f)
        return;
    columns[reference] =
        (third + 1) % 3 == axis ? columns[third].cross(columns[axis]) : columns[axis].cross(columns[third]);
    columns[reference].unitize(0.000001f);
    V3D::Matrix3 rotation;
    for (int i = 0; i < 3; ++i)
        rotation.setColumn(i, columns[i]);
    setGrip(V3D::CoordinateFrame(rotation, grip.translation));
}

void Tool::setGripForward(const V3D::Vector3& forward) { setGripAxis(2, -forward); }
void Tool::setGripUp(const V3D::Vector3& up) { setGripAxis(1, up); }
void Tool::setGripRight(const V3D::Vector3& right) { setGripAxis(0, right); }

// Reflected state.

void Tool::setEnabled(bool value) {
    if (value == enabled)
        return;
    enabled = value;
    raisePropertyChanged(propEnabled);
}

// Only the states the tool knows are taken: stepping from any other value
// would take as many turns as the value is large.
void Tool::setBackendToolState(int value) {
    if (value == backendToolState || value < NoHandle || value > Activated)
        return;
    setToolState(value);
    raisePropertyChanged(propBackendToolState);
}

void Tool::setActivationState(int value) {
    const int before = activationState;
    if (value <= before)
        return;
    activationState = value;
    raisePropertyChanged(propActivationState);
    if (!CharacterLookup::backendProcessing(this) || backendToolState <= HasTorso)
        return;
    // A jump of more than one shows the parity of value - 1 first, so a
    // click that was missed still fires its pair of signals.
    if (value > before + 1)
        setBackendToolState((value - 1) % 2 != 0 ? Activated : Equipped);
    setBackendToolState(value % 2 != 0 ? Activated : Equipped);
}

// The counter stops at the largest int: beyond it there is no next value.
void Tool::activate() {
    const long long next = activationState + (activationState % 2 == 0 ? 1LL : 2LL);
    if (next <= std::numeric_limits<int>::max())
        setActivationState(static_cast<int>(next));
}

void Tool::deactivate() {
    const long long next = activationState + (activationState % 2 == 0 ? 2LL : 1LL);
    if (next <= std::numeric_limits<int>::max())
        setActivationState(static_cast<int>(next));
}

// States.

int Tool::stateForCharacter(Instance* model) {
    Humanoid* humanoid = Humanoid::modelIsCharacter(model);
    if (!humanoid)
        return InWorkspace;
    PartInstance* torso = humanoid->getTorso();
    if (!torso)
        return OnCharacter;
    if (!model->findFirstChildByName("Right Arm") || !torso->findFirstChildByName("Right Shoulder"))
        return HasTorso;
    return Equipped;
}

void Tool::updateState() {
    int target;
    PartInstance* handle = getHandle();
    Workspace* world = Workspace::findWorkspace(this);
    if (!handle)
        target = NoHandle;
    else if (!world || !world->isSelfOrAncestorOf(handle))
        target = HasHandle;
    else
        target = stateForCharacter(getParent());
    moveToState(target);
}

// Each call is a run of steps. A handler or an action may move the tool and
// so start a newer run, which steps from the state the tool is in toward
// where it now stands; the older run then stops where it is, without
// storing a state from before.
void Tool::moveToState(int target) {
    const std::uint32_t run = ++steppingRun;
    while (backendToolState != target && run == steppingRun) {
        const int s = backendToolState;
        const int next = s < target ? s + 1 : s - 1;
        if (next > s)
            enterFrom(s);
        else
            leave(s);
        if (run != steppingRun)
            break;
        setToolState(next);
        raisePropertyChanged(propBackendToolState);
    }
}

// Each step up adds what the next state needs.
void Tool::enterFrom(int state) {
    switch (state) {
    case NoHandle: connectTouched(); break;
    case InWorkspace: watchChildren(getParent(), parentChildAdded, parentChildRemoved); break;
    case OnCharacter:
        if (Humanoid* humanoid = Humanoid::modelIsCharacter(getParent()))
            watchChildren(humanoid->getTorso(), torsoChildAdded, torsoChildRemoved);
        break;
    case HasTorso: weldToArm(); break;
    default: break;
    }
}

// Each step down removes what the state added.
void Tool::leave(int state) {
    switch (state) {
    case HasHandle: touchConnection.disconnect(); break;
    case OnCharacter:
        parentChildAdded.disconnect();
        parentChildRemoved.disconnect();
        break;
    case HasTorso:
        torsoChildAdded.disconnect();
        torsoChildRemoved.disconnect();
        break;
    case Equipped: unweld(); break;
    default: break;
    }
}

void Tool::watchChildren(Instance* source, Reflection::Connection& added, Reflection::Connection& removed) {
    if (!source)
        return;
    added = connectToTool(InstanceSignals::childAdded(), source, this, &Tool::onWatchedChildAdded);
    removed = connectToTool(InstanceSignals::childRemoved(), source, this, &Tool::onWatchedChildRemoved);
}

// The state is stored before the signals fire: a handler that moves the
// tool (a script that puts it away as it is equipped, say) then steps from
// the state the tool is really in, and the steps under way go on from there.
void Tool::setToolState(int value) {
    const int old = backendToolState;
    backendToolState = value;
    if (old <= HasTorso && value >= Equipped) {
        Instance* parent = getParent();
        if (parent && parent == IPlayers::findLocalCharacter(this))
            installMouseCommand();
        // Elsewhere (a server, another player's tool) the mouse has no
        // command: it is inactive from the start.
        std::shared_ptr<Instance> mouse;
        if (toolMouseCommand)
            mouse = toolMouseCommand->getMouse();
        else
            mouse = Creatable<Instance>::createInstance<Mouse>();
        eventEquipped->raise(this, mouse);
    }
    if (value == Activated)
        eventActivated->raise(this);
    if (old == Activated)
        eventDeactivated->raise(this);
    if (old > HasTorso && value < Equipped) {
        eventUnequipped->raise(this);
        removeMouseCommand();
    }
}

// The local player's mouse.

void Tool::installMouseCommand() {
    if (toolMouseCommand)
        return;
    Workspace* target = Workspace::findWorkspace(this);
    if (!target)
        return;
    auto* command = new ToolMouseCommand(target, std::static_pointer_cast<Tool>(shared_from(this)));
    target->setMouseCommand(command);
    toolMouseCommand = command;
}

void Tool::removeMouseCommand() {
    if (!toolMouseCommand)
        return;
    // While the tool knows its command, the command is the workspace's
    // current one: a workspace that replaces or drops it ends it, and the
    // command's end clears it here.
    Workspace* target = toolMouseCommand->getWorkspace();
    toolMouseCommand = nullptr;
    target->resetMouseCommand();
}

void Tool::onMouseCommandEnded(ToolMouseCommand* command) {
    if (command != toolMouseCommand)
        return;
    toolMouseCommand = nullptr;
}

// Holding.

void Tool::connectTouched() {
    touchConnection.disconnect();
    if (PartInstance* handle = getHandle())
        touchConnection = connectToTool(PartSignals::touched(), handle, this, &Tool::onHandleTouched);
}

void Tool::weldToArm() {
    // A held tool cannot be picked up.
    touchConnection.disconnect();
    std::vector<std::shared_ptr<PartInstance>> parts;
    collectParts(this, parts);
    V3D::Array<Primitive*> primitives;
    for (const auto& part : parts)
        primitives.append(part->getPrimitive());
    if (World* world = Workspace::findWorld(this))
        if (primitives.size() > 0)
            world->destroyJointsOfGroup(primitives);
    PartInstance* handle = getHandle();
    if (!handle)
        return;
    handle->setCanCollide(false);
    Humanoid* humanoid = Humanoid::modelIsCharacter(getParent());
    if (PartInstance* arm = humanoid ? humanoid->getRightArm() : nullptr)
        buildWeld(arm, handle, Humanoid::getRightGripAttachmentFrame(), grip, "RightGrip");
}

void Tool::unweld() {
    ModelInstance* model = releaseWeld();
    if (PartInstance* handle = getHandle()) {
        handle->setCanCollide(true);
        // Dropped from a character: in front of it, spinning.
        if (model && Humanoid::modelIsCharacter(model)) {
            const V3D::CoordinateFrame location = model->getLocation();
            const V3D::Vector3 above = location.translation + V3D::Vector3(0.0f, 4.0f, 0.0f);
            movePartTo(handle, above + location.lookVector() * 8.0f);
            handle->setRotVelocity(V3D::Vector3(1.0f, 1.0f, 1.0f));
        }
    }
    // So that the dropped tool can be picked up again.
    connectTouched();
}

bool Tool::heldToolRefuses(Instance* character) {
    Tool* held = findFirstTool(character);
    return held && !held->canUnequip();
}

void Tool::onHandleTouched(const std::shared_ptr<Instance>& other) {
    if (backendToolState != InWorkspace || !other)
        return;
    Instance* character = other->getParent();
    if (stateForCharacter(character) != Equipped || heldToolRefuses(character))
        return;
    Instance* player = CharacterLookup::getPlayerFromCharacter(character);
    if (!player || !canBePickedUpBy(player))
        return;
    const std::shared_ptr<Instance> self = shared_from(this);
    unequipAll(player);
    setParent(character);
}

void Tool::onWatchedChildAdded(const std::shared_ptr<Instance>& child) {
    if (child.get() != this)
        updateState();
}

void Tool::onWatchedChildRemoved(const std::shared_ptr<Instance>& child) {
    if (!ServiceProvider::findServiceProvider(this) || child.get() == this)
        return;
    if (weld && child.get() == weld.get())
        moveToState(HasTorso);
    updateState();
}

void Tool::onAncestorChanged(const AncestorChanged& event) {
    const int before = backendToolState;
    if (event.oldParent && ServiceProvider::findServiceProvider(event.oldParent)) {
        if (CharacterLookup::backendProcessing(event.oldParent)) {
            moveToState(NoHandle);
        } else {
            // A client only forgets what it added itself: the server steps
            // the state and replication brings it.
            setToolState(NoHandle);
        }
    }
    BackpackItem::onAncestorChanged(event);
    if (!event.newParent || !ServiceProvider::findServiceProvider(event.newParent))
        return;
    if (CharacterLookup::backendProcessing(event.newParent)) {
        updateState();
    } else if (getParent() && getParent() == IPlayers::findLocalCharacter(this)) {
        // The local player's tool arrived under its character: the client
        // equips it by itself, with the local mouse.
        if (before > HasTorso)
            setToolState(HasTorso);
        setToolState(Equipped);
    }
}

void Tool::readProperty(XmlElement& element, IReferenceBinder& binder) {
    if (!isStateProperty(element))
        BackpackItem::readProperty(element, binder);
}

// Backpack.

Instance* Tool::localPlayerFreeToSwap(std::shared_ptr<Instance>& character) const {
    Instance* player = IPlayers::findLocalPlayer(this);
    if (!player)
        return nullptr;
    character = CharacterLookup::characterOfPlayer(player);
    if (character && Humanoid::modelIsCharacter(character.get()) && heldToolRefuses(character.get()))
        return nullptr;
    return player;
}

void Tool::onBackpackClicked() {
    std::shared_ptr<Instance> character;
    Instance* player = localPlayerFreeToSwap(character);
    Backpack* backpack = player ? player->findFirstChildOfType<Backpack>() : nullptr;
    if (!backpack)
        return;
    if (getParent() == backpack) {
        const std::shared_ptr<Instance> self = shared_from(this);
        unequipAll(player);
        if (character)
            setParent(character.get());
    } else {
        setParent(backpack);
    }
}

void Tool::returnToBackpack() {
    std::shared_ptr<Instance> character;
    Instance* player = localPlayerFreeToSwap(character);
    Backpack* backpack = player ? player->findFirstChildOfType<Backpack>() : nullptr;
    if (backpack && getParent() != backpack)
        setParent(backpack);
}

// Moving tools between a character, its backpack and the world. Each list is
// taken before the moves: a handler that puts a tool back cannot make the
// move go on for ever.

namespace {

std::vector<std::shared_ptr<Instance>> toolsOf(Instance* instance) {
    std::vector<std::shared_ptr<Instance>> tools;
    if (auto list = instance ? instance->getChildren() : nullptr)
        for (const auto& child : *list)
            if (dynamic_cast<Tool*>(child.get()))
                tools.push_back(child);
    return tools;
}

}  // namespace

void Tool::dropTools(Instance* instance) {
    Workspace* workspace = Workspace::findWorkspace(instance);
    if (!workspace)
        return;
    for (const auto& tool : toolsOf(instance))
        tool->setParent(workspace);
}

void Tool::unequipAll(Instance* player) {
    const std::shared_ptr<Instance> character = CharacterLookup::characterOfPlayer(player);
    Backpack* backpack = player ? player->findFirstChildOfType<Backpack>() : nullptr;
    if (!character || !backpack)
        return;
    for (const auto& tool : toolsOf(character.get()))
        tool->setParent(backpack);
}

Tool* Tool::findFirstTool(Instance* instance) { return instance ? instance->findFirstChildOfType<Tool>() : nullptr; }

}  // namespace VNT
