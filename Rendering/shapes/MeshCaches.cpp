/*
 * Empties each factory's store under that store's own lock, one after another, and the brick cache
 * between them.
 */
#include "Rendering/shapes/MeshCaches.h"

#include "Rendering/brick/BrickMesh.h"

namespace VNT::ViewNew {

void clearAllMeshCaches() {
    CylinderFactory::clear();
    SphereFactory::clear();
    BoxFactory::clear();
    BrickMesh::clearCache();
    HeadFactory::clear();
    TorsoFactory::clear();
    WedgeFactory::clear();
}

}  // namespace VNT::ViewNew
