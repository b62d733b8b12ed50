// The game window: a child window whose client area is a GL island, over
// which one data model is drawn. The run service asks it for frames
// (IRunView); it paints them through the OpenGL view, reports each one
// drawn (also when it could draw nothing, so the run thread never waits on
// it for ever), presents finished frames at once or at the next paint, and
// moves the view's quality with the run loop's slack. After the world, each
// frame draws the data model's adornments (selection, tools, GUI, cursor)
// through one adorn kept beside the view; the 2D pass asks this window for
// its metric texts.
#pragma once

#include "gamewindow/BackendChoice.h"
#include "gamewindow/FrameQuality.h"
#include "platform/mfc/window/CWnd.h"
#include "world/interfaces/Evaluator.h"
#include "world/interfaces/IRunView.h"
#include "world/interfaces/UserInputEvent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RenderStatsFeed;

namespace V3D {
class Log;
class RenderDevice;
class Win32Window;
}  // namespace V3D

namespace VNT {

class Adorn;
class DataModel;
class DxUserInput;
class IGameInputHost;
class RunService;
class SceneGraphWindow;
class ViewBase;

class CVantorWnd : public win::CWnd, public IRunView, public Evaluator {
public:
    explicit CVantorWnd(bool alpha = false);
    ~CVantorWnd() override;

    // The back end this window uses (a GraphicsMode value, never Automatic).
    int windowMode() const { return mode; }
    int fallbackCount() const { return fallbacks; }

    // Detaches the data model drawn so far and attaches `dataModel` (none:
    // only detaches). Attaching the one already attached does nothing.
    void setDataModel(const std::shared_ptr<DataModel>& dataModel);
    const std::shared_ptr<DataModel>& dataModel() const { return model; }
    ViewBase* view() const { return view_.get(); }
    // The scene-graph back end (null in OpenGL stable).
    SceneGraphWindow* sceneGraphWindow() const { return sceneGraph.get(); }
    // Feeds the "Render" statistics item of the attached data model.
    RenderStatsFeed& renderStats() { return *statsFeed; }
    // The keyboard and mouse of the attached data model (null without one,
    // or when its devices could not be made).
    DxUserInput* input() const { return input_.get(); }

    // What the input asks of the shell around the window (the play layout,
    // the toolbox); null answers "no" to both. Taken by the input made at
    // the next attachment.
    void setInputHost(IGameInputHost* host) { inputHost = host; }
    // Called with every input event just before the data model gets it,
    // under the data model's lock; kept across attachments.
    void setInputObserver(std::function<void(const UserInputEvent&)> observer);

    // The adorn through which each frame's adornments are drawn: the OpenGL
    // one or the scene graph's (null without a back end). What is made
    // through it (the GUI's images) is drawn through it.
    Adorn* adorn() const;
    // The metric texts the 2D pass shows ("graphicsMode", "FRM", ...);
    // unknown names give the empty text.
    std::string evaluate(const std::string& name) override;

    // IRunView; both are called on the run thread.
    void invalidate() override;
    void setFrameTimeError(double seconds) override;

    // The render settings' quality bounds and swap delay (defaults: the
    // applied quality profile, all bounds 100, delayed swapping on).
    static void setQualitySettings(const FrameQualitySettings& settings);
    static FrameQualitySettings qualitySettings();

    // Before the next frame is drawn, the camera frames the whole place as
    // Zoom Extents does, at once (for a place opened without a camera of
    // its own). A later attachment forgets the request.
    void frameWholePlaceBeforeNextFrame() { framePlacePending = true; }
    bool framingPending() const { return framePlacePending; }

    // Puts the next frame drawn on the clipboard as a picture (read back
    // before it is shown; offered as a bitmap and as image/png) and asks
    // for that frame. The Copy Window Image command (Alt+PrintScreen).
    void copyImageToClipboard();
    bool imageCopyPending() const { return copyImagePending; }

    // One adaptive-quality step with the latest slack (the 200 ms timer).
    void adaptQuality();
    // Swaps a finished frame that waits to be shown.
    void presentPendingFrame();
    bool framePending() const { return framePending_; }
    bool swapAtOnce() const { return swapAtOnce_; }
    int framesPresented() const { return presented; }
    // The diagnostics line "frames drawn=N": the frames every game window
    // of the process has drawn so far, in either back end (a benchmark
    // reads it twice to learn the frame time while the camera moves).
    static std::string describeFrames();

protected:
    win::BOOL PreCreateWindow(win::CREATESTRUCT& cs) override;
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    // F1 is the game's (its help, Shift+F1 its statistics, through its key
    // event): no frame around turns it into a command of its own.
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    void PostNcDestroy() override {}

    int OnCreate(win::LPCREATESTRUCT cs);
    void OnPaint();
    void OnSize(win::UINT type, int cx, int cy);
    void OnTimer(win::UINT_PTR id);
    void OnDestroy();
    win::LRESULT OnEraseBkgnd(win::WPARAM, win::LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    void createDevice(int width, int height);
    void createV3DDevice(int width, int height, bool& glWindowFailed);
    void initRenderDevice();
    void destroyV3DDevice();
    bool paintV3D();
    bool paintSceneGraph();
    void render();
    void renderV3D();
    void resizeV3D(int cx, int cy);
    void reportDrawn();
    // The pending framing, under the data model's lock, for a client area
    // of the size given.
    void framePlaceIfPending(int width, int height);
    // Asks for one more frame after the first one that follows a resize.
    void redrawIfResized();
    // Hands a focus, mouse or key message to the input and repaints.
    void forwardInput(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    // Writes the frame just drawn to the desktop while Control and G are
    // held in the game.
    void screenshotIfAsked();
    // The OpenGL frame just drawn, RGB rows bottom first (empty without a
    // device or a size).
    std::vector<std::uint8_t> readBackFrame(int* width, int* height);
    // The frame just drawn onto the clipboard when a copy was asked for.
    void copyImageIfAsked();

    int mode;
    int fallbacks = 0;
    std::shared_ptr<DataModel> model;
    RunService* runService = nullptr;
    bool firstFrame = true;
    bool copyImagePending = false;
    bool alpha;
    bool rendering = false;
    bool framePending_ = false;
    bool swapAtOnce_ = true;
    // Set by a resize: the first frame after it asks for one more.
    bool redrawAfterResize = false;
    bool paintFailureLogged = false;
    bool framePlacePending = false;
    // Whether an adaptive step has set the current view's quality yet.
    bool qualityStarted = false;
    int presented = 0;
    FrameTimeError frameTimeError;
    std::unique_ptr<V3D::Log> log;
    std::unique_ptr<V3D::Win32Window> glWindow;
    std::unique_ptr<V3D::RenderDevice> device;
    // Draws on `device` or through `sceneGraph`: made after the back end,
    // dropped before it.
    std::unique_ptr<Adorn> adorn_;
    // The scene-graph back end (every mode but OpenGL stable).
    std::unique_ptr<SceneGraphWindow> sceneGraph;
    std::unique_ptr<ViewBase> view_;
    std::unique_ptr<RenderStatsFeed> statsFeed;
    std::unique_ptr<DxUserInput> input_;
    IGameInputHost* inputHost = nullptr;
    std::function<void(const UserInputEvent&)> inputObserver;
};

}  // namespace VNT
