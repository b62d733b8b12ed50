/*
 * Answers a box's questions about bounds, inertia, ray hits and nearest feature, with points and
 * rays in body space. onSizeChanged has to run after a change of size, because getWorldHalfExtents
 * relies on the corner table and radius it stores, while the other methods here read size
 * directly. clampToBox finds the axes on which a point lies outside, and getClosestFeature turns
 * their number and signs into a corner, edge or face.
 */
#include "physics/geometry/Block.h"

#include "V3D/AABox.h"
#include "V3D/CollisionDetection.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace VNT {

namespace {

struct KeyLess {
    bool operator()(const V3D::Vector3& a, const V3D::Vector3& b) const {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    }
};

typedef std::array<V3D::Vector3, 8> VertexTable;

// Tables are shared by all blocks of one size and live until exit (the map
// is never destroyed, so blocks destroyed late still find theirs); a map's
// elements never move, so a table's address stays valid.
const V3D::Vector3* vertexTableFor(const V3D::Vector3& key) {
    static std::mutex mutex;
    static std::map<V3D::Vector3, VertexTable, KeyLess>& tables = *new std::map<V3D::Vector3, VertexTable, KeyLess>();
    // Held over both the look-up and the insertion, so two threads cannot change the map at once.
    // A stored table is only read afterwards, which needs no lock.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = tables.find(key);
    if (found == tables.end()) {
        VertexTable table;
        // The key is minus half the size, so fabs makes the half extents positive: size (4, 2, 6)
        // gives h (2, 1, 3), and corner 5 is (-2, 1, -3).
        const V3D::Vector3 h(std::fabs(key.x), std::fabs(key.y), std::fabs(key.z));
        for (int i = 0; i < 8; ++i)
            table[i] = V3D::Vector3((i & 4) ? -h.x : h.x, (i & 2) ? -h.y : h.y, (i & 1) ? -h.z : h.z);
        found = tables.emplace(key, table).first;
    }
    return found->second.data();
}

}  // namespace

void Block::onSizeChanged() {
    vertices = vertexTableFor(-size / 2.0f);
    // All eight corners are equally far from the centre, so one gives the bounding radius.
    radius = vertices[0].length();
}

V3D::Vector3 Block::getWorldHalfExtents(const V3D::Matrix3& r) const {
    // A small block answers its bounding sphere: looser than the box, but right for every rotation
    // without turning a corner.
    if (radius < 3.0f)
        return V3D::Vector3(radius, radius, radius);
    V3D::Vector3 half;
    // Corner 7 - i is corner i mirrored through the centre, so four corners and fabs cover all
    // eight.
    for (int i = 0; i < 4; ++i) {
        const V3D::Vector3 c = r * vertices[i];
        for (int a = 0; a < 3; ++a)
            half[a] = std::max(half[a], std::fabs(c[a]));
    }
    return half;
}

V3D::Matrix3 Block::getMoment(float mass) const {
    const float a = size.x, b = size.y, c = size.z;
    const float area = 2.0f * (a * b + b * c + c * a);
    // A block without area has no faces to carry mass.
    if (!(area > 0.0f))
        return V3D::Matrix3::zero();
    // The mass is spread evenly over the six faces, not through the volume. A unit cube has area
    // 6, so d is mass / 12 and each moment is 5/18 of the mass.
    const float d = mass / (2.0f * area);
    const float a2 = a * a, b2 = b * b, c2 = c * c;
    const float a3 = a2 * a, b3 = b2 * b, c3 = c2 * c;
    const float ixx = d * (a * b * c2 + a * b2 * c + (a * b3 + a * c3 + b3 * c + b * c3) / 3.0f);
    const float iyy = d * (a * b * c2 + a2 * b * c + (a3 * b + b * c3 + a3 * c + a * c3) / 3.0f);
    const float izz = d * (a * b2 * c + a2 * b * c + (a * b3 + a3 * b + a3 * c + b3 * c) / 3.0f);
    return V3D::Matrix3::fromDiagonal(V3D::Vector3(ixx, iyy, izz));
}

bool Block::hitTest(const V3D::Ray& ray, V3D::Vector3& point, bool& inside) const {
    const V3D::Vector3 hi = size / 2.0f;
    const V3D::AABox box(-hi, hi);
    if (V3D::CollisionDetection::movingPointFixedBox(ray.origin, ray.direction, box, point, inside,
                                                     V3D::CollisionDetection::ignoreNormal()))
        return true;
    if (!inside)
        return false;
    // From inside, report the face behind the origin: cast again from far back.
    V3D::CollisionDetection::movingPointFixedBox(ray.origin - ray.direction * 1000.0f, ray.direction, box, point,
                                                 inside, V3D::CollisionDetection::ignoreNormal());
    return true;
}

int Block::clampToBox(V3D::Vector3& p, int sign[3]) const {
    const V3D::Vector3 h = size / 2.0f;
    int count = 0;
    for (int a = 0; a < 3; ++a) {
        sign[a] = 0;
        // The comparison is strict, so a point on a face keeps sign 0 and counts as not clamped.
        if (p[a] > h[a]) {
            p[a] = h[a];
            sign[a] = 1;
            ++count;
        } else if (p[a] < -h[a]) {
            p[a] = -h[a];
            sign[a] = -1;
            ++count;
        }
    }
    return count;
}

Block::ClosestFeature Block::getClosestFeature(const V3D::Vector3& point) const {
    V3D::Vector3 p = point;
    int s[3];
    const int count = clampToBox(p, s);
    ClosestFeature f;
    // Corner index bit for an axis on the negative side.
    static const int bit[3] = {4, 2, 1};
    if (count == 3) {
        f.kind = ClosestFeature::CORNER;
        f.index = 4 * (s[0] < 0) + 2 * (s[1] < 0) + (s[2] < 0);
        f.corner = f.index;
    } else if (count == 2) {
        f.kind = ClosestFeature::EDGE;
        int axis = 0;
        // Exactly one sign is 0 here, so the loop ends, and that axis is the one the edge runs
        // along. The corner is the edge's negative end: signs (1, 0, -1) give axis 1 and corner 2
        // + 1 = 3.
        while (s[axis] != 0)
            ++axis;
        f.index = axis;
        f.corner = bit[axis];
        for (int a = 0; a < 3; ++a)
            if (a != axis && s[a] < 0)
                f.corner += bit[a];
    } else if (count == 1) {
        f.kind = ClosestFeature::FACE;
        int axis = 0;
        while (s[axis] == 0)
            ++axis;
        // Faces 0 to 2 are the positive x, y, z sides and 3 to 5 the negative ones. The corner
        // chosen is one that lies on the face.
        f.index = s[axis] > 0 ? axis : axis + 3;
        f.corner = s[axis] > 0 ? 0 : bit[axis];
    } else {
        f.kind = ClosestFeature::FACE;
        const V3D::Vector3 h = size / 2.0f;
        const float distance[6] = {h.x - p.x, h.y - p.y, h.z - p.z, p.x + h.x, p.y + h.y, p.z + h.z};
        // Tries x, y, z in turn, positive side first. With the strict comparison below, a tie goes
        // to the earlier face, so the centre of a cube answers face 0.
        static const int order[6] = {0, 3, 1, 4, 2, 5};
        float best = 1e30f;
        f.index = 0;
        for (int k = 0; k < 6; ++k) {
            if (distance[order[k]] < best) {
                best = distance[order[k]];
                f.index = order[k];
            }
        }
        // Corner 0 lies on all three positive faces and corner 7 on all three negative ones.
        f.corner = f.index < 3 ? 0 : 7;
    }
    return f;
}

}  // namespace VNT
