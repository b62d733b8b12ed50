/*
 * Attaches a counting object to a scene node and renders one frame for each camera position, to
 * show that the object is queued even when the camera looks away from it. The node reports a box
 * reaching 10000 on each axis, whatever the size of its content.
 */
#include "EngineFixture.h"
#include "Rendering/scenegraph/EngineDriver.h"
#include "Rendering/scenegraph/VntSceneManager.h"
#include "Rendering/scenegraph/VntSceneNode.h"

#include <OgreCamera.h>
#include <OgreMovableObject.h>
#include <OgreSceneNode.h>

namespace {

// Counts how often it is queued; draws nothing.
class QueuedCounter : public Ogre::MovableObject {
public:
    // Ogre calls _updateRenderQueue when it queues an object for a frame, so the counter stands
    // for visibility. Its own box reaches only 1 from the centre.
    QueuedCounter() : Ogre::MovableObject("counter") {}
    const Ogre::String& getMovableType() const override { return type_; }
    const Ogre::AxisAlignedBox& getBoundingBox() const override { return box_; }
    Ogre::Real getBoundingRadius() const override { return 1; }
    void _updateRenderQueue(Ogre::RenderQueue*) override { ++queued; }
    void visitRenderables(Ogre::Renderable::Visitor*, bool) override {}
    int queued = 0;

private:
    Ogre::String type_ = "QueuedCounter";
    Ogre::AxisAlignedBox box_{Ogre::Vector3(-1), Ogre::Vector3(1)};
};

class VntSceneNodeTest : public sgt::EngineTest {};

TEST_F(VntSceneNodeTest, QueuedWhateverTheCameraSeesOfItsBox) {
    Ogre::VisualEngine& engine = start();
    Ogre::VntSceneManager& sm = *engine.sceneManager;
    Ogre::VntSceneNode node(&sm, "vntroot");
    sm.getRootSceneNode()->addChild(&node);
    QueuedCounter counter;
    node.attachObject(&counter);

    const struct {
        const char* what;
        Ogre::Vector3 position, lookAt;
    } cameras[] = {
        {"inside the box", Ogre::Vector3(0, 0, 100), Ogre::Vector3(0, 0, 0)},
        {"outside, facing away", Ogre::Vector3(0, 0, 30000), Ogre::Vector3(0, 0, 40000)},
    };
    Ogre::SceneNode* eye = sm.getRootSceneNode()->createChildSceneNode();
    eye->attachObject(engine.camera);
    for (const auto& c : cameras) {
        // The position comes first, since lookAt works out the turn from where the node stands.
        eye->setPosition(c.position);
        eye->lookAt(c.lookAt, Ogre::Node::TS_WORLD);
        counter.queued = 0;
        Ogre::renderFrame();
        EXPECT_EQ(counter.queued, 1) << c.what;
        EXPECT_EQ(node._getWorldAABB().getMaximum(), Ogre::Vector3(10000)) << c.what;
    }
    // Node and counter are locals of this test, so both links are undone before they go out of
    // scope.
    node.detachAllObjects();
    sm.getRootSceneNode()->removeChild(&node);
}

}  // namespace
