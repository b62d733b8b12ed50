/*
 * Opens a window, or adopts one the caller already has, gives it an OpenGL context and turns its
 * messages into WindowEvents. The first window to need a context also creates a hidden share
 * window, whose context the later ones are created against. Input takes two steps: pollEvent
 * dispatches each message, which lets windowProcedure record focus, close and resize state in the
 * object, and then translates the message itself or, once the queue is empty, reports what was
 * recorded. The flag createdWindow_ decides what the destructor may destroy, since an adopted
 * window stays with its owner.
 */
#include "GLV3D/Win32Window.h"

#include "GLV3D/DisplayMode.h"
#include "GLV3D/GLCaps.h"
#include "GLV3D/KeyCodes.h"
#include "V3D/GImage.h"
#include "V3D/Log.h"
#include "glv3dcpp/GLAssert.h"
#include "glv3dcpp/WindowJoysticks.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/window/Gamma.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/x11/X11Backend.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace V3D {
namespace {

const char* const kSource = "glv3dcpp/Win32Window";
const char* const kClassName = "V3DWindow";
const char* const kPlainClassName = "window";

// Returned by reference so that callers can assign it. initGL stores the window here after binding
// its context, and that window's destructor unbinds the context and clears the entry.
Win32Window*& currentWindow() {
    static Win32Window* w = nullptr;
    return w;
}

// Filled by the first initGL of an ordinary window. The share window's own destructor resets it to
// null, so destroyShareWindow can be called repeatedly and a later initGL builds a new one.
Win32Window*& theShareWindow() {
    static Win32Window* w = nullptr;
    return w;
}

}  // namespace

// The class of created windows, registered once: "V3DWindow", or when that
// name cannot be registered the plain class "window".
const char* Win32Window::windowClassName() {
    // The static initializer runs once per process, which matters because registering the same
    // class name a second time fails.
    static const char* const name = [] {
        // The plain class comes first, as the fallback must exist.
        win::WNDCLASS plain;
        plain.style = win::CS_HREDRAW | win::CS_VREDRAW;
        plain.lpfnWndProc = &Win32Window::windowProcedure;
        plain.hCursor = win::LoadCursor(nullptr, win::IDC_ARROW);
        plain.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(win::BLACK_BRUSH));
        plain.lpszMenuName = "V3D";
        plain.lpszClassName = kPlainClassName;
        const bool ret = win::RegisterClass(&plain) != 0;
        GLV3D_ASSERT(ret, "Registration Failed", kSource);

        win::WNDCLASS wc;
        wc.style = win::CS_HREDRAW | win::CS_VREDRAW | win::CS_DBLCLKS | win::CS_OWNDC;
        wc.lpfnWndProc = &Win32Window::windowProcedure;
        wc.hCursor = win::LoadCursor(nullptr, win::IDC_ARROW);
        wc.lpszClassName = kClassName;
        if (win::RegisterClass(&wc) != 0)
            return kClassName;
        Log::common()->printf("\n**** WARNING: could not create V3DWindow class ****\n");
        return kPlainClassName;
    }();
    return name;
}

Win32Window::Win32Window() = default;

// Wraps a window that belongs to the caller. Because the object is complete before initGL can
// throw, the delete in the handler runs the full destructor, and with createdWindow_ unset that
// leaves the caller's window standing.
Win32Window* Win32Window::create(const Settings& settings, win::HWND window) {
    Win32Window* w = new Win32Window();
    w->settings_ = settings;
    try {
        w->adopt(window);
        w->initGL(window, false);
    } catch (...) {
        delete w;
        throw;
    }
    w->hasFocus_ = w->hasFocus();
    return w;
}

// A share window gets only a hidden drawable and a context, with no top-level window and no icon.
// An ordinary one is created first and then given its context on the child window island_.
Win32Window::Win32Window(const Settings& settings, bool creatingShareWindow) : settings_(settings) {
    if (creatingShareWindow) {
        initGL(nullptr, true);
        return;
    }
    createTopLevel();
    try {
        initGL(island_, false);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the window is destroyed by
        // hand. The user data is cleared first, so that messages sent during the destruction do
        // not reach this half-built object through windowProcedure.
        win::SetWindowLongPtr(window_, win::GWLP_USERDATA, 0);
        win::DestroyWindow(window_);
        throw;
    }
    loadDefaultIcon();
}

