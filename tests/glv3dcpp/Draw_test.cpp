/*
 * Checks V3D::Draw in two ways: the helpers for line width, cone axes and axis labels are called
 * directly with numbers, while the drawing functions run on a HeadlessDevice whose recorder keeps
 * the GL calls for counting by name and arguments. The drawing tests also require the state stack
 * to be back at depth 0, and attach the recorded calls to a failure through SCOPED_TRACE.
 */
#include "glv3dcpp/HeadlessDevice.h"

#include "GLV3D/Draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V3D::Color4;
using V3D::Draw;
using V3D::RenderDevice;
using V3D::Vector2;
using V3D::Vector3;
using V3D::Vector4;
using testing_gl::HeadlessDevice;

// The texture coordinates sent inside the first primitive, by unit.
std::vector<int> coordinatesPerUnit(const V3D::GLRecorder& recorder) {
    // Eight slots match the largest unit count tested; a call for a higher unit would index past
    // the end. Reading stops at the first glEnd, so later primitives do not add to the counts.
    std::vector<int> perUnit(8, 0);
    bool inside = false;
    for (const V3D::GLRecorder::Call& call : recorder.calls()) {
        if (call.name == "glBegin")
            inside = true;
        else if (call.name == "glEnd")
            break;
        else if (inside && call.name == "glMultiTexCoord4fvARB")
            ++perUnit[std::size_t(call.args[0] - GL_TEXTURE0)];
    }
    return perUnit;
}

