/*
 * Stands in for a group of chunks with one merged mesh and a shadow volume cached per light.
 * Members are added first, then buildMesh() merges them by their world transforms; takeMembers()
 * dissolves the group again. Two atomic counters follow live aggregates and grouped chunks, so
 * every change of the member list has to adjust them.
 */
#include "Rendering/chunks/AggregateChunk.h"

#include "GLV3D/RenderDevice.h"

#include "V3D/GLight.h"

#include <atomic>
#include <cmath>

namespace VNT::RenderBase {

namespace {
std::atomic<int> aggregatedCount{0};
std::atomic<int> aggregateCount{0};
// The vertex area usage hint of data rewritten now and then.
constexpr int kDynamicUsage = 1;
}  // namespace

// The first chunk only lends its settings here; it still has to go through addMember() to be part
// of the mesh.
AggregateChunk::AggregateChunk(const ChunkRef& first)
    : Chunk(first->polygonOffset()),
      material_(first->getMaterial()),
      castsShadows_(first->castsShadows()),
      cullable_(first->isDistanceCulled()) {
    ++aggregateCount;
}

AggregateChunk::~AggregateChunk() {
    // Members already taken back have left the list, so they are not subtracted twice.
    aggregatedCount -= static_cast<int>(members_.size());
    --aggregateCount;
}

void AggregateChunk::addMember(const ChunkRef& member) {
    members_.push_back(member);
    // shared_from_this() needs an aggregate already owned by a shared_ptr, so this cannot run from
    // the constructor.
    member->aggregate = std::static_pointer_cast<AggregateChunk>(shared_from_this());
    ++aggregatedCount;
}

void AggregateChunk::buildMesh() {
    std::vector<Mesh::MergeChunk> parts;
    parts.reserve(members_.size());
    for (const auto& member : members_)
        parts.push_back({member->getMesh(), member->worldTransform()});
    float radius = 0.0f;
    mesh_ = Mesh::merge(parts, frame_, radius);
    boundingRadius_ = radius;
    // The cached volume belongs to the old mesh, so the next request must rebuild it even for the
    // same light.
    haveShadowLight_ = false;
}

std::vector<ChunkRef> AggregateChunk::takeMembers() {
    std::vector<ChunkRef> out;
    out.swap(members_);
    aggregatedCount -= static_cast<int>(out.size());
    return out;
}

void AggregateChunk::updateShadowVolume(const V3D::Vector4& light, float extrusion, bool withCaps) {
    if (haveShadowLight_ && light == shadowLight_)
        return;
    // Recorded before the early returns, so an empty result is cached too and not worked out again
    // for the same light.
    haveShadowLight_ = true;
    shadowLight_ = light;
    shadowIndices32_.clear();
    shadowIndices16_.clear();
    shadowVertices_.clear();
    if (!mesh_ || (material_ && material_->isTransparent()))
        return;
    const float length = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z + light.w * light.w);
    // The negated test rejects NaN as well as a zero light, before the division.
    if (!(length > 0.0f))
        return;
    const V3D::Vector4 unit(light.x / length, light.y / length, light.z / length, light.w / length);
    // Goes in first to become vertex 0. A directional light (0, 2, 0, 0) with extrusion 100 puts
    // it at (0, -100, 0).
    shadowVertices_.push_back(-unit.xyz() * extrusion);
    std::vector<int> indices;
    mesh_->buildShadowVolume(frame_, unit, indices, shadowVertices_, withCaps);
    // With at most 65535 vertices the highest index is 65534, which fits 16 bits. Only one of the
    // two index lists is filled.
    if (shadowVertices_.size() < 65536)
        shadowIndices16_.assign(indices.begin(), indices.end());
    else
        shadowIndices32_.assign(indices.begin(), indices.end());
}

void AggregateChunk::renderShadowVolume(V3D::RenderDevice& device, const V3D::GLight& light, bool withCaps,
                                        float extrusion) {
    if (!haveShadowLight_ || light.position != shadowLight_) {
        updateShadowVolume(light.position, extrusion, withCaps);
        shadowVar_ = V3D::VAR();
        shadowArea_.reset();
        if (!shadowVertices_.empty()) {
            // 12 bytes are the three floats of one position. If no area can be had, the array
            // stays at its default and nothing is drawn.
            shadowArea_ = V3D::VARArea::create(int(shadowVertices_.size() * 12), kDynamicUsage);
            if (shadowArea_)
                shadowVar_ = V3D::VAR(shadowVertices_, shadowArea_);
        }
    }
    if (!shadowVar_.valid() || (shadowIndices32_.empty() && shadowIndices16_.empty()))
        return;
    device.beginIndexedPrimitives();
    device.setVertexArray(shadowVar_);
    if (!shadowIndices32_.empty())
        device.sendIndices(V3D::RenderDevice::TRIANGLES, int(shadowIndices32_.size()),
                           reinterpret_cast<const std::uint32_t*>(shadowIndices32_.data()));
    else
        device.sendIndices(V3D::RenderDevice::TRIANGLES, int(shadowIndices16_.size()), shadowIndices16_.data());
    device.endIndexedPrimitives();
}

int AggregationCounters::totalChunks() { return Chunk::liveCount() - aggregateCount; }
int AggregationCounters::aggregatedChunks() { return aggregatedCount; }
int AggregationCounters::aggregateChunks() { return aggregateCount; }

}  // namespace VNT::RenderBase
