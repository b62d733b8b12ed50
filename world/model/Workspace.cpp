/*
 * Runs the world and the tools of a game: it steps the physics and turns the results into touch
 * events and removals, holds the current mouse command and camera, and starts scripts or makes
 * them wait. Input goes through processInput to the current command, whose answer to a button or
 * key becomes the next command; heartbeats repeat the last mouse position to it and move the
 * camera by the held keys. onServiceProviderChanged attaches the listeners, script context and
 * statistics, and the same method or the destructor detaches them. Changes below the workspace
 * keep its renderables and the redraw signal up to date.
 */
#include "world/model/Workspace.h"

#include "core/StandardOut.h"
#include "core/content/ContentProvider.h"
#include "core/IDataState.h"
#include "core/KeepDirtyFlag.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/settings/DebugSettings.h"
#include "core/stats/StatsService.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/XmlElement.h"
#include "physics/World.h"
#include "world/interfaces/Adorn.h"
#include "world/interfaces/ICamera.h"
#include "world/interfaces/IPlayers.h"
#include "world/interfaces/IScriptContext.h"
#include "world/interfaces/ISelection.h"
#include "world/interfaces/IUserInput.h"
#include "world/model/GameSettings.h"
#include "world/model/MouseCommand.h"
#include "world/model/SelectionBoxes.h"
#include "world/model/WorkspaceStatsItem.h"
#include "world/parts/PartInstance.h"

