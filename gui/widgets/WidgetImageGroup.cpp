/*
 * Loads the textures for one image address and picks the one to draw for a button's state. The
 * variants are tried just when the normal image loads, since drawing falls back on that image with
 * a tinted rectangle behind or over it. The size is measured on first request, through the adorn
 * kept from loading.
 */
#include "gui/widgets/WidgetImageGroup.h"

#include "gui/items/GuiDraw.h"
#include "gui/items/GuiTexture.h"

namespace VNT {

WidgetImageGroup::WidgetImageGroup(Adorn* adorn, const std::string& name, const Instance* context) {
    setImageName(adorn, name, context);
}

ContentId WidgetImageGroup::imageId(const std::string& name) {
    return ContentId::fromAssets("Textures\\" + name + ".png");
}

void WidgetImageGroup::setImageName(Adorn* adorn, const std::string& name, const Instance* context) {
    setImage(adorn, imageId(name), context);
}

bool WidgetImageGroup::setImage(Adorn* loader, const ContentId& newId, const Instance* context) {
    // The same address is not loaded again, even when the last attempt found nothing.
    if (newId.toString() == id.toString())
        return normal != nullptr;
    id = newId;
    adorn = loader;
    normal.reset();
    disabled.reset();
    hover.reset();
    pressed.reset();
    // (0, 0) marks the size as not yet read; without this, getImageSize would go on returning the
    // old image's size.
    cachedSize = V3D::Vector2(0.0f, 0.0f);
    normal = GuiTexture::load(adorn, context, id);
    const std::string& text = id.toString();
    if (normal && text.size() >= 4) {
        // Cuts off the four characters of the extension: an address ending in Go.png gives
        // Go_ovr.png, Go_dn.png and Go_ds.png.
        const std::string base = text.substr(0, text.size() - 4);
        hover = GuiTexture::load(adorn, context, ContentId(base + "_ovr.png"));
        pressed = GuiTexture::load(adorn, context, ContentId(base + "_dn.png"));
        disabled = GuiTexture::load(adorn, context, ContentId(base + "_ds.png"));
    }
    return normal != nullptr;
}

V3D::Vector2 WidgetImageGroup::getImageSize() {
    if (cachedSize.x == 0.0f && cachedSize.y == 0.0f && normal)
        cachedSize = GuiTexture::size(adorn, normal);
    return cachedSize;
}

void WidgetImageGroup::drawImage(Adorn* target, bool enabled, const V3D::Rect2D& rect, int state) const {
    const TextureProxyRef* texture;
    V3D::Color4 under(0.0f, 0.0f, 0.0f, 0.0f);
    V3D::Color4 over(0.0f, 0.0f, 0.0f, 0.0f);
    if (!enabled) {
        texture = &disabled;
        over = V3D::Color4(1.0f, 1.0f, 1.0f, 0.5f);
    } else if (state == 0) {
        texture = &normal;
    } else if (state == 1 || state == 3) {
        // A press dragged outside looks like hover, not like pressed.
        texture = &hover;
        under = V3D::Color4(1.0f, 1.0f, 0.0f, 1.0f);
    } else {
        texture = &pressed;
        under = V3D::Color4(0.0f, 0.0f, 1.0f, 1.0f);
    }
    const V3D::Rect2D r = V3D::Rect2D::fromCorners(V3D::Vector2(rect.x0, rect.y0), V3D::Vector2(rect.x1, rect.y1));
    if (*texture) {
        GuiDraw::texture(target, *texture, r);
    } else if (normal) {
        // The backing goes behind the image and the wash in front; whichever the state does not
        // use keeps alpha 0.
        GuiDraw::rect(target, r, under);
        GuiDraw::texture(target, normal, r);
        GuiDraw::rect(target, r, over);
    }
}

}  // namespace VNT
