#include "gamewindow/CVantorWnd.h"

#include "Rendering/settings/CRenderSettings.h"
#include "logs/LogManager.h"
#include "Rendering/settings/RenderMetrics.h"
#include "Rendering/settings/RenderStatsFeed.h"
#include "gamewindow/RenderSettingsBinding.h"
#include "gamewindow/SceneGraphDevice.h"
#include "gamewindow/SceneGraphFrame.h"
#include "gamewindow/WindowImage.h"
#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/scenegraph/AdornVntGfx.h"
#include "Rendering/scenegraph/SceneGraphWindow.h"
#include "gamewindow/input/DxUserInput.h"
#include "gamewindow/DesktopFolder.h"
#include "gamewindow/FullScreenFrame.h"
#include "characters/controllers/ControllerService.h"
#include "core/content/ContentProvider.h"
#include "core/KeepDirtyFlag.h"
#include "Rendering/adorn/AdornV3D.h"
#include "Rendering/view/AdornPasses.h"
#include "Rendering/view/ViewV3D.h"
#include "core/StandardOut.h"
#include "core/profiling/Profiler.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"
#include "platform/window/Messaging.h"
#include "world/interfaces/IUserInput.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"
#include "world/camera/Camera.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/RenderDevice.h"
#include "GLV3D/VideoMemory.h"
#include "GLV3D/Win32Window.h"
#include "V3D/GImage.h"
#include "V3D/Log.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace VNT {

// The message-map macros name the window types unqualified.
using win::BOOL;
using win::FALSE;
using win::TRUE;
using win::UINT;

namespace {

std::atomic<long long> framesDrawnInProcess{0};

// Timer 0 presents a waiting frame and adapts the quality; timer 1 polls
// the pointer for the input layer.
constexpr win::UINT_PTR kFrameTimer = 0;
constexpr win::UINT_PTR kCursorTimer = 1;
constexpr int kLargestSide = 8192;
constexpr int kSmallestSide = 100;

std::mutex settingsMutex;
FrameQualitySettings& sharedSettings() {
    static FrameQualitySettings settings;
    return settings;
}

}  // namespace

BEGIN_MESSAGE_MAP(CVantorWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_MESSAGE(win::WM_ERASEBKGND, OnEraseBkgnd)
END_MESSAGE_MAP()

CVantorWnd::CVantorWnd(bool alphaChannel)
    : mode(processGraphicsMode().windowMode(readGraphicsMode)),
      alpha(alphaChannel),
      statsFeed(std::make_unique<RenderStatsFeed>()) {}

CVantorWnd::~CVantorWnd() {
    setDataModel(nullptr);
    destroyV3DDevice();
}

void CVantorWnd::setQualitySettings(const FrameQualitySettings& settings) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    sharedSettings() = settings;
}

FrameQualitySettings CVantorWnd::qualitySettings() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return sharedSettings();
}

BOOL CVantorWnd::PreCreateWindow(win::CREATESTRUCT& cs) {
    cs.style |= win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;
    // The arrow shows over the window while the input does not hold the
    // mouse (holding it blanks the pointer and draws the virtual cursor).
    if (!cs.lpszClass)
        cs.lpszClass = win::AfxRegisterWndClass(0, win::LoadCursor(nullptr, win::IDC_ARROW));
    cs.cx = std::max(cs.cx, kSmallestSide);
    cs.cy = std::max(cs.cy, kSmallestSide);
    return CWnd::PreCreateWindow(cs);
}

int CVantorWnd::OnCreate(win::LPCREATESTRUCT) {
    if (Default() == -1)
        return -1;
    win::RECT client{};
    GetClientRect(&client);
    try {
        createDevice(std::max<int>(client.right - client.left, 1), std::max<int>(client.bottom - client.top, 1));
    } catch (const std::exception& e) {
        StandardOut::singleton()->print(MessageType::Error, "Unable to run Vantor.\n\n%s", e.what());
        return -1;
    }
    win::SetTimer(m_hWnd, kFrameTimer, 200, nullptr);
    win::SetTimer(m_hWnd, kCursorTimer, 100, nullptr);
    return 0;
}

