/*
 * Checks which GL calls RenderDevice makes for a change of state, and which it leaves out because
 * the state is already set. The usual course is to make a HeadlessDevice, bring it to a starting
 * state, clear the recorder, make the change under test, and compare the recorded calls with the
 * device's own state. Where a table is used, each case gets a new device, so no setting carries
 * over. Misuse is watched through an AssertionRecorder.
 */
#include "glv3dcpp/AssertionRecorder.h"
#include "glv3dcpp/HeadlessDevice.h"

#include "GLV3D/Texture.h"
#include "V3D/TextureFormat.h"

#include <gtest/gtest.h>

namespace {

using V3D::RenderDevice;
using testing_gl::HeadlessDevice;

// A 2D texture around an OpenGL name (nothing is uploaded).
V3D::TextureRef wrapped(unsigned int glName) {
    // Any number serves as the name, as no GL call leaves the recorder; the tests choose one they
    // can recognise in the recorded calls.
    return V3D::Texture::wrapGLTexture("t", glName, V3D::TextureFormat::RGB8(), V3D::Texture::Clamp,
                                       V3D::Texture::Nearest, V3D::Texture::Dimension2D);
}

TEST(RenderDeviceState, RepeatedDepthTestSendsItsFunctionOnce) {
    HeadlessDevice h;
    // A new device already uses DEPTH_LEQUAL, so another function is set first; otherwise the
    // first call under test would be a repetition too.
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

TEST(RenderDeviceState, AlwaysPassDisablesTheDepthTestWithoutAFunction) {
    HeadlessDevice h;
    h.device.setDepthTest(RenderDevice::DEPTH_ALWAYS_PASS);
    // The recorder was cleared after init, so a count of 1 here comes from setDepthTest alone.
    EXPECT_EQ(h.recorder->count("glDisable", {GL_DEPTH_TEST}), 1);
    EXPECT_EQ(h.recorder->count("glDepthFunc"), 0);
    EXPECT_EQ(h.recorder->count("glEnable", {GL_DEPTH_TEST}), 0);
}

TEST(RenderDeviceState, BlendFunctionsThatAreNoBlendingDisableIt) {
    // One times the source plus or minus zero times the destination is the source itself, so
    // blending can be off. MIN ignores the factors and still compares with the destination, so the
    // same pair must leave blending on. The 0 in the disabled rows is not compared.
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

TEST(RenderDeviceState, PushThenPopWithoutChangeSendsOnlyColourAndNormal) {
    HeadlessDevice h;
    // Colour, lighting and a light are moved away from their defaults first, so that a pop which
    // sent more than it needs would show up in the list.
    h.device.setColor(V3D::Color4(0.5f, 0.25f, 1, 1));
    h.device.enableLighting();
    V3D::GLight light;
    h.device.setLight(1, &light);
    h.recorder->clear();
    h.device.pushState();
    h.device.popState();
    // Colour and normal are sent by each pop without a comparison; everything else is compared
    // with the saved state and left out.
    EXPECT_EQ(h.recorder->names(), (std::vector<std::string>{"glColor4fv", "glNormal3fv"})) << h.recorder->text();
    EXPECT_EQ(h.recorder->count("glColor4fv", {0.5, 0.25, 1, 1}), 1);
}

TEST(RenderDeviceState, PopRestoresWhatChangedSincePush) {
    HeadlessDevice h;
    h.device.pushState();
    h.device.setCullFace(RenderDevice::CULL_NONE);
    h.device.enableLighting();
    // Cleared between the changes and the pop, so that the calls below are those of the restoring
    // alone.
    h.recorder->clear();
    h.device.popState();
    // Going from no culling back to culling back faces takes two calls, one to enable it and one
    // to name the face.
    EXPECT_EQ(h.recorder->count("glEnable", {GL_CULL_FACE}), 1) << h.recorder->text();
    EXPECT_EQ(h.recorder->count("glCullFace", {GL_BACK}), 1);
    EXPECT_EQ(h.recorder->count("glDisable", {GL_LIGHTING}), 1);
    EXPECT_EQ(h.device.state().cullFace, RenderDevice::CULL_BACK);
    EXPECT_FALSE(h.device.state().lighting);
}

TEST(RenderDeviceState, TheSameTextureTwiceBindsOnce) {
    HeadlessDevice h;
    const V3D::TextureRef texture = wrapped(77);
    h.device.setTexture(0, texture);
    h.device.setTexture(0, texture);
    // The second call finds 77 already bound and sends no further bind.
    EXPECT_EQ(h.recorder->count("glBindTexture", {GL_TEXTURE_2D, 77}), 1) << h.recorder->text();
    EXPECT_EQ(h.device.boundTexture(0), 77u);
    // Null disables the unit's targets and forgets the bound name.
    h.recorder->clear();
    h.device.setTexture(0, V3D::TextureRef());
    EXPECT_EQ(h.recorder->count("glDisable", {GL_TEXTURE_2D}), 1);
    EXPECT_EQ(h.recorder->count("glBindTexture"), 0);
    EXPECT_EQ(h.device.boundTexture(0), 0u);
}

TEST(RenderDeviceState, StencilTestStaysOnWhileAnOperationIsNotKeep) {
    const struct {
        RenderDevice::StencilOp op;
        bool disabledAgain;
    } cases[] = {{RenderDevice::STENCIL_KEEP, true}, {RenderDevice::STENCIL_INVERT, false}};
    for (const auto& c : cases) {
        HeadlessDevice h;
        // Turns the stencil test on, so that going to ALWAYS_PASS below is a real change.
        h.device.setStencilTest(RenderDevice::STENCIL_LESS);
        h.device.setStencilOp(c.op, RenderDevice::STENCIL_KEEP, RenderDevice::STENCIL_KEEP);
        h.recorder->clear();
        h.device.setStencilTest(RenderDevice::STENCIL_ALWAYS_PASS);
        SCOPED_TRACE(h.recorder->text());
        EXPECT_EQ(h.recorder->count("glEnable", {GL_STENCIL_TEST}), 1);
        // A test that always passes can be turned off only if all operations keep the value: with
        // INVERT the stencil buffer must still change, and OpenGL updates it only while the test
        // is enabled.
        EXPECT_EQ(h.recorder->count("glDisable", {GL_STENCIL_TEST}), c.disabledAgain ? 1 : 0);
        // The comparison in OpenGL is left as it was.
        EXPECT_EQ(h.recorder->count("glStencilFunc"), 0);
    }
}

TEST(RenderDeviceState, StencilOperationsTurnTheTestOnWithAnAlwaysComparison) {
    HeadlessDevice h;
    h.device.setStencilOp(RenderDevice::STENCIL_INCR_WRAP, RenderDevice::STENCIL_KEEP, RenderDevice::STENCIL_REPLACE);
    // Operations have no effect while the stencil test is off, so it is enabled, with a comparison
    // that rejects no pixel.
    EXPECT_EQ(h.recorder->names(), (std::vector<std::string>{"glStencilOp", "glEnable", "glStencilFunc"}))
        << h.recorder->text();
    // The driver has GL_EXT_stencil_wrap.
    EXPECT_EQ(h.recorder->calls()[0].args, (std::vector<double>{GL_INCR_WRAP_EXT, GL_KEEP, GL_REPLACE}));
    // The mask, the third argument of glStencilFunc, is not part of this check.
    EXPECT_EQ(h.recorder->count("glStencilFunc", {GL_ALWAYS, 0}), 1);
    h.recorder->clear();
    // CURRENT means "leave as it is" for each of the three, so nothing is sent.
    h.device.setStencilOp(RenderDevice::STENCILOP_CURRENT, RenderDevice::STENCILOP_CURRENT,
                          RenderDevice::STENCILOP_CURRENT);
    EXPECT_TRUE(h.recorder->calls().empty()) << h.recorder->text();
}

TEST(RenderDeviceState, TwoSidedStencilSelectsEachFace) {
    HeadlessDevice h("GL_ARB_multitexture GL_EXT_stencil_two_side");
    h.device.setStencilConstant(3);
    EXPECT_EQ(h.recorder->names(), (std::vector<std::string>{"glActiveStencilFaceEXT", "glStencilFunc",
                                                             "glActiveStencilFaceEXT", "glStencilFunc"}))
        << h.recorder->text();
    // glStencilFunc acts on the face selected last, so each face is selected just before its own
    // call; the back comes first and the front stays selected.
    EXPECT_EQ(h.recorder->calls()[0].args, std::vector<double>{GL_BACK});
    EXPECT_EQ(h.recorder->calls()[2].args, std::vector<double>{GL_FRONT});
    EXPECT_EQ(h.recorder->count("glStencilFunc", {GL_ALWAYS, 3}), 2);
}

TEST(RenderDeviceState, ViewportCountsFromTheBottomWithHalvesToEven) {
    HeadlessDevice h;  // 640 x 480
    // OpenGL measures y from the bottom edge, so the lower edge 30.5 becomes 480 - 30.5 = 449.5.
    // The edges are rounded first and the width is taken from them: 102 - 2 = 100.
    h.device.setViewport(V3D::Rect2D(1.5f, 10, 101.5f, 30.5f));
    // X = 2 (1.5), X2 = 102 (101.5); Y = 450 (449.5), Y2 = 470 (469.5).
    EXPECT_EQ(h.recorder->count("glViewport", {2, 450, 100, 20}), 1) << h.recorder->text();
    h.recorder->clear();
    h.device.setViewport(V3D::Rect2D(1.5f, 10, 101.5f, 30.5f));
    EXPECT_TRUE(h.recorder->calls().empty());
}

TEST(RenderDeviceState, Push2DPutsPixelZeroAtTheTopLeft) {
    HeadlessDevice h;  // 640 x 480
    h.device.push2D();
    const V3D::Matrix4 p = h.device.getProjectionMatrix();
    // Multiplies the first two rows by (x, y, 0, 1). There is no division by w, which holds for
    // the parallel projection used in 2D.
    const auto clip = [&p](float x, float y) {
        return V3D::Vector2(p[0][0] * x + p[0][1] * y + p[0][3], p[1][0] * x + p[1][1] * y + p[1][3]);
    };
    // Clip space has y upwards, so the top left pixel is (-1, 1) and the far corner (1, -1).
    EXPECT_EQ(clip(0, 0), V3D::Vector2(-1, 1));
    EXPECT_EQ(clip(640, 480), V3D::Vector2(1, -1));
    EXPECT_EQ(h.device.state().depthTest, RenderDevice::DEPTH_ALWAYS_PASS);
    EXPECT_FALSE(h.device.depthWrite());
    EXPECT_EQ(h.device.state().cullFace, RenderDevice::CULL_NONE);
    // push2D saves the whole state, so a plain popState brings back the depth test, depth writing
    // and projection together.
    h.device.popState();
    EXPECT_EQ(h.device.state().depthTest, RenderDevice::DEPTH_LEQUAL);
    EXPECT_TRUE(h.device.depthWrite());
    EXPECT_NE(h.device.getProjectionMatrix(), p);
}

TEST(RenderDeviceState, CameraChangesSendEveryLightAgainAndKeepWhichAreOn) {
    HeadlessDevice h;
    const V3D::GLight light = V3D::GLight::directional(V3D::Vector3(0, 1, 0), V3D::Color3(1, 1, 1), true, true);
    h.device.setLight(0, &light);
    // Lights 0 and 2 leave a gap, so mixing up a light's number with its place among the enabled
    // ones would be noticed.
    h.device.setLight(2, &light);
    h.recorder->clear();
    // OpenGL transforms a light's position by the modelview matrix current when the position is
    // sent, so after a camera change the old positions are stale and must be sent again.
    h.device.setCameraToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(1, 2, 3)));
    EXPECT_EQ(h.recorder->count("glLightfv", {GL_LIGHT0, GL_POSITION}), 1) << h.recorder->text();
    int positions = 0;
    for (int i = 0; i < RenderDevice::MAX_LIGHTS; ++i)
        positions += h.recorder->count("glLightfv", {double(GL_LIGHT0 + i), GL_POSITION});
    // All 8 lights are sent, not just the two that are on.
    EXPECT_EQ(positions, 8);
    for (int i = 0; i < RenderDevice::MAX_LIGHTS; ++i)
        EXPECT_EQ(h.device.state().lightEnabled[i], i == 0 || i == 2) << i;
    // A light that is off is sent and then disabled again, so the last call switches off light 7.
    EXPECT_EQ(h.recorder->calls().back().name, "glDisable");
    EXPECT_EQ(h.recorder->calls().back().args, std::vector<double>{GL_LIGHT7});
}

TEST(RenderDeviceState, LightColoursAreDividedByTheBrightness) {
    HeadlessDevice h;
    h.window.settings.brightness = 2;
    // The device takes up the changed brightness here; the recorder is cleared afterwards to leave
    // out the calls this makes.
    h.device.setVideoMode();
    h.recorder->clear();
    const V3D::GLight light = V3D::GLight::directional(V3D::Vector3(0, 1, 0), V3D::Color3(1, 0.5f, 0), false, true);
    h.device.setLight(1, &light);
    h.device.setAmbientLightColor(V3D::Color3(0.5f, 0.5f, 0.5f));
    // Each colour channel is halved, (1, 0.5, 0) to (0.5, 0.25, 0), while alpha stays 1.
    EXPECT_EQ(h.recorder->count("glLightfv", {GL_LIGHT1, GL_DIFFUSE, 0.5, 0.25, 0, 1}), 1) << h.recorder->text();
    // The light was made without specular colour, which gives black with alpha 1.
    EXPECT_EQ(h.recorder->count("glLightfv", {GL_LIGHT1, GL_SPECULAR, 0, 0, 0, 1}), 1);
    EXPECT_EQ(h.recorder->count("glLightModelfv", {GL_LIGHT_MODEL_AMBIENT, 0.25, 0.25, 0.25, 1}), 1);
}

TEST(RenderDeviceState, DrawBuffersOutsideTheTargetsRangeAreReported) {
    const struct {
        int buffer;
        bool reported;
        bool sent;
    } cases[] = {
        {RenderDevice::BUFFER_FRONT, false, true},
        {RenderDevice::BUFFER_CURRENT, false, false},
        {RenderDevice::BUFFER_COLOR0, true, true},  // reported, then sent as asked
        {27, true, false},                          // no table entry: never sent
        {-1, false, false},
    };
    for (const auto& c : cases) {
        HeadlessDevice h;
        testing_gl::AssertionRecorder reports;
        h.device.setDrawBuffer(c.buffer);
        SCOPED_TRACE(c.buffer);
        // For a negative number a report is expected whatever the reported column says.
        EXPECT_EQ(!reports.messages().empty(), c.reported || c.buffer < 0);
        EXPECT_EQ(h.recorder->count("glDrawBuffer"), c.sent ? 1 : 0);
    }
}

TEST(RenderDeviceState, ReapplyingAUnitSendsItsSettingsAgainAndKeepsTheState) {
    HeadlessDevice h;
    const V3D::TextureRef texture = wrapped(9);
    h.device.setTexture(1, texture);
    h.device.setTextureCombineMode(1, RenderDevice::TEX_REPLACE);
    // A copy, not a reference, so the comparison at the end can show a change made by reapplying.
    const auto before = h.device.state().textureUnit[1];
    h.recorder->clear();
    // Nothing has changed since the setup, so an ordinary set call could leave these settings out;
    // this one sends them regardless, except for the bind.
    h.device.reapplyTextureUnit(1);
    EXPECT_EQ(h.recorder->count("glTexEnvi", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE}), 1)
        << h.recorder->text();
    EXPECT_EQ(h.recorder->count("glEnable", {GL_TEXTURE_2D}), 1);
    EXPECT_EQ(h.recorder->count("glBindTexture"), 0) << "the name is still bound";
    // The unit's texture coordinate goes out as well, with its starting value (0, 0, 0, 1).
    EXPECT_EQ(h.recorder->count("glMultiTexCoord4fvARB", {GL_TEXTURE1_ARB, 0, 0, 0, 1}), 1);
    EXPECT_TRUE(h.device.state().textureUnit[1] == before);
}

TEST(RenderDeviceState, PopWithoutPushIsReportedAndChangesNothing) {
    HeadlessDevice h;
    testing_gl::AssertionRecorder reports;
    // The stack is empty, so there is no saved state to restore: one report, and not even the
    // colour and normal of an ordinary pop.
    h.device.popState();
    EXPECT_EQ(reports.messages().size(), 1u);
    EXPECT_TRUE(h.recorder->calls().empty());
}

}  // namespace
