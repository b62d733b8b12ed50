// Decides, from the types of their touching faces, whether and how two
// primitives join: hinge and motor faces make rotate joints, Weld welds,
// Studs on Inlet snaps, Glue glues. Keeps no state.
#pragma once

#include "V3D/CoordinateFrame.h"
#include "V3D/NormalId.h"

namespace VNT {

class Joint;
class Primitive;

// A new joint for the first face of p0 (in face order) that joins, or null.
Joint* makeJoint(Primitive* p0, Primitive* p1);

Joint* makeRotateJoint(Primitive* p0, Primitive* p1, NormalId i, NormalId j);
Joint* makeWeldJoint(Primitive* p0, Primitive* p1, NormalId i, NormalId j);
Joint* makeSnapJoint(Primitive* p0, Primitive* p1, NormalId i, NormalId j);
Joint* makeGlueJoint(Primitive* p0, Primitive* p1, NormalId i, NormalId j);

// Parallel axes, faces overlapping by 0.35 both ways and touching within
// the contact tolerance.
bool canJoinFaces(Primitive* p0, Primitive* p1, NormalId i, NormalId j, float alignTolerance, float contactTolerance);

// C0: p0's face frame of face i; C1: the same world frame in p1's coordinates.
void faceJointFrames(Primitive* p0, Primitive* p1, NormalId i, V3D::CoordinateFrame& c0, V3D::CoordinateFrame& c1);

}  // namespace VNT
