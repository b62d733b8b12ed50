/*
 * Carries out the drawing calls by filling lists that the scene render reads later. A 3D call
 * finds or builds a mesh, chooses a material and passes both with a world matrix to addShape,
 * which moves a sub-entity from free_ to used_ or makes a new one. The 2D calls turn y over from
 * top-down to bottom-up and go to the engine's overlay or the font. postRender has to run after
 * the frame is rendered: it empties the entity, recycles used_ into free_ and drops the batch
 * meshes that went undrawn.
 */
#include "Rendering/scenegraph/AdornVntGfx.h"

#include "Rendering/scenegraph/AdornRules.h"
#include "Rendering/scenegraph/MeshServices.h"
#include "Rendering/scenegraph/SceneMaterial.h"
#include "Rendering/scenegraph/ShapeBuilder.h"
#include "Rendering/scenegraph/TwoDManager.h"
#include "Rendering/scenegraph/VisualEngine.h"
#include "Rendering/scenegraph/VntEntity.h"
#include "Rendering/scenegraph/VntFont.h"
#include "Rendering/scenegraph/VntSceneManager.h"
#include "Rendering/scenegraph/VntSceneNode.h"

#include "core/content/ContentProvider.h"
#include "world/interfaces/AdornBoxBatch.h"

#include "V3D/AABox.h"
#include "V3D/Ray.h"
#include "V3D/Rect2D.h"
#include "V3D/Sphere.h"

#include <OgreCamera.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreParticleSystem.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace VNT {
namespace {

std::int32_t adornCounter = 0;
// Shared by the adorns and set back to zero in postRender, so a name made from it is distinct only
// until then.
std::int32_t frameNameCounter = 0;

// The bitmap font of every adorn; it goes with the last adorn, so that its
// texture never outlives the engines.
std::weak_ptr<Ogre::VntFont> sharedFont;

// The cylinder and quad meshes, shared by the adorns of one scene manager
// (the names carry its name); they go with that scene manager's adorn.
std::map<std::string, Ogre::MeshPtr> cylinderMeshes, quadMeshes;

Ogre::Quaternion quaternionOf(const V3D::Matrix3& m) {
    return Ogre::Quaternion(
        Ogre::Matrix3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]));
}

Ogre::Vector3 vec(const V3D::Vector3& v) { return Ogre::Vector3(v.x, v.y, v.z); }

Ogre::ColourValue colourOf(const V3D::Color4& c) { return Ogre::ColourValue(c.r, c.g, c.b, c.a); }

Ogre::Matrix4 translation(const Ogre::Vector3& t) {
    Ogre::Matrix4 m = Ogre::Matrix4::IDENTITY;
    m.makeTrans(t);
    return m;
}

Ogre::Matrix4 scaling(const Ogre::Vector3& s) {
    // setScale writes just the diagonal, so the other entries have to come from the identity.
    Ogre::Matrix4 m = Ogre::Matrix4::IDENTITY;
    m.setScale(s);
    return m;
}

Ogre::Matrix4 transform(const Ogre::Vector3& position, const Ogre::Vector3& scale, const Ogre::Quaternion& q) {
    Ogre::Matrix4 m;
    m.makeTransform(position, scale, q);
    return m;
}

}  // namespace

