/*
 * Makes the library's scene manager treat the entity under the root's child "vntroot" as the
 * world, and gives it a sky box. Sphere and box queries report that entity after the base results,
 * and the shadow caster query reaches it through a replaced listener. Each render first empties a
 * cache of casters, then runs the base render, whose caster query fills the cache and reuses it
 * for later lights. The sky box is built by setSkyBox and queued at the end of each visibility
 * search that is not for shadow casters.
 */
#include "Rendering/scenegraph/VntSceneManager.h"

#include "Rendering/scenegraph/VntEntity.h"
#include "Rendering/scenegraph/VntSceneNode.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreRenderQueue.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

namespace Ogre {
namespace {

struct Face {
    const char* name;
    Vector3 normal;
    Vector3 up;
};

// Front, back, left, right, up, down: the inward normal and the up vector
// of each plane before the box's orientation.
const Face faces[6] = {
    {"Front", Vector3(0, 0, 1), Vector3(0, 1, 0)}, {"Back", Vector3(0, 0, -1), Vector3(0, 1, 0)},
    {"Left", Vector3(1, 0, 0), Vector3(0, 1, 0)},  {"Right", Vector3(-1, 0, 0), Vector3(0, 1, 0)},
    {"Up", Vector3(0, -1, 0), Vector3(0, 0, 1)},   {"Down", Vector3(0, 1, 0), Vector3(0, 0, -1)},
};

const uint8 skiesEarly = 5;
const uint8 skiesLate = 95;
const ushort skyPriority = 100;

}  // namespace

const String VntSceneManager::typeName = "VntSceneManager";

// Replaces the library's listener of the caster query: the world entity
// answers with its own sub-entities; other objects cast nothing.
class VntSceneManager::WorldCasterListener : public ShadowRenderer::ShadowCasterSceneQueryListener {
public:
    explicit WorldCasterListener(VntSceneManager* manager)
        : ShadowCasterSceneQueryListener(manager), manager_(manager) {}
    bool queryResult(MovableObject* object) override {
        // The world entity is the first object of the world node.
        SceneNode* node = object->getParentSceneNode();
        // Comparing with attached object 0 keeps further objects on the node from starting another
        // search; index 0 exists, since the object itself hangs on this node.
        if (node && node->getName() == "vntroot" && node->getAttachedObject(0) == object)
            manager_->findWorldCasters(mLight, mCamera, *mCasterList);
        return true;
    }
    bool queryResult(SceneQuery::WorldFragment*) override { return true; }

private:
    VntSceneManager* manager_;
};

namespace {

// Adds the world entity to the library's results, tested by its whole box and not per sub-entity.
class WorldSphereQuery : public DefaultSphereSceneQuery {
public:
    explicit WorldSphereQuery(VntSceneManager* manager) : DefaultSphereSceneQuery(manager), manager_(manager) {}
    void execute(SceneQueryListener* listener) override {
        DefaultSphereSceneQuery::execute(listener);
        VntEntity* world = manager_->worldEntity();
        // Flags and mask must share a bit: flags 6 with mask 4 pass, with mask 8 they do not. An
        // entity whose bounds were not set has a null box and is skipped.
        if (world && (world->getQueryFlags() & mQueryMask) && !world->getBoundingBox().isNull() &&
            mSphere.intersects(world->getWorldBoundingBox(true)))
            listener->queryResult(world);
    }

private:
    VntSceneManager* manager_;
};

// Follows the same steps as WorldSphereQuery, so a change to the mask or null-box rule belongs in
// both.
class WorldBoxQuery : public DefaultAxisAlignedBoxSceneQuery {
public:
    explicit WorldBoxQuery(VntSceneManager* manager) : DefaultAxisAlignedBoxSceneQuery(manager), manager_(manager) {}
    void execute(SceneQueryListener* listener) override {
        DefaultAxisAlignedBoxSceneQuery::execute(listener);
        VntEntity* world = manager_->worldEntity();
        if (world && (world->getQueryFlags() & mQueryMask) && !world->getBoundingBox().isNull() &&
            mAABB.intersects(world->getWorldBoundingBox(true)))
            listener->queryResult(world);
    }

private:
    VntSceneManager* manager_;
};

}  // namespace

SphereSceneQuery* VntSceneManager::createSphereQuery(const Sphere& sphere, uint32 mask) {
    auto* query = new WorldSphereQuery(this);
    query->setSphere(sphere);
    query->setQueryMask(mask);
    return query;
}

AxisAlignedBoxSceneQuery* VntSceneManager::createAABBQuery(const AxisAlignedBox& box, uint32 mask) {
    auto* query = new WorldBoxQuery(this);
    query->setBox(box);
    query->setQueryMask(mask);
    return query;
}

// Looks at direct children of the root and at the first object on each; nodes or objects of
// another type add nothing. Two fitting nodes with 300 and 12 sub-entities give 312.
std::size_t countSceneSubEntities(SceneNode& root) {
    std::size_t count = 0;
    for (Node* child : root.getChildren()) {
        auto* node = dynamic_cast<VntSceneNode*>(child);
        if (!node || node->numAttachedObjects() == 0)
            continue;
        if (auto* entity = dynamic_cast<VntEntity*>(node->getAttachedObject(0)))
            count += entity->subEntityCount();
    }
    return count;
}

// Searches anew on each call, so no stored pointer can outlive clearScene. Null when the node is
// missing, has nothing attached, or its first object is of another type.
VntEntity* VntSceneManager::worldEntity() {
    for (Node* child : getRootSceneNode()->getChildren())
        if (child->getName() == "vntroot") {
            auto* node = dynamic_cast<SceneNode*>(child);
            if (!node || node->numAttachedObjects() == 0)
                return nullptr;
            return dynamic_cast<VntEntity*>(node->getAttachedObject(0));
        }
    return nullptr;
}

VntSceneManager::VntSceneManager(const String& instanceName) : SceneManager(instanceName) {
    mShadowRenderer.mShadowCasterQueryListener.reset(new WorldCasterListener(this));
}

void VntSceneManager::_renderScene(Camera* camera, Viewport* viewport, bool includeOverlays) {
    // Reset before the base call, because the caster query inside it leads to findWorldCasters;
    // leftover casters would be pointers from an earlier render.
    casterSearches_ = 0;
    repeatLogged_ = false;
    renderCasters_.clear();
    SceneManager::_renderScene(camera, viewport, includeOverlays);
}

void VntSceneManager::findWorldCasters(const Light* light, const Camera* camera, std::vector<ShadowCaster*>& out) {
    // Counted before the world is looked up, so a failed first search also counts and later lights
    // get an empty list. With three shadowed lights, the first searches, the second logs and
    // copies, the third just copies.
    if (++casterSearches_ > 1) {
        // One render searches once: a second shadowed light gets the casters
        // the first search found.
        if (!repeatLogged_)
            LogManager::getSingleton().logMessage("VNT findShadowCastersForLight call repeated", LML_NORMAL);
        repeatLogged_ = true;
        out.insert(out.end(), renderCasters_.begin(), renderCasters_.end());
        return;
    }
    SceneNode* world = nullptr;
    for (Node* child : getRootSceneNode()->getChildren())
        if (child->getName() == "vntroot") {
            world = dynamic_cast<SceneNode*>(child);
            break;
        }
    if (!world) {
        LogManager::getSingleton().logMessage("VNT Missing or duplicate world node", LML_NORMAL);
        return;
    }
    if (world->numAttachedObjects() == 0)
        return;
    auto* entity = dynamic_cast<VntEntity*>(world->getAttachedObject(0));
    if (!entity)
        return;
    // The const is cast away because findShadowCasters shortens the camera's far distance during
    // its search and then restores it.
    entity->findShadowCasters(const_cast<Camera*>(camera), light, renderCasters_);
    out.insert(out.end(), renderCasters_.begin(), renderCasters_.end());
}

VntSceneManager::~VntSceneManager() {
    clearScene();
    destroyAllCameras();
    mSky.reset();
}

void VntSceneManager::clearScene() {
    SceneManager::clearScene();
    // The scene's nodes and entities are gone: the sky box is rebuilt by the
    // next enabled setSkyBox.
    skyBoxNode_ = nullptr;
    // Null pointers make setSkyBox create new nodes and skip destroyEntity; stale ones would lead
    // it to destroyed objects.
    mSkyBoxTopBottomNode = nullptr;
    skyBoxEntities_.fill(nullptr);
    skyBoxEnabled_ = false;
}

// Enabling rebuilds the six planes and their entities each time but keeps the nodes and face
// materials; disabling leaves everything in place and just stops the queueing.
void VntSceneManager::setSkyBox(bool enable, const String& materialName, Real distance, bool drawFirst,
                                const Quaternion& orientation, const String& groupName) {
    if (enable) {
        // Made at the first enable and then kept, so mSkyFolder has to be set before that.
        if (!mSky)
            mSky = std::make_shared<VntSky>(this, mSkyFolder, true);
        MaterialPtr source = MaterialManager::getSingleton().getByName(materialName, groupName);
        // An unknown material throws before the old sky box is touched, so that one stays in use.
        if (!source)
            OGRE_EXCEPT(Exception::ERR_INVALIDPARAMS, "Sky box material '" + materialName + "' not found.",
                        "VntSceneManager::setSkyBox");
        // With depth writes on, a sky drawn first would hide scene parts farther away than the
        // box.
        source->setDepthWriteEnabled(false);
        TextureUnitState* sourceUnit = source->getTechnique(0)->getPass(0)->getTextureUnitState(0);
        // Has to come before load, which makes the texture with the mipmap count set by then.
        sourceUnit->setNumMipmaps(0);
        source->load();
        source->getBestTechnique()->getPass(0)->getTextureUnitState(0)->setTextureAddressingMode(
            TextureUnitState::TAM_CLAMP);
        skyBoxDrawFirst_ = drawFirst;

        if (!skyBoxNode_) {
            skyBoxNode_ = createSceneNode("SkyBoxNode");
            mSkyBoxTopBottomNode = createSceneNode("SkyBoxTBNode");
            // The top and bottom faces get a quarter turn about the vertical axis that the four
            // sides do not, hence their own node.
            mSkyBoxTopBottomNode->setOrientation(Quaternion(Degree(-90), Vector3::UNIT_Y));
        } else {
            skyBoxNode_->detachAllObjects();
            mSkyBoxTopBottomNode->detachAllObjects();
        }

        MeshManager& meshes = MeshManager::getSingleton();
        MaterialManager& materials = MaterialManager::getSingleton();
        for (int i = 0; i < 6; ++i) {
            const String meshName = mName + "SkyBoxPlane_" + faces[i].name;
            if (meshes.resourceExists(meshName, groupName))
                meshes.remove(meshName, groupName);
            // n·x + d = 0 with d = distance: the plane lies `distance` behind
            // its inward normal, so it faces the camera at the box's centre.
            Plane plane;
            plane.normal = orientation * faces[i].normal;
            plane.d = distance;
            // Planes twice as wide as the distance meet at the edges: at distance 100 and without
            // rotation, the front one lies at z = -100 and spans 200 units.
            meshes.createPlane(meshName, groupName, plane, 2 * distance, 2 * distance, 1, 1, false, 1, 1, 1,
                               orientation * faces[i].up);

            const String entityName = mName + "SkyBoxPlane" + std::to_string(i);
            if (skyBoxEntities_[i])
                destroyEntity(entityName);
            Entity* entity = createEntity(entityName, meshName, groupName);
            entity->setCastShadows(false);
            skyBoxEntities_[i] = entity;

            // Each face has its own material because it can show another frame. One left from an
            // earlier call is overwritten from the source, so the settings below are applied
            // again.
            MaterialPtr face = materials.getByName(entityName, groupName);
            if (!face)
                face = source->clone(entityName, true, groupName);
            else
                source->copyDetailsTo(face);
            face->setDepthWriteEnabled(false);
            face->setSceneBlending(SBT_MODULATE);
            face->load();
            for (Technique* technique : face->getSupportedTechniques()) {
                TextureUnitState* unit = technique->getPass(0)->getTextureUnitState(0);
                // Frame numbers follow the order of faces, 0 for Front to 5 for Down. A unit with
                // too few frames keeps its current one, so a single image can serve six faces.
                if (unit && unsigned(i) < unit->getNumFrames())
                    unit->setCurrentFrame(unsigned(i));
            }
            entity->setMaterial(face);
            (i < 4 ? skyBoxNode_ : mSkyBoxTopBottomNode)->attachObject(entity);
        }
    }
    skyBoxEnabled_ = enable;
    skyBoxDistance_ = distance;
}

void VntSceneManager::_findVisibleObjects(Camera* camera, VisibleObjectsBoundsInfo* visibleBounds,
                                          bool onlyShadowCasters) {
    SceneManager::_findVisibleObjects(camera, visibleBounds, onlyShadowCasters);
    // The library's search is not virtual per node and culls every node by
    // its box; the program's nodes are never culled as a whole, so those the
    // library skipped are searched here.
    for (Node* child : getRootSceneNode()->getChildren()) {
        auto* node = dynamic_cast<VntSceneNode*>(child);
        // The negated test picks just the nodes the base search skipped; without it a node in view
        // would be searched twice.
        if (node && !camera->isVisible(node->_getWorldAABB()))
            node->_findVisibleObjects(camera, getRenderQueue(), visibleBounds, true, getDisplaySceneNodes(),
                                      onlyShadowCasters);
    }
    if (!onlyShadowCasters && skyBoxEnabled_ && skyBoxNode_)
        queueSkyBox(camera);
}

void VntSceneManager::queueSkyBox(Camera* camera) {
    const Vector3 p = camera->getDerivedPosition();
    // The box follows the camera's position but not its rotation, so the viewer can turn inside it
    // yet gets no nearer to a face.
    skyBoxNode_->setPosition(p);
    mSkyBoxTopBottomNode->setPosition(p);
    // The nodes were created without a parent, so the update of the scene tree does not reach
    // them; their transforms are refreshed here after the move.
    skyBoxNode_->_update(true, false);
    mSkyBoxTopBottomNode->_update(true, false);
    const uint8 q = skyBoxDrawFirst_ ? skiesEarly : skiesLate;
    RenderQueue* queue = getRenderQueue();
    for (Entity* entity : skyBoxEntities_)
        queue->addRenderable(entity->getSubEntity(0), q, skyPriority);
    if (mSky)
        mSky->queueForRendering(camera, queue, q);
}

SceneManager* VntSceneManagerFactory::createInstance(const String& instanceName) {
    return new VntSceneManager(instanceName);
}

void VntSceneManagerFactory::destroyInstance(SceneManager* instance) { delete instance; }

// The library picks a factory by this type name, so a caller asking for VntSceneManager::typeName
// gets this manager.
void VntSceneManagerFactory::initMetaData() const {
    mMetaData.typeName = VntSceneManager::typeName;
    mMetaData.worldGeometrySupported = false;
}

}  // namespace Ogre
