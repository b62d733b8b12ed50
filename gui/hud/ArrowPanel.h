// Four on-screen arrow keys for one kind of controller (1: U H J K, 2 and
// 7: W A S D), shown only while a part of the world uses that kind. Any
// other kind makes an empty panel.
#pragma once

#include "gui/menus/TopMenuBar.h"

#include <cstdint>

namespace VNT {

class DataModel;

class ArrowPanel : public TopMenuBar {
public:
    ArrowPanel(Adorn* adorn, DataModel* dataModel, std::int32_t controllerKind);

    // While the workspace has a controllable part of the panel's kind.
    bool isVisible() const override;
    // (0, 0) while hidden, so the panel takes no room in its parent.
    V3D::Vector2 getSize() const override;

    DataModel* dataModel;
    std::int32_t controllerKind;
};

}  // namespace VNT
