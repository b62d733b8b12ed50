// The window with an OpenGL context: either the game window adopted (its
// window becomes a GL island of the chosen pixel format) or a new top-level
// whose client area is a GL island; the process-wide hidden share window is
// an unmapped 16 x 16 X window whose context every other context shares
// textures and display lists with.
#pragma once

#include "GLV3D/GWindow.h"
#include "V3D/Rect2D.h"
#include "platform/gl/Wgl.h"
#include "platform/window/WinTypes.h"

#include <string>
#include <vector>

namespace V3D {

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
    bool hasFocus() const override;
    // The window position with the client size.
    Rect2D dimensions() const;
    // Moves and sizes the window, kept on the screen.
    void setDimensions(const Rect2D& rect);
    void setPosition(int x, int y);
    // The cursor relative to the window position; buttons bit 0 left, 1
    // middle, 2 right.
    void setRelativeMousePosition(double x, double y);
    void getRelativeMouseState(int& x, int& y, std::uint8_t& buttons) const;
    std::string apiVersion() const override { return "1.1"; }
    std::string apiName() const override { return "Win32"; }
    bool setGammaRamp(const std::vector<std::uint16_t>& gammaRamp) override;
    void setCaption(const std::string& caption) override;
    std::string caption() override { return caption_; }
    int numJoysticks() const override { return 0; }
    std::string joystickName(unsigned int) override { return std::string(); }
    void swapGLBuffers() override;
    void notifyResize(int w, int h) override;
    bool pollEvent(WindowEvent& e) override;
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

private:
    Win32Window();
    static win::LRESULT windowProcedure(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    void initGL(win::HWND glWindow, bool creatingShareWindow);
    void fillKeyEvent(WindowEvent& e, unsigned int virtualKey, win::LPARAM lParam, bool down) const;
    void updateGeometry();

    Settings settings_;
    std::string caption_;
    bool mouseVisible_ = true;
    bool inputCaptured_ = false;
    bool hasFocus_ = false;
    bool closeRequested_ = false;
    bool buttonDown_[3] = {false, false, false};
    bool keyDown_[255] = {};
    float clientX_ = 0, clientY_ = 0;
    int windowX_ = 0, windowY_ = 0;
    std::vector<WindowEvent> pendingResizes_;
    bool focusGained_ = false;
    win::HWND window_ = nullptr;
    win::HWND island_ = nullptr;  // the GL child of a created window
    bool createdWindow_ = false;
    unsigned long drawable_ = 0;
    bool hiddenDrawable_ = false;
    win::HGLRC context_ = nullptr;
};

}  // namespace V3D
