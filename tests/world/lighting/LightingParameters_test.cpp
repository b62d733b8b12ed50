/*
 * Sets the fields of a parameter object, calls setTime with seconds since midnight, and compares
 * the sun, moon, light source and colours it leaves behind. The model and the latitude are set
 * before setTime, because the results are worked out there. Two helpers compare vectors and
 * colours component by component.
 */
#include "world/lighting/LightingParameters.h"

#include <gtest/gtest.h>

namespace {

using V3D::Color3;
using V3D::LightingParameters;
using V3D::Vector3;

// A tolerance of 0 demands equal components, which the tests use where one vector must be a copy
// of another.
void expectNear(const Vector3& expected, const Vector3& actual, float tolerance, const std::string& what) {
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

void expectColour(const Color3& expected, const Color3& actual, const std::string& what) {
    EXPECT_NEAR(expected.r, actual.r, 2e-6f) << what;
    EXPECT_NEAR(expected.g, actual.g, 2e-6f) << what;
    EXPECT_NEAR(expected.b, actual.b, 2e-6f) << what;
}

// Times are seconds since midnight: 21600 is 6:00 and 64800 is 18:00. Source 0 is the sun and 1
// the moon, so the sun takes over at 6:00 itself and the moon at 18:00 itself.
TEST(LightingParameters, TheSimpleModelPicksTheSunByDay) {
    struct Case {
        double tod;
        int source;
    };
    // The comparison with pi/2 is strict; at 18:00 the float sun angle lies
    // just above 3 pi/2.
    const Case cases[] = {{0, 1}, {21599, 1}, {21600, 0}, {43200, 0}, {64799, 0}, {64800, 1}};
    for (const Case& c : cases) {
        LightingParameters p;
        p.physicallyCorrect = false;
        p.setTime(c.tod);
        EXPECT_EQ(c.source, p.source) << c.tod;
    }
    LightingParameters noon;
    noon.physicallyCorrect = false;
    noon.setTime(43200);
    expectNear(Vector3(0, 1, 0), noon.sunPosition, 1e-6f, "noon sun");
    expectNear(noon.sunPosition, noon.lightDirection, 0, "light is the sun");
    LightingParameters midnight;
    midnight.physicallyCorrect = false;
    midnight.setTime(0);
    // Sun and moon stand opposite each other here, so the moon is overhead at midnight as the sun
    // is at noon.
    expectNear(Vector3(0, 1, 0), midnight.moonPosition, 1e-6f, "midnight moon");
}

TEST(LightingParameters, ColourTables) {
    struct Case {
        double tod;
        Color3 light, ambient, horizon, tint;
    };
    // The light of the last row fits a line from 0.1 at 66600 to 0.2 at 86400: 0.1 + 0.1 * 3400 /
    // 19800 = 0.11717172. The red of the tint at 22725 is a quarter of the way from its value at
    // 22500 to white at 23400: 0.6 + 0.4 / 4 = 0.7.
    const Case cases[] = {
        {0, Color3(0.2f, 0.2f, 0.2f), Color3(0, 0.1f, 0.3f), Color3(0.2f, 0.2f, 0.3f), Color3(0, 0, 0)},
        {43200, Color3(0.75f, 0.75f, 0.75f), Color3(0.4f, 0.4f, 0.4f), Color3(0.55f, 0.55f, 0.55f), Color3(1, 1, 1)},
        // Halfway between 22050 and 23400 in table A; on a key of table C.
        {22725, Color3(0.675f, 0.675f, 0.375f), Color3(0.2f, 0.2f, 0.2f), Color3(0.75f, 0.75f, 0.75f),
         Color3(0.7f, 0.68125f, 0.62875f)},
        {70000, Color3(0.11717172f, 0.11717172f, 0.11717172f), Color3(0, 0.017171717f, 0.13434343f),
         Color3(0.066868687f, 0.066868687f, 0.087171717f), Color3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        LightingParameters p;
        p.setTime(c.tod);
        const std::string at = std::to_string(c.tod);
        expectColour(c.light, p.lightColor, "light " + at);
        expectColour(c.ambient, p.ambient, "ambient " + at);
        expectColour(c.horizon, p.horizonAmbient, "horizon " + at);
        expectColour(c.tint, p.skyBoxTint, "tint " + at);
        expectColour(Color3(1, 1, 1), p.selfLitScale, "self-lit " + at);
    }
}

TEST(LightingParameters, TheTiltedSunAtNoonAndTheMoonPhase) {
    LightingParameters p;
    p.setTime(43200);
    // A unit vector that leans about 18.23 degrees from straight up, which equals the default
    // latitude of 41.7333 less 23.5 degrees.
    expectNear(Vector3(0, 0.9498f, 0.3129f), p.trueSunPosition, 2e-4f, "tilted noon sun");
    EXPECT_EQ(0, p.source);
    EXPECT_DOUBLE_EQ(0.75, p.moonPhase);
    p.setTime(86400);
    // The phase does not move with the day: it is still 0.75 after one day, and goes up by 1 after
    // a full 29.53 days, to 1.75 without wrapping.
    EXPECT_DOUBLE_EQ(0.75, p.moonPhase);
    p.setTime(29.53 * 86400);
    EXPECT_DOUBLE_EQ(1.75, p.moonPhase);
}

}  // namespace

namespace {

TEST(LightingParameters, KeysGiveTheirColoursExactlyAndTheNightTintIsBlack) {
    struct Case {
        double t;
        Color3 light, horizon, tint;
    };
    // Table C has a key at 22500 where table A is between 22050 and 23400;
    // table D is black from 66000 to the end of the day, on every day.
    const Case cases[] = {
        {0, Color3(0.2f, 0.2f, 0.2f), Color3(0.2f, 0.2f, 0.3f), Color3(0, 0, 0)},
        {86400, Color3(0.2f, 0.2f, 0.2f), Color3(0.2f, 0.2f, 0.3f), Color3(0, 0, 0)},
        {22500, Color3(0.65f, 0.65f, 0.25f), Color3(0.75f, 0.75f, 0.75f), Color3(0.6f, 0.575f, 0.505f)},
        {66000, Color3(0.1f, 0.08333333f, 0.08333333f), Color3(0.05666667f, 0.05666667f, 0.08f), Color3(0, 0, 0)},
        {80000, Color3(0.1676768f, 0.1676768f, 0.1676768f), Color3(0.08707071f, 0.08707071f, 0.1376768f),
         Color3(0, 0, 0)},
        {86399.5, Color3(0.1999975f, 0.1999975f, 0.1999975f), Color3(0.09999899f, 0.09999899f, 0.1699975f),
         Color3(0, 0, 0)},
        {3 * 86400 + 66000, Color3(0.1f, 0.08333333f, 0.08333333f), Color3(0.05666667f, 0.05666667f, 0.08f),
         Color3(0, 0, 0)},
    };
    // The horizon colour jumps at midnight: 86399.5 still gives just under 0.1 for red, while
    // 86400 counts as 0 of the next day and gives 0.2.
    for (const Case& c : cases) {
        LightingParameters p;
        p.setTime(c.t);
        const std::string at = std::to_string(c.t);
        expectColour(c.light, p.lightColor, "light " + at);
        expectColour(c.horizon, p.horizonAmbient, "horizon " + at);
        expectColour(c.tint, p.skyBoxTint, "tint " + at);
    }
    LightingParameters key;
    key.setTime(22500);
    // Exact equality, because a time that lies on a key must give the key's colour with no
    // interpolation rounding.
    EXPECT_EQ(0.75f, key.horizonAmbient.r);
    EXPECT_EQ(0.75f, key.horizonAmbient.b);
    key.setTime(0);
    EXPECT_EQ(0.3f, key.ambient.b);
    EXPECT_EQ(0.1f, key.ambient.g);
}

TEST(LightingParameters, TheSecondDayRepeatsTheFirstButTheMoonPhase) {
    LightingParameters first, second;
    first.physicallyCorrect = second.physicallyCorrect = false;
    first.setTime(30000);
    // 116400 less one day is 30000 exactly in a double, so the float results can be compared for
    // equality.
    second.setTime(30000 + 86400);
    EXPECT_EQ(first.sunPosition.x, second.sunPosition.x);
    EXPECT_EQ(first.sunPosition.y, second.sunPosition.y);
    EXPECT_EQ(first.moonPosition.y, second.moonPosition.y);
    EXPECT_EQ(first.source, second.source);
    expectColour(first.ambient, second.ambient, "ambient");
    EXPECT_DOUBLE_EQ(0.75, second.moonPhase);
}

TEST(LightingParameters, DefaultsAndCopies) {
    LightingParameters p;
    EXPECT_TRUE(p.physicallyCorrect);
    EXPECT_EQ(41.7333f, p.geoLatitude);
    EXPECT_DOUBLE_EQ(0.75, p.moonPhase);
    expectColour(Color3(0, 0, 0), p.skyBoxTint, "midnight tint");
    // At the default latitude the night sun is below -0.3: the moon lights.
    EXPECT_EQ(1, p.source);
    expectNear(p.trueMoonPosition, p.lightDirection, 0, "moon light");
    p.geoLatitude = 0;
    p.setTime(43200);
    LightingParameters copy;
    // The target was built at midnight with the default latitude, so a field compared below that
    // the assignment left out would show its old value.
    copy = p;
    EXPECT_EQ(0.0f, copy.geoLatitude);
    expectNear(p.trueSunPosition, copy.trueSunPosition, 0, "copied sun");
    expectNear(p.starVec, copy.starVec, 0, "copied stars");
    EXPECT_EQ(p.trueStarFrame.rotation[0][1], copy.trueStarFrame.rotation[0][1]);
}

}  // namespace
