// The chat button: an image menu entry whose submenu is the safe-chat menu,
// shown and given input only where chat goes somewhere.
#pragma once

#include "gui/menus/UnifiedImageWidget.h"

#include <string>

namespace VNT {

class ChatButton : public UnifiedImageWidget {
public:
    ChatButton(Adorn* adorn, const std::string& imageName) : UnifiedImageWidget(adorn, imageName) {}

    // Only where chat goes somewhere: a client with a local player.
    bool isVisible() const override;
};

}  // namespace VNT
