// The root of one game: the top of one instance tree, the service provider
// that hands out the game's services, the last verb container of every verb
// lookup, and the owner of the data-model lock that every thread takes
// before it touches the tree. The run thread calls step once per cycle under
// the lock; the step decides whether physics runs and drives the workspace
// step, Stepped and Heartbeat. The data model is also the game side of the
// 3D window: it routes input, draws the overlay passes and answers
// statistics keys.
#pragma once

#include "core/IDataState.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/reflection/Type.h"
#include "core/ServiceProvider.h"
#include "world/interfaces/Evaluator.h"
#include "world/interfaces/GuiTarget.h"
#include "world/model/RunService.h"
#include "world/model/VerbContainer.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>

namespace VNT {

class Adorn;
class ContentId;
class Workspace;
struct UserInputEvent;

extern const char sDataModel[];

class DataModel : public DescribedNonCreatable<DataModel, ServiceProvider, sDataModel>,
                  public VerbContainer,
                  public IDataState,
                  public Evaluator,
                  public Listener<RunService, RunTransition> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();
    // "Close", raised as the data model shuts down.
    static const Reflection::SignalDesc<DataModel, void()>& closeSignal();

    // The data model's recursive mutex, which a deadline can bound (defined
    // with the data model).
    class Mutex;

    // The scoped lock of a data model's recursive mutex. It holds the mutex
    // by shared pointer, so a held lock keeps the mutex alive even if the
    // data model goes meanwhile; a null data model locks nothing.
    class Lock {
    public:
        explicit Lock(const std::shared_ptr<DataModel>& dataModel);
        explicit Lock(DataModel* dataModel);
        // Waits for the mutex no longer than until the deadline; owns()
        // tells whether it was taken.
        Lock(const std::shared_ptr<DataModel>& dataModel, std::chrono::steady_clock::time_point deadline);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        bool owns() const { return owned; }

    private:
        std::shared_ptr<Mutex> mutex;
        bool owned = false;
    };

    // What the in-game GUI installs: its roots and the standard game GUI.
    struct GuiHooks {
        std::function<std::shared_ptr<Instance>()> newGuiRoot;
        std::function<void(Adorn* adorn, DataModel* dataModel, Workspace* workspace)> buildGameGui;
    };
    static GuiHooks& guiHooks();

    // A new, initialised and open data model.
    static std::shared_ptr<DataModel> create(bool startRunThread);
    // Shuts a data model down: no more steps, the run thread stopped (and
    // waited for when asked), Closing and "Close" raised, the content and
    // every child removed.
    static void close(const std::shared_ptr<DataModel>& dataModel, bool joinRunThread);

    ~DataModel() override;

    // One frame of the game, with the fixed step; nothing while not open.
    void step(float dt);
    void stepBody(float dt);
    // 0 server, 1 client with a local player, 2 client without one, 3 solo
    // play, 4 editing.
    int getNetworkRole();
    // Empties the game.
    void clearContent();
    // Runs the verb "Exit"; throws std::runtime_error "Couldn't find Exit
    // Verb" without one.
    void runExitVerb();

    // Content and HTTP ("Load", "Save", "GetObjects", "HttpGet",
    // "HttpPost"), on the caller's thread under the lock.
    // Fetches a place or model through the content provider and reads it
    // into the data model; the workspace joins its parts and keeps the
    // fetch, load and join times.
    void load(const ContentId& url);
    // The one way to read a place: a text or compound place file from the
    // stream into the data model (its embedded content goes to the content
    // provider), then the workspace joins its parts and keeps the load and
    // join times. Throws std::runtime_error; what was read before stays.
    void load(std::istream& stream);
    // The same from a file; throws "Unable to load <path>" when it cannot
    // be opened.
    void loadFile(const std::string& path);
    // Posts the data model's children as an instance document, with the
    // content it refers to embedded, gzip compressed; the answer is dropped.
    void save(const ContentId& url);
    // The instances of a document, made without a parent.
    std::shared_ptr<const Instances> getObjects(const ContentId& url);
    // The response body when synchronous; otherwise the request runs on a
    // detached thread of its own ("vnt_httpGet", "vnt_httpPost"), its
    // failure printed as an error, and the result is empty.
    std::string httpGet(const std::string& url, bool synchronous);
    std::string httpPost(const std::string& url, const std::string& data, bool synchronous);
    static std::string httpGetText(const std::string& url);
    static std::string httpPostText(const std::string& url, const std::string& data);
    // The longest response body those requests accept (at first the HTTP
    // platform's bound); a longer one fails the request with an error while
    // it arrives, so it is never held whole.
    static void setHttpBodyLimit(std::size_t bytes);
    static std::size_t getHttpBodyLimit();

