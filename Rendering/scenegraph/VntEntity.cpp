/*
 * Decides for one camera which sub-entities are drawn and which cast shadows. The cull writes each
 * sub-entity's visible flag and a state at the same index of states_; queueing reads the flags,
 * and the caster search reads flags and states. The cull runs from whichever comes first, the
 * camera notice or the caster search, and cameraDone makes the other reuse it, so the flag has to
 * be cleared from outside before a new camera counts. The counts recorded by the cull later limit
 * the number of casters.
 */
#include "Rendering/scenegraph/VntEntity.h"

#include "Rendering/scenegraph/ThrottleRules.h"
#include "Rendering/scenegraph/VntSceneNode.h"

#include <OgreCamera.h>
#include <OgreLight.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreRay.h>
#include <OgreRenderQueue.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace Ogre {

VntEntity::VntEntity(const MeshPtr& mesh) {
    if (!mesh)
        throw std::invalid_argument("VntEntity needs a mesh");
    mMesh = mesh;
    // Set by hand because the library's own initialisation, which would build a sub-entity per
    // sub-mesh, is not run; _updateRenderQueue queues nothing while this is false.
    mInitialised = true;
}

void VntEntity::setMesh(const MeshPtr& mesh) {
    if (mesh)
        mMesh = mesh;
}

// Deletes what is still in the list, including sub-entities that came through addSubEntity, so an
// owner that keeps its own calls releaseSubEntities first.
VntEntity::~VntEntity() {
    for (SubEntity* sub : mSubEntityList)
        if (auto* own = dynamic_cast<VntSubEntity*>(sub))
            delete own;
    mSubEntityList.clear();
    states_.clear();
    // Nothing of the library's own set-up is left to tear down.
    mInitialised = false;
}

VntSubEntity* VntEntity::createSubEntity(SubMesh* subMesh, int detail) {
    auto* sub = new VntSubEntity(this, subMesh, detail);
    if (subMesh && !subMesh->getMaterialName().empty())
        sub->setMaterialName(subMesh->getMaterialName());
    // states_ does not grow here: the newcomer has no state until the next cull, which is why
    // findShadowCasters checks its index against states_.size().
    mSubEntityList.push_back(sub);
    return sub;
}

void VntEntity::destroySubEntity(VntSubEntity* subEntity) {
    auto it = std::find(mSubEntityList.begin(), mSubEntityList.end(), subEntity);
    if (it == mSubEntityList.end())
        return;
    mSubEntityList.erase(it);
    delete subEntity;
    // The erase moved later sub-entities down one place, so the old states would describe the
    // wrong ones; with none, hidden sub-entities cast no shadow until the next cull.
    states_.clear();
}

void VntEntity::addSubEntity(VntSubEntity* subEntity) { mSubEntityList.push_back(subEntity); }

void VntEntity::releaseSubEntities() {
    mSubEntityList.clear();
    states_.clear();
}

Real VntEntity::getBoundingRadius() const { return bounds_.isFinite() ? bounds_.getHalfSize().length() : 0; }

void VntEntity::setAllSubEntitiesVisible(bool visible) {
    for (SubEntity* sub : mSubEntityList)
        sub->setVisible(visible);
}

void VntEntity::_notifyCurrentCamera(Camera* camera) {
    if (cameraDone)
        return;
    cullAndThrottle(camera);
    cameraDone = true;
}

