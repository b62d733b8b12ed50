// The process-wide store behind Mesh's pool operations: parallel arrays
// indexed by vertex, a stack of free indices and the lock around changes.
#pragma once

#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace VNT::RenderBase {

struct VertexPool {
    std::vector<V3D::Vector3> positions;
    std::vector<V3D::Vector3> normals;
    std::vector<V3D::Vector2> texCoords;
    // Always zero; the OpenGL back end binds them as a texture coordinate
    // set when asked.
    std::vector<V3D::Vector3> auxiliary;
    // References per vertex; 0 marks a free slot.
    std::vector<std::int32_t> references;
    // Pushed at the end, popped from the end.
    std::vector<std::int32_t> freeList;
    std::int32_t totalReferences = 0;
    bool arraysDirty = false;
    bool bufferDirty = false;
    // Indexed drawing is open on the device (between beginDraw and endDraw).
    bool drawing = false;
    std::recursive_mutex mutex;

    // The one pool, with vertex 0 reserved (one reference, never released)
    // from its first use on.
    static VertexPool& instance();
};

}  // namespace VNT::RenderBase
