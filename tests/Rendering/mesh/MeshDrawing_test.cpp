/*
 * Checks how Mesh hands its vertex pool and the levels to a MeshDevice. beginDraw uploads the
 * whole pool if it is marked as changed and opens the indexed drawing, drawLevel sends the indices
 * of one level, and endDraw closes what was opened. A recording device writes the calls down as
 * text, so order and number can be compared. The pool is shared by the whole process, which is why
 * the expected sizes are computed from its current size.
 */
#include "Rendering/mesh/Mesh.h"
#include "Rendering/mesh/MeshDevice.h"

#include "Rendering/shapes/PBBMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using VNT::RenderBase::Mesh;
using V3D::Vector2;
using V3D::Vector3;

// Records what the mesh asks of the device.
struct RecordingDevice : VNT::RenderBase::MeshDevice {
    // Set to false to play a device that refuses the arrays.
    bool accept = true;
    std::vector<std::string> calls;
    std::vector<Vector3> positions;

    bool uploadVertexArrays(int bytes, const Vector3* p, const Vector3*, const Vector2*, const Vector3* aux,
                            int count) override {
        // Noted before the answer is given, so refused attempts appear in the list too.
        calls.push_back("upload " + std::to_string(bytes) + " " + std::to_string(count));
        if (accept)
            positions.assign(p, p + count);
        for (int i = 0; i < count && accept; ++i)
            EXPECT_EQ(aux[i], Vector3()) << "auxiliary vectors stay zero";
        return accept;
    }
    void beginIndexed(bool tex, bool aux) override {
        calls.push_back(std::string("begin ") + (tex ? "tex" : "-") + " " + (aux ? "aux" : "-"));
    }
    // Indices are checked against the arrays last accepted, so a level whose vertices came later
    // than the upload fails here.
    void sendIndices(int primitive, int count, const std::int32_t* indices) override {
        calls.push_back("send " + std::to_string(primitive) + " " + std::to_string(count));
        for (int k = 0; k < count; ++k)
            EXPECT_LT(indices[k], int(positions.size())) << "every index is in the uploaded arrays";
    }
    void endIndexed() override { calls.push_back("end"); }
};

TEST(MeshDrawing, PoolUploadsOnlyAfterVerticesWereAdded) {
    RecordingDevice device;
    const VNT::ViewNew::PBBMesh box(Vector3(2, 2, 2), 0);
    // Read after the box was made, since its vertices are part of the upload.
    const int count = Mesh::poolSize();
    ASSERT_TRUE(Mesh::beginDraw(device, true, false));
    Mesh::drawLevel(box.levels[0], device);
    Mesh::drawLevel(nullptr, device);
    Mesh::drawLevel(std::make_shared<Mesh::Level>(Mesh::kQuads), device);
    Mesh::endDraw(device);
    // The upload asks for 44 bytes a vertex plus 1024: a pool of 25 vertices would ask for 2124.
    // The box sends 6 faces of 4 corners, 24 indices; the null level and the level without indices
    // send nothing.
    EXPECT_EQ(device.calls,
              (std::vector<std::string>{"upload " + std::to_string(count * 44 + 1024) + " " + std::to_string(count),
                                        "begin tex -", "send 5 24", "end"}));
    EXPECT_EQ(device.positions[std::size_t(box.levels[0]->indices[0])], Mesh::getVertex(box.levels[0]->indices[0]));

    // A new mesh asks for one upload; releasing its vertices asks for none.
    device.calls.clear();
    {
        // Lives in a block of its own so that its vertices are released before the next beginDraw.
        const VNT::ViewNew::PBBMesh gone(Vector3(1, 1, 1), 0);
        ASSERT_TRUE(Mesh::beginDraw(device, false, true));
        Mesh::endDraw(device);
    }
    ASSERT_TRUE(Mesh::beginDraw(device, false, true));
    Mesh::endDraw(device);
    // Upload, begin and end from the first round, begin and end from the second. Releasing
    // vertices does not mark the pool as changed.
    EXPECT_EQ(device.calls.size(), 5u);
    EXPECT_EQ(device.calls[1], "begin - aux");
    EXPECT_EQ(device.calls[3], "begin - aux");
}

TEST(MeshDrawing, AFailedUploadDrawsNothingUntilItSucceeds) {
    RecordingDevice device;
    // The mark is shared state, so it is set here rather than left to what earlier tests did.
    Mesh::setArraysDirty();  // as after a device change
    device.accept = false;
    const VNT::ViewNew::PBBMesh box(Vector3(2, 2, 2), 0);
    EXPECT_FALSE(Mesh::beginDraw(device, true, false));
    // After the refused upload nothing was opened, so neither this call nor endDraw may reach the
    // device.
    Mesh::drawLevel(box.levels[0], device);
    Mesh::endDraw(device);
    ASSERT_EQ(device.calls.size(), 1u) << "only the attempt to upload";
    device.calls.clear();
    device.accept = true;
    // The failed attempt must have left the pool marked, or this call would skip the upload.
    EXPECT_TRUE(Mesh::beginDraw(device, true, false));
    // A level made after the upload waits for the next one.
    const VNT::ViewNew::PBBMesh late(Vector3(3, 3, 3), 0);
    Mesh::drawLevel(late.levels[0], device);
    // The box itself was uploaded, but the new mesh has marked the pool as changed, and until the
    // next upload no level is sent.
    Mesh::drawLevel(box.levels[0], device);
    Mesh::endDraw(device);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"upload " + std::to_string(device.positions.size() * 44 + 1024) +
                                                          " " + std::to_string(device.positions.size()),
                                                      "begin tex -", "end"}))
        << "no send while vertices are missing, but what was opened is closed";
}

}  // namespace
