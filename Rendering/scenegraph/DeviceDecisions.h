// The start-up decisions the engine takes from the device's facts, apart
// from the device so that any values can be put in: whether geometry may
// share one large vertex buffer (with 32-bit indices), and whether square
// textures are required.
#pragma once

#include <cstdint>
#include <string>

namespace Ogre {

struct DeviceFacts {
    std::uint32_t maxVertexIndex = 0xFFFFFFFFu;
    std::string deviceName = "Unknown";
    std::uint32_t vidMemSize = 0;
    bool textureSquareOnly = false;
};

struct DeviceDecision {
    // The start-up decision before any override; what is logged.
    bool largeVertexBufferAllowed = false;
    // After the override: use32BitIndices and useLargeVertexBuffer.
    bool useLargeVertexBuffer = false;
    bool textureSquareOnly = false;
    // True when the device claims no square-only textures but is known
    // to need them ("VNT Savage lies").
    bool squareOnlyForced = false;
};

// The video memory below which the large buffer is refused.
constexpr std::uint32_t largeVertexBufferMinMemory = 32u << 20;

// override: -1 decide, 0 force off, 1 force on.
DeviceDecision decideDevice(const DeviceFacts& facts, std::int32_t largeVertexBufferOverride);

}  // namespace Ogre
