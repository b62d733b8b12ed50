// Loading the images the GUI draws: a content address fetched through the
// data model's content provider (the asset folder for items outside a data
// model) and made a texture by the adorn. Null when the content is not
// there.
#pragma once

#include "core/content/ContentId.h"
#include "world/interfaces/Adorn.h"

#include "V3D/Vector2.h"

namespace VNT {

class Instance;

namespace GuiTexture {

TextureProxyRef load(Adorn* adorn, const Instance* context, const ContentId& id);
// The texture's width and height in pixels; (0, 0) for none.
V3D::Vector2 size(Adorn* adorn, const TextureProxyRef& texture);

}  // namespace GuiTexture
}  // namespace VNT
