// The render device's life cycle (init and its log, the video mode, the
// reset of OpenGL to the cached state, gamma, cleanup), frames with smoothed
// statistics, clearing, and immediate-mode and indexed primitives.
#include "GLV3D/RenderDevice.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/GLFunctions.h"
#include "GLV3D/GWindow.h"
#include "GLV3D/glhelpers.h"
#include "V3D/Log.h"
#include "V3D/System.h"
#include "glv3dcpp/GLAssert.h"
#include "glv3dcpp/RenderDeviceGL.h"
#include "platform/win/CRuntime.h"

// clang-format off
#include <GL/gl.h>
#include <GL/glext.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace V3D {
namespace {

const char* const kSource = "glv3dcpp/RenderDevice";

// Shared by every device in the program. While it is null, now() falls back to System::getTick().
double (*frameClock)() = nullptr;

double now() { return frameClock ? frameClock() : System::getTick(); }

// The index is the numeric value of Primitive, so the table has to keep the order of that enum: 2
// gives GL_TRIANGLES, 5 gives GL_QUADS. A value outside 0 to 7 is drawn as points instead of
// reading past the table.
GLenum glPrimitive(int p) {
    static const GLenum table[] = {GL_LINES,        GL_LINE_STRIP, GL_TRIANGLES,  GL_TRIANGLE_STRIP,
                                   GL_TRIANGLE_FAN, GL_QUADS,      GL_QUAD_STRIP, GL_POINTS};
    return (p >= 0 && p < 8) ? table[p] : GL_POINTS;
}

// glGetIntegerv writes as many values as the name has, up to sixteen for a matrix, hence the size
// of the array. Only the first is returned. A name that the driver rejects leaves the array
// untouched, so the answer is then 0.
int glInteger(GLenum name) {
    int v[16] = {};
    GLFunctions::current().glGetIntegerv(name, v);
    return v[0];
}

// Both tests are needed: the extension has to be reported and its entry point has to be loaded
// before glActiveStencilFaceEXT can be called.
bool twoSideStencilLoaded() {
    return GLCaps::supports_GL_EXT_stencil_two_side() && GLFunctions::current().glActiveStencilFaceEXT;
}

}  // namespace

// The 1 by 1 state is a placeholder, as there is no window to ask for a size yet; resetState()
// replaces it. Starting lastTime_ here makes the first endFrame() measure from construction.
RenderDevice::RenderDevice() : state_(1, 1) { lastTime_ = now(); }

RenderDevice::~RenderDevice() = default;

// Null brings back the system clock. Set the clock before a device is constructed, so that
// lastTime_ and the times read in endFrame() come from the same source.
void RenderDevice::setClock(double (*clock)()) { frameClock = clock; }

