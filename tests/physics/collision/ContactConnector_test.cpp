#include "physics/collision/ContactConnector.h"

#include "physics/geometry/Geometry.h"
#include "physics/kernel/Body.h"
#include "V3D/Matrix3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

using namespace VNT;

namespace {

std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

void expectSameVector(const V3D::Vector3& a, const V3D::Vector3& b, const char* what, const char* name) {
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(bits(a[k]), bits(b[k])) << name << ": " << what << "[" << k << "]";
}

}  // namespace

// Four corner-on-face connectors computed side by side give what prepare
// gives for each alone, bit for bit, through the spring's states: apart,
// first touch, pressing in, sliding (friction at its limit), sticking,
// separating (elastic stiffness), and a face of each sign.
TEST(ContactConnector, FourCornerFacesMatchOneAtATime) {
    struct Case {
        const char* name;
        float depth;             // of the corner below the face at the start
        V3D::Vector3 velocity;   // of the upper body
        V3D::Vector3 spin;       // of the upper body
        std::int32_t face;       // of the lower body
    } cases[] = {
        {"apart then closing", -0.02f, V3D::Vector3(0, -40, 0), V3D::Vector3(), 1},
        {"pressing and sliding", 0.01f, V3D::Vector3(30, -5, 4), V3D::Vector3(0, 0, 2), 1},
        {"sticking", 0.005f, V3D::Vector3(0.001f, 0, 0), V3D::Vector3(), 1},
        {"separating", 0.03f, V3D::Vector3(0, 25, 0), V3D::Vector3(3, 0, 0), 4},
    };
    std::unique_ptr<Body> lower[4], upper[4];
    std::unique_ptr<ContactConnector> together[4], alone[4];
    V3D::Vector3 corner(-2, -0.6f, -1);
    V3D::Vector3 onFace[4];
    ContactConnector* four[4];
    for (int l = 0; l < 4; ++l) {
        const Case& c = cases[l];
        lower[l] = std::make_unique<Body>();
        upper[l] = std::make_unique<Body>();
        // The lower body's face (Top = 1, or Bottom = 4 with the body upside down) at y = 0.
        const bool flipped = c.face >= 3;
        const V3D::Matrix3 lowerTurn = flipped ? V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 0, 0), 3.14159265f)
                                               : V3D::Matrix3::identity();
        lower[l]->setPV(PV(V3D::CoordinateFrame(lowerTurn, V3D::Vector3(0, -0.5f, 0)), Velocity()));
        onFace[l] = V3D::Vector3(1, flipped ? -0.5f : 0.5f, 1);
        const V3D::Matrix3 tilt = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), 0.05f);
        const V3D::CoordinateFrame at(tilt, V3D::Vector3(2.5f, 0.6f - c.depth, 1));
        upper[l]->setPV(PV(at, Velocity(c.velocity, c.spin)));
        together[l] = std::make_unique<ContactConnector>(1000.0f, 420.0f, 0.3f);
        together[l]->geoPair.setCornerFace(upper[l].get(), lower[l].get(), &corner, &onFace[l], c.face, l);
        alone[l] = std::make_unique<ContactConnector>(1000.0f, 420.0f, 0.3f);
        alone[l]->geoPair = together[l]->geoPair;
        four[l] = together[l].get();
        ASSERT_TRUE(four[l]->isFreshCornerFace());
    }
    for (int substep = 0; substep < 60; ++substep) {
        ContactConnector::Slot one[4], side[4];
        for (int l = 0; l < 4; ++l)
            alone[l]->prepare(kKernelSubstepDt, one[l]);
        ContactConnector::prepareCornerFaces(four, kKernelSubstepDt, side);
        for (int l = 0; l < 4; ++l) {
            const char* name = cases[l].name;
            ASSERT_EQ(one[l].state, side[l].state) << name << ", substep " << substep;
            EXPECT_EQ(bits(alone[l]->penetrationRef), bits(four[l]->penetrationRef)) << name;
            EXPECT_EQ(bits(alone[l]->penetrationLag), bits(four[l]->penetrationLag)) << name;
            EXPECT_EQ(bits(alone[l]->normalForce), bits(four[l]->normalForce)) << name;
            expectSameVector(alone[l]->tangentDisplacement, four[l]->tangentDisplacement, "friction", name);
            if (one[l].state == ContactConnector::Slot::Touching) {
                expectSameVector(one[l].force, side[l].force, "force", name);
                expectSameVector(one[l].point, side[l].point, "point", name);
            }
        }
        if (HasFailure())
            return;
        // The bodies move on between substeps, so the springs pass through their states.
        for (int l = 0; l < 4; ++l) {
            PV pv = upper[l]->getPV();
            pv.coordinateFrame.translation += pv.velocity.linear * (20.0f * kKernelSubstepDt);
            upper[l]->setPV(pv);
        }
    }
}
