// Materials: how a render chunk looks, as an ordered list of drawing levels.
// Each level has a colour, specular and shininess, a reflectance for the
// reflection pass, a transparency and optionally a texture proxy. The
// back-end-neutral interface is MaterialBase; Render::Material draws
// through the OpenGL render device.
#pragma once

#include "Rendering/materials/TextureProxy.h"

#include "GLV3D/Texture.h"

#include "V3D/Color3.h"

#include <memory>
#include <vector>

namespace V3D {
class RenderDevice;
}

namespace VNT::RenderBase {

class MaterialBase {
public:
    class Level {
    public:
        virtual ~Level() = default;
        virtual bool isEmpty() const = 0;
        virtual V3D::TextureRef getTexture(V3D::RenderDevice* device) = 0;
        virtual TextureProxyRef getTextureProxy() const = 0;
        virtual void setTextureProxy(const TextureProxyRef& proxy) = 0;
        virtual V3D::TextureRef getReflectionTexture(V3D::RenderDevice* device) = 0;
        virtual V3D::Color3 getColor() const = 0;
        virtual float getSpecular() const = 0;
        virtual float getShininess() const = 0;
        virtual float getReflectance() const = 0;
        virtual float getTransparency() const = 0;
        virtual void apply(V3D::RenderDevice& device) = 0;
    };

    virtual ~MaterialBase() = default;
    // Each returns the new level, valid until the next level is added.
    virtual Level* addEmptyLevel() = 0;
    virtual Level* addColorLevel(float r, float g, float b, float specular, float shininess, float reflectance,
                                 float transparency) = 0;
    virtual Level* addTexturedLevel(const TextureProxyRef& proxy, float r, float g, float b, float specular,
                                    float shininess, float reflectance, float transparency) = 0;
    virtual int getLevelCount() const = 0;
    // index below getLevelCount(); throws std::out_of_range otherwise.
    virtual Level* getLevel(int index) = 0;
    // Level trunc(count x fraction), clamped to the levels; null without
    // levels or for an empty level.
    virtual Level* getLevelForDetail(float fraction) = 0;
    // The first level is more than 0.25 transparent.
    virtual bool isTransparent() const = 0;
};

using MaterialRef = std::shared_ptr<MaterialBase>;

// The level getLevelForDetail picks among count levels (count above 0):
// trunc(count x fraction) clamped to the levels; a fraction that is not a
// number picks level 0.
int levelIndexForDetail(int count, float fraction);

}  // namespace VNT::RenderBase

namespace VNT::Render {

class Material : public RenderBase::MaterialBase {
public:
    class Level : public RenderBase::MaterialBase::Level {
    public:
        // An empty level: white, every factor 0, no proxies.
        Level() = default;
        // A drawn level; a transparent level reflects nothing. A proxy gets
        // a reflection mask proxy of its alpha (without source, giving no
        // texture, for proxies of other back ends).
        Level(const TextureProxyRef& proxy, const V3D::Color3& colour, float specular, float shininess,
              float reflectance, float transparency);

        bool isEmpty() const override { return empty_; }
        V3D::TextureRef getTexture(V3D::RenderDevice* device) override;
        TextureProxyRef getTextureProxy() const override { return proxy_; }
        void setTextureProxy(const TextureProxyRef& proxy) override { proxy_ = proxy; }
        V3D::TextureRef getReflectionTexture(V3D::RenderDevice* device) override;
        V3D::Color3 getColor() const override { return colour_; }
        float getSpecular() const override { return specular_; }
        float getShininess() const override { return shininess_; }
        float getReflectance() const override { return reflectance_; }
        float getTransparency() const override { return transparency_; }
        // Colour, specular, shininess and texture unit 0 of the device.
        void apply(V3D::RenderDevice& device) override;

        const TextureProxyRef& getReflectionMaskProxy() const { return mask_; }

    private:
        bool empty_ = true;
        TextureProxyRef mask_;
        TextureProxyRef proxy_;
        V3D::Color3 colour_{1.0f, 1.0f, 1.0f};
        float specular_ = 0.0f;
        float shininess_ = 0.0f;
        float reflectance_ = 0.0f;
        float transparency_ = 0.0f;
    };

    Level* addEmptyLevel() override;
    Level* addColorLevel(float r, float g, float b, float specular, float shininess, float reflectance,
                         float transparency) override;
    Level* addTexturedLevel(const TextureProxyRef& proxy, float r, float g, float b, float specular, float shininess,
                            float reflectance, float transparency) override;
    int getLevelCount() const override { return int(levels_.size()); }
    Level* getLevel(int index) override;
    Level* getLevelForDetail(float fraction) override;
    bool isTransparent() const override;

private:
    std::vector<Level> levels_;
};

}  // namespace VNT::Render
