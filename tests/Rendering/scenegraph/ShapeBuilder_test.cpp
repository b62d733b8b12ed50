/*
 * Runs the shape builder against a recording sink instead of a renderer and checks the calls it
 * makes. Each begin opens a section, the vertices, normals and indices that follow are filed under
 * it, and end closes it. The tests then compare section order, vertex counts, positions and
 * normals with values worked out by hand for cylinders, disks and spheres, in filled, line and
 * point modes.
 */
#include "Rendering/scenegraph/ShapeBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Ogre::ShapeBuilder;
using Ogre::ShapeSink;
using Ogre::Vector3;

// Records a builder's calls section by section.
class Recorder : public ShapeSink {
public:
    struct Vertex {
        Vector3 p;
        int normals = 0;
        Vector3 n;
        // Stays -1 when the builder gives the vertex no index, which tells that apart from index
        // 0.
        int index = -1;
    };
    struct Section {
        Operation op;
        std::vector<Vertex> vertices;
        int colours = 0;
        // Normals sent before any vertex of the section, which therefore hold for the whole of it.
        int normalsBeforeFirst = 0;
        bool ended = false;
    };
    std::vector<Section> sections;

    void begin(Operation op) override { sections.push_back(Section{op, {}, 0, 0, false}); }
    void position(float x, float y, float z) override {
        Vertex v;
        v.p = Vector3(x, y, z);
        cur().vertices.push_back(v);
    }
    // Applies to the vertex added last, so the builder must send the position before its index.
    void index(unsigned int ordinal) override { cur().vertices.back().index = int(ordinal); }
    void normal(float x, float y, float z) override {
        // A normal follows its vertex in this sink; with no vertex yet there is nothing to attach
        // it to, so it is only counted.
        if (cur().vertices.empty()) {
            ++cur().normalsBeforeFirst;
            return;
        }
        cur().vertices.back().normals++;
        cur().vertices.back().n = Vector3(x, y, z);
    }
    void textureCoord(float, float) override {}
    void colour(float, float, float, float) override {
        // Colour is set once for a section, ahead of its vertices; a later call fails the test
        // that is running.
        EXPECT_TRUE(cur().vertices.empty()) << "colour after a position";
        ++cur().colours;
    }
    void end() override { cur().ended = true; }

    size_t vertexCount() const {
        size_t n = 0;
        for (const Section& s : sections)
            n += s.vertices.size();
        return n;
    }

private:
    // Valid only after begin, since back() on an empty vector is undefined.
    Section& cur() { return sections.back(); }
};

TEST(ShapeBuilder, CylinderSegmentsAreClampedTo239) {
    ShapeBuilder b;
    Recorder r;
    ASSERT_TRUE(b.buildCylinder(r, 1, 1, 1, 300, 1));
    ASSERT_EQ(r.sections.size(), 1u);
    EXPECT_EQ(r.sections[0].op, ShapeSink::TriangleList);
    // 239 segments of two triangles make 239 x 6 = 1434 vertices; without the clamp, 300 would
    // give 1800.
    EXPECT_EQ(r.sections[0].vertices.size(), 1434u);
    EXPECT_TRUE(r.sections[0].ended);
    // Ordinals count the section's vertices; the surface closes exactly.
    EXPECT_EQ(r.sections[0].vertices.back().index, 1433);
    const Vector3 closing = r.sections[0].vertices[1434 - 1].p;  // P(239 = 0, 1)
    // Compared exactly, not with a tolerance: the last column has to reuse column 0, because a
    // sine taken at the full turn would leave a tiny gap.
    EXPECT_EQ(closing, Vector3(0, 1, 1));
}

TEST(ShapeBuilder, StacksAndConeNormals) {
    ShapeBuilder b;
    Recorder r;
    // The radius runs from 1 at the bottom to 0 at the top, over a height of 1.
    ASSERT_TRUE(b.buildCylinder(r, 1, 0, 1, 4, 2));
    ASSERT_EQ(r.sections.size(), 2u);  // one per stack, bottom first
    EXPECT_EQ(r.sections[0].vertices[0].p.z, 0.0f);
    EXPECT_EQ(r.sections[1].vertices[1].p.z, 1.0f);
    // The apex vertices coincide but keep their columns' normals.
    const Recorder::Vertex& apex0 = r.sections[1].vertices[1];  // P(0, 2)
    const Recorder::Vertex& apex1 = r.sections[1].vertices[5];  // P(1, 2)
    EXPECT_EQ(apex0.p, apex1.p);
    EXPECT_NE(apex0.n, apex1.n);
    // The side falls in by 1 over a height of 1, a slope of 45 degrees, so the normal has equal
    // outward and upward parts of 1 / sqrt(2), about 0.707.
    const float s = 1 / std::sqrt(2.0f);
    EXPECT_NEAR(apex0.n.y, s, 1e-6f);
    EXPECT_NEAR(apex0.n.z, s, 1e-6f);
    for (const Recorder::Vertex& v : r.sections[0].vertices)
        ASSERT_EQ(v.normals, 1);
}