// Adopts the given window, or creates one when it is null, and in both cases skips initGL.
Win32Window::Win32Window(const Settings& settings, win::HWND window, WithoutContext) : settings_(settings) {
    if (window) {
        adopt(window);
        hasFocus_ = hasFocus();
        return;
    }
    createTopLevel();
    loadDefaultIcon();
}

// Starts with no key or button held. It leaves createdWindow_ alone, so adopting a window does not
// pass its ownership to this object.
void Win32Window::adopt(win::HWND window) {
    window_ = window;
    std::fill(std::begin(buttonDown_), std::end(buttonDown_), false);
    std::fill(std::begin(keyDown_), std::end(keyDown_), false);
}

void Win32Window::createTopLevel() {
    const char* const className = windowClassName();
    // Full screen is a borderless window at (0, 0) of the settings' size.
    win::DWORD style = win::WS_POPUP;
    if (settings_.framed && !settings_.fullScreen) {
        style = win::WS_CAPTION | win::WS_SYSMENU | win::WS_MINIMIZEBOX;
        if (settings_.resizable)
            style |= win::WS_THICKFRAME;
    }
    // The rectangle starts as the client area at (0, 0) and grows outward by the frame, so left
    // and top turn negative and their negation is the client area's offset. If 640x480 becomes
    // (-3, -25, 643, 483), clientX_ is 3, clientY_ is 25 and the outer size is 646x508.
    win::RECT r{0, 0, settings_.width, settings_.height};
    win::AdjustWindowRectEx(&r, style, win::FALSE, 0);
    clientX_ = static_cast<float>(-r.left);
    clientY_ = static_cast<float>(-r.top);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (settings_.fullScreen) {
        settings_.x = settings_.y = 0;
    } else if (settings_.centered) {
        // Centres the outer window. With an outer width of 646 on a 1920 pixel screen x is 637,
        // and adding the left border of 3 gives a client origin of 640.
        settings_.x = (win::GetSystemMetrics(win::SM_CXSCREEN) - w) / 2;
        settings_.y = (win::GetSystemMetrics(win::SM_CYSCREEN) - h) / 2;
    }
    // The window position is the client area's screen origin, as pollEvent
    // keeps it.
    windowX_ = settings_.x + static_cast<int>(clientX_);
    windowY_ = settings_.y + static_cast<int>(clientY_);
    window_ = win::CreateWindowEx(0, className, "", style, settings_.x, settings_.y, w, h, nullptr, nullptr, nullptr,
                                  nullptr);
    GLV3D_ASSERT_AS(window_ != nullptr, "window != NULL", "The window could not be created.", kSource);
    if (!window_)
        throw std::runtime_error("[1] Unsupported video mode");
    createdWindow_ = true;
    // From here on windowProcedure can find this object. Messages sent while CreateWindowEx was
    // still running had no user data and took the default handling.
    win::SetWindowLongPtr(window_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
    // This child fills the client area and is the window OpenGL draws into. windowProcedure
    // resizes it along with its parent, and it is destroyed with the parent.
    island_ = win::CreateWindowEx(0, className, "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, settings_.width,
                                  settings_.height, window_, nullptr, nullptr, nullptr);
    adopt(window_);
    if (settings_.visible)
        win::ShowWindow(window_, win::SW_SHOW);
    if (settings_.fullScreen) {
        // The depth is given in bits per pixel: 8 color bits and 8 alpha bits make 8 * 3 + 8 = 32.
        // A refused change does not throw, and the window stays open.
        const bool changed = changeDisplayMode(settings_.width, settings_.height,
                                               settings_.colorBits * 3 + settings_.alphaBits, settings_.refreshRate);
        GLV3D_ASSERT_AS(changed, "false", "Failed to change resolution", kSource);
        if (changed) {
            const DisplayMode m = currentDisplayMode();
            Log::common()->printf("Full screen %dx%d, %d bits: a borderless window over the screen as it is\n", m.width,
                                  m.height, m.bitsPerPixel);
        }
    }
}

// The file name "nodefault" turns the icon off. An image that cannot be loaded is only logged, so
// a missing icon does not keep the window from opening.
void Win32Window::loadDefaultIcon() {
    if (settings_.iconFile == "nodefault")
        return;
    try {
        setIcon(GImage(settings_.iconFile));
    } catch (const GImage::Error& e) {
        Log::common()->printf("GWindow's default icon failed to load: %s (%s)", settings_.iconFile.c_str(),
                              e.reason.c_str());
    }
}

// The teardown order matters: the context is unbound before it is deleted, and deleted before the
// drawable and window it rendered to. Icons go last, once the window that displayed them is gone.
Win32Window::~Win32Window() {
    if (currentWindow() == this) {
        win::wglMakeCurrent(0, nullptr);
        currentWindow() = nullptr;
    }
    // The cursor is process-wide: a window of ours gives it back as it found
    // it, current or not.
    if (createdWindow_) {
        mouseHideCount_ = 0;
        setMouseVisible(true);
        inputCaptureCount_ = 0;
        setInputCapture(false);
    }
    if (context_)
        win::wglDeleteContext(context_);
    if (hiddenDrawable_)
        win::destroyHiddenGLWindow(drawable_);
    if (createdWindow_ && win::IsWindow(window_)) {
        // Cuts the link to this object first, so that the messages sent by DestroyWindow get the
        // default handling instead of reaching a half-destroyed object.
        win::SetWindowLongPtr(window_, win::GWLP_USERDATA, 0);
        win::DestroyWindow(window_);
    }
    // Icons set on a window that stays (the adopted one) stay with it.
    if (createdWindow_)
        for (win::HICON icon : icons_)
            win::DestroyIcon(icon);
    if (theShareWindow() == this)
        theShareWindow() = nullptr;
}

Win32Window* Win32Window::shareWindow() { return theShareWindow(); }

void Win32Window::destroyShareWindow() { delete theShareWindow(); }

// Chooses a pixel format, obtains a drawable, creates the context and binds it. Any step that
// fails throws, and the callers clean up the window.
void Win32Window::initGL(win::HWND glWindow, bool creatingShareWindow) {
    // The nested constructor calls initGL with creatingShareWindow set, which skips this block and
    // ends the recursion. The pointer is assigned only once that constructor has succeeded, so
    // after a failure the next window tries again.
    if (!creatingShareWindow && !theShareWindow()) {
        Settings s = settings_;
        s.width = s.height = 16;
        s.visible = s.framed = false;
        theShareWindow() = new Win32Window(s, true);
    }
    std::string error;
    if (!win::glOpenDisplay(&error))
        throw std::runtime_error("[0] Unsupported video mode");
    win::PIXELFORMATDESCRIPTOR pfd;
    pfd.colorBits = settings_.colorBits;
    pfd.alphaBits = settings_.alphaBits;
    pfd.depthBits = settings_.depthBits;
    pfd.stencilBits = settings_.stencilBits;
    pfd.stereo = settings_.stereo;
    if (settings_.multisamples > 1)
        pfd.samples = settings_.multisamples;
    else
        settings_.multisamples = 0;
    int format = win::ChoosePixelFormat(pfd);
    if (!format && pfd.samples > 1) {
        // Without a multisampled format, one without.
        pfd.samples = 0;
        settings_.multisamples = 0;
        format = win::ChoosePixelFormat(pfd);
    }
    if (!format)
        throw std::runtime_error("[0] Unsupported video mode");
    if (creatingShareWindow) {
        drawable_ = win::createHiddenGLWindow(format, 16, 16);
        // Marks the drawable as one the destructor has to destroy itself; the other kind belongs
        // to a window.
        hiddenDrawable_ = true;
    } else {
        // The visual has to be requested before the island is made, because an X window's visual
        // is fixed at its creation. A window that already has an island keeps it.
        if (!win::x11IslandWindow(glWindow)) {
            win::x11RequestIslandVisual(glWindow, win::pixelFormatVisual(format));
            win::makeIsland(glWindow);
        }
        drawable_ = win::x11IslandWindow(glWindow);
    }
    if (!drawable_)
        throw std::runtime_error("[1] Unsupported video mode");
    // Passing the share window's context here is what links the contexts of separate windows. The
    // share window itself comes first and has none to pass.
    context_ = win::wglCreateContext(format, creatingShareWindow ? nullptr : theShareWindow()->context_);
    if (!context_)
        throw std::runtime_error("Failed to create OpenGL context.");
    // When the share window was built just above, it left its own context current, so this
    // window's has to be bound before GLCaps::init runs.
    if (currentWindow() != this) {
        makeCurrent();
        currentWindow() = this;
    }
    if (!creatingShareWindow)
        GLCaps::init(Log::common());
}

// Asks the system directly, whereas the member hasFocus_ is kept up to date from activation
// messages. A window in the foreground but not visible does not count.
bool Win32Window::hasFocus() const {
    return window_ && win::GetForegroundWindow() == window_ && win::IsWindowVisible(window_);
}

Rect2D Win32Window::dimensions() const {
    return Rect2D(static_cast<float>(windowX_), static_cast<float>(windowY_),
                  static_cast<float>(windowX_ + settings_.width), static_cast<float>(windowY_ + settings_.height));
}

void Win32Window::setDimensions(const Rect2D& rect) {
    const int screenW = win::GetSystemMetrics(win::SM_CXSCREEN);
    const int screenH = win::GetSystemMetrics(win::SM_CYSCREEN);
    const int x = std::clamp(static_cast<int>(rect.x0), 0, screenW);
    const int y = std::clamp(static_cast<int>(rect.y0), 0, screenH);
    int w = static_cast<int>(rect.x1 - rect.x0);
    int h = static_cast<int>(rect.y1 - rect.y0);
    // A reversed or empty rectangle becomes one pixel wide or high: x0 = 100 and x1 = 90 give -10,
    // which turns into 1. Anything larger than the screen is cut to its size.
    w = w <= 1 ? 1 : std::min(w, screenW);
    h = h <= 1 ? 1 : std::min(h, screenH);
    if (window_)
        win::MoveWindow(window_, x, y, w, h, win::TRUE);
}

void Win32Window::setPosition(int x, int y) {
    setDimensions(Rect2D(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + settings_.width),
                         static_cast<float>(y + settings_.height)));
}

