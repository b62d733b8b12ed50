/*
 * Builds a triangle mesh from a text mesh file in stages: find the local path, read the whole
 * file, parse it, then add the vertices to the pool. A file that cannot be found or read makes
 * create return null, while one that is read but malformed still gives a mesh, with an empty
 * level.
 */
#include "Rendering/files/FileMesh.h"

#include "Rendering/builders/LevelBuilder.h"
#include "Rendering/files/TextMeshReader.h"

#include "core/content/ContentProvider.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace VNT::ViewNew {

std::shared_ptr<FileMesh> FileMesh::create(ContentProvider& provider, const V3D::Vector3& scale, const MeshId& id) {
    return create([&](std::string& path) { return int(provider.requestFile(id, path)); }, scale);
}

std::shared_ptr<FileMesh> FileMesh::create(const LocalFile& localFile, const V3D::Vector3& scale) {
    auto mesh = std::make_shared<FileMesh>();
    try {
        if (!mesh->load(localFile, scale))
            return nullptr;
    } catch (const std::exception&) {
        // The partly built mesh is dropped with the exception, so callers see only null.
        return nullptr;
    }
    // Needs the finished triangles, so it follows load; code that calls load directly does not get
    // this step.
    prepareShadowGeometry(*mesh);
    return mesh;
}

bool FileMesh::load(const LocalFile& localFile, const V3D::Vector3& scale) {
    std::string path;
    if (localFile(path) != 1)
        return false;
    return loadFile(path, scale);
}

bool FileMesh::loadFile(const std::string& path, const V3D::Vector3& scale) {
    // With an error code, a missing or unreadable path gives false instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0 || !file)
        return false;
    std::string text;
    // Above 67108864 bytes the text stays empty, the parser rejects it and the level has no
    // triangles, yet the result is true.
    if (std::uint64_t(size) <= kMaxFileBytes) {
        text.resize(std::size_t(size));
        file.read(text.data(), std::streamsize(size));
        // A short read, as when the file shrinks after it was measured, counts as unreadable.
        if (file.gcount() != std::streamsize(size))
            return false;
    }
    loadText(text, scale);
    return true;
}

void FileMesh::loadText(const std::string& text, const V3D::Vector3& scale) {
    std::vector<TextMeshVertex> vertices;
    // The result can be ignored because the reader clears vertices on failure.
    readTextMesh(text, scale, vertices);
    // Taken after parsing, so the lock is held only while the level and its vertices are added.
    auto lock = lockPool();
    auto level = std::make_shared<Level>(kTriangles);
    levels.push_back(level);
    level->indices.reserve(vertices.size());
    // Each vertex's own reference becomes the level's: no vertex is shared
    // between triangles.
    for (const TextMeshVertex& v : vertices)
        level->indices.push_back(addVertex(v.position, v.normal, v.texCoord));
}

}  // namespace VNT::ViewNew