namespace VNT {

const char sWorkspace[] = "Workspace";

namespace {

using namespace Reflection;

// Set by registerClass and read by setCurrentCamera when it reports the change; null until
// registration has run.
const PropertyDescriptor* propCurrentCamera = nullptr;

// Compares the exact class name of direct children only, so neither a derived class nor a deeper
// descendant counts.
bool hasChildOfClass(const Instance* instance, const char* className) {
    if (auto list = instance->getChildren())
        for (const auto& child : *list)
            if (child->getClassName().toString() == className)
                return true;
    return false;
}

template <class T>
bool hasChildOfType(const Instance* instance) {
    return instance->findFirstChildOfType<T>() != nullptr;
}

// Parts join or break; anything else passes the rule to its children.
template <class F>
void forEachListedPart(Instance* instance, const F& f) {
    if (auto* part = dynamic_cast<PartInstance*>(instance)) {
        f(part);
        // The walk ends at a part, so parts nested below another part do not get f from it.
        return;
    }
    if (auto list = instance->getChildren())
        for (const auto& child : *list)
            forEachListedPart(child.get(), f);
}

}  // namespace

void Workspace::registerClass() {
    using namespace Reflection;
    classDescriptor();
    propCurrentCamera = &property<Workspace>("CurrentCamera", "Data", &Workspace::getCurrentCamera,
                                             &Workspace::setCurrentCamera, PropertyFlags::Standard);
    function<Workspace, std::shared_ptr<const Instances>(ContentId)>(
        [](Workspace* w, ContentId url) { return w->insertContent(url); }, "InsertContent", {{"url"}}, 1);
    function<Workspace, void(std::shared_ptr<const Instances>)>(
        [](Workspace* w, std::shared_ptr<const Instances> list) { w->makeJoints(list); }, "MakeJoints", {{"objects"}},
        1);
    function<Workspace, void(std::shared_ptr<const Instances>)>(
        [](Workspace* w, std::shared_ptr<const Instances> list) { w->breakJoints(list); }, "BreakJoints", {{"objects"}},
        1);
    function<Workspace, void(bool)>([](Workspace* w, bool value) { w->setPhysicsThrottleEnabled(value); },
                                    "SetPhysicsThrottleEnabled", {{"value"}}, 1);
    function<Workspace, void()>([](Workspace* w) { w->zoomToExtents(); }, "ZoomToExtents", {}, 1);
}

Workspace::Workspace(IDataState* dataState)
    : DescribedNonCreatable(),
      dataState(dataState),
      defaultCamera(Creatable<Instance>::create(&Name::declare("Camera"))),
      dataModelStepProfiler(std::make_unique<Profiling::CodeProfiler>("DataModel Step")),
      workspaceStepProfiler(std::make_unique<Profiling::CodeProfiler>("Workspace Step")),
      assembleProfiler(std::make_unique<Profiling::CodeProfiler>("Workspace Assemble")),
      steppedProfiler(std::make_unique<Profiling::CodeProfiler>("RunService Stepped")),
      heartbeatProfiler(std::make_unique<Profiling::CodeProfiler>("RunService Heartbeat")) {
    // The profilers form a tree: the world step lies under the workspace step, which lies beside
    // assemble, stepped and heartbeat under the data model step.
    workspaceStepProfiler->setParent(dataModelStepProfiler.get());
    getWorld()->getProfilerWorldStep().setParent(workspaceStepProfiler.get());
    assembleProfiler->setParent(dataModelStepProfiler.get());
    steppedProfiler->setParent(dataModelStepProfiler.get());
    heartbeatProfiler->setParent(dataModelStepProfiler.get());
    setName("Workspace");
}

Workspace::~Workspace() {
    // The listeners come off first, so that neither source can call onEvent on a workspace that is
    // being torn down.
    if (heartbeatSource)
        heartbeatSource->Notifier<RunService, Heartbeat>::removeListener(this);
    if (provider)
        provider->Notifier<ServiceProvider, ServiceAdded>::removeListener(this);
    // The parent's child list shares ownership of the item, so dropping statsItem alone would
    // leave it in the tree, though it was built with a pointer to this workspace.
    if (statsItem)
        statsItem->setParent(nullptr);
    statsItem.reset();
    heartbeatProfiler.reset();
    steppedProfiler.reset();
    assembleProfiler.reset();
    workspaceStepProfiler.reset();
    dataModelStepProfiler.reset();
    defaultCamera.reset();
    currentCamera.reset();
    pendingScripts.clear();
    stickyCommand.reset();
    currentCommand.reset();
}

// The world step.

std::shared_ptr<PartInstance> Workspace::partOf(Primitive* primitive) {
    return std::static_pointer_cast<PartInstance>(shared_from(PartInstance::fromPrimitive(primitive)));
}

// Steps the world and then handles the results in a fixed order: touches and fallen parts are
// collected first, the fallen parts leave the tree, and only then are the touches fired. Returns
// the value World::step gave.
float Workspace::step(float dt, const StepRegions& regions) {
    World* w = getWorld();
    const float simulated = w->step(dt, GameSettings::singleton()->funnyPhysics, regions);
    // Shared pointers, so that a part that fell in this step still hears
    // its touch.
    std::vector<std::shared_ptr<PartInstance>> first, second, fallen;
    // The two lists stay parallel: entry i of each belongs to touch i. A null part is therefore
    // stored rather than skipped, and the firing loop tests for it.
    for (int i = 0; i < w->getNumTouches(); ++i) {
        first.push_back(partOf(w->getTouchedFirst(i)));
        second.push_back(partOf(w->getTouchedSecond(i)));
    }
    V3D::Array<Primitive*> fallenPrimitives;
    w->collectFallenPrimitives(fallenPrimitives);
    for (int i = 0; i < fallenPrimitives.size(); ++i) {
        fallen.push_back(partOf(fallenPrimitives[i]));
        // A part that fell with finite motion is removed without a message.
        if (fallen.back() && !fallenPrimitives[i]->hasFiniteMotion())
            StandardOut::singleton()->print(MessageType::Warning,
                                            "%s was removed: its position or velocity is no longer finite",
                                            fallen.back()->getFullName().c_str());
    }
    // Touch handlers run after this, so they find the fallen parts already without a parent.
    removeFallenParts(fallen);
    for (std::size_t i = 0; i < first.size(); ++i)
        if (first[i])
            first[i]->fireTouched(second[i].get());
    raiseDrawChanged();
    return simulated;
}

// A frame without physics: parts waiting to enter the world enter as they
// would at a step (the studio's edit mode shows and picks them).
void Workspace::assemble() {
    // Admission goes first, so that the parts it lets in are there for the assembly.
    getWorld()->admitForStep();
    getWorld()->assemble();
}

void Workspace::joinAllPrimitives() { getWorld()->joinAll(); }

void Workspace::removeFallenParts(const std::vector<std::shared_ptr<PartInstance>>& parts) {
    for (const auto& part : parts) {
        if (!part)
            continue;
        // The parent must be read before the part is detached, because afterwards the part no
        // longer knows it. The shared pointer keeps it alive while removeEmptiedAncestor may take
        // it out of the tree.
        const std::shared_ptr<Instance> parent = shared_from(part->getParent());
        part->setParent(nullptr);
        removeEmptiedAncestor(parent.get());
    }
}

// Removes a model left without a part, a model or a Humanoid among its children, or a Flag left
// without a part, and then tries the parent in the same way. If the last part of model B inside
// model A falls, B goes, and A follows if it held nothing else of these kinds. The climb ends at
// null or at the workspace, which is never removed here.
void Workspace::removeEmptiedAncestor(Instance* instance) {
    if (!instance || instance == this)
        return;
    if (dynamic_cast<ModelInstance*>(instance) && !hasChildOfClass(instance, "Humanoid") &&
        !hasChildOfType<PartInstance>(instance) && !hasChildOfType<ModelInstance>(instance)) {
        const std::shared_ptr<Instance> parent = shared_from(instance->getParent());
        instance->setParent(nullptr);
        removeEmptiedAncestor(parent.get());
    }
    if (instance->getClassName().toString() == "Flag" && !hasChildOfType<PartInstance>(instance)) {
        const std::shared_ptr<Instance> parent = shared_from(instance->getParent());
        instance->setParent(nullptr);
        removeEmptiedAncestor(parent.get());
    }
}

// Tools.

void Workspace::setMouseCommand(MouseCommand* command) {
    // Null asks for a fallback: first a clone of the sticky command, then the factory's default,
    // which is the null tool with a local player and the arrow tool without one. With neither a
    // clone nor a factory, the workspace ends up without a command.
    if (!command) {
        if (stickyCommand)
            command = stickyCommand->clone();
        if (!command) {
            if (MouseCommand::Factory* factory = MouseCommand::getFactory())
                command = IPlayers::findLocalPlayer(this) ? factory->newNullTool(this) : factory->newArrowTool(this);
        }
    }
    // A handler that returns its own command keeps it current. Without this test, reset would
    // delete the very object it is about to hold.
    if (command == currentCommand.get())
        return;
    // The workspace owns the new command from here on and the previous one is destroyed, so
    // pointers to the old command are no longer valid.
    currentCommand.reset(command);
    // A command that can be cloned becomes the sticky one; a null clone leaves the earlier copy in
    // place. If tool A can be cloned and B cannot, then after A, B and null the workspace is back
    // at a clone of A.
    if (command)
        if (MouseCommand* copy = command->clone())
            if (copy != stickyCommand.get())
                stickyCommand.reset(copy);
    Notifier<Workspace, ToolChanged>::notify(ToolChanged());
}

void Workspace::resetMouseCommand() {
    // With the sticky copy gone, the null passed on can only lead to the factory's default.
    stickyCommand.reset();
    setMouseCommand(nullptr);
}

// Sets the command directly instead of through setMouseCommand, so no sticky copy is made and
// ToolChanged is not sent.
void Workspace::setNullTool() {
    stickyCommand.reset();
    MouseCommand::Factory* factory = MouseCommand::getFactory();
    currentCommand.reset(factory ? factory->newNullTool(this) : nullptr);
}

void Workspace::setDecalTool(const std::shared_ptr<Instance>& decal) {
    // A null decal leaves the selection alone, but the tool is still made.
    if (decal)
        if (ISelection* selection = ISelection::find(this))
            selection->setSelection(decal.get());
    if (MouseCommand::Factory* factory = MouseCommand::getFactory())
        setMouseCommand(factory->newDecalTool(this, decal));
}

// Cameras.

void Workspace::setCurrentCamera(Instance* camera) {
    // Tested before anything changes, so a wrong object leaves the camera as it was. Null is
    // accepted, and getCamera then falls back to defaultCamera.
    if (camera && !dynamic_cast<ICamera*>(camera))
        throw Reflection::BadCast();
    if (camera == currentCamera.get())
        return;
    currentCamera = shared_from(camera);
    raisePropertyChanged(propCurrentCamera);
}

Instance* Workspace::getCamera() const { return currentCamera ? currentCamera.get() : defaultCamera.get(); }

// Searches depth first in child order: a camera anywhere below the first child is found before a
// camera that is itself the second child. Returns null when there is none.
Instance* Workspace::findFirstCamera(Instance* instance) {
    if (auto list = instance->getChildren())
        for (const auto& child : *list) {
            if (dynamic_cast<ICamera*>(child.get()))
                return child.get();
            if (Instance* found = findFirstCamera(child.get()))
                return found;
        }
    return nullptr;
}

void Workspace::ensureCurrentCamera() {
    // A current camera that has been taken out of the workspace no longer counts. The first camera
    // in the tree then replaces it, and a clone of defaultCamera is added only when the tree has
    // none.
    if (currentCamera && isAncestorOf(currentCamera.get()))
        return;
    Instance* camera = findFirstCamera(this);
    if (!camera) {
        if (!defaultCamera)
            return;
        std::shared_ptr<Instance> made = defaultCamera->clone();
        if (!made)
            return;
        // The camera the view needs is made on demand, not by an edit: the
        // place keeps its modified state.
        KeepDirtyFlag unchanged(dataState);
        // The tree must own the clone before this block ends: made goes out of scope there, and
        // camera is only a raw pointer.
        made->setParent(this);
        camera = made.get();
    }
    setCurrentCamera(camera);
}

void Workspace::getCameraExtents(CameraExtentsRequest& request) {
    const V3D::AABox box = getWorldExtents();
    request.low = box.low();
    request.high = box.high();
}

void Workspace::zoomToExtents() {
    // lastViewport is recorded by render3dAdorn, so the zoom uses the viewport of the last
    // drawing.
    if (auto* camera = dynamic_cast<ICamera*>(getCamera()))
        camera->zoomExtents(getWorldExtents(), lastViewport);
}

void Workspace::turnCameraByMouse(float dx, float dy) {
    if (auto* camera = dynamic_cast<ICamera*>(getCamera()))
        camera->turnByMouse(dx, dy);
}

void Workspace::modelView(const V3D::Rect2D& viewport) {
    ensureCurrentCamera();
    auto* camera = dynamic_cast<ICamera*>(getCamera());
    Instance* hopperBin = nullptr;
    if (auto list = getChildren())
        for (const auto& child : *list) {
            auto* location = dynamic_cast<ILocation*>(child.get());
            if (camera && location && dynamic_cast<IRenderable*>(child.get()))
                camera->modelView(location->getLocation(), viewport);
            if (child->getClassName().toString() == "HopperBin")
                hopperBin = child.get();
        }
    // Moved only after the loop, since giving it a new parent inside would change the child list
    // being walked.
    if (hopperBin) {
        static const Name& starterPack = Name::declare("StarterPack");
        if (Instance* pack = ServiceProvider::findOrCreateService(this, starterPack))
            hopperBin->setParent(pack);
    }
    modelViewActive = modelViewActive <= 0 ? 1 : 0;
}

void Workspace::selectAllChildren() {
    ISelection* selection = ISelection::find(this);
    if (!selection)
        return;
    selection->clearSelection();
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (dynamic_cast<IRenderable*>(child.get()) && !PartInstance::isLockedInSubtree(child.get()))
                selection->addToSelection(child.get());
}

void Workspace::setFirstPersonMouse(bool firstPerson) {
    IUserInput* input = IUserInput::find(this);
    if (!input)
        return;
    // Leaving first person does not free the mouse while the right button is held; processInput
    // frees it when that button comes up.
    if (firstPerson) {
        input->resetMousePosition();
        input->captureMouse(true);
    } else if (!rightButtonHeld) {
        input->captureMouse(false);
    }
}

void Workspace::updateCursor() {
    if (IUserInput* input = IUserInput::find(this))
        if (currentCommand)
            input->setCursor(currentCommand->getCursorName());
}

// Run states.

void Workspace::onRunStarted() {
    running = true;
    if (auto* camera = dynamic_cast<ICamera*>(getCamera()))
        camera->setNotifyOnlyOnMovement(false);
    // Without a script context the waiting scripts stay queued.
    if (scriptContext) {
        // The queue is moved out before the loop, so a starting script that leads to runScript or
        // removeScript cannot change the set being walked. As running is already true, a script
        // passed to runScript now starts at once instead of being queued.
        const std::set<Instance*> scripts = std::move(pendingScripts);
        // The standard leaves the contents of a moved-from set unspecified, so it is emptied
        // explicitly.
        pendingScripts.clear();
        for (Instance* script : scripts)
            scriptContext->startScript(script);
    }
}

void Workspace::onRunPaused() {
    running = false;
    if (auto* camera = dynamic_cast<ICamera*>(getCamera()))
        camera->setNotifyOnlyOnMovement(true);
}

void Workspace::onRunStopped() {
    onRunPaused();
    getWorld()->setStepCounter(0);
    getWorld()->setAwakeBound(false);
}

void Workspace::makeJoints(const std::shared_ptr<const Instances>& instances) {
    if (instances)
        for (const auto& instance : *instances)
            forEachListedPart(instance.get(), [](PartInstance* part) { part->makeJoints(); });
}

void Workspace::breakJoints(const std::shared_ptr<const Instances>& instances) {
    if (instances)
        for (const auto& instance : *instances)
            forEachListedPart(instance.get(), [](PartInstance* part) { part->breakJoints(); });
}

void Workspace::insertFromXml(XmlElement& element, Instances& instances, InsertKind kind, bool flag) {
    // The caller's list may already hold entries, and only those added by this call are inserted.
    // With 3 entries before and 5 after, the range passed on covers indices 3 and 4.
    const std::size_t before = instances.size();
    SerializerV2::loadInstances(element, instances);
    if (instances.size() > before)
        insertInstances(Instances(instances.begin() + static_cast<std::ptrdiff_t>(before), instances.end()), nullptr,
                        kind, flag);
}

// Throws std::runtime_error with the url when there is no content provider. The returned list is
// never null: content without instances gives an empty list, and nothing is inserted.
std::shared_ptr<const Instances> Workspace::insertContent(const ContentId& url) {
    ContentProvider* contentProvider = ServiceProvider::create<ContentProvider>(this);
    if (!contentProvider)
        throw std::runtime_error("Unable to load " + url.toString());
    auto instances = std::make_shared<Instances>();
    contentProvider->loadInstances(url, *instances);
    if (!instances->empty())
        insertInstances(*instances, nullptr, INSERT_LIFTED, true);
    return instances;
}

void Workspace::setLoadTimes(double download, double xmlLoad, double joinAll) {
    syncDownloadTime = download;
    xmlLoadTime = xmlLoad;
    joinAllTime = joinAll;
}

// Lookups.

Workspace* Workspace::findWorkspace(const Instance* instance) {
    ServiceProvider* provider = ServiceProvider::findServiceProvider(instance);
    return provider ? provider->find<Workspace>() : nullptr;
}

// Sharing a service provider with the workspace is not enough: the instance must be the workspace
// or lie below it, so one kept under another service gives null.
World* Workspace::findWorld(const Instance* instance) {
    Workspace* workspace = findWorkspace(instance);
    return workspace && workspace->isSelfOrAncestorOf(instance) ? workspace->getWorld() : nullptr;
}

bool Workspace::contains(const Instance* instance) { return findWorld(instance) != nullptr; }

IMovingManager* Workspace::findMovingRegistry(const Instance* instance) {
    Workspace* workspace = findWorkspace(instance);
    return workspace && workspace->isSelfOrAncestorOf(instance) ? workspace : nullptr;
}

// Climbs until the parent is the root, which has no parent of its own. In root > service > model >
// part, the part takes two steps, to the model and then to the service. The root and a detached
// instance come back unchanged; null is not allowed.
Instance* Workspace::topService(Instance* instance) {
    while (instance->getParent() && instance->getParent()->getParent())
        instance = instance->getParent();
    return instance;
}

World* Workspace::topServiceWorld(Instance* instance) {
    auto* workspace = dynamic_cast<Workspace*>(topService(instance));
    return workspace ? workspace->getWorld() : nullptr;
}

Instance* Workspace::topLevelObject(Instance* instance) {
    Instance* service = topService(instance);
    // The loop below looks for a child of the service. Started at the service itself, it would
    // climb past the root and call getParent on null. In root > service > model > part, both the
    // model and the part give the model.
    if (instance == service)
        return instance;
    while (instance->getParent() != service)
        instance = instance->getParent();
    return instance;
}

// Input.

GuiTarget::Response Workspace::processInput(const UserInputEvent& event) {
    // Kept as an idle event, so that each heartbeat can give the current command the last mouse
    // position between real events.
    if (event.isMouseEvent()) {
        lastMouseEvent = event;
        lastMouseEvent.type = UserInputEvent::MOUSE_IDLE;
    }
    MouseCommand* command = currentCommand.get();
    // Read before the event is passed on, because a handler may change the capture or replace the
    // command.
    const bool capturing = command && command->isCaptured();
    bool handled = true;
    switch (event.type) {
    case UserInputEvent::RIGHT_BUTTON_DOWN:
        rightButtonHeld = true;
        if (event.source)
            event.source->captureMouse(true);
        break;
    case UserInputEvent::RIGHT_BUTTON_UP:
        rightButtonHeld = false;
        if (event.source)
            event.source->captureMouse(false);
        break;
    case UserInputEvent::LEFT_BUTTON_DOWN:
        // The handler's answer decides what comes next: itself to carry on, another command to
        // switch to, or null for the sticky or default tool. A command that is already capturing
        // gets no second press.
        if (command && !capturing)
            setMouseCommand(command->onMouseDown(event));
        break;
    case UserInputEvent::LEFT_BUTTON_UP:
        if (command)
            setMouseCommand(command->onMouseUp(event));
        break;
    case UserInputEvent::MOUSE_MOVE:
        if (command) {
            if (capturing)
                command->onMouseDrag(event);
            else
                command->onMouseHover(event);
        }
        break;
    case UserInputEvent::LOOK_MOVE:
        // capturing is true only with a command, so no null test is needed here.
        if (capturing)
            command->onMouseDelta(event);
        break;
    case UserInputEvent::KEY_DOWN:
        // A command that is not capturing may still peek at the key, but the event is then
        // reported as unhandled.
        if (command)
            command->onPeekKeyDown(event);
        // The peek may have ended the command.
        if (capturing && command == currentCommand.get())
            setMouseCommand(command->onKeyDown(event));
        else
            handled = false;
        break;
    case UserInputEvent::FOCUS_LOST:
    case UserInputEvent::FOCUS_GAINED:
        raiseDrawChanged();
        // The button-up event may not arrive once the focus has changed. A flag left at true would
        // keep setFirstPersonMouse from releasing the mouse.
        rightButtonHeld = false;
        if (event.source)
            event.source->captureMouse(false);
        break;
    default: handled = false; break;
    }
    Response response;
    if (!handled)
        return response;
    response.handled = true;
    // Asks the present command rather than using capturing, since this event may have replaced the
    // command or started or ended its capture.
    if (currentCommand && currentCommand->isCaptured())
        response.target = this;
    return response;
}

// Heartbeat and services.

void Workspace::onEvent(RunService* source, const Heartbeat& event) {
    tick();
    if (lastMouseEvent.type == UserInputEvent::MOUSE_IDLE && currentCommand)
        currentCommand->onMouseMove(lastMouseEvent);
    // With a local character, the held keys do not navigate the camera from here.
    if (IPlayers::findLocalCharacter(this))
        return;
    IUserInput* input = IUserInput::find(this);
    if (!input)
        return;
    bool keys[IUserInput::NAV_KEY_COUNT] = {};
    input->getNavigationKeys(keys);
    bool any = false;
    for (bool k : keys)
        any = any || k;
    if (!any) {
        heldKeyFrames = 0;
        return;
    }
    // The count is passed before it is raised: after a heartbeat without keys, the first one with
    // a key down passes 0 and the next passes 1.
    if (auto* camera = dynamic_cast<ICamera*>(getCamera()))
        camera->navigate(keys, heldKeyFrames);
    ++heldKeyFrames;
}

void Workspace::onEvent(ServiceProvider* source, const ServiceAdded& event) {
    // A run service that arrives after the workspace joined its game still
    // gets the workspace's heartbeat listener.
    auto* runService = dynamic_cast<RunService*>(event.service.get());
    // Only one source is remembered, and only that one is detached later, so another run service
    // is ignored while one is set.
    if (runService && !heartbeatSource) {
        heartbeatSource = runService;
        runService->Notifier<RunService, Heartbeat>::addListener(this);
        // The statistics follow the run service too.
        if (statsItem) {
            // The item receives its run service at construction and is therefore replaced by a new
            // one. Its parent must be read before the old item is detached.
            Instance* stats = statsItem->getParent();
            statsItem->setParent(nullptr);
            statsItem = Creatable<Instance>::createInstance<WorkspaceStatsItem>(this, getWorld(), runService);
            statsItem->setParent(stats);
        }
    }
}

// Either provider may be null. The ties to the old one are all undone before the new ones are
// made, so a direct change between two providers leaves no listener on the first.
void Workspace::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    if (oldProvider) {
        if (statsItem) {
            statsItem->setParent(nullptr);
            statsItem.reset();
        }
        if (heartbeatSource)
            heartbeatSource->Notifier<RunService, Heartbeat>::removeListener(this);
        heartbeatSource = nullptr;
        oldProvider->Notifier<ServiceProvider, ServiceAdded>::removeListener(this);
        provider = nullptr;
        scriptContext = nullptr;
    }
    if (newProvider) {
        static const Name& scriptContextName = Name::declare("ScriptContext");
        scriptContext =
            dynamic_cast<IScriptContext*>(ServiceProvider::findOrCreateService(newProvider, scriptContextName));
        // The run service is only looked for, not created; one that arrives later is picked up
        // through the ServiceAdded listener.
        if (RunService* runService = newProvider->find<RunService>()) {
            heartbeatSource = runService;
            runService->Notifier<RunService, Heartbeat>::addListener(this);
        }
        provider = newProvider;
        newProvider->Notifier<ServiceProvider, ServiceAdded>::addListener(this);
        Stats::StatsService* stats = newProvider->create<Stats::StatsService>();
        // heartbeatSource may still be null here; onEvent then builds the item again when a run
        // service arrives.
        statsItem = Creatable<Instance>::createInstance<WorkspaceStatsItem>(this, getWorld(), heartbeatSource);
        statsItem->setParent(stats);
    }
}

