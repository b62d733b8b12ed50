/*
 * Turns the words of the text and sky options into steps that draw with the render device. Parsing
 * checks the words and touches neither files nor the device; the font and the sky are loaded when
 * their step first runs and kept for the later frames. A failed load leaves the step as a
 * std::exception, which the caller of the steps can report.
 */
#include "DeviceScene.h"
#include "ProbeContent.h"

#include "GLV3D/GFont.h"
#include "GLV3D/RenderDevice.h"
#include "GLV3D/Sky.h"
#include "V3D/Matrix4.h"
#include "world/lighting/LightingParameters.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace VNT::Probe {

namespace {

// The engine's readers throw some failures as texts; the probe reports
// them as errors.
template <typename F>
auto reportingTexts(F f) {
    try {
        // runDevice() catches std::exception, which a thrown std::string is not, so the text is
        // wrapped before it leaves the step.
        return f();
    } catch (const std::string& text) {
        throw std::runtime_error(text);
    }
}

}  // namespace

bool parseTextStep(const std::vector<std::string>& words, std::vector<DeviceStep>& steps) {
    float x = 0, y = 0;
    char rest = 0;
    if (std::sscanf(words[1].c_str(), "%f,%f%c", &x, &y, &rest) != 2)
        return false;
    const std::string text = words[0];
    // The holder is shared because a lambda's captures are const and std::function copies it: the
    // pointer stays fixed while the font behind it is filled in once for all copies.
    auto font = std::make_shared<V3D::GFontRef>();
    steps.push_back([text, x, y, font](V3D::RenderDevice& device) {
        if (!*font) {
            const std::string file = contentFolder() + "/fonts/comics.fnt";
            *font = reportingTexts([&] { return V3D::GFont::fromFile(file); });
            if (!*font)
                throw std::runtime_error("no font in " + file);
        }
        device.push2D();
        (*font)->draw2D(&device, text, V3D::Vector2(x, y), 16, V3D::Color4(1, 1, 1, 1), V3D::Color4(0, 0, 0, 1));
        device.popState();
    });
    return true;
}

bool parseSkyStep(const std::vector<std::string>& words, std::vector<DeviceStep>& steps) {
    double seconds = 0;
    char rest = 0;
    if (std::sscanf(words[0].c_str(), "%lf%c", &seconds, &rest) != 1)
        return false;
    auto sky = std::make_shared<V3D::SkyRef>();
    steps.push_back([seconds, sky](V3D::RenderDevice& device) {
        if (!*sky)
            *sky = reportingTexts([&] {
                return V3D::Sky::create(&device, contentFolder() + "/sky/", "null_plainsky512_*.jpg", true, 1.0, 1);
            });
        // A 60 degree view up the screen, looking along -z at the horizon.
        const float top = 0.1f * 0.57735f;
        // The near plane is 0.1 away and 0.57735 is tan 30, so top to bottom spans 60 degrees. The
        // width follows the window's shape: at 640x480, right is top * 1.333.
        const float right = top * float(device.width()) / float(device.height());
        device.setProjectionMatrix(V3D::Matrix4::perspectiveProjection(-right, right, -top, top, 0.1f, 100.0f));
        V3D::LightingParameters lighting;
        lighting.setTime(seconds);
        (*sky)->render(&device, lighting);
        (*sky)->renderLensFlare(&device, lighting);
    });
    return true;
}

}  // namespace VNT::Probe
