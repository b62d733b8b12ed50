#include "world/parts/GroupMover.h"

#include "physics/collision/ContactManager.h"
#include "physics/geometry/Geometry.h"
#include "physics/Primitive.h"
#include "physics/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace VNT;

namespace {

struct Parts {
    World world;
    std::vector<std::unique_ptr<Primitive>> all;
    ~Parts() {
        for (auto& p : all)
            world.removePrimitive(p.get());
    }
    Primitive* add(const V3D::Vector3& size, const V3D::Vector3& at) {
        all.emplace_back(new Primitive(Geometry::BLOCK));
        Primitive* p = all.back().get();
        p->setSize(size);
        p->setAnchor(true);
        p->setCoordinateFrame(V3D::CoordinateFrame(at));
        world.insertPrimitive(p);
        return p;
    }
};

}  // namespace

// The lift rule raises a group in steps of 1.2 until no member overlaps a
// part outside the group by more than 0.01 and none reaches below the
// ground; it answers the whole displacement.
TEST(GroupMover, TheLiftRuleRaisesAGroupClearOfOtherPartsAndTheGround) {
    struct Case {
        const char* name;
        V3D::Vector3 at, move;
        float lift;  // the y of the displacement
    } cases[] = {
        {"clear already", V3D::Vector3(20, 5, 0), V3D::Vector3(), 0.0f},
        {"moved onto the block", V3D::Vector3(20, 0.6f, 0), V3D::Vector3(-20, 0, 0), 2.4f},
        {"below the ground", V3D::Vector3(20, -1.0f, 0), V3D::Vector3(), 2.4f},  // its bottom at -1.6
        {"touching the block's top", V3D::Vector3(0, 2.6f, 0), V3D::Vector3(), 0.0f},
    };
    for (const Case& c : cases) {
        Parts parts;
        parts.add(V3D::Vector3(4, 4, 4), V3D::Vector3(0, 0, 0));  // top face at y = 2
        Primitive* moved = parts.add(V3D::Vector3(2, 1.2f, 2), c.at);
        const std::vector<Primitive*> group = {moved};
        const V3D::Vector3 d = liftClear(group, c.move, parts.world.getContactManager());
        EXPECT_EQ(d.x, c.move.x) << c.name;
        EXPECT_NEAR(d.y, c.lift, 1e-4f) << c.name;
        EXPECT_NEAR(moved->getCoordinateFrame().translation.y, c.at.y + c.lift, 1e-4f) << c.name;
        EXPECT_FALSE(groupOverlaps(group, parts.world.getContactManager())) << c.name;
    }
}

// A group's own members never count as overlapping each other.
TEST(GroupMover, MembersOfTheGroupDoNotCountAsOverlapping) {
    Parts parts;
    Primitive* a = parts.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0, 5, 0));
    Primitive* b = parts.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0.5f, 5, 0));
    EXPECT_FALSE(groupOverlaps({a, b}, parts.world.getContactManager()));
    EXPECT_TRUE(groupOverlaps({a}, parts.world.getContactManager()));
    EXPECT_FALSE(groupOverlaps({a}, nullptr));
}
