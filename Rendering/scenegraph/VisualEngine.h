// The scene-graph engine of one game window: brings the library up once
// per process (root, resource location, render-system and particle
// plug-ins), then for its window embeds a render window in the game
// window's native window, takes the device's facts, decides on the large
// vertex buffer and makes the scene manager, camera, viewport and 2D
// overlay. Its destructor shuts those down and writes a leak report to the
// library's log. The library's headers stay out of this one.
#pragma once

#include "Rendering/scenegraph/FrameStatsHistory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Ogre {

class Camera;
class RenderWindow;
class TwoDManager;
class Viewport;
class VntSceneManager;

class VisualEngine {
public:
    struct Settings {
        // 0 and 1 both load the GL render system (there is no other here).
        std::int32_t renderSystem = 1;
        // The game window's native (X) window id; the render window is made
        // as its child.
        std::uint64_t windowHandle = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        // 0 or 1 probe the device, 2 off.
        std::int32_t antiAliasingRequest = 0;
        std::string logFileName;
    };

    VisualEngine();
    virtual ~VisualEngine();
    VisualEngine(const VisualEngine&) = delete;
    VisualEngine& operator=(const VisualEngine&) = delete;

    // Throws std::runtime_error on failure.
    void init(Settings settings);

    // Bytes of local video memory, asked once per process; 0 unknown.
    static std::uint32_t queryVideoMemory();

    // Removes the textures only the resource system still holds, except
    // those whose name matches one of the patterns ("*" any text,
    // case-sensitive). Each removal is logged.
    static void purgeUnusedTextures(const std::vector<std::string>& keepPatterns);

    bool use32BitIndices() const { return use32BitIndices_; }

    VntSceneManager* sceneManager = nullptr;
    Camera* camera = nullptr;
    RenderWindow* renderWindow = nullptr;
    Viewport* viewport = nullptr;
    TwoDManager* twoDManager = nullptr;
    FrameStatsHistory frameStats;
    std::uint32_t vidMemSize = 0;
    bool useLargeVertexBuffer = false;
    // -1 decide at start-up, 0 force off, 1 force on; set before init.
    std::int32_t largeVertexBufferOverride = -1;
    // Depth-buffer bits, -1 when not probed.
    std::int32_t zbufferBits = -1;
    // 1 on, 2 off, 0 not decided.
    std::int32_t antiAliasing = 0;
    bool softwareVertexProcessing = false;
    bool textureSquareOnly = false;
    bool supportDepthBias = true;

private:
    void initRoot(const Settings& settings);
    void probeDevice(const Settings& settings);

    bool use32BitIndices_ = false;
};

}  // namespace Ogre
