/*
 * Draws a box and a quad on a headless device and compares the recorded GL calls, as text, with a
 * list written out by hand. primitive cuts one glBegin block out of the recording, while vertex
 * and normal make the expected entries through the same text conversion. Colours are not in the
 * lists, so each test reads the colour from the device's state instead.
 */
#include "Rendering/adorn/AdornV3D.h"

#include "glv3dcpp/HeadlessDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V3D::Vector3;

// The calls from the first glBegin to its glEnd, as text.
std::vector<std::string> primitive(const V3D::GLRecorder& recorder) {
    std::vector<std::string> out;
    bool inside = false;
    for (const auto& call : recorder.calls()) {
        // Set before the push below, so glBegin itself is part of the result; glEnd is pushed
        // before the loop breaks.
        if (call.name == "glBegin")
            inside = true;
        if (inside && call.name != "glColor4fv")
            out.push_back(call.text());
        if (call.name == "glEnd")
            break;
    }
    return out;
}

// Goes through Call::text like the recorded calls, so the way numbers are written cannot cause a
// mismatch.
std::string vertex(float x, float y, float z) { return V3D::GLRecorder::Call{"glVertex3fv", {x, y, z}}.text(); }

std::string normal(float x, float y, float z) { return V3D::GLRecorder::Call{"glNormal3fv", {x, y, z}}.text(); }

TEST(AdornV3D, BoxIsOneQuadPrimitiveOfSixFacesWithTheirNormalsAndCorners) {
    testing_gl::HeadlessDevice headless;
    VNT::AdornV3D adorn(&headless.device);
    // Six values of different size, so a swapped axis or corner changes the text of a vertex.
    const Vector3 l(-1, -2, -3), h(4, 5, 6);
    adorn.box(V3D::AABox(l, h), V3D::Color4(1, 0, 0, 1), V3D::Color4::clear());
    // Face by face in the order of the normal ids, each counter-clockwise
    // seen from outside.
    const std::vector<std::string> want = {
        V3D::GLRecorder::Call{"glBegin", {GL_QUADS}}.text(),
        normal(1, 0, 0),
        vertex(h.x, h.y, l.z),
        vertex(h.x, h.y, h.z),
        vertex(h.x, l.y, h.z),
        vertex(h.x, l.y, l.z),
        normal(0, 1, 0),
        vertex(h.x, h.y, h.z),
        vertex(h.x, h.y, l.z),
        vertex(l.x, h.y, l.z),
        vertex(l.x, h.y, h.z),
        normal(0, 0, 1),
        vertex(h.x, h.y, h.z),
        vertex(l.x, h.y, h.z),
        vertex(l.x, l.y, h.z),
        vertex(h.x, l.y, h.z),
        normal(-1, 0, 0),
        vertex(l.x, h.y, h.z),
        vertex(l.x, h.y, l.z),
        vertex(l.x, l.y, l.z),
        vertex(l.x, l.y, h.z),
        normal(0, -1, 0),
        vertex(h.x, l.y, h.z),
        vertex(l.x, l.y, h.z),
        vertex(l.x, l.y, l.z),
        vertex(h.x, l.y, l.z),
        normal(0, 0, -1),
        vertex(h.x, h.y, l.z),
        vertex(h.x, l.y, l.z),
        vertex(l.x, l.y, l.z),
        vertex(l.x, h.y, l.z),
        V3D::GLRecorder::Call{"glEnd", {}}.text(),
    };
    // The list has 1 + 6 x 5 + 1 = 32 entries. A separate glBegin for each face would end the
    // result after the first face and fail here.
    EXPECT_EQ(primitive(*headless.recorder), want);
    EXPECT_EQ(headless.device.state().color, V3D::Color4(1, 0, 0, 1));
    // Six quads: twelve triangles in the device's count.
    EXPECT_EQ(headless.device.getTriangleCount(), 12);
}

TEST(AdornV3D, QuadIsItsFourCornersInOrderWithoutANormal) {
    testing_gl::HeadlessDevice headless;
    VNT::AdornV3D adorn(&headless.device);
    // The corners lie in the plane x = 0. A normal sent inside the block would fail the
    // comparison, since primitive drops colours only.
    adorn.quad(Vector3(0, 1, 1), Vector3(0, -1, 1), Vector3(0, -1, -1), Vector3(0, 1, -1),
               V3D::Color4(0.5f, 0.5f, 0.5f, 1));
    const std::vector<std::string> want = {
        V3D::GLRecorder::Call{"glBegin", {GL_QUADS}}.text(),
        vertex(0, 1, 1),
        vertex(0, -1, 1),
        vertex(0, -1, -1),
        vertex(0, 1, -1),
        V3D::GLRecorder::Call{"glEnd", {}}.text(),
    };
    EXPECT_EQ(primitive(*headless.recorder), want);
    EXPECT_EQ(headless.device.state().color, V3D::Color4(0.5f, 0.5f, 0.5f, 1));
}

}  // namespace
