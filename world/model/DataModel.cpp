/*
 * Holds a place together: it owns the workspace, the GUI roots and several services, and drives
 * them through stepping, input and drawing. create builds and opens it; the open flag then lets
 * step, processUserInput and the render passes work until close clears it. A step chooses between
 * physics and mere assembly from the network role and the run state. Input goes from the capturing
 * target through the GUI to the workspace, and the capture that results also decides how the
 * cursor is drawn. Threads take turns through Lock, which create and close take themselves.
 */
#include "world/model/DataModel.h"

#include "core/content/ContentProvider.h"
#include "core/http/Http.h"
#include "core/InstanceSignals.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/reflection/StringConverter.h"
#include "core/settings/DebugSettings.h"
#include "core/StandardOut.h"
#include "core/TextFormat.h"
#include "core/worker_thread.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlWriterWithEmbeddedContent.h"
#include "physics/collision/BlockBlockContact.h"
#include "physics/collision/ContactConnector.h"
#include "physics/kernel/Kernel.h"
#include "physics/StepRegions.h"
#include "physics/World.h"
#include "V3D/Rect2D.h"
#include "V3D/System.h"
#include "world/interfaces/Adorn.h"
#include "world/interfaces/GuiPointer.h"
#include "world/interfaces/ICamera.h"
#include "world/interfaces/IChangeHistory.h"
#include "world/interfaces/ILocalBackpack.h"
#include "world/interfaces/IPlayers.h"
#include "world/interfaces/IRenderable.h"
#include "world/interfaces/IScriptContext.h"
#include "world/interfaces/ISpawnLocations.h"
#include "world/interfaces/IUserInput.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/MouseCommand.h"
#include "world/model/Verb.h"
#include "world/model/Workspace.h"
#include "world/services/PhysicsService.h"
#include "world/services/Teams.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace VNT {

const char sDataModel[] = "DataModel";

namespace {

using namespace Reflection;

// Null until registerClass sets it. close raises the signal through this pointer, so the class
// must be registered before a data model is closed.
const SignalDesc<DataModel, void()>* eventClose = nullptr;

std::shared_ptr<Instance> findOrCreate(DataModel* provider, const char* className) {
    return shared_from(ServiceProvider::findOrCreateService(provider, Name::declare(className)));
}

// Looks the service up without asking for it to be made, unlike findOrCreate. Callers test the
// result, so a service that was not needed so far is not created just to be cleared or drawn.
std::shared_ptr<Instance> findService(const DataModel* provider, const char* className) {
    return provider->findServiceByName(Name::declare(className));
}

// The instance's class or one of its base classes has the name.
bool isOfClass(const Instance* instance, const char* className) {
    // Walks from the instance's own class up to the root, comparing names, so an instance of a
    // class derived from the named one matches too.
    for (const ClassDescriptor* c = &instance->getDescriptor(); c; c = c->getBase())
        if (c->name.toString() == className)
            return true;
    return false;
}

std::string formatInt(std::int32_t value) { return StringConverter<int>::convertToString(value); }

std::string formatFloat(float value) { return StringConverter<float>::convertToString(value); }

std::string printf1(const char* format, double value) {
    char buffer[64];
    // snprintf never writes past the buffer: a longer text is cut to 63 characters and still ends
    // in a zero.
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

const Reflection::SignalDesc<DataModel, void()>& DataModel::closeSignal() {
    return Reflection::registeredSignal(eventClose, "Close");
}

void DataModel::registerClass() {
    using namespace Reflection;
    classDescriptor();
    eventClose = &signal<DataModel, void()>("Close");
    function<DataModel, void()>([](DataModel* d) { d->clearContent(); }, "ClearContent", {}, 1);
    function<DataModel, void()>([](DataModel* d) { d->runExitVerb(); }, "Close", {}, 1);
    function<DataModel, void(std::string)>([](DataModel* d, std::string text) { d->setMessage(text); }, "SetMessage",
                                           {{"message"}}, 1);
    function<DataModel, void()>([](DataModel* d) { d->setMessage(std::string()); }, "ClearMessage", {}, 1);
    // The text is a marker, not a message: renderPass2d recognises it and draws the current brick
    // and connector counts in its place, so the numbers stay up to date without further calls.
    function<DataModel, void()>([](DataModel* d) { d->setMessage("[[[progress]]]"); }, "SetMessageBrickCount", {}, 1);
    function<DataModel, void(ContentId)>([](DataModel* d, ContentId url) { d->load(url); }, "Load", {{"url"}}, 1);
    function<DataModel, void(ContentId)>([](DataModel* d, ContentId url) { d->save(url); }, "Save", {{"url"}}, 4);
    // Both names are bound to the same function, so a change to getObjects shows under each of
    // them.
    for (const char* name : {"GetObjects", "get"})
        function<DataModel, std::shared_ptr<const Instances>(ContentId)>(
            [](DataModel* d, ContentId url) { return d->getObjects(url); }, name, {{"url"}}, 1);
    // synchronous defaults to false, so a call with the url alone returns an empty string at once.
    // A caller that wants the response has to pass true.
    function<DataModel, std::string(std::string, bool)>(
        [](DataModel* d, std::string url, bool synchronous) { return d->httpGet(url, synchronous); }, "HttpGet",
        {{"url"}, {"synchronous", Value(false)}}, 4);
    function<DataModel, std::string(std::string, std::string, bool)>(
        [](DataModel* d, std::string url, std::string data, bool synchronous) {
            return d->httpPost(url, data, synchronous);
        },
        "HttpPost", {{"url"}, {"data"}, {"synchronous", Value(false)}}, 4);
}

// Formats a duration as a percentage, a time span and a rate. A t of 0.02 gives 60 % and 50fps.
// Zero and negative times return early as a bare time span, which also keeps 1.0 / t from dividing
// by zero.
std::string formatCpuTime(double t) {
    if (t <= 0.0)
        return formatTimeSpan(t);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%i %%  %s (%.3gfps)", static_cast<int>(t * 3000.0), formatTimeSpan(t).c_str(),
                  1.0 / t);
    return buffer;
}

// The lock.

// A recursive mutex whose wait a steady-clock deadline can bound: the
// owning thread and its depth, guarded by a plain mutex, and a condition
// that wakes the waiters when the owner lets go. A waiter's deadline sleeps
// on the condition, so every acquisition and release passes through the
// plain mutex, where race checkers see the order between the threads (the
// standard recursive timed mutex waits for a steady deadline in a call they
// do not see, and then takes its release for one without an acquisition).
class DataModel::Mutex {
public:
    void lock() { tryLockUntil(std::chrono::steady_clock::time_point::max()); }

