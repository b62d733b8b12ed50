// The reflected enums of the world's faces, shapes, surfaces and
// controllers. Items are registered in the order that item lists show.
#include "world/model/WorldEnums.h"

namespace VNT {
namespace Reflection {

// An explicit specialization of the constructor. The header declares it, as it must be declared
// before its first use; otherwise other sources would instantiate the general template instead.
template <>
EnumDesc<NormalId>::EnumDesc() : EnumDescriptor("NormalId", typeid(NormalId)) {
    addPair(FaceTop, "Top");
    addPair(FaceBottom, "Bottom");
    addPair(FaceBack, "Back");
    addPair(FaceFront, "Front");
    addPair(FaceRight, "Right");
    addPair(FaceLeft, "Left");
}

// Each pair passes the enumerator itself, so the order of the lines sets the order of the items
// and not their numeric values.
template <>
EnumDesc<Part::PartType>::EnumDesc() : EnumDescriptor("PartType", typeid(Part::PartType)) {
    addPair(Part::BALL, "Ball");
    addPair(Part::BLOCK, "Block");
    addPair(Part::CYLINDER, "Cylinder");
}

template <>
EnumDesc<SurfaceType>::EnumDesc() : EnumDescriptor("SurfaceType", typeid(SurfaceType)) {
    addPair(SMOOTH, "Smooth");
    addPair(GLUE, "Glue");
    addPair(WELD, "Weld");
    addPair(STUDS, "Studs");
    addPair(INLET, "Inlet");
    addPair(HINGE, "Hinge");
    addPair(MOTOR, "Motor");
    addPair(STEPPING_MOTOR, "SteppingMotor");
    // Further texts for two values that already have a pair above: "Spawn" stands for SMOOTH and
    // "Bumps" for GLUE. The main texts of these values remain "Smooth" and "Glue".
    addLegacyName(SMOOTH, "Spawn");
    addLegacyName(GLUE, "Bumps");
}

// The texts repeat the enumerators letter for letter, "Throtle" included, so a lookup by text must
// use the same spelling.
template <>
EnumDesc<Controller::InputType>::EnumDesc() : EnumDescriptor("InputType", typeid(Controller::InputType)) {
    addPair(Controller::NoInput, "NoInput");
    addPair(Controller::LeftTread, "LeftTread");
    addPair(Controller::RightTread, "RightTread");
    addPair(Controller::Steer, "Steer");
    addPair(Controller::Throtle, "Throtle");
    addPair(Controller::UpDown, "UpDown");
    addPair(Controller::Action1, "Action1");
    addPair(Controller::Action2, "Action2");
    addPair(Controller::Action3, "Action3");
    addPair(Controller::Action4, "Action4");
    addPair(Controller::Action5, "Action5");
    addPair(Controller::Constant, "Constant");
    addPair(Controller::Sin, "Sin");
}

// "None" is an ordinary item with its own enumerator, placed last in the list.
template <>
EnumDesc<Controller::ControllerType>::EnumDesc()
    : EnumDescriptor("ControllerType", typeid(Controller::ControllerType)) {
    addPair(Controller::Player, "Player");
    addPair(Controller::KeyboardRight, "KeyboardRight");
    addPair(Controller::KeyboardLeft, "KeyboardLeft");
    addPair(Controller::Joypad1, "Joypad1");
    addPair(Controller::Joypad2, "Joypad2");
    addPair(Controller::Chase, "Chase");
    addPair(Controller::Flee, "Flee");
    addPair(Controller::None, "None");
}

}  // namespace Reflection
}  // namespace VNT
