// The starter pack drawn as a panel in the bottom-left corner while a world
// is edited: its items in a row of square slots (without numbers, in the
// disabled look: they are not in a backpack) and a caption.
#pragma once

#include "gui/widgets/WidgetImageGroup.h"

#include <map>
#include <memory>

namespace VNT {

class Adorn;
class BackpackItem;
class StarterPackService;

class StarterPackPanel {
public:
    static const char* caption() { return "StarterPack - these items will be given to each new player"; }

    void render2d(StarterPackService& pack, Adorn* adorn);

    // Installs the drawing of every starter pack.
    static void install();

private:
    // The icons of the items drawn last time, kept while they are drawn.
    std::map<std::weak_ptr<BackpackItem>, WidgetImageGroup, std::owner_less<std::weak_ptr<BackpackItem>>> images;
};

}  // namespace VNT