// The window must not be null, while the log may be. The steps depend on each other: capabilities
// and entry points, then texture unit counts, then the video mode, then the queries of what the
// context really has. Too few depth or stencil bits are only reported in the log; the result is
// true all the same.
bool RenderDevice::init(GWindow* window, Log* log) {
    swapBuffersAutomatically_ = true;
    swapGLBuffersPending_ = false;
    window_ = window;
    GWindow::Settings settings;
    window_->getSettings(settings);

    // These two come before the first use of glInteger() and of the capability tests below, which
    // rely on the bound functions and the detected extensions.
    GLCaps::init(log);
    GLFunctions::bind();
    debugLog_ = log;
    beginEndFrame_ = 0;
    if (debugLog_)
        debugLog_->section("Initialization");
    win::SetLastError(0);

    // The minimum is at most 16 bits: a request for 24 accepts 16 or more, while a request for 8
    // accepts 8. Stencil has no such slack, its minimum being the full request.
    const int minimumDepthBits = std::min(settings.depthBits, 16);
    const int desiredDepthBits = settings.depthBits;
    const int minimumStencilBits = settings.stencilBits;
    const int desiredStencilBits = settings.stencilBits;

    const bool multitexture = GLCaps::supports_GL_ARB_multitexture();
    const int maxUnits = multitexture ? glInteger(GL_MAX_TEXTURE_UNITS_ARB) : 0;
    numTextureUnits_ = multitexture ? std::min(maxUnits, MAX_TEXTURE_UNITS) : 1;
    // With this extension, coordinate sets and image units are counted apart from the
    // fixed-function units and can outnumber them. With a limit of 8, a driver answering 4 units,
    // 8 coordinate sets and 16 images gives numTextureUnits_ 4, numTextureCoords_ 8 and
    // numTextures_ 8.
    if (GLCaps::supports("GL_NV_fragment_program")) {
        numTextureCoords_ =
            std::max(numTextureUnits_, std::min(glInteger(GL_MAX_TEXTURE_COORDS_ARB), MAX_TEXTURE_UNITS));
        numTextures_ =
            std::max(numTextureUnits_, std::min(glInteger(GL_MAX_TEXTURE_IMAGE_UNITS_ARB), MAX_TEXTURE_UNITS));
    } else {
        numTextureCoords_ = numTextures_ = numTextureUnits_;
    }
    // This also overrides counts that the fragment program branch may have raised, since units
    // above the first cannot be selected without multitexture.
    if (!multitexture) {
        if (debugLog_)
            debugLog_->printf("No GL_ARB_multitexture support: forcing number of texture units to no more than 1\n");
        numTextureUnits_ = numTextures_ = numTextureCoords_ = 1;
    }
    // A driver answering no units still gets one, so the unit walks stay
    // inside the state's eight.
    numTextureUnits_ = std::clamp(numTextureUnits_, 1, MAX_TEXTURE_UNITS);
    numTextures_ = std::clamp(numTextures_, 1, MAX_TEXTURE_UNITS);
    numTextureCoords_ = std::clamp(numTextureCoords_, 1, MAX_TEXTURE_UNITS);

    if (debugLog_) {
        // Used for the log only. Without fragment programs the image unit query is not a valid
        // name, so the multitexture count is printed in its place.
        const int imageUnits =
            GLCaps::supports_GL_ARB_fragment_program() ? glInteger(GL_MAX_TEXTURE_IMAGE_UNITS_ARB) : maxUnits;
        debugLog_->printf("numTextureCoords                      = %d\n"
                          "numTextures                           = %d\n"
                          "numTextureUnits                       = %d\n"
                          "glGet(GL_MAX_TEXTURE_UNITS_ARB)       = %d\n"
                          "glGet(GL_MAX_TEXTURE_IMAGE_UNITS_ARB) = %d\n",
                          numTextureCoords_, numTextures_, numTextureUnits_, maxUnits, imageUnits);
        debugLog_->println("Setting video mode");
    }

    // This has to follow the unit counts, because it ends in resetState(), which walks the
    // coordinate sets and derives the highest unit from them.
    setVideoMode();

    // "GDI Generic" is the renderer name of the software OpenGL that comes with Windows, which is
    // used when no vendor driver is installed.
    if (GLCaps::renderer() == "GDI Generic" && debugLog_)
        debugLog_->printf("\n*********************************************************\n"
                          "* WARNING: This computer does not have correctly        *\n"
                          "*          installed graphics drivers and is using      *\n"
                          "*          the default Microsoft OpenGL implementation. *\n"
                          "*          Most graphics capabilities are disabled.  To *\n"
                          "*          correct this problem, download and install   *\n"
                          "*          the latest drivers for the graphics card.    *\n"
                          "*********************************************************\n\n");

    const GLFunctions& gl = GLFunctions::current();
    gl.glViewport(0, 0, width(), height());

    // These are read from the context, so they are what was received and not what was requested.
    const int depthBits = glInteger(GL_DEPTH_BITS);
    const int stencilBits = glInteger(GL_STENCIL_BITS);
    const int redBits = glInteger(GL_RED_BITS);
    const int greenBits = glInteger(GL_GREEN_BITS);
    const int blueBits = glInteger(GL_BLUE_BITS);
    const int alphaBits = glInteger(GL_ALPHA_BITS);
    const bool depthOk = depthBits >= minimumDepthBits;
    const bool stencilOk = stencilBits >= minimumStencilBits;

    if (debugLog_) {
        debugLog_->printf("Operating System: %s\n", System::operatingSystemText().c_str());
        debugLog_->printf("Processor Architecture: %s\n\n", System::cpuArchitectureText().c_str());
        debugLog_->printf("GL Vendor:      %s\n", GLCaps::vendor().c_str());
        debugLog_->printf("GL Renderer:    %s\n", GLCaps::renderer().c_str());
        debugLog_->printf("GL Version:     %s\n", GLCaps::glVersion().c_str());
        debugLog_->printf("Driver version: %s\n\n", GLCaps::driverVersion().c_str());
    }
    cardDescription_ = GLCaps::renderer() + " " + GLCaps::driverVersion();

    if (debugLog_) {
        // glGetString can return null on an error, and null must not reach a %s format.
        const unsigned char* extensions = gl.glGetString(GL_EXTENSIONS);
        debugLog_->printf("GL extensions: \"%s\"\n\n", extensions ? reinterpret_cast<const char*>(extensions) : "");
        debugLog_->section("Video Status");
        // Read a second time so that the table can set the multisampling asked for beside what the
        // window now reports.
        GWindow::Settings again;
        window_->getSettings(again);
        const char* ok = "ok";
        const char* unsupported = "UNSUPPORTED";
        debugLog_->printf("Capability    Minimum   Desired   Received  Ok?\n"
                          "-------------------------------------------------\n"
                          "* RENDER DEVICE \n"
                          "Depth       %4d bits %4d bits %4d bits   %s\n"
                          "Stencil     %4d bits %4d bits %4d bits   %s\n"
                          "Alpha                           %4d bits   %s\n"
                          "Red                             %4d bits   %s\n"
                          "Green                           %4d bits   %s\n"
                          "Blue                            %4d bits   %s\n"
                          "FSAA                      %2d    %2d    %s\n"
                          "Width             %8d pixels           %s\n"
                          "Height            %8d pixels           %s\n"
                          "Mode                 %10s             %s\n\n",
                          minimumDepthBits, desiredDepthBits, depthBits, depthOk ? ok : unsupported, minimumStencilBits,
                          desiredStencilBits, stencilBits, stencilOk ? ok : unsupported, alphaBits, ok, redBits, ok,
                          greenBits, ok, blueBits, ok, settings.multisamples, again.multisamples,
                          settings.multisamples == again.multisamples ? ok : unsupported, again.width, ok, again.height,
                          ok, again.fullScreen ? "Fullscreen" : "Windowed", ok);
    }

    inPrimitive_ = false;
    inIndexedPrimitive_ = false;
    if (debugLog_)
        debugLog_->printf("Done initializing RenderDevice.\n");
    initialized_ = true;

    // resetState() leaves alpha writes masked off, so this has to come after setVideoMode(). A
    // framebuffer without alpha bits keeps them off.
    if (alphaBits != 0)
        setAlphaWrite(true);

    window_->setCaption("3D");
    window_->renderDevice = this;
    return true;
}

