#include "physics/collision/CornerFaceBatch.h"

#include "physics/collision/ContactConnector.h"
#include "physics/geometry/Geometry.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"
#include "V3D/Matrix3.h"

#include "physics/FloatBits.h"
#include "physics/LaneWidths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace corner_face_batch_test {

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

// Bodies and corner-on-face connectors, four to a group; body 0 is never
// integrated, like an anchored part.
struct Scene {
    std::vector<std::unique_ptr<Body>> bodies;
    // The connectors point at their lanes' corners: fixed once made.
    const std::vector<Lane> lanes;
    std::vector<std::unique_ptr<ContactConnector>> connectors;

    Scene(const std::vector<BodyStart>& starts, const std::vector<Lane>& l) : lanes(l) {
        for (const BodyStart& s : starts) {
            bodies.push_back(std::make_unique<Body>());
            bodies.back()->setMass(9.6f);
            bodies.back()->setMoment(V3D::Matrix3::fromDiagonal(V3D::Vector3(4.3f, 16.0f, 14.0f)));
            bodies.back()->setPV(PV(s.frame, Velocity(s.velocity, s.spin)));
        }
        for (std::size_t k = 0; k < lanes.size(); ++k) {
            connectors.push_back(std::make_unique<ContactConnector>(1000.0f, std::uint8_t{1}, 0.3f));
            connectors.back()->geoPair.setCornerFace(bodies[lanes[k].a].get(), bodies[lanes[k].b].get(),
                                                     &lanes[k].corner, &lanes[k].onFace, lanes[k].face,
                                                     static_cast<int>(k % 4));
        }
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    // The connectors one at a time, in order.
    void evaluate() {
        for (auto& c : connectors)
            c->evaluate(kKernelSubstepDt);
    }
    // Packs the connectors as groups of four; answers the first group's index.
    int pack(CornerFaceBatch& batch) {
        int first = -1;
        for (std::size_t k = 0; k < connectors.size(); k += 4) {
            Connector* four[4];
            for (int l = 0; l < 4; ++l)
                four[l] = connectors[k + static_cast<std::size_t>(l)].get();
            EXPECT_TRUE(CornerFaceBatch::canGroup(four));
            const int g = batch.add(four);
            first = first < 0 ? g : first;
        }
        return first;
    }
    void integrate() {
        for (std::size_t i = 1; i < bodies.size(); ++i)
            bodies[i]->step(false);
    }
};

// The springs' states and every body's force and torque sums, bit for bit.
void expectSameScenes(const Scene& alone, const Scene& together, const std::string& at) {
    for (std::size_t l = 0; l < alone.connectors.size(); ++l) {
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
}

V3D::CoordinateFrame tilted(float angle, const V3D::Vector3& at) {
    return V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), angle), at);
}

struct Case {
    std::string name;
    std::vector<BodyStart> bodies;
    std::vector<Lane> lanes;
};

// Groups of four lanes whose springs pass through their states (apart,
// first touch, pressing, sliding, sticking, separating) as the bodies move.
std::vector<Case> groupCases() {
    const V3D::CoordinateFrame ground(V3D::Vector3(0, -0.5f, 0));
    const V3D::CoordinateFrame upsideDown(V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 0, 0), 3.14159265f),
                                          V3D::Vector3(0, -0.5f, 0));
    const V3D::Vector3 top(1, 0.5f, 1), bottom(1, -0.5f, 1);
    return {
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
         {{ground, {}, {}},
          {tilted(0.01f, V3D::Vector3(0.3f, 0.59f, 0.2f)), V3D::Vector3(2, -3, 1), V3D::Vector3(0.5f, 1, 0)}},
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
}

// Two cases as one scene: the second's bodies follow the first's, or with
// `sameBodies` the second's lanes use the first's bodies with corners half
// as far out (other depths and arms, so the order of the sums shows).
Case joined(const Case& a, const Case& b, bool sameBodies) {
    Case out{a.name + ", then " + b.name + (sameBodies ? " of the same bodies" : ""), a.bodies, a.lanes};
    const int offset = sameBodies ? 0 : static_cast<int>(a.bodies.size());
    // New bodies but the ground start a little lower and faster, unlike
    // a's (b may be a).
    for (std::size_t i = 0; !sameBodies && i < b.bodies.size(); ++i) {
        BodyStart start = b.bodies[i];
        if (i > 0) {
            start.frame.translation.y -= 0.004f;
            start.velocity.x += 0.5f;
        }
        out.bodies.push_back(start);
    }
    for (Lane l : b.lanes) {
        l.a += offset;
        l.b += offset;
        if (sameBodies)
            l.corner = V3D::Vector3(0.5f * l.corner.x, l.corner.y, 0.5f * l.corner.z);
        out.lanes.push_back(l);
    }
    return out;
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
    for (const Case& c : groupCases()) {
        Scene alone(c.bodies, c.lanes), together(c.bodies, c.lanes);
        CornerFaceBatch batch;
        for (int substep = 0; substep < 80; ++substep) {
            alone.evaluate();
            const int g = together.pack(batch);
            if (substep % 2 == 0) {
                batch.step(g, kKernelSubstepDt);
            } else {
                batch.startCompute();
                batch.compute(g, kKernelSubstepDt);
                batch.apply(g);
            }
            batch.flush();
            expectSameScenes(alone, together, std::string(c.name) + ", substep " + std::to_string(substep));
            if (HasFailure())
                return;
            alone.integrate();
            together.integrate();
        }
    }
}

// Two groups at once (eight lanes wide where the processor has AVX, else
// one after the other) give the same as their connectors one at a time, at
// every lane width: each half shared by one pair of bodies or not, the
// second group's bodies new or the first's (whose sums it continues), and
// an odd group left over after the pairs.
TEST(CornerFaceBatch, PairsMatchOneConnectorAtATime) {
    const std::vector<Case> groups = groupCases();
    std::vector<Case> cases;
    for (std::size_t i = 0; i < groups.size(); ++i)
        for (std::size_t j = 0; j < groups.size(); ++j)
            cases.push_back(joined(groups[i], groups[j], i == j));
    cases.push_back(joined(groups[1], groups[1], false));
    cases.push_back(joined(joined(groups[1], groups[0], false), groups[2], false));
    for (int lanes : test::laneWidths("two groups at once")) {
        test::LaneWidthScope width(lanes);
        for (const Case& c : cases) {
            Scene alone(c.bodies, c.lanes), together(c.bodies, c.lanes);
            CornerFaceBatch batch;
            const int count = static_cast<int>(c.lanes.size()) / 4;
            for (int substep = 0; substep < 80; ++substep) {
                alone.evaluate();
                const int first = together.pack(batch);
                for (int g = first; g < first + count; g += 2) {
                    if (g + 1 < first + count)
                        batch.stepTwo(g, kKernelSubstepDt);
                    else
                        batch.step(g, kKernelSubstepDt);
                }
                batch.flush();
                expectSameScenes(alone, together,
                                 std::to_string(lanes) + " lanes, " + c.name + ": " + std::to_string(count) +
                                     " groups, substep " + std::to_string(substep));
                if (HasFailure())
                    return;
                alone.integrate();
                together.integrate();
            }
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
            connectors[l] = std::make_unique<ContactConnector>(1000.0f, std::uint8_t{1}, 0.3f);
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

}  // namespace corner_face_batch_test
