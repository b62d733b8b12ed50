/*
 * Checks a light record's defaults, the directional factory and the comparison operators. The
 * factory test builds its expected value from a default light, so it relies on both the defaults
 * and operator== being right; the equality test in turn changes a default light in one place at a
 * time.
 */
#include "V3D/GLight.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using V3D::GLight;

TEST(GLight, Defaults) {
    const GLight l;
    EXPECT_EQ(l.position, V3D::Vector4(0, 0, 0, 0));
    EXPECT_EQ(l.spotDirection, V3D::Vector3(0, 0, -1));
    EXPECT_EQ(l.spotCutoff, 180.0);
    EXPECT_EQ(l.attenuation[0], 1.0);
    EXPECT_EQ(l.attenuation[1], 0.0);
    EXPECT_EQ(l.attenuation[2], 0.0);
    EXPECT_EQ(l.color, V3D::Color3::white());
    EXPECT_FALSE(l.enabled);
    EXPECT_TRUE(l.specular);
    EXPECT_TRUE(l.diffuse);
}

TEST(GLight, DirectionalNormalisesTowardLightWithWZero) {
    // The vector has length 5, so it becomes (0, 0.6, 0.8). A w of 0 marks the position as a
    // direction, and the two flags are specular, then diffuse.
    const GLight l = GLight::directional(V3D::Vector3(0, 3, 4), V3D::Color3(0.5f, 0.25f, 1), false, true);
    EXPECT_NEAR(l.position.x, 0.0f, 1e-7f);
    EXPECT_NEAR(l.position.y, 0.6f, 1e-7f);
    EXPECT_NEAR(l.position.z, 0.8f, 1e-7f);
    EXPECT_EQ(l.position.w, 0.0f);
    EXPECT_EQ(l.color, V3D::Color3(0.5f, 0.25f, 1));
    EXPECT_FALSE(l.specular);
    EXPECT_TRUE(l.diffuse);
    // Everything else is the default light.
    GLight expected;
    // The computed position is copied over, so rounding in the normalisation cannot break the
    // exact comparison below.
    expected.position = l.position;
    expected.color = l.color;
    expected.specular = false;
    EXPECT_TRUE(l == expected);
}

TEST(GLight, EqualityComparesEveryField) {
    EXPECT_TRUE(GLight() == GLight());
    EXPECT_FALSE(GLight() != GLight());

    struct Case {
        const char* field;
        std::function<void(GLight&)> change;
    };
    // Each new value must differ from the default, or the case would prove nothing; enabled is
    // therefore set to true and the other two flags to false.
    const Case cases[] = {
        {"position.w", [](GLight& l) { l.position.w = 1; }},
        {"spotDirection.x", [](GLight& l) { l.spotDirection.x = 0.5f; }},
        {"spotCutoff", [](GLight& l) { l.spotCutoff = 45; }},
        {"attenuation[0]", [](GLight& l) { l.attenuation[0] = 2; }},
        {"attenuation[1]", [](GLight& l) { l.attenuation[1] = 0.1; }},
        {"attenuation[2]", [](GLight& l) { l.attenuation[2] = 0.01; }},
        {"color.b", [](GLight& l) { l.color.b = 0.5f; }},
        {"enabled", [](GLight& l) { l.enabled = true; }},
        {"specular", [](GLight& l) { l.specular = false; }},
        {"diffuse", [](GLight& l) { l.diffuse = false; }},
    };
    for (const Case& c : cases) {
        GLight changed;
        c.change(changed);
        EXPECT_TRUE(changed != GLight()) << c.field;
        EXPECT_FALSE(changed == GLight()) << c.field;
    }
}

}  // namespace
