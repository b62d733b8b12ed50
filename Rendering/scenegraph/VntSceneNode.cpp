/*
 * Scene nodes that ignore their parents' transforms and are not tested against the camera as a
 * whole: a node's own orientation, position and scale become its derived ones, and visibility is
 * decided per attached object during the queueing walk. Each node also stores matrices under
 * caller-chosen keys. Bounding spheres live in one table behind all nodes, so a sphere set through
 * one node can be read through another. Setters insert or overwrite, while getters throw on an
 * unknown key, so a caller that is unsure asks the has-methods first.
 */
#include "Rendering/scenegraph/VntSceneNode.h"

#include <OgreCamera.h>
#include <OgreMovableObject.h>
#include <OgreRenderQueue.h>
#include <OgreSceneManager.h>

#include <stdexcept>

namespace Ogre {
namespace {

using SphereTable = std::map<const SubMesh*, Sphere>;

// Created by the first sphere registered, never destroyed: meshes are
// released during shut-down after the nodes are gone.
SphereTable* sphereTable = nullptr;

}  // namespace

VntSceneNode::VntSceneNode(SceneManager* creator, const String& name) : SceneNode(creator, name) {}

VntSceneNode::~VntSceneNode() { transforms_.clear(); }

// The parent is not read: a node at (5,0,0) under a parent at (10,0,0) derives (5,0,0), not
// (15,0,0).
void VntSceneNode::updateFromParentImpl() const {
    mDerivedOrientation = mOrientation;
    mDerivedPosition = mPosition;
    mDerivedScale = mScale;
}

void VntSceneNode::_update(bool, bool) {
    updateFromParentImpl();
    // Makes the next _getFullTransform rebuild its matrix from the derived values just set, rather
    // than return the old one.
    mCachedTransformOutOfDate = true;
    mNeedParentUpdate = false;
    // The box is centred on the world origin, not on the node: -10000 to 10000 on each axis,
    // wherever the node stands.
    mWorldAABB.setExtents(Vector3(-worldBoxExtent), Vector3(worldBoxExtent));
}

// Replaces the fixed box by the union of the objects and child nodes. It starts from null because
// merging can only enlarge a box; a node without either keeps the null box until _update sets the
// fixed one again.
void VntSceneNode::_updateBounds() {
    mWorldAABB.setNull();
    for (MovableObject* object : mObjectsByName)
        mWorldAABB.merge(object->getWorldBoundingBox(true));
    for (Node* child : getChildren())
        if (auto* node = dynamic_cast<SceneNode*>(child))
            mWorldAABB.merge(node->_getWorldAABB());
}

void VntSceneNode::_findVisibleObjects(Camera* camera, RenderQueue* queue, VisibleObjectsBoundsInfo* visibleBounds,
                                       bool includeChildren, bool displayNodes, bool onlyShadowCasters) {
    for (MovableObject* object : mObjectsByName) {
        // Comes before isVisible, whose answer can depend on the distance to the camera worked out
        // here.
        object->_notifyCurrentCamera(camera);
        if (object->isVisible() && (!onlyShadowCasters || object->getCastShadows())) {
            object->_updateRenderQueue(queue);
            if (visibleBounds)
                visibleBounds->merge(object->getWorldBoundingBox(true), object->getWorldBoundingSphere(true), camera);
        }
    }
    if (includeChildren) {
        for (Node* child : getChildren()) {
            // The narrower type is tried first, because a VntSceneNode would also pass the
            // SceneNode cast.
            if (auto* vnt = dynamic_cast<VntSceneNode*>(child))
                vnt->_findVisibleObjects(camera, queue, visibleBounds, includeChildren, displayNodes,
                                         onlyShadowCasters);
            else if (auto* node = dynamic_cast<SceneNode*>(child))
                node->_findVisibleObjects(camera, queue, visibleBounds, includeChildren, displayNodes,
                                          onlyShadowCasters);
        }
    }
// The node's own debug renderable and box are reached through these calls
// in this library version.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (displayNodes)
        queue->addRenderable(getDebugRenderable(1));
    if (getShowBoundingBox() || (mCreator && mCreator->getShowBoundingBoxes()))
        _addBoundingBoxToQueue(queue);
#pragma GCC diagnostic pop
}

// An existing matrix is overwritten in place, so a reference obtained earlier from getTransform
// stays valid and shows the new value.
void VntSceneNode::setTransform(const void* key, const Matrix4& transform) {
    std::unique_ptr<Matrix4>& slot = transforms_[key];
    if (!slot)
        slot = std::make_unique<Matrix4>(transform);
    else
        *slot = transform;
}

const Matrix4& VntSceneNode::getTransform(const void* key) {
    if (!key) {
        // The result is a copy held in the node, and the next call with a null key overwrites it.
        fullTransform_ = _getFullTransform();
        return fullTransform_;
    }
    auto it = transforms_.find(key);
    if (it == transforms_.end())
        throw std::runtime_error("Transform map error");
    return *it->second;
}

bool VntSceneNode::hasTransform(const void* key) const { return transforms_.count(key) != 0; }

void VntSceneNode::setSubMeshSphere(const SubMesh* key, const Sphere& sphere) {
    if (!sphereTable)
        sphereTable = new SphereTable;
    auto it = sphereTable->find(key);
    if (it == sphereTable->end())
        sphereTable->emplace(key, sphere);
    else
        it->second = sphere;
}

// A table not yet created and a key not in it give the same error.
const Sphere& VntSceneNode::getSubMeshSphere(const SubMesh* key) const {
    if (!sphereTable)
        throw std::runtime_error("bsphere map error");
    auto it = sphereTable->find(key);
    if (it == sphereTable->end())
        throw std::runtime_error("bsphere map error");
    return it->second;
}

bool VntSceneNode::hasSubMeshSphere(const SubMesh* key) const { return sphereTable && sphereTable->count(key) != 0; }

bool eraseSubMeshSphere(const SubMesh* key) { return sphereTable && sphereTable->erase(key) != 0; }

// The count is written in both cases, so the pointer must not be null; true with 0 means a table
// that exists but is empty.
bool subMeshSphereCount(size_t* count) {
    *count = sphereTable ? sphereTable->size() : 0;
    return sphereTable != nullptr;
}

}  // namespace Ogre
