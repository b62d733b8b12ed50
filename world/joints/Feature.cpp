/*
 * Places a coordinate frame on one face of the parent part from four reflected settings. The
 * setters only store a value and report the change; getLocalFrame computes the frame afresh from
 * the part's current size on each call, getWorldFrame carries it into the world, and drawCylinder
 * draws along it. registerClass must run before a setter reports a change, because it fills the
 * property pointers the setters pass on.
 */
#include "world/joints/Feature.h"

#include "core/reflection/PropertyDescriptor.h"
#include "V3D/Math.h"
#include "world/interfaces/DrawAdorn.h"
#include "world/model/WorldEnums.h"
#include "world/parts/PartInstance.h"

#include <algorithm>
#include <cmath>

namespace VNT {

const char sFeature[] = "Feature";

namespace Reflection {

// The numbers must stay those of the enumerators, since the descriptor pairs plain integers with
// names.
template <>
EnumDesc<Feature::TopBottom>::EnumDesc() : EnumDescriptor("TopBottom", typeid(Feature::TopBottom)) {
    addPair(0, "Top");
    addPair(1, "Center");
    addPair(2, "Bottom");
}

template <>
EnumDesc<Feature::LeftRight>::EnumDesc() : EnumDescriptor("LeftRight", typeid(Feature::LeftRight)) {
    addPair(0, "Left");
    addPair(1, "Center");
    addPair(2, "Right");
}

template <>
EnumDesc<Feature::InOut>::EnumDesc() : EnumDescriptor("InOut", typeid(Feature::InOut)) {
    addPair(0, "Edge");
    addPair(1, "Inset");
    addPair(2, "Center");
}

}  // namespace Reflection

namespace {

using namespace Reflection;

const PropertyDescriptor* propFaceId = nullptr;
const PropertyDescriptor* propTopBottom = nullptr;
const PropertyDescriptor* propLeftRight = nullptr;
const PropertyDescriptor* propInOut = nullptr;

// Pulls a coordinate one unit toward zero, keeping its side and stopping at zero: 2 gives 1, -2
// gives -1, 0.5 gives 0.
float inset(float x) { return x < 0.0f ? -std::max(-x - 1.0f, 0.0f) : std::max(x - 1.0f, 0.0f); }

}  // namespace

void Feature::registerClass() {
    using namespace Reflection;
    classDescriptor();
    propFaceId =
        &property<Feature>("FaceId", "Data", &Feature::getFaceId, &Feature::setFaceId, PropertyFlags::Standard);
    propTopBottom = &property<Feature>("TopBottom", "Data", &Feature::getTopBottom, &Feature::setTopBottom,
                                       PropertyFlags::Standard);
    propLeftRight = &property<Feature>("LeftRight", "Data", &Feature::getLeftRight, &Feature::setLeftRight,
                                       PropertyFlags::Standard);
    propInOut = &property<Feature>("InOut", "Data", &Feature::getInOut, &Feature::setInOut, PropertyFlags::Standard);
}

Feature::Feature() { setName("Feature"); }

void Feature::setFaceId(NormalId value) {
    if (value == faceId)
        return;
    faceId = value;
    raisePropertyChanged(propFaceId);
}

void Feature::setTopBottom(TopBottom value) {
    if (value == topBottom)
        return;
    topBottom = value;
    raisePropertyChanged(propTopBottom);
}

void Feature::setLeftRight(LeftRight value) {
    if (value == leftRight)
        return;
    leftRight = value;
    raisePropertyChanged(propLeftRight);
}

void Feature::setInOut(InOut value) {
    if (value == inOut)
        return;
    inOut = value;
    raisePropertyChanged(propInOut);
}

V3D::CoordinateFrame Feature::getLocalFrame() const {
    const auto* part = dynamic_cast<const PartInstance*>(getParent());
    // A face outside the six falls back to identity too, since setFaceId stores whatever value it
    // is given.
    if (!part || faceId < FaceRight || faceId > FaceFront)
        return V3D::CoordinateFrame();
    const V3D::Vector3 h = part->getSize() * 0.5f;
    // Turns the half size into the face's own axes, where x and y span the face. Right and Top
    // keep these values, Left and Bottom negate them.
    V3D::Vector3 f = normalIdUnrotate(h, faceId);
    float x = f.x;
    float y = f.y;
    if (leftRight == LeftRight::Left)
        x = -x;
    else if (leftRight == LeftRight::Center)
        x = 0.0f;
    if (topBottom == TopBottom::Center)
        y = 0.0f;
    else if (topBottom == TopBottom::Bottom)
        y = -y;
    // Edge leaves x and y alone. With x = 2 and y = 0.5 after the choices above, Inset gives 1 and
    // 0, while Center gives 0 and 0 whatever Left or Top asked for.
    if (inOut == InOut::Inset) {
        x = inset(x);
        y = inset(y);
    } else if (inOut == InOut::Center) {
        x = 0.0f;
        y = 0.0f;
    }
    const V3D::Vector3 offset = normalIdRotate(V3D::Vector3(x, y, 0.0f), faceId);
    const V3D::Vector3 faceCentre = normalIdToVector3(faceId) * h;
    // Only the direction flips for an inward feature; the origin stays on the face.
    const NormalId facing = facesOutward() ? faceId : normalIdOpposite(faceId);
    return V3D::CoordinateFrame(normalIdToMatrix3(facing), faceCentre + offset);
}

bool Feature::getWorldFrame(V3D::CoordinateFrame& out) const {
    // On failure out keeps its old value.
    auto* part = dynamic_cast<PartInstance*>(getParent());
    if (!part)
        return false;
    out = part->getCoordinateFrame() * getLocalFrame();
    return true;
}

void Feature::drawCylinder(Adorn* adorn, float length, float radius, const V3D::Color3& color) const {
    V3D::CoordinateFrame frame;
    if (getWorldFrame(frame))
        DrawAdorn::faceCylinder(adorn, frame, FaceBack, length, radius, color);
}

void Feature::render3dSelect(Adorn* adorn, int style) {
    drawCylinder(adorn, 0.3f, 0.6f, V3D::Color3(0.1f, 0.6f, 1.0f));
}

}  // namespace VNT
