// A render chunk: the reference-counted render proxy of one drawable, which
// owns one mesh and one material and answers the render scene's questions
// about them.
#pragma once

#include "Rendering/materials/Material.h"
#include "Rendering/mesh/Mesh.h"

#include "V3D/CoordinateFrame.h"

#include <limits>
#include <memory>

namespace V3D {
class GLight;
class RenderDevice;
}  // namespace V3D

namespace VNT::RenderBase {

class AggregateChunk;

class Chunk : public std::enable_shared_from_this<Chunk> {
public:
    explicit Chunk(float polygonOffset);
    virtual ~Chunk();
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    virtual bool hasOwnShadowVolume() const { return false; }
    // Draws the chunk's own shadow volume for a light; the render scene has
    // set the stencil and colour state. Only chunks with their own volume
    // draw anything.
    virtual void renderShadowVolume(V3D::RenderDevice& device, const V3D::GLight& light, bool withCaps,
                                    float extrusion) {
        (void)device, (void)light, (void)withCaps, (void)extrusion;
    }
    virtual bool castsShadows() const { return true; }
    virtual bool isDistanceCulled() const { return true; }
    virtual MaterialRef getMaterial() = 0;
    virtual MeshRef getMesh() = 0;
    virtual const V3D::CoordinateFrame& worldTransform() = 0;
    virtual void setRenderImportance(float importance) { renderImportance_ = importance; }
    virtual float getRenderImportance() const { return renderImportance_; }

    float polygonOffset() const { return polygonOffset_; }
    // About the world frame's origin; +infinity until the mesh is built.
    float boundingRadius() const { return boundingRadius_; }

    // Chunks alive in the process.
    static int liveCount();

    // The aggregate drawing this chunk in its place; empty when none. Kept
    // by the aggregating scene manager.
    std::weak_ptr<AggregateChunk> aggregate;

protected:
    float renderImportance_ = 0.0f;
    float polygonOffset_;
    float boundingRadius_ = std::numeric_limits<float>::infinity();
};

using ChunkRef = std::shared_ptr<Chunk>;

}  // namespace VNT::RenderBase