// Applies the window's settings to the context and then resets all cached state, so rendering
// state set earlier is lost. It needs window_ and the bound functions, both of which init() sets
// up first.
void RenderDevice::setVideoMode() {
    GWindow::Settings settings;
    window_->getSettings(settings);
    const GLFunctions& gl = GLFunctions::current();

    // An interval of 1 makes each swap wait for a vertical retrace, 0 swaps at once. The pointer
    // is null where the extension is absent, and the driver's default then stays.
    if (gl.wglSwapIntervalEXT) {
        if (debugLog_)
            debugLog_->printf(settings.noVSync ? "wglSwapIntervalEXT(0);\n" : "wglSwapIntervalEXT(1);\n");
        gl.wglSwapIntervalEXT(settings.noVSync ? 0 : 1);
    }

    if (debugLog_)
        debugLog_->printf("Setting brightness to %g\n", settings.brightness);
    brightness_ = settings.brightness;
    inverseBrightness_ = 1.0 / brightness_;
    setGamma(brightness_, 1);
    if (debugLog_)
        debugLog_->println("Brightness set.");

    // With separate specular, highlights are added after texturing; otherwise the texture would
    // darken them along with the diffuse colour.
    if (GLCaps::supports("GL_EXT_separate_specular_color")) {
        if (debugLog_)
            debugLog_->printf("Enabling separate specular lighting.\n");
        gl.glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL_EXT, GL_SEPARATE_SPECULAR_COLOR_EXT);
    } else if (debugLog_) {
        debugLog_->printf("Cannot enable separate specular lighting, extension not supported.\n");
    }

    gl.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // compare() gives 0 for a vendor string starting with "ATI", so line and point smoothing are
    // left alone on those drivers and turned on elsewhere.
    if (GLCaps::vendor().compare(0, 3, "ATI") != 0) {
        gl.glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        gl.glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
        gl.glEnable(GL_LINE_SMOOTH);
        gl.glEnable(GL_POINT_SMOOTH);
    }
    if (GLCaps::supports("GL_ARB_multisample"))
        gl.glEnable(GL_MULTISAMPLE_ARB);
    if (GLCaps::supports("GL_NV_multisample_filter_hint"))
        gl.glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);

    resetState();
    if (debugLog_)
        debugLog_->printf("Done setting initial state.\n");
}