// Scripts.

namespace {

// Scripts run on the side that has no network client: a server or a solo
// game; never outside a data model.
bool backendProcessing(const Instance* instance) {
    static const Name& clientName = Name::declare("NetworkClient");
    ServiceProvider* p = ServiceProvider::findServiceProvider(instance);
    return p && !p->findServiceByName(clientName);
}

}  // namespace

// A LocalScript is owned only below the local player's character, and any other script only where
// backendProcessing holds. Null means that this workspace does not own the script.
IScriptOwner* Workspace::owns(Instance* script) {
    if (script->getClassName().toString() == "LocalScript") {
        ModelInstance* character = IPlayers::findLocalCharacter(this);
        return character && character->isAncestorOf(script) ? this : nullptr;
    }
    return backendProcessing(this) ? this : nullptr;
}

// Where backendProcessing holds, a script that comes before the run waits in pendingScripts for
// onRunStarted. On a network client it starts at once, whatever the run state. A null context
// starts nothing.
void Workspace::runScript(Instance* script, IScriptContext* context) {
    if (backendProcessing(this) && !running)
        pendingScripts.insert(script);
    else if (context)
        context->startScript(script);
}

// Erasing a script that is not queued does nothing. The queue holds raw pointers, so a waiting
// script must be taken out before it is destroyed.
void Workspace::removeScript(Instance* script) { pendingScripts.erase(script); }

