// A key button drawn as an image named after it; it looks pressed while
// the mouse or the real key holds it.
#pragma once

#include "gui/widgets/KeyButton.h"
#include "gui/widgets/WidgetImageGroup.h"

#include <cstdint>
#include <string>

namespace VNT {

class ImageKeyButton : public KeyButton {
public:
    ImageKeyButton(Adorn* adorn, const std::string& name, std::int32_t keyCode);

    V3D::Vector2 getSize() const override;
    void render2d(Adorn* adorn) override;

private:
    mutable WidgetImageGroup images;
};

}  // namespace VNT
