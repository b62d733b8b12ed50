// Makes the materials and texture proxies of a drawing path. Each view
// holds the factory of its path; the OpenGL factory makes the OpenGL
// classes, and the recording factory makes the same while keeping a list of
// what it was asked for, so headless tests and probes can check requests
// without a render device.
#pragma once

#include "Rendering/materials/Material.h"
#include "Rendering/materials/TextureProxy.h"

#include <string>
#include <vector>

namespace V3D {
class TextureManager;
}

namespace VNT::RenderBase {

class RenderFactory {
public:
    virtual ~RenderFactory() = default;
    virtual MaterialRef createMaterial() = 0;
    virtual TextureProxyRef createTextureProxy(V3D::TextureManager* manager, const std::string& name, bool tile) = 0;
    virtual TextureProxyRef createMegaTextureProxy(V3D::TextureManager* manager, const std::string& name) = 0;
};

class OpenGLRenderFactory : public RenderFactory {
public:
    MaterialRef createMaterial() override;
    TextureProxyRef createTextureProxy(V3D::TextureManager* manager, const std::string& name, bool tile) override;
    TextureProxyRef createMegaTextureProxy(V3D::TextureManager* manager, const std::string& name) override;
};

class RecordingRenderFactory : public OpenGLRenderFactory {
public:
    MaterialRef createMaterial() override;
    TextureProxyRef createTextureProxy(V3D::TextureManager* manager, const std::string& name, bool tile) override;
    TextureProxyRef createMegaTextureProxy(V3D::TextureManager* manager, const std::string& name) override;

    // One line per request: "material", "texture NAME tile|border",
    // "atlas NAME".
    std::vector<std::string> requests;
    int materials = 0;
};

// The process-wide drawing path, set by the window that makes the render
// device: 1 the OpenGL path. The factory of the path; throws
// std::runtime_error "Invalid factory type" for a path this program cannot
// draw with.
enum FactoryType : int { SceneGraphFactory = 0, OpenGLFactory = 1 };
void setFactoryType(int type);
int getFactoryType();
RenderFactory& factoryOfType(int type);

}  // namespace VNT::RenderBase
