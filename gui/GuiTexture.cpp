/*
 * Turns a content address into a GuiTexture that holds just the path of a local file, and measures
 * that file on demand. The path comes from the data model's content provider, or from the asset
 * folder when the context leads to no provider. A failed lookup ends as a null texture and a
 * failed read as a (0, 0) size, so callers test results instead of catching exceptions.
 */
#include "gui/GuiTexture.h"

#include "core/Instance.h"
#include "core/ServiceProvider.h"
#include "core/content/ContentProvider.h"

#include "V3D/GImage.h"

#include <fstream>

namespace VNT {

namespace {

const char assetScheme[] = "vntasset://";

// A local file holding the content, or empty.
std::string localFile(const Instance* context, const ContentId& id) {
    if (ContentProvider* provider = context ? ServiceProvider::find<ContentProvider>(context) : nullptr) {
        std::string path;
        // An answer other than Succeeded gives no file, and the asset folder is not tried instead.
        if (provider->requestFile(id, path) == ContentProvider::Succeeded)
            return path;
        return std::string();
    }
    // Outside a data model only the asset folder is at hand.
    if (!id.isAsset())
        return std::string();
    const std::string relative = id.toString().substr(sizeof(assetScheme) - 1);
    if (!ContentProvider::isSafeAssetPath(relative))
        return std::string();
    const std::string path = ContentProvider::assetFile(relative);
    return std::ifstream(path, std::ios::binary).good() ? path : std::string();
}

}  // namespace

std::shared_ptr<GuiTexture> GuiTexture::load(Adorn* adorn, const Instance* context, const ContentId& id) {
    if (id.toString().empty())
        return nullptr;
    std::string file;
    try {
        file = localFile(context, id);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (file.empty())
        return nullptr;
    return std::make_shared<GuiTexture>(file);
}

// Decodes the file at each call; nothing is kept in the object.
V3D::Vector2 GuiTexture::getSize(Adorn* adorn) const {
    try {
        V3D::GImage image;
        image.load(file);
        return V3D::Vector2(static_cast<float>(image.width()), static_cast<float>(image.height()));
    } catch (const std::exception&) {
        return V3D::Vector2(0.0f, 0.0f);
    }
}

}  // namespace VNT
