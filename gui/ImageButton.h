// Widgets drawn as an image from the Textures folder: a plain image, and a
// button that runs a verb and shows the variant of its state (the "_ds"
// image while the verb is disabled). Their size is the image's; (0, 0)
// when the image is missing.
#pragma once

#include "gui/VerbWidget.h"
#include "gui/WidgetImageGroup.h"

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
