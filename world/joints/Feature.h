// A point and direction on one face of the part it sits under: the axle side
// (MotorFeature) or the bearing side (Hole) of a velocity motor. Each kind
// draws its own cylinder along its frame's axis; a selected feature is
// marked by a wide blue one. Nothing is drawn while the parent is no part.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/reflection/EnumDescriptor.h"
#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/NormalId.h"
#include "world/interfaces/IRenderable.h"

#include <cstdint>

namespace VNT {

extern const char sFeature[];

class Feature : public DescribedNonCreatable<Feature, Instance, sFeature>, public IRenderable {
public:
    enum class TopBottom : std::int32_t { Top = 0, Center = 1, Bottom = 2 };
    enum class LeftRight : std::int32_t { Left = 0, Center = 1, Right = 2 };
    enum class InOut : std::int32_t { Edge = 0, Inset = 1, Center = 2 };

    static void registerClass();

    NormalId getFaceId() const { return faceId; }
    void setFaceId(NormalId value);
    TopBottom getTopBottom() const { return topBottom; }
    void setTopBottom(TopBottom value);
    LeftRight getLeftRight() const { return leftRight; }
    void setLeftRight(LeftRight value);
    InOut getInOut() const { return inOut; }
    void setInOut(InOut value);

    // Whether the frame points out of its face (else into the part).
    virtual bool facesOutward() const { return true; }
    // The frame in the parent part's coordinates; identity when the parent
    // is no part.
    V3D::CoordinateFrame getLocalFrame() const;
    // False when the parent is no part.
    bool getWorldFrame(V3D::CoordinateFrame& out) const;

    bool askSetParent(const Instance* parent) const override { return true; }

    bool shouldRender2d() override { return false; }
    // Subclasses draw their figure in the adornment pass.
    bool shouldRender3dAdorn() override { return true; }
    void render3dSelect(Adorn* adorn, int style) override;

protected:
    Feature();
    // A cylinder along the feature's axis, centred on its world frame's
    // origin; nothing while the parent is no part.
    void drawCylinder(Adorn* adorn, float length, float radius, const V3D::Color3& color) const;

private:
    NormalId faceId = FaceRight;
    TopBottom topBottom = TopBottom::Center;
    LeftRight leftRight = LeftRight::Center;
    InOut inOut = InOut::Center;
};

namespace Reflection {
template <>
EnumDesc<Feature::TopBottom>::EnumDesc();
template <>
EnumDesc<Feature::LeftRight>::EnumDesc();
template <>
EnumDesc<Feature::InOut>::EnumDesc();
}  // namespace Reflection

}  // namespace VNT
