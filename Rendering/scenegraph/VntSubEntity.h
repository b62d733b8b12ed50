// One render chunk inside the world entity: a sub-entity whose sub-mesh,
// world matrix and detail index are set from outside every frame, and
// which is its own stencil shadow caster. It casts from its chunk's shadow
// box (or, without one, from its detail-1 or detail-0 sub-mesh) and builds
// its shadow volume renderables from that sub-mesh's edge list.
#pragma once

#include "Rendering/scenegraph/MeshServices.h"

#include <OgreShadowCaster.h>
#include <OgreSubEntity.h>

#include <vector>

namespace Ogre {

class VntSubEntity : public SubEntity, public ShadowCaster {
public:
    class VntSubEntityShadowRenderable : public ShadowRenderable {
    public:
        VntSubEntityShadowRenderable(HardwareIndexBufferSharedPtr* indexBuffer, const VertexData* vertexData,
                                     bool createSeparateLightCap, VntSubEntity* parent, bool isLightCap = false);
        ~VntSubEntityShadowRenderable() override;
        VntSubEntityShadowRenderable(const VntSubEntityShadowRenderable&) = delete;
        VntSubEntityShadowRenderable& operator=(const VntSubEntityShadowRenderable&) = delete;

        void getWorldTransforms(Matrix4* xform) const override;
        bool isVisible() const override;
        void rebindIndexBuffer(const HardwareIndexBufferSharedPtr& indexBuffer) override;
        const HardwareVertexBufferSharedPtr& getPositionBuffer() const { return positionBuffer_; }

    private:
        HardwareVertexBufferSharedPtr positionBuffer_;
        HardwareVertexBufferSharedPtr wBuffer_;
        const VertexData* source_;
        unsigned short positionBinding_;
        VntSubEntity* parent_;
    };

    explicit VntSubEntity(Entity* parent);
    VntSubEntity(Entity* parent, SubMesh* subMesh, int detail);
    ~VntSubEntity() override;
    VntSubEntity(const VntSubEntity&) = delete;
    VntSubEntity& operator=(const VntSubEntity&) = delete;

    void setSubMeshForDetail(int index, SubMesh* subMesh);
    SubMesh* getSubMeshForDetail(int index) const;
    void setDetail(int index) { detail_ = index; }
    int getDetail() const { return detail_; }
    // The material itself, without the library's lookup by name.
    void setMaterial(const MaterialPtr& material) { mMaterialPtr = material; }
    const MaterialPtr& currentMaterial() const { return mMaterialPtr; }

    // Renderable: the sub-mesh of the current detail and the own matrix.
    void getRenderOperation(RenderOperation& op) override;
    void getWorldTransforms(Matrix4* xform) const override;
    Real getSquaredViewDepth(const Camera* camera) const override;

    virtual void setPriority(float priority) { priority_ = priority; }
    virtual float getPriority() const { return priority_; }

    // The sub-entity's own world matrix: translation = chunk position,
    // rotation = chunk rotation.
    Matrix4 worldMatrix = Matrix4::IDENTITY;
    bool castShadows = true;
    // The chunk's shadow box; not owned.
    SeparateSubMesh* shadowSubMesh = nullptr;

    // The sub-mesh shadows are cast from.
    SubMesh* shadowMesh() const;
    Vector3 worldPosition() const { return worldMatrix.getTrans(); }

    // ShadowCaster.
    bool getCastShadows() const override { return castShadows; }
    // Asking for the library's edge list is an error: both throw.
    EdgeData* getEdgeList() override;
    bool hasEdgeList();
    // The cube of 1.7 x the shadow mesh's radius around the position. One
    // box shared by all sub-entities, overwritten by each call.
    const AxisAlignedBox& getWorldBoundingBox(bool derive = false) const override;
    const AxisAlignedBox& getLightCapBounds() const override;
    const AxisAlignedBox& getDarkCapBounds(const Light& light, Real dirLightExtrusionDist) const override;
    const ShadowRenderableList& getShadowVolumeRenderableList(ShadowTechnique technique, const Light* light,
                                                              HardwareIndexBufferSharedPtr* indexBuffer,
                                                              size_t* indexBufferUsedSize, bool extrudeVertices,
                                                              Real extrusionDistance, unsigned long flags = 0) override;
    Real getPointExtrusionDistance(const Light* light) const override;

    // The bounding radius of a separate sub-mesh, 0 for another one.
    static float radiusOf(const SubMesh* subMesh);

private:
    SubMesh* detailOne_ = nullptr;
    int detail_ = 0;
    float priority_ = 0;
    ShadowRenderableList shadowRenderables_;
};

}  // namespace Ogre
