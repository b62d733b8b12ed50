// Menu entries drawn as an image: the unified widget whose face is the
// image (hover variant while the cursor is over it, pressed while open),
// and the chat button, shown only to a network client's local player.
#pragma once

#include "gui/UnifiedWidget.h"
#include "gui/WidgetImageGroup.h"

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

class ChatButton : public UnifiedImageWidget {
public:
    ChatButton(Adorn* adorn, const std::string& imageName) : UnifiedImageWidget(adorn, imageName) {}

    // Only where chat goes somewhere: a client with a local player.
    bool isVisible() const override;
};

}  // namespace VNT
