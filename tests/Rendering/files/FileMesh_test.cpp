/*
 * Checks the path from a text mesh file to a drawable mesh. readTextMesh turns the text into a
 * flat list of vertices or refuses it as a whole, and FileMesh::create asks a callback for the
 * file's path, reads it and puts the vertices into the shared pool of Mesh as one triangle level.
 * The tests keep two outcomes apart: no mesh at all when the content cannot be had, and a mesh
 * with an empty level when the file was read but holds nothing usable.
 */
#include "Rendering/files/FileMesh.h"

#include "Rendering/files/TextMeshReader.h"
#include "support/MeshReadback.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <string>

namespace {

using meshtest::near;
using meshtest::Vertex;
using V3D::Vector2;
using V3D::Vector3;
using VNT::ViewNew::FileMesh;
using VNT::ViewNew::readTextMesh;
using VNT::ViewNew::TextMeshVertex;

// Three bracketed triples make a vertex: position, normal, texture coordinates. Nine triples are
// therefore one triangle. The normals have lengths 3, 1 and 1, so the first one shows whether they
// are normalised.
const std::string kTriangle = "[2,0,0][0,0,3][0.25,0.75,0][0,2,0][0,0,1][0,0,0.5][0,0,2][0,0,-1][1,1,9]";

TEST(TextMeshReader, RecordsBecomeScaledVertices) {
    std::vector<TextMeshVertex> v;
    ASSERT_TRUE(readTextMesh("version 1.00\n1\n" + kTriangle, Vector3(1, 1, 1), v));
    ASSERT_EQ(v.size(), 3u);
    // Positions are halved and then scaled: x = 2 * 0.5 * 1 = 1. In the second text below, (1, 1,
    // 1) with scale (2, 4, 6) gives (1, 2, 3).
    EXPECT_EQ(v[0].position, Vector3(1, 0, 0));
    EXPECT_EQ(v[0].normal, Vector3(0, 0, 1)) << "made unit length";
    // v is stored as 1 - v, so 0.75 becomes 0.25, and the 0 of the second vertex becomes 1.
    EXPECT_EQ(v[0].texCoord, Vector2(0.25f, 0.25f)) << "v flipped, w ignored";
    EXPECT_EQ(v[1].texCoord, Vector2(0, 1));
    EXPECT_EQ(v[2].normal, Vector3(0, 0, -1));

    // The vector still holds the first triangle here. The loop below expects the new position in
    // each entry, so the reader has to replace the old content and not append to it.
    ASSERT_TRUE(readTextMesh("version 1.00\r\n1\r\n[1,1,1][0,1,0][0,0,0][1,1,1][0,1,0][0,0,0][ 1,\t1, 1][0,1,0][0,0,0]",
                             Vector3(2, 4, 6), v));
    for (const TextMeshVertex& t : v)
        EXPECT_EQ(t.position, Vector3(1, 2, 3)) << "CR before LF, white space before numbers";
}

TEST(TextMeshReader, BrokenFilesReadAsNothing) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        std::size_t vertices;
    };
    // A failure leaves no vertices, even when complete triangles came before the fault, as in the
    // short file. Text after the promised number of triangles is ignored. The case with the stray
    // space is padded with 80 blanks, so a lack of characters cannot be what makes it fail. The
    // huge counts promise far more triangles than the text holds and have to be refused.
    const Case cases[] = {
        {"count 0", "version 1.00\n0\n", true, 0},
        {"text after the last triangle", "version 1.00\n1\n" + kTriangle + "[garbage", true, 3},
        {"numbers of every form",
         "version 1.00\n1\n[+1.5e0,-.5,2.][0,0,1][0,0,0][1,1,1][0,0,1][0,0,0][1,1,1][0,0,1][0,0,0]", true, 3},
        {"wrong header", "version 2.00\n1\n" + kTriangle, false, 0},
        {"no header", "1\n" + kTriangle, false, 0},
        {"header without line end", "version 1.001\n" + kTriangle, false, 0},
        {"unreadable count", "version 1.00\nmany\n" + kTriangle, false, 0},
        {"negative count", "version 1.00\n-1\n" + kTriangle, false, 0},
        {"huge count", "version 1.00\n2000000000\n" + kTriangle, false, 0},
        {"count past 32 bits", "version 1.00\n99999999999999999999\n" + kTriangle, false, 0},
        {"short file", "version 1.00\n2\n" + kTriangle + kTriangle.substr(0, 40), false, 0},
        {"space before a bracket",
         "version 1.00\n1\n[2,0,0] [0,0,3][0.25,0.75,0][0,2,0][0,0,1][0,0,0.5][0,0,2][0,0,-1][1,1,9]" +
             std::string(80, ' '),
         false, 0},
        {"comma as decimal point", "version 1.00\n1\n[2,5,0,0]" + kTriangle, false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        // Five entries to begin with: an expected size of 0 then proves that the reader empties
        // the vector on failure too.
        std::vector<TextMeshVertex> v(5);
        EXPECT_EQ(readTextMesh(c.text, Vector3(1, 1, 1), v), c.ok) << c.name;
        EXPECT_EQ(v.size(), c.vertices) << c.name;
    }
}

