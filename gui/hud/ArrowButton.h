// An on-screen arrow key of an arrow panel: an image key button that is
// usable only while the game runs.
#pragma once

#include "gui/widgets/ImageKeyButton.h"

#include <cstdint>
#include <string>

namespace VNT {

class DataModel;

class ArrowButton : public ImageKeyButton {
public:
    ArrowButton(Adorn* adorn, const std::string& imageName, std::int32_t keyCode, std::int32_t controllerKind,
                DataModel* dataModel);

    // Only while the data model's RunService runs.
    bool isEnabled() const override;

    DataModel* dataModel;
    std::int32_t controllerKind;
};

}  // namespace VNT
