// The chunk that draws one part. It picks the mesh (a shared mesh of the
// part's shape and size, a brick with its colour baked in, a clothed body
// part, or a special shape's mesh) and the material (shared by colour,
// transparency and reflectance, clothing layers, or a mesh file's texture),
// and tells the scene manager whether the part may be merged with others.
#pragma once

#include "Rendering/brick/BrickMesh.h"
#include "Rendering/chunks/PartChunk.h"

#include "world/parts/PartInstance.h"

#include "core/reflection/Connection.h"

#include <cstdint>
#include <string>

namespace VNT {
class Clothing;
class ModelInstance;
}  // namespace VNT

namespace VNT::ViewNew {

// The six faces' render surface types, 3 bits a face in NormalId order:
// studs 1, inlet 2, weld 3, glue 4, anything else 0.
std::uint32_t renderSurfaceTypes(const PartInstance& part);

// Half the diagonal of a cube of the size's largest side: no corner of a
// part of that size lies farther from its centre.
float boundingRadiusOf(const V3D::Vector3& size);

class Part : public PartChunk, public Listener<PartInstance, CanAggregateChanged> {
public:
    Part(const std::shared_ptr<PartInstance>& part, RenderBase::RenderView& view);
    ~Part() override;

    void start() override;
    RenderBase::MaterialRef getMaterial() override;
    void onEvent(PartInstance* source, const CanAggregateChanged& event) override;
    void onOutfitChanged();

    // No special shape, a Block, and every side below 30.
    bool isPlainBrick() const;
    static Clothing* findClothing(ModelInstance* model);

    // The one-level white material parts draw with while clothing loads.
    static RenderBase::MaterialRef defaultPartMaterial(RenderBase::RenderFactory& factory);

protected:
    void buildMesh() override;
    void onPropertyChanged(const Reflection::PropertyDescriptor* descriptor) override;

private:
    bool decideMaterial();
    RenderBase::MeshRef buildFileMesh(const V3D::Vector3& scale);
    Reflection::Connection outfitConnection_;
    // The file mesh and texture ids last reported as not loading, and the
    // mesh id whose file did not read as a mesh.
    std::string reportedMesh_;
    std::string reportedTexture_;
    std::string unreadableMesh_;
};

}  // namespace VNT::ViewNew
