// A button drawn as an image from the Textures folder, named after its
// verb, that runs the verb and shows the variant of its state (the "_ds"
// image while the verb is disabled). Its size is the image's; (0, 0) when
// the image is missing.
#pragma once

#include "gui/widgets/VerbWidget.h"
#include "gui/widgets/WidgetImageGroup.h"

#include <string>

namespace VNT {

class ImageButton : public VerbWidget {
public:
    // The image is named after the verb.
    ImageButton(Adorn* adorn, Verb* verb, const std::string& name);

    V3D::Vector2 getSize() const override;
    void render2d(Adorn* adorn) override;

private:
    mutable WidgetImageGroup images;
};

}  // namespace VNT