TEST(ShapeBuilder, FlipReversesWindingAndNormals) {
    ShapeBuilder b;
    Recorder plain, flipped;
    b.buildCylinder(plain, 1, 1, 1, 3, 1);
    b.flip = true;
    b.buildCylinder(flipped, 1, 1, 1, 3, 1);
    const auto& p = plain.sections[0].vertices;
    const auto& f = flipped.sections[0].vertices;
    // Exchanging the first two corners of a triangle turns its winding round, so plain vertex 1
    // comes first when flipped. Its normal is negated as well, so that winding and lighting agree.
    EXPECT_EQ(f[0].p, p[1].p);
    EXPECT_EQ(f[1].p, p[0].p);
    EXPECT_EQ(f[0].n, -p[1].n);
}

TEST(ShapeBuilder, DiskFanAndRings) {
    ShapeBuilder b;
    Recorder one;
    ASSERT_TRUE(b.buildDiskSector(one, 0, 1, 12, 1, 0, 360));
    ASSERT_EQ(one.sections.size(), 1u);
    EXPECT_EQ(one.sections[0].op, ShapeSink::TriangleFan);
    // The centre, 12 rim points and the first rim point again to close the circle: 14.
    ASSERT_EQ(one.sections[0].vertices.size(), 14u);  // S + 2
    EXPECT_EQ(one.sections[0].vertices[0].p, Vector3(0, 0, 0));
    EXPECT_EQ(one.sections[0].vertices[1].p, one.sections[0].vertices[13].p);
    // One normal for the section, right after the centre.
    EXPECT_EQ(one.sections[0].vertices[0].normals, 1);
    EXPECT_EQ(one.sections[0].vertices[1].normals, 0);

    Recorder three;
    ASSERT_TRUE(b.buildDiskSector(three, 0, 3, 12, 3, 0, 360));
    ASSERT_EQ(three.sections.size(), 3u);
    EXPECT_EQ(three.sections[0].op, ShapeSink::TriangleFan);
    // Three rings over a radius of 3 are each 1 wide. The fan fills 0 to 1, then the lists work
    // inwards, first 3 to 2 and then 2 to 1.
    EXPECT_NEAR(three.sections[0].vertices[1].p.length(), 1.0f, 1e-5f);
    EXPECT_EQ(three.sections[1].op, ShapeSink::TriangleList);
    EXPECT_NEAR(three.sections[1].vertices[0].p.length(), 3.0f, 1e-5f);  // outer ring first
    EXPECT_EQ(three.sections[1].normalsBeforeFirst, 1);
    EXPECT_NEAR(three.sections[2].vertices[0].p.length(), 2.0f, 1e-5f);
}

TEST(ShapeBuilder, DiskSweeps) {
    ShapeBuilder b;
    Recorder r;
    ASSERT_TRUE(b.buildDiskSector(r, 0, 1, 9, 1, 30, -90));
    const auto& fan = r.sections[0].vertices;
    // Nine slices have ten rim points, and the centre makes eleven; an open sector does not repeat
    // its first point.
    ASSERT_EQ(fan.size(), 11u);
    // The rim from 30 degrees down to -60 (angles from +Y towards +X).
    const float d = 3.14159265f / 180;
    EXPECT_NEAR(fan[1].p.x, std::sin(30 * d), 1e-5f);
    EXPECT_NEAR(fan[1].p.y, std::cos(30 * d), 1e-5f);
    EXPECT_NEAR(fan[10].p.x, std::sin(-60 * d), 1e-5f);

    Recorder over;
    ASSERT_TRUE(b.buildDiskSector(over, 0, 1, 8, 1, 45, 400));
    const auto& full = over.sections[0].vertices;
    // A sweep of 400 is cut to a full turn. Taken as given, the rim would end at 45 + 400 = 445
    // degrees, which is 85, and not meet its start.
    EXPECT_EQ(full[1].p, full[9].p);  // a closed circle from 45 degrees
    EXPECT_NEAR(full[9].p.x, std::sin(45 * d), 1e-5f);
}

TEST(ShapeBuilder, SphereSectionsAndCounts) {
    ShapeBuilder b;
    Recorder r;
    ASSERT_TRUE(b.buildSphere(r, 1, 17, 17));
    ASSERT_EQ(r.sections.size(), 3u);
    // Each cap is a fan of 17 + 2 = 19 vertices. The 15 stacks between them share one list of 15 x
    // 17 x 6 = 1530.
    EXPECT_EQ(r.sections[0].vertices.size(), 19u);
    EXPECT_EQ(r.sections[1].vertices.size(), 19u);
    EXPECT_EQ(r.sections[2].vertices.size(), 1530u);
    EXPECT_EQ(r.sections[0].vertices[0].p, Vector3(0, 0, 1));
    EXPECT_EQ(r.sections[1].vertices[0].p, Vector3(0, 0, -1));
    EXPECT_EQ(r.sections[1].vertices[0].n, Vector3(0, 0, -1));

    Recorder two;
    ASSERT_TRUE(b.buildSphere(two, 1, 8, 2));
    EXPECT_EQ(two.sections.size(), 2u);  // only the caps around the equator

    Recorder textured;
    b.textureCoords = true;
    ASSERT_TRUE(b.buildSphere(textured, 1, 8, 4));
    ASSERT_EQ(textured.sections.size(), 1u);
    // With texture coordinates there are no fans: the polar stacks join the same list, 4 stacks x
    // 8 slices x 6.
    EXPECT_EQ(textured.sections[0].vertices.size(), 4u * 8 * 6);
}

