// The service "StarterPack" of a game: the items every player's backpack is
// refilled with when the player gets a character. While the game has no
// local player (a world being edited) it is drawn as a panel of its items;
// the GUI, which sits above this layer, installs that drawing.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"
#include "world/interfaces/IRenderable.h"

#include <functional>

namespace VNT {

extern const char sStarterPack[];

class StarterPackService : public DescribedCreatable<StarterPackService, Instance, sStarterPack>,
                           public Service,
                           public IRenderable {
public:
    typedef std::function<void(StarterPackService& pack, Adorn* adorn)> PanelDrawing;

    static void registerClass();
    // The drawing of the panel; nothing is drawn while none is installed.
    static PanelDrawing& panelDrawing();

    StarterPackService();

    bool askAddChild(const Instance* child) const override { return true; }
    void render2d(Adorn* adorn) override;
};

}  // namespace VNT
