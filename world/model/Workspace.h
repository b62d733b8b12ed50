// The service of a game that holds the visible, simulated world: every part,
// model, camera and gameplay object that takes part in physics or is drawn
// lies below it. It is the world root (and so owns the physics world); on top
// of that it steps the world, removes fallen parts and reports touches,
// keeps the current camera, holds the current tool of the 3D view and routes
// the view's input to it, draws the world's adornments, and holds scripts
// back until the game runs.
#pragma once

#include "core/Notifier.h"
#include "core/profiling/Profiler.h"
#include "core/Service.h"
#include "core/ServiceProvider.h"
#include "physics/assembly/IMoving.h"
#include "physics/StepRegions.h"
#include "V3D/Rect2D.h"
#include "world/interfaces/GuiTarget.h"
#include "world/interfaces/ICameraOwner.h"
#include "world/interfaces/IRenderableBucket.h"
#include "world/interfaces/IScriptOwner.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/RootInstance.h"
#include "world/model/RunService.h"
#include "world/model/VerbContainer.h"

#include <memory>
#include <set>
#include <vector>

namespace VNT {

class ContentId;
class IDataState;
class IScriptContext;
class MouseCommand;
class SelectionBoxes;
class World;
class WorkspaceStatsItem;
class XmlElement;

// The world must be drawn again.
struct DrawChanged {};
// The current tool of the 3D view changed.
struct ToolChanged {};

extern const char sWorkspace[];

class Workspace : public DescribedNonCreatable<Workspace, RootInstance, sWorkspace>,
                  public Service,
                  public GuiTarget,
                  public VerbContainer,
                  public IRenderableBucket,
                  public IMovingManager,
                  public IScriptOwner,
                  public ICameraOwner,
                  public Notifier<Workspace, DrawChanged>,
                  public Notifier<Workspace, ToolChanged>,
                  public Listener<RunService, Heartbeat>,
                  public Listener<ServiceProvider, ServiceAdded> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    using Instance::addListener;
    using Instance::removeListener;
    using Notifier<Workspace, DrawChanged>::addListener;
    using Notifier<Workspace, DrawChanged>::removeListener;
    using Notifier<Workspace, ToolChanged>::addListener;
    using Notifier<Workspace, ToolChanged>::removeListener;

    // The data model makes its workspace with its dirty flag.
    explicit Workspace(IDataState* dataState = nullptr);
    ~Workspace() override;

    // The world step: physics, then fallen parts, then Touched; answers the
    // simulated time.
    float step(float dt, const StepRegions& regions = StepRegions());
    // Only the assemblies are brought up to date, without advancing physics.
    void assemble();
    // Joins every primitive of the world to its touching neighbours.
    void joinAllPrimitives();
    // Detaches each part and removes the ancestors it left empty.
    void removeFallenParts(const std::vector<std::shared_ptr<PartInstance>>& parts);

    // Tools of the 3D view.
    MouseCommand* getMouseCommand() const { return currentCommand.get(); }
    MouseCommand* getStickyCommand() const { return stickyCommand.get(); }
    // Null chooses the persistent tool, the null tool in a game with a local
    // player, or the arrow tool. Takes ownership.
    void setMouseCommand(MouseCommand* command);
    void resetMouseCommand();
    // The tool that leaves the view's input to the game; no ToolChanged.
    void setNullTool();
    void setDecalTool(const std::shared_ptr<Instance>& decal);
    // The viewport in which the world was last drawn, in pixels: the size of
    // the view whose pointer the tools follow.
    const V3D::Rect2D& getViewport() const { return lastViewport; }

    // Cameras.
    Instance* getCurrentCamera() const { return currentCamera.get(); }
    // Throws std::bad_cast for an instance that is no camera.
    void setCurrentCamera(Instance* camera);
    // The current camera, or the default one while there is none.
    Instance* getCamera() const;
    Instance* getCameraInstance() override { return getCamera(); }
    // A current camera inside the workspace: the first one found below, or
    // a new one parented here.
    void ensureCurrentCamera();
    // The camera's changes redraw the world; its extents are the world's.
    void onCameraChanged() override { raiseDrawChanged(); }
    void getCameraExtents(CameraExtentsRequest& request) override;
    void zoomToExtents();
    void turnCameraByMouse(float dx, float dy);
    // Frames each positioned child in turn; a hopper bin among the children
    // goes to the starter pack.
    void modelView(const V3D::Rect2D& viewport);
    int getModelViewActive() const { return modelViewActive; }
    // The selection becomes every renderable child that holds no locked part.
    void selectAllChildren();
    // The camera's character subject in first person captures the mouse.
    void setFirstPersonMouse(bool firstPerson);
    // Hands the current tool's cursor to the view's user input.
    void updateCursor();

    // Run states, relayed by the data model.
    void onRunStarted();
    void onRunPaused();
    void onRunStopped();
    bool isRunning() const { return running; }

    // Reads the element's instances into the list and inserts those read.
    void insertFromXml(XmlElement& element, Instances& instances, InsertKind kind, bool flag);