void Win32Window::setRelativeMousePosition(const Vector2& p) {
    setRelativeMousePosition(static_cast<double>(p.x), static_cast<double>(p.y));
}

void Win32Window::setRelativeMousePosition(double x, double y) {
    // Adding the client origin turns the position into screen coordinates, and lround picks the
    // nearest pixel instead of truncating: origin 100 with x = 10.6 gives 111.
    win::SetCursorPos(static_cast<int>(std::lround(windowX_ + x)), static_cast<int>(std::lround(windowY_ + y)));
}

// The position is read live and can be negative or beyond the size when the cursor is outside the
// window. The buttons come from the state pollEvent keeps, so they change only as messages are
// polled. Bit 0 is left, bit 1 middle and bit 2 right, so left and right together give 5.
void Win32Window::getRelativeMouseState(int& x, int& y, std::uint8_t& buttons) const {
    win::POINT p{};
    win::GetCursorPos(&p);
    x = p.x - windowX_;
    y = p.y - windowY_;
    buttons = static_cast<std::uint8_t>((buttonDown_[0] ? 1 : 0) | (buttonDown_[1] ? 2 : 0) | (buttonDown_[2] ? 4 : 0));
}

void Win32Window::getRelativeMouseState(double& x, double& y, std::uint8_t& buttons) const {
    int ix = 0, iy = 0;
    getRelativeMouseState(ix, iy, buttons);
    x = ix;
    y = iy;
}

