// The scene-graph entity that holds the whole world: every render chunk is
// one of its sub-entities. It culls each sub-entity against the bounding
// sphere its node keeps for the sub-mesh, hides the farthest sub-entities
// when frames get slow (the throttle), queues the visible ones, and finds
// the shadow casters of a light among them.
#pragma once

#include "Rendering/scenegraph/FrameStatsHistory.h"
#include "Rendering/scenegraph/VntSubEntity.h"

#include <OgreEntity.h>

#include <cstdint>
#include <vector>

namespace Ogre {

class VntEntity : public Entity {
public:
    enum State : std::uint8_t { NotExamined = 0, Visible = 1, OutsideView = 2, Throttled = 3 };

    // The library entity's tear-down reads the mesh: the entity always has
    // one, from its construction on.
    explicit VntEntity(const MeshPtr& mesh);
    ~VntEntity() override;
    VntEntity(const VntEntity&) = delete;
    VntEntity& operator=(const VntEntity&) = delete;

    // Replaces the mesh pointer (a null one is refused); sub-entities are
    // not rebuilt.
    void setMesh(const MeshPtr& mesh);
    void setStatistics(FrameStatsHistory* history) { statistics_ = history; }
    void setBounds(const AxisAlignedBox& box) { bounds_ = box; }
    const AxisAlignedBox& bounds() const { return bounds_; }

    VntSubEntity* createSubEntity(SubMesh* subMesh, int detail);
    // Takes a sub-entity out of the entity and deletes it (its chunk is
    // gone).
    void destroySubEntity(VntSubEntity* subEntity);
    // Appends a sub-entity the caller made for this entity and keeps owning.
    void addSubEntity(VntSubEntity* subEntity);
    // Empties the list without deleting the sub-entities (their owner keeps
    // them for the next frame).
    void releaseSubEntities();
    std::size_t subEntityCount() const { return mSubEntityList.size(); }
    VntSubEntity* subEntity(std::size_t i) const { return static_cast<VntSubEntity*>(mSubEntityList[i]); }

    virtual void cullAndThrottle(Camera* camera);
    virtual void setAllSubEntitiesVisible(bool visible);

    void _notifyCurrentCamera(Camera* camera) override;
    void _updateRenderQueue(RenderQueue* queue) override;
    const AxisAlignedBox& getBoundingBox() const override { return bounds_; }
    Real getBoundingRadius() const override;

    // The casters of one light; empties the list first.
    void findShadowCasters(Camera* camera, const Light* light, std::vector<ShadowCaster*>& casters);

    bool cull = true;
    bool cameraDone = false;
    bool record = true;
    float throttlePercentage = 20;
    std::int32_t minimumDrawn = 888;
    const std::vector<std::uint8_t>& states() const { return states_; }

private:
    FrameStatsHistory* statistics_ = nullptr;
    AxisAlignedBox bounds_;
    std::vector<std::uint8_t> states_;
};

}  // namespace Ogre
