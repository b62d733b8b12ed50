// An image the GUI draws: loaded from a content address through the data
// model's content provider. A texture exists only when its content could be
// fetched; its size is read once, on first use.
#pragma once

#include "core/content/ContentId.h"

#include "V3D/Vector2.h"

#include <memory>
#include <string>

namespace VNT {

class Adorn;
class Instance;

class GuiTexture {
public:
    // The texture of the content, or null when the content is not there or
    // is no image.
    static std::shared_ptr<GuiTexture> load(Adorn* adorn, const Instance* context, const ContentId& id);

    const std::string& getFile() const { return file; }
    // The image's width and height in pixels.
    V3D::Vector2 getSize(Adorn* adorn) const;

    explicit GuiTexture(std::string file) : file(std::move(file)) {}

private:
    std::string file;
};

}  // namespace VNT