    bool isOpen() const { return open; }
    Workspace* getWorkspace() const { return workspace.get(); }
    RunService* getRunService() const { return runService.get(); }
    Instance* getGuiRoot() const { return guiRoot.get(); }
    Instance* getGuiRootOverlay() const { return guiRootOverlay.get(); }
    const std::string& getMessage() const { return message; }
    void setMessage(const std::string& text) { message = text; }
    int getDrawId() const { return drawId; }
    GuiTarget* getInputCapture() const { return inputCapture; }
    // Whether the window around the game offers no Run button (a played
    // place, the developers' host, the studio's play layout): there Escape
    // on a paused game sets it running again, and the pause is written
    // across the view. Asked under the lock, on the run and the UI
    // threads; empty (the default): the window has a Run button.
    void setResumedByEscape(std::function<bool()> ask) { resumedByEscapeAsk = std::move(ask); }
    // The above for this game: never for a client, whose game the server
    // runs.
    bool resumedByEscape();
    bool isInputCaptureOutsideWorkspace() const { return inputCaptureOutsideWorkspace; }
    // Builds the standard game HUD under the GUI root, loading its images
    // through the adorn.
    void buildGameGui(Adorn* adorn);

    // The status bar's figures.
    double getGameTime() const;
    double getFrameRate() const;
    double getLoad() const;
    bool isRunning() const;

    // The dirty flag.
    void setDirty(bool value) override { dirty = value; }
    bool isDirty() const override { return dirty; }

    // Input and overlays, on the user-interface thread under the lock.
    void processUserInput(const UserInputEvent& event);
    void routeUserInput(const UserInputEvent& event);
    bool processDefaultInput(const UserInputEvent& event);
    void renderPass2d(Adorn* adorn, Evaluator* graphicsEvaluator);
    void renderPass3dAdorn(Adorn* adorn);
    std::string evaluate(const std::string& key) override;

    void onEvent(RunService* source, const RunTransition& event) override;

    // Instance hooks.
    void onDescendantAdded(Instance* descendant) override;
    void onDescendantRemoving(const std::shared_ptr<Instance>& descendant) override;
    void onChildAdded(Instance* child) override;
    void onDescendantChanged(Instance* descendant, const PropertyChanged& event) override;

private:
    friend class Creatable<Instance>;
    DataModel();
    void initialize(bool startRunThread);
    bool runCameraVerb(const char* name, VerbContainer* container);
    // Writes that the game is paused and how to go on across the top of
    // the view, while it is and Escape resumes it.
    void renderPaused(Adorn* adorn);
    // Reads a place and joins its parts; fetchTime is the seconds its
    // stream took to come.
    void readPlace(std::istream& stream, double fetchTime);

    std::shared_ptr<Instance> localBackpack;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<RunService> runService;
    std::shared_ptr<Instance> starterPack;
    std::shared_ptr<Instance> guiRoot;
    std::shared_ptr<Instance> guiRootOverlay;
    GuiTarget* inputCapture = nullptr;
    bool inputCaptureOutsideWorkspace = true;
    std::string message;
    std::function<bool()> resumedByEscapeAsk;
    std::int32_t drawId = 0;
    Evaluator* graphicsEvaluator = nullptr;
    bool dirty = false;
    bool open = false;
    std::shared_ptr<Mutex> mutex;
};

// The text of a time value: its share of a 1/30 s frame, the time and the
// rate ("%i %%  %s (%.3gfps)"), or only the time for 0 and below.
std::string formatCpuTime(double seconds);

}  // namespace VNT
