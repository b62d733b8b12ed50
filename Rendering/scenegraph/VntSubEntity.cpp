/*
 * Draws one piece of an entity under a world matrix of its own and builds the stencil shadow
 * volume for it. A piece has two sub-mesh slots: the detail number picks the one to draw, while
 * shadows and bounds go through shadowMesh, which has its own order of preference. The boxes for
 * culling and shadow caps all grow from that mesh's radius. The volume is made from the edge list
 * of a separate sub-mesh, with renderables that are created on first use, kept for later calls and
 * deleted with the piece.
 */
#include "Rendering/scenegraph/VntSubEntity.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreLight.h>

#include <algorithm>
#include <stdexcept>

namespace Ogre {
namespace {

// The boxes handed out by the bound queries; the caller uses each before
// the next call.
AxisAlignedBox worldBox;
// Separate from worldBox, so extruding the dark cap does not alter the light cap's box. Both are
// shared by all sub-entities.
AxisAlignedBox darkCapBox;

// Keeps only the pointer, so the text must outlive the exception, as a string literal does.
struct Error : std::exception {
    explicit Error(const char* text) : text(text) {}
    const char* what() const noexcept override { return text; }
    const char* text;
};

}  // namespace

VntSubEntity::VntSubEntity(Entity* parent) : SubEntity(parent, nullptr) {}

// A non-zero detail puts the sub-mesh in the second slot and leaves the library's own slot null,
// matching the choice made in getRenderOperation.
VntSubEntity::VntSubEntity(Entity* parent, SubMesh* subMesh, int detail)
    : SubEntity(parent, detail == 0 ? subMesh : nullptr),
      detailOne_(detail == 0 ? nullptr : subMesh),
      detail_(detail) {}

VntSubEntity::~VntSubEntity() {
    for (ShadowRenderable* r : shadowRenderables_)
        delete r;
}

// Every index other than 0 means the second slot. Which slot is drawn does not change here.
void VntSubEntity::setSubMeshForDetail(int index, SubMesh* subMesh) {
    if (index == 0)
        mSubMesh = subMesh;
    else
        detailOne_ = subMesh;
}

SubMesh* VntSubEntity::getSubMeshForDetail(int index) const { return index == 0 ? mSubMesh : detailOne_; }

// There is no fallback to the other slot: if the chosen one is null, op is left as the caller
// passed it.
void VntSubEntity::getRenderOperation(RenderOperation& op) {
    SubMesh* sub = detail_ != 0 ? detailOne_ : mSubMesh;
    if (sub)
        sub->_getRenderOperation(op, 0);
}

// Gives the piece's own matrix as the complete world transform; the parent entity's node is not
// multiplied in.
void VntSubEntity::getWorldTransforms(Matrix4* xform) const { *xform = worldMatrix; }

Real VntSubEntity::getSquaredViewDepth(const Camera* camera) const {
    return worldPosition().squaredDistance(camera->getDerivedPosition());
}

// An explicit shadow mesh wins, then the second slot, then the first. The drawn detail plays no
// part, so a piece drawn with detail 0 still casts from the second slot when that is filled.
SubMesh* VntSubEntity::shadowMesh() const {
    if (shadowSubMesh)
        return shadowSubMesh;
    return detailOne_ ? detailOne_ : mSubMesh;
}

float VntSubEntity::radiusOf(const SubMesh* subMesh) {
    // Every sub-mesh made for the world is a separate sub-mesh or a
    // sub-mesh of the shared mesh; only the former carries a radius.
    if (!subMesh || subMesh->parent)
        return 0;
    return static_cast<const SeparateSubMesh*>(subMesh)->boundingRadius;
}

EdgeData* VntSubEntity::getEdgeList() { throw Error("VNT VntSubEntity::getEdgeList(): should not be called"); }

bool VntSubEntity::hasEdgeList() { throw Error("VNT VntSubEntity::hasEdgeList(): should not be called"); }

const AxisAlignedBox& VntSubEntity::getWorldBoundingBox(bool) const {
    const Vector3 p = worldPosition();
    // A radius of 10 gives a half side of 17, so a box 34 wide. A missing or shared sub-mesh has
    // radius 0, and the box shrinks to a point.
    const Real r = 1.7f * radiusOf(shadowMesh());
    worldBox.setExtents(p - Vector3(r), p + Vector3(r));
    return worldBox;
}

const AxisAlignedBox& VntSubEntity::getLightCapBounds() const { return getWorldBoundingBox(false); }

const AxisAlignedBox& VntSubEntity::getDarkCapBounds(const Light& light, Real dirLightExtrusionDist) const {
    darkCapBox = getLightCapBounds();
    // A directional light has no position or range to measure from, so the caller's distance
    // applies; other lights use what is left of their range.
    const Real distance =
        light.getType() == Light::LT_DIRECTIONAL ? dirLightExtrusionDist : getPointExtrusionDistance(&light);
    extrudeBounds(darkCapBox, light.getAs4DVector(), distance);
    return darkCapBox;
}

// With a range of 100, a piece 30 away is extruded by 70; one 130 away would give -30 and is held
// at 0.
Real VntSubEntity::getPointExtrusionDistance(const Light* light) const {
    const Real toLight = (worldPosition() - light->getDerivedPosition()).length();
    return std::max<Real>(light->getAttenuationRange() - toLight, 0);
}

const ShadowCaster::ShadowRenderableList& VntSubEntity::getShadowVolumeRenderableList(
    ShadowTechnique, const Light* light, HardwareIndexBufferSharedPtr* indexBuffer, size_t* indexBufferUsedSize,
    bool extrudeVertices, Real extrusionDistance, unsigned long flags) {
    SubMesh* m = shadowMesh();
    // Only separate sub-meshes carry the edge data used below; for others the list comes back as
    // it stands, empty if it was never filled.
    if (!m || m->parent)
        return shadowRenderables_;
    auto* mesh = static_cast<SeparateSubMesh*>(m);
    mesh->buildEdgeList();
    // Edges and vertices are in the mesh's own space, so the light is brought there too. A
    // directional light has w = 0, so the translation drops out and only its direction is
    // transformed.
    const Vector4 lightPos = Affine3(worldMatrix).inverse() * light->getAs4DVector();
    EdgeData* edges = mesh->edgeData;
    if (!edges)
        return shadowRenderables_;
    // One renderable per edge group, made by the first call only. That call's extrudeVertices
    // therefore also settles whether they have separate light caps.
    if (shadowRenderables_.empty()) {
        shadowRenderables_.resize(edges->edgeGroups.size());
        for (size_t i = 0; i < edges->edgeGroups.size(); ++i)
            shadowRenderables_[i] =
                new VntSubEntityShadowRenderable(indexBuffer, edges->edgeGroups[i].vertexData, !extrudeVertices, this);
    }
    for (size_t i = 0; i < edges->edgeGroups.size(); ++i) {
        auto* r = static_cast<VntSubEntityShadowRenderable*>(shadowRenderables_[i]);
        if (extrudeVertices) {
            // Software extrusion: the first half of the buffer keeps the original positions and
            // the second half receives those pushed away from the light.
            ShadowCaster::extrudeVertices(r->getPositionBuffer(), edges->edgeGroups[i].vertexData->vertexCount,
                                          lightPos, extrusionDistance);
            r->getPositionBuffer()->suppressHardwareUpdate(false);
        }
    }
    // Must come before generateShadowVolume, which finds the silhouette by comparing the facing of
    // the triangles on both sides of an edge.
    updateEdgeListLightFacing(edges, lightPos);
    generateShadowVolume(edges, *indexBuffer, *indexBufferUsedSize, light, shadowRenderables_, flags);
    return shadowRenderables_;
}

VntSubEntity::VntSubEntityShadowRenderable::VntSubEntityShadowRenderable(HardwareIndexBufferSharedPtr* indexBuffer,
                                                                         const VertexData* vertexData,
                                                                         bool createSeparateLightCap,
                                                                         VntSubEntity* parent, bool isLightCap)
    : source_(vertexData), parent_(parent) {
    mRenderOp.indexData = new IndexData();
    mRenderOp.indexData->indexBuffer = *indexBuffer;
    mRenderOp.indexData->indexStart = 0;
    mRenderOp.vertexData = new VertexData();
    const VertexElement* position = vertexData->vertexDeclaration->findElementBySemantic(VES_POSITION);
    positionBinding_ = position->getSource();
    positionBuffer_ = vertexData->vertexBufferBinding->getBuffer(positionBinding_);
    // The source's position buffer is shared, not copied, and bound again as source 0. Positions
    // are read as three floats at offset 0, so each vertex in that buffer must begin with them.
    mRenderOp.vertexData->vertexDeclaration->addElement(0, 0, VET_FLOAT3, VES_POSITION);
    mRenderOp.vertexData->vertexBufferBinding->setBinding(0, positionBuffer_);
    // Present only if the vertex data was prepared for extrusion by a vertex program, which
    // receives this value as a one-float texture coordinate.
    if (vertexData->hardwareShadowVolWBuffer) {
        wBuffer_ = vertexData->hardwareShadowVolWBuffer;
        mRenderOp.vertexData->vertexDeclaration->addElement(1, 0, VET_FLOAT1, VES_TEXTURE_COORDINATES, 0);
        mRenderOp.vertexData->vertexBufferBinding->setBinding(1, wBuffer_);
    }
    mRenderOp.vertexData->vertexStart = vertexData->vertexStart;
    // The volume needs originals and extruded copies, the light cap only the originals: 100 source
    // vertices give 200 and 100.
    mRenderOp.vertexData->vertexCount = isLightCap ? vertexData->vertexCount : vertexData->vertexCount * 2;
    // The cap is built with its own cap request off, which ends the recursion after one level.
    if (createSeparateLightCap)
        mLightCap = new VntSubEntityShadowRenderable(indexBuffer, vertexData, false, parent, true);
}

// Frees just the index and vertex descriptions made here; the hardware buffers are
// reference-counted and the source vertex data is not owned.
VntSubEntity::VntSubEntityShadowRenderable::~VntSubEntityShadowRenderable() {
    delete mRenderOp.indexData;
    delete mRenderOp.vertexData;
}

void VntSubEntity::VntSubEntityShadowRenderable::getWorldTransforms(Matrix4* xform) const {
    parent_->getWorldTransforms(xform);
}

bool VntSubEntity::VntSubEntityShadowRenderable::isVisible() const { return parent_->isVisible(); }

void VntSubEntity::VntSubEntityShadowRenderable::rebindIndexBuffer(const HardwareIndexBufferSharedPtr& indexBuffer) {
    mRenderOp.indexData->indexBuffer = indexBuffer;
    // The cap has index data of its own and would otherwise keep using the old buffer.
    if (mLightCap)
        mLightCap->rebindIndexBuffer(indexBuffer);
}

}  // namespace Ogre
