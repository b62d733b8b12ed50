/*
 * Creates materials and texture proxies behind one interface, and keeps the number of the
 * process's drawing path. The recording factory notes each request and then calls the OpenGL
 * version by its qualified name, so its callers get real objects as well. factoryOfType does not
 * read the stored number; the caller passes one in.
 */
#include "Rendering/materials/RenderFactory.h"

#include <atomic>
#include <stdexcept>

namespace VNT::RenderBase {

namespace {
std::atomic<int> factoryType{OpenGLFactory};
}

MaterialRef OpenGLRenderFactory::createMaterial() { return std::make_shared<Render::Material>(); }

TextureProxyRef OpenGLRenderFactory::createTextureProxy(V3D::TextureManager* manager, const std::string& name,
                                                        bool tile) {
    return std::make_shared<Render::TextureProxy>(manager, name, tile);
}

TextureProxyRef OpenGLRenderFactory::createMegaTextureProxy(V3D::TextureManager* manager, const std::string& name) {
    return std::make_shared<Render::MegaTextureProxy>(manager, name);
}

MaterialRef RecordingRenderFactory::createMaterial() {
    requests.push_back("material");
    ++materials;
    return OpenGLRenderFactory::createMaterial();
}

TextureProxyRef RecordingRenderFactory::createTextureProxy(V3D::TextureManager* manager, const std::string& name,
                                                           bool tile) {
    requests.push_back("texture " + name + (tile ? " tile" : " border"));
    return OpenGLRenderFactory::createTextureProxy(manager, name, tile);
}

TextureProxyRef RecordingRenderFactory::createMegaTextureProxy(V3D::TextureManager* manager, const std::string& name) {
    requests.push_back("atlas " + name);
    return OpenGLRenderFactory::createMegaTextureProxy(manager, name);
}

// Stores the number as given; factoryOfType is where an unusable one is refused.
void setFactoryType(int type) { factoryType = type; }

int getFactoryType() { return factoryType; }

RenderFactory& factoryOfType(int type) {
    // Never deleted, so the returned reference stays valid even while other statics are destroyed
    // at exit.
    static OpenGLRenderFactory* openGL = new OpenGLRenderFactory;
    if (type == OpenGLFactory)
        return *openGL;
    throw std::runtime_error("Invalid factory type");
}

}  // namespace VNT::RenderBase
