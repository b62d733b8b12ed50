// Text mesh files: read into a mesh level through the shared vertex pool,
// then released again.
#include "Rendering/files/FileMesh.h"
#include "Rendering/files/TextMeshReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    VNT::ViewNew::FileMesh mesh;
    mesh.loadText(text, V3D::Vector3(1, 2, 3));
    // One level of whole triangles, each vertex held once by it.
    if (mesh.levels.size() != 1 || mesh.levels[0]->indices.size() % 3 != 0)
        std::abort();
    if (mesh.levels[0]->indices.size() / 3 > size / VNT::ViewNew::kTextMeshTriangleBytes)
        std::abort();
    for (int index : mesh.levels[0]->indices)
        if (VNT::RenderBase::Mesh::referenceCount(index) != 1)
            std::abort();
    return 0;
}