void Win32Window::getRelativeMouseState(Vector2& p, std::uint8_t& buttons) const {
    int ix = 0, iy = 0;
    getRelativeMouseState(ix, iy, buttons);
    p = Vector2(static_cast<float>(ix), static_cast<float>(iy));
}

bool Win32Window::setGammaRamp(const std::vector<std::uint16_t>& gammaRamp) {
    GLV3D_ASSERT_AS(gammaRamp.size() >= 256, "gammaRamp.size() >= 256", "Gamma ramp must have at least 256 entries",
                    kSource);
    // A short ramp is refused without reading past its end.
    if (gammaRamp.size() < 256)
        return false;
    // The first 256 entries serve red, green and blue alike.
    std::vector<std::uint16_t> ramp(256 * 3);
    for (int channel = 0; channel < 3; ++channel)
        std::copy(gammaRamp.begin(), gammaRamp.begin() + 256, ramp.begin() + channel * 256);
    win::HDC dc = window_ ? win::GetDC(window_) : nullptr;
    const bool set = dc && win::SetDeviceGammaRamp(dc, ramp.data());
    if (dc)
        win::ReleaseDC(window_, dc);
    if (!set && Log::common())
        Log::common()->printf("Error setting gamma ramp! (Possibly LCD monitor)");
    return set;
}

