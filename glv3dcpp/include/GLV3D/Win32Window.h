// The window with an OpenGL context: either the game window adopted (its
// window becomes a GL island of the chosen pixel format) or a new top-level
// whose client area is a GL island; the process-wide hidden share window is
// an unmapped 16 x 16 X window whose context every other context shares
// textures and display lists with.
//
// What this platform does not have is answered as on a machine without it:
// there are no joysticks; the display's gamma ramp is not ours to set (the
// call fails and says so in the common log); full screen switches no display
// mode but makes a borderless window at (0, 0) of the settings' size, once
// the screen accepts the mode (see DisplayMode.h).
#pragma once

#include "GLV3D/GWindow.h"
#include "V3D/Rect2D.h"
#include "platform/gl/Wgl.h"
#include "platform/window/WinTypes.h"

#include <set>
#include <memory>
#include <string>
#include <vector>

namespace V3D {

class WindowJoysticks;

class Win32Window : public GWindow {
public:
    // Adopts the window (the game window's path). Throws std::runtime_error
    // when no context can be made.
    static Win32Window* create(const Settings& settings, win::HWND window);
    // A new top-level window; with `creatingShareWindow` the hidden share
    // window instead. Throws std::runtime_error when no context can be made.
    explicit Win32Window(const Settings& settings, bool creatingShareWindow = false);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    void getSettings(Settings& settings) const override { settings = settings_; }
    int width() const override { return settings_.width; }
    int height() const override { return settings_.height; }
    // The window position (the client area's screen origin) with the client
    // size.
    Rect2D dimensions() const override;
    // Moves and sizes the window, kept on the screen.
    void setDimensions(const Rect2D& rect) override;
    void setPosition(int x, int y) override;
    bool hasFocus() const override;
    std::string apiVersion() const override { return "1.1"; }
    std::string apiName() const override { return "Win32"; }
    // Needs at least 256 entries; fails (and logs why) on this platform.
    bool setGammaRamp(const std::vector<std::uint16_t>& gammaRamp) override;
    void setCaption(const std::string& caption) override;
    int numJoysticks() const override;
    // The joystick's product name; empty for an index without a joystick.
    std::string joystickName(unsigned int index) override;
    std::string caption() override { return caption_; }
    using GWindow::setIcon;
    // A 32 x 32 image of 3 or 4 channels becomes the window's small and big
    // icon; any other image is reported and ignored.
    void setIcon(const GImage& image) override;
    void swapGLBuffers() override;
    void notifyResize(int w, int h) override;
    void setRelativeMousePosition(const Vector2& p) override;
    void setRelativeMousePosition(double x, double y) override;
    bool pollEvent(WindowEvent& e) override;
    void getRelativeMouseState(double& x, double& y, std::uint8_t& buttons) const override;
    void getRelativeMouseState(int& x, int& y, std::uint8_t& buttons) const override;
    void getRelativeMouseState(Vector2& p, std::uint8_t& buttons) const override;
    bool getJoystickState(unsigned int index, std::vector<float>& axes, std::vector<bool>& buttons) override;
    void setInputCapture(bool capture) override;
    bool inputCapture() const override { return inputCaptured_; }
    void setMouseVisible(bool visible) override;
    bool mouseVisible() const override { return mouseVisible_; }
    void makeCurrent() const override;

    win::HWND window() const { return window_; }
    // The X window the context draws into.
    unsigned long drawable() const { return drawable_; }
    win::HGLRC glContext() const { return context_; }

    static Win32Window* shareWindow();
    // Deletes the share window (at exit, after every other window).
    static void destroyShareWindow();

protected:
    struct WithoutContext {};
    // A window without a GL context, for screens that have no GL (the
    // headless screen): adopts `window`, or makes a new top-level when it is
    // null. Events, geometry, the cursor and icons work as usual; swapping
    // and making current do nothing.
    Win32Window(const Settings& settings, win::HWND window, WithoutContext);

private:
    Win32Window();
    static const char* windowClassName();
    static win::LRESULT windowProcedure(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    void createTopLevel();
    void adopt(win::HWND window);
    void initGL(win::HWND glWindow, bool creatingShareWindow);
    void loadDefaultIcon();
    void fillKeyEvent(WindowEvent& e, unsigned int virtualKey, win::LPARAM lParam, bool down) const;
    void updateGeometry();

    float clientX_ = 0, clientY_ = 0;
    Settings settings_;
    std::string caption_;
    bool mouseVisible_ = true;
    bool inputCaptured_ = false;
    bool hasFocus_ = false;
    bool closeRequested_ = false;
    bool buttonDown_[3] = {false, false, false};
    bool keyDown_[255] = {};
    std::set<win::HICON> icons_;  // made by this window
    int windowX_ = 0, windowY_ = 0;
    std::vector<WindowEvent> pendingResizes_;
    bool focusGained_ = false;
    win::HWND window_ = nullptr;
    win::HWND island_ = nullptr;  // the GL child of a created window
    bool createdWindow_ = false;
    unsigned long drawable_ = 0;
    bool hiddenDrawable_ = false;
    win::HGLRC context_ = nullptr;
    // Made on first use (a const query may make it).
    mutable std::unique_ptr<WindowJoysticks> joysticks_;
    WindowJoysticks& joysticks() const;
};

}  // namespace V3D
