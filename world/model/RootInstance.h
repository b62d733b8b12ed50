// The model at the top of a world. It owns the world's physics, keeps the
// studio's insertion point, summarises which controller types its models
// use, and holds the insert logic: the one way by which pasted, dropped,
// cloned and loaded instances enter a world, each sorted to the place it
// belongs and new parts placed where the user can see them.
#pragma once

#include "V3D/AABox.h"
#include "V3D/Rect2D.h"
#include "V3D/Vector3.h"
#include "world/parts/ModelInstance.h"

#include <memory>
#include <vector>

namespace VNT {

class World;

extern const char sRootInstance[];

class RootInstance : public DescribedNonCreatable<RootInstance, ModelInstance, sRootInstance> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    // How inserted instances are placed: parented where they are, moved
    // clear of other parts, or dropped in front of the user.
    enum InsertKind { INSERT_IN_PLACE = 0, INSERT_LIFTED = 1, INSERT_INTERACTIVE = 2 };

    ~RootInstance() override;

    World* getWorld() const { return world.get(); }

    // Stores the point snapped to the grid 1 x 0.1 x 1.
    void setInsertPoint(const V3D::Vector3& point);
    // The stored point raised to y >= 0, pulled into the world's extents in
    // x and z, snapped; stored and answered.
    V3D::Vector3 getInsertPoint();
    // A point in front of the local character for a group of that size; the
    // insertion point without a character.
    V3D::Vector3 getInsertPointNearCharacter(const V3D::AABox& group);

    void insertInstances(const std::vector<std::shared_ptr<Instance>>& instances, Instance* target, InsertKind kind,
                         bool silent);
    // Parents the instances to the parent (the root or a descendant of it)
    // and drops their parts onto what lies below the insertion point (or in
    // front of the local character), clear of every other part; the camera
    // looks at them as after an interactive insert. Requests no waypoint:
    // the caller names the step.
    void dropInto(const std::vector<std::shared_ptr<Instance>>& instances, Instance* parent);
    // Moves a model below the root by the snapped offset to the position,
    // lifted clear; false, moving nothing, for a model outside the root.
    bool moveModelTo(ModelInstance* model, const V3D::Vector3& position);
    // A spawn location of a team colour gets its team unless one exists.
    void addTeamForSpawn(Instance* spawnLocation);

    // Whether a controllable child has the controller type.
    bool isControllerTypeInUse(Controller::ControllerType type);

    const std::vector<std::shared_ptr<PartInstance>>& getMovingParts() const { return movingParts; }
    void setMovingParts(const std::vector<std::shared_ptr<PartInstance>>& parts) { movingParts = parts; }
    const V3D::Rect2D& getViewRect() const { return viewRect; }
    void setViewRect(const V3D::Rect2D& rect) { viewRect = rect; }

    // The current camera of the world, or null.
    virtual Instance* getCameraInstance() = 0;

    void onDescendantAdded(Instance* descendant) override;
    void onDescendantRemoving(const std::shared_ptr<Instance>& descendant) override;
    // Only the summary of controller types is stale; the walk ends here.
    void invalidateControllerUp() override;

protected:
    RootInstance();

private:
    void placeInteractively(const std::vector<std::shared_ptr<Instance>>& instances, bool silent);
    void parentAndJoin(const std::vector<std::shared_ptr<Instance>>& instances, Instance* target,
                       std::vector<std::shared_ptr<PartInstance>>& parts);
    Instance* starterPack();

    std::vector<std::shared_ptr<PartInstance>> movingParts;
    bool controllerTypesDirty = true;
    bool controllerTypes[8] = {};
    V3D::Vector3 insertPoint;
    V3D::Rect2D viewRect;
    std::unique_ptr<World> world;
};

}  // namespace VNT
