/*
 * Checks the search clearSpawnOffset makes for a free place around a spawn point, comparing the
 * exact offsets it returns for given positions of others.
 */
#include "network/players/SpawnClearance.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VNT;

TEST(SpawnClearance, TheFirstClearPlaceOfTheSearchOrder) {
    struct Case {
        const char* what;
        std::vector<V3D::Vector3> others;
        V3D::Vector3 offset;
    };
    // The blocking positions lie 100 or 195 lower than this point, so height takes no part in the
    // search.
    const V3D::Vector3 at(0.0f, 100.0f, 0.0f);
    const Case cases[] = {
        {"nobody", {}, {0, 0, 0}},
        {"one far away", {{20, 0, 0}}, {0, 0, 0}},
        {"one below, at any height", {{1, -95, 1}}, {-5, 0, -5}},
        {"the first ring's first place taken too", {{0, 0, 0}, {-5, 0, -5}}, {0, 0, -5}},
        {"the others' order does not matter", {{-5, 0, -5}, {0, 0, 0}}, {0, 0, -5}},
    };
    for (const Case& c : cases) {
        const V3D::Vector3 offset = clearSpawnOffset(at, c.others);
        EXPECT_EQ(offset.x, c.offset.x) << c.what;
        EXPECT_EQ(offset.y, 0.0f) << c.what;
        EXPECT_EQ(offset.z, c.offset.z) << c.what;
    }
}

TEST(SpawnClearance, AFullFirstRingMovesToTheNext) {
    std::vector<V3D::Vector3> others;
    // Fills the centre and the eight places 5 around it, so the search starts the next ring at its
    // -10, -10 corner.
    for (int z = -1; z <= 1; ++z)
        for (int x = -1; x <= 1; ++x)
            others.emplace_back(float(x) * 5.0f, 0.0f, float(z) * 5.0f);
    const V3D::Vector3 offset = clearSpawnOffset(V3D::Vector3(0, 0, 0), others);
    EXPECT_EQ(offset.x, -10.0f);
    EXPECT_EQ(offset.z, -10.0f);
}
