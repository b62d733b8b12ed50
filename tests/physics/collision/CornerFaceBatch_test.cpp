#include "physics/collision/CornerFaceBatch.h"

#include "physics/collision/ContactConnector.h"
#include "physics/geometry/Geometry.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"
#include "V3D/Matrix3.h"

#include "physics/FloatBits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace VNT;

namespace {

using test::bitsOf;

void expectSame(const V3D::Vector3& a, const V3D::Vector3& b, const std::string& what) {
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(bitsOf(a[k]), bitsOf(b[k])) << what << "[" << k << "]";
}

struct BodyStart {
    V3D::CoordinateFrame frame;
    V3D::Vector3 velocity, spin;
};

// A corner of body a (in a's frame) against face `face` of body b.
struct Lane {
    int a, b;
    V3D::Vector3 corner, onFace;
    std::int32_t face;
};

// Bodies and four corner-on-face connectors; body 0 is never integrated,
// like an anchored part.
struct Scene {
    std::vector<std::unique_ptr<Body>> bodies;
    std::unique_ptr<ContactConnector> connectors[4];
    Lane lanes[4];

    Scene(const std::vector<BodyStart>& starts, const Lane (&l)[4]) {
        for (const BodyStart& s : starts) {
            bodies.push_back(std::make_unique<Body>());
            bodies.back()->setMass(9.6f);
            bodies.back()->setMoment(V3D::Matrix3::fromDiagonal(V3D::Vector3(4.3f, 16.0f, 14.0f)));
            bodies.back()->setPV(PV(s.frame, Velocity(s.velocity, s.spin)));
        }
        for (int k = 0; k < 4; ++k) {
            lanes[k] = l[k];
            connectors[k] = std::make_unique<ContactConnector>(1000.0f, 420.0f, 0.3f);
            connectors[k]->geoPair.setCornerFace(bodies[lanes[k].a].get(), bodies[lanes[k].b].get(), &lanes[k].corner,
                                                 &lanes[k].onFace, lanes[k].face, k);
        }
    }
    void integrate() {
        for (std::size_t i = 1; i < bodies.size(); ++i)
            bodies[i]->step(false);
    }
};

V3D::CoordinateFrame tilted(float angle, const V3D::Vector3& at) {
    return V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), angle), at);
}

}  // namespace