// Entry i is ((i + 1) * brightness / 256) to the given power, scaled to 65535 and rounded by
// adding 0.5 and truncating. With brightness 1 and power 1, entry 0 is 256 and entry 255 is 65535.
// With brightness 2, entry 127 already reaches 65535 and all entries above it are clamped there.
std::vector<std::uint16_t> RenderDevice::gammaRamp(double brightness, double power) {
    std::vector<std::uint16_t> ramp(256);
    for (int i = 0; i < 256; ++i) {
        const double v = std::pow((i + 1) * brightness / 256.0, power) * 65535.0 + 0.5;
        // Clamped before the conversion, so no value is out of range.
        const double clamped = std::clamp(std::trunc(v), 0.0, 65535.0);
        // NaN passes through the clamp unchanged, for instance from a negative brightness with a
        // fractional power, and converting it to an integer would be undefined.
        ramp[i] = static_cast<std::uint16_t>(std::isnan(clamped) ? 0.0 : clamped);
    }
    return ramp;
}

void RenderDevice::setGamma(double brightness, double power) {
    if (window_)
        window_->setGammaRamp(gammaRamp(brightness, power));
}

// Puts state_ back to its defaults and sends OpenGL the matching values directly. Many of them are
// written here as constants, such as GL_LEQUAL for the depth test, so a default changed in
// RenderState must be changed here too, or the cache and the context disagree.
void RenderDevice::resetState() {
    const GLFunctions& gl = GLFunctions::current();
    state_ = RenderState(width(), height());

    gl.glClearDepth(1);
    // Normals are brought back to unit length after the modelview transform, so a scaled object
    // keeps its correct brightness.
    gl.glEnable(GL_NORMALIZE);
    if (twoSideStencilLoaded())
        gl.glEnable(GL_STENCIL_TEST_TWO_SIDE_EXT);
    // The mode is chosen before the enable, because enabling makes the tracked material parameters
    // take the current colour at once.
    gl.glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    gl.glEnable(GL_COLOR_MATERIAL);
    gl.glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);

    if (debugLog_)
        debugLog_->printf("Setting initial rendering state.\n");
    gl.glDisable(GL_LIGHT0);

    state_ = RenderState(width(), height());
    // An index, not a count: 8 textures and 4 coordinate sets give 7, so the whole range of units
    // is covered.
    state_.highestTextureUnitThatChanged = std::max(numTextures_, numTextureCoords_) - 1;

    // The rectangle holds two corners while glViewport wants an origin and a size, hence the
    // subtractions.
    const Rect2D& v = state_.viewport;
    gl.glViewport(static_cast<int>(v.x0), static_cast<int>(v.y0), static_cast<int>(v.x1 - v.x0),
                  static_cast<int>(v.y1 - v.y0));
    gl.glDepthMask(1);
    // Alpha writes start off; init() turns them on when the framebuffer has alpha bits.
    gl.glColorMask(1, 1, 1, 0);

    // With two-sided stencil, each face has its own mask, operation and function. Front goes last
    // so that it stays the active face for later stencil calls. Without the extension the second
    // pass just repeats the same calls.
    for (GLenum face : {GL_BACK, GL_FRONT}) {
        if (twoSideStencilLoaded())
            gl.glActiveStencilFaceEXT(face);
        gl.glStencilMask(~0u);
        gl.glDisable(GL_STENCIL_TEST);
        gl.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        gl.glStencilFunc(GL_ALWAYS, 0, ~0u);
        gl.glDisable(GL_ALPHA_TEST);
    }

    gl.glDepthFunc(GL_LEQUAL);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_POLYGON_OFFSET_FILL);
    gl.glLineWidth(1);
    gl.glPointSize(1);

    const float ambient[4] = {state_.ambient.r, state_.ambient.g, state_.ambient.b, state_.ambient.a};
    gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, state_.twoSidedLighting);
    gl.glDisable(GL_LIGHTING);
    gl.glDrawBuffer(GL_BACK);
    // Reading the error clears its flag, so a failed glDrawBuffer, as on a context without a back
    // buffer, does not show up in a later check.
    gl.glGetError();

    // OpenGL numbers its lights consecutively, so GL_LIGHT0 + i names light i.
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        state_.lightEnabled[i] = false;
        state_.lightsChanged = true;
        gl.glDisable(GL_LIGHT0 + i);
    }

    gl.glColor4d(1, 1, 1, 1);
    gl.glNormal3d(0, 0, 0);
    gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    setShininess(static_cast<float>(state_.shininess));
    setSpecularCoefficient(state_.specular);

    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    gl.glShadeModel(GL_FLAT);
    gl.glClearStencil(0);
    gl.glClearDepth(1);
    gl.glClearColor(0, 0, 0, 1);
    // The matrix mode decides which matrix the load replaces. It is set back to modelview right
    // after, so that later matrix calls do not alter the projection.
    gl.glMatrixMode(GL_PROJECTION);
    glLoadRowMajor(&state_.projectionMatrix.elt[0][0]);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glEnable(GL_CULL_FACE);
    gl.glCullFace(GL_BACK);
    gl.glDepthRange(0, 1);

    const float zero[4] = {0, 0, 0, 1};
    // Each coordinate set gets (0, 0, 0, 1), with w at 1 because coordinates are divided by it.
    // Without multitexture there is only the one set that glTexCoord4fv reaches.
    if (gl.glMultiTexCoord4fvARB && GLCaps::supports_GL_ARB_multitexture()) {
        for (int t = numTextureCoords_ - 1; t >= 0; --t)
            gl.glMultiTexCoord4fvARB(GL_TEXTURE0_ARB + t, zero);
    } else if (numTextureCoords_ > 0) {
        gl.glTexCoord4fv(zero);
    }
    // Unit 0 is left selected, so texture calls that follow act on it unless they select another.
    if (gl.glActiveTextureARB)
        gl.glActiveTextureARB(GL_TEXTURE0_ARB);
}

