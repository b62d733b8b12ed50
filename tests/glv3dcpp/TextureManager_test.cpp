#include "GLV3D/TextureManager.h"

#include "V3D/TextureFormat.h"

#include <gtest/gtest.h>

namespace {

using V3D::TextureManager;

TEST(TextureManager, KeysAndHashes) {
    // The standard check value of this CRC without the final inversion.
    EXPECT_EQ(TextureManager::crc32("123456789"), ~0xCBF43926u);
    TextureManager::TextureArgs a{"t.png", V3D::TextureFormat::RGB8(), 1, 3, 2, 1.2};
    TextureManager::TextureArgs b = a;
    b.brightness = 1.7;
    EXPECT_EQ(a.hashCode(), b.hashCode());
    EXPECT_FALSE(a == b);
    b.brightness = 1.2;
    EXPECT_TRUE(a == b);
    b.interpolate = 4;
    EXPECT_EQ(b.hashCode() - a.hashCode(), 1027u);
}

}  // namespace