// Built on first use, so a program that never asks for joysticks does not open the input layer.
WindowJoysticks& Win32Window::joysticks() const {
    if (!joysticks_)
        joysticks_ = std::make_unique<WindowJoysticks>(window_);
    return *joysticks_;
}

int Win32Window::numJoysticks() const { return joysticks().count(); }

std::string Win32Window::joystickName(unsigned int index) { return joysticks().name(index); }

bool Win32Window::getJoystickState(unsigned int index, std::vector<float>& axes, std::vector<bool>& buttons) {
    return joysticks().state(index, axes, buttons);
}

void Win32Window::setIcon(const GImage& image) {
    const bool channelsOk = image.channels() == 3 || image.channels() == 4;
    const bool sizeOk = image.width() == 32 && image.height() == 32;
    GLV3D_ASSERT_AS(channelsOk, "(image.channels == 3) || (image.channels == 4)",
                    "Icon image must have at least 3 channels.", kSource);
    GLV3D_ASSERT_AS(sizeOk, "(image.width == 32) && (image.height == 32)", "Icons must be 32x32 on windows.", kSource);
    // Any other image would be read outside its pixels.
    if (!channelsOk || !sizeOk || !window_)
        return;
    const int channels = image.channels();
    const std::uint8_t* pixels = image.byte();
    std::uint8_t mask[32 * 4] = {};
    std::vector<std::uint8_t> color(32 * 32 * 4);
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c) {
            // Source and target have different strides: for row 1, column 2 of a three-channel
            // image the source offset is 34 * 3 = 102 and the target offset 34 * 4 = 136.
            const std::uint8_t* p = pixels + (r * 32 + c) * channels;
            const std::uint8_t alpha = channels == 4 ? p[3] : 255;
            if (alpha >= 128)
                mask[r * 4 + c / 8] = static_cast<std::uint8_t>(mask[r * 4 + c / 8] | (1u << (c % 8)));
            std::uint8_t* q = color.data() + (r * 32 + c) * 4;
            // The image stores red first while a 32-bit bitmap stores blue first, hence the swap
            // of the outer two channels.
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = alpha;
        }
    win::ICONINFO info;
    info.fIcon = win::TRUE;
    info.hbmMask = win::CreateBitmap(32, 32, 1, 1, mask);
    info.hbmColor = win::CreateBitmap(32, 32, 1, 32, color.data());
    const win::HICON icon = win::CreateIconIndirect(&info);
    if (icon) {
        icons_.insert(icon);
        // WM_SETICON returns the icon the slot held before. When icon B replaces A in both slots,
        // the first pass gets A back but finds it still in the big slot and keeps it; the second
        // pass finds it in neither and destroys it.
        for (const win::WPARAM which : {win::ICON_SMALL, win::ICON_BIG}) {
            const auto previous = reinterpret_cast<win::HICON>(
                win::SendMessage(window_, win::WM_SETICON, which, reinterpret_cast<win::LPARAM>(icon)));
            // Only an icon of ours that no slot holds any more is destroyed.
            if (previous && previous != icon && icons_.count(previous)) {
                const bool stillSet =
                    reinterpret_cast<win::HICON>(win::SendMessage(window_, win::WM_GETICON, win::ICON_SMALL, 0)) ==
                        previous ||
                    reinterpret_cast<win::HICON>(win::SendMessage(window_, win::WM_GETICON, win::ICON_BIG, 0)) ==
                        previous;
                if (!stillSet) {
                    win::DestroyIcon(previous);
                    icons_.erase(previous);
                }
            }
        }
    }
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not the icon was
    // made.
    win::DeleteObject(info.hbmMask);
    win::DeleteObject(info.hbmColor);
}