AdornVntGfx::AdornVntGfx(Ogre::VisualEngine* engine) : engine_(engine) {
    Ogre::SceneManager& sm = *engine_->sceneManager;
    // The font is shared by the adorns alive; the first one loads it (a
    // weak reference alone would let a freshly loaded font go at once).
    font_ = sharedFont.lock();
    if (!font_) {
        // A font that fails to load does not stop the adorn: font_ stays null, the text methods
        // return zero sizes, and the next adorn tries again because sharedFont still holds
        // nothing.
        try {
            font_ = Ogre::VntFont::load(ContentProvider::assetFile("fonts/comics.fnt"));
            sharedFont = font_;
        } catch (const std::exception&) {
        }
    }
    const std::int32_t n = adornCounter++;
    char name[8];
    std::snprintf(name, sizeof name, "a3dr%d", n);
    node_ = sm.createSceneNode(name);
    sm.getRootSceneNode()->addChild(node_);
    shapeNode_ = new Ogre::VntSceneNode(&sm, std::string(name) + "opt");
    sm.getRootSceneNode()->addChild(shapeNode_);
    // The entity needs a mesh to be constructed, though its figures come from sub-entities. The
    // name is looked up first because creating a second mesh under a taken name throws in Ogre.
    Ogre::MeshPtr dummy = Ogre::MeshManager::getSingleton().getByName("vntdummymesh", "General");
    if (!dummy)
        dummy = Ogre::MeshManager::getSingleton().createManual("vntdummymesh", "General");
    entity_ = new Ogre::VntEntity(dummy);
    entity_->cull = false;
    entity_->record = false;
    entity_->setStatistics(&engine_->frameStats);
    shapeNode_->attachObject(entity_);
    char unlit[8];
    std::snprintf(unlit, sizeof unlit, "%d", n);
    unlitMaterial_ = Ogre::MaterialManager::getSingleton().create(std::string("loff") + unlit, "General");
    unlitMaterial_->setLightingEnabled(false);
}

AdornVntGfx::~AdornVntGfx() {
    Ogre::SceneManager& sm = *engine_->sceneManager;
    for (auto& entry : batches_)
        destroyBatchMesh(entry.second.mesh);
    batches_.clear();
    for (const Ogre::MeshPtr& mesh : retired_)
        destroyBatchMesh(mesh);
    retired_.clear();
    meshCache_.clear();
    // These maps are shared by the file's adorns but keyed by scene manager, so the erase assumes
    // that no second adorn of the same scene manager still draws with them.
    cylinderMeshes.erase(sm.getName());
    quadMeshes.erase(sm.getName());
    node_->removeAndDestroyAllChildren();
    sm.getRootSceneNode()->removeChild(node_);
    sm.destroySceneNode(node_);
    shapeNode_->detachObject(entity_);
    sm.getRootSceneNode()->removeChild(shapeNode_);
    delete shapeNode_;
    // Empties the entity's list but does not delete the sub-entities; free_ and used_ own them and
    // are deleted below.
    entity_->releaseSubEntities();
    delete entity_;
    for (Ogre::VntSubEntity* sub : free_)
        delete sub;
    for (Ogre::VntSubEntity* sub : used_)
        delete sub;
    // The particle system is reached through its node, so it has to be destroyed before the node
    // is.
    for (auto* pool : {&explosionNodes_, &sparkleNodes_})
        for (Ogre::SceneNode* effectNode : *pool) {
            if (Ogre::ParticleSystem* system = systemOf(effectNode))
                sm.destroyParticleSystem(system);
            sm.destroySceneNode(effectNode);
        }
    for (Ogre::SceneNode* parent : {explosionNode_, sparkleNode_})
        if (parent)
            sm.destroySceneNode(parent);
    colourMaterial_.reset();
    unlitMaterial_.reset();
}

// Looks at the first attached object alone; a null node, an empty one, or a first object of
// another kind gives null.
Ogre::ParticleSystem* AdornVntGfx::systemOf(Ogre::SceneNode* node) {
    if (!node || node->numAttachedObjects() == 0)
        return nullptr;
    return dynamic_cast<Ogre::ParticleSystem*>(node->getAttachedObject(0));
}

std::string AdornVntGfx::nextName() { return std::to_string(frameNameCounter++); }

TextureProxyRef AdornVntGfx::createTextureProxy(const std::string& file) {
    return std::make_shared<RenderNew::TextureProxy>(file);
}

void AdornVntGfx::postRender() {
    node_->removeAndDestroyAllChildren();
    // Takes all manual objects of the scene manager, so none may be expected to outlast a frame.
    // The cached meshes stay because convertToMesh gave them geometry of their own.
    engine_->sceneManager->destroyAllManualObjects();
    frameNameCounter = 0;
    // The entity must let go of its sub-entities before they are put up for reuse, or the next
    // frame would draw old figures along with new ones.
    entity_->releaseSubEntities();
    free_.insert(free_.end(), used_.begin(), used_.end());
    used_.clear();
    // The meshes of batches not drawn this frame, and those replaced
    // during it, go now that nothing draws them.
    for (auto it = batches_.begin(); it != batches_.end();) {
        // boxBatch sets the flag and this loop clears it, so a batch drawn in frame 1 and skipped
        // in frame 2 survives the first postRender and loses its mesh in the second.
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            retired_.push_back(it->second.mesh);
            it = batches_.erase(it);
        }
    }
    for (const Ogre::MeshPtr& mesh : retired_)
        destroyBatchMesh(mesh);
    retired_.clear();
}

