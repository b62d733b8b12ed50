// The recording adorn with textures: each proxy knows its file and the
// image's size, read from the file when it is made.
#pragma once

#include "Rendering/materials/TextureProxy.h"
#include "world/RecordingAdorn.h"

#include "V3D/GImage.h"

#include <memory>
#include <string>

namespace VNT {
namespace test {

class FileTexture : public TextureProxyBase {
public:
    explicit FileTexture(const std::string& file) : TextureProxyBase(file) {
        try {
            V3D::GImage image;
            image.load(file);
            size = V3D::Vector2(static_cast<float>(image.width()), static_cast<float>(image.height()));
        } catch (const std::exception&) {
        }
    }
    V3D::Vector2 getSize() const override { return size; }
    V3D::TextureRef resolve(V3D::RenderDevice*) override { return nullptr; }
    TextureProxyRef makeShaded(const V3D::Color3&, const TextureProxyRef&) override { return nullptr; }
    V3D::TextureRef getCachedTexture() const override { return nullptr; }

    V3D::Vector2 size;
};

struct TextureAdorn : RecordingAdorn {
    TextureProxyRef createTextureProxy(const std::string& file) override {
        textureFiles.push_back(file);
        return std::make_shared<FileTexture>(file);
    }
    V3D::Rect2D textureSize(TextureProxyRef texture) override {
        const V3D::Vector2 s = texture ? texture->getSize() : V3D::Vector2(0.0f, 0.0f);
        return V3D::Rect2D(0.0f, 0.0f, s.x, s.y);
    }
    // The file of each texture selected, "-" for none.
    std::vector<std::string> selected() const {
        std::vector<std::string> names;
        for (const auto& t : textures)
            names.push_back(t ? t->getName() : "-");
        return names;
    }
};

}  // namespace test
}  // namespace VNT
