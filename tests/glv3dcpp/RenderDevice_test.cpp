#include "glv3dcpp/HeadlessDevice.h"

#include "GLV3D/Texture.h"
#include "V3D/TextureFormat.h"

#include <gtest/gtest.h>

namespace {

using V3D::RenderDevice;
using testing_gl::HeadlessDevice;

TEST(RenderDeviceState, RepeatedDepthTestSendsItsFunctionOnce)
{
    HeadlessDevice h;
    h.device.setDepthTest(RenderDevice::DEPTH_GREATER);
    h.recorder->clear();
    const int minorBefore = h.device.minorStateChanges();
    h.device.setDepthTest(RenderDevice::DEPTH_LEQUAL);
    h.device.setDepthTest(RenderDevice::DEPTH_LEQUAL);
    EXPECT_EQ(h.recorder->count("glDepthFunc"), 1) << h.recorder->text();
    EXPECT_EQ(h.recorder->count("glDepthFunc", {GL_LEQUAL}), 1);
    // The sending call counts two, the repeated one one.
    EXPECT_EQ(h.device.minorStateChanges() - minorBefore, 3);
}

TEST(RenderDeviceState, AlwaysPassDisablesTheDepthTestWithoutAFunction)
{
    HeadlessDevice h;
    h.device.setDepthTest(RenderDevice::DEPTH_ALWAYS_PASS);
    EXPECT_EQ(h.recorder->count("glDisable", {GL_DEPTH_TEST}), 1);
    EXPECT_EQ(h.recorder->count("glDepthFunc"), 0);
    EXPECT_EQ(h.recorder->count("glEnable", {GL_DEPTH_TEST}), 0);
}

TEST(RenderDeviceState, BlendFunctionsThatAreNoBlendingDisableIt)
{
    const struct {
        RenderDevice::BlendFunc src, dst;
        RenderDevice::BlendEq eq;
        bool enabled;
        double glEquation;
    } cases[] = {
        {RenderDevice::BLEND_ONE, RenderDevice::BLEND_ZERO, RenderDevice::BLENDEQ_ADD, false, 0},
        {RenderDevice::BLEND_ONE, RenderDevice::BLEND_ZERO, RenderDevice::BLENDEQ_SUBTRACT, false, 0},
        {RenderDevice::BLEND_ONE, RenderDevice::BLEND_ZERO, RenderDevice::BLENDEQ_MIN, true, GL_MIN_EXT},
        {RenderDevice::BLEND_SRC_ALPHA, RenderDevice::BLEND_ONE_MINUS_SRC_ALPHA, RenderDevice::BLENDEQ_ADD, true,
         GL_FUNC_ADD_EXT},
    };
    for (const auto& c : cases) {
        HeadlessDevice h;
        // From a different setting, so every case sends something.
        h.device.setBlendFunc(RenderDevice::BLEND_ONE, RenderDevice::BLEND_ONE, RenderDevice::BLENDEQ_MAX);
        h.recorder->clear();
        h.device.setBlendFunc(c.src, c.dst, c.eq);
        SCOPED_TRACE(h.recorder->text());
        EXPECT_EQ(h.recorder->count("glEnable", {GL_BLEND}), c.enabled ? 1 : 0);
        EXPECT_EQ(h.recorder->count("glDisable", {GL_BLEND}), c.enabled ? 0 : 1);
        EXPECT_EQ(h.recorder->count("glBlendEquationEXT"), c.enabled ? 1 : 0);
        if (c.enabled) {
            EXPECT_EQ(h.recorder->count("glBlendEquationEXT", {c.glEquation}), 1);
        }
    }
}

TEST(RenderDeviceState, PushThenPopWithoutChangeSendsOnlyColourAndNormal)
{
    HeadlessDevice h;
    h.device.setColor(V3D::Color4(0.5f, 0.25f, 1, 1));
    h.device.enableLighting();
    V3D::GLight light;
    h.device.setLight(1, &light);
    h.recorder->clear();
    h.device.pushState();
    h.device.popState();
    EXPECT_EQ(h.recorder->names(), (std::vector<std::string>{"glColor4fv", "glNormal3fv"})) << h.recorder->text();
    EXPECT_EQ(h.recorder->count("glColor4fv", {0.5, 0.25, 1, 1}), 1);
}

TEST(RenderDeviceState, PopRestoresWhatChangedSincePush)
{
    HeadlessDevice h;
    h.device.pushState();
    h.device.setCullFace(RenderDevice::CULL_NONE);
    h.device.enableLighting();
    h.recorder->clear();
    h.device.popState();
    EXPECT_EQ(h.recorder->count("glEnable", {GL_CULL_FACE}), 1) << h.recorder->text();
    EXPECT_EQ(h.recorder->count("glCullFace", {GL_BACK}), 1);
    EXPECT_EQ(h.recorder->count("glDisable", {GL_LIGHTING}), 1);
    EXPECT_EQ(h.device.state().cullFace, RenderDevice::CULL_BACK);
    EXPECT_FALSE(h.device.state().lighting);
}

TEST(RenderDeviceState, TheSameTextureTwiceBindsOnce)
{
    HeadlessDevice h;
    const V3D::TextureRef texture = V3D::Texture::wrapGLTexture("t", 77, V3D::TextureFormat::RGB8(),
                                                                V3D::Texture::Clamp, V3D::Texture::Nearest,
                                                                V3D::Texture::Dimension2D);
    h.device.setTexture(0, texture);
    h.device.setTexture(0, texture);
    EXPECT_EQ(h.recorder->count("glBindTexture", {GL_TEXTURE_2D, 77}), 1) << h.recorder->text();
    EXPECT_EQ(h.device.boundTexture(0), 77u);
    // Null disables the unit's targets and forgets the bound name.
    h.recorder->clear();
    h.device.setTexture(0, V3D::TextureRef());
    EXPECT_EQ(h.recorder->count("glDisable", {GL_TEXTURE_2D}), 1);
    EXPECT_EQ(h.recorder->count("glBindTexture"), 0);
    EXPECT_EQ(h.device.boundTexture(0), 0u);
}

}  // namespace
