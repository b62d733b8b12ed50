#include "world/movers/BodyGyro.h"

#include "world/movers/MoverTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VNT;
using namespace VNT::test;

namespace {

void set(Instance* object, const char* property, const Reflection::Value& value) {
    (*object->getDescriptor().properties.findDescriptor(property))->setValue(object, value);
}

V3D::Matrix3 rotationZ(float a) { return V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), a); }

float momentZ(MoverScene& scene) { return scene.part->getPrimitive()->getBody()->getRoot()->getMoment()[2][2]; }

TEST(BodyGyro, AnUprightPartAtRestGetsNoTorque) {
    MoverScene scene;
    auto gyro = scene.add<BodyGyro>();
    EXPECT_EQ(V3D::Vector3(0, 0, 0), scene.torque(*gyro));
    EXPECT_EQ(V3D::Vector3(0, 0, 0), scene.force(*gyro));
}

// A part tilted about z is turned back; the goal torque replaces what is
// accumulated when within the limit of it, and is added to it otherwise.
TEST(BodyGyro, TiltReplacesWithinTheLimitAndAddsBeyondIt) {
    const float angle = 0.3f;
    struct Row {
        const char* what;
        V3D::Vector3 maxTorque;
        V3D::Vector3 start;
        bool replaces;
    } rows[] = {
        {"default limits, nothing accumulated", V3D::Vector3(400000, 0, 400000), V3D::Vector3(), true},
        {"default limits, some accumulated", V3D::Vector3(400000, 0, 400000), V3D::Vector3(0, 0, 500), true},
        {"a tiny limit", V3D::Vector3(400000, 0, 0.001f), V3D::Vector3(0, 0, 500), false},
    };
    for (const Row& row : rows) {
        MoverScene scene;
        scene.part->setCoordinateFrame(V3D::CoordinateFrame(rotationZ(angle), V3D::Vector3()));
        auto gyro = scene.add<BodyGyro>();
        set(gyro.get(), "maxTorque", Reflection::Value(row.maxTorque));
        const float az = -3000.0f * momentZ(scene) * std::sin(angle);
        const V3D::Vector3 added = scene.torque(*gyro, row.start);
        const float expected = row.replaces ? az - row.start.z : az;
        EXPECT_NEAR(expected, added.z, std::fabs(az) * 1e-4f) << row.what;
        EXPECT_NEAR(0.0f, added.x, std::fabs(az) * 1e-4f) << row.what;
        EXPECT_LT(added.z, 0.0f) << row.what;
    }
}

// Limits that count as zero skip a step: with "maxTorque" (0, 0, 400000) the
// tilt still runs (one of its limits is not zero) and its x always adds.
TEST(BodyGyro, LimitsThatCountAsZeroSkipOnlyWhenBothAre) {
    MoverScene scene;
    const float angle = 0.2f;
    scene.part->setCoordinateFrame(
        V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 0, 0), angle), V3D::Vector3()));
    auto gyro = scene.add<BodyGyro>();
    set(gyro.get(), "maxTorque", Reflection::Value(V3D::Vector3(0, 0, 400000)));
    const float mxx = scene.part->getPrimitive()->getBody()->getRoot()->getMoment()[0][0];
    const V3D::Vector3 start(700, 0, 0);
    const V3D::Vector3 added = scene.torque(*gyro, start);
    // u.z = -sin(angle) in the part's frame; ax is added to the 700 already there.
    const float ax = 3000.0f * mxx * -std::sin(angle);
    EXPECT_NEAR(ax, added.x, std::fabs(ax) * 1e-4f);
    set(gyro.get(), "maxTorque", Reflection::Value(V3D::Vector3(0.000001f, 0, 0)));
    EXPECT_EQ(V3D::Vector3(), scene.torque(*gyro, start));
}

TEST(BodyGyro, TwistTurnsTheLookDirectionWhenItsLimitIsSet) {
    MoverScene scene;
    const float angle = 0.25f;
    scene.part->setCoordinateFrame(
        V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), angle), V3D::Vector3()));
    auto gyro = scene.add<BodyGyro>();
    EXPECT_EQ(0.0f, scene.torque(*gyro).y);  // the default y limit is 0
    set(gyro.get(), "maxTorque", Reflection::Value(V3D::Vector3(400000, 400000, 400000)));
    const float myy = scene.part->getPrimitive()->getBody()->getRoot()->getMoment()[1][1];
    const float y = scene.torque(*gyro).y;
    // The goal's look direction (0, 0, -1) seen from the turned part has
    // x = sin(angle): the torque turns the part back.
    EXPECT_NEAR(-3000.0f * myy * std::sin(angle), y, 3000.0f * myy * 1e-4f);
}

}  // namespace
