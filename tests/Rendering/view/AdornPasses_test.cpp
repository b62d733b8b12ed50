/*
 * Runs the adornment passes on a headless device and checks when the 2D pass draws and in which
 * device state. A recording adorn notes the state at each rectangle, and a message set on the data
 * model guarantees that the 2D pass has a rectangle to draw. The data model is locked while it is
 * used and closed after the lock is released.
 */
#include "Rendering/view/AdornPasses.h"

#include "glv3dcpp/HeadlessDevice.h"
#include "world/RecordingAdorn.h"

#include "world/model/DataModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Remembers the device's state while each rectangle is drawn.
struct StateAdorn : VNT::test::RecordingAdorn {
    explicit StateAdorn(V3D::RenderDevice& device) : device(device) {}
    void rect2d(const V3D::Rect2D& r, const V3D::Color4& c) override {
        // The base class fills rects, which the test uses to tell whether the 2D pass drew.
        RecordingAdorn::rect2d(r, c);
        stackDepths.push_back(device.stateStackDepth());
        depthTests.push_back(device.state().depthTest);
    }
    // Held by reference, so the device must outlive the adorn.
    V3D::RenderDevice& device;
    std::vector<int> stackDepths;
    std::vector<int> depthTests;
};

struct Metrics : VNT::Evaluator {
    std::string evaluate(const std::string&) override { return std::string(); }
};

TEST(AdornPasses, The2dPassDrawsInTheDevices2dModeOnlyWithTheOverlay) {
    testing_gl::HeadlessDevice headless;
    V3D::RenderDevice& device = headless.device;
    auto game = VNT::DataModel::create(false);
    {
        VNT::DataModel::Lock lock(game);
        // A message is drawn in the 2D pass as a filled box.
        game->setMessage("Hello");
        Metrics metrics;
        const struct {
            bool overlay;
            VNT::Evaluator* metrics;
            // True only where both the overlay and the metrics are given.
            bool drawn2d;
        } cases[] = {{true, &metrics, true}, {false, &metrics, false}, {true, nullptr, false}};
        for (const auto& c : cases) {
            const std::string name =
                std::string(c.overlay ? "overlay" : "no overlay") + (c.metrics ? "" : ", no metrics");
            StateAdorn adorn(device);
            const int depth = device.stateStackDepth();
            // Taken before the call, because the 3D pass is detected by this value changing.
            const std::string drawId = game->evaluate("drawId");
            VNT::ViewNew::renderAdornments(device, *game, adorn, c.metrics, c.overlay);
            // The 3D pass ran in every case: it counts the frame.
            EXPECT_NE(game->evaluate("drawId"), drawId) << name;
            EXPECT_EQ(!adorn.rects.empty(), c.drawn2d) << name;
            // Empty when nothing was drawn in 2D; the check on rects above covers those cases.
            for (std::size_t i = 0; i < adorn.stackDepths.size(); ++i) {
                // One level deeper than before the call: the pass draws inside a single pushed
                // state.
                EXPECT_EQ(adorn.stackDepths[i], depth + 1) << name;
                EXPECT_EQ(adorn.depthTests[i], V3D::RenderDevice::DEPTH_ALWAYS_PASS) << name;
            }
            // That pushed state has been popped again, whether or not the 2D pass ran.
            EXPECT_EQ(device.stateStackDepth(), depth) << name;
        }
    }
    VNT::DataModel::close(game, true);
}

}  // namespace
