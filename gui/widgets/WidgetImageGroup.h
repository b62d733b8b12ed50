// The four images of an image button: the normal one and its hover
// ("_ovr"), pressed ("_dn") and disabled ("_ds") variants, loaded from the
// asset folder's Textures by name. A missing variant is drawn as the normal
// image on a yellow (hover) or blue (pressed) backing, or washed with
// translucent white (disabled).
#pragma once

#include "core/content/ContentId.h"
#include "world/interfaces/Adorn.h"

#include "V3D/Rect2D.h"
#include "V3D/Vector2.h"

#include <memory>
#include <string>

namespace VNT {

class Instance;

class WidgetImageGroup {
public:
    WidgetImageGroup() = default;
    // Loads "Textures\<name>.png" and its variants; context is the item the
    // images are for (its data model's content provider fetches them).
    WidgetImageGroup(Adorn* adorn, const std::string& name, const Instance* context = nullptr);

    // The asset address of "Textures\<name>.png".
    static ContentId imageId(const std::string& name);
    void setImageName(Adorn* adorn, const std::string& name, const Instance* context = nullptr);
    // Loads the images of the address when it differs from the current
    // one; true when the normal image is there.
    bool setImage(Adorn* adorn, const ContentId& id, const Instance* context = nullptr);
    // The normal image's size, read once through the adorn that loaded it;
    // (0, 0) without one.
    V3D::Vector2 getImageSize();
    void drawImage(Adorn* adorn, bool enabled, const V3D::Rect2D& rect, int state) const;

    const ContentId& getId() const { return id; }
    bool hasImage() const { return normal != nullptr; }
    // The variants found, for inspection.
    const TextureProxyRef& getNormal() const { return normal; }
    const TextureProxyRef& getHover() const { return hover; }
    const TextureProxyRef& getPressed() const { return pressed; }
    const TextureProxyRef& getDisabled() const { return disabled; }

private:
    ContentId id;
    Adorn* adorn = nullptr;
    TextureProxyRef normal;
    TextureProxyRef disabled;
    TextureProxyRef hover;
    TextureProxyRef pressed;
    V3D::Vector2 cachedSize;
};

}  // namespace VNT