// The caption is remembered even when there is no window to show it, and setting the same text
// again does not touch the window.
void Win32Window::setCaption(const std::string& caption) {
    if (caption == caption_)
        return;
    caption_ = caption;
    if (window_)
        win::SetWindowText(window_, caption_.c_str());
}

void Win32Window::swapGLBuffers() {
    if (drawable_ && context_)
        win::SwapBuffers(drawable_);
}

// Only records the new client size for later calculations; the window itself is not resized.
void Win32Window::notifyResize(int w, int h) {
    settings_.width = w;
    settings_.height = h;
}

void Win32Window::makeCurrent() const {
    if (context_)
        win::wglMakeCurrent(drawable_, context_);
}

// Confines the cursor to the client area or frees it. The early return leaves the process-wide
// clip rectangle alone when nothing changes, so a window that never captured does not undo
// another's capture when it is destroyed. A capture request without a window ends in the branch
// that frees the cursor.
void Win32Window::setInputCapture(bool capture) {
    inputCaptureCount_ = capture ? 1 : 0;
    if (capture == inputCaptured_)
        return;
    inputCaptured_ = capture;
    if (capture && window_) {
        win::RECT r{};
        win::GetWindowRect(window_, &r);
        // The window position stays the client area's origin, as pollEvent
        // keeps it, so relative coordinates do not jump by the frame.
        const int x = static_cast<int>(static_cast<float>(r.left) + clientX_);
        const int y = static_cast<int>(static_cast<float>(r.top) + clientY_);
        windowX_ = x;
        windowY_ = y;
        // In screen coordinates: with the outer left edge at 637, a border of 3 and a width of
        // 640, the clip runs from 640 to 1280.
        const win::RECT clip{x, y, x + settings_.width, y + settings_.height};
        win::ClipCursor(&clip);
    } else {
        win::ClipCursor(nullptr);
    }
}

void Win32Window::setMouseVisible(bool visible) {
    mouseHideCount_ = visible ? 0 : 1;
    if (visible == mouseVisible_)
        return;
    mouseVisible_ = visible;
    if (visible) {
        // ShowCursor changes a process-wide counter and returns its new value; the cursor shows
        // while that is 0 or more. From -2 this loop makes two calls, returning -1 and 0. The loop
        // below goes the other way until the counter is negative.
        while (win::ShowCursor(win::TRUE) < 0) {
        }
    } else {
        while (win::ShowCursor(win::FALSE) >= 0) {
        }
    }
}

