// Lifting, lowering, rotating and tilting the selected positioned instances
// as one rigid group through the part-group mover.
#pragma once

#include "V3D/Matrix3.h"
#include "V3D/Vector3.h"
#include "editing/verbs/EditSelectionVerb.h"

#include <string>

namespace VNT {

class MoveSelectionVerb : public EditSelectionVerb {
public:
    using EditSelectionVerb::EditSelectionVerb;

protected:
    // Moves the group by the offset, lifting it out of what it hits; answers
    // the offset applied, zero when nothing positioned is selected.
    V3D::Vector3 moveGroup(const V3D::Vector3& offset);
    // Turns the group about its centre; false when nothing positioned is
    // selected.
    bool rotateGroup(const V3D::Matrix3& rotation);
    void raiseDrawChanged() const;
};

class MoveUpSelectionVerb : public MoveSelectionVerb {
public:
    MoveUpSelectionVerb(const std::string& name, DataModel* dataModel, float step);
    void doIt(IDataState* dataState) override;

    const float step;
};

// Up by one plate (0.4).
class MoveUpPlateVerb : public MoveUpSelectionVerb {
public:
    explicit MoveUpPlateVerb(DataModel* dataModel);
};

// Up by one brick (1.2).
class MoveUpBrickVerb : public MoveUpSelectionVerb {
public:
    explicit MoveUpBrickVerb(DataModel* dataModel);
};

// Down by one brick, as far as the ground and the parts below allow.
class MoveDownSelectionVerb : public MoveSelectionVerb {
public:
    explicit MoveDownSelectionVerb(DataModel* dataModel);
    void doIt(IDataState* dataState) override;
};

class RotateAxisCommand : public MoveSelectionVerb {
public:
    using MoveSelectionVerb::MoveSelectionVerb;
    void doIt(IDataState* dataState) override;
    virtual V3D::Matrix3 getRotation() const = 0;
};

// A quarter turn about the world's y axis.
class RotateSelectionVerb : public RotateAxisCommand {
public:
    explicit RotateSelectionVerb(DataModel* dataModel);
    V3D::Matrix3 getRotation() const override;
};

// A quarter turn about the horizontal world axis that faces the camera
// most.
class TiltSelectionVerb : public RotateAxisCommand {
public:
    explicit TiltSelectionVerb(DataModel* dataModel);
    V3D::Matrix3 getRotation() const override;
};

}  // namespace VNT
