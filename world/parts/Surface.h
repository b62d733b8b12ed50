// The handle of one face of a part: reads and writes the face's type, input
// and parameters, and tells the part when one changed.
#pragma once

#include "V3D/NormalId.h"
#include "world/parts/ControllerType.h"
#include "world/parts/SurfaceType.h"

namespace VNT {

class PartInstance;
namespace Reflection {
class PropertyDescriptor;
}

class Surface {
public:
    Surface(PartInstance* part, NormalId face) : part(part), face(face) {}

    // Declares the reflected properties of the six faces on the part class;
    // called by the world's registration.
    static void registerPartProperties();

    // The reflected properties of a face ("TopSurface", "TopSurfaceInput",
    // "TopParamA", "TopParamB" for Top); a value that is no face gives Top's.
    static const Reflection::PropertyDescriptor* surfaceTypeDescriptor(int face);
    static const Reflection::PropertyDescriptor* surfaceInputDescriptor(int face);
    static const Reflection::PropertyDescriptor* paramADescriptor(int face);
    static const Reflection::PropertyDescriptor* paramBDescriptor(int face);
    // One of the six surface-type properties (a change needs a new mesh).
    static bool isSurfaceTypeDescriptor(const Reflection::PropertyDescriptor* descriptor);
    // Bottom is Inlet and the four sides are Smooth; Top is not examined.
    static bool hasInletBottomAndSmoothSides(const PartInstance* part);

    PartInstance* getPart() const { return part; }
    NormalId getFace() const { return face; }

    SurfaceType getSurfaceType() const;
    void setSurfaceType(SurfaceType type);
    Controller::InputType getSurfaceInput() const;
    void setSurfaceInput(Controller::InputType input);
    float getParamA() const;
    void setParamA(float value);
    float getParamB() const;
    void setParamB(float value);
    // Smooth with the default input and parameters.
    void toDefault();
    // The input is one that a controller drives.
    bool takesControllerInput() const;

private:
    PartInstance* part;
    NormalId face;
};

}  // namespace VNT
