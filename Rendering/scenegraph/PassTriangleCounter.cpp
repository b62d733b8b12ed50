/*
 * Splits the render system's running face count among passes by giving each increase to whatever
 * was drawing before the current notification. beginFrame takes a first reading; queue and object
 * notifications then call flush for the pass in force and set the next one in current_, while
 * queuePass_ remembers what the group itself draws. endFrame keeps the split of a drawn frame.
 * Notifications outside that pair add nothing.
 */
#include "Rendering/scenegraph/PassTriangleCounter.h"

#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreRenderQueue.h>
#include <OgreRenderSystem.h>
#include <OgreSceneManager.h>
#include <OgreShadowCaster.h>
#include <OgreTechnique.h>

namespace Ogre {

namespace {

// The material of the darkening drawn through the stencil for each
// shadowed light under modulative stencil shadows.
const char* const kStencilModulationMaterial = "Ogre/StencilShadowModulationPass";

}  // namespace

PassTriangleCounter::PassTriangleCounter(SceneManager& sceneManager, RenderSystem& renderSystem)
    : sceneManager_(sceneManager), renderSystem_(renderSystem) {
    sceneManager_.addRenderObjectListener(this);
    sceneManager_.addRenderQueueListener(this);
}

PassTriangleCounter::~PassTriangleCounter() {
    sceneManager_.removeRenderQueueListener(this);
    sceneManager_.removeRenderObjectListener(this);
}

void PassTriangleCounter::beginFrame() {
    frame_.fill(0);
    counting_ = true;
    lastReading_ = renderSystem_._getFaceCount();
    queuePass_ = current_ = World;
}

void PassTriangleCounter::endFrame(bool drawn) {
    if (counting_ && drawn)
        last_ = frame_;
    counting_ = false;
}

PassTriangleCounter::Pass PassTriangleCounter::passOfQueueGroup(unsigned queueGroupId) {
    if (queueGroupId >= RENDER_QUEUE_OVERLAY)
        return Overlay;
    // The late sky group is numbered after the world's groups, so the range test alone would take
    // it for world.
    if (queueGroupId < RENDER_QUEUE_WORLD_GEOMETRY_1 || queueGroupId == RENDER_QUEUE_SKIES_LATE)
        return Sky;
    return World;
}

PassTriangleCounter::Pass PassTriangleCounter::passOfRender(const Renderable* renderable, const Ogre::Pass* pass,
                                                            Pass queuePass) {
    if (dynamic_cast<const ShadowRenderable*>(renderable))
        return ShadowVolumes;
    const Technique* technique = pass ? pass->getParent() : nullptr;
    const Material* material = technique ? technique->getParent() : nullptr;
    if (material && material->getName() == kStencilModulationMaterial)
        return ShadowedLight;
    return queuePass;
}

void PassTriangleCounter::flush(Pass pass) {
    if (!counting_)
        return;
    const std::size_t now = renderSystem_._getFaceCount();
    // A lower count means a restart, so all of it is new: from 500 to 620 adds 120, but from 500
    // to 80 adds 80.
    frame_[pass] += now >= lastReading_ ? now - lastReading_ : now;
    lastReading_ = now;
}

void PassTriangleCounter::preRenderQueues() {
    // Nothing is drawn between the restart of the count and the queues.
    lastReading_ = renderSystem_._getFaceCount();
}

void PassTriangleCounter::postRenderQueues() { flush(current_); }

void PassTriangleCounter::notifyRenderSingleObject(Renderable* rend, const Ogre::Pass* pass, const AutoParamDataSource*,
                                                   const LightList*, bool) {
    // The notification comes before the object is drawn, so the faces counted up to here belong to
    // the previous object; switching current_ first would charge them to this one.
    flush(current_);
    current_ = passOfRender(rend, pass, queuePass_);
}

void PassTriangleCounter::renderQueueStarted(uint8 queueGroupId, const String&, bool&) {
    // What other listeners drew as the group started belongs to the group.
    queuePass_ = current_ = passOfQueueGroup(queueGroupId);
    flush(current_);
}

void PassTriangleCounter::renderQueueEnded(uint8 queueGroupId, const String&, bool&) {
    // The last object's faces, with what other listeners drew as it ended.
    flush(current_);
    // A shadow volume or a darkening may have been the last object, so the pass goes back to the
    // group's own for draws made before the next group starts.
    queuePass_ = current_ = passOfQueueGroup(queueGroupId);
}

}  // namespace Ogre