    // Fetches the content through the game's content provider, reads its
    // instances and inserts them as a lifted, silent insert; answers the
    // instances read, in reading order. Throws "Unable to load %s" when the
    // content cannot be had.
    std::shared_ptr<const Instances> insertContent(const ContentId& url);

    // Joins or breaks every part in the listed instances' subtrees.
    void makeJoints(const std::shared_ptr<const Instances>& instances);
    void breakJoints(const std::shared_ptr<const Instances>& instances);
    void setPhysicsThrottleEnabled(bool value) {}

    // Load timings of the last place, in seconds.
    void setLoadTimes(double download, double xmlLoad, double joinAll);
    double getSyncDownloadTime() const { return syncDownloadTime; }
    double getXmlLoadTime() const { return xmlLoadTime; }
    double getJoinAllTime() const { return joinAllTime; }

    // Profilers of the data model's step.
    Profiling::CodeProfiler& getDataModelStepProfiler() { return *dataModelStepProfiler; }
    Profiling::CodeProfiler& getWorkspaceStepProfiler() { return *workspaceStepProfiler; }
    Profiling::CodeProfiler& getAssembleProfiler() { return *assembleProfiler; }
    Profiling::CodeProfiler& getSteppedProfiler() { return *steppedProfiler; }
    Profiling::CodeProfiler& getHeartbeatProfiler() { return *heartbeatProfiler; }

    const std::set<Instance*>& getPendingScripts() const { return pendingScripts; }
    WorkspaceStatsItem* getStatsItem() const { return statsItem.get(); }

    // The workspace of the first service provider above the instance.
    static Workspace* findWorkspace(const Instance* instance);
    // The world of that workspace when the instance is the workspace or lies
    // below it; null otherwise.
    static World* findWorld(const Instance* instance);
    static bool contains(const Instance* instance);
    // The registry of moving parts of the workspace that contains the
    // instance.
    static IMovingManager* findMovingRegistry(const Instance* instance);
    // The ancestor whose parent is the root; the instance must have a
    // parent.
    static Instance* topService(Instance* instance);
    static World* topServiceWorld(Instance* instance);
    // The ancestor directly below the service that holds the instance.
    static Instance* topLevelObject(Instance* instance);
    // Depth first, in child order.
    static Instance* findFirstCamera(Instance* instance);

    // Input of the 3D view.
    Response processInput(const UserInputEvent& event) override;

    // Heartbeat and services.
    void onEvent(RunService* source, const Heartbeat& event) override;
    void onEvent(ServiceProvider* source, const ServiceAdded& event) override;

    // Scripts.
    IScriptOwner* owns(Instance* script) override;
    void runScript(Instance* script, IScriptContext* context) override;
    void removeScript(Instance* script) override;

    // Instance hooks.
    bool askAddChild(const Instance* child) const override;
    void onDescendantAdded(Instance* descendant) override;
    void onDescendantRemoving(const std::shared_ptr<Instance>& descendant) override;
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;
    void onDescendantChanged(Instance* descendant, const PropertyChanged& event) override;
    void onMoved() override;

    // Renderable.
    void render2d(Adorn* adorn) override;
    void render3dAdorn(Adorn* adorn) override;
    void render3dSelect(Adorn* adorn, int style) override {}

    void raiseDrawChanged() { Notifier<Workspace, DrawChanged>::notify(DrawChanged()); }
    // The document's changed flag, which tools set after an edit; may be
    // null.
    IDataState* getDataState() const { return dataState; }

private:
    void removeEmptiedAncestor(Instance* instance);
    std::shared_ptr<PartInstance> partOf(Primitive* primitive);

    IDataState* dataState;
    std::shared_ptr<WorkspaceStatsItem> statsItem;
    std::unique_ptr<MouseCommand> currentCommand;
    std::unique_ptr<MouseCommand> stickyCommand;
    UserInputEvent lastMouseEvent;
    int heldKeyFrames = 0;
    bool running = false;
    std::set<Instance*> pendingScripts;
    IScriptContext* scriptContext = nullptr;
    RunService* heartbeatSource = nullptr;
    ServiceProvider* provider = nullptr;
    bool rightButtonHeld = false;
    std::shared_ptr<Instance> currentCamera;
    std::shared_ptr<Instance> defaultCamera;
    double syncDownloadTime = 0.0;
    double xmlLoadTime = 0.0;
    double joinAllTime = 0.0;
    std::unique_ptr<Profiling::CodeProfiler> dataModelStepProfiler;
    std::unique_ptr<Profiling::CodeProfiler> workspaceStepProfiler;
    std::unique_ptr<Profiling::CodeProfiler> assembleProfiler;
    std::unique_ptr<Profiling::CodeProfiler> steppedProfiler;
    std::unique_ptr<Profiling::CodeProfiler> heartbeatProfiler;
    V3D::Rect2D lastViewport;
    // The selection boxes of the 3D adornment pass, kept between frames.
    std::unique_ptr<SelectionBoxes> selectionBoxes;
    int modelViewActive = 0;
};

}  // namespace VNT