void CVantorWnd::createDevice(int width, int height) {
    BackendChooser::Hooks hooks;
    hooks.createSceneGraph = [this, width, height](int) {
        adorn_.reset();
        sceneGraph.reset();
        MainLogManager* logs = MainLogManager::mainLogManager();
        const std::string logFile = logs ? logs->makeLogFileName("gfx") : std::string("/dev/null");
        sceneGraph = createSceneGraphDevice(m_hWnd, width, height, logFile, currentSceneGraphDeviceSettings());
    };
    hooks.createOpenGL = [this, width, height](bool& glWindowFailed) {
        createV3DDevice(width, height, glWindowFailed);
    };
    hooks.warn = [](const char* text) { StandardOut::singleton()->print(MessageType::Warning, "%s", text); };
    hooks.writeBackAndQuit = [](int modeThatWorked) {
        writeBackGraphicsMode(modeThatWorked);
        StandardOut::singleton()->print(
            MessageType::Error,
            "There has been an error in graphics initialization. VANTOR has made changes to your setting which will "
            "take effect after you restart. Please restart VANTOR and try again.");
        win::PostQuitMessage(0);
    };
    hooks.leaveFullScreen = [] { leaveFullScreen(applicationMainFrame()); };
    BackendChooser chooser(processGraphicsMode().get(readGraphicsMode), std::move(hooks));
    mode = chooser.create(mode);
    fallbacks += chooser.fallbacks();
    ViewNew::setOpenGLPathActive(mode == GraphicsOpenGLStable);
    // The OpenGL view's scene casts the sun's stencil shadows by the same
    // choice as the scene graph's: without it the switch stays off and the
    // scene's options never ask for a shadow pass.
    if (mode == GraphicsOpenGLStable)
        ViewNew::setStencilShadowsEnabled(openGLShadowsFor(currentSceneGraphDeviceSettings()));
    // Little video memory: part textures load at half size from now on.
    if (queryVideoMemory32() < 28000000)
        ViewNew::setPartTextureScale(0.5f);
}

void CVantorWnd::createV3DDevice(int width, int height, bool& glWindowFailed) {
    V3D::GWindow::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.alphaBits = alpha ? 8 : 0;
    settings.multisamples = static_cast<int>(CRenderSettings::getAASamples());
    try {
        glWindow.reset(V3D::Win32Window::create(settings, m_hWnd));
    } catch (const std::exception&) {
        glWindowFailed = true;
        throw;
    }
    initRenderDevice();
}

void CVantorWnd::initRenderDevice() {
    glWindow->makeCurrent();
    if (V3D::GLCaps::renderer() == "GDI Generic")
        throw std::runtime_error(
            "This computer does not have correctly installed graphics drivers and is using the default Microsoft "
            "OpenGL implementation. Most graphics capabilities are disabled. To correct this problem, download and "
            "install the latest drivers for the graphics card.");
    adorn_.reset();
    if (device) {
        device->cleanup();
        device.reset();
    }
    if (!log)
        log = std::make_unique<V3D::Log>("/dev/null");
    device = std::make_unique<V3D::RenderDevice>();
    if (!device->init(glWindow.get(), V3D::Log::common() ? V3D::Log::common() : log.get())) {
        device.reset();
        throw std::runtime_error("renderDevice->init failed");
    }
    // The window swaps, so that a finished frame may wait for the next paint.
    device->setSwapBuffersAutomatically(false);
    if (alpha)
        device->setAlphaWrite(true);
    if (glGetError() != GL_NO_ERROR)
        throw std::runtime_error("GL error creating RenderDevice");
    adorn_ = std::make_unique<AdornV3D>(device.get());
}

Adorn* CVantorWnd::adorn() const {
    if (sceneGraph)
        return &sceneGraph->adorn();
    return adorn_.get();
}

void CVantorWnd::destroyV3DDevice() {
    // The views went with the data model; the engine's render window goes
    // before any GL window on the same native window; the adorn, which
    // draws through either, before both.
    if (glWindow)
        glWindow->makeCurrent();
    adorn_.reset();
    sceneGraph.reset();
    if (device) {
        device->cleanup();
        device.reset();
    }
    if (glWindow)
        glWindow->renderDevice = nullptr;
    glWindow.reset();
}