V3D::Rect2D AdornVntGfx::getViewport() const {
    const Ogre::Viewport& v = *engine_->viewport;
    return V3D::Rect2D(float(v.getActualLeft()), float(v.getActualTop()), float(v.getActualLeft() + v.getActualWidth()),
                       float(v.getActualTop() + v.getActualHeight()));
}

int AdornVntGfx::width() const { return engine_->viewport->getActualWidth(); }

int AdornVntGfx::height() const { return engine_->viewport->getActualHeight(); }

// The unit is ignored. The name stays in force for each later rect2d until the next call; a null
// texture clears it.
void AdornVntGfx::setTexture(int, TextureProxyRef texture) {
    if (!texture) {
        textureName_.clear();
        return;
    }
    textureName_ = texture->getName();
    texture->resolve(nullptr);
}

V3D::Rect2D AdornVntGfx::textureSize(TextureProxyRef texture) {
    if (!texture)
        return V3D::Rect2D();
    texture->resolve(nullptr);
    Ogre::TexturePtr t = Ogre::TextureManager::getSingleton().getByName(texture->getName(), "General");
    if (!t)
        return V3D::Rect2D();
    return V3D::Rect2D(0, 0, float(t->getWidth()), float(t->getHeight()));
}

// Flips pixel rows: in a window 600 high, y 0 becomes 599 and y 599 becomes 0. rect2d flips edges
// instead and so leaves out the 1.
void AdornVntGfx::line2d(const V3D::Vector2& a, const V3D::Vector2& b, const V3D::Color4& color) {
    const float h = float(height());
    const Ogre::ColourValue c = colourOf(color);
    engine_->twoDManager->addLine(a.x, h - 1 - a.y, b.x, h - 1 - b.y, &c);
}

void AdornVntGfx::outlineRect2d(const V3D::Rect2D& r, float, const V3D::Color4& color) {
    const float h = float(height());
    const Ogre::ColourValue c = colourOf(color);
    engine_->twoDManager->addRect(2, r.x0, h - 1 - r.y0, r.x1, h - 1 - r.y1, &c);
}

void AdornVntGfx::rect2d(const V3D::Rect2D& r, const V3D::Color4& color) {
    // The rectangle's edges lie between pixels: the row below y0 (counted
    // down from the top) starts at h - y0 counted up from the bottom, so a
    // rectangle that ends at the window's bottom edge keeps its last row.
    const float h = float(height());
    const Ogre::ColourValue c = colourOf(color);
    engine_->twoDManager->addTexturedRect(textureName_, &c, r.x0, h - r.y0, r.x1, h - r.y1, 0, 0, 1, 1);
}

V3D::Vector2 AdornVntGfx::get2dStringBounds(const std::string& text, double size, Spacing spacing) {
    if (!font_)
        return V3D::Vector2(0, 0);
    const Ogre::Vector2 b = font_->get2DStringBounds(text, size, spacing);
    return V3D::Vector2(b.x, b.y);
}

V3D::Vector2 AdornVntGfx::drawFont2d(const std::string& text, const V3D::Vector2& position, double size,
                                     const V3D::Color4& color, const V3D::Color4& outline, XAlign xAlign, YAlign yAlign,
                                     Spacing spacing) {
    if (!font_)
        return V3D::Vector2(0, 0);
    const Ogre::Vector2 p(position.x, float(height()) - 1 - position.y);
    // Only what the window shows is laid out.
    Ogre::FontMetrics::Visible window;
    window.left = 0;
    window.bottom = 0;
    window.right = float(width());
    window.top = float(height());
    const Ogre::Vector2 r = font_->draw2D(engine_, text, p, size, color, outline, xAlign, yAlign, spacing, window);
    return V3D::Vector2(r.x, r.y);
}

