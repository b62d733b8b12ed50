/*
 * Queues rectangles on a 2D overlay, renders a frame and checks what came of them: the batch list,
 * the size and write count of the vertex buffer, or the pixels read back. Items wait in the
 * overlay until a frame is rendered, so batch and buffer checks come after renderFrame. Most cases
 * use the engine's own overlay; one registers a second overlay whose buffer creation fails.
 */
#include "EngineFixture.h"
#include "Rendering/scenegraph/EngineDriver.h"
#include "Rendering/scenegraph/TwoDManager.h"
#include "Rendering/scenegraph/VntSceneManager.h"

#include <OgreRenderWindow.h>

namespace {

using Ogre::TwoDBatchRun;

class TwoDManagerTest : public sgt::EngineTest {};

// An overlay whose vertex buffer can never be made.
class NoBufferOverlay : public Ogre::TwoDManager {
protected:
    Ogre::HardwareVertexBufferSharedPtr createBuffer(Ogre::uint32) override {
        ++attempts;
        return nullptr;
    }

public:
    int attempts = 0;
};

TEST_F(TwoDManagerTest, BatchesBufferGrowthAndEmptyFrames) {
    Ogre::VisualEngine& engine = start();
    Ogre::TwoDManager& overlay = *engine.twoDManager;
    const Ogre::ColourValue red(1, 0, 0, 1);
    EXPECT_EQ(overlay.bufferVertices(), 0u);

    // Each filled rectangle takes 6 vertices, so three neighbours with the same operation merge
    // into one run of 18; the operation 2 outline takes 8 and opens a second run.
    for (int i = 0; i < 3; ++i)
        overlay.addRect(4, 10.0f * i, 10, 10.0f * i + 8, 20, &red);
    overlay.addRect(2, 0, 0, 40, 30, &red);
    Ogre::renderFrame();
    const std::vector<TwoDBatchRun>& batches = overlay.lastBatches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].vertexCount, 18u);
    EXPECT_EQ(batches[0].operation, 4);
    EXPECT_EQ(batches[1].vertexCount, 8u);
    EXPECT_EQ(batches[1].operation, 2);
    EXPECT_EQ(overlay.bufferVertices(), 120u);
    EXPECT_EQ(overlay.pendingItems(), 0u);

    // 21 rectangles need 21 * 6 = 126 vertices, just over the 120 the buffer has, so it must grow,
    // here to exactly the number needed.
    for (int i = 0; i < 21; ++i)
        overlay.addRect(4, 1, 1, 2, 2, &red);
    Ogre::renderFrame();
    EXPECT_EQ(overlay.bufferVertices(), 126u);

    // A frame without items leaves the buffer alone.
    const unsigned writes = overlay.bufferWrites();
    Ogre::renderFrame();
    EXPECT_EQ(overlay.bufferWrites(), writes);
    EXPECT_EQ(overlay.bufferVertices(), 126u);
}

TEST_F(TwoDManagerTest, WithoutABufferEachFramesItemsAreDropped) {
    Ogre::VisualEngine& engine = start();
    NoBufferOverlay overlay;
    overlay.init(engine.sceneManager, engine.renderWindow, 100, true, false);
    const Ogre::ColourValue red(1, 0, 0, 1);
    // The log may already hold this message, so the count is taken first and compared as a
    // difference.
    const int logged = sgt::countOf(sgt::readLog(), "TwoDManager: failed to create hardware buffer");
    for (int frame = 1; frame <= 3; ++frame) {
        for (int i = 0; i < 30; ++i)
            overlay.addRect(4, 1, 1, 2, 2, &red);
        Ogre::renderFrame();
        // One attempt per frame, not one per rectangle, and a failed frame must not carry its 30
        // items into the next.
        EXPECT_EQ(overlay.attempts, frame);
        EXPECT_EQ(overlay.pendingItems(), 0u) << "frame " << frame;
        EXPECT_EQ(overlay.bufferWrites(), 0u);
    }
    EXPECT_EQ(sgt::countOf(sgt::readLog(), "TwoDManager: failed to create hardware buffer"), logged + 3);
    engine.sceneManager->removeRenderQueueListener(&overlay);
}

TEST_F(TwoDManagerTest, UnloadableTextureGivesAnUntexturedItem) {
    Ogre::VisualEngine& engine = start();
    Ogre::TwoDManager& overlay = *engine.twoDManager;
    const Ogre::ColourValue white(1, 1, 1, 1);
    overlay.addTexturedRect("no-such-texture.png", &white, 0, 0, 10, 10, 0, 0, 1, 1);
    Ogre::renderFrame();
    ASSERT_EQ(overlay.lastBatches().size(), 1u);
    EXPECT_EQ(overlay.lastBatches()[0].texture, 0u);
}

TEST_F(TwoDManagerTest, RectanglesLandWhereTheyAreDrawn) {
    Ogre::VisualEngine& engine = start();
    // Bottom-left origin: a red square near the bottom, a green one near
    // the top.
    Ogre::addRect(engine, 4, 10, 10, 50, 50, V3D::Color4(1, 0, 0, 1));
    Ogre::addRect(engine, 4, 10, 190, 50, 230, V3D::Color4(0, 1, 0, 1));
    Ogre::renderFrame();
    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = Ogre::readPixels(engine, &w, &h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    // Pixels are rows from the top with three bytes each, while rectangles count y from the
    // bottom: y 210 inside the green square is row 240 - 210 = 30.
    auto at = [&](int x, int yFromTop) { return &rgb[(size_t(yFromTop) * w + x) * 3]; };
    const std::uint8_t* low = at(30, 240 - 30);
    EXPECT_EQ(low[0], 255);
    EXPECT_EQ(low[1], 0);
    const std::uint8_t* high = at(30, 240 - 210);
    EXPECT_EQ(high[0], 0);
    EXPECT_EQ(high[1], 255);
    const std::uint8_t* between = at(30, 120);
    EXPECT_EQ(between[0] + between[1] + between[2], 0);
}

}  // namespace
