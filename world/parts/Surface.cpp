#include "world/parts/Surface.h"

#include "core/reflection/PropertyDescriptor.h"
#include "world/model/WorldEnums.h"
#include "world/parts/PartInstance.h"

#include <memory>

namespace VNT {

namespace {

using namespace Reflection;


// The per-face properties of a part, by face number.
struct FaceProperties {
    std::unique_ptr<EnumPropDescriptor<PartInstance, SurfaceType>> type;
    std::unique_ptr<EnumPropDescriptor<PartInstance, Controller::InputType>> input;
    std::unique_ptr<PropDescriptor<PartInstance, float>> paramA;
    std::unique_ptr<PropDescriptor<PartInstance, float>> paramB;
};

FaceProperties faceProperties[6];

// Registered in the order Top, Bottom, Left, Right, Front, Back, each face's
// type first.
struct Registration {
    Registration() {
        static const struct {
            NormalId face;
            const char* type;
            const char* input;
            const char* paramA;
            const char* paramB;
        } faces[] = {
            {FaceTop, "TopSurface", "TopSurfaceInput", "TopParamA", "TopParamB"},
            {FaceBottom, "BottomSurface", "BottomSurfaceInput", "BottomParamA", "BottomParamB"},
            {FaceLeft, "LeftSurface", "LeftSurfaceInput", "LeftParamA", "LeftParamB"},
            {FaceRight, "RightSurface", "RightSurfaceInput", "RightParamA", "RightParamB"},
            {FaceFront, "FrontSurface", "FrontSurfaceInput", "FrontParamA", "FrontParamB"},
            {FaceBack, "BackSurface", "BackSurfaceInput", "BackParamA", "BackParamB"},
        };
        for (const auto& f : faces) {
            const NormalId face = f.face;
            FaceProperties& p = faceProperties[face];
            p.type = std::make_unique<EnumPropDescriptor<PartInstance, SurfaceType>>(
                f.type, "Surface", [face](const PartInstance* part) { return part->getSurfaceType(face); },
                [face](PartInstance* part, SurfaceType value) { part->getSurface(face).setSurfaceType(value); },
                PropertyFlags::Standard);
            p.input = std::make_unique<EnumPropDescriptor<PartInstance, Controller::InputType>>(
                f.input, "Surface Inputs",
                [face](const PartInstance* part) { return part->getSurfaceData(face).input; },
                [face](PartInstance* part, Controller::InputType value) {
                    part->getSurface(face).setSurfaceInput(value);
                },
                PropertyFlags::Standard);
            p.paramA = std::make_unique<PropDescriptor<PartInstance, float>>(
                f.paramA, "Surface Inputs",
                [face](const PartInstance* part) { return part->getSurfaceData(face).paramA; },
                [face](PartInstance* part, const float& value) { part->getSurface(face).setParamA(value); }, PropertyFlags::Standard);
            p.paramB = std::make_unique<PropDescriptor<PartInstance, float>>(
                f.paramB, "Surface Inputs",
                [face](const PartInstance* part) { return part->getSurfaceData(face).paramB; },
                [face](PartInstance* part, const float& value) { part->getSurface(face).setParamB(value); }, PropertyFlags::Standard);
        }
    }
} registration;

}  // namespace

SurfaceType Surface::getSurfaceType() const { return part->getSurfaceType(face); }

void Surface::setSurfaceType(SurfaceType type) {
    if (type == part->getSurfaceType(face))
        return;
    part->getPrimitive()->setSurfaceType(face, type);
    part->onSurfaceChanged(face);
    part->raisePropertyChanged(faceProperties[face].type.get());
}

Controller::InputType Surface::getSurfaceInput() const { return part->getSurfaceData(face).input; }

float Surface::getParamA() const { return part->getSurfaceData(face).paramA; }

float Surface::getParamB() const { return part->getSurfaceData(face).paramB; }

void Surface::setSurfaceInput(Controller::InputType input) {
    SurfaceData data = part->getSurfaceData(face);
    if (data.input == input)
        return;
    data.input = input;
    part->storeSurfaceData(face, data);
    part->onSurfaceChanged(face);
    part->raisePropertyChanged(faceProperties[face].input.get());
}

void Surface::setParamA(float value) {
    SurfaceData data = part->getSurfaceData(face);
    if (data.paramA == value)
        return;
    data.paramA = value;
    part->storeSurfaceData(face, data);
    part->onSurfaceChanged(face);
    part->raisePropertyChanged(faceProperties[face].paramA.get());
}

void Surface::setParamB(float value) {
    SurfaceData data = part->getSurfaceData(face);
    if (data.paramB == value)
        return;
    data.paramB = value;
    part->storeSurfaceData(face, data);
    part->onSurfaceChanged(face);
    part->raisePropertyChanged(faceProperties[face].paramB.get());
}

void Surface::toDefault() {
    setSurfaceType(SMOOTH);
    setSurfaceInput(Controller::NoInput);
    setParamA(-0.5f);
    setParamB(0.5f);
}

bool Surface::takesControllerInput() const { return VNT::takesControllerInput(getSurfaceInput()); }

}  // namespace VNT