// The frame goes leftmost in a product, so that whatever stands to its right acts on the mesh
// first, in object space.
Ogre::Matrix4 AdornVntGfx::frameMatrix() const {
    const V3D::CoordinateFrame& frame = objectFrame();
    return transform(vec(frame.translation), Ogre::Vector3::UNIT_SCALE, quaternionOf(frame.rotation));
}

// Leaves the material in colourMaterial_, so a figure must call this before it hands that member
// to addShape. Materials are found by a name made from the colour, and their properties are set
// only on creation.
void AdornVntGfx::useColourMaterial(const V3D::Color4& c) {
    const std::string name = AdornRules::colourMaterialName(c);
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr material = materials.getByName(name, "General");
    if (!material) {
        material = materials.create(name, "General");
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        pass->setAmbient(c.r, c.g, c.b);
        pass->setDiffuse(c.r, c.g, c.b, c.a);
        pass->setSpecular(c.r, c.g, c.b, c.a);
        pass->setShininess(10);
        pass->setLightingEnabled(true);
    }
    colourMaterial_ = material;
}

// Queues one sub-entity per sub-mesh for the coming render. The mesh has to stay alive until
// postRender because the sub-entities refer to its sub-meshes, which is why replaced batch meshes
// wait in retired_.
void AdornVntGfx::addShape(const Ogre::MeshPtr& mesh, const Ogre::Matrix4& world, const Ogre::MaterialPtr& material) {
    for (unsigned i = 0; i < mesh->getNumSubMeshes(); ++i) {
        Ogre::VntSubEntity* sub = nullptr;
        if (free_.empty()) {
            sub = new Ogre::VntSubEntity(entity_);
        } else {
            sub = free_.back();
            free_.pop_back();
        }
        // A recycled sub-entity still has the values of the figure it last drew, so mesh, matrix,
        // material and visibility are all set anew.
        sub->setSubMeshForDetail(0, mesh->getSubMesh(i));
        sub->setDetail(0);
        sub->worldMatrix = world;
        sub->setMaterial(material);
        sub->setVisible(true);
        entity_->addSubEntity(sub);
        used_.push_back(sub);
    }
}

void AdornVntGfx::registerSpheres(const Ogre::MeshPtr& mesh) {
    const Ogre::Sphere sphere(mesh->getBounds().getCenter(), mesh->getBoundingSphereRadius());
    for (unsigned i = 0; i < mesh->getNumSubMeshes(); ++i)
        shapeNode_->setSubMeshSphere(mesh->getSubMesh(i), sphere);
}

void AdornVntGfx::cacheMesh(const std::string& key, const Ogre::MeshPtr& mesh) {
    meshCache_[key] = mesh;
    registerSpheres(mesh);
}

void AdornVntGfx::box(const V3D::AABox& b, const V3D::Color4& color, const V3D::Color4&) {
    Ogre::SceneManager& sm = *engine_->sceneManager;
    // The colour is baked into the vertices, so there is one cached mesh per colour key and none
    // per size; the size comes from the world matrix.
    const std::string key = AdornRules::boxColourKey(color);
    auto it = meshCache_.find(key);
    if (it == meshCache_.end()) {
        Ogre::ManualObject* object = sm.createManualObject("box" + nextName());
        object->begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        const Ogre::ColourValue c = colourOf(color);
        for (int f = 0; f < kBoxFaces; ++f) {
            const BoxFace& face = unitBoxFace(f);
            // Two triangles share the diagonal from corner 0 to corner 2. Their corners are
            // written out separately, six vertices to a face, so face 2 owns indices 12 to 17.
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int v = 0; v < 6; ++v) {
                object->position(vec(face.corners[order[v]]));
                object->normal(vec(face.normal));
                object->colour(c);
                object->index(Ogre::uint32(6 * f + v));
            }
        }
        object->end();
        object->setMaterial(0, unlitMaterial_);
        Ogre::MeshPtr mesh = object->convertToMesh(sm.getName() + "bmsh" + std::to_string(meshCache_.size()));
        cacheMesh(key, mesh);
        it = meshCache_.find(key);
    }
    // Centre and half size: from low 2 to high 6 along an axis the mesh is scaled by 2 and moved
    // to 4, so points at -1 and 1 land on 2 and 6.
    const Ogre::Vector3 low = vec(b.low()), high = vec(b.high());
    addShape(it->second, frameMatrix() * translation((low + high) * 0.5f) * scaling((high - low) * 0.5f),
             unlitMaterial_);
}

