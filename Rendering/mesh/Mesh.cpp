/*
 * Hands out and takes back the vertices of the shared pool, counts the references on them, and
 * picks the detail level to draw. addVertex gives an index with one reference, which a Level takes
 * over by storing the index; the Level's destructor gives it back through releaseVertex. A slot
 * whose count falls to 0 goes on the free list, from which addVertex refills it. The calls that
 * change the pool lock it themselves, so a caller may also hold lockPool() around a series of
 * them.
 */
#include "Rendering/mesh/Mesh.h"

#include "Rendering/mesh/VertexPool.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace VNT::RenderBase {

Mesh::Level::Level(int primitive) : primitive(primitive) {}

// An index stored twice is released twice, as each entry owns a reference. An empty level never
// takes the lock.
Mesh::Level::~Level() {
    if (indices.empty())
        return;
    auto lock = lockPool();
    for (std::int32_t index : indices)
        releaseVertex(index);
}

Mesh::Mesh() { VertexPool::instance(); }

Mesh::~Mesh() = default;

// With 4 levels a detail of 0.3 scales to 1.2 and picks level 1, while 1.0 scales to 4 and is held
// at level 3. NaN fails both comparisons and falls to level 0.
Mesh::LevelRef Mesh::getLevel(float detail) const {
    const int count = int(levels.size());
    if (count == 0)
        return nullptr;
    const float scaled = float(count) * detail;
    // Clamped as a float first so that a huge or NaN detail cannot overflow.
    int k = 0;
    if (scaled >= float(count - 1))
        k = count - 1;
    else if (scaled > 0.0f)
        k = int(scaled);
    return levels[std::size_t(k)];
}

// Both triangles share the diagonal i1 to i3. The output is cleared first, so it must not be the
// input list.
void Mesh::quadsToTriangles(const std::vector<std::int32_t>& quads, std::vector<std::int32_t>& triangles) {
    triangles.clear();
    triangles.reserve(quads.size() / 4 * 6);
    for (std::size_t q = 0; q + 3 < quads.size(); q += 4) {
        const std::int32_t* i = &quads[q];
        for (std::int32_t k : {i[0], i[1], i[3], i[3], i[1], i[2]})
            triangles.push_back(k);
    }
}

std::unique_lock<std::recursive_mutex> Mesh::lockPool() {
    return std::unique_lock<std::recursive_mutex>(VertexPool::instance().mutex);
}

int Mesh::addVertex(const V3D::Vector3& position, const V3D::Vector3& normal, const V3D::Vector2& texCoord, bool) {
    VertexPool& pool = VertexPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    pool.arraysDirty = true;
    pool.bufferDirty = true;
    int index;
    if (!pool.freeList.empty()) {
        index = pool.freeList.back();
        pool.freeList.pop_back();
        pool.positions[index] = position;
        pool.normals[index] = normal;
        pool.texCoords[index] = texCoord;
        pool.auxiliary[index] = V3D::Vector3();
        pool.references[index] = 1;
    } else {
        index = int(pool.positions.size());
        pool.positions.push_back(position);
        pool.normals.push_back(normal);
        // texCoord may refer into this same array, as it does when merge calls; push_back copies
        // such an element correctly even if it reallocates.
        pool.texCoords.push_back(texCoord);
        pool.auxiliary.push_back(V3D::Vector3());
        pool.references.push_back(1);
    }
    ++pool.totalReferences;
    return index;
}

int Mesh::addVertexRef(int index, int n) {
    VertexPool& pool = VertexPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    // A free slot is refused as well: it is already on the free list, and reviving it here would
    // let addVertex hand it out a second time.
    if (index < 0 || index >= int(pool.references.size()) || pool.references[index] <= 0)
        throw std::out_of_range("VNT Mesh::addVertexRef() index out of range");
    std::int32_t& count = pool.references[index];
    // Vertex 0 keeps its own reference whatever a caller gives up.
    const int floor = index == 0 ? 1 : 0;
    // Limits a drop to what is there: count 3 with n -5 changes by -3 and frees the slot, and
    // vertex 0 at count 1 with n -1 changes by 0.
    const int change = std::max(n, floor - count);
    count += change;
    pool.totalReferences += change;
    if (count == 0)
        pool.freeList.push_back(index);
    return index;
}

void Mesh::releaseVertex(int index) {
    VertexPool& pool = VertexPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    if (index < 0 || index >= int(pool.references.size()))
        return;
    std::int32_t& count = pool.references[index];
    if (count <= 0 || (index == 0 && count == 1))
        return;
    --pool.totalReferences;
    if (--count == 0)
        pool.freeList.push_back(index);
}

// Takes no lock, and checks the range but not whether the slot is in use. A write through the
// reference does not mark the arrays dirty; setArraysDirty does.
V3D::Vector3& Mesh::getVertex(int index) {
    VertexPool& pool = VertexPool::instance();
    if (index < 0 || index >= int(pool.positions.size()))
        throw std::out_of_range("VNT Mesh::getVertex() index out of range");
    return pool.positions[index];
}

V3D::Vector3& Mesh::getNormal(int index) {
    VertexPool& pool = VertexPool::instance();
    if (index < 0 || index >= int(pool.normals.size()))
        throw std::out_of_range("VNT Mesh::getNormal() index out of range");
    return pool.normals[index];
}

V3D::Vector2& Mesh::getTexCoord(int index) {
    VertexPool& pool = VertexPool::instance();
    if (index < 0 || index >= int(pool.texCoords.size()))
        throw std::out_of_range("VNT Mesh::getTexCoord() index out of range");
    return pool.texCoords[index];
}

int Mesh::poolSize() {
    VertexPool& pool = VertexPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    return int(pool.positions.size());
}

int Mesh::referenceCount(int index) {
    VertexPool& pool = VertexPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    if (index < 0 || index >= int(pool.references.size()))
        throw std::out_of_range("VNT Mesh::referenceCount() index out of range");
    return pool.references[index];
}

bool Mesh::arraysDirty() {
    VertexPool& pool = VertexPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    return pool.arraysDirty;
}

void Mesh::setArraysDirty() {
    VertexPool& pool = VertexPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    pool.arraysDirty = true;
}

}  // namespace VNT::RenderBase