TEST(TextMeshReader, TheProcessLocaleDoesNotChangeNumbers) {
    // A locale with a decimal comma, when the machine has one.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // The old name was copied into a string because a later setlocale call may overwrite the
    // buffer it returned. If neither locale is installed, comma stays false and the reading is
    // still tested under the current one.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    std::vector<TextMeshVertex> v;
    const bool ok = readTextMesh("version 1.00\n1\n" + kTriangle, Vector3(1, 1, 1), v);
    // Restored before the assertion, since ASSERT_TRUE leaves the function on failure and the
    // later tests would then run under the changed locale.
    std::setlocale(LC_NUMERIC, before.c_str());
    ASSERT_TRUE(ok) << (comma ? "under a decimal-comma locale" : "");
    EXPECT_EQ(v[0].texCoord, Vector2(0.25f, 0.25f));
}

// Writes in binary mode, so line ends reach the disk as given. The temporary stream closes at the
// end of its statement, so the file is complete when the path is returned. The name is fixed: a
// second call with the same folder replaces the first file.
std::string writeFile(const testing_support::TempFolder& folder, const std::string& text) {
    const std::string path = folder.path + "/hat.mesh";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(FileMesh, OneTriangleLevelOfSeparateVertices) {
    testing_support::TempFolder folder;
    const std::string path = writeFile(folder, "version 1.00\n2\n" + kTriangle + kTriangle);
    // The callback answers 1 to say that the content is here and that it has set the path.
    const auto mesh = FileMesh::create(
        [&](std::string& p) {
            p = path;
            return 1;
        },
        Vector3(1, 1, 1));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->levels.size(), 1u);
    const auto& level = *mesh->levels[0];
    EXPECT_EQ(level.primitive, VNT::RenderBase::Mesh::kTriangles);
    ASSERT_EQ(level.indices.size(), 6u);
    const auto vertices = meshtest::distinctVertices(level);
    EXPECT_EQ(vertices.size(), 6u) << "identical records in two triangles are two vertices";
    for (const Vertex& v : vertices)
        EXPECT_EQ(VNT::RenderBase::Mesh::referenceCount(v.index), 1);
    // The positions of the triangle repeat after three vertices, so vertex 3 is at the place of
    // the first record again.
    EXPECT_EQ(vertices[3].position, Vector3(1, 0, 0));
}

TEST(FileMesh, ContentNotHereGivesNoMeshAndBrokenFilesAnEmptyOne) {
    testing_support::TempFolder folder;
    const int poolBefore = VNT::RenderBase::Mesh::poolSize();
    // With an answer other than 1 no path was given, and no mesh is made.
    for (int answer : {0, 2})
        EXPECT_EQ(FileMesh::create([&](std::string&) { return answer; }, Vector3(1, 1, 1)), nullptr) << answer;
    EXPECT_EQ(FileMesh::create(
                  [&](std::string& p) {
                      p = folder.path + "/missing.mesh";
                      return 1;
                  },
                  Vector3(1, 1, 1)),
              nullptr)
        << "a file that cannot be opened is never read";
    EXPECT_EQ(FileMesh::create(
                  [&](std::string& p) {
                      p = folder.path;
                      return 1;
                  },
                  Vector3(1, 1, 1)),
              nullptr)
        << "a folder is no file";

    // These files can be opened, so a mesh comes back, but its level has no indices: a count of
    // zero, a count without data, an unreadable count, and one triangle where three were promised.
    for (const std::string& text : {std::string("version 1.00\n0\n"), std::string("version 1.00\n900000000\n[1"),
                                    std::string("version 1.00\nx\n"), "version 1.00\n3\n" + kTriangle}) {
        const std::string path = writeFile(folder, text);
        const auto mesh = FileMesh::create(
            [&](std::string& p) {
                p = path;
                return 1;
            },
            Vector3(1, 1, 1));
        ASSERT_NE(mesh, nullptr) << text;
        ASSERT_EQ(mesh->levels.size(), 1u);
        EXPECT_TRUE(mesh->levels[0]->indices.empty()) << text;
    }
    // The pool is shared by the whole process, so growth is measured against its size at the
    // start. The count of 900000000 must not reserve anything; three slots of leeway are one
    // triangle.
    EXPECT_LE(VNT::RenderBase::Mesh::poolSize(), poolBefore + 3) << "no growth without data";
}

}  // namespace
