/*
 * Draws a part with a readable, a missing and a truncated mesh file, and checks both the mesh it
 * gets and the warnings printed. The files are written to a temporary asset folder first, then
 * each case builds its own scene and draws it three times.
 */
#include "Rendering/ChunkScene.h"
#include "support/PrintedErrors.h"

#include "world/parts/PartMesh.h"

#include "core/content/ContentProvider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using rendering_test::ChunkScene;
using VNT::Creatable;
using VNT::Instance;

// A hat's handle: a part whose file mesh names an asset. A mesh that cannot
// be had or read draws nothing, is reported once however often the part is
// drawn, and a readable one is drawn.
TEST(FileMeshPart, AMeshThatCannotBeLoadedDrawsNothingAndIsReportedOnce) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vantor-hat-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "meshes");
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // anything loads it.
    std::ofstream(folder / "meshes" / "hat.mesh")
        << "version 1.00\n1\n[0,0,0][0,0,-1][0,0,0][2,0,0][0,0,-1][1,0,0][0,2,0][0,0,-1][0,1,0]\n";
    // The text breaks off inside its second vector, so this file exists but cannot be read.
    std::ofstream(folder / "meshes" / "broken.mesh") << "version 1.00\n5\n[0,0,0][0,0";
    VNT::ContentProvider::setAssetFolder(folder.string());
    const struct {
        const char* id;
        bool drawn;
    } cases[] = {
        {"vntasset://meshes/hat.mesh", true},
        {"vntasset://meshes/missing.mesh", false},
        {"vntasset://meshes/broken.mesh", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ChunkScene scene;
        auto handle = scene.addPart({2, 1, 1});
        handle->setName("Handle");
        auto shape = Creatable<Instance>::createInstance<VNT::SpecialShape>();
        shape->setMeshType(VNT::SpecialShape::FILE_MESH);
        shape->setMeshId(VNT::MeshId(VNT::ContentId(c.id)));
        shape->setParent(handle.get());
        // Capturing starts before the chunk is first asked for its mesh, so the first report is
        // not missed.
        testing_support::PrintedErrors warnings(VNT::MessageType::Warning);
        auto chunk = scene.chunkOf(handle.get());
        ASSERT_NE(chunk, nullptr);
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(chunk->getMesh() != nullptr, c.drawn) << "frame " << frame;
            scene.draw();
        }
        // Only lines with both this id and the message count, so unrelated warnings do not disturb
        // the result.
        int reports = 0;
        for (const std::string& line : warnings.lines)
            if (line.find(c.id) != std::string::npos && line.find("cannot be loaded") != std::string::npos)
                ++reports;
        EXPECT_EQ(reports, c.drawn ? 0 : 1);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
