// The program's scene node: never culled as a whole (its world box is a
// fixed large box), its derived transform is its own (it hangs directly
// under the root), and it reaches the process-wide table of bounding
// spheres by sub-mesh with which entities cull their sub-entities.
#pragma once

#include <OgreMatrix4.h>
#include <OgreSceneNode.h>
#include <OgreSphere.h>

#include <map>
#include <memory>

namespace Ogre {

class VntSceneNode : public SceneNode {
public:
    // Half the side of the fixed world box.
    static constexpr Real worldBoxExtent = 10000;

    VntSceneNode(SceneManager* creator, const String& name);
    ~VntSceneNode() override;

    // Takes the own orientation, position and scale as the derived ones and
    // sets the fixed world box; children, listeners and bounds are left.
    void _update(bool updateChildren, bool parentHasChanged) override;
    void _updateBounds() override;
    // Queues the attached objects (and children) without testing the
    // node's own box against the camera.
    void _findVisibleObjects(Camera* camera, RenderQueue* queue, VisibleObjectsBoundsInfo* visibleBounds,
                             bool includeChildren = true, bool displayNodes = false, bool onlyShadowCasters = false);

    // Extra transforms by key; a null key is the node's own full transform.
    virtual void setTransform(const void* key, const Matrix4& transform);
    // Throws std::runtime_error "Transform map error" for an unknown key.
    virtual const Matrix4& getTransform(const void* key);
    virtual bool hasTransform(const void* key) const;

    // The process-wide sphere table (shared by every node).
    virtual void setSubMeshSphere(const SubMesh* key, const Sphere& sphere);
    // Throws std::runtime_error "bsphere map error" for an unknown key.
    virtual const Sphere& getSubMeshSphere(const SubMesh* key) const;
    virtual bool hasSubMeshSphere(const SubMesh* key) const;

protected:
    void updateFromParentImpl() const override;

private:
    std::map<const void*, std::unique_ptr<Matrix4>> transforms_;
    mutable Matrix4 fullTransform_;
};

// True when the key was in the sphere table and has been erased.
bool eraseSubMeshSphere(const SubMesh* key);
// Entries of the sphere table; false (and 0) while it does not exist.
bool subMeshSphereCount(size_t* count);

}  // namespace Ogre