void AdornVntGfx::boxBatch(const AdornBoxBatch& batch) {
    const std::vector<AdornBox>& list = batch.boxes();
    if (list.empty())
        return;
    // Thirty-six indices per box, counted in 32-bit signed numbers.
    if (list.size() > std::size_t(std::numeric_limits<std::int32_t>::max() / 36)) {
        // The limit is 2147483647 / 36 = 59652323 boxes. A larger batch goes to the base class and
        // does not mark an entry as used, so a mesh kept from an earlier frame can be given up at
        // postRender.
        Adorn::boxBatch(batch);
        return;
    }
    BatchMesh& entry = batches_[batch.id()];
    // The made flag tells a batch not yet built from one that was built and has no faces; going by
    // the null mesh alone would build the empty one again on each call.
    if (!entry.made || entry.revision != batch.revision()) {
        // An earlier call in this frame may already have queued the old mesh, so it is set aside
        // for postRender instead of destroyed.
        if (entry.mesh)
            retired_.push_back(entry.mesh);
        entry.mesh = buildBatchMesh(batch);
        entry.revision = batch.revision();
        entry.made = true;
    }
    entry.used = true;
    if (entry.mesh)
        addShape(entry.mesh, Ogre::Matrix4::IDENTITY, unlitMaterial_);
}

Ogre::MeshPtr AdornVntGfx::buildBatchMesh(const AdornBoxBatch& batch) {
    // Each box's eight corners carried into the world through its frame,
    // and its faces split into triangles as the single box's mesh splits
    // them, so that the batch covers the same pixels.
    const std::vector<AdornBox>& list = batch.boxes();
    const std::size_t n = list.size();
    std::vector<float> positions(n * 8 * 3);
    std::vector<float> colours(n * 8 * 4);
    std::size_t faces = 0;
    // Counts the bits set in the face masks to size the index list: two boxes showing 6 and 3
    // faces give 9 faces, 54 indices and 18 triangles.
    for (const AdornBox& b : list)
        for (int f = 0; f < kBoxFaces; ++f)
            faces += (b.faces >> f) & 1;
    if (faces == 0)
        return Ogre::MeshPtr();
    std::vector<std::uint32_t> indices(faces * 6);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    float* p = positions.data();
    float* c = colours.data();
    std::uint32_t* index = indices.data();
    for (std::size_t i = 0; i < n; ++i) {
        const AdornBox& b = list[i];
        for (int k = 0; k < 8; ++k) {
            const V3D::Vector3 corner = boxCorner(b.frame, b.box, k);
            *p++ = corner.x;
            *p++ = corner.y;
            *p++ = corner.z;
            *c++ = b.color.r;
            *c++ = b.color.g;
            *c++ = b.color.b;
            *c++ = b.color.a;
        }
        // Eight corners are stored for a box even when faces are left out, so box 3 starts at 24
        // and its corner 5 is vertex 29.
        const std::uint32_t base = std::uint32_t(i * 8);
        for (int f = 0; f < kBoxFaces; ++f) {
            if (!((b.faces >> f) & 1))
                continue;
            const int* numbers = faceCornerNumbers(f);
            for (int v : order)
                *index++ = base + std::uint32_t(numbers[v]);
        }
    }
    Ogre::VertexArrays arrays;
    arrays.positions = positions.data();
    arrays.count = std::int32_t(n * 8);
    arrays.colours = colours.data();
    // The counter is not reset, so the new mesh does not clash with the one it replaces, which
    // keeps its name in the mesh manager until postRender.
    const std::string name = node_->getName() + "bb" + std::to_string(batchMeshesBuilt_++);
    Ogre::MeshPtr mesh = Ogre::MeshServices::createSharedMesh(name, "General", arrays, nullptr, nullptr);
    Ogre::MeshServices::createSharedSubMesh(*mesh, nullptr, indices.data(), std::int32_t(faces * 2));
    registerSpheres(mesh);
    return mesh;
}

