#include "Rendering/mesh/VertexPool.h"

namespace VNT::RenderBase {

VertexPool& VertexPool::instance() {
    // Never destroyed: meshes held by other static objects release their
    // vertices during exit, after this function's statics would be gone.
    static VertexPool* pool = [] {
        auto* p = new VertexPool;
        p->positions.resize(1);
        p->normals.resize(1);
        p->texCoords.resize(1);
        p->auxiliary.resize(1);
        p->references.assign(1, 1);
        p->totalReferences = 1;
        return p;
    }();
    return *pool;
}

}  // namespace VNT::RenderBase