// Gamma is restored first because setGamma() works through the window. The window is deleted only
// if the device owns it, as told by deleteWindow_, and vertex areas are released before it, while
// it still exists. Clearing window_ afterwards turns setGamma(), notifyResize() and swapNow() into
// harmless no-ops.
void RenderDevice::cleanup() {
    if (debugLog_) {
        debugLog_->println("Shutting down RenderDevice.");
        debugLog_->println("Restoring gamma.");
    }
    setGamma(1, 1);
    if (debugLog_)
        debugLog_->println("Freeing all VAR memory");
    if (deleteWindow_) {
        if (debugLog_)
            debugLog_->println("Deleting window.");
        VARArea::cleanupAllVARAreas();
        delete window_;
        window_ = nullptr;
    }
    closed_ = true;
}

void RenderDevice::notifyResize(int w, int h) {
    if (window_)
        window_->notifyResize(w, h);
}

// Clearing the flag keeps one finished frame from being swapped twice.
void RenderDevice::swapNow() {
    if (window_)
        window_->swapGLBuffers();
    swapGLBuffersPending_ = false;
}

// The swap of the previous frame happens here and not in endFrame(), so a finished image stays in
// the back buffer until the next frame starts. The pushState() is undone by the popState() in
// endFrame(), so the two calls must be paired.
void RenderDevice::beginFrame() {
    if (swapGLBuffersPending_)
        swapNow();
    ++beginEndFrame_;
    majorGLStateChanges_ = minorGLStateChanges_ = majorStateChanges_ = minorStateChanges_ = pushStateCalls_ = 0;
    triangleCount_ = 0;
    pushState();
}

