// One chunk drawn in place of many: the merged mesh of static chunks that
// share a material and drawing flags, in a frame centred on their bounds.
// Its members are held here and point back at it weakly; while they are
// members they are not in the render scene's list.
#pragma once

#include "Rendering/chunks/Chunk.h"

#include "GLV3D/VAR.h"
#include "GLV3D/VARArea.h"

#include "V3D/Vector4.h"

#include <cstdint>
#include <vector>

namespace VNT::RenderBase {

class AggregateChunk : public Chunk {
public:
    // Takes the depth offset, material and flags of the first member.
    explicit AggregateChunk(const ChunkRef& first);
    ~AggregateChunk() override;

    bool hasOwnShadowVolume() const override { return true; }
    // The cached volume (rebuilt when the light changes) as indexed
    // triangles.
    void renderShadowVolume(V3D::RenderDevice& device, const V3D::GLight& light, bool withCaps,
                            float extrusion) override;
    bool castsShadows() const override { return castsShadows_; }
    bool isDistanceCulled() const override { return cullable_; }
    MaterialRef getMaterial() override { return material_; }
    MeshRef getMesh() override { return mesh_; }
    const V3D::CoordinateFrame& worldTransform() override { return frame_; }

    // Appends a member: it points here and counts as aggregated.
    void addMember(const ChunkRef& member);
    // Merges the members' meshes and takes the merged frame and radius.
    void buildMesh();
    // Hands the members back, no longer counted as aggregated, and leaves
    // the aggregate empty; their pointers here are the caller's to clear.
    std::vector<ChunkRef> takeMembers();
    const std::vector<ChunkRef>& members() const { return members_; }

    // The shadow volume for a light, rebuilt only when the light differs
    // from the cached one; a transparent aggregate has none. Vertex 0 is
    // the far point; the indices are 16-bit when the vertices allow.
    void updateShadowVolume(const V3D::Vector4& light, float extrusion, bool withCaps);
    const std::vector<V3D::Vector3>& shadowVertices() const { return shadowVertices_; }
    const std::vector<std::int32_t>& shadowIndices32() const { return shadowIndices32_; }
    const std::vector<std::uint16_t>& shadowIndices16() const { return shadowIndices16_; }

private:
    MaterialRef material_;
    MeshRef mesh_;
    V3D::CoordinateFrame frame_;
    bool castsShadows_;
    bool cullable_;
    std::vector<ChunkRef> members_;
    bool haveShadowLight_ = false;
    V3D::Vector4 shadowLight_;
    std::vector<V3D::Vector3> shadowVertices_;
    std::vector<std::int32_t> shadowIndices32_;
    std::vector<std::uint16_t> shadowIndices16_;
    V3D::VARAreaRef shadowArea_;
    V3D::VAR shadowVar_;
};

// The process-wide figures of the "Aggregation" statistics group.
struct AggregationCounters {
    // Live chunks, aggregates not counted.
    static int totalChunks();
    // Chunks inside aggregates.
    static int aggregatedChunks();
    // Live aggregates.
    static int aggregateChunks();
};

}  // namespace VNT::RenderBase
