/*
 * Builds the sun, its rays, the moon and the star points once, then recolours and places them as
 * the lighting and camera change. The constructor makes each material before the object that names
 * it and sorts the stars into three point lists by size. Calls to update turn directions and
 * colours into stored offsets, billboard colours and visibility flags, which queueForRendering
 * reads when it centres the nodes on the camera and queues the objects. Until the first update the
 * offsets are zero and the rays and stars stay hidden. A disabled sky has no nodes or billboard
 * sets, so both methods return before touching them.
 */
#include "Rendering/scenegraph/VntSky.h"

#include "Rendering/scenegraph/TextureFile.h"
#include "Rendering/scenegraph/VisualEngine.h"
#include "V3D/FileUtil.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreCamera.h>
#include <OgreLogManager.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderQueue.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

namespace Ogre {
namespace {

const char* const group = "General";

// Multiplies the texture by the incoming colour, which is how the billboard colours set in update
// tint the picture: a texel of 0.5 under a billboard colour of 0.6 gives 0.3. Lighting is off so
// that scene lights don't change this, and depth writing is off so that the sky can't hide objects
// drawn later.
void texturedUnit(const MaterialPtr& material, const TexturePtr& texture) {
    Pass* pass = material->getTechnique(0)->getPass(0);
    TextureUnitState* unit = pass->createTextureUnitState();
    unit->setColourOperationEx(LBX_MODULATE, LBS_TEXTURE, LBS_CURRENT, ColourValue::White, ColourValue::White, 0);
    unit->setAlphaOperation(LBX_MODULATE, LBS_TEXTURE, LBS_CURRENT, 1, 1, 0);
    unit->setTexture(texture);
    pass->setDepthWriteEnabled(false);
    pass->setLightingEnabled(false);
}

// The material must exist before this call. The billboards all sit at the origin of the set, so
// the node it hangs on alone decides where they appear. The pool starts at one and grows as
// billboards are added.
BillboardSet* makeSet(SceneManager* sm, const String& name, Real size, int count, const String& material) {
    BillboardSet* set = sm->createBillboardSet(name, 1);
    set->setDefaultDimensions(size, size);
    for (int i = 0; i < count; ++i)
        set->createBillboard(Vector3::ZERO, ColourValue::White);
    set->setMaterialName(material, group);
    set->setCastShadows(false);
    return set;
}

ColourValue grey(float g, float a) { return ColourValue(g, g, g, a); }

}  // namespace

VntSky::VntSky(SceneManager* sm, const std::string& skyFolder, bool enabled) : enabled_(enabled) {
    if (!enabled)
        return;
    // Materials share one process-wide manager, so the scene manager's name as prefix keeps the
    // skies of two scene managers from clashing.
    const String n = sm->getName();
    // The textures come first: if one fails to load, the exception leaves before a material,
    // billboard set or node has been made.
    moonTexture_ = loadTextureFile(skyFolder + "moon.jpg");
    sunTexture_ = loadTextureFile(skyFolder + "sun.jpg");
    raysTexture_ = loadTextureFile(skyFolder + "sun-rays.jpg");

    MaterialManager& materials = MaterialManager::getSingleton();
    sunMaterial_ = materials.create(n + "sunMatl", group);
    // Purely additive, so black texels leave the background as it is.
    sunMaterial_->setSceneBlending(SBF_ONE, SBF_ONE);
    texturedUnit(sunMaterial_, sunTexture_);
    // The clone takes over the blending, texture unit and pass settings, so only the texture has
    // to be exchanged.
    raysMaterial_ = sunMaterial_->clone(n + "sunRaysMatl");
    raysMaterial_->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setTexture(raysTexture_);
    moonMaterial_ = materials.create(n + "moonMatl", group);
    moonMaterial_->setSceneBlending(SBF_SOURCE_ALPHA, SBF_ONE);
    texturedUnit(moonMaterial_, moonTexture_);

    // Three sun billboards on top of each other: the additive sun is three
    // times as bright.
    sunSet_ = makeSet(sm, n + "sun", 1000, 3, n + "sunMatl");
    raysSet_ = makeSet(sm, n + "sunRays", 1000, 1, n + "sunRaysMatl");
    moonSet_ = makeSet(sm, n + "moon", 500, 1, n + "moonMatl");

    skyNode_ = sm->createSceneNode(n + "skyNode");
    sunNode_ = skyNode_->createChildSceneNode(n + "sunNode", Vector3::ZERO, Quaternion::IDENTITY);
    moonNode_ = skyNode_->createChildSceneNode(n + "moonNode", Vector3::ZERO, Quaternion::IDENTITY);
    sunNode_->attachObject(sunSet_);
    sunNode_->attachObject(raysSet_);
    moonNode_->attachObject(moonSet_);

    // Has to precede the loop below, which sorts the stars read here.
    buildStars(skyFolder);
    starsNode_ = sm->createSceneNode(n + "starsNode");
    // Point size belongs to the pass, so each size group needs its own material and point list:
    // groups 1, 2 and 3 get sizes 1.2, 2.2 and 3.2 and land in slots 0, 1 and 2.
    for (int i = 1; i <= 3; ++i) {
        const String materialName = n + "starsMatl" + std::to_string(i);
        starsMaterial_ = materials.create(materialName, group);
        Pass* pass = starsMaterial_->getTechnique(0)->getPass(0);
        pass->setDepthWriteEnabled(false);
        pass->setLightingEnabled(false);
        pass->setPointSize(Real(i) + 0.2f);
        auto* points = new ManualObject(n + "st" + std::to_string(i));
        points->begin(materialName, RenderOperation::OT_POINT_LIST, group);
        size_t count = 0;
        for (size_t s = 0; s < starSizes_.size(); ++s) {
            if (starGroup(starSizes_[s]) == i) {
                const V3D::Vector3& p = starPositions_[s];
                points->position(p.x, p.y, p.z);
                ++count;
            }
        }
        points->end();
        // A group without stars may have no section left after end(), and then there is no index 0
        // to name.
        if (!points->getSections().empty())
            points->setMaterialName(0, materialName, group);
        points->setCastShadows(false);
        starsNode_->attachObject(points);
        stars_[i - 1] = points;
        groupSizes_[i - 1] = count;
    }
}

// Detaches each list before deleting it, so that the stars node keeps no dangling pointer. The
// nodes and billboard sets stay with the scene manager that created them.
VntSky::~VntSky() {
    for (ManualObject*& points : stars_) {
        if (points && points->isAttached())
            points->detachFromParent();
        delete points;
        points = nullptr;
    }
}

void VntSky::buildStars(const std::string& skyFolder) {
    const std::string starFile = skyFolder + "real.str";
    StarField field;
    if (V3D::fileExists(starFile)) {
        std::string error;
        field = readStarField(starFile, &error);
        // A file that exists but is refused is only logged; the random field is used just when
        // there is no file.
        if (!error.empty())
            LogManager::getSingleton().logMessage("VNT star file " + starFile + " refused: " + error);
    } else {
        field = randomStarField();
    }
    // Positions and sizes are parallel: the constructor pairs them by index.
    starPositions_ = std::move(field.positions);
    starSizes_ = std::move(field.sizes);
}

void VntSky::update(VisualEngine* engine, const SkyLighting& lighting) {
    if (engine && engine->viewport)
        engine->viewport->setBackgroundColour(
            ColourValue(lighting.skyColour.r, lighting.skyColour.g, lighting.skyColour.b, 1));
    if (!enabled_)
        return;

    // Uses the plain moon direction even when the astronomical one places the moon. The qualifier
    // is needed because the member of the same name hides the free function.
    starsVisible_ = Ogre::starsVisible(lighting.plainMoonDirection.y);
    const V3D::Vector3 moon = lighting.astronomical ? lighting.astroMoonDirection : lighting.plainMoonDirection;
    const float m = moonGrey(lighting.skyColour.g);
    moonOffset_ = Vector3(moon.x, moon.y, moon.z) * skyObjectDistance;
    moonNode_->setPosition(moonOffset_);
    moonSet_->getBillboard(0)->setColour(grey(m, 1));

    const V3D::Vector3 sun = lighting.astronomical ? lighting.astroSunDirection : lighting.plainSunDirection;
    const float k = sunColourFactor(sun.y);
    // With a tint of 1 and k of 0.5 each billboard gets 0.4, and the three added together give up
    // to 1.2 before the target clamps it.
    const ColourValue c(0.8f * lighting.lightTint.r * k, 0.8f * lighting.lightTint.g * k,
                        0.8f * lighting.lightTint.b * k, 1);
    sunOffset_ = Vector3(sun.x, sun.y, sun.z) * skyObjectDistance;
    sunNode_->setPosition(sunOffset_);
    for (int i = 0; i < 3; ++i)
        sunSet_->getBillboard(i)->setColour(c);
    // From the unit direction: the scaled offset would put the rays out
    // above a height of a few ten-thousandths.
    float g = 0;
    if (sunRays(sun, &g)) {
        // The grey also goes into alpha. When sunRays returns false the billboard keeps its last
        // colour and only the flag hides it.
        raysSet_->getBillboard(0)->setColour(grey(g, g));
        raysVisible_ = true;
    } else {
        raysVisible_ = false;
    }
}

void VntSky::queueForRendering(Camera* camera, RenderQueue* queue, uint8) {
    if (!enabled_)
        return;
    const Vector3 p = camera->getDerivedPosition();
    // Sun and moon nodes are children of this node, so their offsets add to the camera position: a
    // camera at (10,0,0) and an offset of (0,50,0) put the sun at (10,50,0).
    skyNode_->setPosition(p);
    moonNode_->setPosition(moonOffset_);
    sunNode_->setPosition(sunOffset_);
    starsNode_->setPosition(p);
    // The root's update does not reach these free nodes, so their derived transforms are refreshed
    // here, before the objects are queued.
    skyNode_->_update(true, false);
    starsNode_->_update(true, false);

    queue->getQueueGroup(10)->setShadowsEnabled(false);
    queue->getQueueGroup(20)->setShadowsEnabled(false);
    // The group must be set before the object queues itself, since that decides where it goes, and
    // the billboards need the camera in order to face it.
    auto put = [&](MovableObject* object, uint8 queueGroup) {
        object->setRenderQueueGroup(queueGroup);
        object->_notifyCurrentCamera(camera);
        object->_updateRenderQueue(queue);
    };
    // Lower groups are drawn first, so the moon and stars in 10 come before the sun and rays in
    // 20. The group passed by the caller is not used.
    put(moonSet_, 10);
    put(sunSet_, 20);
    if (raysVisible_)
        put(raysSet_, 20);
    if (starsVisible_)
        for (MovableObject* object : starsNode_->getAttachedObjects())
            put(object, 10);
}

// Like the two getters below, needs an enabled sky, since the set is null otherwise.
const ColourValue& VntSky::sunColour() const { return sunSet_->getBillboard(0)->getColour(); }

const ColourValue& VntSky::raysColour() const { return raysSet_->getBillboard(0)->getColour(); }

const ColourValue& VntSky::moonColour() const { return moonSet_->getBillboard(0)->getColour(); }

}  // namespace Ogre