// Closes the frame, marks its swap as pending if swapping is automatic, and updates the smoothed
// statistics. Each average moves by the fraction a towards the newest value: at 60 frames per
// second, a frame of 0.02 s has a = 0.07 and a rate of 50, giving 60 + 0.07 * (50 - 60) = 59.3.
void RenderDevice::endFrame() {
    --beginEndFrame_;
    popState();
    swapGLBuffersPending_ = swapBuffersAutomatically_;

    const double t = now();
    double dt = t - lastTime_;
    double a;
    if (dt == 0) {
        dt = 0.0001;
        a = 0.07;
    } else {
        // Longer frames weigh more: 0.5 s moves the averages halfway, and 1 s or more replaces
        // them with the latest values.
        a = std::clamp(dt, 0.07, 1.0);
    }
    emwaFrameRate_ += a * (1.0 / dt - emwaFrameRate_);
    emwaTriangleRate_ += a * (triangleCount_ / dt - emwaTriangleRate_);
    emwaTriangleCount_ += a * (triangleCount_ - emwaTriangleCount_);

    // Each average is built from the one before, so a NaN or an infinity would never leave it
    // again. Negative results can come from a clock that steps back, and are raised to 0.
    if (std::isnan(emwaFrameRate_) || emwaFrameRate_ == HUGE_VAL)
        emwaFrameRate_ = 1000000;
    else if (emwaFrameRate_ < 0)
        emwaFrameRate_ = 0;
    if (std::isnan(emwaTriangleRate_) || emwaTriangleRate_ == HUGE_VAL)
        emwaTriangleRate_ = 1e20;
    else if (emwaTriangleRate_ < 0)
        emwaTriangleRate_ = 0;
    if (std::isnan(emwaTriangleCount_) || emwaTriangleCount_ == HUGE_VAL)
        emwaTriangleCount_ = 1e20;
    else if (emwaTriangleCount_ < 0)
        emwaTriangleCount_ = 0;
    lastTime_ = t;
}

void RenderDevice::setSwapBuffersAutomatically(bool b) {
    if (b == swapBuffersAutomatically_)
        return;
    // A frame finished under the old setting is shown before the setting changes, so it is not
    // lost when automatic swapping is turned off.
    if (swapGLBuffersPending_)
        swapNow();
    swapBuffersAutomatically_ = b;
}

