// Splits the triangles the render system counts in a frame by the pass that
// drew them: the world's own pass (ambient and unshadowed light), the shadow
// volumes marked into the stencil, the shadowed light passes (the darkening
// drawn through the stencil, once per shadowed light), the sky, and the 2D
// overlay. It listens to the scene manager's render queues and single-object
// renders and reads the render system's running face count at each of them:
// the faces counted since the previous reading belong to the pass that was
// drawing, so draws made by other queue listeners (the 2D overlay) are
// counted too, in their queue group's pass.
#pragma once

#include <OgreRenderObjectListener.h>
#include <OgreRenderQueueListener.h>

#include <array>
#include <cstddef>

namespace Ogre {

class RenderSystem;
class SceneManager;

class PassTriangleCounter : public RenderObjectListener, public RenderQueueListener {
public:
    enum Pass { World, ShadowVolumes, ShadowedLight, Sky, Overlay, PassCount };
    using Split = std::array<std::size_t, PassCount>;

    // Listens to the scene manager until destroyed; neither may outlive the
    // other's use.
    PassTriangleCounter(SceneManager& sceneManager, RenderSystem& renderSystem);
    ~PassTriangleCounter() override;
    PassTriangleCounter(const PassTriangleCounter&) = delete;
    PassTriangleCounter& operator=(const PassTriangleCounter&) = delete;

    // Starts a frame's count; endFrame keeps it as the last frame's split
    // when the frame was drawn (a skipped frame leaves the last one's).
    void beginFrame();
    void endFrame(bool drawn);
    SceneManager& sceneManager() const { return sceneManager_; }
    // Each pass's triangles in the last frame that ended (all 0 before).
    const Split& lastFrame() const { return last_; }

    // The pass a queue group draws: the groups before the world's first
    // geometry group and the late sky group hold the sky, the overlay
    // group and those after it the 2D overlay, the others the world.
    static Pass passOfQueueGroup(unsigned queueGroupId);
    // The pass of one render: shadow-volume renderables mark shadows, the
    // stencil shadow darkening is the shadowed light; others draw in their
    // queue group's pass.
    static Pass passOfRender(const Renderable* renderable, const Ogre::Pass* pass, Pass queuePass);

    void notifyRenderSingleObject(Renderable* rend, const Ogre::Pass* pass, const AutoParamDataSource* source,
                                  const LightList* lights, bool suppressRenderStateChanges) override;
    void preRenderQueues() override;
    void postRenderQueues() override;
    void renderQueueStarted(uint8 queueGroupId, const String& invocation, bool& skipThisInvocation) override;
    void renderQueueEnded(uint8 queueGroupId, const String& invocation, bool& repeatThisInvocation) override;

private:
    // Gives the faces counted since the last reading to `pass`. The render
    // system restarts its count for each viewport's scene, before that
    // scene's queues; a count below the last reading has restarted too.
    void flush(Pass pass);

    SceneManager& sceneManager_;
    RenderSystem& renderSystem_;
    bool counting_ = false;
    std::size_t lastReading_ = 0;
    Pass queuePass_ = World;
    Pass current_ = World;
    Split frame_{};
    Split last_{};
};

}  // namespace Ogre
