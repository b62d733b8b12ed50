// Materials: how a render chunk looks, as an ordered list of drawing levels.
// Each level has a colour, specular and shininess, a reflectance for the
// reflection pass, a transparency and optionally a texture proxy. The
// back-end-neutral interface is MaterialBase; the level values, the list of
// levels and the choice of a level by detail are the same in every back
// end, which adds only how a level is drawn (its level type).
#pragma once

#include "Rendering/core/TextureProxyBase.h"

#include "GLV3D/Texture.h"

#include "V3D/Color3.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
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

// The values of one level as every back end keeps them. A default level is
// empty: white, every factor 0, no proxy. The texture is the proxy's,
// resolved on the device (the device may be null where the back end does
// not draw through one).
class MaterialLevel : public MaterialBase::Level {
public:
    bool isEmpty() const override { return empty_; }
    V3D::TextureRef getTexture(V3D::RenderDevice* device) override;
    TextureProxyRef getTextureProxy() const override { return proxy_; }
    void setTextureProxy(const TextureProxyRef& proxy) override { proxy_ = proxy; }
    V3D::Color3 getColor() const override { return colour_; }
    float getSpecular() const override { return specular_; }
    float getShininess() const override { return shininess_; }
    float getReflectance() const override { return reflectance_; }
    float getTransparency() const override { return transparency_; }

protected:
    MaterialLevel() = default;
    MaterialLevel(const TextureProxyRef& proxy, const V3D::Color3& colour, float specular, float shininess,
                  float reflectance, float transparency);

private:
    bool empty_ = true;
    TextureProxyRef proxy_;
    V3D::Color3 colour_{1.0f, 1.0f, 1.0f};
    float specular_ = 0.0f;
    float shininess_ = 0.0f;
    float reflectance_ = 0.0f;
    float transparency_ = 0.0f;
};

// A material whose levels are of the back end's level type: LevelT derives
// from MaterialLevel and is made from (proxy, colour, specular, shininess,
// reflectance, transparency), or empty from no arguments.
template <class LevelT>
class LevelList : public MaterialBase {
public:
    LevelT* addEmptyLevel() override {
        levels_.emplace_back();
        return &levels_.back();
    }
    LevelT* addColorLevel(float r, float g, float b, float specular, float shininess, float reflectance,
                          float transparency) override {
        return addTexturedLevel(nullptr, r, g, b, specular, shininess, reflectance, transparency);
    }
    LevelT* addTexturedLevel(const TextureProxyRef& proxy, float r, float g, float b, float specular, float shininess,
                             float reflectance, float transparency) override {
        levels_.emplace_back(proxy, V3D::Color3(r, g, b), specular, shininess, reflectance, transparency);
        return &levels_.back();
    }
    int getLevelCount() const override { return int(levels_.size()); }
    LevelT* getLevel(int index) override {
        if (index < 0 || index >= int(levels_.size()))
            throw std::out_of_range("material level index out of range");
        return &levels_[std::size_t(index)];
    }
    LevelT* getLevelForDetail(float fraction) override {
        if (levels_.empty())
            return nullptr;
        LevelT& level = levels_[std::size_t(levelIndexForDetail(int(levels_.size()), fraction))];
        return level.isEmpty() ? nullptr : &level;
    }
    bool isTransparent() const override { return !levels_.empty() && levels_.front().getTransparency() > 0.25f; }

private:
    std::vector<LevelT> levels_;
};

}  // namespace VNT::RenderBase