    bool tryLockUntil(std::chrono::steady_clock::time_point deadline) {
        const std::thread::id self = std::this_thread::get_id();
        std::unique_lock<std::mutex> guard(state);
        // The depth is tested along with the owner because the owner means something only while
        // the mutex is held. A thread that already holds it just counts one level deeper and never
        // waits, so a method may lock again under its caller's lock.
        if (depth > 0 && owner == self) {
            ++depth;
            return true;
        }
        const auto isFree = [this] { return depth == 0; };
        // The largest time point stands for no deadline and takes the untimed wait, so wait_until
        // never has to calculate with that extreme value. Both waits recheck isFree on waking,
        // which covers spurious wakeups and a release that coincides with the deadline.
        if (deadline == std::chrono::steady_clock::time_point::max())
            released.wait(guard, isFree);
        else if (!released.wait_until(guard, deadline, isFree))
            return false;
        owner = self;
        depth = 1;
        return true;
    }

    // Only the owning thread unlocks (the lock below guarantees it).
    void unlock() {
        {
            std::lock_guard<std::mutex> guard(state);
            // Only the outermost unlock frees the mutex. After two nested locks the first unlock
            // takes the depth from 2 to 1 and returns without waking a waiter.
            if (--depth > 0)
                return;
            owner = std::thread::id();
        }
        // Notifies after the guard is gone, so the woken thread does not run straight into a held
        // state mutex. One waiter is enough, since only one can take the lock and its own release
        // wakes the next.
        released.notify_one();
    }

private:
    std::mutex state;
    std::condition_variable released;
    std::thread::id owner;
    std::size_t depth = 0;
};

DataModel::Lock::Lock(const std::shared_ptr<DataModel>& dataModel) : Lock(dataModel.get()) {}

// A null data model gives a Lock that holds nothing, and the destructor then does nothing, so
// callers need no test of their own.
DataModel::Lock::Lock(DataModel* dataModel) {
    if (!dataModel)
        return;
    // The Lock shares ownership of the mutex. If the data model is destroyed while the Lock lives,
    // the mutex is still there to be unlocked.
    mutex = dataModel->mutex;
    mutex->lock();
    owned = true;
}

DataModel::Lock::Lock(const std::shared_ptr<DataModel>& dataModel, std::chrono::steady_clock::time_point deadline) {
    if (!dataModel)
        return;
    mutex = dataModel->mutex;
    // On a timeout owned stays false and the destructor will not unlock. The caller has to find
    // out whether the lock was obtained before touching the data model.
    owned = mutex->tryLockUntil(deadline);
}

DataModel::Lock::~Lock() {
    if (owned)
        mutex->unlock();
    mutex.reset();
}

// The static is made on the first call, so hooks can be installed during start-up in any order.
// They must be in place before a data model is constructed, because the constructor asks
// newGuiRoot for its two roots; without it both stay null and the rest of the class skips them.
DataModel::GuiHooks& DataModel::guiHooks() {
    static GuiHooks hooks;
    return hooks;
}

// Creation and close.

DataModel::DataModel()
    : VerbContainer(nullptr),
      workspace(Creatable<Instance>::createInstance<Workspace>(static_cast<IDataState*>(this))),
      guiRoot(guiHooks().newGuiRoot ? guiHooks().newGuiRoot() : nullptr),
      guiRootOverlay(guiHooks().newGuiRoot ? guiHooks().newGuiRoot() : nullptr),
      mutex(std::make_shared<Mutex>()) {
    setName("Level");
}

DataModel::~DataModel() {
    // Comes before the members are released: the run service may have other owners and would
    // otherwise go on notifying a listener that no longer exists.
    if (runService)
        runService->Notifier<RunService, RunTransition>::removeListener(this);
    // Gives up this object's share only; a Lock that still holds its own keeps the mutex alive.
    mutex.reset();
    message.clear();
    guiRootOverlay.reset();
    guiRoot.reset();
    starterPack.reset();
    runService.reset();
    workspace.reset();
    localBackpack.reset();
}

std::shared_ptr<DataModel> DataModel::create(bool startRunThread) {
    std::shared_ptr<DataModel> dataModel = Creatable<Instance>::createInstance<DataModel>();
    // Held from before the run thread can start until open is set, so another thread that takes
    // the lock finds the data model either complete or not yet reachable through it.
    Lock lock(dataModel);
    dataModel->initialize(startRunThread);
    // Set last. Until then step, onEvent, processUserInput and the render passes return at once,
    // so nothing runs on a half-built tree.
    dataModel->open = true;
    return dataModel;
}

// Does the part of the set-up that attaches children and services. It is called once, by create,
// with the lock held. The GUI roots are optional, while the workspace is used without a test.
void DataModel::initialize(bool startRunThread) {
    workspace->setParent(this);
    if (guiRoot)
        guiRoot->setParent(this);
    if (guiRootOverlay)
        guiRootOverlay->setParent(this);
    localBackpack = findOrCreate(this, "LocalBackpack");
    starterPack = findOrCreate(this, "StarterPack");
    runService = std::static_pointer_cast<RunService>(shared_from(ServiceProvider::create<RunService>()));
    findOrCreate(this, "SoundService");
    workspace->resetMouseCommand();
    workspace->setParentContainer(this);
    if (startRunThread)
        runService->startRunThread();
    if (runService)
        runService->Notifier<RunService, RunTransition>::addListener(this);
    findOrCreate(this, "JointsService");
    // Not creatable by name: made through its own creator.
    ServiceProvider::create<PhysicsService>();
}

// Shuts down in two locked stages with an unlocked gap between them. The first clears open and
// asks the run thread to stop, the gap lets that thread finish, and the second announces the
// closing and empties the tree. The caller must not hold the lock already: it is recursive, so the
// gap would not free it and the join could wait for ever.
void DataModel::close(const std::shared_ptr<DataModel>& dataModel, bool joinRunThread) {
    std::shared_ptr<RunService> runService;
    {
        Lock lock(dataModel);
        if (IChangeHistory* history = IChangeHistory::find(dataModel.get()))
            history->stopRecording();
        // From here a step, an input event or a draw that gets the lock in the gap returns without
        // doing work.
        dataModel->open = false;
        // The local pointer keeps the run service alive for the join, which happens without the
        // lock that guards the data model's own member.
        runService = dataModel->runService;
        if (runService)
            runService->stopRunThread();
    }
    // The run thread may be waiting for the lock to finish its cycle.
    if (joinRunThread && runService)
        runService->joinRunThread();
    Lock lock(dataModel);
    // Listeners and the Close signal are told while the content is still there, so handlers can
    // read it. The content goes next, then the remaining children, then the services.
    dataModel->Notifier<ServiceProvider, Closing>::notify(Closing());
    eventClose->raise(dataModel.get());
    dataModel->clearContent();
    dataModel->removeAllChildren();
    dataModel->clearServices();
}

// Empties the place but keeps the data model open and its services in being, so a new place can be
// loaded into it. close uses it as well. The optional services are looked up and skipped when
// absent.
void DataModel::clearContent() {
    workspace->resetMouseCommand();
    workspace->removeAllChildren();
    // The current camera is cleared explicitly, since removing the children need not by itself
    // change which camera the workspace refers to.
    workspace->setCurrentCamera(nullptr);
    if (starterPack)
        starterPack->removeAllChildren();
    if (Teams* teams = find<Teams>())
        teams->removeAllChildren();
    if (auto* spawner = dynamic_cast<ISpawnLocations*>(findService(this, "SpawnerService").get()))
        spawner->clearSpawnLocations();
    if (IChangeHistory* history = IChangeHistory::find(this))
        history->clearHistory();
    if (std::shared_ptr<Instance> lighting = findService(this, "Lighting"))
        lighting->removeAllChildren();
    if (std::shared_ptr<Instance> scripts = findService(this, "ScriptContext")) {
        if (auto* context = dynamic_cast<IScriptContext*>(scripts.get()))
            context->reset();
        const auto& properties = scripts->getDescriptor().properties;
        // Sets the property by name through reflection, so this code needs no knowledge of the
        // class behind the service. Scripts disabled for the old place are thereby enabled again
        // for the next one; a context without such a property is left alone.
        auto it = properties.findDescriptor("ScriptsDisabled");
        if (it != properties.end())
            (*it)->setValue(scripts.get(), Value(false));
    }
}

// The verb is supplied from elsewhere, so it may be absent. Scripts calling Close then get an
// exception instead of a call without effect.
void DataModel::runExitVerb() {
    Verb* verb = getVerb("Exit");
    if (!verb)
        throw std::runtime_error("Couldn't find Exit Verb");
    verb->doIt(nullptr);
}

void DataModel::buildGameGui(Adorn* adorn) {
    if (guiHooks().buildGameGui)
        guiHooks().buildGameGui(adorn, this, workspace.get());
}

// The step.

int DataModel::getNetworkRole() {
    const bool localPlayer = IPlayers::findLocalPlayer(this) != nullptr;
    if (findService(this, "NetworkServer"))
        return 0;
    if (findService(this, "NetworkClient"))
        return localPlayer ? 1 : 2;
    return localPlayer ? 3 : 4;
}

void DataModel::step(float dt) {
    if (!open)
        return;
    {
        Profiling::CodeProfilerScope scope(workspace->getDataModelStepProfiler());
        stepBody(dt);
        // The camera and the backpack follow the body, so they see the state this step produced.
        // Either may be missing or lack the interface, and the cast then skips it.
        if (auto* camera = dynamic_cast<ICamera*>(workspace->getCurrentCamera()))
            camera->step();
        if (auto* backpack = dynamic_cast<ILocalBackpack*>(localBackpack.get()))
            backpack->update();
    }
}

void DataModel::stepBody(float dt) {
    const int role = getNetworkRole();
    const bool distributed = DebugSettings::distributedPhysics();
    const bool running = runService && runService->getRunState() == RS_RUNNING;
    // A client's physics depends on distributed physics alone, not on its own run state; the other
    // roles simulate while running. With distribution off, a client of role 1 only assembles, even
    // in RS_RUNNING.
    const bool physics = (role == 1 || role == 2) ? distributed : running;
    // Stays empty unless physics is distributed. A server then fills in the regions through
    // fillStepRegions, while a client uses fillLocalStepRegions, and only once it has a local
    // player.
    StepRegions regions;
    if (distributed) {
        if (IPlayers* players = IPlayers::find(this)) {
            if (role == 0)
                players->fillStepRegions(regions);
            else if ((role == 1 || role == 2) && players->getLocalPlayer())
                players->fillLocalStepRegions(regions);
        }
    }
    if (physics) {
        {
            Profiling::CodeProfilerScope scope(workspace->getWorkspaceStepProfiler());
            workspace->step(dt, regions);
        }
        Profiling::CodeProfilerScope scope(workspace->getSteppedProfiler());
        if (runService)
            runService->stepped(dt);
    } else {
        // Without physics the workspace is still assembled, so edits made while paused are taken
        // into account. stepped is not raised on this path.
        Profiling::CodeProfilerScope scope(workspace->getAssembleProfiler());
        workspace->assemble();
    }
    // The heartbeat comes in either case, after the physics or the assembly. Listeners that must
    // run while paused belong on it, those that follow the simulation on stepped.
    Profiling::CodeProfilerScope scope(workspace->getHeartbeatProfiler());
    if (runService)
        runService->heartbeat(dt);
}

double DataModel::getGameTime() const { return runService ? runService->getGameTime() : 0.0; }

double DataModel::getFrameRate() const { return runService ? runService->getShownRate() : 0.0; }

// The share of a fixed step taken up by input, frame waiting and stepping. With times of 0.01,
// 0.005 and 0.005 and a fixed step of 0.04 the load is 0.5; above 1 the work no longer fits into
// the step.
double DataModel::getLoad() const {
    if (!runService)
        return 0.0;
    return (runService->getUiTime() + runService->getFrameSyncWaitTime() + runService->getStepTime()) /
           runService->getFixedStep();
}

bool DataModel::isRunning() const { return runService && runService->getRunState() == RS_RUNNING; }

// Passes run state changes on to the workspace. Stopping counts only when it comes from running:
// going from paused to stopped reaches none of the branches.
void DataModel::onEvent(RunService* source, const RunTransition& event) {
    if (!open)
        return;
    if (event.newState == RS_RUNNING)
        workspace->onRunStarted();
    else if (event.newState == RS_PAUSED)
        workspace->onRunPaused();
    else if (event.newState == RS_STOPPED && event.oldState == RS_RUNNING)
        workspace->onRunStopped();
}

// Instance hooks.

void DataModel::onDescendantAdded(Instance* descendant) {
    ServiceProvider::onDescendantAdded(descendant);
    setDirty(true);
}

void DataModel::onDescendantRemoving(const std::shared_ptr<Instance>& descendant) {
    ServiceProvider::onDescendantRemoving(descendant);
    setDirty(true);
}

void DataModel::onChildAdded(Instance* child) {
    ServiceProvider::onChildAdded(child);
    // The comparison is with the exact class name. When a network client joins the tree, play mode
    // is locked if such a verb exists, and the workspace drops its tool whether or not it does.
    if (child->getClassName().toString() != "NetworkClient")
        return;
    if (Verb* verb = getVerb("LockPlayMode"))
        verb->doIt(nullptr);
    workspace->setNullTool();
}

// Where the studio looks from is not part of the place the user edits: a
// camera's own properties (its frame, focus, type and subject) and which
// camera the workspace looks through change with every orbit, zoom and
// framing of the view, and a place whose camera merely moved must not ask to
// be saved. Camera commands the user runs still mark the place themselves.
static bool isViewOnlyChange(const Instance* descendant, const Workspace* workspace, const PropertyChanged& event) {
    if (dynamic_cast<const ICamera*>(descendant))
        return true;
    static const Name& currentCamera = Name::declare("CurrentCamera");
    // A change without a descriptor cannot be identified, so it counts as an edit and marks the
    // place.
    return descendant == workspace && event.descriptor && event.descriptor->name == currentCamera;
}

void DataModel::onDescendantChanged(Instance* descendant, const PropertyChanged& event) {
    Instance::onDescendantChanged(descendant, event);
    if (!isViewOnlyChange(descendant, workspace.get(), event)) {
        setDirty(true);
    }
    // Raised for camera changes too: only the dirty flag is held back, and listeners still hear of
    // every change that arrives here.
    InstanceSignals::itemChanged().raise(this, shared_from(descendant), event.descriptor);
}

// Input.

void DataModel::processUserInput(const UserInputEvent& event) {
    if (!open)
        return;
    // A NONE event goes to no target, but it still reaches the redraw below.
    if (event.type != UserInputEvent::NONE)
        routeUserInput(event);
    if (!runService || runService->getRunState() != RS_RUNNING)
        workspace->raiseDrawChanged();
}

// Offers the event to one receiver after another until one handles it: the capture, the overlay,
// the GUI root, the backpack, the default keys and finally the workspace. The receiver's response
// names the target that captures the next event.
void DataModel::routeUserInput(const UserInputEvent& event) {
    const double t0 = V3D::System::getTick();
    if (event.isMouseEvent()) {
        // The position is shared static state and is updated before any target is asked, so all of
        // them see where this event happened.
        GuiPointer::x = event.x;
        GuiPointer::y = event.y;
    }
    GuiTarget* const previousCapture = inputCapture;
    GuiTarget::Response response;
    // The capture comes first, so a drag begun on one target stays with it even when the pointer
    // moves over another. Casts that fail leave null entries, which the loop skips.
    GuiTarget* targets[] = {inputCapture, dynamic_cast<GuiTarget*>(guiRootOverlay.get()),
                            dynamic_cast<GuiTarget*>(guiRoot.get()), dynamic_cast<GuiTarget*>(localBackpack.get())};
    bool handled = false;
    for (GuiTarget* target : targets) {
        if (!target)
            continue;
        response = target->processInput(event);
        if (response.handled) {
            handled = true;
            break;
        }
    }
    if (!handled && processDefaultInput(event)) {
        handled = true;
        // A fresh response drops whatever target the last unwilling receiver named. An event
        // handled by a default key therefore ends the capture.
        response = GuiTarget::Response();
        response.handled = true;
    }
    if (handled) {
        // Looks at the capture from before this event. If the workspace held it, the flag stays
        // false even though the event was handled here; with no capture, a handled event sets it
        // to true. renderPass2d and renderPass3dAdorn read the flag.
        inputCaptureOutsideWorkspace = previousCapture != workspace.get();
    } else {
        inputCaptureOutsideWorkspace = false;
        response = workspace->processInput(event);
    }
    // Mouse events and key presses count as activity of the user whoever handled them; other
    // events do not.
    if (event.isMouseEvent() || event.type == UserInputEvent::KEY_DOWN)
        if (IPlayers* players = IPlayers::find(this))
            players->noteUserInput();
    // A response without a target releases the capture.
    inputCapture = response.target;
    // The time includes everything the receivers did with the event. It comes back in getLoad and
    // under the key UiCpu.
    if (runService)
        runService->addUiTime(V3D::System::getTick() - t0);
}

bool DataModel::runCameraVerb(const char* name, VerbContainer* container) {
    Verb* verb = container->getVerb(name);
    // A missing or disabled verb reports false, so processDefaultInput leaves the event unhandled
    // and the workspace gets it.
    if (!verb || !verb->isEnabled())
        return false;
    verb->doIt(this);
    return true;
}

// True only if the installed question exists and answers yes, and this is not a network client.
// renderPaused asks the same question, so its hint appears just when Escape would resume.
bool DataModel::resumedByEscape() {
    if (!resumedByEscapeAsk || !resumedByEscapeAsk())
        return false;
    const int role = getNetworkRole();
    return role != 1 && role != 2;
}

// Handles the keys and wheel turns that no GUI target wanted. Returning true ends the routing;
// returning false hands the event to the workspace, even in cases that have already acted on it.
bool DataModel::processDefaultInput(const UserInputEvent& event) {
    if (event.type == UserInputEvent::WHEEL_FORWARD)
        return runCameraVerb("CameraZoomIn", workspace.get());
    if (event.type == UserInputEvent::WHEEL_BACKWARD)
        return runCameraVerb("CameraZoomOut", workspace.get());
    if (event.type != UserInputEvent::KEY_DOWN)
        return false;
    const int key = event.key;
    if (key >= '1' && key <= '9') {
        auto* backpack = dynamic_cast<ILocalBackpack*>(localBackpack.get());
        // The digit's character code becomes a slot number: '3' - '0' is 3. Slots run from 1 to 9,
        // and '0' falls through to the switch. If selectSlot refuses, the key goes on to the
        // workspace.
        return backpack && backpack->selectSlot(key - '0');
    }
    switch (key) {
    case UserInputEvent::KEY_BACKSPACE:
    case '=':
        if (ModelInstance* character = IPlayers::findLocalCharacter(this)) {
            const char* className = key == '=' ? "Accoutrement" : "Tool";
            if (auto list = character->getChildren())
                for (const auto& child : *list)
                    if (isOfClass(child.get(), className))
                        child->setParent(workspace.get());
        }
        return false;
    case UserInputEvent::KEY_ESCAPE:
        // Escape pauses; where no Run button is offered, it is also the way
        // back into a paused game.
        if (runService)
            runService->setRunState(runService->getRunState() == RS_PAUSED && resumedByEscape() ? RS_RUNNING
                                                                                                : RS_PAUSED);
        return false;
    case ',': return runCameraVerb("CameraPanLeft", workspace.get());
    case '.': return runCameraVerb("CameraPanRight", workspace.get());
    case 'i': return runCameraVerb("CameraZoomIn", workspace.get());
    case 'o': return runCameraVerb("CameraZoomOut", workspace.get());
    case UserInputEvent::KEY_PAGE_UP: return runCameraVerb("CameraTiltDown", workspace.get());
    case UserInputEvent::KEY_PAGE_DOWN: return runCameraVerb("CameraTiltUp", workspace.get());
    // Looked up on the data model itself, not on the workspace as the camera verbs are. Any
    // modifier turns Help into Stats.
    case UserInputEvent::KEY_F1: return runCameraVerb(event.modifiers ? "Stats" : "Help", this);
    default: return false;
    }
}

// Overlays.

void DataModel::renderPass2d(Adorn* adorn, Evaluator* evaluator) {
    if (!open || !adorn || !evaluator)
        return;
    // Set only for the length of this pass. The graphics keys of evaluate answer through it here
    // and give "?" at other times.
    graphicsEvaluator = evaluator;
    workspace->render2d(adorn);
    Instance* panel = IPlayers::findLocalPlayer(this) ? localBackpack.get() : starterPack.get();
    if (auto* renderable = dynamic_cast<IRenderable*>(panel)) {
        GuiPointer::x = static_cast<float>(adorn->width());
        GuiPointer::y = static_cast<float>(adorn->height());
        renderable->render2d(adorn);
    }
    if (auto* renderable = dynamic_cast<IRenderable*>(guiRoot.get()))
        renderable->render2d(adorn);
    findOrCreate(this, "Players");
    if (Instance* player = IPlayers::findLocalPlayer(this))
        if (auto list = player->getChildren())
            for (const auto& child : *list)
                if (auto* renderable = dynamic_cast<IRenderable*>(child.get()))
                    renderable->render2d(adorn);
    // The marker left by SetMessageBrickCount is replaced by fresh counts on each draw; any other
    // text is drawn as it is, and an empty one draws no box.
    const std::string text = message == "[[[progress]]]"
                                 ? "Bricks: " + evaluate("numPrimitives") + "   Connectors: " + evaluate("numJoints")
                                 : message;
    if (!text.empty()) {
        const V3D::Rect2D viewport = adorn->getViewport();
        const float w = viewport.x1 - viewport.x0;
        const float cx = (viewport.x0 + viewport.x1) / 2.0f;
        const float cy = (viewport.y0 + viewport.y1) / 2.0f;
        // Both sides come from the viewport's width, so the box keeps its shape. A width of 1000
        // gives a box of 600 by 180 about the centre and a font size of 20.
        const V3D::Rect2D box(cx - 0.3f * w, cy - 0.09f * w, cx + 0.3f * w, cy + 0.09f * w);
        adorn->rect2d(box, V3D::Color4(0.6f, 0.6f, 0.6f, 0.6f));
        adorn->outlineRect2d(box, 2.0f, V3D::Color4(0.7f, 0.7f, 0.7f, 1.0f));
        adorn->drawFont2d(text, V3D::Vector2(cx, cy), static_cast<int>(static_cast<int>(w) * 0.02),
                          V3D::Color4(1.0f, 1.0f, 1.0f, 1.0f), V3D::Color4(0.0f, 0.0f, 0.0f, 0.0f),
                          Adorn::XALIGN_CENTER, Adorn::YALIGN_CENTER, Adorn::SPACING_PROPORTIONAL);
    }
    renderPaused(adorn);
    findOrCreate(this, "ControllerService");
    if (IUserInput* input = IUserInput::find(this)) {
        // When the GUI holds the input the arrow is drawn as an image. Otherwise the cursor
        // belongs to the current mouse command, and with no command it is left unchanged.
        // finishRender2d follows in each case.
        if (inputCaptureOutsideWorkspace)
            input->renderCursor(adorn, ContentProvider::assetFile("Textures\\ArrowCursor.png"));
        else if (MouseCommand* command = workspace->getMouseCommand())
            input->setCursor(command->getCursorName());
        input->finishRender2d(adorn);
    }
    graphicsEvaluator = nullptr;
}

void DataModel::renderPaused(Adorn* adorn) {
    if (!runService || runService->getRunState() != RS_PAUSED || !resumedByEscape())
        return;
    // A dark band across the top of the view, the text white on it: seen
    // over any sky or part.
    const V3D::Rect2D viewport = adorn->getViewport();
    const float w = viewport.x1 - viewport.x0;
    const float h = viewport.y1 - viewport.y0;
    // The smaller of the two fractions fits the text to narrow and low views, with 12 as the
    // floor. A view of 800 by 600 gives min(24, 36) = 24 and a band 60 high starting 90 below the
    // top; one of 200 by 200 gives 6, raised to 12.
    const float size = std::max(12.0f, std::min(w * 0.03f, h * 0.06f));
    const V3D::Rect2D band(viewport.x0, viewport.y0 + h * 0.15f, viewport.x1, viewport.y0 + h * 0.15f + size * 2.5f);
    adorn->rect2d(band, V3D::Color4(0.05f, 0.05f, 0.05f, 1.0f));
    adorn->drawFont2d("Paused: press Escape to play on",
                      V3D::Vector2((viewport.x0 + viewport.x1) / 2.0f, (band.y0 + band.y1) / 2.0f), size,
                      V3D::Color4(1.0f, 1.0f, 1.0f, 1.0f), V3D::Color4(0.0f, 0.0f, 0.0f, 0.0f), Adorn::XALIGN_CENTER,
                      Adorn::YALIGN_CENTER, Adorn::SPACING_PROPORTIONAL);
}

void DataModel::renderPass3dAdorn(Adorn* adorn) {
    if (!open)
        return;
    // Counted before the test for adorn, so a draw without one still advances the number that
    // evaluate reports as drawId.
    ++drawId;
    if (!adorn)
        return;
    workspace->render3dAdorn(adorn);
    if (auto* joints = dynamic_cast<IRenderable*>(findService(this, "JointsService").get()))
        joints->render3dAdorn(adorn);
    // The mouse command draws last, on top of the workspace and the joints, and not at all while
    // the GUI holds the input.
    if (!inputCaptureOutsideWorkspace)
        if (MouseCommand* command = workspace->getMouseCommand())
            command->render3dAdorn(adorn);
}

// Statistics.

std::string DataModel::evaluate(const std::string& key) {
    if (key == "SimCpu")
        return formatCpuTime(runService ? runService->getStepTime() : 0.0);
    if (key == "GfxCpu")
        return formatCpuTime(runService ? runService->getFrameSyncWaitTime() : 0.0);
    if (key == "UiCpu")
        return formatCpuTime(runService ? runService->getUiTime() : 0.0);
    if (key == "IdleCpu")
        return printf1("%.2g %%", runService ? runService->getIdlePercent() : 0.0);
    if (key == "FPS")
        return printf1("%.3g", runService ? runService->getShownRate() : 0.0);
    if (key == "drawId")
        return formatInt(drawId);
    // These values belong to the view. They can be answered only while renderPass2d has set
    // graphicsEvaluator.
    static const char* const graphicsKeys[] = {"graphicsMode", "renderer",     "driver",      "FRM",    "Particles",
                                               "Shadows",      "antiAliasing", "videoMemory", "bevels", "GfxTime"};
    for (const char* k : graphicsKeys)
        if (key == k)
            return graphicsEvaluator ? graphicsEvaluator->evaluate(key) : "?";
    World* world = workspace->getWorld();
    Kernel* kernel = world->getKernel();
    // Each value is read only for its own key: some reads start a new count.
    typedef std::int32_t (*Counter)(World*, Kernel*);
    // Lambdas without captures convert to plain function pointers, so the table is static and
    // adding a statistic takes one line. The world and the kernel are passed in because both can
    // differ from call to call.
    static const struct {
        const char* key;
        Counter read;
    } counters[] = {
        {"numPrimitives", [](World* w, Kernel*) { return w->getNumPrimitives(); }},
        {"numJoints", [](World* w, Kernel*) { return w->getNumJoints(); }},
        {"numContacts", [](World* w, Kernel*) { return w->getNumContacts(); }},
        {"numContactsInCollisionStage", [](World* w, Kernel*) { return w->getMetric(0); }},
        {"numSteppingContacts", [](World* w, Kernel*) { return w->getMetric(1); }},
        {"numTouchingContacts", [](World* w, Kernel*) { return w->getMetric(2); }},
        {"maxTreeDepth", [](World* w, Kernel*) { return w->getMetric(3); }},
        {"numLinkCalls", [](World* w, Kernel*) { return w->getNumLinkCalls(); }},
        {"numHashNodes", [](World* w, Kernel*) { return w->getNumHashNodes(); }},
        {"maxBucketSize", [](World* w, Kernel*) { return w->getMaxBucketSize(); }},
        {"solverIterations", [](World*, Kernel* k) { return k->getSolverIterations(); }},
        {"matrixSize", [](World*, Kernel* k) { return k->getMatrixSize(); }},
        {"numBodies", [](World*, Kernel* k) { return k->getNumBodies(); }},
        {"numLeafBodies", [](World*, Kernel* k) { return k->getNumLeafBodies(); }},
        {"numGroupJobs", [](World*, Kernel* k) { return k->getNumBodies(); }},
        {"numConstraints", [](World*, Kernel* k) { return k->getNumConnectors(); }},
        {"numPoints", [](World*, Kernel* k) { return k->getNumPoints(); }},
        {"numProjectileJobs", [](World*, Kernel*) { return std::int32_t(0); }},
    };
    for (const auto& c : counters)
        if (key == c.key)
            return formatInt(c.read(world, kernel));
    typedef float (*Reading)(World*, Kernel*);
    static const struct {
        const char* key;
        Reading read;
    } values[] = {
        {"contactPairHitRatio", [](World*, Kernel*) { return BlockBlockContact::pairHitRatio(); }},
        {"contactFeatureHitRatio", [](World*, Kernel*) { return BlockBlockContact::featureHitRatio(); }},
        {"eThrottle", [](World* w, Kernel*) { return w->getUnthrottledRatio(); }},
        {"percentConnectorsActive", [](World*, Kernel*) { return ContactConnector::readActiveRatio(); }},
        {"energyBody", [](World*, Kernel* k) { return k->getBodyKineticEnergy(); }},
        {"energyConnector", [](World*, Kernel* k) { return k->getConnectorPotentialEnergy(); }},
        {"energyTotal", [](World*, Kernel* k) { return k->getBodyKineticEnergy() + k->getConnectorPotentialEnergy(); }},
    };
    // Searched after the integer table, so a name present in both would be answered as an integer.
    for (const auto& v : values)
        if (key == v.key)
            return formatFloat(v.read(world, kernel));
    return "?";
}

}  // namespace VNT

