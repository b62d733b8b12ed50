/*
 * Keeps a chunk in step with its part by turning the part's signals into invalidations. An
 * invalidation drops the mesh or material, tells the scene manager whether the part may be
 * aggregated, and then adjusts the importance. Nothing is rebuilt at that moment: getMesh builds
 * on demand, and subclasses do the same for the material by way of materialDirty_. Leaving the
 * workspace removes the chunk from the scene.
 */
#include "Rendering/chunks/PartChunk.h"

#include "world/model/Workspace.h"
#include "world/parts/Decal.h"
#include "world/parts/PartInstance.h"
#include "world/parts/PartMesh.h"

#include "core/reflection/PropertyDescriptor.h"

#include <cstring>

namespace VNT::ViewNew {

PartChunk::PartChunk(float polygonOffset, const std::shared_ptr<PartInstance>& part, RenderBase::RenderView& view)
    : Chunk(polygonOffset), part_(part), view_(view) {}

// The signals are disconnected while part_ still holds the part; its reference goes last.
PartChunk::~PartChunk() {
    mesh_.reset();
    material_.reset();
    specialShapeChanged_.disconnect();
    disconnectPart();
    part_.reset();
}

void PartChunk::start() {
    // Registration comes first because connectPart replays the existing children, and those can
    // already invalidate the chunk.
    view_.sceneManager.addChunk(shared_from_this());
    connectPart();
}

void PartChunk::connectPart() {
    if (!part_)
        return;
    Instance* part = part_.get();
    childAdded_.connect(part, [this](const ChildAdded& e) { onChildAdded(e.child.get()); });
    childRemoved_.connect(part, [this](const ChildRemoved& e) { onChildRemoved(e.child.get()); });
    ancestry_.connect(part, [this](const AncestorChanged&) { onAncestryChanged(); });
    changed_.connect(part, [this](const PropertyChanged& e) {
        if (e.object == part_.get())
            onPropertyChanged(e.descriptor);
    });
    // Children added before the connection sent no signal to this chunk, so they are passed
    // through the same handler here.
    if (auto children = part->getChildren())
        for (const auto& child : *children)
            onChildAdded(child.get());
}

void PartChunk::disconnectPart() {
    changed_.disconnect();
    ancestry_.disconnect();
    childRemoved_.disconnect();
    childAdded_.disconnect();
}

void PartChunk::rebind(const std::shared_ptr<PartInstance>& part) {
    if (part == part_)
        return;
    // The special shape belongs to the old part and is held by a plain pointer, so it is forgotten
    // before the new part's children are scanned.
    specialShapeChanged_.disconnect();
    specialShape_ = nullptr;
    disconnectPart();
    part_ = part;
    connectPart();
}

bool PartChunk::canAggregate(const PartInstance* part) { return part && part->countdown == 0; }

// An importance of 0.7 becomes 0 for an aggregatable part and stays 0.7 otherwise; 0.2 becomes 0
// or 0.5. Values of 1 and above are left alone in both cases.
void PartChunk::applyImportanceRule(bool aggregatable) {
    const float importance = getRenderImportance();
    if (aggregatable) {
        if (importance < 1.0f)
            setRenderImportance(0.0f);
    } else if (importance < 0.5f) {
        setRenderImportance(0.5f);
    }
}

RenderBase::MeshRef PartChunk::getMesh() {
    // A build that yields no mesh, as when a file is still downloading, is repeated at the next
    // call, and each attempt is counted.
    if (!mesh_) {
        ++meshBuilds_;
        buildMesh();
    }
    return mesh_;
}

// Refreshes the stored frame at each call. Without a part the last known frame is returned.
const V3D::CoordinateFrame& PartChunk::worldTransform() {
    if (part_)
        worldFrame_ = part_->getCoordinateFrame();
    return worldFrame_;
}

void PartChunk::invalidateMesh() {
    if (!part_)
        return;
    mesh_.reset();
    const bool aggregatable = canAggregate(part_.get());
    view_.sceneManager.invalidate(shared_from_this(), aggregatable);
    applyImportanceRule(aggregatable);
}

void PartChunk::invalidateMaterial() {
    if (!part_)
        return;
    material_.reset();
    // A null material can be a settled result, so a separate flag, not the null pointer, says that
    // a rebuild is due.
    materialDirty_ = true;
    const bool aggregatable = canAggregate(part_.get());
    view_.sceneManager.invalidate(shared_from_this(), aggregatable);
    applyImportanceRule(aggregatable);
}

void PartChunk::removeFromScene() {
    // The scene manager may hold the last reference.
    const RenderBase::ChunkRef self = shared_from_this();
    view_.sceneManager.removeChunk(self);
}

void PartChunk::onChildAdded(Instance* child) {
    if (auto* shape = dynamic_cast<SpecialShape*>(child)) {
        // The last special shape added is the one in force.
        specialShape_ = shape;
        specialShapeChanged_.connect(shape, [this](const PropertyChanged& e) {
            if (e.object != specialShape_)
                return;
            invalidateMesh();
            invalidateMaterial();
        });
        invalidateMesh();
    }
    if (dynamic_cast<Decal*>(child)) {
        invalidateMesh();
        invalidateMaterial();
    }
}

void PartChunk::onChildRemoved(Instance* child) {
    // Removing a special shape that is not in force changes nothing.
    if (child && child == specialShape_) {
        specialShapeChanged_.disconnect();
        specialShape_ = nullptr;
        invalidateMesh();
    }
}

void PartChunk::onAncestryChanged() {
    if (!part_)
        return;
    Workspace* workspace = Workspace::findWorkspace(part_.get());
    Instance* parent = part_->getParent();
    // A part directly in the workspace counts as inside, and one without a parent as outside.
    const bool inside = workspace && parent && (parent == workspace || parent->isDescendantOf(workspace));
    if (!inside)
        removeFromScene();
}

void PartChunk::onPropertyChanged(const Reflection::PropertyDescriptor* descriptor) {
    if (!descriptor)
        return;
    // Names are compared exactly, capitals included: size and shape are in lower case, the others
    // are not.
    const std::string& name = descriptor->name.toString();
    if (name == "size") {
        invalidateMesh();
        invalidateMaterial();
    } else if (name == "Transparency") {
        invalidateMaterial();
    } else if (name == "shape") {
        invalidateMesh();
    } else if (name == "TopSurface" || name == "BottomSurface" || name == "LeftSurface" || name == "RightSurface" ||
               name == "FrontSurface" || name == "BackSurface") {
        invalidateMesh();
    } else if (name == "RenderImportance") {
        // The part's value is taken over first and then corrected by the rule, so the importance
        // in use can differ from the part's.
        setRenderImportance(part_->getRenderImportance());
        applyImportanceRule(canAggregate(part_.get()));
    }
}

}  // namespace VNT::ViewNew