// glClear obeys the write masks, so writes are enabled for each buffer to be cleared. The
// pushState() and popState() pair gives the caller's state back afterwards.
void RenderDevice::clear(bool color, bool depth, bool stencil) {
    ++majorStateChanges_;
    ++majorGLStateChanges_;
    const GLFunctions& gl = GLFunctions::current();
    pushState();
    GLbitfield bits = 0;
    if (color) {
        setColorWrite(true);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        setDepthWrite(true);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    // The stencil mask is changed directly in OpenGL, past the cached state, so it is saved and
    // restored by hand. With a mask of 0x0F left in place, the clear would keep the upper four
    // bits of each stencil value.
    const int mask = glInteger(GL_STENCIL_WRITEMASK);
    if (stencil) {
        gl.glStencilMask(~0u);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    gl.glClear(bits);
    gl.glStencilMask(static_cast<unsigned int>(mask));
    popState();
}

// Here y counts down from the top, while OpenGL counts rows up from the bottom: at height 480, y =
// 0 reads row 479. The read waits for the drawing issued before it, which makes it slow inside a
// frame.
float RenderDevice::getDepthBufferValue(int x, int y) const {
    float depth = 0;
    GLFunctions::current().glReadPixels(x, height() - y - 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

// The matrices, viewport and depth range are read back from OpenGL, so the result follows what the
// context holds at this moment and not the cached state.
Vector4 RenderDevice::project(const Vector4& v) const {
    const GLFunctions& gl = GLFunctions::current();
    double modelView[16], projection[16], viewport[4], depthRange[2];
    gl.glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    gl.glGetDoublev(GL_PROJECTION_MATRIX, projection);
    gl.glGetDoublev(GL_VIEWPORT, viewport);
    gl.glGetDoublev(GL_DEPTH_RANGE, depthRange);
    return glToScreen(v, modelView, projection, viewport, depthRange);
}

// A w of 1 makes the vector a point, so the translation in the modelview matrix applies to it.
Vector4 RenderDevice::project(const Vector3& v) const { return project(Vector4(v.x, v.y, v.z, 1.0f)); }

// Type and vertex count are kept for the statistics in endPrimitive(). Until then OpenGL accepts
// only vertex data calls such as positions, colours and normals; state changes in between are
// errors.
void RenderDevice::beginPrimitive(Primitive p) {
    inPrimitive_ = true;
    currentPrimitiveVertexCount_ = 0;
    currentPrimitive_ = p;
    GLFunctions::current().glBegin(glPrimitive(p));
}

void RenderDevice::sendVertex(const Vector2& v) {
    const float f[2] = {v.x, v.y};
    GLFunctions::current().glVertex2fv(f);
    ++currentPrimitiveVertexCount_;
}

void RenderDevice::sendVertex(const Vector3& v) {
    const float f[3] = {v.x, v.y, v.z};
    GLFunctions::current().glVertex3fv(f);
    ++currentPrimitiveVertexCount_;
}

void RenderDevice::sendVertex(const Vector4& v) {
    const float f[4] = {v.x, v.y, v.z, v.w};
    GLFunctions::current().glVertex4fv(f);
    ++currentPrimitiveVertexCount_;
}

// The vertices sent are added to the minor state changes, and the primitive type saved by
// beginPrimitive() turns their number into a triangle count.
void RenderDevice::endPrimitive() {
    minorStateChanges_ += currentPrimitiveVertexCount_;
    minorGLStateChanges_ += currentPrimitiveVertexCount_;
    countTriangles(currentPrimitive_, currentPrimitiveVertexCount_);
    GLFunctions::current().glEnd();
    inPrimitive_ = false;
}

// Lines and points count as one each, a quad as two. Vertices left over in separate primitives are
// ignored: 7 for TRIANGLES give 2. Strips share vertices: 5 in a TRIANGLE_STRIP give 3, and 6 in a
// QUAD_STRIP give 3 * 2 - 2 = 4.
void RenderDevice::countTriangles(Primitive p, int n) {
    switch (p) {
    case LINES: triangleCount_ += n / 2; break;
    case LINE_STRIP: triangleCount_ += n - 1; break;
    case TRIANGLES: triangleCount_ += n / 3; break;
    case TRIANGLE_STRIP:
    case TRIANGLE_FAN: triangleCount_ += n - 2; break;
    case QUADS: triangleCount_ += (n / 4) * 2; break;
    case QUAD_STRIP: triangleCount_ += (n / 2) * 2 - 2; break;
    case POINTS: triangleCount_ += n; break;
    }
}

// Saves the client's vertex array pointers and enables, which endIndexedPrimitives() pops again,
// so arrays set inside the block do not leak out of it. Each call needs its matching end.
void RenderDevice::beginIndexedPrimitives() {
    GLFunctions::current().glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    inIndexedPrimitive_ = true;
}

// The first array of a block picks the area, and later ones must come from the same one. The
// buffer is therefore bound once, on the change, and stays bound until endIndexedPrimitives().
void RenderDevice::makeCurrentArea(const VAR& v) {
    GLV3D_ASSERT(!currentVARArea_ || (v.area() == currentVARArea_),
                 "All vertex arrays used within a single begin/endIndexedPrimitive block must share the same VARArea.",
                 kSource);
    ++majorStateChanges_;
    if (v.area() != currentVARArea_) {
        currentVARArea_ = v.area();
        if (currentVARArea_ && VARArea::mode() == VARArea::VBO_MEMORY) {
            const GLFunctions& gl = GLFunctions::current();
            if (gl.glBindBufferARB)
                gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, currentVARArea_->glBuffer());
            ++majorGLStateChanges_;
        }
    }
}

// The area goes first: with buffer objects, OpenGL ties an array pointer to the buffer bound at
// the moment the pointer is set. The normal and texture coordinate arrays below follow the same
// order.
void RenderDevice::setVertexArray(const VAR& v) {
    makeCurrentArea(v);
    v.vertexPointer();
}

void RenderDevice::setNormalArray(const VAR& v) {
    makeCurrentArea(v);
    v.normalPointer();
}

void RenderDevice::setTexCoordArray(int unit, const VAR& v) {
    makeCurrentArea(v);
    v.texCoordPointer(unit);
}

// The type must match the width of the indices, which the sendIndices() overloads take care of.
// The count is in indices, so 6 for TRIANGLES add 2 to the triangle count.
void RenderDevice::sendIndicesOfType(Primitive p, int count, unsigned int type, const void* indices) {
    GLFunctions::current().glDrawElements(glPrimitive(p), count, type, indices);
    if (currentVARArea_) {
        currentVARArea_->setRenderDevice(this);
        // Outside buffer object mode the area is given a milestone. It is set after the draw call,
        // so that it marks a point behind the reading of these vertices.
        if (VARArea::mode() != VARArea::VBO_MEMORY) {
            MilestoneRef milestone = createMilestone("VAR Milestone");
            setMilestone(milestone);
            currentVARArea_->setMilestone(this, milestone);
        }
    }
    countTriangles(p, count);
}

void RenderDevice::sendIndices(Primitive p, int count, const std::uint8_t* indices) {
    sendIndicesOfType(p, count, GL_UNSIGNED_BYTE, indices);
}

void RenderDevice::sendIndices(Primitive p, int count, const std::uint16_t* indices) {
    sendIndicesOfType(p, count, GL_UNSIGNED_SHORT, indices);
}

void RenderDevice::sendIndices(Primitive p, int count, const std::uint32_t* indices) {
    sendIndicesOfType(p, count, GL_UNSIGNED_INT, indices);
}

void RenderDevice::endIndexedPrimitives() {
    const GLFunctions& gl = GLFunctions::current();
    // With a buffer still bound, later code passing plain memory pointers would have them taken as
    // offsets into that buffer.
    if (GLCaps::supports_GL_ARB_vertex_buffer_object() && gl.glBindBufferARB)
        gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    gl.glPopClientAttrib();
    inIndexedPrimitive_ = false;
    // Dropping the area lets the next block start with a different one without failing the check
    // in makeCurrentArea().
    currentVARArea_.reset();
}

// Only creates the object; it marks a point in the command stream once it is passed to
// setMilestone(). The shared pointer lets the caller and a vertex area refer to the same
// milestone.
MilestoneRef RenderDevice::createMilestone(const std::string& name) { return std::make_shared<Milestone>(name); }

void RenderDevice::setMilestone(const MilestoneRef& milestone) {
    ++minorStateChanges_;
    ++minorGLStateChanges_;
    milestone->set();
}

void RenderDevice::waitForMilestone(const MilestoneRef& milestone) {
    ++minorStateChanges_;
    ++minorGLStateChanges_;
    milestone->wait();
}

}  // namespace V3D
