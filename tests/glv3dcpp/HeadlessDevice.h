// A render device on a window that only records what it is asked, over a
// driver described by its extension string, with every GL call recorded
// and sent nowhere: for headless tests of what reaches OpenGL.
#pragma once

#include "GLV3D/GLCaps.h"
#include "GLV3D/GLRecorder.h"
#include "GLV3D/GWindow.h"
#include "GLV3D/RenderDevice.h"
#include "platform/gl/EntryPoints.h"

// clang-format off
#include <GL/gl.h>
#include <GL/glext.h>
// clang-format on

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testing_gl {

// Answers the GWindow interface from plain fields and fixed values: the size lives in settings,
// and input calls do nothing. Tests read the gamma ramp, swap count and caption to see what a
// device asked for, and may write to settings directly.
class RecordingWindow : public V3D::GWindow {
public:
    explicit RecordingWindow(int width = 640, int height = 480) {
        settings.width = width;
        settings.height = height;
    }
    void getSettings(Settings& s) const override { s = settings; }
    int width() const override { return settings.width; }
    int height() const override { return settings.height; }
    bool hasFocus() const override { return true; }
    std::string apiVersion() const override { return "test"; }
    std::string apiName() const override { return "test"; }
    bool setGammaRamp(const std::vector<std::uint16_t>& ramp) override {
        gammaRamp = ramp;
        return true;
    }
    void setCaption(const std::string& c) override { caption_ = c; }
    std::string caption() override { return caption_; }
    int numJoysticks() const override { return 0; }
    std::string joystickName(unsigned int) override { return std::string(); }
    void swapGLBuffers() override { ++swaps; }
    // width(), height(), dimensions() and getSettings() all read settings, so storing the size
    // there keeps their answers in step.
    void notifyResize(int w, int h) override {
        settings.width = w;
        settings.height = h;
    }
    void setInputCapture(bool) override {}
    bool inputCapture() const override { return false; }
    void setMouseVisible(bool) override {}
    bool mouseVisible() const override { return true; }
    V3D::Rect2D dimensions() const override {
        return V3D::Rect2D(0.0f, 0.0f, float(settings.width), float(settings.height));
    }
    // Only the size is kept, cut to whole pixels; the position is dropped. A rectangle from (10,
    // 20) to (330, 260) gives 320 x 240, and dimensions() still starts at (0, 0).
    void setDimensions(const V3D::Rect2D& dims) override {
        notifyResize(int(dims.x1 - dims.x0), int(dims.y1 - dims.y0));
    }
    void setPosition(int, int) override {}
    void setRelativeMousePosition(const V3D::Vector2&) override {}
    void setRelativeMousePosition(double, double) override {}
    // The three overloads agree: the cursor is at the origin with no button down.
    void getRelativeMouseState(double& x, double& y, std::uint8_t& buttons) const override {
        x = y = 0;
        buttons = 0;
    }
    void getRelativeMouseState(int& x, int& y, std::uint8_t& buttons) const override {
        x = y = 0;
        buttons = 0;
    }
    void getRelativeMouseState(V3D::Vector2& p, std::uint8_t& buttons) const override {
        p = V3D::Vector2(0, 0);
        buttons = 0;
    }
    bool getJoystickState(unsigned int, std::vector<float>&, std::vector<bool>&) override { return false; }

    Settings settings;
    std::vector<std::uint16_t> gammaRamp;
    int swaps = 0;

private:
    std::string caption_;
};

// The extensions of a usual driver of the fixed-function path.
inline const char* usualExtensions() {
    return "GL_ARB_multitexture GL_EXT_blend_minmax GL_ARB_vertex_buffer_object GL_EXT_texture_cube_map "
           "GL_ARB_texture_env_combine GL_EXT_stencil_wrap";
}

// Describes a driver to GLCaps: the named extensions, and the entry points
// of exactly those extensions (core functions always).
inline void describeDriver(const std::string& extensions, int textureUnits = 4) {
    // GLCaps takes facts once, so a driver described earlier has to be forgotten first.
    V3D::GLCaps::resetForTesting();
    V3D::GLCaps::DriverFacts facts;
    facts.vendor = "Test Vendor";
    facts.renderer = "Test Renderer";
    facts.version = "2.1 Test 1.0";
    facts.extensions = extensions;
    facts.maxTextureUnits = textureUnits;
    facts.maxTextureCoords = textureUnits;
    facts.maxTextureImageUnits = textureUnits;
    static const std::string* offered = nullptr;
    static std::string storage;
    // The added spaces let the search below match whole words only: GL_EXT_texture is not found
    // inside GL_EXT_texture3D. The names must therefore be separated by spaces, not tabs. The text
    // is static because the lookup may run after this function has returned; a later call replaces
    // it for earlier lookups too.
    storage = " " + extensions + " ";
    offered = &storage;
    facts.procAddress = [](const char* name) -> void* {
        static int marker;
        const char* ext = win::extensionOfEntryPoint(name);
        // Null means a name the table does not know, which is refused; an empty extension name
        // marks a core function, which is offered without a search.
        if (!ext)
            return nullptr;
        if (*ext && offered->find(std::string(" ") + ext + " ") == std::string::npos)
            return nullptr;
        // Any non-null address says "offered"; this one is an int and must not be called.
        return &marker;
    };
    V3D::GLCaps::initFromFacts(facts, nullptr);
}

// GLCaps, a headless recorder and an initialised device on a recording
// window; the recorder is cleared after init.
struct HeadlessDevice {
    explicit HeadlessDevice(const std::string& extensions = usualExtensions(), int width = 640, int height = 480,
                            int textureUnits = 4)
        : window(width, height) {
        // The order matters: GLCaps must know its driver, and the recorder must exist with its
        // integer values set, before init asks for them.
        describeDriver(extensions, textureUnits);
        recorder = std::make_unique<V3D::GLRecorder>(V3D::GLRecorder::HEADLESS);
        recorder->setInteger(GL_MAX_TEXTURE_UNITS_ARB, textureUnits);
        recorder->setInteger(GL_DEPTH_BITS, 24);
        recorder->setInteger(GL_STENCIL_BITS, 8);
        recorder->setInteger(GL_MATRIX_MODE, GL_MODELVIEW);
        device.init(&window, nullptr);
        // Drops the calls made by init, so that a test's counts and call positions start with its
        // own first call.
        recorder->clear();
    }
    ~HeadlessDevice() {
        // Members are destroyed after this body, so the device's destructor runs with the recorder
        // gone and GLCaps already reset.
        recorder.reset();
        V3D::GLCaps::resetForTesting();
    }

    // Declared before the device, and so destroyed after it, because init gave the device a
    // pointer to this window.
    RecordingWindow window;
    std::unique_ptr<V3D::GLRecorder> recorder;
    V3D::RenderDevice device;
};

}  // namespace testing_gl