void AdornVntGfx::destroyBatchMesh(const Ogre::MeshPtr& mesh) {
    if (!mesh)
        return;
    // The spheres are filed under sub-mesh pointers, so they are erased while the mesh still has
    // its sub-meshes.
    for (unsigned i = 0; i < mesh->getNumSubMeshes(); ++i)
        Ogre::eraseSubMeshSphere(mesh->getSubMesh(i));
    Ogre::MeshManager::getSingleton().remove(mesh);
}

void AdornVntGfx::sphere(const V3D::Sphere& s, const V3D::Color4& color, const V3D::Color4&) {
    useColourMaterial(V3D::Color4(color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, color.a * 0.8f));
    // One mesh serves all spheres: the colour comes from the material and the size from the world
    // matrix.
    const std::string key = "sph0001";
    auto it = meshCache_.find(key);
    if (it == meshCache_.end()) {
        Ogre::SceneManager& sm = *engine_->sceneManager;
        Ogre::ShapeBuilder builder;
        Ogre::ManualObject* object = builder.buildSphere(&sm, "sph" + nextName(), nullptr, 1, 17, 17);
        if (!object)
            return;
        for (size_t i = 0; i < object->getSections().size(); ++i)
            object->setMaterial(i, colourMaterial_);
        cacheMesh(key, object->convertToMesh(sm.getName() + "smsh" + std::to_string(meshCache_.size())));
        it = meshCache_.find(key);
    }
    const V3D::CoordinateFrame& frame = objectFrame();
    addShape(it->second,
             transform(vec(frame.translation) + vec(s.center), Ogre::Vector3(s.radius), quaternionOf(frame.rotation)),
             colourMaterial_);
}

void AdornVntGfx::cylinderAlongX(float r, float length, const V3D::Color4& color, const V3D::Color4&) {
    const V3D::Vector3& at = objectFrame().translation;
    const Ogre::Vector3 centre(at.x + length / 2, at.y, at.z);
    if (!engine_->camera->isVisible(Ogre::Sphere(centre, 1.4f * std::max(r, length))))
        return;
    useColourMaterial(color);
    Ogre::SceneManager& sm = *engine_->sceneManager;
    Ogre::MeshPtr& mesh = cylinderMeshes[sm.getName()];
    if (!mesh) {
        Ogre::ShapeBuilder builder;
        Ogre::ManualObject* object = builder.buildCylinder(&sm, "cyl" + nextName(), nullptr, 1, 1, 1, 12, 1);
        if (!object)
            return;
        // This cap closes the far end at z = 1; the one at z = 0 is built with flip set so that it
        // faces the other way.
        builder.setOffset(Ogre::Vector3(0, 0, 1));
        nextName();
        builder.buildDisk(&sm, "", object, 0, 1, 12, 1);
        builder.setOffset(Ogre::Vector3(0, 0, 0));
        builder.flip = true;
        nextName();
        builder.buildDisk(&sm, "", object, 0, 1, 12, 1);
        for (size_t i = 0; i < object->getSections().size(); ++i)
            object->setMaterial(i, colourMaterial_);
        mesh = object->convertToMesh(sm.getName() + "c01adorn");
        registerSpheres(mesh);
    }
    // Read from the right: the mesh is scaled to r and length, turned from the z axis to the x
    // axis, and moved back by half its length. With length 4 it covers x from 0 to 4 after the
    // turn and -2 to 2 after the move.
    addShape(mesh,
             frameMatrix() * translation(Ogre::Vector3(-length / 2, 0, 0)) *
                 Ogre::Matrix4(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y)) *
                 scaling(Ogre::Vector3(r, r, length)),
             colourMaterial_);
}

