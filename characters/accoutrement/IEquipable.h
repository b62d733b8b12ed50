// Something a character can equip (accoutrements and tools): it keeps the
// weld that currently holds it to the character.
#pragma once

#include "V3D/CoordinateFrame.h"

#include <memory>
#include <string>

namespace VNT {

class Adorn;
class Instance;
class ModelInstance;
class PartInstance;
class Weld;

class IEquipable {
public:
    virtual ~IEquipable();

    // Moves part1 so that part0's frame * c0 = part1's frame * c1, then
    // joins the two with a new weld of that name under part0, which
    // replaces the held weld.
    void buildWeld(PartInstance* part0, PartInstance* part1, const V3D::CoordinateFrame& c0,
                   const V3D::CoordinateFrame& c1, const std::string& name);

protected:
    // Lets go of the held weld, which leaves the tree; answers the model
    // that its first part was in (the character it held to), or null.
    ModelInstance* releaseWeld();
    // An equipable draws nothing of its own: its selection is drawn by each
    // of its children that draws.
    static void renderChildrenSelected(const Instance* equipable, Adorn* adorn, int style);

    std::shared_ptr<Weld> weld;
};

}  // namespace VNT