TEST(ShapeBuilder, RefusedArgumentsAndModes) {
    ShapeBuilder b;
    const struct {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and fit in the
        // table.
        bool (*build)(ShapeBuilder&, ShapeSink&);
    } refused[] = {
        {"one segment", [](ShapeBuilder& b, ShapeSink& s) { return b.buildCylinder(s, 1, 1, 1, 1, 1); }},
        {"no stack", [](ShapeBuilder& b, ShapeSink& s) { return b.buildCylinder(s, 1, 1, 1, 8, 0); }},
        {"negative height", [](ShapeBuilder& b, ShapeSink& s) { return b.buildCylinder(s, 1, 1, -1, 8, 1); }},
        {"flat ring", [](ShapeBuilder& b, ShapeSink& s) { return b.buildCylinder(s, 1, 1, 0, 8, 1); }},
        {"disk without area", [](ShapeBuilder& b, ShapeSink& s) { return b.buildDiskSector(s, 0, 0, 8, 1, 0, 360); }},
        {"inner above outer", [](ShapeBuilder& b, ShapeSink& s) { return b.buildDiskSector(s, 2, 1, 8, 1, 0, 360); }},
        {"negative radius", [](ShapeBuilder& b, ShapeSink& s) { return b.buildSphere(s, -1, 8, 8); }},
    };
    for (const auto& c : refused) {
        Recorder r;
        // Refusal has to come before the first begin, so that the sink never sees a half-built
        // shape.
        EXPECT_FALSE(c.build(b, r)) << c.what;
        EXPECT_TRUE(r.sections.empty()) << c.what;
    }
    Recorder point;
    // A radius of zero is accepted; only a negative one is refused.
    EXPECT_TRUE(b.buildSphere(point, 0, 8, 8));

    b.primitiveMode = 7;
    Recorder none;
    // An unknown mode still returns true while drawing nothing, so the result tells whether the
    // arguments were accepted, not whether anything was drawn.
    EXPECT_TRUE(b.buildCylinder(none, 1, 1, 1, 8, 1));
    EXPECT_TRUE(none.sections.empty());
}

TEST(ShapeBuilder, ColourOnlyWhenRedIsNotNegative) {
    const struct {
        float red;
        int colours;
    } cases[] = {{-1, 0}, {0, 1}, {0.5f, 1}};
    for (const auto& c : cases) {
        ShapeBuilder b;
        b.colour = Ogre::ColourValue(c.red, 1, 1, 1);
        Recorder r;
        b.buildCylinder(r, 1, 1, 1, 8, 2);
        // Two stacks give two sections, and each must carry its own colour call.
        for (const Recorder::Section& s : r.sections)
            EXPECT_EQ(s.colours, c.colours) << c.red;
    }
}

TEST(ShapeBuilder, LineModes) {
    ShapeBuilder b;
    b.primitiveMode = 1;
    Recorder wire;
    ASSERT_TRUE(b.buildCylinder(wire, 1, 1, 2, 6, 3));
    // Rings 1, 2, then 0 and 3, then six side lines.
    ASSERT_EQ(wire.sections.size(), 4u + 6u);
    // A ring of 6 segments repeats its first point to close, which makes 7.
    EXPECT_EQ(wire.sections[0].vertices.size(), 7u);
    EXPECT_EQ(wire.sections[4].vertices.size(), 2u);
    EXPECT_EQ(wire.sections[4].vertices[0].normals, 1);
    // Both radii are 1, so the side is upright and its normal has no z part. One normal serves
    // both ends of the line.
    EXPECT_EQ(wire.sections[4].vertices[0].n.z, 0.0f);
    EXPECT_EQ(wire.sections[4].vertices[1].normals, 0);

    b.primitiveMode = 3;
    Recorder outline;
    ASSERT_TRUE(b.buildDiskSector(outline, 0.5f, 1, 6, 2, 0, 90));
    // Two end spokes with a normal, then the outer and inner rings.
    ASSERT_EQ(outline.sections.size(), 4u);
    EXPECT_EQ(outline.sections[0].vertices[0].normals, 1);
    EXPECT_EQ(outline.sections[2].vertices[0].normals, 0);

    b.primitiveMode = 0;
    Recorder points;
    ASSERT_TRUE(b.buildSphere(points, 1, 5, 4));
    ASSERT_EQ(points.sections.size(), 1u);
    // Five slices by 4 + 1 rings, so each pole is sent once for every slice.
    EXPECT_EQ(points.sections[0].vertices.size(), 5u * 5);
    EXPECT_EQ(points.sections[0].vertices.back().index, 24);
}

}  // namespace
