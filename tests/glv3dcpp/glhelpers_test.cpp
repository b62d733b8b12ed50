#include "GLV3D/glenumtostring.h"
#include "GLV3D/glhelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Names for the values a GL report shows: errors, capabilities, texture
// targets and formats, shader variable types, bits of an attribute mask.
TEST(GLHelpers, NamesTheValuesAReportShows) {
    const struct {
        unsigned int value;
        const char* name;
    } rows[] = {
        {0x0500, "GL_INVALID_ENUM"},   {0x0502, "GL_INVALID_OPERATION"},
        {0x0505, "GL_OUT_OF_MEMORY"},  {0x0B71, "GL_DEPTH_TEST"},
        {0x0DE1, "GL_TEXTURE_2D"},     {0x84F5, "GL_TEXTURE_RECTANGLE_EXT"},
        {0x8B5C, "GL_FLOAT_MAT4_ARB"}, {0, "GL_ZERO"},
        {2, "GL_POINT_BIT"},           {0x10000, "GL_EVAL_BIT"},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(row.name, V3D::GLenumToString(row.value)) << std::hex << row.value;
}

TEST(GLHelpers, AnUnknownValueIsShownInHex) {
    EXPECT_EQ("?0x1234?", std::string(V3D::GLenumToString(0x1234)));
    EXPECT_EQ("?0xffffffff?", std::string(V3D::GLenumToString(0xFFFFFFFFu)));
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