// A group of four corner-on-face connectors gives what the connectors give
// one at a time, bit for bit: the springs' states, and every body's force and
// torque sums, which must see the same additions in the same order. The
// bodies move on under those forces, so the springs pass through their
// states (apart, first touch, pressing, sliding, sticking, separating). The
// first substep finds the bodies' integration states stale, the later ones
// fresh; odd substeps go through the two-half form of the threads.
TEST(CornerFaceBatch, GroupsMatchOneConnectorAtATime) {
    const V3D::CoordinateFrame ground(V3D::Vector3(0, -0.5f, 0));
    const V3D::CoordinateFrame upsideDown(V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 0, 0), 3.14159265f),
                                          V3D::Vector3(0, -0.5f, 0));
    const V3D::Vector3 top(1, 0.5f, 1), bottom(1, -0.5f, 1);
    struct Case {
        const char* name;
        std::vector<BodyStart> bodies;
        Lane lanes[4];
    } cases[] = {
        {"four separate pairs",
         {{ground, {}, {}},
          {tilted(0.05f, V3D::Vector3(2.5f, 0.62f, 1)), V3D::Vector3(0, -40, 0), {}},
          {tilted(0.05f, V3D::Vector3(2.5f, 0.59f, 1)), V3D::Vector3(30, -5, 4), V3D::Vector3(0, 0, 2)},
          {tilted(0.05f, V3D::Vector3(2.5f, 0.595f, 1)), V3D::Vector3(0.001f, 0, 0), {}},
          {upsideDown, {}, {}},
          {tilted(0.05f, V3D::Vector3(2.5f, 0.57f, 1)), V3D::Vector3(0, 25, 0), V3D::Vector3(3, 0, 0)}},
         {{1, 0, V3D::Vector3(-2, -0.6f, -1), top, 1},
          {2, 0, V3D::Vector3(-2, -0.6f, -1), top, 1},
          {3, 0, V3D::Vector3(-2, -0.6f, -1), top, 1},
          {5, 4, V3D::Vector3(-2, -0.6f, -1), bottom, 4}}},
        {"one brick's four corners on one face",
         {{ground, {}, {}}, {tilted(0.01f, V3D::Vector3(0.3f, 0.59f, 0.2f)), V3D::Vector3(2, -3, 1), V3D::Vector3(0.5f, 1, 0)}},
         {{1, 0, V3D::Vector3(-2, -0.6f, -1), top, 1},
          {1, 0, V3D::Vector3(2, -0.6f, -1), top, 1},
          {1, 0, V3D::Vector3(2, -0.6f, 1), top, 1},
          {1, 0, V3D::Vector3(-2, -0.6f, 1), top, 1}}},
        {"a column: one lane's first body is another's second",
         {{ground, {}, {}},
          {tilted(0.02f, V3D::Vector3(0, 0.59f, 0)), V3D::Vector3(0, -2, 0), {}},
          {tilted(-0.03f, V3D::Vector3(0.2f, 1.78f, 0)), V3D::Vector3(1, -6, 0), V3D::Vector3(0, 0, 1)}},
         {{1, 0, V3D::Vector3(-2, -0.6f, -1), top, 1},
          {2, 1, V3D::Vector3(-2, -0.6f, -1), V3D::Vector3(2, 0.6f, 1), 1},
          {1, 0, V3D::Vector3(2, -0.6f, 1), top, 1},
          {2, 1, V3D::Vector3(2, -0.6f, 1), V3D::Vector3(2, 0.6f, 1), 1}}},
    };
    for (const Case& c : cases) {
        Scene alone(c.bodies, c.lanes), together(c.bodies, c.lanes);
        Connector* four[4];
        for (int l = 0; l < 4; ++l)
            four[l] = together.connectors[l].get();
        ASSERT_TRUE(CornerFaceBatch::canGroup(four)) << c.name;
        CornerFaceBatch batch;
        for (int substep = 0; substep < 80; ++substep) {
            for (int l = 0; l < 4; ++l)
                alone.connectors[l]->evaluate(kKernelSubstepDt);
            const int g = batch.add(four);
            if (substep % 2 == 0) {
                batch.step(g, kKernelSubstepDt);
            } else {
                batch.startCompute();
                batch.compute(g, kKernelSubstepDt);
                batch.apply(g);
            }
            batch.flush();
            const std::string at = std::string(c.name) + ", substep " + std::to_string(substep);
            for (int l = 0; l < 4; ++l) {
                const ContactConnector& a = *alone.connectors[l];
                const ContactConnector& b = *together.connectors[l];
                const std::string lane = at + ", lane " + std::to_string(l);
                EXPECT_EQ(bitsOf(a.penetrationRef), bitsOf(b.penetrationRef)) << lane;
                EXPECT_EQ(bitsOf(a.penetrationLag), bitsOf(b.penetrationLag)) << lane;
                EXPECT_EQ(bitsOf(a.normalForce), bitsOf(b.normalForce)) << lane;
                expectSame(a.tangentDisplacement, b.tangentDisplacement, lane + ", friction");
            }
            for (std::size_t i = 0; i < alone.bodies.size(); ++i) {
                const SimBody& a = *alone.bodies[i]->getSimBody();
                const SimBody& b = *together.bodies[i]->getSimBody();
                expectSame(a.force, b.force, at + ", force on body " + std::to_string(i));
                expectSame(a.torque, b.torque, at + ", torque on body " + std::to_string(i));
            }
            if (HasFailure())
                return;
            alone.integrate();
            together.integrate();
        }
    }
}

// Only corner-on-face connectors between root bodies form a group: a
// child's frame may need refreshing, and other kinds measure differently.
TEST(CornerFaceBatch, GroupsOnlyCornerFacesOfRootBodies) {
    Body ground, a, child;
    child.setParent(&a);
    const V3D::Vector3 corner(-2, -0.6f, -1), onFace(1, 0.5f, 1);
    struct Case {
        const char* name;
        Body* bodyA;
        bool edges;
        bool groups;
    } cases[] = {
        {"corners of roots", &a, false, true},
        {"a child's corner", &child, false, false},
        {"edge against edge", &a, true, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ContactConnector> connectors[4];
        Connector* four[4];
        for (int l = 0; l < 4; ++l) {
            connectors[l] = std::make_unique<ContactConnector>(1000.0f, 420.0f, 0.3f);
            Body* bodyA = l == 3 ? c.bodyA : &a;
            if (c.edges && l == 2)
                connectors[l]->geoPair.setEdgeEdge(GeoPair::EDGE_EDGE, bodyA, &ground, &corner, &onFace, 0, 2, 0);
            else
                connectors[l]->geoPair.setCornerFace(bodyA, &ground, &corner, &onFace, 1, l);
            four[l] = connectors[l].get();
        }
        EXPECT_EQ(c.groups, CornerFaceBatch::canGroup(four)) << c.name;
    }
}
