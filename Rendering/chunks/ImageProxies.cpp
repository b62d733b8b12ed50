/*
 * Builds the mesh and material of an image drawn on one face of its parent part. The base class
 * follows the part, while the image's own signals arrive here and either drop the mesh or material
 * or rebind the chunk to a new parent. The mesh is chosen by the part's effective shape and made
 * by the subclass through faceMesh. The material waits for the image file and stays dirty until
 * the lookup settles it.
 */
#include "Rendering/chunks/ImageProxies.h"

#include "Rendering/chunks/ContentFiles.h"
#include "Rendering/chunks/PartProxy.h"
#include "Rendering/shapes/MeshCaches.h"

#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"
#include "world/parts/PartMesh.h"

#include "core/StandardOut.h"
#include "core/content/ContentProvider.h"
#include "core/reflection/PropertyDescriptor.h"

namespace VNT::ViewNew {

namespace {

// The mesh kinds a one-face mesh can be made for: the special shape's kind
// or, without one, the part's shape.
enum FaceShape { NoFace, HeadFace, TorsoFace, WedgeFace, SphereFace, CylinderFace, BoxFace };

// Null when the image is null or its parent is not a part; the chunk then follows no part and
// draws nothing.
std::shared_ptr<PartInstance> partOf(const std::shared_ptr<VNT::Decal>& image) {
    return image ? std::dynamic_pointer_cast<PartInstance>(shared_from(image->getParent())) : nullptr;
}

}  // namespace

ImageChunk::ImageChunk(float polygonOffset, const std::shared_ptr<VNT::Decal>& image, RenderBase::RenderView& view)
    : PartChunk(polygonOffset, partOf(image), view), image_(image) {}

ImageChunk::~ImageChunk() {
    imageChanged_.disconnect();
    imageAncestry_.disconnect();
}

void ImageChunk::start() {
    // The base registers the chunk and follows the part first, so the scene manager already knows
    // the chunk when an image signal invalidates it.
    PartChunk::start();
    imageAncestry_.connect(image_.get(), [this](const AncestorChanged&) { onImageAncestryChanged(); });
    imageChanged_.connect(image_.get(), [this](const PropertyChanged& e) {
        if (e.object == image_.get() && e.descriptor)
            onImagePropertyChanged(e.descriptor->name.toString());
    });
}

// The face is built into the mesh, while the file and the lighting factors belong to the material,
// so each change rebuilds only one of the two.
void ImageChunk::onImagePropertyChanged(const std::string& name) {
    if (name == "Face")
        invalidateMesh();
    else if (name == "Texture" || name == "Specular" || name == "Shiny")
        invalidateMaterial();
}

void ImageChunk::onImageAncestryChanged() {
    if (!image_)
        return;
    // Looked up from the image, not the part, because the image can sit in the workspace under
    // something that is not a part.
    Workspace* workspace = Workspace::findWorkspace(image_.get());
    // Follows the new parent's signals, not the old part's.
    rebind(partOf(image_));
    if (workspace && image_->isDescendantOf(workspace)) {
        // The rebinding has to come before this: both invalidations do nothing without a part and
        // read its state to tell the scene manager whether it may be aggregated.
        if (part_) {
            invalidateMaterial();
            invalidateMesh();
        } else {
            // Nothing to draw on: the old part's mesh and material go.
            mesh_.reset();
            material_.reset();
            materialDirty_ = false;
        }
    } else {
        removeFromScene();
    }
}

void ImageChunk::buildMesh() {
    mesh_.reset();
    if (!part_)
        return;
    V3D::Vector3 size = part_->getSize();
    int shape = NoFace;
    // A special shape overrides the part's own shape and scales its size, so the image lies on the
    // surface that is really drawn.
    if (specialShape_) {
        size = size * specialShape_->getScale();
        switch (specialShape_->getMeshType()) {
        case SpecialShape::HEAD: shape = HeadFace; break;
        case SpecialShape::TORSO: shape = TorsoFace; break;
        case SpecialShape::WEDGE: shape = WedgeFace; break;
        case SpecialShape::SPHERE: shape = SphereFace; break;
        case SpecialShape::CYLINDER: shape = CylinderFace; break;
        case SpecialShape::BRICK: shape = BoxFace; break;
        // Kinds without a one-face factory, a file mesh among them, leave the mesh null.
        default: shape = NoFace; break;
        }
    } else {
        switch (part_->getShape()) {
        case VNT::Part::BALL: shape = SphereFace; break;
        case VNT::Part::BLOCK: shape = BoxFace; break;
        case VNT::Part::CYLINDER: shape = CylinderFace; break;
        }
    }
    if (shape != NoFace)
        mesh_ = faceMesh(shape, size);
    boundingRadius_ = boundingRadiusOf(size);
}

// Returns the current material unless it is dirty. While the file is being fetched the flag stays
// set, so each later call asks again. A failed lookup settles an untiled image only; a tiled one
// is asked for again.
RenderBase::MaterialRef ImageChunk::getMaterial() {
    if (!materialDirty_ || !part_)
        return material_;
    try {
        std::string file;
        const int result = RenderBase::tryGetLocalFile(part_.get(), image_->getTexture(), file);
        if (result == ContentProvider::Succeeded) {
            TextureProxyRef proxy = view_.factory.createTextureProxy(view_.textureManager, file, tiled());
            proxy->setScale(view_.textureScale);
            material_ = view_.factory.createMaterial();
            // The colour is white, so the image keeps its own colours. The last value is the
            // transparency: a fade factor of 1 gives 0, and 0.25 gives 0.75.
            material_->addTexturedLevel(proxy, 1.0f, 1.0f, 1.0f, image_->getSpecular(), image_->getShiny(), 0.0f,
                                        1.0f - part_->getFadeFactor());
            materialDirty_ = false;
            ++materialBuilds_;
        } else if (result == ContentProvider::Failed && !tiled()) {
            // The decal stays invisible until its next invalidation.
            material_.reset();
            materialDirty_ = false;
        }
    } catch (const std::exception& e) {
        // The exception skipped the clearing of the dirty flag, so the next call tries again.
        StandardOut::singleton()->printException(MessageType::Warning, e);
    }
    return material_;
}

// A decal's offset is twice that of a texture, and parts use 0, which keeps the three apart in
// depth on the same face.
Decal::Decal(const std::shared_ptr<VNT::Decal>& image, RenderBase::RenderView& view) : ImageChunk(-0.2f, image, view) {}

RenderBase::MeshRef Decal::faceMesh(int shape, const V3D::Vector3& size) {
    const NormalId face = image_->getFace();
    RenderBase::MeshRef mesh;
    switch (shape) {
    case HeadFace: mesh = HeadFactory::getDecalMesh(size, face); break;
    case TorsoFace: mesh = TorsoFactory::getDecalMesh(size, face); break;
    case WedgeFace: mesh = WedgeFactory::getDecalMesh(size, face); break;
    case SphereFace: mesh = SphereFactory::getDecalMesh(size, face); break;
    case CylinderFace: mesh = CylinderFactory::getDecalMesh(size, face); break;
    case BoxFace: mesh = BoxFactory::getDecalMesh(size, face); break;
    default: break;
    }
    if (mesh)
        mesh->kind = RenderBase::MeshDecal;
    return mesh;
}

Texture::Texture(const std::shared_ptr<VNT::Texture>& image, RenderBase::RenderView& view)
    : ImageChunk(-0.1f, image, view) {}

RenderBase::MeshRef Texture::faceMesh(int shape, const V3D::Vector3& size) {
    // The cast holds because the constructor accepts nothing but a VNT::Texture.
    auto* texture = static_cast<VNT::Texture*>(image_.get());
    const NormalId face = texture->getFace();
    const V3D::Vector2 tile(texture->getStudsPerTileU(), texture->getStudsPerTileV());
    switch (shape) {
    case HeadFace: return HeadFactory::getTextureMesh(size, face, tile);
    case TorsoFace: return TorsoFactory::getTextureMesh(size, face, tile);
    case WedgeFace: return WedgeFactory::getTextureMesh(size, face, tile);
    case SphereFace: return SphereFactory::getTextureMesh(size, face, tile);
    case CylinderFace: return CylinderFactory::getTextureMesh(size, face, tile);
    case BoxFace: return BoxFactory::getTextureMesh(size, face, tile);
    default: return nullptr;
    }
}

// The tile size goes into the mesh through faceMesh, so a new one needs a new mesh and not a new
// material.
void Texture::onImagePropertyChanged(const std::string& name) {
    if (name == "StudsPerTileU" || name == "StudsPerTileV")
        invalidateMesh();
    else
        ImageChunk::onImagePropertyChanged(name);
}

}  // namespace VNT::ViewNew