void Win32Window::fillKeyEvent(WindowEvent& e, unsigned int vk, win::LPARAM lParam, bool down) const {
    e.key.type = down ? WindowEvent::KEYDOWN : WindowEvent::KEYUP;
    e.key.which = 0;
    e.key.state = down ? 1 : 0;
    // Bit 24 of lParam marks an extended key, which tells apart keys that share a virtual key
    // code, such as the left and right Ctrl.
    e.key.key = keyCodeOfVirtualKey(vk, (lParam >> 24) & 1);
    e.key.scanCode = static_cast<std::uint8_t>(win::MapVirtualKey(vk, 0));
    win::BYTE state[256] = {};
    win::GetKeyboardState(state);
    e.key.modifiers = modifiersOfKeyboardState(state);
    win::WCHAR ch[2] = {};
    // ToUnicode returns 1 when the key yields exactly one character. Keys without a character and
    // dead keys return other values and are stored as 0.
    e.key.unicode = win::ToUnicode(vk, e.key.scanCode, state, ch, 1, 0) == 1 ? ch[0] : 0;
}

// Removes messages until one yields an event, and returns false when none is left to report.
// Dispatching comes first, so windowProcedure has already updated the object's state when the
// switch looks at the same message. Close requests and resizes are reported only once the queue is
// empty.
bool Win32Window::pollEvent(WindowEvent& e) {
    win::MSG msg;
    while (window_ && win::PeekMessage(&msg, window_, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
        const unsigned int vk = static_cast<unsigned int>(msg.wParam);
        switch (msg.message) {
        case win::WM_SYSCOMMAND:
            // The low four bits of a system command are used internally by Windows and have to be
            // masked off before comparing.
            if ((msg.wParam & 0xFFF0) == win::SC_KEYMENU) {
                fillKeyEvent(e, 18, msg.lParam, true);
                return true;
            }
            break;
        case win::WM_KEYDOWN:
            // Bit 30 says the key was already down, which marks auto-repeat, and such messages are
            // dropped below. The first key message after gaining focus has the bit cleared, so
            // that a key held since before the focus change is still reported once.
            if (focusGained_) {
                msg.lParam &= ~(win::LPARAM(1) << 30);
                focusGained_ = false;
            }
            if (msg.lParam & (win::LPARAM(1) << 30))
                break;
            fillKeyEvent(e, vk, msg.lParam, true);
            // The bound keeps the index within the 255 codes that windowProcedure walks through
            // when focus is lost.
            if (vk < 255)
                keyDown_[vk] = true;
            return true;
        case win::WM_KEYUP:
            fillKeyEvent(e, vk, msg.lParam, false);
            if (vk < 255)
                keyDown_[vk] = false;
            return true;
        case win::WM_SYSKEYDOWN:
            if (vk == 121 && !(msg.lParam & (win::LPARAM(1) << 30))) {
                fillKeyEvent(e, vk, msg.lParam, true);
                return true;
            }
            break;
        case win::WM_SYSKEYUP:
            if (vk == 121) {
                fillKeyEvent(e, vk, msg.lParam, false);
                return true;
            }
            break;
        case win::WM_LBUTTONDOWN:
        case win::WM_LBUTTONUP:
        case win::WM_MBUTTONDOWN:
        case win::WM_MBUTTONUP:
        case win::WM_RBUTTONDOWN:
        case win::WM_RBUTTONUP: {
            const bool down = msg.message == win::WM_LBUTTONDOWN || msg.message == win::WM_MBUTTONDOWN ||
                              msg.message == win::WM_RBUTTONDOWN;
            const int button = (msg.message == win::WM_LBUTTONDOWN || msg.message == win::WM_LBUTTONUP)   ? 0
                               : (msg.message == win::WM_MBUTTONDOWN || msg.message == win::WM_MBUTTONUP) ? 1
                                                                                                          : 2;
            e.key.type = down ? WindowEvent::KEYDOWN : WindowEvent::KEYUP;
            e.key.which = 0;
            e.key.state = down ? 1 : 0;
            e.key.scanCode = 0;
            // Mouse buttons are delivered as key events: 324 for left, 325 for middle and 326 for
            // right.
            e.key.key = 324 + button;
            e.key.unicode = 32;
            win::BYTE state[256] = {};
            win::GetKeyboardState(state);
            e.key.modifiers = modifiersOfKeyboardState(state);
            buttonDown_[button] = down;
            return true;
        }
        default: break;
        }
    }
    if (closeRequested_) {
        // Several close messages that arrive before this point merge into a single QUIT event.
        closeRequested_ = false;
        e.type = WindowEvent::QUIT;
        return true;
    }
    updateGeometry();
    if (!pendingResizes_.empty()) {
        // Only the newest size matters: after 640x480, 700x500 and 800x600 the caller gets one
        // event with 800x600.
        e = pendingResizes_.back();
        pendingResizes_.clear();
        return true;
    }
    return false;
}

// Reads position and size back from the system, so moves and resizes made by the user reach the
// settings. pollEvent calls it whenever the queue has run empty and no close request is waiting.
void Win32Window::updateGeometry() {
    if (!window_)
        return;
    win::RECT wr{}, cr{};
    win::GetWindowRect(window_, &wr);
    win::GetClientRect(window_, &cr);
    settings_.x = wr.left;
    settings_.y = wr.top;
    settings_.width = cr.right - cr.left;
    settings_.height = cr.bottom - cr.top;
    windowX_ = wr.left;
    windowY_ = wr.top;
    // For a framed window created here the client origin lies inside the frame: an outer corner at
    // (637, 100) with a border of 3 and a caption of 22 gives (640, 125).
    if (settings_.framed && createdWindow_ && !settings_.fullScreen) {
        windowX_ += win::GetSystemMetrics(settings_.resizable ? win::SM_CXFRAME : win::SM_CXFIXEDFRAME);
        windowY_ += win::GetSystemMetrics(settings_.resizable ? win::SM_CYFRAME : win::SM_CYFIXEDFRAME) +
                    win::GetSystemMetrics(win::SM_CYCAPTION);
    }
}

win::LRESULT Win32Window::windowProcedure(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // Null for the child island_, which uses the same window class but never gets user data, and
    // for a window being created or destroyed.
    auto* self = reinterpret_cast<Win32Window*>(win::GetWindowLongPtr(hwnd, win::GWLP_USERDATA));
    if (!self)
        return win::DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case win::WM_SIZE:
        // Minimizing also sends WM_SIZE but is left out, so it does not shrink the island or queue
        // a resize.
        if (wParam == win::SIZE_RESTORED || wParam == win::SIZE_MAXIMIZED) {
            WindowEvent e{};
            e.resize.type = WindowEvent::VIDEORESIZE;
            // The client width is in the low word and the height in the high word: 0x01E00280
            // means 640 by 480.
            e.resize.w = win::LOWORD(static_cast<std::uintptr_t>(lParam));
            e.resize.h = win::HIWORD(static_cast<std::uintptr_t>(lParam));
            self->pendingResizes_.push_back(e);
            if (self->island_)
                win::MoveWindow(self->island_, 0, 0, e.resize.w, e.resize.h, win::TRUE);
        }
        break;
    case win::WM_ACTIVATE:
        if (reinterpret_cast<win::HWND>(lParam) != hwnd)
            self->hasFocus_ = win::LOWORD(wParam) != 0 && win::HIWORD(wParam) == 0;
        break;
    case win::WM_SETFOCUS: self->focusGained_ = true; break;
    case win::WM_KILLFOCUS:
        // The release of a key held now would go to another window. Posting a key-up for each lets
        // pollEvent report them all as released, so no key appears stuck.
        for (int vk = 0; vk < 255; ++vk)
            if (self->keyDown_[vk])
                win::PostMessage(hwnd, win::WM_KEYUP, static_cast<win::WPARAM>(vk), 0);
        std::fill(std::begin(self->keyDown_), std::end(self->keyDown_), false);
        break;
    case win::WM_CLOSE:
        // The window stays until its owner deletes it: the quit event asks
        // for that, and the context keeps a live drawable meanwhile.
        self->closeRequested_ = true;
        // Returning without DefWindowProc matters, as its default for this message is to destroy
        // the window.
        return 0;
    case win::WM_SYSCOMMAND:
        // Swallowed to keep the default handling from entering the window's menu.
        if ((wParam & 0xFFF0) == win::SC_KEYMENU)
            return 0;
        break;
    default: break;
    }
    return win::DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace V3D