void VntEntity::cullAndThrottle(Camera* camera) {
    const bool throttle = ThrottleSettings::throttleEnabled && statistics_;
    const std::size_t n = mSubEntityList.size();
    if (n > 0)
        states_.assign(n, NotExamined);
    auto* node = dynamic_cast<VntSceneNode*>(getParentSceneNode());
    std::vector<std::pair<Real, std::size_t>> keyed;
    for (std::size_t i = 0; i < n; ++i) {
        auto* sub = static_cast<VntSubEntity*>(mSubEntityList[i]);
        const Vector3 position = sub->worldPosition();
        SubMesh* mesh = sub->getSubMeshForDetail(sub->getDetail());
        if (!mesh)
            mesh = sub->getSubMeshForDetail(1);
        // A sub-entity without a stored sphere keeps radius 0 and counts as visible, since its
        // extent cannot be tested.
        Sphere sphere(position, 0);
        bool known = false;
        if (node && mesh && node->hasSubMeshSphere(mesh)) {
            const Sphere& s = node->getSubMeshSphere(mesh);
            // The stored centre is relative to the sub-entity, hence the shift by its world
            // position.
            sphere = Sphere(s.getCenter() + position, s.getRadius());
            known = true;
        }
        const bool visible = !cull || !known || camera->isVisible(sphere);
        sub->setVisible(visible);
        if (visible) {
            states_[i] = Visible;
            if (throttle) {
                const Real depth = std::sqrt(sub->getSquaredViewDepth(camera));
                // The key is the depth of the sphere's near side: depth 120 and radius 30 give 90.
                // Priority 1 moves it far below zero (depth 5000 then gives -995030), so these are
                // hidden last.
                keyed.emplace_back(depth - sphere.getRadius() - (sub->getPriority() == 1.0f ? 1000000 : 0), i);
            }
        } else {
            states_[i] = OutsideView;
        }
    }
    if (!throttle)
        return;
    ThrottleInput input;
    input.pushed = statistics_->count();
    input.visible = std::int32_t(keyed.size());
    input.total = std::int32_t(n);
    input.percentage = throttlePercentage;
    input.minimumDrawn = minimumDrawn;
    // With 30 entries or fewer the timing fields keep their defaults, so no median is taken from a
    // short history.
    if (input.pushed > 30) {
        const FrameStatsHistory::Entry& f = statistics_->recent(0);
        input.latestTime = f[0];
        input.latestVisible = f[1];
        input.latestDrawn = f[2];
        input.median = statistics_->median(20);
    }
    const std::int32_t d = throttleDrawCount(input);
    // With 1500 visible and d = 900, the entries from 900 on in key order, the 600 farthest, are
    // hidden; with d at or above the visible count nothing is sorted.
    if (std::size_t(d) < keyed.size()) {
        // Equal keys keep the sub-entity order, so a frame is reproducible.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t j = std::size_t(d); j < keyed.size(); ++j) {
            mSubEntityList[keyed[j].second]->setVisible(false);
            states_[keyed[j].second] = Throttled;
        }
    }
    if (record) {
        // Pushed after the reads above, which need the previous entry. Slots 1 and 2 get the
        // visible and drawn counts that findShadowCasters passes to casterLimit; the rest stay at
        // -1 here.
        statistics_->push(-1, -1, -1, -1, -1);
        FrameStatsHistory::Entry& e = statistics_->recent(0);
        e[1] = float(keyed.size());
        e[2] = float(d);
    }
}

void VntEntity::_updateRenderQueue(RenderQueue* queue) {
    if (!mInitialised)
        return;
    for (SubEntity* sub : mSubEntityList) {
        if (!sub->isVisible())
            continue;
        if (mRenderQueueIDSet)
            queue->addRenderable(sub, mRenderQueueID);
        else
            queue->addRenderable(sub);
    }
}

