/*
 * Turns device facts into two separate choices, the large vertex buffer and square textures; the
 * override touches only the first.
 */
#include "Rendering/scenegraph/DeviceDecisions.h"

#include <OgreString.h>

namespace Ogre {

DeviceDecision decideDevice(const DeviceFacts& facts, std::int32_t largeVertexBufferOverride) {
    DeviceDecision d;
    // Memory is rounded down to whole mebibytes: exactly 32 MiB passes, while one byte less counts
    // as 31 and is refused.
    const bool refused = facts.maxVertexIndex < 65536u || StringUtil::match(facts.deviceName, "*Intel*", false) ||
                         StringUtil::match(facts.deviceName, "*GeForce*MX*", false) ||
                         (facts.vidMemSize & ~0xFFFFFu) < largeVertexBufferMinMemory;
    d.largeVertexBufferAllowed = !refused;
    d.useLargeVertexBuffer = d.largeVertexBufferAllowed;
    if (largeVertexBufferOverride == 0)
        d.useLargeVertexBuffer = false;
    else if (largeVertexBufferOverride == 1)
        d.useLargeVertexBuffer = true;
    d.textureSquareOnly = facts.textureSquareOnly;
    if (!facts.textureSquareOnly && StringUtil::match(facts.deviceName, "*Savage*", true)) {
        d.squareOnlyForced = true;
        d.textureSquareOnly = true;
    }
    return d;
}

}  // namespace Ogre
