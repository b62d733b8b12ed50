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

// "TranslucentVerb": the selected parts' float "Transparency" between 0
// and kTranslucent. Ticked while every selected part is translucent (and
// at least one is selected); running it makes them all opaque when ticked,
// else all translucent. Without a change it records no undo step and
// leaves the document unchanged.
class TranslucentVerb : public BoolPropertyVerb {
public:
    static constexpr float kTranslucent = 0.5f;

    explicit TranslucentVerb(DataModel* dataModel);
    bool isChecked() const override;
    void doIt(IDataState* dataState) override;
};

}  // namespace VNT