TEST(Draw, SegmentWidthFollowsTheDistanceOfItsEnds) {
    struct Case {
        const char* name;
        float w0, w1, scale, width;
    };
    // With both ends visible the widths are 15 times the mean w: 0.8 gives 12 and 0.1 gives 1.5.
    // With one visible end, 2.0 gives 30 but 0.5 gives 10 rather than 7.5. With neither, the width
    // is twice the scale, 3 giving 6.
    const Case cases[] = {
        {"both near", 1.0f, 0.6f, 1, 12.0f},          {"both far", 0.1f, 0.1f, 1, 1.5f},
        {"one visible end", 0.5f, -0.2f, 1, 10.0f},   {"one close visible end", -0.1f, 2.0f, 1, 30.0f},
        {"behind the camera", -0.5f, -0.2f, 3, 6.0f}, {"at the camera plane", 0.0f, 0.0f, 0.5f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.width, Draw::lineWidth(c.w0, c.w1, c.scale)) << c.name;
}

TEST(Draw, TheConeIsBuiltAcrossTheRay) {
    struct Case {
        Vector3 d, U;
    };
    const float s = 0.6f, t = 0.8f;
    // U is the y axis where d has an x component and the x axis where it has none, so it is not
    // parallel to d. The slanted rays use 0.6 and 0.8 to keep unit length, as 0.36 + 0.64 = 1.
    const Case cases[] = {{Vector3(1, 0, 0), Vector3(0, 1, 0)}, {Vector3(-1, 0, 0), Vector3(0, 1, 0)},
                          {Vector3(0, 1, 0), Vector3(1, 0, 0)}, {Vector3(0, 0, -1), Vector3(1, 0, 0)},
                          {Vector3(0, s, t), Vector3(1, 0, 0)}, {Vector3(s, 0, t), Vector3(0, 1, 0)}};
    for (const Case& c : cases) {
        Vector3 U, X, Y;
        Draw::coneAxes(c.d, U, X, Y);
        const std::string at = std::to_string(c.d.x) + "," + std::to_string(c.d.y) + "," + std::to_string(c.d.z);
        EXPECT_EQ(c.U.x, U.x) << at;
        EXPECT_EQ(c.U.y, U.y) << at;
        EXPECT_NEAR(0, X.dot(c.d), 1e-6f) << at;
        EXPECT_NEAR(0, Y.dot(c.d), 1e-6f) << at;
        EXPECT_NEAR(0, X.dot(Y), 1e-6f) << at;
        EXPECT_NEAR(1, X.length(), 1e-6f) << at;
        EXPECT_NEAR(1, Y.length(), 1e-6f) << at;
    }
}

TEST(Draw, AxisLabelsBehindTheCameraGoOffScreen) {
    struct Case {
        Vector4 projected;
        float scale;
        Vector2 centre;
        float size;
    };
    // In front of the camera the size is ten times w, held between 0.1 and 5: 0.2 gives 2, 0.001
    // would give 0.01 and is raised, 2.0 would give 20 and is cut. A w of zero or less gives size
    // 0 whatever the scale.
    const Case cases[] = {
        {Vector4(100, 50, 0.5f, 0.2f), 1, Vector2(100, 50), 2.0f},
        {Vector4(100, 50, 0.5f, 0.001f), 1, Vector2(100, 50), 0.1f},
        {Vector4(100, 50, 0.5f, 2.0f), 1, Vector2(100, 50), 5.0f},
        {Vector4(100, 50, 0.5f, 0.0f), 1, Vector2(-2000, -2000), 0.0f},
        {Vector4(100, 50, 0.5f, -0.3f), 4, Vector2(-2000, -2000), 0.0f},
    };
    for (const Case& c : cases) {
        Vector2 centre;
        // Starts at a value no case expects, so a call that left size unset would fail.
        float size = -1;
        Draw::axisLabel(c.projected, c.scale, centre, size);
        EXPECT_EQ(c.centre.x, centre.x) << c.projected.w;
        EXPECT_EQ(c.centre.y, centre.y) << c.projected.w;
        EXPECT_FLOAT_EQ(c.size, size) << c.projected.w;
    }
}

TEST(Draw, Rect2DSetsCoordinatesOnlyForTheUnitsTheDriverHas) {
    for (int units : {1, 2, 4, 8}) {
        HeadlessDevice h(testing_gl::usualExtensions(), 640, 480, units);
        Draw::rect2D(V3D::Rect2D(0, 0, 10, 10), &h.device, Color4(1, 0, 0, 1), Vector2(64, 32));
        SCOPED_TRACE(std::to_string(units) + " units\n" + h.recorder->text());
        // At most four units are used even when the driver has eight; each gets one coordinate per
        // corner, hence 4, and the rest must get none.
        const int used = std::min(units, 4);
        const std::vector<int> perUnit = coordinatesPerUnit(*h.recorder);
        for (int unit = 0; unit < 8; ++unit)
            EXPECT_EQ(unit < used ? 4 : 0, perUnit[std::size_t(unit)]) << unit;
        EXPECT_EQ(4, h.recorder->count("glVertex2fv"));
        // Unit 0's rectangle is (0, 0) to the texture size: corner 2.
        EXPECT_EQ(1, h.recorder->count("glMultiTexCoord4fvARB", {double(GL_TEXTURE0), 64, 32, 0, 1}));
        EXPECT_EQ(0, h.device.stateStackDepth());
    }
}

TEST(Draw, AnArrowIsAConeOfFortySidesOnAShaftAndRestoresTheState) {
    HeadlessDevice h;
    h.device.setColor(Color4(0.5f, 0.5f, 0.5f, 1));
    h.device.setShadeMode(RenderDevice::SHADE_FLAT);
    // Drops the calls made by the device's setup and the two state changes, so the counts below
    // belong to the arrow alone.
    h.recorder->clear();
    Draw::arrow(Vector3(0, 0, 0), Vector3(0, 2, 0), &h.device, Color4(0, 1, 0, 1), 1);
    SCOPED_TRACE(h.recorder->text());
    EXPECT_EQ(1, h.recorder->count("glBegin", {GL_TRIANGLES}));
    EXPECT_EQ(1, h.recorder->count("glBegin", {GL_TRIANGLE_FAN}));
    EXPECT_EQ(1, h.recorder->count("glBegin", {GL_LINES}));
    // 40 triangles, 41 fan vertices, 2 line ends; the tip is (0, 2, 0) and
    // the shaft ends at the cone's base, 0.3 below it.
    EXPECT_EQ(40 * 3 + 41 + 2, h.recorder->count("glVertex3fv"));
    EXPECT_EQ(40, h.recorder->count("glVertex3fv", {0, 2, 0}));
    // A count of one means that only the shaft's end lies here: the fan closing the cone has no
    // vertex at the centre of the base.
    EXPECT_EQ(1, h.recorder->count("glVertex3fv", {0, 1.7f, 0}));
    EXPECT_EQ(RenderDevice::SHADE_FLAT, h.device.state().shadeMode);
    EXPECT_EQ(0.5f, h.device.state().color.r);
    EXPECT_EQ(0, h.device.stateStackDepth());
}

TEST(Draw, AxesLetterTheirArrowsInTwoDimensions) {
    HeadlessDevice h;
    Draw::axes(&h.device, Color4(1, 0, 0, 1), Color4(0, 1, 0, 1), Color4(0, 0, 1, 1), 1);
    SCOPED_TRACE(h.recorder->text());
    // Three arrows, then the X and Y letters as lines and the Z as a strip.
    EXPECT_EQ(3, h.recorder->count("glBegin", {GL_TRIANGLES}));
    // One batch for each of the three shafts and one that holds both the X and the Y.
    EXPECT_EQ(4, h.recorder->count("glBegin", {GL_LINES}));
    EXPECT_EQ(1, h.recorder->count("glBegin", {GL_LINE_STRIP}));
    // Ten vertices are the five separate segments of X and Y; four make the three joined segments
    // of Z.
    EXPECT_EQ(10 + 4, h.recorder->count("glVertex2fv"));
    EXPECT_EQ(1, h.recorder->count("glLineWidth", {2}));
    // The letters' colours are the axes' times 0.8.
    EXPECT_EQ(1, h.recorder->count("glColor4fv", {0.8f, 0, 0, 0.8f}));
    // Alpha is scaled with the colour, so an opaque axis has a letter of alpha 0.8.
    EXPECT_EQ(1, h.recorder->count("glColor4fv", {0, 0, 0.8f, 0.8f}));
    EXPECT_EQ(0, h.device.stateStackDepth());
}

}  // namespace
