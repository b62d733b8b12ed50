#include "physics/Block.h"
#include "physics/Body.h"
#include "physics/Joint.h"
#include "physics/Primitive.h"
#include "physics/World.h"

#include <gtest/gtest.h>

using namespace VNT;

TEST(Primitive, SizeClamps) {
    struct Case {
        V3D::Vector3 in, out;
    } cases[] = {
        {V3D::Vector3(600, 2, 2), V3D::Vector3(512, 2, 2)},
        {V3D::Vector3(500, 500, 500), V3D::Vector3(500, 4, 500)},
        {V3D::Vector3(4, 1.2f, 2), V3D::Vector3(4, 1.2f, 2)},
    };
    for (const Case& c : cases) {
        Primitive p(Geometry::BLOCK);
        p.setSize(c.in);
        EXPECT_EQ(p.getSize(), c.out) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_EQ(p.getBody()->getMass(), c.out.x * c.out.y * c.out.z);
    }
}

TEST(Primitive, ResizeToCurrentSizeDoesNothing) {
    Primitive p(Geometry::BLOCK);
    p.setSize(V3D::Vector3(1, 2, 3));
    p.setMass(100.0f);
    p.setSize(V3D::Vector3(1, 2, 3));
    EXPECT_EQ(p.getBody()->getMass(), 100.0f);
}

TEST(Primitive, ContactStiffness) {
    struct Case {
        int type;
        V3D::Vector3 size;
        float base;
        float scale;
    } cases[] = {
        {Geometry::BLOCK, V3D::Vector3(1, 1, 1), 0.91f, 1.0f},
        {Geometry::BLOCK, V3D::Vector3(0.5f, 1, 1), 0.91f, 0.5f},
        {Geometry::BALL, V3D::Vector3(2, 2, 2), 1.49f, 1.0f},
        {Geometry::BLOCK, V3D::Vector3(2, 4, 1), 3.5f * 4.79f / 3.5f, 1.0f},
        {Geometry::BLOCK, V3D::Vector3(20, 1, 2), 0.75f * 20.0f, 1.0f},
        {Geometry::BLOCK, V3D::Vector3(3, 3, 3), 27.0f * 0.25f, 1.0f},
        {Geometry::BALL, V3D::Vector3(6, 6, 6), 0.175f * 216.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Primitive p(c.type);
        p.setSize(c.size);
        EXPECT_FLOAT_EQ(p.getContactStiffness(), c.base * 960000.0f * c.scale) << c.size.x << "," << c.size.y;
    }
}

TEST(Primitive, RotatedExtentsAndMoments) {
    Primitive p(Geometry::BLOCK);
    p.setSize(V3D::Vector3(4, 4, 4));
    p.setCoordinateFrame(V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 0.78539816f),
                                              V3D::Vector3(10, 0, 0)));
    const V3D::AABox& box = p.getFastFuzzyExtents();
    EXPECT_NEAR(box.low().x, 10.0f - 2.8284271f - 0.01f, 1e-4);
    EXPECT_NEAR(box.high().y, 2.01f, 1e-5);
    // Volume 64, hollow-box moment of the mass.
    EXPECT_EQ(p.getBody()->getMass(), 64.0f);
    EXPECT_EQ(p.getBody()->getMoment(), static_cast<const Block*>(p.getGeometry())->getMoment(64.0f));
}

TEST(Primitive, EdgeListsSwapRemove) {
    Primitive a(Geometry::BLOCK), b(Geometry::BLOCK), c(Geometry::BLOCK), d(Geometry::BLOCK);
    Joint ab(&a, &b), ac(&a, &c), ad(&a, &d);
    Primitive::insertEdge(&ab);
    Primitive::insertEdge(&ac);
    Primitive::insertEdge(&ad);
    EXPECT_EQ(Primitive::getJoint(&c, &a), &ac);
    Primitive::removeEdge(&ab);
    EXPECT_EQ(a.getJointAt(0), &ad);
    EXPECT_EQ(ad.index0, 0);
    EXPECT_EQ(ab.index0, -1);
    EXPECT_EQ(Primitive::getJoint(&a, &b), nullptr);
    EXPECT_EQ(Primitive::getJoint(&a, &d), &ad);
}

TEST(Primitive, AnchorFlagsInWorld) {
    World world;
    Primitive p(Geometry::BLOCK);
    p.setSize(V3D::Vector3(2, 2, 2));
    world.insertPrimitive(&p);
    EXPECT_TRUE(world.isAwake(&p));
    p.setDragAnchor(true);
    EXPECT_FALSE(world.isAwake(&p));
    p.setAnchor(true);
    p.setDragAnchor(false);
    EXPECT_FALSE(world.isAwake(&p));
    EXPECT_EQ(static_cast<Joint*>(p.firstJoint())->getJointType(), Joint::ANCHOR_JOINT);
    p.setAnchor(false);
    EXPECT_TRUE(world.isAwake(&p));
    EXPECT_EQ(p.getNumJoints(), 1);
    EXPECT_EQ(static_cast<Joint*>(p.firstJoint())->getJointType(), Joint::FREE_JOINT);
    world.removePrimitive(&p);
    EXPECT_EQ(p.getNumJoints(), 0);
    EXPECT_EQ(p.getStage(), nullptr);
}

TEST(Primitive, RootPriorityIgnoredInWorld) {
    World world;
    Primitive p(Geometry::BLOCK);
    p.setRootPriority(5);
    world.insertPrimitive(&p);
    p.setRootPriority(1);
    EXPECT_EQ(p.getRootPriority(), 5);
    world.removePrimitive(&p);
}
