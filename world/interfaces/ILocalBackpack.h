// What the data model asks of the local backpack (in-game GUI): refresh the
// tool panel once per step and select a slot by its number.
#pragma once

namespace VNT {

class ILocalBackpack {
public:
    virtual void update() = 0;
    // False when the backpack has fewer slots.
    virtual bool selectSlot(int slot) = 0;

protected:
    ~ILocalBackpack() = default;
};

}  // namespace VNT