void AdornVntGfx::ray(const V3D::Ray& ray, const V3D::Color4& color, float) {
    useColourMaterial(color);
    const std::string key = "ray0001";
    auto it = meshCache_.find(key);
    if (it == meshCache_.end()) {
        Ogre::SceneManager& sm = *engine_->sceneManager;
        Ogre::ShapeBuilder builder;
        // The arrow is built along z: the shaft from 0 to 1, the head from 1 to 1.3, then discs
        // for the back of the head and the tail.
        Ogre::ManualObject* object = builder.buildCylinder(&sm, nextName(), nullptr, 0.05f, 0.05f, 1, 12, 1);
        if (!object)
            return;
        builder.setOffset(Ogre::Vector3(0, 0, 1));
        nextName();
        builder.buildCylinder(&sm, "", object, 0.15f, 0, 0.3f, 12, 1);
        builder.flip = true;
        nextName();
        builder.buildDisk(&sm, "", object, 0, 0.15f, 12, 1);
        builder.setOffset(Ogre::Vector3(0, 0, 0));
        nextName();
        builder.buildDisk(&sm, "", object, 0, 0.05f, 12, 1);
        for (size_t i = 0; i < object->getSections().size(); ++i)
            object->setMaterial(i, colourMaterial_);
        cacheMesh(key, object->convertToMesh(sm.getName() + "amsh" + std::to_string(meshCache_.size())));
        it = meshCache_.find(key);
    }
    const Ogre::Vector3 direction = vec(ray.direction);
    // The factor is 1 / 1.3, the mesh being 1.3 long with its head, so the arrow ends up as long
    // as the direction vector. A direction 2.6 long gives l = 2: a shaft of 2 and a head of 0.6.
    const float l = direction.length() * 0.7692308f;
    const Ogre::Quaternion q = Ogre::Vector3::UNIT_Z.getRotationTo(direction);
    const V3D::CoordinateFrame& frame = objectFrame();
    addShape(it->second,
             transform(vec(frame.translation) + vec(ray.origin), Ogre::Vector3(0.5f * l, 0.5f * l, l),
                       quaternionOf(frame.rotation) * q),
             colourMaterial_);
}

void AdornVntGfx::quad(const V3D::Vector3& c0, const V3D::Vector3& c1, const V3D::Vector3& c2, const V3D::Vector3& c3,
                       const V3D::Color4& color) {
    const float e = std::max(std::fabs(c0.y - c2.y), std::fabs(c0.z - c2.z));
    const Ogre::Vector3 m(c0.x, (c0.y + c1.y + c2.y + c3.y) / 4, (c0.z + c1.z + c2.z + c3.z) / 4);
    const Ogre::Vector3 at = vec(objectFrame().translation);
    Ogre::Camera& camera = *engine_->camera;
    // Skips a quad that is out of view or farther from the camera than 60 times its longer side,
    // since 60 squared is 3600: with sides of 2 and 1 that is beyond 120 units.
    if (!camera.isVisible(Ogre::Sphere(at + m, 1.4f * e)) ||
        e * e * 3600 < at.squaredDistance(camera.getDerivedPosition()))
        return;
    useColourMaterial(color);
    // The mesh lies in the plane x = 0 and is just scaled and placed, so corners with differing x
    // cannot be shown. The test comes after culling, so such a quad throws only when it would have
    // been drawn.
    if (c0.x != c1.x || c0.x != c2.x || c0.x != c3.x)
        throw std::runtime_error("Bad: quad not handled");
    Ogre::SceneManager& sm = *engine_->sceneManager;
    Ogre::MeshPtr& mesh = quadMeshes[sm.getName()];
    if (!mesh) {
        Ogre::ManualObject* object = sm.createManualObject("ln" + nextName());
        object->begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        const Ogre::Vector3 corners[6] = {{0, 0.5f, 0.5f}, {0, -0.5f, 0.5f},  {0, -0.5f, -0.5f},
                                          {0, 0.5f, 0.5f}, {0, -0.5f, -0.5f}, {0, 0.5f, -0.5f}};
        for (int i = 0; i < 6; ++i) {
            object->position(corners[i]);
            object->normal(Ogre::Vector3::UNIT_X);
            object->index(Ogre::uint32(i));
        }
        object->end();
        mesh = object->convertToMesh(sm.getName() + "q0adorn");
        registerSpheres(mesh);
    }
    // Just c0 and c2 set the size, so the corners must form a rectangle along y and z with those
    // two opposite. For c0.y = 1 and c2.y = 3 the square of side 1 is scaled by 2 around 2 and
    // reaches from 1 to 3.
    addShape(mesh, frameMatrix() * translation(m) * scaling(Ogre::Vector3(1, c2.y - c0.y, c2.z - c0.z)),
             colourMaterial_);
}

}  // namespace VNT
