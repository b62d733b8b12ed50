// A menu entry drawn as an image: the unified widget whose face is the
// image (the hover variant while the cursor is over it, the pressed one
// while open). Its size is the image's.
#pragma once

#include "gui/menus/UnifiedWidget.h"
#include "gui/widgets/WidgetImageGroup.h"

#include <string>

namespace VNT {

class UnifiedImageWidget : public UnifiedWidget {
public:
    UnifiedImageWidget(Adorn* adorn, const std::string& imageName);

    V3D::Vector2 getSize() const override;
    void drawFace(Adorn* adorn) override;

    const WidgetImageGroup& getImages() const { return images; }

private:
    mutable WidgetImageGroup images;
};

}  // namespace VNT
