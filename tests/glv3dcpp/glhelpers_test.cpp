#include "GLV3D/glenumtostring.h"
#include "GLV3D/glhelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GLHelpers, EnumNames) {
    EXPECT_EQ(V3D::GLenumNameCount(), 327);
    EXPECT_STREQ(V3D::GLenumToString(0x0B71), "GL_DEPTH_TEST");
    EXPECT_STREQ(V3D::GLenumToString(0), "GL_ZERO");
    EXPECT_STREQ(V3D::GLenumToString(2), "GL_POINT_BIT");
    EXPECT_STREQ(V3D::GLenumToString(0x10000), "GL_EVAL_BIT");
    EXPECT_STREQ(V3D::GLenumToString(0x84F5), "GL_TEXTURE_RECTANGLE_EXT");
    EXPECT_EQ(std::string(V3D::GLenumToString(0x1234)), "?0x1234?");
}

TEST(GLHelpers, SizeOfTypes) {
    EXPECT_EQ(V3D::glSizeOf(0x8B5B), 36);  // GL_FLOAT_MAT3_ARB
    EXPECT_EQ(V3D::glSizeOf(0x8B5C), 64);  // GL_FLOAT_MAT4_ARB
    EXPECT_EQ(V3D::glSizeOf(0x140A), 8);   // GL_DOUBLE
    EXPECT_EQ(V3D::glSizeOf(0x1408), 3);   // GL_3_BYTES
    EXPECT_EQ(V3D::glSizeOf(0x1234), 0);
}

TEST(GLHelpers, ViewCentreProjectsToTheViewportCentre) {
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double viewport[4] = {0, 0, 640, 480};
    const double depthRange[2] = {0, 1};
    const V3D::Vector4 s = V3D::glToScreen(V3D::Vector4(0, 0, 0, 1), identity, identity, viewport, depthRange);
    EXPECT_EQ(s.x, 320.0f);
    EXPECT_EQ(s.y, 240.0f);
    EXPECT_EQ(s.z, 0.0f);
    EXPECT_EQ(s.w, 1.0f);
    // y grows downward: a point above the centre lands nearer the top.
    const V3D::Vector4 up = V3D::glToScreen(V3D::Vector4(0, 0.5f, 0, 1), identity, identity, viewport, depthRange);
    EXPECT_EQ(up.y, 120.0f);
}

}  // namespace
