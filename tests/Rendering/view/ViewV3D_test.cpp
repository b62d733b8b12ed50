/*
 * Opens a view on a data model without a graphics device and checks that it follows changes: parts
 * gain proxies, lighting is copied when it changed, and the sky is rebuilt when needed. Changes to
 * the data model only mark things as stale; updateSky does the copying and building. A replaced
 * sky maker records each box it is asked for and can be made to fail, so the tests can count
 * attempts.
 */
#include "Rendering/view/ViewV3D.h"

#include "core/Creatable.h"
#include "core/ServiceProvider.h"
#include "world/lighting/Lighting.h"
#include "world/lighting/Sky.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using VNT::ViewNew::ViewV3D;

class View : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so game exists by the time the
    // lock is taken on it.
    View() : game(VNT::DataModel::create(false)), lock(std::make_unique<VNT::DataModel::Lock>(game)) {}
    ~View() override {
        // The view goes first, while the data model is still open and locked; the lock must then
        // be released before the model is closed.
        view.reset();
        lock.reset();
        VNT::DataModel::close(game, true);
    }
    // Separate from the constructor, so a test can fill the workspace before the view first sees
    // it.
    void open() {
        view = std::make_unique<ViewV3D>(game);
        view->setSkyMaker([this](V3D::RenderDevice*, const VNT::SkyBox& box) -> V3D::SkyRef {
            // Recorded before the possible throw, so failed attempts are counted too.
            boxes.push_back(box);
            if (failSky)
                throw std::runtime_error("no image");
            return std::make_shared<V3D::Sky>(nullptr, faces, nullptr, false, V3D::Sky::Celestial(), "");
        });
    }
    std::shared_ptr<VNT::PartInstance> addPart(VNT::Instance* parent) {
        auto part = VNT::Creatable<VNT::Instance>::createInstance<VNT::PartInstance>();
        part->setParent(parent);
        return part;
    }
    VNT::Lighting* lighting() { return VNT::ServiceProvider::create<VNT::Lighting>(game.get()); }

    std::shared_ptr<VNT::DataModel> game;
    std::unique_ptr<VNT::DataModel::Lock> lock;
    std::unique_ptr<ViewV3D> view;
    std::vector<VNT::SkyBox> boxes;
    bool failSky = false;
    // Default-constructed references: the stand-alone sky needs six faces but no images.
    const V3D::TextureRef faces[6];
};

TEST_F(View, EveryPartGetsAProxyNowAndLater) {
    auto early = addPart(game->getWorkspace());
    open();
    // This part was there before the view, so the view must have found it by looking through the
    // workspace when it was built.
    EXPECT_EQ(view->scene().chunks.size(), 1u);
    auto model = VNT::Creatable<VNT::Instance>::createInstance<VNT::ModelInstance>();
    model->setParent(game->getWorkspace());
    // The model is already in the workspace, so this part arrives as a descendant and not as a
    // direct child.
    addPart(model.get());
    addPart(game->getWorkspace());
    // The model itself gets none; the part inside it does.
    EXPECT_EQ(view->scene().chunks.size(), 3u);
}

TEST_F(View, EmptyWorkspaceHasNoProxies) {
    open();
    EXPECT_TRUE(view->scene().chunks.empty());
    EXPECT_EQ(view->getQuality(), 0.0f);
    EXPECT_EQ(view->getDetail(), 0.0f);
    view->setQuality(250, 40, false, 0);
    // 250 is cut to the upper limit of 100, while 40 is within range and kept.
    EXPECT_EQ(view->getQuality(), 100.0f);
    EXPECT_EQ(view->getDetail(), 40.0f);
}

TEST_F(View, LightingIsCopiedOncePerChange) {
    open();
    view->updateSky(nullptr);
    EXPECT_EQ(view->lightingCopies(), 1);
    view->updateSky(nullptr);
    EXPECT_EQ(view->lightingCopies(), 1);
    // Two changes between frames: one copy, and the sky is kept.
    const V3D::SkyRef sky = view->sky();
    // Without a sky here, the later comparison would hold trivially between two null references.
    ASSERT_TRUE(sky);
    lighting()->setBrightness(2.0f);
    lighting()->setBrightness(3.0f);
    // The change alone makes the copy stale; nothing is copied until the next updateSky.
    EXPECT_FALSE(view->lightingValid());
    view->updateSky(nullptr);
    view->updateSky(nullptr);
    EXPECT_EQ(view->lightingCopies(), 2);
    EXPECT_EQ(view->sky(), sky);
    // The sky maker ran once, for the first update: a brightness change does not rebuild the sky.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(view->scene().clearColor, lighting()->clearColor);
}

TEST_F(View, NoSkyUsesTheDefaultPlainSky) {
    open();
    view->updateSky(nullptr);
    // The checks below read boxes[0], so an empty list has to end the test.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].faces.empty());
    // The default sky's own box (its images, or plain where none ship).
    const VNT::SkyBox standard = VNT::buildSkyBox(nullptr);
    EXPECT_EQ(boxes[0].pattern, standard.pattern);
    EXPECT_EQ(boxes[0].plain, standard.plain);
}

TEST_F(View, ANewSkyRebuildsAndAFailureRetriesLater) {
    open();
    failSky = true;
    view->updateSky(nullptr);
    // The failure is reported; the lighting is still copied.
    EXPECT_FALSE(view->sky());
    // An exception from the sky maker does not escape updateSky, nor does it hold back the
    // lighting.
    EXPECT_TRUE(view->lightingValid());
    failSky = false;
    // A change of either kind retries.
    lighting()->setBrightness(2.0f);
    view->updateSky(nullptr);
    ASSERT_TRUE(view->sky());
    // Keeping this reference holds the first sky in memory, so the second cannot reuse its address
    // and the comparison below means something.
    const V3D::SkyRef first = view->sky();
    auto sky = VNT::Creatable<VNT::Instance>::createInstance<VNT::Sky>();
    sky->setParent(lighting());
    // The old sky is dropped as soon as the new one gets its parent, before any update.
    EXPECT_FALSE(view->sky());
    view->updateSky(nullptr);
    EXPECT_TRUE(view->sky());
    EXPECT_NE(view->sky(), first);
    // One box for the failed attempt, one for the retry and one for the new sky.
    EXPECT_EQ(boxes.size(), 3u);
}

}  // namespace
