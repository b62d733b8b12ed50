/*
 * Gives each face of a part four reflected properties and carries out the reads and writes behind
 * them. A reflected write goes through FaceAccess to the part's Surface handle for that face,
 * whose setter compares, stores, calls onSurfaceChanged and raises the property, in that order.
 * Reads go straight to the part, as the handle keeps no values of its own. The table
 * faceProperties links the two halves: registerPartProperties fills it, and the setters and
 * descriptor lookups index it by face number.
 */
#include "world/parts/Surface.h"

#include "core/reflection/PropertyDescriptor.h"
#include "world/model/WorldEnums.h"
#include "world/parts/PartInstance.h"

namespace VNT {

namespace {

using namespace Reflection;

// The per-face properties of a part, by face number.
struct FaceProperties {
    const PropertyDescriptor* type = nullptr;
    const PropertyDescriptor* input = nullptr;
    const PropertyDescriptor* paramA = nullptr;
    const PropertyDescriptor* paramB = nullptr;
};

// Indexed by NormalId. The entries stay null until registerPartProperties has run, so a lookup
// made earlier returns null.
FaceProperties faceProperties[6];

// The accessors of one face, as plain functions the descriptors can hold.
template <NormalId F>
struct FaceAccess {
    // The face is a template argument because a plain function pointer carries no state: each face
    // gets its own set of functions with the number built in.
    static SurfaceType getType(const PartInstance* part) { return part->getSurfaceType(F); }
    static void setType(PartInstance* part, SurfaceType value) { part->getSurface(F).setSurfaceType(value); }
    static Controller::InputType getInput(const PartInstance* part) { return part->getSurfaceData(F).input; }
    static void setInput(PartInstance* part, Controller::InputType value) {
        part->getSurface(F).setSurfaceInput(value);
    }
    static float getParamA(const PartInstance* part) { return part->getSurfaceData(F).paramA; }
    static void setParamA(PartInstance* part, const float& value) { part->getSurface(F).setParamA(value); }
    static float getParamB(const PartInstance* part) { return part->getSurfaceData(F).paramB; }
    static void setParamB(PartInstance* part, const float& value) { part->getSurface(F).setParamB(value); }
};

// The type first, then the input and the two parameters.
template <NormalId F>
void declareFace(const char* type, const char* input, const char* paramA, const char* paramB) {
    typedef FaceAccess<F> A;
    // A reference, so the assignments below land in the shared table. The addresses kept here are
    // also what isSurfaceTypeDescriptor compares, so identity decides and not the property's name.
    FaceProperties& p = faceProperties[F];
    p.type = &property<PartInstance>(type, "Surface", &A::getType, &A::setType, PropertyFlags::Standard);
    p.input = &property<PartInstance>(input, "Surface Inputs", &A::getInput, &A::setInput, PropertyFlags::Standard);
    p.paramA = &property<PartInstance>(paramA, "Surface Inputs", &A::getParamA, &A::setParamA, PropertyFlags::Standard);
    p.paramB = &property<PartInstance>(paramB, "Surface Inputs", &A::getParamB, &A::setParamB, PropertyFlags::Standard);
}

}  // namespace

// In the order Top, Bottom, Left, Right, Front, Back.
void Surface::registerPartProperties() {
    declareFace<FaceTop>("TopSurface", "TopSurfaceInput", "TopParamA", "TopParamB");
    declareFace<FaceBottom>("BottomSurface", "BottomSurfaceInput", "BottomParamA", "BottomParamB");
    declareFace<FaceLeft>("LeftSurface", "LeftSurfaceInput", "LeftParamA", "LeftParamB");
    declareFace<FaceRight>("RightSurface", "RightSurfaceInput", "RightParamA", "RightParamB");
    declareFace<FaceFront>("FrontSurface", "FrontSurfaceInput", "FrontParamA", "FrontParamB");
    declareFace<FaceBack>("BackSurface", "BackSurfaceInput", "BackParamA", "BackParamB");
}

namespace {

// Keeps the index within the six table entries for callers that pass a plain int. For example, 4
// stays 4, while -1, 1 and 9 all come out as FaceTop.
int faceOrTop(int face) { return face == 0 || (face >= 2 && face <= 5) ? face : FaceTop; }

}  // namespace

const Reflection::PropertyDescriptor* Surface::surfaceTypeDescriptor(int face) {
    return faceProperties[faceOrTop(face)].type;
}

const Reflection::PropertyDescriptor* Surface::surfaceInputDescriptor(int face) {
    return faceProperties[faceOrTop(face)].input;
}

const Reflection::PropertyDescriptor* Surface::paramADescriptor(int face) {
    return faceProperties[faceOrTop(face)].paramA;
}

const Reflection::PropertyDescriptor* Surface::paramBDescriptor(int face) {
    return faceProperties[faceOrTop(face)].paramB;
}

// The null test matters before registration: the table then holds null types, and a null
// descriptor would otherwise match the first of them.
bool Surface::isSurfaceTypeDescriptor(const Reflection::PropertyDescriptor* descriptor) {
    for (const FaceProperties& p : faceProperties)
        if (descriptor && p.type == descriptor)
            return true;
    return false;
}

// Stops at the first face that differs: an INLET bottom with a WELD left side gives false.
bool Surface::hasInletBottomAndSmoothSides(const PartInstance* part) {
    if (part->getSurfaceType(FaceBottom) != INLET)
        return false;
    for (NormalId side : {FaceFront, FaceBack, FaceLeft, FaceRight})
        if (part->getSurfaceType(side) != SMOOTH)
            return false;
    return true;
}

SurfaceType Surface::getSurfaceType() const { return part->getSurfaceType(face); }

// The type is written to the part's primitive, unlike the input and parameters, which travel
// together in SurfaceData. The handle's face indexes the table directly here, without faceOrTop,
// so it must be a real face.
void Surface::setSurfaceType(SurfaceType type) {
    if (type == part->getSurfaceType(face))
        return;
    part->getPrimitive()->setSurfaceType(face, type);
    // The part reacts before the notification goes out, so property listeners run after
    // onSurfaceChanged has done its work.
    part->onSurfaceChanged(face);
    part->raisePropertyChanged(faceProperties[face].type);
}

Controller::InputType Surface::getSurfaceInput() const { return part->getSurfaceData(face).input; }

float Surface::getParamA() const { return part->getSurfaceData(face).paramA; }

float Surface::getParamB() const { return part->getSurfaceData(face).paramB; }

void Surface::setSurfaceInput(Controller::InputType input) {
    // Works on a copy of the face's whole record and stores it back, so that changing the input
    // leaves both parameters as they were. The two parameter setters follow the same pattern.
    SurfaceData data = part->getSurfaceData(face);
    if (data.input == input)
        return;
    data.input = input;
    part->storeSurfaceData(face, data);
    part->onSurfaceChanged(face);
    part->raisePropertyChanged(faceProperties[face].input);
}

void Surface::setParamA(float value) {
    SurfaceData data = part->getSurfaceData(face);
    // Exact comparison: even the smallest difference counts as a change and is announced.
    if (data.paramA == value)
        return;
    data.paramA = value;
    part->storeSurfaceData(face, data);
    part->onSurfaceChanged(face);
    part->raisePropertyChanged(faceProperties[face].paramA);
}

void Surface::setParamB(float value) {
    SurfaceData data = part->getSurfaceData(face);
    if (data.paramB == value)
        return;
    data.paramB = value;
    part->storeSurfaceData(face, data);
    part->onSurfaceChanged(face);
    part->raisePropertyChanged(faceProperties[face].paramB);
}

// Goes through the setters, so only what differs is announced. A STUDS face that already has
// NoInput, -0.5 and 0.5 raises its type property and nothing else.
void Surface::toDefault() {
    setSurfaceType(SMOOTH);
    setSurfaceInput(Controller::NoInput);
    setParamA(-0.5f);
    setParamB(0.5f);
}

// The VNT:: qualifier is needed: inside the class the plain name finds this member, which takes no
// argument, and hides the free function.
bool Surface::takesControllerInput() const { return VNT::takesControllerInput(getSurfaceInput()); }

}  // namespace VNT