void VntEntity::findShadowCasters(Camera* camera, const Light* light, std::vector<ShadowCaster*>& casters) {
    casters.clear();
    if (!cameraDone) {
        cullAndThrottle(camera);
        cameraDone = true;
    }
    // Far-clip trim: the farthest point where a frustum edge leaves the
    // world's bounds.
    Real savedFar = -1;
    if (!bounds_.isNull() && !bounds_.isInfinite()) {
        const Vector3 lo = bounds_.getMinimum(), hi = bounds_.getMaximum();
        // The normals point out of the box, so a ray origin inside a plane is on its negative
        // side, and the smallest t is where the edge leaves the box: crossings at 80 and 150 give
        // 80.
        const Plane planes[6] = {Plane(Vector3::UNIT_X, hi),  Plane(-Vector3::UNIT_X, lo), Plane(Vector3::UNIT_Y, hi),
                                 Plane(-Vector3::UNIT_Y, lo), Plane(Vector3::UNIT_Z, hi),  Plane(-Vector3::UNIT_Z, lo)};
        const Vector3* corners = camera->getWorldSpaceCorners();
        Real maxT = -1;
        for (int i = 0; i < 4; ++i) {
            Ray ray(corners[i], (corners[i + 4] - corners[i]).normalisedCopy());
            Real t = 1e9f;
            bool hit = false;
            for (const Plane& p : planes) {
                if (p.getSide(ray.getOrigin()) != Plane::NEGATIVE_SIDE)
                    continue;
                auto r = ray.intersects(p);
                if (r.first && r.second < t) {
                    t = r.second;
                    hit = true;
                }
            }
            if (hit && t < 10000)
                maxT = std::max(maxT, t);
        }
        const Real newFar = camera->getNearClipDistance() + maxT;
        if (newFar > 0) {
            savedFar = camera->getFarClipDistance();
            // The visibility tests and clip volumes below use this shortened distance; the camera
            // belongs to the caller, so the old value is put back afterwards.
            camera->setFarClipDistance(newFar);
        }
    }
    bool outside = true;
    const PlaneBoundedVolumeList* volumes = nullptr;
    if (light->getType() == Light::LT_DIRECTIONAL) {
        volumes = &light->_getFrustumClipVolumes(camera);
    } else if (camera->isVisible(Sphere(light->getDerivedPosition(), light->getAttenuationRange()))) {
        // From a light inside the view, a straight line to a visible point stays inside the convex
        // frustum, so hidden sub-entities need no test.
        outside = !camera->isVisible(light->getDerivedPosition());
        if (outside)
            volumes = &light->_getFrustumClipVolumes(camera);
    }
    const std::int32_t level = ThrottleSettings::shadowCasterLevel;
    for (std::size_t i = 0; i < mSubEntityList.size(); ++i) {
        auto* sub = static_cast<VntSubEntity*>(mSubEntityList[i]);
        if (!sub->getCastShadows() || !casterPriorityAllowed(sub->getPriority(), level))
            continue;
        const MaterialPtr& material = sub->currentMaterial();
        if (material && material->getNumTechniques() > 0 && material->getTechnique(0)->getNumPasses() > 0 &&
            material->getTechnique(0)->getPass(0)->isTransparent())
            continue;
        if (sub->isVisible()) {
            casters.push_back(sub);
        } else if (i < states_.size() && states_[i] != Throttled && outside && volumes) {
            // Hidden sub-entities get here unless they were throttled; the shadows of those go
            // with them.
            const AxisAlignedBox& box = sub->getWorldBoundingBox(true);
            for (const PlaneBoundedVolume& v : *volumes)
                if (v.intersects(box)) {
                    casters.push_back(sub);
                    // One hit is enough; going on could list the sub-entity once per volume.
                    break;
                }
        }
    }
    if (savedFar >= 0)
        camera->setFarClipDistance(savedFar);
    // Caster limit: roughly the share of drawn sub-entities.
    if (ThrottleSettings::throttleEnabled && statistics_ && statistics_->count() > 0 && level >= 1) {
        const FrameStatsHistory::Entry& f = statistics_->recent(0);
        std::vector<std::pair<float, ShadowCaster*>> keyed;
        keyed.reserve(casters.size());
        for (ShadowCaster* c : casters) {
            auto* sub = static_cast<VntSubEntity*>(c);
            SubMesh* mesh = sub->getSubMeshForDetail(1) ? sub->getSubMeshForDetail(1) : sub->getSubMeshForDetail(0);
            float key = float(std::sqrt(sub->getSquaredViewDepth(camera))) - VntSubEntity::radiusOf(mesh);
            if (sub->getPriority() == 1.0f)
                key -= 1000000;
            // Priority 0.5 gains 100 units: depth 150 and radius 10 give 40, ahead of an ordinary
            // sub-entity at depth 60 with 50.
            if (sub->getPriority() == 0.5f)
                key -= 100;
            keyed.emplace_back(key, c);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<float> keys;
        keys.reserve(keyed.size());
        for (const auto& k : keyed)
            keys.push_back(k.first);
        const std::size_t count = casterLimit(keys, f[1], f[2]);
        if (count < casters.size()) {
            casters.clear();
            for (std::size_t i = 0; i < count; ++i)
                casters.push_back(keyed[i].second);
        }
    }
}

}  // namespace Ogre