void CVantorWnd::setDataModel(const std::shared_ptr<DataModel>& dataModel) {
    if (dataModel == model) {
        if (!dataModel && m_hWnd)
            win::InvalidateRect(m_hWnd, nullptr, TRUE);
        return;
    }
    framePlacePending = false;
    if (model) {
        DataModel::Lock lock(model);
        statsFeed->detach();
        // The controller service is not made here just to be told.
        if (auto* controllers = model->find<ControllerService>())
            controllers->setUserInput(nullptr);
        if (glWindow)
            glWindow->makeCurrent();
        view_.reset();
        // Removing the view first releases a frame the run thread may be
        // waiting for.
        if (runService)
            runService->removeView(this);
        input_.reset();
        runService = nullptr;
    }
    model = dataModel;
    if (model) {
        DataModel::Lock lock(model);
        // Showing a place is no edit of it: the services the view makes for
        // itself (lighting, statistics, controllers) leave it unmodified.
        KeepDirtyFlag unchanged(model.get());
        // Input needs the window: a window not made yet gets none.
        if (m_hWnd) {
            input_.reset();
            input_ = std::make_unique<DxUserInput>(m_hWnd, model, inputHost);
            input_->setEventObserver(inputObserver);
        }
        runService = model->getRunService();
        applyRenderQualityProfile();
        if (mode == GraphicsOpenGLStable) {
            if (glWindow)
                glWindow->makeCurrent();
            view_ = std::make_unique<ViewNew::ViewV3D>(model, CRenderSettings::aggregateSize());
        } else if (sceneGraph) {
            view_ = sceneGraph->makeView(model);
        }
        if (input_)
            input_->renderCursor(nullptr, ContentProvider::assetFile("Textures\\ArrowCursor.png"));
        qualityStarted = false;
        // The view starts within the quality bounds.
        setFrameTimeError(0.0);
        adaptQuality();
        if (view_)
            statsFeed->attach(*model);
        if (input_)
            if (auto* controllers = ServiceProvider::create<ControllerService>(model.get()))
                controllers->setUserInput(input_.get());
        // Last, so that the run thread never asks for a frame before the
        // view exists.
        if (runService)
            runService->addView(this);
    }
    if (m_hWnd)
        win::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CVantorWnd::setInputObserver(std::function<void(const UserInputEvent&)> observer) {
    inputObserver = std::move(observer);
    if (input_)
        input_->setEventObserver(inputObserver);
}

void CVantorWnd::invalidate() {
    if (m_hWnd)
        win::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CVantorWnd::setFrameTimeError(double seconds) { frameTimeError.store(seconds); }

void CVantorWnd::adaptQuality() {
    const double error = frameTimeError.take();
    if ((error == FrameTimeError::kNone && qualityStarted) || !view_ || !model)
        return;
    DataModel::Lock lock(model);
    // Once started, a view without a current camera keeps its quality until
    // a step finds one. The first step needs none: the first frame makes
    // the camera, and it is drawn with the quality the settings give.
    Workspace* workspace = view_->getWorkspace();
    Instance* camera = workspace ? workspace->getCurrentCamera() : nullptr;
    if (!camera && qualityStarted)
        return;
    // A view's first step starts at the top of the bounds, with or without
    // a sample: the view's own start (0) draws no sky, and a still edit
    // view gets no sample with time to spare that would raise it.
    const FrameQualitySettings settings = qualitySettings();
    const Quality start = qualityStarted ? Quality{view_->getQuality(), view_->getDetail()}
                                         : Quality{settings.maxShadingQuality, settings.maxMeshDetail};
    const Quality q = VNT::adaptQuality(start, error == FrameTimeError::kNone ? 0.0 : error, settings);
    view_->setQuality(q.shading, q.detail, shadowsForQuality(sceneGraph.get()), cameraFocusDistance(camera));
    qualityStarted = true;
}

void CVantorWnd::presentPendingFrame() {
    if (!framePending_ || !glWindow)
        return;
    glWindow->makeCurrent();
    statsFeed->swapBuffer.tick();
    glWindow->swapGLBuffers();
    statsFeed->swapBuffer.tock();
    framePending_ = false;
    ++presented;
}

std::string CVantorWnd::describeFrames() { return "frames drawn=" + std::to_string(framesDrawnInProcess.load()); }

void CVantorWnd::reportDrawn() {
    if (runService)
        runService->viewRendered(this);
}

void CVantorWnd::OnPaint() {
    bool drawn = false;
    try {
        drawn = paintV3D();
    } catch (const std::exception& e) {
        // A frame that fails still counts as drawn, or the run thread
        // would wait for it for ever.
        if (!paintFailureLogged)
            StandardOut::singleton()->printException(MessageType::Error, e);
        paintFailureLogged = true;
        drawn = false;
    }
    if (drawn)
        ++framesDrawnInProcess;
    else
        reportDrawn();
    // The frame set the current tool's cursor image.
    if (input_)
        input_->showFreeCursor();
}

bool CVantorWnd::paintV3D() {
    if (sceneGraph)
        return paintSceneGraph();
    win::CPaintDC dc(this);
    const win::RECT& r = dc.m_ps.rcPaint;
    if (!glWindow || !model || r.right <= r.left || r.bottom <= r.top)
        return false;
    glWindow->makeCurrent();
    if (!device) {
        win::RECT client{};
        GetClientRect(&client);
        dc.DrawText("Vantor can't run with your graphics driver", -1, &client, win::DT_END_ELLIPSIS);
        return false;
    }
    {
        Profiling::CodeProfilerScope scope(statsFeed->profiler());
        presentPendingFrame();
        device->beginFrame();
        render();
        device->endFrame();
    }
    framePending_ = true;
    bool running = false;
    {
        DataModel::Lock lock(model);
        running = model->isRunning();
    }
    if (swapAtOnce_) {
        presentPendingFrame();
        swapAtOnce_ = false;
        redrawIfResized();
    } else if (!qualitySettings().delaySwapBuffer || !running) {
        presentPendingFrame();
    }
    firstFrame = false;
    return true;
}

bool CVantorWnd::paintSceneGraph() {
    if (!takeFullRepaintPending()) {
        win::CPaintDC dc(this);
        if (isPartialPaint(dc.m_ps.rcPaint, sceneGraph->width(), sceneGraph->height())) {
            win::InvalidateRect(win::GetAncestor(m_hWnd, win::GA_ROOT), nullptr, FALSE);
            setFullRepaintPending();
            return false;
        }
    }
    if (!model) {
        // Nothing to draw: the world last shown does not stay behind.
        try {
            clearSceneGraphFrame(*sceneGraph);
        } catch (const std::exception& e) {
            StandardOut::singleton()->printException(MessageType::Error, e);
        }
        return true;
    }
    if (!view_)
        return false;
    try {
        DataModel::Lock lock(model);
        framePlaceIfPending(sceneGraph->width(), sceneGraph->height());
        statsFeed->cpuTotal3D.tick();
        drawSceneGraphFrame(*sceneGraph, *model, *view_, this, currentSceneGraphDeviceSettings());
        statsFeed->cpuTotal3D.tock();
        statsFeed->collect(*view_);
    } catch (const std::exception& e) {
        StandardOut::singleton()->printException(MessageType::Error, e);
    }
    // What follows the world's frame is timed as the 2D render, as on the
    // OpenGL path: reporting the frame and the screenshot.
    statsFeed->render2D.tick();
    reportDrawn();
    redrawIfResized();
    screenshotSceneGraphIfAsked(*sceneGraph, *model);
    copyImageIfAsked();
    statsFeed->render2D.tock();
    statsFeed->collectRender2D();
    firstFrame = false;
    return true;
}

void CVantorWnd::framePlaceIfPending(int width, int height) {
    if (!framePlacePending || !model || width <= 0 || height <= 0)
        return;
    framePlacePending = false;
    Workspace* world = model->getWorkspace();
    if (!world)
        return;
    world->ensureCurrentCamera();
    auto* camera = dynamic_cast<Camera*>(world->getCamera());
    if (!camera || !camera->zoomToExtents(V3D::Rect2D(0.0f, 0.0f, float(width), float(height))))
        return;
    // The place opens framed: no glide from where the camera was made.
    camera->commitGoalFrame();
}

void CVantorWnd::redrawIfResized() {
    // The GL learns a window's new size only once it has presented a frame
    // at the old one (notably after a resize while hidden): the first frame
    // after a resize may fill only the old area, so one more frame follows.
    if (!redrawAfterResize)
        return;
    redrawAfterResize = false;
    win::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CVantorWnd::render() {
    if (rendering)
        return;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(rendering);
    if (!model) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    if (!view_) {
        reportDrawn();
        return;
    }
    renderV3D();
}

void CVantorWnd::renderV3D() {
    device->pushState();
    try {
        DataModel::Lock lock(model);
        framePlaceIfPending(device->width(), device->height());
        statsFeed->cpuTotal3D.tick();
        view_->render(*device);
        statsFeed->cpuTotal3D.tock();
        statsFeed->render2D.tick();
        if (adorn_)
            ViewNew::renderAdornments(*device, *model, *adorn_, this, true);
        statsFeed->render2D.tock();
        statsFeed->collect(*view_);
    } catch (const std::exception& e) {
        StandardOut::singleton()->printException(MessageType::Error, e);
    }
    reportDrawn();
    screenshotIfAsked();
    copyImageIfAsked();
    device->popState();
}

std::string CVantorWnd::evaluate(const std::string& name) {
    // The scene graph answers from its engine's state.
    if (sceneGraph)
        return SceneGraphMetrics(*sceneGraph, mode, statsFeed->cpuTotal3D.smoothDuration()).evaluate(name);
    // The OpenGL back end has no visual engine: the engine's figures read
    // as not available.
    RenderMetricsState state;
    state.mode = static_cast<CRenderSettings::GraphicsMode>(mode);
    if (name == "videoMemory")
        state.videoMemory = queryVideoMemory();
    state.cpuTotalSeconds = statsFeed->cpuTotal3D.smoothDuration();
    return renderMetricText(name, state);
}

void CVantorWnd::screenshotIfAsked() {
    bool asked = false;
    {
        DataModel::Lock lock(model);
        IUserInput* in = IUserInput::find(model.get());
        asked = in && in->isKeyDown('g') &&
                (in->isKeyDown(UserInputEvent::KEY_RIGHT_CTRL) || in->isKeyDown(UserInputEvent::KEY_LEFT_CTRL));
    }
    if (!asked)
        return;
    int w = 0, h = 0;
    const std::vector<std::uint8_t> rows = readBackFrame(&w, &h);
    if (rows.empty())
        return;
    try {
        V3D::GImage image(w, h, 3);
        const std::size_t stride = std::size_t(w) * 3;
        for (int y = 0; y < h; ++y)
            std::memcpy(image.byte() + std::size_t(y) * stride, rows.data() + std::size_t(h - 1 - y) * stride, stride);
        image.save(screenshotPath(), V3D::GImage::JPEG);
    } catch (const std::exception& e) {
        StandardOut::singleton()->printException(MessageType::Error, e);
    }
}

std::vector<std::uint8_t> CVantorWnd::readBackFrame(int* width, int* height) {
    *width = device ? device->width() : 0;
    *height = device ? device->height() : 0;
    if (*width <= 0 || *height <= 0 || *width > kLargestSide || *height > kLargestSide)
        return {};
    // The frame is still in the back buffer: rows come bottom first.
    std::vector<std::uint8_t> rows(std::size_t(*width) * std::size_t(*height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, *width, *height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    return rows;
}

void CVantorWnd::copyImageToClipboard() {
    if (!m_hWnd)
        return;
    copyImagePending = true;
    win::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CVantorWnd::copyImageIfAsked() {
    if (!copyImagePending)
        return;
    copyImagePending = false;
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    bool bottomUp = true;
    if (sceneGraph) {
        rgb = readSceneGraphFrame(*sceneGraph, &w, &h);
        bottomUp = false;
    } else if (device) {
        rgb = readBackFrame(&w, &h);
    }
    if (!putDibOnClipboard(m_hWnd, rgbToDib(w, h, rgb, bottomUp)))
        StandardOut::singleton()->print(MessageType::Warning, "The game window's picture could not be copied");
}

void CVantorWnd::OnSize(win::UINT, int cx, int cy) {
    if (cx <= 0 || cy <= 0 || cx > kLargestSide || cy > kLargestSide)
        return;
    Default();
    resizeV3D(cx, cy);
}

void CVantorWnd::resizeV3D(int cx, int cy) {
    redrawAfterResize = true;
    if (sceneGraph)
        sceneGraph->resize(cx, cy);
    if (!glWindow || !device)
        return;
    glWindow->makeCurrent();
    device->notifyResize(cx, cy);
    device->setViewport(V3D::Rect2D(0.0f, 0.0f, float(device->width()), float(device->height())));
    swapAtOnce_ = true;
}

void CVantorWnd::OnTimer(win::UINT_PTR id) {
    if (id == kFrameTimer) {
        presentPendingFrame();
        adaptQuality();
    } else if (id == kCursorTimer && input_) {
        input_->pollCursor();
    }
    Default();
}

void CVantorWnd::OnDestroy() {
    presentPendingFrame();
    win::KillTimer(m_hWnd, kFrameTimer);
    win::KillTimer(m_hWnd, kCursorTimer);
    setDataModel(nullptr);
    destroyV3DDevice();
    Default();
}

win::LRESULT CVantorWnd::OnEraseBkgnd(win::WPARAM, win::LPARAM) { return TRUE; }

void CVantorWnd::forwardInput(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (!model)
        return;
    if (glWindow)
        glWindow->makeCurrent();
    if (input_)
        input_->onWindowMessage(message, wParam, lParam);
    win::InvalidateRect(m_hWnd, nullptr, TRUE);
}

BOOL CVantorWnd::PreTranslateMessage(win::MSG* msg) {
    // The keyboard device has the key already (it reads it as the message
    // is taken from the queue); the window still gets its message.
    if (input_ && (msg->message == win::WM_KEYDOWN || msg->message == win::WM_KEYUP) &&
        msg->wParam == static_cast<win::WPARAM>(win::VK_F1)) {
        win::DispatchMessage(msg);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

BOOL CVantorWnd::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    switch (message) {
    case DxUserInput::WM_GAME_TAKE_FOCUS:
        win::SetFocus(m_hWnd);
        if (result)
            *result = 0;
        return TRUE;
    // A press takes the focus; presses, moves and wheel turns are the
    // game's alone.
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN: win::SetFocus(m_hWnd); [[fallthrough]];
    case win::WM_MOUSEMOVE:
    case win::WM_MOUSEWHEEL:
        forwardInput(message, wParam, lParam);
        if (result)
            *result = 0;
        return TRUE;
    // Over the view while the game does not hold the mouse, the pointer
    // shows the current tool's cursor.
    case win::WM_SETCURSOR:
        if (input_ && win::LOWORD(static_cast<std::uintptr_t>(lParam)) == win::HTCLIENT && !input_->isMouseCaptured()) {
            win::SetCursor(input_->systemCursor());
            if (result)
                *result = TRUE;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    case win::WM_SETFOCUS: {
        forwardInput(message, wParam, lParam);
        const BOOL handled = CWnd::OnWndMsg(message, wParam, lParam, result);
        if (input_)
            input_->setKeyboardWanted(true);
        return handled;
    }
    case win::WM_KILLFOCUS:
        forwardInput(message, wParam, lParam);
        if (input_)
            input_->setKeyboardWanted(false);
        presentPendingFrame();
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    case win::WM_LBUTTONUP:
    case win::WM_LBUTTONDBLCLK:
    case win::WM_RBUTTONUP:
    case win::WM_RBUTTONDBLCLK:
    case win::WM_MOUSEACTIVATE:
    case win::WM_KEYDOWN:
    case win::WM_KEYUP:
    case win::WM_CHAR:
    case win::WM_SYSKEYDOWN:
    case win::WM_SYSKEYUP:
    case win::WM_SYSCHAR: forwardInput(message, wParam, lParam); return CWnd::OnWndMsg(message, wParam, lParam, result);
    case win::WM_CLOSE: presentPendingFrame(); return CWnd::OnWndMsg(message, wParam, lParam, result);
    case win::WM_WINDOWPOSCHANGING: {
        const BOOL handled = CWnd::OnWndMsg(message, wParam, lParam, result);
        presentPendingFrame();
        return handled;
    }
    default: return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}

}  // namespace VNT