namespace VNT {

// Content and HTTP.

void DataModel::load(const ContentId& url) {
    ContentProvider* contentProvider = ServiceProvider::create<ContentProvider>();
    const double t0 = V3D::System::getTick();
    std::unique_ptr<std::istream> stream = contentProvider->getContent(url);
    const double t1 = V3D::System::getTick();
    StandardOut::singleton()->print(MessageType::Info, "DataModel Loading %s", url.c_str());
    readPlace(*stream, t1 - t0);
}

void DataModel::load(std::istream& stream) { readPlace(stream, 0.0); }

void DataModel::loadFile(const std::string& path) {
    // Opened in binary, so the serializer gets the file's bytes without any translation of line
    // ends.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("Unable to load " + path);
    load(file);
}

// The common end of the loads. It does not call clearContent itself, so a caller that wants to
// replace the current place has to do that first.
void DataModel::readPlace(std::istream& stream, double fetchTime) {
    ContentProvider* contentProvider = ServiceProvider::create<ContentProvider>();
    const double t1 = V3D::System::getTick();
    SerializerV2().load(stream, this, *contentProvider);
    const double t2 = V3D::System::getTick();
    // Joining waits until the whole stream has been read, when both partners of a joint can be
    // present. It is timed separately from the reading.
    workspace->joinAllPrimitives();
    const double t3 = V3D::System::getTick();
    workspace->setLoadTimes(fetchTime, t2 - t1, t3 - t2);
}

void DataModel::save(const ContentId& url) {
    ContentProvider* contentProvider = ServiceProvider::create<ContentProvider>();
    std::ostringstream text;
    {
        TextXmlWriterWithEmbeddedContent writer(*contentProvider, text);
        SerializerV2::writeChildren(*this, writer);
    }
    std::istringstream body(text.str());
    std::string response;
    // The whole place is built in memory and sent in one request. The response is received because
    // post asks for a place to put it, but it is not used.
    Http(url.toString()).post(body, true, response);
}

// Reads the instances into a new list without parenting them to the data model. Where they go is
// up to the caller.
std::shared_ptr<const Instances> DataModel::getObjects(const ContentId& url) {
    ContentProvider* contentProvider = ServiceProvider::create<ContentProvider>();
    std::unique_ptr<std::istream> stream = contentProvider->getContent(url);
    auto instances = std::make_shared<Instances>();
    SerializerV2::loadInstances(*stream, *instances);
    return instances;
}

namespace {

// One limit shared by all data models. It starts as the value an Http request has by itself, and
// it is atomic because requests on their own threads read it while another thread may set it.
std::atomic<std::size_t>& httpBodyLimit() {
    static std::atomic<std::size_t> limit{Http("").responseLimit};
    return limit;
}

}  // namespace

void DataModel::setHttpBodyLimit(std::size_t bytes) { httpBodyLimit() = bytes; }

std::size_t DataModel::getHttpBodyLimit() { return httpBodyLimit(); }

std::string DataModel::httpGetText(const std::string& url) {
    std::string response;
    Http request(url);
    // Copied into the request before it starts, so a change of the limit affects later requests
    // but not one already under way.
    request.responseLimit = httpBodyLimit();
    request.get(response);
    return response;
}

std::string DataModel::httpPostText(const std::string& url, const std::string& data) {
    std::istringstream body(data);
    std::string response;
    Http request(url);
    request.responseLimit = httpBodyLimit();
    request.post(body, true, response);
    return response;
}

std::string DataModel::httpGet(const std::string& url, bool synchronous) {
    // A synchronous call blocks its thread until the response is there, along with any Lock that
    // thread holds.
    if (synchronous)
        return httpGetText(url);
    if (url.empty())
        return std::string();
    // The detached thread works on its own copy of the url and does not touch the data model, so
    // it may outlast both the call and the object. The response is dropped; the request is made
    // for its effect on the server, and an exception is printed as an error because no caller is
    // left to catch it.
    std::thread(worker_thread::wrapThreadFunction(
                    [url] {
                        StandardOut::singleton()->callPrintingExceptions([url] { httpGetText(url); },
                                                                         MessageType::Error, false);
                    },
                    "vnt_httpGet", 0))
        .detach();
    return std::string();
}

std::string DataModel::httpPost(const std::string& url, const std::string& data, bool synchronous) {
    if (synchronous)
        return httpPostText(url, data);
    // Works as in httpGet, with the data copied too, since the caller's strings may be gone before
    // the thread reads them.
    std::thread(worker_thread::wrapThreadFunction(
                    [url, data] {
                        StandardOut::singleton()->callPrintingExceptions([url, data] { httpPostText(url, data); },
                                                                         MessageType::Error, false);
                    },
                    "vnt_httpPost", 0))
        .detach();
    return std::string();
}

}  // namespace VNT
