// The studs a part's top shows: its mesh's texture coordinates read the
// shipped grey surface textures (the brick atlas column and the tiled sheet
// of large and shaped parts) that both renderers draw with. Every stud is
// round and there is one on each unit of the face.
#include "Rendering/brick/BrickMesh.h"
#include "Rendering/shapes/PBBMesh.h"
#include "support/MeshReadback.h"

#include "V3D/GImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

using meshtest::near;
using meshtest::Vertex;
using V3D::Vector2;
using V3D::Vector3;
using VNT::BrickColor;
using VNT::ViewNew::BrickMesh;
using VNT::ViewNew::PBBMesh;

constexpr std::uint32_t kStudsOnTop = 1u << (3 * int(VNT::FaceTop));

// The raised disc of a stud is lighter than the plain grey 128 and than the
// darker shadow beside it.
constexpr int kStudGrey = 140;

struct TopFace {
    std::vector<std::vector<Vertex>> quads;
    float half;  // the face spans -half..half along x and z
};

// The texture coordinate of the point (x, z) of the top face, from the
// axis-aligned quad that holds it.
bool texCoordAt(const TopFace& top, float x, float z, Vector2& tc) {
    for (const auto& q : top.quads) {
        float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        for (const Vertex& v : q) {
            x0 = std::min(x0, v.position.x);
            x1 = std::max(x1, v.position.x);
            z0 = std::min(z0, v.position.z);
            z1 = std::max(z1, v.position.z);
        }
        if (x < x0 || x > x1 || z < z0 || z > z1)
            continue;
        const float s = (x - x0) / (x1 - x0), t = (z - z0) / (z1 - z0);
        auto corner = [&](float cx, float cz) {
            for (const Vertex& v : q)
                if (near(v.position.x, cx) && near(v.position.z, cz))
                    return v.texCoord;
            ADD_FAILURE() << "a quad that is not a rectangle";
            return Vector2();
        };
        const Vector2 a = corner(x0, z0), b = corner(x1, z0), c = corner(x0, z1), d = corner(x1, z1);
        tc = (a * (1 - s) + b * s) * (1 - t) + (c * (1 - s) + d * s) * t;
        return true;
    }
    return false;
}

struct Case {
    const char* name;
    const char* texture;
    // The mesh's top face (y = 0.5) for a part of the given side.
    std::function<std::shared_ptr<VNT::RenderBase::Mesh>(float side)> mesh;
    // The pixel of the grey texture that a texture coordinate reads.
    std::function<void(const Vector2& tc, int w, int h, int& x, int& y)> pixel;
    float side;
};

TEST(StudTexture, StudsAreRoundOneAUnit) {
    const Case cases[] = {
        // A plain brick reads column 0 (the palette's first colour) of the
        // atlas of 32 columns.
        {"brick", "SurfacesStrip.png",
         [](float side) {
             BrickMesh::Tilts tilts;
             return std::make_shared<BrickMesh>(Vector3(side, 1, side), kStudsOnTop, BrickColor::colorPalette()[0],
                                                0.0f, tilts, true);
         },
         [](const Vector2& tc, int w, int h, int& x, int& y) {
             x = int(std::floor(tc.x * 32 * w));
             y = int(std::floor(tc.y * h));
         },
         4},
        // A part of 30 or more a side is a box whose texture tiles.
        {"large box", "surfaces.png",
         [](float side) { return std::make_shared<PBBMesh>(Vector3(side, 1, side), kStudsOnTop); },
         [](const Vector2& tc, int w, int h, int& x, int& y) {
             x = int(std::floor((tc.x - std::floor(tc.x)) * w));
             y = int(std::floor((tc.y - std::floor(tc.y)) * h));
         },
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(VANTOR_FIXTURES "/../../content/textures/") + c.texture;
        const V3D::GImage image(file);
        ASSERT_GT(image.width(), 0) << file;
        const auto mesh = c.mesh(c.side);
        ASSERT_FALSE(mesh->levels.empty());
        TopFace top{
            meshtest::quadsWhere(*mesh->levels.back(), [](const Vertex& v) { return near(v.position.y, 0.5f); }),
            c.side / 2};
        ASSERT_FALSE(top.quads.empty());
        auto studAt = [&](float x, float z) {
            Vector2 tc;
            if (!texCoordAt(top, x, z, tc)) {
                ADD_FAILURE() << "no quad holds " << x << ", " << z;
                return false;
            }
            int px = 0, py = 0;
            c.pixel(tc, image.width(), image.height(), px, py);
            if (px < 0 || py < 0 || px >= image.width() || py >= image.height()) {
                ADD_FAILURE() << "texture coordinate " << tc.x << ", " << tc.y << " outside the image";
                return false;
            }
            return image.byte()[(py * image.width() + px) * image.channels()] >= kStudGrey;
        };
        // The stud's reach from its centre along +x and +z.
        auto reach = [&](float cx, float cz, float dx, float dz) {
            float r = 0;
            while (r < 0.5f && studAt(cx + dx * (r + 0.01f), cz + dz * (r + 0.01f)))
                r += 0.01f;
            return r;
        };
        // Units along the face's diagonal and its edges, in every band of
        // the large box's strips.
        const int units = int(c.side);
        for (int i = 0; i < units; i += (units > 8 ? 3 : 1))
            for (int j : {0, i, units - 1}) {
                const float cx = -top.half + float(i) + 0.5f, cz = -top.half + float(j) + 0.5f;
                ASSERT_TRUE(studAt(cx, cz)) << "no stud at the centre of unit " << i << ", " << j;
                const float rx = reach(cx, cz, 1, 0), rz = reach(cx, cz, 0, 1);
                EXPECT_GT(rx, 0.2f) << "unit " << i << ", " << j;
                EXPECT_LT(rx, 0.45f) << "unit " << i << ", " << j << ": studs of neighbouring units meet";
                EXPECT_NEAR(rx, rz, 0.06f) << "unit " << i << ", " << j << ": the stud is not round";
                EXPECT_FALSE(studAt(cx + 0.47f, cz + 0.47f)) << "unit " << i << ", " << j << ": no gap at its corner";
            }
    }
}

}  // namespace
