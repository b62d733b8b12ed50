// Explosions and sparkles of the scene-graph adorn: pooled particle systems
// keyed by their rounded world position, and the particle budget held
// before each frame.
#include "Rendering/scenegraph/AdornVntGfx.h"

#include "Rendering/scenegraph/AdornRules.h"
#include "Rendering/scenegraph/TextureFile.h"
#include "Rendering/scenegraph/VisualEngine.h"
#include "Rendering/scenegraph/VntSceneManager.h"

#include "core/content/ContentProvider.h"

#include "V3D/Sphere.h"

#include <OgreDataStream.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreParticleEmitter.h>
#include <OgreParticleSystem.h>
#include <OgreParticleSystemManager.h>
#include <OgreScriptCompiler.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <cstdio>
#include <string>

namespace VNT {
namespace {

// The effect's material: additive, unlit, one modulated texture.
std::string materialScript(const std::string& name, const std::string& texture) {
    return "material " + name +
           "\n{\n technique\n {\n  pass\n  {\n   lighting off\n   depth_write off\n   scene_blend add\n"
           "   texture_unit\n   {\n    texture " +
           texture + "\n    colour_op modulate\n   }\n  }\n }\n}\n";
}

// A particle template: the billboard settings both effects share, then the
// effect's own emitter and affectors.
std::string templateScript(const std::string& name, int quota, const std::string& material, int size,
                           const std::string& emitter, const std::string& affectors) {
    const std::string side = std::to_string(size);
    // The particles go unsorted, which the material allows: it adds colours, so the sum is the
    // same in any order, and it writes no depth by which one billboard could hide another.
    return "particle_system " + name + "\n{\n quota " + std::to_string(quota) + "\n material " + material +
           "\n particle_width " + side + "\n particle_height " + side +
           "\n cull_each false\n renderer billboard\n sorted false\n local_space false\n"
           " iteration_interval 0\n nonvisible_update_timeout 0\n billboard_type point\n"
           " billboard_origin center\n billboard_rotation_type vertex\n common_up_vector 0 1 0\n"
           " point_rendering false\n accurate_facing false\n"
           " emitter Point\n {\n  angle 180\n  colour 0.3 0.3 0.3 0.6\n"
           "  colour_range_start 0.25 0.25 0.25 1\n  colour_range_end 0.5 0.5 0.5 1\n  direction 0 -1 0\n"
           "  position 0 0 0\n" +
           emitter + " }\n" + affectors + "}\n";
}

// At 20000 particles a second a quota of 400 fills within 0.02 s. Particles live about 0.3 s, so
// the emitter keeps replacing dead ones until its 1.2 s are over. The text is built once and kept
// in a static.
const std::string& explosionTemplateScript() {
    static const std::string script = templateScript(
        "explosion/explosion1", 400, "explosion/explosionMatl", 5,
        "  emission_rate 20000\n  velocity 30\n  velocity_min 20\n  velocity_max 30\n  time_to_live 0.3\n"
        "  time_to_live_min 0.25\n  time_to_live_max 0.35\n  duration 1.2\n  duration_min 1.2\n"
        "  duration_max 1.2\n  repeat_delay 10000\n  repeat_delay_min 10000\n  repeat_delay_max 10000\n",
        " affector DeflectorPlane\n {\n  plane_point 0 0 0\n  plane_normal 0 1 0\n  bounce 0\n }\n"
        " affector DirectionRandomiser\n {\n  randomness 0\n  scope 1\n  keep_velocity false\n }\n");
    return script;
}

// 160 particles a second for 0.2 s make about 32, which stays below the quota of 40, so the quota
// does not cut the burst short.
const std::string& sparkleTemplateScript() {
    static const std::string script =
        templateScript("sparkle/sparkle1", 40, "sparkle/sparkleMatl", 1,
                       "  emission_rate 160\n  velocity_min 5\n  velocity_max 10\n  time_to_live 1\n  duration 0.2\n",
                       " affector Rotator\n {\n  rotation_speed_range_end 360\n  rotation_range_start 0\n"
                       "  rotation_range_end 360\n }\n");
    return script;
}

// The sparkle template's own quota, given back to a reused system.
const size_t sparkleQuota = 40;

void log(const std::string& text) { Ogre::LogManager::getSingleton().logMessage(text, Ogre::LML_NORMAL); }

// The two flags tell the stream not to free the text and to treat it as read-only, so the
// const_cast leads to no write and the static scripts outlive the call. What is parsed lands in
// the "General" group, where createEffect looks the material up.
void parse(const std::string& script, const std::string& name) {
    // The stream reads the text in place; it is parsed within this call.
    Ogre::DataStreamPtr stream(
        new Ogre::MemoryDataStream(name, const_cast<char*>(script.data()), script.size(), false, true));
    Ogre::ScriptCompilerManager::getSingleton().parseScript(stream, "General");
}

// A negative quota becomes 0 first, since its conversion to size_t would give a huge number. Index
// 0 is the one emitter that templateScript declares. Equal minimum and maximum durations leave no
// random spread.
void writeEmitter(Ogre::ParticleSystem& system, const AdornRules::EmitterSettings& s) {
    system.setParticleQuota(size_t(std::max(s.quota, 0)));
    Ogre::ParticleEmitter* emitter = system.getEmitter(0);
    emitter->setMinParticleVelocity(s.minVelocity);
    emitter->setMaxParticleVelocity(s.maxVelocity);
    emitter->setMinDuration(s.duration);
    emitter->setMaxDuration(s.duration);
}

// The key decides which calls count as the same effect. With the coarse format, x = 1.04 and x =
// 1.0 both print as "1.0" and share a sparkle; with the fine one they differ as "1.040" and
// "1.000". A text beyond 63 characters is cut.
std::string keyOf(const Ogre::Vector3& p, bool fine) {
    char key[64];
    std::snprintf(key, sizeof key, fine ? "%.3f %.3f %.3f" : "%.1f %.1f %.1f", double(p.x), double(p.y), double(p.z));
    return key;
}

}  // namespace

// Finds the adornment's world position by hanging a child with the object frame under node_ and
// reading its derived position, which takes in the transforms of the parent nodes. The rotation is
// handed over row by row, the order Ogre::Matrix3 expects.
Ogre::Vector3 AdornVntGfx::probePosition() {
    const V3D::Matrix3& m = objectFrame().rotation;
    const V3D::Vector3& t = objectFrame().translation;
    const Ogre::Matrix3 r(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
    Ogre::SceneNode* probe = node_->createChildSceneNode(Ogre::Vector3(t.x, t.y, t.z), Ogre::Quaternion(r));
    return probe->_getDerivedPosition();
}

// Adds one more particle system of the given kind to its pool and returns its node, or null when
// the library cannot create it. The node comes back without a position and without an entry in the
// live map; the caller sets both.
Ogre::SceneNode* AdornVntGfx::createEffect(bool isExplosion) {
    Ogre::SceneManager& sm = *engine_->sceneManager;
    const char* material = isExplosion ? "explosion/explosionMatl" : "sparkle/sparkleMatl";
    const char* particleTemplate = isExplosion ? "explosion/explosion1" : "sparkle/sparkle1";
    // The material's absence stands for the first use of the effect, so the texture load and the
    // template check below are skipped once the material exists.
    if (!Ogre::MaterialManager::getSingleton().resourceExists(material, "General")) {
        parse(materialScript(material, isExplosion ? "explosion.png" : "sparkle.png"), material);
        Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(material, "General");
        // The texture is read from the asset folder's file itself: the
        // library's resource locations do not cover that folder.
        const std::string file =
            ContentProvider::assetFile(isExplosion ? "textures/explosion.png" : "textures/sparkle.png");
        // A material missing even after parsing is passed over. A texture that fails to load is
        // logged, and the effect is still created with the texture name from the script.
        if (m) {
            try {
                m->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setTexture(Ogre::loadTextureFile(file));
            } catch (const Ogre::Exception& e) {
                log("VNT failed to load " + file + " what(): " + e.what());
            }
        }
        // The template refers to the material by name, so it is parsed after the material.
        if (!Ogre::ParticleSystemManager::getSingleton().getTemplate(particleTemplate))
            parse(isExplosion ? explosionTemplateScript() : sparkleTemplateScript(), particleTemplate);
    }
    // A reference to the member, so that the parent node made on first use is kept for later
    // effects of the same kind.
    Ogre::SceneNode*& parent = isExplosion ? explosionNode_ : sparkleNode_;
    if (!parent)
        parent = sm.getRootSceneNode()->createChildSceneNode(sm.getName() + (isExplosion ? "vntexpl" : "vntsparkle"));
    std::vector<Ogre::SceneNode*>& pool = isExplosion ? explosionNodes_ : sparkleNodes_;
    // The pool's size makes the name unique as long as nodes are not taken out of the pool: the
    // first explosion ends in "expl0", the next in "expl1". A failed creation adds no node, so the
    // next attempt uses the same number.
    const std::string name = sm.getName() + (isExplosion ? "expl" : "sparkle") + std::to_string(pool.size());
    Ogre::ParticleSystem* system = nullptr;
    // An exception is turned into null here, so a failed creation costs one effect and does not
    // end the frame.
    try {
        system = sm.createParticleSystem(name, particleTemplate);
    } catch (const Ogre::Exception&) {
        system = nullptr;
    }
    if (!system) {
        log(isExplosion ? "VNT Error creating psys" : "VNT Error creating psys.");
        return nullptr;
    }
    Ogre::SceneNode* node = parent->createChildSceneNode();
    node->attachObject(system);
    pool.push_back(node);
    log("VNT created " + name);
    return node;
}

// Starts an explosion or keeps one going. The position's key is looked up first; for a new key,
// finished systems are retired, then a pooled one is reused, and a new one is created if none is
// free. The two colours are ignored.
void AdornVntGfx::explosion(const V3D::Sphere& sphere, const V3D::Color4&, const V3D::Color4&) {
    const float r = sphere.radius;
    log("VNT expl  r=" + Ogre::StringConverter::toString(r, 6));
    const Ogre::Vector3 p = probePosition();
    const std::string key = keyOf(p, true);
    const AdornRules::EmitterSettings defaults = AdornRules::scaledExplosion(1);
    auto found = explosions_.find(key);
    if (found != explosions_.end()) {
        Ogre::ParticleSystem* system = systemOf(found->second);
        // While particles live, a repeated call at the same position changes nothing, even with
        // another radius. Once they are gone, this call just retires the system, and a further
        // call at that position starts a new explosion.
        if (system->getNumParticles() > 0)
            return;
        writeEmitter(*system, defaults);
        system->getEmitter(0)->setEnabled(false);
        explosions_.erase(found);
        return;
    }
    // Retiring comes before the search below, so a system that has just finished can be reused in
    // the same call. Erasing yields the next iterator, which is why only the other branch advances
    // it.
    for (auto it = explosions_.begin(); it != explosions_.end();) {
        Ogre::ParticleSystem* system = systemOf(it->second);
        if (system->getNumParticles() > 0) {
            ++it;
            continue;
        }
        system->getEmitter(0)->setEnabled(false);
        it = explosions_.erase(it);
        log("VNT retired " + system->getName());
        writeEmitter(*system, defaults);
    }
    // A radius of 32 gives 8, capped at 3: a quota of 1200 and a duration of 2 s.
    const AdornRules::EmitterSettings scaled = AdornRules::scaledExplosion(AdornRules::explosionScale(r));
    for (Ogre::SceneNode* node : explosionNodes_) {
        Ogre::ParticleSystem* system = systemOf(node);
        if (system->getEmitter(0)->getEnabled())
            continue;
        explosions_[key] = node;
        node->setPosition(p);
        // The settings are written before the emitter is switched on and stepped, so the first
        // particles already have the new velocities.
        writeEmitter(*system, scaled);
        system->getEmitter(0)->setEnabled(true);
        // A step of 0.001 s at 20000 particles a second emits up to 20 at once, so the loop above
        // does not take the system for a finished one.
        system->_update(0.001f);
        log("VNT use " + system->getName());
        return;
    }
    Ogre::SceneNode* node = createEffect(true);
    if (!node)
        return;
    Ogre::ParticleSystem* system = systemOf(node);
    // The emitter is not switched on here, because a newly created one starts enabled.
    writeEmitter(*system, scaled);
    explosions_[key] = node;
    node->setPosition(p);
    // Particles exist at once, as for a reused system: a new system without
    // any would be retired (and taken over) by the next explosion elsewhere
    // in the same frame.
    system->_update(0.001f);
}

// Follows the same steps as explosion, but with the coarse key, so nearby positions share one
// sparkle. Only the quota is changed and restored, since velocities and duration keep the
// template's values.
void AdornVntGfx::sparkles() {
    const Ogre::Vector3 p = probePosition();
    const std::string key = keyOf(p, false);
    auto found = sparkles_.find(key);
    if (found != sparkles_.end()) {
        Ogre::ParticleSystem* system = systemOf(found->second);
        if (system->getNumParticles() == 0) {
            system->getEmitter(0)->setEnabled(false);
            system->setParticleQuota(1);
            sparkles_.erase(found);
        }
        return;
    }
    for (auto it = sparkles_.begin(); it != sparkles_.end();) {
        Ogre::ParticleSystem* system = systemOf(it->second);
        if (system->getNumParticles() > 0) {
            ++it;
            continue;
        }
        system->getEmitter(0)->setEnabled(false);
        system->setParticleQuota(1);
        it = sparkles_.erase(it);
    }
    for (Ogre::SceneNode* node : sparkleNodes_) {
        Ogre::ParticleSystem* system = systemOf(node);
        if (system->getEmitter(0)->getEnabled())
            continue;
        sparkles_[key] = node;
        node->setPosition(p);
        // A reused system bursts with the template's quota again.
        system->setParticleQuota(sparkleQuota);
        system->getEmitter(0)->setEnabled(true);
        system->_update(0.001f);
        return;
    }
    Ogre::SceneNode* node = createEffect(false);
    if (!node)
        return;
    sparkles_[key] = node;
    node->setPosition(p);
    systemOf(node)->_update(0.001f);
}

// Compares the summed quotas of the systems in the two live maps with the budget and cuts them if
// they exceed it. Quotas are counted, not living particles, and pooled systems outside the maps do
// not count. The sum is 64 bits wide and capped before it is narrowed.
void AdornVntGfx::preRender() {
    const std::int32_t budget = AdornRules::particleBudget(Ogre::VisualEngine::queryVideoMemory());
    std::int64_t total = 0;
    for (const auto* live : {&explosions_, &sparkles_})
        for (const auto& entry : *live)
            total += std::int64_t(systemOf(entry.second)->getParticleQuota());
    particleCount_ = std::int32_t(std::min<std::int64_t>(total, 2147483647));
    // With no live effects the count is 0 and the budget is positive, so this return also keeps
    // the division below from a zero divisor.
    if (budget >= particleCount_)
        return;
    // A budget of 5000 against a count of 10000 gives 0.5: an explosion with quota 1200 is given
    // 600, and its velocities are multiplied by about 0.79.
    const float f = float(budget) / float(particleCount_);
    for (const auto& entry : explosions_) {
        Ogre::ParticleSystem& system = *systemOf(entry.second);
        Ogre::ParticleEmitter* emitter = system.getEmitter(0);
        // The cut starts from the emitter's present values, not the template's, so cuts in
        // successive frames build on each other.
        AdornRules::EmitterSettings now;
        now.quota = std::int32_t(system.getParticleQuota());
        now.minVelocity = emitter->getMinParticleVelocity();
        now.maxVelocity = emitter->getMaxParticleVelocity();
        now.duration = emitter->getDuration();
        writeEmitter(system, AdornRules::cutToBudget(now, f));
    }
    // Sparkles are not scaled by the share; each is given a quota of 1.
    for (const auto& entry : sparkles_)
        systemOf(entry.second)->setParticleQuota(1);
    particleCount_ = budget;
}

}  // namespace VNT
