// The operating-system window that owns an OpenGL context: its settings, the
// events it delivers (keys, resizes, quit), the mouse and joysticks, and what
// every implementation shares: the counted input capture and mouse hiding,
// the icon from a file, and the main loop of pushed loop bodies.
#pragma once

#include "V3D/Rect2D.h"
#include "V3D/Vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace V3D {

class GImage;
class RenderDevice;

struct KeyEvent {
    std::uint8_t type;
    std::uint8_t which;
    std::uint8_t state;  // 1 pressed, 0 released
    std::uint8_t scanCode;
    std::int32_t key;
    std::uint32_t modifiers;
    std::uint16_t unicode;
};

struct ResizeEvent {
    std::uint8_t type;
    std::int32_t w;
    std::int32_t h;
};

union WindowEvent {
    enum : std::uint8_t { KEYDOWN = 2, KEYUP = 3, QUIT = 12, VIDEORESIZE = 16 };
    std::uint8_t type;
    KeyEvent key;
    ResizeEvent resize;
};

// Modifier bits of key events.
enum KeyModifier : std::uint32_t {
    KMOD_LSHIFT = 1,
    KMOD_RSHIFT = 2,
    KMOD_LCTRL = 64,
    KMOD_RCTRL = 128,
    KMOD_LALT = 256,
    KMOD_RALT = 512
};

// A body of the main loop: begun when pushed, run once per frame while it is
// the top of the window's stack, ended when popped.
class LoopBody {
public:
    virtual ~LoopBody() = default;
    virtual void beginRun() {}
    virtual void oneFrame() = 0;
    virtual void endRun() {}
};

class GWindow {
public:
    struct Settings {
        int width = 800;
        int height = 600;
        int x = 0;
        int y = 0;
        bool centered = true;
        int colorBits = 8;
        int alphaBits = 0;
        int depthBits = 24;
        int stencilBits = 8;
        int multisamples = 1;
        bool accelerated = true;
        bool fullScreen = false;
        bool noVSync = true;
        bool stereo = false;
        double brightness = 1.0;
        int refreshRate = 85;
        bool resizable = false;
        bool framed = true;
        bool visible = true;
        std::string iconFile = "nodefault";
    };

    typedef void (*LoopFunction)(void* userData);

    GWindow() = default;
    virtual ~GWindow() = default;
    GWindow(const GWindow&) = delete;
    GWindow& operator=(const GWindow&) = delete;

    virtual void getSettings(Settings& settings) const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual Rect2D dimensions() const = 0;
    virtual void setDimensions(const Rect2D& dims) = 0;
    virtual void setPosition(int x, int y) = 0;
    virtual bool hasFocus() const = 0;
    virtual std::string apiVersion() const = 0;
    virtual std::string apiName() const = 0;
    virtual bool setGammaRamp(const std::vector<std::uint16_t>& gammaRamp) = 0;
    virtual void setCaption(const std::string& caption) = 0;
    virtual int numJoysticks() const = 0;
    virtual std::string joystickName(unsigned int index) = 0;
    virtual std::string caption() = 0;
    // Decodes the file and sets the image as the icon; throws GImage::Error
    // when the file cannot be decoded.
    virtual void setIcon(const std::string& imageFilename);
    virtual void setIcon(const GImage& image);
    virtual void swapGLBuffers() = 0;
    virtual void notifyResize(int w, int h) = 0;
    virtual void setRelativeMousePosition(const Vector2& p) = 0;
    virtual void setRelativeMousePosition(double x, double y) = 0;
    virtual bool pollEvent(WindowEvent&) { return false; }
    // The cursor relative to the window; buttons bit 0 left, 1 middle,
    // 2 right.
    virtual void getRelativeMouseState(double& x, double& y, std::uint8_t& buttons) const = 0;
    virtual void getRelativeMouseState(int& x, int& y, std::uint8_t& buttons) const = 0;
    virtual void getRelativeMouseState(Vector2& p, std::uint8_t& buttons) const = 0;
    // False, with `axes` and `buttons` unchanged, for a joystick that does
    // not exist or cannot be read.
    virtual bool getJoystickState(unsigned int index, std::vector<float>& axes, std::vector<bool>& buttons) = 0;
    virtual void setInputCapture(bool capture) = 0;
    virtual void incInputCaptureCount();
    virtual void decInputCaptureCount();
    virtual bool inputCapture() const = 0;
    virtual void setMouseVisible(bool visible) = 0;
    virtual bool mouseVisible() const = 0;
    virtual void incMouseHideCount();
    virtual void decMouseHideCount();
    // True for an implementation whose events only arrive inside its own
    // runMainLoop.
    virtual bool requiresMainLoop() const { return false; }
    // Pushes the body and begins its run.
    virtual void pushLoopBody(LoopBody* body);
    virtual void pushLoopBody(LoopFunction body, void* userData);
    // Pops the top body, ending the run of an object body.
    virtual void popLoopBody();
    // Runs the top body once per pass until the stack is empty.
    virtual void runMainLoop();
    virtual void makeCurrent() const {}

    int inputCaptureCount() const { return inputCaptureCount_; }
    int mouseHideCount() const { return mouseHideCount_; }

    RenderDevice* renderDevice = nullptr;

protected:
    struct LoopEntry {
        LoopBody* object;
        LoopFunction function;
        void* userData;
        bool isObject;
    };

    std::vector<LoopEntry> loopBodies_;
    int inputCaptureCount_ = 0;
    int mouseHideCount_ = 0;
};

}  // namespace V3D
