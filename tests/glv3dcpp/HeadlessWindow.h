// The GL window on the headless screen: a window without a GL context (the
// headless screen has no GL), with its events, geometry and cursor as on a
// real display. The fixture records the drawing layer's reports.
#pragma once

#include "GLV3D/Win32Window.h"
#include "V3D/Assertions.h"
#include "WindowEvents.h"
#include "platform/uitest/Screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gt {

class HeadlessWindow : public V3D::Win32Window {
public:
    explicit HeadlessWindow(const Settings& settings, win::HWND adopt = nullptr)
        : Win32Window(settings, adopt, WithoutContext{}) {}
};

inline std::vector<std::string>& reports() {
    static std::vector<std::string> r;
    return r;
}

inline bool recordReport(const char* expression, const std::string& message, const char* source, int, bool&, bool) {
    reports().push_back(std::string(source) + ": " + message + " [" + expression + "]");
    return false;
}

class HeadlessWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        reports().clear();
        previous = V3D::assertionHook();
        V3D::setAssertionHook(&recordReport);
    }
    void TearDown() override {
        window.reset();
        V3D::setAssertionHook(previous);
    }

    // A framed 200 x 100 window unless the settings say otherwise.
    HeadlessWindow& open(V3D::GWindow::Settings settings = small()) {
        window = std::make_unique<HeadlessWindow>(settings);
        return *window;
    }
    static V3D::GWindow::Settings small() {
        V3D::GWindow::Settings s;
        s.width = 200;
        s.height = 100;
        return s;
    }

    std::vector<V3D::WindowEvent> drain() { return drainEvents(*window); }

    uitest::Screen screen;
    std::unique_ptr<HeadlessWindow> window;
    V3D::AssertionHook previous = nullptr;
};

}  // namespace gt
