/*
 * Checks the block and ball shapes: size-derived radius, bounds, volume and moment, then ray hits
 * and the block feature nearest a point. Each shape gets its size first, since the queries depend
 * on it. Expected numbers follow from simple geometry and are compared exactly where floats allow
 * it.
 */
#include "physics/geometry/Ball.h"
#include "physics/geometry/Block.h"
#include "physics/Primitive.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VNT;

TEST(Geometry, BlockRadiusAndHalfExtents) {
    Block small;
    small.setSize(V3D::Vector3(2, 2, 2));
    EXPECT_NEAR(small.getRadius(), 1.7320508f, 1e-6);
    // The small block reports its radius on each axis whatever the turn. That is looser than the
    // true bound, about 1.25 along x here, but still encloses the block.
    const V3D::Vector3 h = small.getWorldHalfExtents(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 0.3f));
    EXPECT_EQ(h, V3D::Vector3(small.getRadius(), small.getRadius(), small.getRadius()));

    Block big;
    big.setSize(V3D::Vector3(4, 4, 4));
    EXPECT_EQ(big.getWorldHalfExtents(V3D::Matrix3::identity()), V3D::Vector3(2, 2, 2));
    // The larger block gets a tight bound: 45 degrees about y stretches x and z to 2 times the
    // square root of 2, and leaves y at 2.
    const V3D::Vector3 r = big.getWorldHalfExtents(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 0.78539816f));
    EXPECT_NEAR(r.x, 2.8284271f, 1e-5);
    EXPECT_NEAR(r.y, 2.0f, 1e-6);
    EXPECT_NEAR(r.z, 2.8284271f, 1e-5);
}

TEST(Geometry, Moments) {
    Block cube;
    cube.setSize(V3D::Vector3(1, 1, 1));
    // 5/18 is the moment of a hollow cube; a solid one would give 1/6. The two faces across the
    // axis add 1/18 together and the four side faces 1/18 each.
    const V3D::Vector3 d = cube.getMoment(1.0f).diagonal();
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(d[a], 5.0f / 18.0f, 1e-6) << "axis " << a;

    Ball ball;
    ball.setSize(V3D::Vector3(4, 4, 4));
    EXPECT_EQ(ball.getRadius(), 2.0f);
    EXPECT_NEAR(ball.getVolume(), 33.51032f, 1e-4);
    // The ball is solid: 2/5 of mass times radius squared, 0.4 x 4 = 1.6.
    EXPECT_EQ(ball.getMoment(1.0f).diagonal(), V3D::Vector3(1.6f, 1.6f, 1.6f));

    // Zero area: no division by zero.
    Block flat;
    flat.setSize(V3D::Vector3(0, 0, 0));
    EXPECT_EQ(flat.getMoment(1.0f), V3D::Matrix3::zero());
}

TEST(Geometry, VertexTablesAreSharedAndOutliveBlocks) {
    const V3D::Vector3* table;
    {
        // Both blocks are gone when the table is read below, so its storage must not belong to
        // either.
        Block a, b;
        a.setSize(V3D::Vector3(3, 5, 7));
        b.setSize(V3D::Vector3(3, 5, 7));
        EXPECT_EQ(a.getVertices(), b.getVertices());
        table = a.getVertices();
    }
    EXPECT_EQ(table[0], V3D::Vector3(1.5f, 2.5f, 3.5f));
    // A set bit picks the negative side here, the reverse of the corner numbering in Extents: 6 is
    // low x, low y, high z.
    EXPECT_EQ(table[6], V3D::Vector3(-1.5f, -2.5f, 3.5f));
}

TEST(Geometry, HitTests) {
    Block block;
    block.setSize(V3D::Vector3(2, 2, 2));
    V3D::Vector3 hit;
    // Starts true so that the false expected below proves the call wrote it.
    bool inside = true;
    ASSERT_TRUE(
        block.hitTest(V3D::Ray::fromOriginAndDirection(V3D::Vector3(-5, 0, 0), V3D::Vector3(1, 0, 0)), hit, inside));
    EXPECT_EQ(hit, V3D::Vector3(-1, 0, 0));
    EXPECT_FALSE(inside);
    // From inside: the face behind the origin.
    ASSERT_TRUE(
        block.hitTest(V3D::Ray::fromOriginAndDirection(V3D::Vector3(0.5f, 0, 0), V3D::Vector3(1, 0, 0)), hit, inside));
    EXPECT_EQ(hit, V3D::Vector3(-1, 0, 0));
    EXPECT_FALSE(inside);
    EXPECT_FALSE(
        block.hitTest(V3D::Ray::fromOriginAndDirection(V3D::Vector3(-5, 3, 0), V3D::Vector3(1, 0, 0)), hit, inside));

    Ball ball;
    ball.setSize(V3D::Vector3(2, 2, 2));
    ASSERT_TRUE(
        ball.hitTest(V3D::Ray::fromOriginAndDirection(V3D::Vector3(0, 5, 0), V3D::Vector3(0, -1, 0)), hit, inside));
    EXPECT_EQ(hit, V3D::Vector3(0, 1, 0));
    EXPECT_FALSE(inside);
    EXPECT_FALSE(
        ball.hitTest(V3D::Ray::fromOriginAndDirection(V3D::Vector3(3, 5, 0), V3D::Vector3(0, -1, 0)), hit, inside));
}

TEST(Geometry, ClosestFeature) {
    Block block;
    block.setSize(V3D::Vector3(2, 2, 2));
    // The kind follows how many coordinates lie outside the box: three give a corner (1), two an
    // edge (2), one a face (3). A point inside goes to its nearest face, as (0.9, 0, 0) does to
    // face 0. The index is the corner number, the axis the edge runs along, or the face number.
    struct Case {
        V3D::Vector3 p;
        int kind, index, corner;
    } cases[] = {
        {V3D::Vector3(2, 2, 2), 1, 0, 0},     {V3D::Vector3(-2, -2, -2), 1, 7, 7}, {V3D::Vector3(2, -2, 0), 2, 2, 3},
        {V3D::Vector3(0, 2, 2), 2, 0, 4},     {V3D::Vector3(2, 0, 0), 3, 0, 0},    {V3D::Vector3(-2, 0, 0), 3, 3, 4},
        {V3D::Vector3(0, -2, 0), 3, 4, 2},    {V3D::Vector3(0, 0, -2), 3, 5, 1},   {V3D::Vector3(0.9f, 0, 0), 3, 0, 0},
        {V3D::Vector3(0, -0.9f, 0), 3, 4, 7},
    };
    for (const Case& c : cases) {
        const Block::ClosestFeature f = block.getClosestFeature(c.p);
        EXPECT_EQ(f.kind, c.kind) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(f.index, c.index) << c.p.x << "," << c.p.y << "," << c.p.z;
        // The corner is one belonging to the feature, not a fixed one per face: face 4 gives 2
        // from outside and 7 from inside.
        EXPECT_EQ(f.corner, c.corner) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
}