// Instance hooks.

bool Workspace::askAddChild(const Instance* child) const { return dynamic_cast<const IRenderable*>(child); }

void Workspace::onDescendantAdded(Instance* descendant) {
    RootInstance::onDescendantAdded(descendant);
    raiseDrawChanged();
    if (auto* renderable = dynamic_cast<IRenderable*>(descendant))
        IRenderableBucket::add(renderable);
    if (auto* pv = dynamic_cast<PVInstance*>(descendant))
        if (pv->getStoredFrame()) {
            // The stored frame is applied once, from the identity frame, and then dropped, so that
            // entering the workspace again does not place the object by it a second time.
            pv->placeFromParentFrame(V3D::CoordinateFrame());
            pv->dropStoredFrames();
        }
}

void Workspace::onDescendantRemoving(const std::shared_ptr<Instance>& descendant) {
    // The reverse of onDescendantAdded: the renderable leaves the bucket before the base class
    // handles the removal.
    if (auto* renderable = dynamic_cast<IRenderable*>(descendant.get()))
        IRenderableBucket::remove(renderable);
    RootInstance::onDescendantRemoving(descendant);
    raiseDrawChanged();
}

void Workspace::onDescendantChanged(Instance* descendant, const PropertyChanged& event) {
    Instance::onDescendantChanged(descendant, event);
    raiseDrawChanged();
}

