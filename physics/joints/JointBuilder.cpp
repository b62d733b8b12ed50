#include "physics/joints/JointBuilder.h"

#include "physics/geometry/Extents.h"
#include "physics/geometry/FaceQuad.h"
#include "physics/joints/GlueJoint.h"
#include "physics/joints/RotateJoint.h"
#include "physics/joints/RotatePJoint.h"
#include "physics/joints/RotateVJoint.h"
#include "physics/joints/SnapJoint.h"
#include "physics/joints/WeldJoint.h"
#include "physics/Primitive.h"
#include "V3D/Math.h"

#include <algorithm>
#include <cmath>

namespace VNT {

namespace {

// Surface types, as the primitive stores them.
const int kGlue = 1;
const int kWeld = 2;
const int kStuds = 3;
const int kInlet = 4;
const int kHinge = 6;
const int kMotor = 7;
const int kSteppingMotor = 8;

V3D::Vector3 outwardNormal(Primitive* p, NormalId face) {
    const V3D::Vector3 axis = p->getCoordinateFrame().rotation.getColumn(face % 3);
    return face > 2 ? -axis : axis;
}

// The face of p whose axis is most aligned with the world direction d.
NormalId faceToward(Primitive* p, const V3D::Vector3& d) {
    const V3D::Vector3 v = p->getCoordinateFrame().vectorToObjectSpace(d);
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    int axis = 2;
    if (ax > ay && ax > az)
        axis = 0;
    else if (ay > az)
        axis = 1;
    return static_cast<NormalId>(v[axis] > 0.0f ? axis : axis + 3);
}

float roundTo(float x, float grid) { return std::floor(x / grid + 0.5f) * grid; }

V3D::Vector3 roundTo(const V3D::Vector3& v, float grid) {
    return V3D::Vector3(roundTo(v.x, grid), roundTo(v.y, grid), roundTo(v.z, grid));
}

float sizeSum(Primitive* p) {
    const V3D::Vector3& s = p->getSize();
    return s.x + s.y + s.z;
}

bool within(const V3D::Vector3& a, const V3D::Vector3& b) {
    const V3D::Vector3 d = a - b;
    return d.dot(d) <= 0.0025f;
}

// Whether no face of p0 can lie in the plane of the facing face of p1, for
// two boxes whose axes agree up to a turn by right angles: every maker needs
// the two faces within 0.05 of one plane, and for such boxes the distance of
// the planes is read off along p0's axes. Parts piled into one spot meet
// each other by the thousand in the automatic joining; most of them are
// turned away here at the cost of a matrix product. Any other pair (and
// any pair whose faces come near one plane) answers false and goes through
// the makers.
bool facesCannotMeet(Primitive* p0, Primitive* p1) {
    const V3D::CoordinateFrame& f0 = p0->getCoordinateFrame();
    const V3D::CoordinateFrame& f1 = p1->getCoordinateFrame();
    const V3D::Matrix3 rel = f0.rotation.transpose() * f1.rotation;
    // column[r]: p1's axis along p0's axis r; tilt: how far rel is from a
    // signed permutation.
    int column[3];
    float tilt = 0.0f;
    int used = 0;
    for (int r = 0; r < 3; ++r) {
        column[r] = 0;
        for (int c = 1; c < 3; ++c)
            if (std::fabs(rel[r][c]) > std::fabs(rel[r][column[r]]))
                column[r] = c;
        used |= 1 << column[r];
        for (int c = 0; c < 3; ++c) {
            const float m = std::fabs(rel[r][c]);
            tilt = std::max(tilt, c == column[r] ? std::fabs(1.0f - m) : m);
        }
    }
    if (used != 7 || !(tilt <= 0.001f))
        return false;
    const V3D::Vector3 centre = f0.rotation.transpose() * (f1.translation - f0.translation);
    const V3D::Vector3 h0 = p0->getSize() * 0.5f;
    const V3D::Vector3 h1 = p1->getSize() * 0.5f;
    // A point of p1's face plane that a maker looks at lies within `reach`
    // of the face's centre; the tilt moves it off p0's axis by tilt * reach
    // per direction. The rest covers the rounding of world coordinates.
    const float sizes = h0.x + h0.y + h0.z + h1.x + h1.y + h1.z;
    const float reach = 4.0f * sizes + std::fabs(centre.x) + std::fabs(centre.y) + std::fabs(centre.z);
    float magnitude = 0.0f;
    for (int a = 0; a < 3; ++a)
        magnitude = std::max(magnitude, std::max(std::fabs(f0.translation[a]), std::fabs(f1.translation[a])));
    const float slack = 0.01f + 2.0f * tilt * reach + 1e-5f * (magnitude + sizes);
    if (!(slack < 1.0f))
        return false;
    for (int a = 0; a < 3; ++a) {
        const float faceOffset = std::fabs(rel[a][column[a]]) * h1[column[a]];
        for (float side : {1.0f, -1.0f}) {
            // p0's face on this side against p1's face turned back toward it.
            const float gap = (centre[a] - side * faceOffset) - side * h0[a];
            if (!(std::fabs(gap) > 0.05f + slack))
                return false;
        }
    }
    return true;
}

}  // namespace

void faceJointFrames(Primitive* p0, Primitive* p1, NormalId i, V3D::CoordinateFrame& c0, V3D::CoordinateFrame& c1) {
    c0 = p0->getFaceFrame(i);
    c1 = p1->getCoordinateFrame().inverse() * p0->getCoordinateFrame() * c0;
}

bool canJoinFaces(Primitive* p0, Primitive* p1, NormalId i, NormalId j, float alignTolerance, float contactTolerance) {
    if (!Math::axesParallel(p0->getCoordinateFrame().rotation, p1->getCoordinateFrame().rotation, alignTolerance))
        return false;
    const FaceQuad a = p0->getFaceCornersInWorld(i);
    const FaceQuad b = p1->getFaceCornersInWorld(j);
    return FaceQuad::quadsOverlap(a, b, 0.35f) && FaceQuad::quadsCoplanar(a, b, contactTolerance);
}

Joint* makeWeldJoint(Primitive* p0, Primitive* p1, NormalId i, NormalId j) {
    if (p0->getSurfaceType(i) != kWeld && p1->getSurfaceType(j) != kWeld)
        return nullptr;
    if (!canJoinFaces(p0, p1, i, j, 0.01f, 0.01f))
        return nullptr;
    V3D::CoordinateFrame c0, c1;
    faceJointFrames(p0, p1, i, c0, c1);
    return new WeldJoint(p0, p1, c0, c1);
}

Joint* makeSnapJoint(Primitive* p0, Primitive* p1, NormalId i, NormalId j) {
    const int a = p0->getSurfaceType(i);
    const int b = p1->getSurfaceType(j);
    if (!((a == kStuds && b == kInlet) || (a == kInlet && b == kStuds)))
        return nullptr;
    if (!canJoinFaces(p0, p1, i, j, 0.01f, 0.01f))
        return nullptr;
    V3D::CoordinateFrame c0, c1;
    faceJointFrames(p0, p1, i, c0, c1);
    return new SnapJoint(p0, p1, c0, c1);
}

Joint* makeGlueJoint(Primitive* p0, Primitive* p1, NormalId i, NormalId j) {
    if (p0->getSurfaceType(i) != kGlue && p1->getSurfaceType(j) != kGlue)
        return nullptr;
    if (!canJoinFaces(p0, p1, i, j, 0.05f, 0.05f))
        return nullptr;
    const FaceQuad a = p0->getFaceCornersInWorld(i);
    const FaceQuad b = p1->getFaceCornersInWorld(j);
    const V3D::CoordinateFrame& f0 = p0->getCoordinateFrame();
    const V3D::CoordinateFrame& f1 = p1->getCoordinateFrame();
    // The glued rectangle must lie on the 0.1 grid of both parts alike.
    const FaceQuad first = FaceQuad::intersect(a, b).toObject(f0).snapToGrid(0.1f).toWorld(f0);
    const FaceQuad second = FaceQuad::intersect(b, a).toObject(f1).snapToGrid(0.1f).toWorld(f1);
    if (!FaceQuad::cornersMatch(first, second, 0.05f))
        return nullptr;
    V3D::CoordinateFrame c0, c1;
    faceJointFrames(p0, p1, i, c0, c1);
    c1 = Math::snapToGrid(c1, 0.1f);
    return new GlueJoint(p0, p1, c0, c1);
}

Joint* makeRotateJoint(Primitive* p0, Primitive* p1, NormalId i, NormalId j) {
    const int sA = p0->getSurfaceType(i);
    const int sB = p1->getSurfaceType(j);
    if (sA < kHinge && sB < kHinge)
        return nullptr;
    V3D::Vector3 nA = outwardNormal(p0, i);
    V3D::Vector3 nB = outwardNormal(p1, j);
    const float d = nA.dot(-nB);
    const float angle = d >= 1.0f ? 0.0f : (d <= -1.0f ? 3.14159265f : std::acos(d));
    if (angle > 0.025f)
        return nullptr;
    const FaceQuad a = p0->getFaceCornersInWorld(i);
    const FaceQuad b = p1->getFaceCornersInWorld(j);
    if (!FaceQuad::quadsOverlap(a, b, 0.35f) || !FaceQuad::quadsCoplanar(a, b, 0.05f))
        return nullptr;
    const V3D::Vector3 cA = (a[0] + a[2]) * 0.5f;
    const V3D::Vector3 cB = (b[0] + b[2]) * 0.5f;
    const bool aQualifies = sA >= kHinge && b.containsPoint(cA, 0.05f);
    const bool bQualifies = sB >= kHinge && a.containsPoint(cB, 0.05f);
    if (!aQualifies && !bQualifies)
        return nullptr;
    const bool motorIsB = !aQualifies || (bQualifies && sizeSum(p1) > sizeSum(p0));
    int motorType = sA;
    if (motorIsB) {
        std::swap(p0, p1);
        std::swap(i, j);
        std::swap(nA, nB);
        motorType = sB;
    }
    const V3D::CoordinateFrame c0 = p0->getFaceFrame(i);
    const V3D::Vector3 p = p0->getCoordinateFrame().pointToWorldSpace(c0.translation);
    const V3D::Vector3 q = roundTo(p1->getCoordinateFrame().pointToObjectSpace(p), 0.1f);
    const V3D::CoordinateFrame c1(normalIdToMatrix3(normalIdOpposite(j)), q);
    const V3D::Vector3 pPrime = p1->getCoordinateFrame().pointToWorldSpace(q);
    if (!within(p, pPrime) || !within(p - nA, pPrime + nB) || !within(p + nA, pPrime - nB))
        return nullptr;
    if (motorType == kMotor)
        return new RotateVJoint(p0, p1, c0, c1);
    if (motorType == kSteppingMotor)
        return new RotatePJoint(p0, p1, c0, c1);
    return new RotateJoint(p0, p1, c0, c1);
}

Joint* makeJoint(Primitive* p0, Primitive* p1) {
    if (!p0->getFastFuzzyExtents().intersectsWithMargin(p1->getFastFuzzyExtents(), 0.05f))
        return nullptr;
    if (facesCannotMeet(p0, p1))
        return nullptr;
    for (int f = 0; f < 6; ++f) {
        const NormalId i = static_cast<NormalId>(f);
        const NormalId j = faceToward(p1, -outwardNormal(p0, i));
        if (Joint* joint = makeRotateJoint(p0, p1, i, j))
            return joint;
        if (Joint* joint = makeWeldJoint(p0, p1, i, j))
            return joint;
        if (Joint* joint = makeSnapJoint(p0, p1, i, j))
            return joint;
        if (Joint* joint = makeGlueJoint(p0, p1, i, j))
            return joint;
    }
    return nullptr;
}

}  // namespace VNT
