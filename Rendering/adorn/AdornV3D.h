// The adornment surface of the OpenGL back end: every operation draws at
// once, in immediate mode, through the window's render device, except box
// batches, drawn from vertex memory kept for the last few batches. There is
// no queue and no per-frame state; the world's renderables call it while
// the device is between its frame begin and end.
#pragma once

#include "Rendering/core/AdornCore.h"
#include "world/interfaces/AdornBoxBatchLayout.h"

#include "GLV3D/TextureManager.h"
#include "GLV3D/VAR.h"
#include "V3D/Color4.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace V3D {
class RenderDevice;
}

namespace VNT {

class AdornV3D : public AdornCore {
public:
    // Byte budget of the texture cache behind the proxies made here.
    static constexpr int kTextureBudget = 10485760;

    // The device is the window's and must outlive the adorn.
    explicit AdornV3D(V3D::RenderDevice* device);
    ~AdornV3D() override;
    AdornV3D(const AdornV3D&) = delete;
    AdornV3D& operator=(const AdornV3D&) = delete;

    std::shared_ptr<TextureProxyBase> createTextureProxy(const std::string& fileName) override;
    V3D::Rect2D getViewport() const override;
    int width() const override;
    int height() const override;
    void setTexture(int unit, std::shared_ptr<TextureProxyBase> texture) override;
    V3D::Rect2D textureSize(std::shared_ptr<TextureProxyBase> texture) override;

    void line2d(const V3D::Vector2& from, const V3D::Vector2& to, const V3D::Color4& color) override;
    void outlineRect2d(const V3D::Rect2D& rect, float lineWidth, const V3D::Color4& color) override;
    void rect2d(const V3D::Rect2D& rect, const V3D::Color4& color) override;
    V3D::Vector2 get2dStringBounds(const std::string& text, double size, Spacing spacing) override;
    V3D::Vector2 drawFont2d(const std::string& text, const V3D::Vector2& position, double size,
                            const V3D::Color4& color, const V3D::Color4& outline, XAlign xAlign, YAlign yAlign,
                            Spacing spacing) override;

    void setObjectToWorldMatrix(const V3D::CoordinateFrame& frame) override;
    void setColor(const V3D::Color4& color) override;
    void box(const V3D::AABox& box, const V3D::Color4& color, const V3D::Color4& second) override;
    // The batch's faces as quads from one vertex memory area, in the
    // layout's order: each frame draws only the ranges of faces the
    // device's camera may see (chunks outside the view and, while back
    // faces are culled, groups turned away from the eye are left out), one
    // draw call per range. The area is filled again only when the batch's
    // revision changes; the last kKeptBatches batches drawn keep theirs.
    // Leaves the object frame at the identity.
    void boxBatch(const AdornBoxBatch& batch) override;
    void sphere(const V3D::Sphere& sphere, const V3D::Color4& color, const V3D::Color4& second) override;
    void explosion(const V3D::Sphere& sphere, const V3D::Color4& color, const V3D::Color4& second) override;
    void sparkles() override {}
    void cylinderAlongX(float radius, float length, const V3D::Color4& color, const V3D::Color4& second) override;
    void ray(const V3D::Ray& ray, const V3D::Color4& color, float scale) override;
    void lineSegment(const V3D::LineSegment& segment, const V3D::Color4& color, float scale) override;
    void axes(const V3D::Color4& x, const V3D::Color4& y, const V3D::Color4& z, float scale) override;
    void quad(const V3D::Vector3& c0, const V3D::Vector3& c1, const V3D::Vector3& c2, const V3D::Vector3& c3,
              const V3D::Color4& color) override;

    V3D::TextureManager& textures() { return textures_; }

    // Batches whose vertex memory is kept, and how many times vertex memory
    // was filled for a batch.
    static constexpr std::size_t kKeptBatches = 4;
    std::size_t cachedBatchCount() const { return batches_.size(); }
    int batchUploads() const { return batchUploads_; }
    // The faces the last batch drawn sent to the device.
    std::size_t lastBatchFacesDrawn() const { return lastBatchFacesDrawn_; }

private:
    // A batch's world-space faces (four corners each, with their normal)
    // in its layout's order.
    struct BatchArrays {
        std::uint64_t id = 0;
        std::uint64_t revision = 0;
        bool filled = false;
        V3D::VARAreaRef area;
        V3D::VAR vertices;
        V3D::VAR normals;
        std::shared_ptr<AdornBoxBatchLayout> layout;
    };
    bool fillBatch(const AdornBoxBatch& batch, BatchArrays& arrays);
    // What the device's current camera sees of the world.
    AdornBoxBatchLayout::View deviceView() const;

    V3D::RenderDevice* device_;
    V3D::TextureManager textures_;
    // Most recently drawn first.
    std::vector<BatchArrays> batches_;
    int batchUploads_ = 0;
    std::size_t lastBatchFacesDrawn_ = 0;
    std::vector<AdornBoxBatchLayout::Range> ranges_;
};

}  // namespace VNT
