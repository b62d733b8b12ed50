/*
 * Checks how decideDevice turns reported device facts and a user override into the settings the
 * renderer uses. Each table row fills a fresh DeviceFacts, so nothing carries over between rows.
 * The first test covers the large vertex buffer, and the second the restriction to square
 * textures.
 */
#include "Rendering/scenegraph/DeviceDecisions.h"

#include <gtest/gtest.h>

namespace {

using Ogre::decideDevice;
using Ogre::DeviceFacts;

// Unsigned 32-bit like the memory field, so products must stay below 4096 MiB or they wrap.
const std::uint32_t MiB = 1u << 20;

TEST(DeviceDecisions, LargeVertexBuffer) {
    struct Case {
        const char* what;
        // 65535 is the largest 16-bit index and is not enough for the large buffer.
        std::uint32_t maxVertexIndex;
        const char* name;
        std::uint32_t memory;
        // -1 leaves the choice to the device facts, 0 forces the buffer off and 1 forces it on.
        int override;
        // Depends on the facts alone, whatever the override says: the row forced off is still
        // allowed, and the rows forced on are still not.
        bool allowed;
        bool used;
    };
    // Index range, memory and device name must all pass. Memory is compared in bytes with 32 MiB
    // inclusive: 32 * MiB - MiB / 10 is 33449575, just short of 33554432. The two rows refused for
    // their name have the same memory and index range as the first row.
    const Case cases[] = {
        {"plenty", 0xFFFFFFFFu, "Unknown", 256 * MiB, -1, true, true},
        {"exactly 32 MiB", 0xFFFFFFFFu, "Unknown", 32 * MiB, -1, true, true},
        {"31.9 MiB", 0xFFFFFFFFu, "Unknown", 32 * MiB - MiB / 10, -1, false, false},
        {"32 MiB and some bytes", 0xFFFFFFFFu, "Unknown", 32 * MiB + 1000, -1, true, true},
        {"no memory figure", 0xFFFFFFFFu, "Unknown", 0, -1, false, false},
        {"16-bit indices only", 65535, "Unknown", 256 * MiB, -1, false, false},
        {"16-bit indices forced on", 65535, "Unknown", 256 * MiB, 1, false, true},
        {"31.9 MiB forced on", 0xFFFFFFFFu, "Unknown", 32 * MiB - MiB / 10, 1, false, true},
        {"forced off", 0xFFFFFFFFu, "Unknown", 256 * MiB, 0, true, false},
        {"an integrated part", 0xFFFFFFFFu, "Mobile intel(R) graphics", 256 * MiB, -1, false, false},
        {"an old budget card", 0xFFFFFFFFu, "geforce4 mx 440", 256 * MiB, -1, false, false},
        {"a later card of that maker", 0xFFFFFFFFu, "GeForce 8800", 256 * MiB, -1, true, true},
    };
    for (const Case& c : cases) {
        DeviceFacts facts;
        facts.maxVertexIndex = c.maxVertexIndex;
        facts.deviceName = c.name;
        facts.vidMemSize = c.memory;
        const Ogre::DeviceDecision d = decideDevice(facts, c.override);
        EXPECT_EQ(d.largeVertexBufferAllowed, c.allowed) << c.what;
        EXPECT_EQ(d.useLargeVertexBuffer, c.used) << c.what;
    }
}

TEST(DeviceDecisions, SquareOnlyTexturesForTheDeviceThatHidesIt) {
    struct Case {
        const char* name;
        bool reported;
        bool squareOnly;
        // True when the name imposed the restriction on a device that did not report it. If the
        // device reports it, the restriction holds but nothing was forced.
        bool forced;
    };
    // The name is matched with its exact case, so the row in capitals is left unrestricted.
    const Case cases[] = {
        {"S3 Savage4", false, true, true},
        {"S3 SAVAGE4", false, false, false},
        {"S3 Savage4", true, true, false},
        {"Unknown", false, false, false},
    };
    for (const Case& c : cases) {
        DeviceFacts facts;
        facts.deviceName = c.name;
        facts.vidMemSize = 64 * MiB;
        facts.textureSquareOnly = c.reported;
        const Ogre::DeviceDecision d = decideDevice(facts, -1);
        EXPECT_EQ(d.textureSquareOnly, c.squareOnly) << c.name << " reported " << c.reported;
        EXPECT_EQ(d.squareOnlyForced, c.forced) << c.name << " reported " << c.reported;
    }
}

}  // namespace
