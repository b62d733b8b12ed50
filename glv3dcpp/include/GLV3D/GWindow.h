// The operating-system window that owns an OpenGL context: its settings, the
// events it delivers (keys, resizes, quit) and the counted input capture and
// mouse hiding shared by every implementation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace V3D {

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

    virtual ~GWindow() = default;

    virtual void getSettings(Settings& settings) const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool hasFocus() const = 0;
    virtual std::string apiVersion() const = 0;
    virtual std::string apiName() const = 0;
    virtual bool setGammaRamp(const std::vector<std::uint16_t>& gammaRamp) = 0;
    virtual void setCaption(const std::string& caption) = 0;
    virtual std::string caption() = 0;
    virtual int numJoysticks() const = 0;
    virtual std::string joystickName(unsigned int index) = 0;
    virtual void swapGLBuffers() = 0;
    virtual void notifyResize(int w, int h) = 0;
    virtual bool pollEvent(WindowEvent&) { return false; }
    virtual void setInputCapture(bool capture) = 0;
    virtual bool inputCapture() const = 0;
    virtual void setMouseVisible(bool visible) = 0;
    virtual bool mouseVisible() const = 0;
    virtual void makeCurrent() const {}

    void incInputCaptureCount();
    void decInputCaptureCount();
    void incMouseHideCount();
    void decMouseHideCount();
    int inputCaptureCount() const { return inputCaptureCount_; }
    int mouseHideCount() const { return mouseHideCount_; }

    RenderDevice* renderDevice = nullptr;

protected:
    int inputCaptureCount_ = 0;
    int mouseHideCount_ = 0;
};

}  // namespace V3D
