// A verb that flips one bool property on every selected instance whose
// class has it, ticked while any selected instance has it set. The three
// property verbs of the studio are its instances.
#pragma once

#include "editing/verbs/EditSelectionVerb.h"

#include <string>

namespace VNT {

class Name;

class BoolPropertyVerb : public EditSelectionVerb {
public:
    BoolPropertyVerb(const std::string& name, DataModel* dataModel, const char* property);

    bool isChecked() const override;
    // The new value is the opposite of the tick; the waypoint is named
    // after the property.
    void doIt(IDataState* dataState) override;

private:
    const Name* property;
};

// "AnchorVerb": "Anchored".
class AnchorVerb : public BoolPropertyVerb {
public:
    explicit AnchorVerb(DataModel* dataModel);
};

// "CanCollideVerb": "CanCollide".
class CanCollideVerb : public BoolPropertyVerb {
public:
    explicit CanCollideVerb(DataModel* dataModel);
};

// "TranslucentVerb": "Transparent", which no class has: never ticked,
// changes nothing, still asks for its waypoint.
class TranslucentVerb : public BoolPropertyVerb {
public:
    explicit TranslucentVerb(DataModel* dataModel);
};

}  // namespace VNT
