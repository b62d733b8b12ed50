// A render chunk that stands still: a given material and mesh at a place,
// with a depth offset and a bounding radius.
#pragma once

#include "Rendering/chunks/Chunk.h"

#include <limits>
#include <memory>
#include <utility>

namespace rendering_test {

class StaticChunk : public VNT::RenderBase::Chunk {
public:
    StaticChunk(VNT::RenderBase::MaterialRef material, VNT::RenderBase::MeshRef mesh, const V3D::Vector3& at,
                float offset = 0.0f, float radius = std::numeric_limits<float>::infinity())
        : Chunk(offset), material(std::move(material)), mesh(std::move(mesh)), frame(at) {
        boundingRadius_ = radius;
    }
    VNT::RenderBase::MaterialRef getMaterial() override { return material; }
    VNT::RenderBase::MeshRef getMesh() override { return mesh; }
    const V3D::CoordinateFrame& worldTransform() override { return frame; }

    VNT::RenderBase::MaterialRef material;
    VNT::RenderBase::MeshRef mesh;
    V3D::CoordinateFrame frame;
};

}  // namespace rendering_test
