// The drawing surface of the scene-graph window. Nothing is drawn when an
// operation is called: 3D figures become sub-entities of one adornment
// entity (their meshes built once and cached), 2D shapes and text items of
// the engine's overlay, explosions and sparkles pooled particle systems.
// The scene render draws all of it, and postRender takes the frame's 3D
// figures back for the next frame.
#pragma once

#include "Rendering/core/AdornCore.h"

#include <OgreMaterial.h>
#include <OgreMesh.h>
#include <OgreMatrix4.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ogre {
class ParticleSystem;
class SceneNode;
class VisualEngine;
class VntEntity;
class VntFont;
class VntSceneNode;
class VntSubEntity;
}  // namespace Ogre

namespace VNT {

class AdornVntGfx : public AdornCore {
public:
    explicit AdornVntGfx(Ogre::VisualEngine* engine);
    ~AdornVntGfx() override;
    AdornVntGfx(const AdornVntGfx&) = delete;
    AdornVntGfx& operator=(const AdornVntGfx&) = delete;

    TextureProxyRef createTextureProxy(const std::string& file) override;
    void preRender() override;
    void postRender() override;
    V3D::Rect2D getViewport() const override;
    int width() const override;
    int height() const override;
    void setTexture(int unit, TextureProxyRef texture) override;
    V3D::Rect2D textureSize(TextureProxyRef texture) override;
    // Text in the bitmap font the adorns alive share.
    V3D::Vector2 get2dStringBounds(const std::string& text, double size, Spacing spacing) override;
    V3D::Vector2 drawFont2d(const std::string& text, const V3D::Vector2& position, double size,
                            const V3D::Color4& color, const V3D::Color4& outline, XAlign xAlign, YAlign yAlign,
                            Spacing spacing) override;
    // Items of the engine's 2D overlay, whose y runs upwards.
    void line2d(const V3D::Vector2& from, const V3D::Vector2& to, const V3D::Color4& color) override;
    void outlineRect2d(const V3D::Rect2D& rect, float lineWidth, const V3D::Color4& color) override;
    void rect2d(const V3D::Rect2D& rect, const V3D::Color4& color) override;
    // 3D figures, placed through the object frame.
    void box(const V3D::AABox& box, const V3D::Color4& color, const V3D::Color4& second) override;
    // The whole batch as one mesh of world-space corners drawn by one
    // sub-entity; the mesh is made again only when the batch's revision
    // changes, and a batch not drawn in a frame gives its mesh up at
    // postRender. A batch too large for one mesh is drawn box by box.
    void boxBatch(const AdornBoxBatch& batch) override;
    void sphere(const V3D::Sphere& sphere, const V3D::Color4& color, const V3D::Color4& second) override;
    void explosion(const V3D::Sphere& sphere, const V3D::Color4& color, const V3D::Color4& second) override;
    void sparkles() override;
    void cylinderAlongX(float radius, float length, const V3D::Color4& color, const V3D::Color4& second) override;
    void ray(const V3D::Ray& ray, const V3D::Color4& color, float scale) override;
    void lineSegment(const V3D::LineSegment&, const V3D::Color4&, float) override {}
    void axes(const V3D::Color4&, const V3D::Color4&, const V3D::Color4&, float) override {}
    void quad(const V3D::Vector3& c0, const V3D::Vector3& c1, const V3D::Vector3& c2, const V3D::Vector3& c3,
              const V3D::Color4& color) override;

    // What tests look at.
    Ogre::VntEntity& entity() const { return *entity_; }
    std::size_t freeSubEntityCount() const { return free_.size(); }
    std::size_t cachedMeshCount() const { return meshCache_.size(); }
    const std::map<std::string, Ogre::SceneNode*>& liveExplosions() const { return explosions_; }
    const std::map<std::string, Ogre::SceneNode*>& liveSparkles() const { return sparkles_; }
    std::int32_t particleCount() const { return particleCount_; }
    // Batches whose meshes are kept, and how many batch meshes were made.
    std::size_t cachedBatchCount() const { return batches_.size(); }
    int batchMeshesBuilt() const { return batchMeshesBuilt_; }
    // The particle system a pool node carries.
    static Ogre::ParticleSystem* systemOf(Ogre::SceneNode* node);

private:
    Ogre::Matrix4 frameMatrix() const;
    void useColourMaterial(const V3D::Color4& colour);
    void addShape(const Ogre::MeshPtr& mesh, const Ogre::Matrix4& world, const Ogre::MaterialPtr& material);
    void cacheMesh(const std::string& key, const Ogre::MeshPtr& mesh);
    void registerSpheres(const Ogre::MeshPtr& mesh);
    std::string nextName();
    // A batch's mesh and the revision it was made from; used: drawn in
    // the current frame.
    struct BatchMesh {
        std::uint64_t revision = 0;
        bool made = false;
        Ogre::MeshPtr mesh;  // null when the batch names no face
        bool used = false;
    };
    Ogre::MeshPtr buildBatchMesh(const AdornBoxBatch& batch);
    // Takes the mesh out of the engine's table and its sub-meshes out of
    // the sphere table.
    void destroyBatchMesh(const Ogre::MeshPtr& mesh);
    Ogre::Vector3 probePosition();
    Ogre::SceneNode* createEffect(bool isExplosion);

    Ogre::VisualEngine* engine_;
    std::string textureName_;
    Ogre::MaterialPtr colourMaterial_;
    Ogre::SceneNode* node_ = nullptr;
    Ogre::VntSceneNode* shapeNode_ = nullptr;
    Ogre::MaterialPtr unlitMaterial_;
    std::int32_t particleCount_ = 0;
    std::vector<Ogre::VntSubEntity*> free_;
    std::vector<Ogre::VntSubEntity*> used_;
    std::map<std::string, Ogre::MeshPtr> meshCache_;
    Ogre::VntEntity* entity_ = nullptr;
    Ogre::SceneNode* explosionNode_ = nullptr;
    std::vector<Ogre::SceneNode*> explosionNodes_;
    std::map<std::string, Ogre::SceneNode*> explosions_;
    Ogre::SceneNode* sparkleNode_ = nullptr;
    std::vector<Ogre::SceneNode*> sparkleNodes_;
    std::map<std::string, Ogre::SceneNode*> sparkles_;
    std::shared_ptr<Ogre::VntFont> font_;
    std::map<std::uint64_t, BatchMesh> batches_;
    // Meshes replaced during a frame, destroyed after it was drawn.
    std::vector<Ogre::MeshPtr> retired_;
    int batchMeshesBuilt_ = 0;
};

}  // namespace VNT
