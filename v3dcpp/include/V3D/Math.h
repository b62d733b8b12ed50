// The engine's own float tests, rotation codes and snapping, packed angles,
// grid snapping and small vector helpers. Everything works in float and
// nothing throws.
#pragma once

#include "V3D/Array.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Matrix3.h"
#include "V3D/NormalId.h"
#include "V3D/Plane.h"
#include "V3D/Ray.h"
#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT {
namespace Math {

// Float validity.
bool isDenormal(float f);
// +inf, -inf or NaN.
bool isNanInf(float f);
bool isNanInfDenorm(float f);
bool isNanInf(const V3D::Vector3& v);
bool isNanInfDenorm(const V3D::Vector3& v);
// Sets each denormal component to 0; true when any was.
bool clearDenormals(V3D::Vector3& v);
// Rotation entries strictly inside (-1.2, 1.2), translation components
// strictly inside (-1e6, 1e6); NaN fails.
bool isReasonableFrame(const V3D::CoordinateFrame& frame);

// Rotation codes and tests.
// Orthonormalizes m when it is not orthonormal; true when it had to.
bool orthonormalizeIfNecessary(V3D::Matrix3& m);
// Every entry exactly 0, 1 or -1.
bool isAxisAlignedRotation(const V3D::Matrix3& m);
// 6 * face of column 0 + face of column 1 (FaceNone when a column is not
// exactly a unit axis): 0..35 for axis-aligned rotations, up to 42 else.
int getOrientId(const V3D::Matrix3& m);
// Columns 0 and 1 from the faces id / 6 and id % 6, column 2 their cross
// product; an id outside 0..35 leaves zero columns.
void fromOrientId(int id, V3D::Matrix3& out);
// The face of the rotation's axis most aligned with the world vector v;
// ties go to the later axis and a zero component to the negative face.
NormalId closestObjectNormalId(const V3D::Vector3& v, const V3D::Matrix3& rotation);
// The nearest matrix whose columns are signed unit axes, paired greedily by
// the largest entries; far from a rotation it may be a reflection.
V3D::Matrix3 snapToAxes(const V3D::Matrix3& m);
// a's columns reordered and re-signed so that column j is the column of a
// best aligned with b's column j, paired greedily by |dot|.
V3D::Matrix3 alignAxes(const V3D::Matrix3& a, const V3D::Matrix3& b);
// Every column of a has a column of b whose cross product with it is
// shorter than tolerance.
bool axesParallel(const V3D::Matrix3& a, const V3D::Matrix3& b, float tolerance);
// Per component a == b or |a - b| <= (|a| + 1) * tolerance: the scale comes
// from the first argument.
bool fuzzyEq(const V3D::Vector3& a, const V3D::Vector3& b, float tolerance);
bool fuzzyEq(const V3D::Matrix3& a, const V3D::Matrix3& b, float tolerance);
bool fuzzyEq(const V3D::CoordinateFrame& a, const V3D::CoordinateFrame& b, float positionTolerance,
             float rotationTolerance);

// Rotation builders.
// +90 degrees about Y.
const V3D::Matrix3& quarterTurnY();
// -90 degrees about Z.
const V3D::Matrix3& quarterTurnNegZ();
// +90 degrees about Z.
const V3D::Matrix3& quarterTurnZ();
// 0: +90 degrees about X; 1: quarterTurnNegZ; 2: -90 degrees about X;
// 3: quarterTurnZ; anything else the identity.
V3D::Matrix3 tiltRotation(int kind);
// count times m = quarterTurnY * m.
void rotateQuarterTurnsY(V3D::Matrix3& m, int count);
// A rotation turning the x axis onto the face's axis line.
const V3D::Matrix3& rotationForFaceAxis(NormalId face);
// m * Rz(angle).
V3D::Matrix3 rotateAboutZ(const V3D::Matrix3& m, float angle);
// m = rotation by angle about world +Y, times m.
void rotateAboutWorldY(V3D::Matrix3& m, float angle);

// Inertia tensors.
// The tensor i of mass m about center, moved to be about point.
V3D::Matrix3 shiftInertia(const V3D::Vector3& center, const V3D::Vector3& point, const V3D::Matrix3& i, float mass);
// R^T * i * R.
V3D::Matrix3 tensorToObjectSpace(const V3D::Matrix3& i, const V3D::Matrix3& rotation);
// R * i * R^T.
V3D::Matrix3 tensorToWorldSpace(const V3D::Matrix3& i, const V3D::Matrix3& rotation);

// Angles. A packed angle byte codes [-pi, pi) in 256 steps.
float byteToAngle(std::uint8_t b);
// Rounded to the nearest step (halves to even), clamped to 0..255; NaN
// gives 0.
std::uint8_t angleToByte(float angle);
// a moved into [-pi, pi) by whole turns.
float wrapAngle(float a);
std::uint8_t wrappedAngleToByte(float angle);
// 0 along -Z, positive towards -X.
float heading(const V3D::Vector3& v);
// Yaw (as heading) and pitch (asin of y) of the look vector of a rotation.
void getYawPitch(const V3D::Matrix3& rotation, float& yaw, float& pitch);
// Turns the frame, up +Y, to look along the direction of yaw and pitch.
void setYawPitch(V3D::CoordinateFrame& frame, float yaw, float pitch);
// The frame with its translation and yaw, looking level.
V3D::CoordinateFrame levelFrame(const V3D::CoordinateFrame& frame);
// The nearest of the four compass directions of the look vector: 0 along
// -Z, 1 along -X, 2 along +Z, 3 along +X.
int yawQuarter(const V3D::Matrix3& rotation);
// Turns the frame's look by k sideways and scales its vertical part by
// 1 + k.
void nudgeLook(V3D::CoordinateFrame& frame, float k);
// The angle of v from +X in [0, 2 pi), counter-clockwise.
float polarAngle(V3D::Vector2 v);
// The angle between unit vectors.
float angleBetween(const V3D::Vector3& a, const V3D::Vector3& b);
// The angle of a unit vector above the horizontal.
float elevation(const V3D::Vector3& v);
// The lower launch angle that reaches horizontal distance x and height y at
// speed v under gravity g; pi/4 when out of reach.
float launchAngle(float v, float x, float y, float g);

// Vectors, grids and rays.
V3D::Vector3 abs(const V3D::Vector3& v);
// The three components in ascending order.
V3D::Vector3 sortComponents(const V3D::Vector3& v);
float maxAbsComponent(const V3D::Vector3& v);
// Each component to the nearest multiple of its grid step (halves to even);
// a component whose step is 0 is left as it is.
V3D::Vector3 toGrid(const V3D::Vector3& v, const V3D::Vector3& grid);
V3D::Vector3 toGrid(const V3D::Vector3& v, float grid);
// Translation through toGrid, rotation through snapToAxes.
V3D::CoordinateFrame snapToGrid(const V3D::CoordinateFrame& frame, float grid);
V3D::CoordinateFrame snapToGrid(const V3D::CoordinateFrame& frame, const V3D::Vector3& grid);
// The point of line1 nearest to line2 (unit directions); line1's origin when
// they are nearly parallel.
V3D::Vector3 closestPointToLine(const V3D::Ray& line1, const V3D::Ray& line2);
// True when the ray crosses the plane, with the crossing point; otherwise
// point is Vector3::inf().
bool intersectRayPlane(const V3D::Ray& ray, const V3D::Plane& plane, V3D::Vector3& point);
// Resizes a to count and fills it with first, first + 1, ...; with a
// non-zero gap, after every runLength values the next value skips gap
// numbers. A negative count empties the array; a runLength below 1 makes
// one run.
void fillIndexRuns(V3D::Array<int>& a, int count, int first, int runLength, int gap);

}  // namespace Math

