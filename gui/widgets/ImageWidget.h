// A plain image from the Textures folder as a widget, always in its normal
// look (or the disabled one). Its size is the image's; (0, 0) when the image
// is missing.
#pragma once

#include "gui/widgets/Widget.h"
#include "gui/widgets/WidgetImageGroup.h"

#include <string>

namespace VNT {

class ImageWidget : public Widget {
public:
    ImageWidget(Adorn* adorn, const std::string& name);

    V3D::Vector2 getSize() const override;
    void render2d(Adorn* adorn) override;

private:
    mutable WidgetImageGroup images;
};

}  // namespace VNT
