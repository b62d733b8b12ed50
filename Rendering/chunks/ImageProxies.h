// The chunks of images on a face of a part: a decal shows its image once
// on the face, a texture tiles it. Each is bound to the image's parent part
// and follows that part like the part's own chunk, and follows the image
// too: its face, texture, lighting factors and tile size, and its moves to
// another part.
#pragma once

#include "Rendering/chunks/PartChunk.h"

#include "world/parts/Decal.h"
#include "world/parts/Texture.h"

namespace VNT::ViewNew {

class ImageChunk : public PartChunk {
public:
    ~ImageChunk() override;

    void start() override;
    RenderBase::MaterialRef getMaterial() override;
    const std::shared_ptr<VNT::Decal>& getImage() const { return image_; }

protected:
    ImageChunk(float polygonOffset, const std::shared_ptr<VNT::Decal>& image, RenderBase::RenderView& view);

    void buildMesh() override;
    // The one-face mesh of the shape's factory; null for other shapes.
    virtual RenderBase::MeshRef faceMesh(int shape, const V3D::Vector3& size) = 0;
    virtual bool tiled() const = 0;
    virtual void onImagePropertyChanged(const std::string& name);

    std::shared_ptr<VNT::Decal> image_;

private:
    void onImageAncestryChanged();

    RenderBase::Subscription<Instance, AncestorChanged> imageAncestry_;
    RenderBase::Subscription<Instance, PropertyChanged> imageChanged_;
};

class Decal : public ImageChunk {
public:
    Decal(const std::shared_ptr<VNT::Decal>& image, RenderBase::RenderView& view);

protected:
    RenderBase::MeshRef faceMesh(int shape, const V3D::Vector3& size) override;
    bool tiled() const override { return false; }
};

class Texture : public ImageChunk {
public:
    Texture(const std::shared_ptr<VNT::Texture>& image, RenderBase::RenderView& view);

protected:
    RenderBase::MeshRef faceMesh(int shape, const V3D::Vector3& size) override;
    bool tiled() const override { return true; }
    void onImagePropertyChanged(const std::string& name) override;
};

}  // namespace VNT::ViewNew
