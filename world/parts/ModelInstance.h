// A model groups parts and other models into one object that can be moved,
// framed by the camera, joined and unjoined as a whole. It has no frame of
// its own: its frame comes from its primary part, its extents from the parts
// below it, both computed on first read after something inside changed.
#pragma once

#include "V3D/AABox.h"
#include "V3D/CoordinateFrame.h"
#include "world/interfaces/ICameraSubject.h"
#include "world/interfaces/IRenderable.h"
#include "world/parts/PVInstance.h"

#include <memory>
#include <vector>

namespace VNT {

class PartInstance;

extern const char sModel[];

class ModelInstance : public DescribedCreatable<ModelInstance, PVInstance, sModel>,
                      public IRenderable,
                      public ICameraSubject {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    ModelInstance();
    ~ModelInstance() override;

    // The primary part; while none is set, the child whose part has the
    // largest footprint (x by z extent) is chosen and kept.
    PartInstance* getPrimaryPart() override;
    // The part as stored, without choosing one.
    PartInstance* getPrimaryPartSetting() const { return primaryPart; }
    // A part below the model becomes the primary part; any other part is
    // held until it arrives below the model. Announces "PrimaryPart".
    void setPrimaryPart(PartInstance* part);
    PartInstance* getPendingPrimaryPart() const { return pendingPrimaryPart.get(); }

    const V3D::CoordinateFrame& getModelInPrimary() const { return modelInPrimary; }
    void setModelInPrimary(const V3D::CoordinateFrame& frame);
    // Turns the model's front towards the point, world Y up.
    void setModelFrontLookAt(const V3D::Vector3& point);

    // The primary part's frame turned by the model-in-primary rotation; the
    // identity without a primary part.
    V3D::CoordinateFrame getLocation() override;
    // The top of the model above the top of its primary part, plus 6.
    float getHeight();
    const std::vector<Instance*>& getModelModifiers() const { return modifiers; }

    void breakJoints();
    void makeJoints();
    // Moves the model through the world it lies in; nothing outside a
    // workspace.
    void moveTo(const V3D::Vector3& location);

    // Positioned hooks.
    void onMoved() override;
    V3D::AABox getWorldExtents() override;
    V3D::AABox getLocalExtents() override;
    Primitive* getPrimitive() override;
    bool hitTest(const V3D::Ray& ray, V3D::Vector3& point) override;
    void placeFromParentFrame(const V3D::CoordinateFrame& frame) override;

    // Instance hooks.
    void onDescendantAdded(Instance* descendant) override;
    void onDescendantRemoving(const std::shared_ptr<Instance>& descendant) override;
    void onChildAdded(Instance* child) override;
    void onChildRemoving(Instance* child) override;

    // Children of class "Humanoid" now. Each joint the world tries asks
    // whether a part's model is a character, so a model of many parts and
    // no humanoid answers without walking its children.
    int getHumanoidChildren() const { return humanoidChildren; }

    // Camera subject.
    void onCameraNear(float distance) override;
    void getCameraIgnorePrimitives(std::vector<Primitive*>& primitives) override;
    V3D::CoordinateFrame getSubjectFrame() override { return getLocation(); }

    // Renderable.
    bool shouldRender3dAdorn() override;
    void render3dAdorn(Adorn* adorn) override;
    void render3dSelect(Adorn* adorn, int style) override;
    bool selectionBox(V3D::CoordinateFrame& frame, V3D::Vector3& size) override;

protected:
    void setModelCachesDirty();

private:
    void storePrimaryPart(PartInstance* part);

    V3D::CoordinateFrame modelInPrimary;
    PartInstance* primaryPart = nullptr;
    std::shared_ptr<PartInstance> pendingPrimaryPart;
    std::vector<Instance*> modifiers;
    int humanoidChildren = 0;
    bool heightDirty = true;
    float height = 6.0f;
    bool localExtentsDirty = true;
    V3D::AABox localExtents;
    bool worldExtentsDirty = true;
    V3D::AABox worldExtents;
};

}  // namespace VNT
