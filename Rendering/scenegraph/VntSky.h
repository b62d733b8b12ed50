// The sun, its rays, the moon and the stars around the camera. Their nodes
// are free nodes (not under the root) that the sky moves to the camera each
// frame, so they keep their distance; the sky queues its objects itself
// from the scene manager's sky queueing.
#pragma once

#include "Rendering/scenegraph/SkyFormulas.h"
#include "Rendering/scenegraph/SkyLighting.h"

#include <OgreMaterial.h>
#include <OgreTexture.h>

#include <array>
#include <string>

namespace Ogre {

class VisualEngine;

class VntSky {
public:
    // skyFolder ends with a separator; file names are appended to it. With
    // enabled false nothing is made and update only sets the background.
    // The library's errors (a missing texture) propagate.
    VntSky(SceneManager* sceneManager, const std::string& skyFolder, bool enabled);
    virtual ~VntSky();
    VntSky(const VntSky&) = delete;
    VntSky& operator=(const VntSky&) = delete;

    void update(VisualEngine* engine, const SkyLighting& lighting);
    // Moves the free nodes to the camera and queues what shows.
    void queueForRendering(Camera* camera, RenderQueue* queue, uint8 skyQueueGroup);

    // Stars read or made, and how many of them each point list drew.
    size_t starCount() const { return starSizes_.size(); }
    const std::array<size_t, 3>& starGroupSizes() const { return groupSizes_; }
    bool raysVisible() const { return raysVisible_; }
    bool starsVisible() const { return starsVisible_; }
    const ColourValue& sunColour() const;
    const ColourValue& raysColour() const;
    const ColourValue& moonColour() const;

private:
    void buildStars(const std::string& skyFolder);

    TexturePtr sunTexture_, moonTexture_, raysTexture_;
    BillboardSet* sunSet_ = nullptr;
    BillboardSet* moonSet_ = nullptr;
    BillboardSet* raysSet_ = nullptr;
    SceneNode* sunNode_ = nullptr;
    SceneNode* moonNode_ = nullptr;
    SceneNode* starsNode_ = nullptr;
    SceneNode* skyNode_ = nullptr;
    MaterialPtr sunMaterial_, raysMaterial_, moonMaterial_, starsMaterial_;
    bool raysVisible_ = false;
    bool starsVisible_ = false;
    std::vector<V3D::Vector3> starPositions_;
    std::vector<float> starSizes_;
    bool enabled_;
    Vector3 sunOffset_ = Vector3::ZERO;
    Vector3 moonOffset_ = Vector3::ZERO;
    // The star point lists, made directly (not by the scene manager), so
    // the sky deletes them.
    std::array<ManualObject*, 3> stars_ = {};
    std::array<size_t, 3> groupSizes_ = {};
};

}  // namespace Ogre
