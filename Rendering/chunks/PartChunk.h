// A chunk bound to one part: it follows the part's children, ancestry and
// properties, drops its mesh or material when they change and tells the
// scene manager, and builds them again lazily on the next draw.
#pragma once

#include "Rendering/chunks/Chunk.h"
#include "Rendering/chunks/RenderView.h"
#include "Rendering/chunks/Subscription.h"

#include "core/Instance.h"

#include <memory>

namespace VNT {
class PartInstance;
class SpecialShape;
}  // namespace VNT

namespace VNT::ViewNew {

class PartChunk : public RenderBase::Chunk {
public:
    ~PartChunk() override;

    RenderBase::MeshRef getMesh() override;
    const V3D::CoordinateFrame& worldTransform() override;

    void invalidateMesh();
    void invalidateMaterial();

    const std::shared_ptr<PartInstance>& getPart() const { return part_; }
    SpecialShape* getSpecialShape() const { return specialShape_; }
    // Builds since the chunk was made, for statistics and probes.
    int meshBuilds() const { return meshBuilds_; }
    int materialBuilds() const { return materialBuilds_; }

    // Whether the part may be merged with others: at rest.
    static bool canAggregate(const PartInstance* part);
    // Below 1 becomes 0 when the part may be aggregated; below 0.5 becomes
    // 0.5 when not.
    void applyImportanceRule(bool canAggregate);

    // Registers with the scene manager and follows the part; called once
    // by makeChunk right after construction.
    virtual void start();

protected:
    PartChunk(float polygonOffset, const std::shared_ptr<PartInstance>& part, RenderBase::RenderView& view);

    virtual void buildMesh() = 0;
    virtual void onPropertyChanged(const Reflection::PropertyDescriptor* descriptor);
    // Follows another part, or none (the image proxies).
    void rebind(const std::shared_ptr<PartInstance>& part);
    void removeFromScene();

    std::shared_ptr<PartInstance> part_;
    RenderBase::RenderView& view_;
    RenderBase::MaterialRef material_;
    bool materialDirty_ = true;
    RenderBase::MeshRef mesh_;
    SpecialShape* specialShape_ = nullptr;
    int meshBuilds_ = 0;
    int materialBuilds_ = 0;

private:
    void connectPart();
    void disconnectPart();
    void onChildAdded(Instance* child);
    void onChildRemoved(Instance* child);
    void onAncestryChanged();

    V3D::CoordinateFrame worldFrame_;
    RenderBase::Subscription<Instance, ChildAdded> childAdded_;
    RenderBase::Subscription<Instance, ChildRemoved> childRemoved_;
    RenderBase::Subscription<Instance, AncestorChanged> ancestry_;
    RenderBase::Subscription<Instance, PropertyChanged> changed_;
    RenderBase::Subscription<Instance, PropertyChanged> specialShapeChanged_;
};

// Makes a chunk and starts it (registration needs the chunk's own
// reference, which construction cannot give).
template <class C, class... Args>
std::shared_ptr<C> makeChunk(Args&&... args) {
    std::shared_ptr<C> chunk(new C(std::forward<Args>(args)...));
    chunk->start();
    return chunk;
}

}  // namespace VNT::ViewNew
