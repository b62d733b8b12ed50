// The scene manager of every engine: the library's generic scene manager
// with the program's sky box. Enabling the sky box also makes the program's
// sky, hangs the up and down planes on a second node turned by -90 degrees
// about Y, and draws the six planes with modulating blending; the sky box
// and the sky are queued from the visible-object search. The shadow casters
// of a light come from the world entity under the node "vntroot", searched
// once per scene render.
#pragma once

#include "Rendering/scenegraph/VntSky.h"

#include <OgreSceneManager.h>

#include <array>
#include <cstddef>
#include <vector>
#include <memory>
#include <string>

namespace Ogre {

class VntEntity;

// The total number of sub-entities of the program's entities hung in the
// scene: for each direct child of `root` that is one of the program's scene
// nodes, the sub-entities of its first attached object when that is a
// VntEntity (the world entity, an adornment entity). Other nodes and
// objects count nothing.
std::size_t countSceneSubEntities(SceneNode& root);

class VntSceneManager : public SceneManager {
public:
    static const String typeName;

    explicit VntSceneManager(const String& instanceName);
    ~VntSceneManager() override;

    const String& getTypeName() const override { return typeName; }

    // Hides the library's sky box (which is one object here); the library's
    // signature and defaults.
    void setSkyBox(bool enable, const String& materialName, Real distance = 5000, bool drawFirst = true,
                   const Quaternion& orientation = Quaternion::IDENTITY,
                   const String& groupName = ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    bool isSkyBoxEnabled() const { return skyBoxEnabled_; }
    Real skyBoxDistance() const { return skyBoxDistance_; }
    SceneNode* getSkyBoxNode() const { return skyBoxNode_; }
    Entity* skyBoxEntity(int face) const { return skyBoxEntities_[face]; }

    void _findVisibleObjects(Camera* camera, VisibleObjectsBoundsInfo* visibleBounds, bool onlyShadowCasters) override;
    void clearScene() override;
    // Queries that also offer the world entity, which is not among the
    // scene's registered objects (the shadow-caster search is one).
    SphereSceneQuery* createSphereQuery(const Sphere& sphere, uint32 mask = 0xFFFFFFFF) override;
    AxisAlignedBoxSceneQuery* createAABBQuery(const AxisAlignedBox& box, uint32 mask = 0xFFFFFFFF) override;
    // The first object of the child "vntroot" of the root node when it is
    // the world entity; null otherwise.
    VntEntity* worldEntity();

    // Resets the per-render caster search before the library's render.
    void _renderScene(Camera* camera, Viewport* viewport, bool includeOverlays) override;

    // Caster searches made in the current render (the first one fills the
    // list; a repeated one answers the same casters and is logged once).
    int casterSearches() const { return casterSearches_; }
    // The size of the shadow-caster list the last search filled (it keeps
    // its casters until the next search).
    std::size_t shadowCasterCount() const { return mShadowRenderer.mShadowCasterList.size(); }
    // The sub-entities of the scene's program entities: see
    // countSceneSubEntities.
    std::size_t sceneSubEntityCount() { return countSceneSubEntities(*getRootSceneNode()); }

    // Folder of the sky textures, ending in a separator; read when the sky
    // is made (the first enabled setSkyBox).
    std::string mSkyFolder;
    std::shared_ptr<VntSky> mSky;
    SceneNode* mSkyBoxTopBottomNode = nullptr;

private:
    class WorldCasterListener;
    friend class WorldCasterListener;

    void queueSkyBox(Camera* camera);
    void findWorldCasters(const Light* light, const Camera* camera, std::vector<ShadowCaster*>& out);

    int casterSearches_ = 0;
    bool repeatLogged_ = false;
    std::vector<ShadowCaster*> renderCasters_;

    SceneNode* skyBoxNode_ = nullptr;
    std::array<Entity*, 6> skyBoxEntities_ = {};
    bool skyBoxEnabled_ = false;
    bool skyBoxDrawFirst_ = true;
    Real skyBoxDistance_ = 5000;
};

class VntSceneManagerFactory : public SceneManagerFactory {
public:
    SceneManager* createInstance(const String& instanceName) override;
    void destroyInstance(SceneManager* instance) override;

protected:
    void initMetaData() const override;
};

}  // namespace Ogre
