/*
 * Drives a RenderDevice on a real OpenGL context and checks the outcome through OpenGL itself:
 * error flags, enable bits, the depth function and pixels read back. One test changes many pieces
 * of state between beginFrame and endFrame, then asks the driver what is left of them. The other
 * draws in 2D inside a pushed state, first from vertex memory with indices and then vertex by
 * vertex, and counts the triangles. The recorder's text goes with some of the error checks, so a
 * failure there shows the calls that led to it.
 */
#include "glv3dcpp/x11/DeviceOnDisplay.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/GLRecorder.h"
#include "GLV3D/RenderDevice.h"
#include "GLV3D/VAR.h"
#include "GLV3D/VARArea.h"
#include "platform/gl/GLIsland.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using V3D::RenderDevice;

// The device on a real context, with the calls recorded on their way to
// the driver.
class DeviceOnDisplay : public testing_gl::DeviceOnDisplay {
protected:
    DeviceOnDisplay() : testing_gl::DeviceOnDisplay(true) {}
};

TEST_F(DeviceOnDisplay, EverySetterLeavesNoGLError) {
    // glGetError hands back a stored flag and resets it. Reading it before the first setter keeps
    // an error left by the set-up from being blamed on the calls below.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const V3D::GLight light = V3D::GLight::directional(V3D::Vector3(1, 1, 0), V3D::Color3(1, 1, 1), true, true);
    device.beginFrame();
    device.setDepthTest(RenderDevice::DEPTH_GREATER);
    device.setAlphaTest(RenderDevice::ALPHA_GEQUAL, 0.5);
    device.setStencilTest(RenderDevice::STENCIL_EQUAL);
    device.setStencilOp(RenderDevice::STENCIL_INCR_WRAP, RenderDevice::STENCIL_DECR_WRAP, RenderDevice::STENCIL_INVERT);
    device.setStencilConstant(2);
    device.setBlendFunc(RenderDevice::BLEND_SRC_ALPHA, RenderDevice::BLEND_ONE, RenderDevice::BLENDEQ_REVERSE_SUBTRACT);
    device.setRenderMode(RenderDevice::RENDER_WIREFRAME);
    device.setCullFace(RenderDevice::CULL_FRONT);
    device.setPolygonOffset(-2);
    device.setLineWidth(2);
    device.setPointSize(3);
    device.setSpecularCoefficient(0.5f);
    device.setShininess(40);
    device.enableLighting();
    device.setLight(3, &light);
    device.setAmbientLightColor(V3D::Color3(0.1f, 0.2f, 0.3f));
    device.setShadeMode(RenderDevice::SHADE_SMOOTH);
    device.setClip2D(V3D::Rect2D(1, 2, 30, 40));
    device.setDrawBuffer(RenderDevice::BUFFER_BACK_LEFT);
    // Walks the enumerators by value from TEX_REPLACE up to, but not including, TEX_CURRENT. The
    // error is read after each mode because the flag alone doesn't tell which call raised it.
    for (int mode = RenderDevice::TEX_REPLACE; mode < RenderDevice::TEX_CURRENT; ++mode) {
        device.setTextureCombineMode(1, static_cast<RenderDevice::CombineMode>(mode));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "combine mode " << mode;
    }
    device.setTextureLODBias(1, 0.5f);
    device.setTexCoord(2, V3D::Vector2(0.5f, 0.25f));
    device.setCameraToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(0, 0, 5)));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << recorder->text();
    device.endFrame();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // What the cache says is what OpenGL holds after the pop.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // The frame set DEPTH_GREATER, so reading GL_LEQUAL here shows that endFrame restored the
    // function and didn't merely leave the test enabled.
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
}

TEST_F(DeviceOnDisplay, Push2DAndIndexedArraysDrawWherePixelsSay) {
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    device.beginFrame();
    device.setColorClearValue(V3D::Color4(0, 0, 1, 1));
    device.clear(true, true, true);
    device.push2D();
    // A quad over the right half, from vertex memory.
    const std::vector<V3D::Vector2> corners = {V3D::Vector2(32, 0), V3D::Vector2(64, 0), V3D::Vector2(64, 48),
                                               V3D::Vector2(32, 48)};
    const auto area = V3D::VARArea::create(256);
    const V3D::VAR vertices(corners, area);
    ASSERT_TRUE(vertices.valid());
    // Two triangles share the diagonal from corner 0 to corner 2: (32,0) (64,0) (64,48) and (32,0)
    // (64,48) (32,48).
    const std::uint8_t indices[6] = {0, 1, 2, 0, 2, 3};
    device.setColor(V3D::Color3(0, 1, 0));
    device.beginIndexedPrimitives();
    device.setVertexArray(vertices);
    device.sendIndices(RenderDevice::TRIANGLES, 6, indices);
    device.endIndexedPrimitives();
    // A red pixel-sized square at the top left, immediately.
    device.setColor(V3D::Color3(1, 0, 0));
    device.beginPrimitive(RenderDevice::QUADS);
    device.sendVertex(V3D::Vector2(0, 0));
    device.sendVertex(V3D::Vector2(4, 0));
    device.sendVertex(V3D::Vector2(4, 4));
    device.sendVertex(V3D::Vector2(0, 4));
    device.endPrimitive();
    device.popState();
    // Six indices make 6 / 3 = 2 triangles and the single quad counts as two more.
    EXPECT_EQ(device.getTriangleCount(), 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << recorder->text();
    // Row 1 lies in the red square only if y runs downwards. Column 10 is left of the quad and
    // keeps the blue clear colour, while rows 10 and 46 at column 50 show that the quad spans the
    // height.
    EXPECT_EQ(pixel(1, 1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(10, 40), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(pixel(50, 10), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(pixel(50, 46), (std::array<int, 3>{0, 255, 0}));
    device.endFrame();
    // Depth writes are back on after the 2D drawing, so a clear reaches 1.
    device.beginFrame();
    // glClear obeys the depth mask, so with the mask left off this call would change nothing.
    device.clear(false, true, false);
    EXPECT_FLOAT_EQ(device.getDepthBufferValue(5, 5), 1.0f);
    device.endFrame();
}

}  // namespace