// The rotation that takes +Z (the Back normal) onto the face's normal,
// applied to v; (1, 0, 0) whatever v is for a value outside 0..5.
V3D::Vector3 normalIdRotate(const V3D::Vector3& v, NormalId face);
// normalIdRotate with the face fixed, for the mesh builders' inner loops.
inline V3D::Vector3 normalIdRotateRight(const V3D::Vector3& v) { return V3D::Vector3(v.z, v.y, -v.x); }
inline V3D::Vector3 normalIdRotateTop(const V3D::Vector3& v) { return V3D::Vector3(-v.x, v.z, v.y); }
inline V3D::Vector3 normalIdRotateLeft(const V3D::Vector3& v) { return V3D::Vector3(-v.z, v.y, v.x); }
inline V3D::Vector3 normalIdRotateBottom(const V3D::Vector3& v) { return V3D::Vector3(v.x, -v.z, v.y); }
inline V3D::Vector3 normalIdRotateFront(const V3D::Vector3& v) { return V3D::Vector3(-v.x, v.y, -v.z); }
// The rotation whose columns are normalIdRotate of the X, Y and Z unit
// vectors: its Z axis is the face's outward normal. The identity for a value
// outside 0..5.
const V3D::Matrix3& normalIdToMatrix3(NormalId face);

}  // namespace VNT
