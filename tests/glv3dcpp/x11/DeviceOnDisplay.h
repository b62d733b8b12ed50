// The render device started on a real GL context (no multisampling), for
// the pixel tests of the device and of what draws through it; with
// `recordCalls` the calls are also recorded on their way to the driver.
#pragma once

#include "glv3dcpp/HeadlessDevice.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/GLRecorder.h"
#include "GLV3D/RenderDevice.h"
#include "GLV3D/VARArea.h"
#include "platform/gl/GLIsland.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <array>
#include <memory>

namespace testing_gl {

class DeviceOnDisplay : public xt::GLIsland {
protected:
    explicit DeviceOnDisplay(bool recordCalls = false) : recordCalls_(recordCalls) {}

    void SetUp() override {
        xt::GLIsland::SetUp();
        V3D::GLCaps::resetForTesting();
        V3D::VARArea::resetModeForTesting();
        open(kWidth, kHeight);
        if (recordCalls_)
            recorder = std::make_unique<V3D::GLRecorder>(V3D::GLRecorder::PASS_THROUGH);
        window.settings.width = kWidth;
        window.settings.height = kHeight;
        device.init(&window, nullptr);
        if (recorder)
            recorder->clear();
    }
    void TearDown() override {
        V3D::VARArea::cleanupAllVARAreas();
        V3D::VARArea::resetModeForTesting();
        recorder.reset();
        V3D::GLCaps::resetForTesting();
        xt::GLIsland::TearDown();
    }

    // The colour at (x, y), y down, read from the back buffer.
    std::array<int, 3> pixel(int x, int y) {
        glFinish();
        GLubyte p[4] = {};
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;
    RecordingWindow window;
    std::unique_ptr<V3D::GLRecorder> recorder;
    V3D::RenderDevice device;

private:
    bool recordCalls_;
};

}  // namespace testing_gl
