// The caches of the generated shapes and bricks, emptied together when a
// view goes away.
#pragma once

#include "Rendering/shapes/CylinderAlongXMesh.h"
#include "Rendering/shapes/HeadMesh.h"
#include "Rendering/shapes/MeshFactory.h"
#include "Rendering/shapes/PBBMesh.h"
#include "Rendering/shapes/SphereMesh.h"
#include "Rendering/shapes/TorsoMesh.h"
#include "Rendering/shapes/WedgeMesh.h"

namespace VNT::ViewNew {

using BoxFactory = MeshFactory<PBBMesh, 4>;
using SphereFactory = MeshFactory<SphereMesh, 1>;
using CylinderFactory = MeshFactory<CylinderAlongXMesh, 1>;
using TorsoFactory = MeshFactory<TorsoMesh, 1>;
using HeadFactory = MeshFactory<HeadMesh, 1>;
using WedgeFactory = MeshFactory<WedgeMesh, 1>;

// Cylinders, spheres, boxes, bricks, heads, torsos, wedges, in this order.
void clearAllMeshCaches();

}  // namespace VNT::ViewNew
