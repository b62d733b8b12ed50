/*
 * Resolves a content address to a local file and has the adorn make a texture from it. An empty
 * path is the signal for absent content between localFile and load, which turns it into null.
 */
#include "gui/items/GuiTexture.h"

#include "core/content/ContentProvider.h"
#include "core/Instance.h"
#include "core/ServiceProvider.h"

#include <fstream>
#include <string>

namespace VNT {
namespace GuiTexture {

namespace {

const char assetScheme[] = "vntasset://";

// A local file holding the content, or empty.
std::string localFile(const Instance* context, const ContentId& id) {
    // Once a provider is found its answer is final: a failed request does not fall back to the
    // asset folder.
    if (ContentProvider* provider = context ? ServiceProvider::find<ContentProvider>(context) : nullptr) {
        std::string path;
        if (provider->requestFile(id, path) == ContentProvider::Succeeded)
            return path;
        return std::string();
    }
    // Outside a data model only the asset folder is at hand.
    if (!id.isAsset())
        return std::string();
    // sizeof counts the terminating zero, hence the 1 taken off to get the length of the scheme.
    const std::string relative = id.toString().substr(sizeof(assetScheme) - 1);
    if (!ContentProvider::isSafeAssetPath(relative))
        return std::string();
    const std::string path = ContentProvider::assetFile(relative);
    // Opening the file is the test that it exists; the stream closes again at once.
    return std::ifstream(path, std::ios::binary).good() ? path : std::string();
}

}  // namespace

TextureProxyRef load(Adorn* adorn, const Instance* context, const ContentId& id) {
    if (!adorn || id.toString().empty())
        return nullptr;
    std::string file;
    try {
        file = localFile(context, id);
    } catch (const std::exception&) {
        // A standard exception during the lookup counts as absent content. createTextureProxy lies
        // outside the try, so its exceptions reach the caller.
        return nullptr;
    }
    if (file.empty())
        return nullptr;
    return adorn->createTextureProxy(file);
}

V3D::Vector2 size(Adorn* adorn, const TextureProxyRef& texture) {
    if (!adorn || !texture)
        return V3D::Vector2(0.0f, 0.0f);
    const V3D::Rect2D r = adorn->textureSize(texture);
    return V3D::Vector2(r.x1 - r.x0, r.y1 - r.y0);
}

}  // namespace GuiTexture
}  // namespace VNT