void Workspace::onMoved() {
    RootInstance::onMoved();
    raiseDrawChanged();
}

// Renderable.

void Workspace::render2d(Adorn* adorn) {
    if (currentCommand)
        currentCommand->render2d(adorn);
    render2dAll(adorn);
}

void Workspace::render3dAdorn(Adorn* adorn) {
    // The current camera may have left the tree since the last frame, so one is secured before
    // drawing.
    ensureCurrentCamera();
    lastViewport = adorn->getViewport();
    if (ISelection* selection = ISelection::find(this)) {
        // The selected objects' boxes go in one batch, rebuilt only when
        // the selection or a selected object's place changes.
        std::vector<IRenderable*> drawn;
        // A selection may also hold objects outside the workspace or ones that cannot be rendered;
        // both are left out.
        for (Instance* selected : selection->getSelected())
            if (auto* renderable = dynamic_cast<IRenderable*>(selected))
                if (isSelfOrAncestorOf(selected))
                    drawn.push_back(renderable);
        // Kept from frame to frame, because the keys it stores are what lets an unchanged
        // selection skip the rebuild.
        if (!selectionBoxes)
            selectionBoxes = std::make_unique<SelectionBoxes>();
        selectionBoxes->draw(adorn, drawn);
    }
    render3dAdornAll(adorn);
    if (DebugSettings::showWorldCoords()) {
        // Without the identity frame, the axes would be drawn in whatever frame the adorns before
        // them had left set.
        adorn->setObjectToWorldMatrix(V3D::CoordinateFrame());
        adorn->axes(V3D::Color4(1, 0, 0, 1), V3D::Color4(0, 1, 0, 1), V3D::Color4(0, 0, 1, 1), 50.0f);
    }
}

}  // namespace VNT
