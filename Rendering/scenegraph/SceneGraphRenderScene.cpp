/*
 * Draws the scene's chunks through one world entity under one world node in Ogre, with a
 * sub-entity for each drawable chunk. render places the camera, sets the lights, drops the
 * sub-entities of removed chunks, then builds levels and materials and updates the sub-entities
 * before updateWindow draws the frame. In shared mode the levels index the one mesh made from the
 * vertex pool, which giveSharedMesh refreshes when the pool is dirty; otherwise a level has a
 * separate sub-mesh. The world entity's bounds grow as sub-entities are created and place the
 * lights of the following frame.
 */
#include "Rendering/scenegraph/SceneGraphRenderScene.h"

#include "Rendering/mesh/VertexPool.h"
#include "Rendering/scenegraph/MeshGeometry.h"
#include "Rendering/scenegraph/MeshServices.h"
#include "Rendering/scenegraph/SceneMaterial.h"
#include "Rendering/scenegraph/VisualEngine.h"
#include "Rendering/scenegraph/VntSceneManager.h"
#include "Rendering/scenegraph/VntSceneNode.h"

#include "V3D/GCamera.h"

#include <OgreCamera.h>
#include <OgreLight.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace VNT::RenderNew {
namespace {

// The light must already hang from a node, as lightNamed arranges; that node is a child of the
// root, so the position is in world space.
void placeLight(Ogre::Light& light, const Ogre::Vector3& position) {
    light.getParentSceneNode()->setPosition(position);
}

// The light's node goes with it, since lightNamed makes a new one for each light and nodes would
// otherwise pile up under the root. The name must exist: getLight throws for an unknown one.
void destroyLight(Ogre::SceneManager& sm, const std::string& name) {
    Ogre::Light* light = sm.getLight(name);
    if (Ogre::SceneNode* node = light->getParentSceneNode()) {
        node->detachObject(light);
        sm.destroySceneNode(node);
    }
    sm.destroyLight(light);
}

void log(const std::string& text) {
    if (auto* manager = Ogre::LogManager::getSingletonPtr())
        manager->logMessage(text, Ogre::LML_NORMAL);
}

Ogre::Quaternion quaternionOf(const V3D::Matrix3& m) {
    Ogre::Matrix3 r(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
    return Ogre::Quaternion(r);
}

Ogre::Vector3 vec(const V3D::Vector3& v) { return Ogre::Vector3(v.x, v.y, v.z); }

// The colour minus the mean of its components.
V3D::Color3 zeroMean(const V3D::Color3& c) {
    // Only the tint is left: (0.3, 0, 0) has a mean of about 0.1 and gives about (0.2, -0.1,
    // -0.1), while a grey gives almost zero.
    const float mean = (c.r + c.g + c.b) * 0.3333f;
    return V3D::Color3(c.r - mean, c.g - mean, c.b - mean);
}

// A light hangs from a node of its own under the root, which places it.
Ogre::Light* lightNamed(Ogre::SceneManager& sm, const std::string& name) {
    if (sm.hasLight(name))
        return sm.getLight(name);
    // A failed creation is logged and returned as null, so callers skip that light and the frame
    // goes on without it.
    try {
        Ogre::Light* light = sm.createLight(name);
        sm.getRootSceneNode()->createChildSceneNode()->attachObject(light);
        log("VntGfx: created light" + name);
        return light;
    } catch (const Ogre::Exception&) {
        log("VntGfx : FAILED to create light" + name);
        return nullptr;
    }
}

}  // namespace

RenderScene::RenderScene() = default;

RenderScene::~RenderScene() { shutDown(); }

// Releases things in the order of their dependence: the counter first, because its destructor
// unregisters from the scene manager, then the map of raw sub-entity pointers, then the entity and
// the node they hang from. The pointers are cleared, so the destructor's call after an earlier one
// finds nothing left to do.
void RenderScene::shutDown() {
    passCounter_.reset();
    subEntities_.clear();
    if (sceneManager_ && worldNode_) {
        if (worldEntity_)
            worldNode_->detachObject(worldEntity_);
        sceneManager_->getRootSceneNode()->removeChild(worldNode_);
    }
    delete worldEntity_;
    worldEntity_ = nullptr;
    delete worldNode_;
    worldNode_ = nullptr;
    // The mesh manager may already be gone when the scene is destroyed; then only the reference is
    // dropped.
    if (dummyMesh_ && Ogre::MeshManager::getSingletonPtr())
        Ogre::MeshManager::getSingleton().remove(dummyMesh_);
    dummyMesh_.reset();
    defaultMaterial_.reset();
    sceneManager_ = nullptr;
}

void RenderScene::updateLighting(const V3D::SkyRef&, const V3D::LightingParameters& parameters,
                                 const V3D::Color3& ambientTop, const V3D::Color3& ambientBottom) {
    setSource(parameters, sourceLightingOf(parameters, ambientTop, ambientBottom));
}

void RenderScene::setSourceLighting(const V3D::LightingRef& lighting) {
    sourceLighting_ = lighting;
    recomputeQuality();
}

void RenderScene::recomputeQuality() {
    // The library's GL render system gives eight fixed-function lights.
    configureQuality(8);
}

// Frames are drawn by the overload that takes the visual engine; a call through this one always
// throws.
void RenderScene::render(V3D::RenderDevice&, const V3D::GCamera&) { throw std::logic_error("shouldn't be here"); }

int RenderScene::detailFor(int levelCount, float depth) { return levelCount == 2 && depth >= 80.0f ? 1 : 0; }

void RenderScene::dropRemovedChunks() {
    // Chunks gone from the list lose their sub-entities, so that removed
    // parts stop drawing and do not pile up.
    std::map<const RenderBase::Chunk*, bool> present;
    for (const RenderBase::ChunkRef& chunk : chunks)
        present[chunk.get()] = true;
    for (auto it = subEntities_.begin(); it != subEntities_.end();) {
        // Both tests are needed. The list may lack a chunk that something else keeps alive, and a
        // new chunk may sit at a dead one's address, which makes the address present although the
        // entry's weak reference has expired.
        const bool alive = !it->second.chunk.expired() && present.count(it->first) != 0;
        if (alive) {
            ++it;
            continue;
        }
        if (worldEntity_ && it->second.subEntity)
            worldEntity_->destroySubEntity(it->second.subEntity);
        it = subEntities_.erase(it);
    }
}

void RenderScene::render(Ogre::VisualEngine& engine, const V3D::GCamera& camera) {
    sceneManager_ = engine.sceneManager;
    setShadowTechnique(*engine.sceneManager);
    placeCamera(engine, camera);
    prepareWorldNode(engine);
    // The world entity still has the bounds left by the previous frame here, so a part that
    // enlarges them moves the lights one frame later.
    updateLights(engine);
    prepareWorldEntity();
    dropRemovedChunks();
    // Meshes are built on demand.
    for (const RenderBase::ChunkRef& chunk : chunks)
        (void)chunk->getMesh();
    const bool sharedMode = engine.useLargeVertexBuffer;
    RenderBase::VertexPool& pool = RenderBase::VertexPool::instance();
    // The shared mesh has to exist with the pool's present vertices before drawChunk builds
    // sub-meshes that index it.
    if (pool.bufferDirty && !chunks.empty() && sharedMode)
        giveSharedMesh();
    const V3D::CoordinateFrame& eye = camera.getCoordinateFrame();
    // The third column of the rotation points backwards from the camera, which looks along its own
    // negative z. drawChunk therefore negates the dot product: with no rotation and the eye at the
    // origin, a chunk at z = -100 has a depth of 100.
    const V3D::Vector3 look(eye.rotation[0][2], eye.rotation[1][2], eye.rotation[2][2]);
    for (const RenderBase::ChunkRef& chunk : chunks)
        drawChunk(engine, chunk, eye.translation, look);
    // Levels built by the chunks may have added vertices.
    if (sharedMode && pool.bufferDirty)
        giveSharedMesh();
    setWorldEntityFrame(engine);
    updateWindow(engine);
}

void RenderScene::setShadowTechnique(Ogre::SceneManager& sm) const {
    if (quality_.useShadows) {
        sm.setShadowTechnique(Ogre::SHADOWTYPE_STENCIL_MODULATIVE);
        sm.setShadowColour(Ogre::ColourValue(lightingInputs.shadowColour.r, lightingInputs.shadowColour.g,
                                             lightingInputs.shadowColour.b, 1.0f));
    } else {
        sm.setShadowTechnique(Ogre::SHADOWTYPE_NONE);
    }
}

void RenderScene::placeCamera(Ogre::VisualEngine& engine, const V3D::GCamera& v3dCamera) {
    Ogre::Camera* camera = engine.camera;
    // The node is made in the first frame only; later frames find the camera attached and just
    // move its node.
    if (!camera->getParentSceneNode())
        engine.sceneManager->getRootSceneNode()->createChildSceneNode("vntcamera")->attachObject(camera);
    const V3D::CoordinateFrame& frame = v3dCamera.getCoordinateFrame();
    Ogre::SceneNode* cameraNode = camera->getParentSceneNode();
    cameraNode->setOrientation(quaternionOf(frame.rotation));
    cameraNode->setPosition(vec(frame.translation));
    camera->setNearClipDistance(v3dCamera.getNearPlaneZ());
    const float far = v3dCamera.getFarPlaneZ();
    // Ogre takes a far distance of 0 as an infinite far plane, so a camera without a finite one is
    // passed on that way.
    camera->setFarClipDistance(std::isfinite(far) ? far : 0.0f);
    camera->setFOVy(Ogre::Radian(v3dCamera.getFieldOfView()));
}

// The node is allocated here and not by the scene manager, so this class owns it and shutDown must
// remove it from the root before deleting it.
void RenderScene::prepareWorldNode(Ogre::VisualEngine& engine) {
    if (!worldNode_) {
        worldNode_ = new Ogre::VntSceneNode(engine.sceneManager, "vntroot");
        engine.sceneManager->getRootSceneNode()->addChild(worldNode_);
    }
}

void RenderScene::prepareWorldEntity() {
    if (!defaultMaterial_)
        defaultMaterial_ = Ogre::MaterialManager::getSingleton().getByName("BaseWhite");
    if (!dummyMesh_) {
        // The adornments may have made it first.
        dummyMesh_ = Ogre::MeshManager::getSingleton().getByName("vntdummymesh", "General");
        if (!dummyMesh_)
            dummyMesh_ = Ogre::MeshManager::getSingleton().createManual("vntdummymesh", "General");
    }
    // The entity waits for the first chunks and starts on the empty dummy mesh; in shared mode
    // giveSharedMesh replaces that with the pool's mesh.
    if (!worldEntity_ && !chunks.empty()) {
        worldEntity_ = new Ogre::VntEntity(dummyMesh_);
        worldNode_->attachObject(worldEntity_);
    }
}

void RenderScene::giveSharedMesh() {
    updateSharedVertexBuffer();
    if (worldEntity_ && sharedMesh()) {
        worldEntity_->setMesh(sharedMesh());
        // The mesh's bounds serve only as a start. Setting them at each refresh would throw away
        // what growWorldBounds has merged since.
        if (worldEntity_->bounds().isNull())
            worldEntity_->setBounds(sharedMesh()->getBounds());
    }
}

// Each call moves the quad further, so drawChunk calls it only while the level still needs its
// build. The first vertex's normal serves all four corners: with normal (0, 1, 0) a corner at y =
// 2 goes to 2.06. The caller has checked that levels is not empty.
void RenderScene::liftDecal(const RenderBase::Mesh& mesh) {
    // Without depth bias a decal's quad is moved off its face along the
    // normal instead.
    const RenderBase::Mesh::LevelRef& first = mesh.levels[0];
    if (first->primitive != RenderBase::Mesh::kQuads || first->indices.size() != 4)
        return;
    auto lock = RenderBase::Mesh::lockPool();
    const V3D::Vector3 n = RenderBase::Mesh::getNormal(first->indices[0]);
    for (std::int32_t index : first->indices)
        RenderBase::Mesh::getVertex(index) = RenderBase::Mesh::getVertex(index) + n * 0.06f;
    // The vertices changed in the pool, so the shared buffer must be filled again; render does
    // this after the chunk loop.
    RenderBase::VertexPool::instance().bufferDirty = true;
}

void RenderScene::buildLevel(Ogre::VisualEngine& engine, RenderBase::Mesh::Level& level) {
    const bool sharedMode = engine.useLargeVertexBuffer;
    Ogre::AxisAlignedBox box;
    if (sharedMode)
        makeHWSubMesh(level, box);
    else
        makeSeparateSubMesh(level, engine.use32BitIndices(), box);
    Ogre::SubMesh* built = nullptr;
    // A shared build can leave the level unbuilt or without an index; then there is no sub-mesh to
    // give a sphere to.
    if (sharedMode && !level.needsBuild && level.subMeshIndex >= 0)
        built = sharedMesh()->getSubMesh(unsigned(level.subMeshIndex));
    else if (!sharedMode)
        built = separateSubMeshOf(level);
    // The sphere encloses the whole box: half sizes of (1, 2, 2) give a radius of 3.
    // growWorldBounds reads it back for shared sub-meshes, which carry no box of their own.
    if (built && !box.isNull())
        worldNode_->setSubMeshSphere(built, Ogre::Sphere(box.getCenter(), box.getHalfSize().length()));
}

// Returns null when a shared level has not been built or its index lies beyond the shared mesh's
// sub-meshes. subEntityOf then keeps what an existing sub-entity has, but throws if it would have
// to create one.
Ogre::SubMesh* RenderScene::subMeshOf(const RenderBase::Mesh::Level& level, bool sharedMode) {
    if (!sharedMode)
        return separateSubMeshOf(level);
    if (!level.needsBuild && level.subMeshIndex >= 0 && sharedMesh() &&
        unsigned(level.subMeshIndex) < sharedMesh()->getNumSubMeshes())
        return sharedMesh()->getSubMesh(unsigned(level.subMeshIndex));
    return nullptr;
}

// The scene material on level 0 marks the material as built. Chunks that share a material thus
// share the mesh kind, depth bias and primitive of the chunk that was drawn first with it.
bool RenderScene::buildMaterialOnce(Material& material, const RenderBase::Chunk& chunk, const RenderBase::Mesh& mesh,
                                    const RenderBase::Mesh::Level& level) {
    if (material.getLevel(0)->sceneMaterial)
        return false;
    MaterialUse use;
    use.meshKind = mesh.kind;
    use.depthBias = chunk.polygonOffset();
    use.triangleList = level.primitive == RenderBase::Mesh::kTriangles;
    buildSceneGraphMaterial(material, use);
    return true;
}

void RenderScene::drawChunk(Ogre::VisualEngine& engine, const RenderBase::ChunkRef& chunk, const V3D::Vector3& eye,
                            const V3D::Vector3& look) {
    RenderBase::MeshRef mesh = chunk->getMesh();
    RenderBase::MaterialRef materialRef = chunk->getMaterial();
    auto* material = dynamic_cast<Material*>(materialRef.get());
    if (!mesh || !material || !material->getLevelForDetail(0) || mesh->levels.empty())
        return;
    // This comes before subEntityOf, which copies the mesh's shadow sub-mesh into the sub-entity.
    if (quality_.useShadows && !shadowSubMeshOf(*mesh))
        makeShadowSubMesh(*mesh);
    const V3D::CoordinateFrame& world = chunk->worldTransform();
    const V3D::Vector3 d = world.translation - eye;
    const int detail = detailFor(int(mesh->levels.size()), -(d.x * look.x + d.y * look.y + d.z * look.z));
    RenderBase::Mesh::LevelRef level = mesh->getLevel(float(detail));
    if (!level || level->indices.empty())
        return;
    if (mesh->kind == RenderBase::MeshDecal && !engine.supportDepthBias && level->needsBuild)
        liftDecal(*mesh);
    // Read before buildLevel, which may clear the flag; subEntityOf needs to know that the level
    // was built in this frame.
    const bool rebuilt = level->needsBuild;
    if (rebuilt)
        buildLevel(engine, *level);
    const bool sharedMode = engine.useLargeVertexBuffer;
    Ogre::SubMesh* subMesh = subMeshOf(*level, sharedMode);
    buildMaterialOnce(*material, *chunk, *mesh, *level);
    Ogre::VntSubEntity* sub =
        subEntityOf(chunk, *mesh, *level, subMesh, world.translation, detail, rebuilt, sharedMode);
    sub->setDetail(detail);
    sub->setPriority(chunk->getRenderImportance());
    // The chunk's material changes with its part's colour, transparency or
    // reflectance, often to one built before for another part: the
    // sub-entity follows whatever material the chunk has now.
    const Material::Level* first = material->getLevel(0);
    if (first->sceneMaterial && sub->currentMaterial() != *first->sceneMaterial)
        sub->setMaterial(*first->sceneMaterial);
    // Set in each frame, as a chunk can move without its mesh being rebuilt.
    sub->worldMatrix.makeTransform(vec(world.translation), Ogre::Vector3::UNIT_SCALE, quaternionOf(world.rotation));
}

Ogre::VntSubEntity* RenderScene::subEntityOf(const RenderBase::ChunkRef& chunk, const RenderBase::Mesh& mesh,
                                             const RenderBase::Mesh::Level& level, Ogre::SubMesh* subMesh,
                                             const V3D::Vector3& position, int detail, bool rebuilt, bool sharedMode) {
    // An unseen chunk gets an empty entry here. Its weak reference locks to null, which differs
    // from the chunk, so the branch below fills it in the same way as a reused address.
    ChunkEntry& entry = subEntities_[chunk.get()];
    if (entry.chunk.lock() != chunk) {
        // A new chunk at the address of one that went.
        if (entry.subEntity)
            worldEntity_->destroySubEntity(entry.subEntity);
        entry = ChunkEntry();
        entry.chunk = chunk;
    }
    Ogre::VntSubEntity* sub = entry.subEntity;
    if (sub) {
        // A part's new colour or shape may give its chunk a mesh built
        // before for another part: the sub-entity follows the chunk's mesh.
        if (subMesh && (rebuilt || sub->getSubMeshForDetail(detail) != subMesh)) {
            sub->setSubMeshForDetail(detail, subMesh);
            sub->shadowSubMesh = shadowSubMeshOf(mesh);
        }
        return sub;
    }
    if (!subMesh)
        throw std::runtime_error("Please restart VANTOR, if you changed your settings but have not restarted");
    sub = worldEntity_->createSubEntity(subMesh, detail);
    entry.subEntity = sub;
    sub->setPriority(chunk->getRenderImportance());
    sub->shadowSubMesh = shadowSubMeshOf(mesh);
    // Only separate sub-meshes cast shadows. A brick also needs a shadow sub-mesh, a decal casts
    // none, and other kinds cast without one.
    sub->castShadows = !sharedMode && !(mesh.kind == RenderBase::MeshBrick && !sub->shadowSubMesh) &&
                       mesh.kind != RenderBase::MeshDecal;
    growWorldBounds(level, subMesh, position, sharedMode);
    return sub;
}

void RenderScene::growWorldBounds(const RenderBase::Mesh::Level& level, Ogre::SubMesh* subMesh, const V3D::Vector3& p,
                                  bool sharedMode) {
    // Parts far out would stretch the bounds the lights are placed around.
    if (!(std::fabs(p.x) < 10000 && std::fabs(p.y) < 10000 && std::fabs(p.z) < 10000))
        return;
    Ogre::AxisAlignedBox bounds = worldEntity_->bounds();
    if (!sharedMode && subMesh == separateSubMeshOf(level)) {
        Ogre::AxisAlignedBox box = static_cast<Ogre::SeparateSubMesh*>(subMesh)->box;
        if (!box.isNull())
            bounds.merge(Ogre::AxisAlignedBox(box.getMinimum() + vec(p), box.getMaximum() + vec(p)));
    } else if (worldNode_->hasSubMeshSphere(subMesh)) {
        const Ogre::Sphere& s = worldNode_->getSubMeshSphere(subMesh);
        const Ogre::Vector3 centre = vec(p) + s.getCenter();
        // The sphere becomes a cube around the part: radius 3 at centre (10, 0, 0) merges (7, -3,
        // -3) to (13, 3, 3).
        const Ogre::Vector3 half(s.getRadius());
        bounds.merge(Ogre::AxisAlignedBox(centre - half, centre + half));
    }
    worldEntity_->setBounds(bounds);
}

// Prepares the entity for the draw in updateWindow, so it runs after the chunk loop and before it.
// With shadows on, the lower pair of limits applies, 15 and 600 instead of 20 and 650.
void RenderScene::setWorldEntityFrame(Ogre::VisualEngine& engine) {
    if (!worldEntity_)
        return;
    worldEntity_->setStatistics(&engine.frameStats);
    worldEntity_->cameraDone = false;
    worldEntity_->setAllSubEntitiesVisible(true);
    worldEntity_->throttlePercentage = quality_.useShadows ? 15.0f : 20.0f;
    worldEntity_->minimumDrawn = quality_.useShadows ? 600 : 650;
}

// All counts are 0 until updateWindow has made the counter and a drawn frame has ended.
Ogre::PassTriangleCounter::Split RenderScene::lastFramePasses() const {
    return passCounter_ ? passCounter_->lastFrame() : Ogre::PassTriangleCounter::Split{};
}

void RenderScene::updateWindow(Ogre::VisualEngine& engine) {
    Ogre::Root& root = Ogre::Root::getSingleton();
    // The scene keeps one engine from its first frame to its shut-down.
    if (!passCounter_ && root.getRenderSystem())
        passCounter_ = std::make_unique<Ogre::PassTriangleCounter>(*engine.sceneManager, *root.getRenderSystem());
    if (passCounter_)
        passCounter_->beginFrame();
    bool drawn = false;
    // A frame listener can refuse the frame. The window is then not updated, and endFrame(false)
    // leaves the split of the last drawn frame in place.
    if (root._fireFrameStarted()) {
        engine.renderWindow->update();
        root._fireFrameEnded();
        drawn = true;
    }
    if (passCounter_)
        passCounter_->endFrame(drawn);
}

// Places the lights around the world entity's bounds and colours them from lightingInputs. The
// effective lighting must be set before the first frame, and the source lighting too when the
// effective one has no shadowed lights, as both are dereferenced here.
void RenderScene::updateLights(Ogre::VisualEngine& engine) {
    Ogre::SceneManager& sm = *engine.sceneManager;
    const LightingInputs& in = lightingInputs;
    sm.setAmbientLight(Ogre::ColourValue(in.ambient.r, in.ambient.g, in.ambient.b, 1.0f));
    const V3D::Color3 shiftTop = zeroMean(in.colourShiftTop);
    const V3D::Color3 shiftBottom = zeroMean(in.colourShiftBottom);
    const float b = std::clamp(in.brightness, 0.05f, 5.0f);
    // These values hold while there is no entity or its bounds are null or infinite, as in the
    // first frame.
    float distance = 1000;
    Ogre::Vector3 anchor(0, 0, 0);
    if (worldEntity_ && !worldEntity_->bounds().isNull() && worldEntity_->bounds().isFinite()) {
        const Ogre::AxisAlignedBox& bounds = worldEntity_->bounds();
        const Ogre::Vector3 size = bounds.getSize();
        // The largest side sets how far out the lights stand: 100 gives 100 * 0.8585 * 1.3, about
        // 111.6. The anchor is the middle of the bounds' floor, not their centre.
        distance = std::max({size.x, size.y, size.z}) * 0.8585f * 1.3f;
        anchor = Ogre::Vector3(bounds.getCenter().x, bounds.getMinimum().y, bounds.getCenter().z);
    }
    // Without shadows the quality step moves the shadowed lights among the
    // ordinary ones (which this path does not draw); the sun then still
    // lights the scene as a light of its own here.
    const std::vector<V3D::GLight>& shadowed = effectiveLighting_->shadowedLightArray.empty()
                                                   ? sourceLighting_->shadowedLightArray
                                                   : effectiveLighting_->shadowedLightArray;
    for (std::size_t i = 0; i < shadowed.size(); ++i) {
        Ogre::Light* light = lightNamed(sm, "vntlight" + std::to_string(i));
        if (!light)
            continue;
        const V3D::GLight& source = shadowed[i];
        light->setCastShadows(quality_.useShadows);
        light->setType(Ogre::Light::LT_POINT);
        const V3D::Color3& f = in.factors[0];
        const float r = source.color.r * b * f.r, g = source.color.g * b * f.g, bl = source.color.b * b * f.b;
        const float v = std::sqrt(r * r + g * g + bl * bl);
        // The shift is scaled by the length v of the colour, so the tint keeps its proportion at
        // any brightness. For (0.6, 0, 0.8), v is 1, and a shift of (0.2, -0.1, -0.1) gives (0.8,
        // -0.1, 0.7).
        light->setDiffuseColour(r + v * shiftTop.r, g + v * shiftTop.g, bl + v * shiftTop.b);
        // The source's position acts as a direction from the anchor: (0, 1, 0) puts the light
        // straight above it at the full distance.
        placeLight(*light, Ogre::Vector3(source.position.x, source.position.y, source.position.z) * distance + anchor);
        const V3D::Color3& s = in.factors[1];
        light->setSpecularColour(source.color.r * s.r, source.color.g * s.g, source.color.b * s.b);
    }
    // Removes lights left from a frame that had more. Names are numbered without gaps, so the
    // first missing one ends the search: going from three lights to one destroys 1 and 2 and stops
    // at 3.
    for (std::size_t n = shadowed.size();; ++n) {
        const std::string name = "vntlight" + std::to_string(n);
        if (!sm.hasLight(name))
            break;
        destroyLight(sm, name);
    }
    // The fill light is set only beside a single key light, whose position and colour it is
    // derived from.
    if (shadowed.size() == 1 && sm.hasLight("vntlight0")) {
        Ogre::Light* key = sm.getLight("vntlight0");
        // The key light's node hangs from the root: its own position is
        // where it is (its derived one is brought up to date only by the
        // frame).
        const Ogre::SceneNode* keyNode = key->getParentSceneNode();
        const Ogre::Vector3 p = key->getType() == Ogre::Light::LT_DIRECTIONAL
                                    ? keyNode->getOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z * -2000.0f
                                    : keyNode->getPosition();
        Ogre::Light* fill = lightNamed(sm, "vntfl");
        if (fill) {
            fill->setCastShadows(false);
            fill->setType(Ogre::Light::LT_POINT);
            // Mirrors the key light through the anchor: with the anchor at (5, 0, 5), a key at (5,
            // 100, 25) puts the fill at (5, -100, -15).
            placeLight(*fill, anchor * 2.0f - p);
            const V3D::Color3& colour = shadowed[0].color;
            const V3D::Color3 &ff = in.factors[2], &fc = in.factors[4], &fs = in.factors[3];
            // The fill has 0.4 of the key's strength before two factors are applied, and takes the
            // bottom shift where the key takes the top one.
            const float r = colour.r * b * 0.4f * ff.r * fc.r, g = colour.g * b * 0.4f * ff.g * fc.g,
                        bl = colour.b * b * 0.4f * ff.b * fc.b;
            const float v = std::sqrt(r * r + g * g + bl * bl);
            const Ogre::ColourValue diffuse(r + v * shiftBottom.r, g + v * shiftBottom.g, bl + v * shiftBottom.b, 1);
            fill->setDiffuseColour(diffuse);
            // Follows the fill's finished diffuse colour, so brightness and tint carry over; the
            // key's specular comes from the source colour alone.
            fill->setSpecularColour(fs.r * diffuse.r, fs.g * diffuse.g, fs.b * diffuse.b);
        }
    }
}

}  // namespace VNT::RenderNew
