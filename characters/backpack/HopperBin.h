// A built-in backpack item: a bin of a type. Selecting a tool type runs the
// game tool's verb (its name followed by "Tool") from the verb containers
// above the bin; selecting a Script bin gives scripts a mouse through the
// "Selected" signal. Deselecting fires "Deselected" (Script bins) and puts
// the workspace back on its default tool.
#pragma once

#include "characters/backpack/BackpackItem.h"
#include "core/DescribedCreatable.h"
#include "core/reflection/EnumDescriptor.h"
#include "core/reflection/SignalDescriptor.h"

#include <string>

namespace VNT {

extern const char sHopperBin[];

class HopperBin : public DescribedCreatable<HopperBin, BackpackItem, sHopperBin> {
public:
    enum BinType { Script = 0, GameTool = 1, Grab = 2, Clone = 3, Hammer = 4, Slingshot = 5, Rocket = 6, Laser = 7 };

    static void registerClass();

    // "Selected" (with the mouse) and "Deselected", for native code to
    // connect to with their types.
    static const Reflection::SignalDesc<HopperBin, void(std::shared_ptr<Instance>)>& selectedSignal();
    static const Reflection::SignalDesc<HopperBin, void()>& deselectedSignal();

    HopperBin();

    BinType getBinType() const { return binType; }
    // A tool type also takes the icon "Textures\<type>.png"; Script keeps
    // the icon.
    void setBinType(BinType value);
    // The type of that item name (exactly as written), Script for any other
    // text.
    void setCommand(const std::string& text);
    // The icon "Textures\<name>.png".
    void setTextureName(const std::string& name);

    bool isSelected() const { return selected; }
    void toggleSelected();
    void deselect();

    bool isEquipped() const override { return selected; }
    void onBackpackClicked() override { toggleSelected(); }
    void returnToBackpack() override { deselect(); }

private:
    BinType binType = Script;
    bool selected = false;
};

namespace Reflection {
template <>
EnumDesc<HopperBin::BinType>::EnumDesc();
}  // namespace Reflection

}  // namespace VNT
