// The mesh of an ordinary block-shaped part: a box whose six faces carry
// their surface (smooth, studs, inlets, weld, glue) as cells of the surface
// texture strip, whose colour picks a column of that strip, whose face
// normals lean very slightly at random and whose edges can be bevelled.
// Bricks are shared through a process-wide cache keyed by size, surfaces and
// colour, with up to four random variations per key.
#pragma once

#include "Rendering/mesh/Mesh.h"

#include "core/BrickColor.h"

#include "V3D/Vector3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace VNT::ViewNew {

class BrickMesh : public RenderBase::Mesh {
public:
    // Bevel width of a bevelled brick's first level.
    static constexpr float kBevel = 0.065f;

    // The normal tilts of the six faces (NormalId order): a and c lean the
    // normal along the face's x and y at its low edges, a2 and c2 at its
    // high edges.
    struct Tilts {
        float a[6] = {}, c[6] = {}, a2[6] = {}, c2[6] = {};
    };

    // What a clothed brick shows on each face: a rectangle of the clothing
    // image. The two tables are in the face order back, front, left, right,
    // top, bottom; rectangles are (x, y, width, height) in the image's
    // texture coordinates. Flag bits: 1 mirrors left and right, 2 top and
    // bottom, 4 turns the image a quarter.
    struct Clothing {
        std::int32_t rectIndexTable[6] = {};
        std::vector<std::array<float, 4>> rects;
        std::int32_t flagTable[6] = {};
        float scale = 0.0f;
    };

    // A brick of one level with the given bevel; drawTilts false builds with
    // the tilts given instead of drawing new ones. When stencil shadows are
    // in use off the OpenGL path it also gets its shadow hull (shrunk by the
    // bevel). With clothing, its faces show the clothing's rectangles.
    BrickMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes, const BrickColor& colour, float bevel, Tilts& tilts,
              bool drawTilts, const Clothing* clothing = nullptr);

    // Appends one level. A bevel that leaves a face with joint cells no room
    // for a cell builds the level without bevel. A face whose rectangle
    // index names no rectangle keeps the surface strip's coordinates.
    void buildBrick(const V3D::Vector3& size, std::uint32_t surfaceTypes, const BrickColor& colour, float bevel,
                    Tilts& tilts, bool drawTilts, const Clothing* clothing = nullptr);

    // A brick from the cache (made when the chosen variation slot is empty).
    static std::shared_ptr<BrickMesh> getMesh(const V3D::Vector3& size, std::uint32_t surfaceTypes,
                                              const BrickColor& colour);
    // A new brick as the cache makes one: with bevels on, a bevelled level
    // and an unbevelled one with the same tilts; otherwise one level.
    static std::shared_ptr<BrickMesh> make(const V3D::Vector3& size, std::uint32_t surfaceTypes,
                                           const BrickColor& colour);
    // A clothed brick for a character's body part, not cached: levels as
    // make() builds them.
    static std::shared_ptr<BrickMesh> createClothed(const V3D::Vector3& size, std::uint32_t surfaceTypes,
                                                    const BrickColor& colour, const Clothing& clothing);
    // Drops the cached bricks nobody else holds; entries and counts stay.
    static void purgeUnused();
    // Forgets every cached brick (holders keep theirs).
    static void clearCache();
    // Bricks made through the cache so far.
    static int cacheBuilds();

    static void setBevels(bool on);
    static bool getBevels();
};

}  // namespace VNT::ViewNew
