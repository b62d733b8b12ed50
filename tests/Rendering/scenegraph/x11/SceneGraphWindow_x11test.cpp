// The scene-graph back end of a game window: the plate-and-brick place
// drawn through its view, the render window following a resize, and the
// view's count of the triangles the engine drew.
#include "EngineFixture.h"

#include "Rendering/scenegraph/EngineDriver.h"
#include "Rendering/scenegraph/SceneGraphWindow.h"
#include "Rendering/scenegraph/VisualEngine.h"
#include "Rendering/core/ViewBase.h"

#include "characters/registerCharacters.h"
#include "core/content/ContentProvider.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <OgreRenderWindow.h>

#include <memory>
#include <vector>

namespace {

class SceneGraphWindowTest : public sgt::EngineTest {
protected:
    // A shown 320x240 top-level with a game window filling it.
    win::HWND openGameWindow() {
        VNT::registerCharacters();
        VNT::ContentProvider::setAssetFolder(VANTOR_CONTENT_FOLDER);
        win::HWND top = win::CreateWindowEx(0, "SceneGraphTestWindow", "", win::WS_POPUP, 0, 0, 320, 240, nullptr,
                                            nullptr, nullptr, nullptr);
        win::HWND game = win::CreateWindowEx(0, "SceneGraphTestWindow", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 320,
                                             240, top, nullptr, nullptr, nullptr);
        tops.push_back(top);
        win::ShowWindow(top, win::SW_SHOW);
        uitest::Screen::pump();
        return game;
    }
};

TEST_F(SceneGraphWindowTest, DrawsThePlaceAndFollowsTheWindowSize) {
    win::HWND game = openGameWindow();
    std::shared_ptr<VNT::DataModel> model = VNT::DataModel::create(false);
    {
        VNT::DataModel::Lock lock(model);
        model->loadFile(VANTOR_FIXTURES "/render/plate_brick.vntl");
    }
    {
        VNT::SceneGraphWindow window(game, 320, 240, sgt::logFile());
        std::unique_ptr<VNT::ViewBase> view;
        {
            VNT::DataModel::Lock lock(model);
            view = window.makeView(model);
            view->setQuality(100, 100, false, 0);
            window.render(*view);
            window.render(*view);
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgb = Ogre::readPixels(window.engine(), &w, &h);
        ASSERT_EQ(w, 320);
        ASSERT_EQ(h, 240);
        const std::uint8_t* centre = &rgb[(std::size_t(120) * 320 + 160) * 3];
        EXPECT_GT(centre[0], 100);
        EXPECT_GT(centre[0], 2 * centre[1]) << "the brick is red in the middle";
        const std::uint8_t* top_row = &rgb[(std::size_t(2) * 320 + 160) * 3];
        EXPECT_GT(top_row[2], top_row[0]) << "the sky is along the top";

        win::MoveWindow(game, 0, 0, 200, 150, win::TRUE);
        uitest::Screen::pump();
        window.resize(200, 150);
        {
            VNT::DataModel::Lock lock(model);
            window.render(*view);
        }
        EXPECT_EQ(window.engine().renderWindow->getWidth(), 200u);
        EXPECT_EQ(window.engine().renderWindow->getHeight(), 150u);
        {
            VNT::DataModel::Lock lock(model);
            view.reset();
        }
    }
    VNT::DataModel::close(model, true);
}

// The engine may be told a size before the native window has it (the
// window layer sizes that window on a connection of its own, so on a busy
// machine the engine's look at it can come first): the first frame drawn
// once the window has it is drawn at that size.
TEST_F(SceneGraphWindowTest, AFrameTakesTheSizeTheWindowGotAfterTheEngineWasTold) {
    win::HWND game = openGameWindow();
    std::shared_ptr<VNT::DataModel> model = VNT::DataModel::create(false);
    {
        VNT::SceneGraphWindow window(game, 320, 240, sgt::logFile());
        std::unique_ptr<VNT::ViewBase> view;
        {
            VNT::DataModel::Lock lock(model);
            view = window.makeView(model);
            window.render(*view);
        }
        window.resize(200, 150);
        win::MoveWindow(game, 0, 0, 200, 150, win::TRUE);
        uitest::Screen::pump();
        {
            VNT::DataModel::Lock lock(model);
            window.render(*view);
        }
        EXPECT_EQ(window.width(), 200);
        EXPECT_EQ(window.height(), 150);
        int w = 0, h = 0;
        Ogre::readPixels(window.engine(), &w, &h);
        EXPECT_EQ(w, 200);
        EXPECT_EQ(h, 150);
        {
            VNT::DataModel::Lock lock(model);
            view.reset();
        }
    }
    VNT::DataModel::close(model, true);
}

// Bricks added on the place's brick each add the same number of drawn
// triangles (a brick's box at least); the plate, brick and sky together
// draw more than a box. The count is the engine's, not the proxies'.
TEST_F(SceneGraphWindowTest, TheViewReportsTheTrianglesTheEngineDrew) {
    win::HWND game = openGameWindow();
    std::shared_ptr<VNT::DataModel> model = VNT::DataModel::create(false);
    VNT::PartInstance* brick = nullptr;
    {
        VNT::DataModel::Lock lock(model);
        model->loadFile(VANTOR_FIXTURES "/render/plate_brick.vntl");
        brick = dynamic_cast<VNT::PartInstance*>(model->getWorkspace()->findFirstChildByName("Brick"));
    }
    ASSERT_TRUE(brick);
    {
        VNT::SceneGraphWindow window(game, 320, 240, sgt::logFile());
        std::unique_ptr<VNT::ViewBase> view;
        // Bricks on the scene after each step, and the count of its frame.
        const int added[] = {0, 1, 3};
        std::vector<int> counts;
        {
            VNT::DataModel::Lock lock(model);
            view = window.makeView(model);
            view->setQuality(100, 100, false, 0);
            EXPECT_EQ(0, view->lastFrameTriangles()) << "no frame drawn yet";
            for (const int n : added) {
                for (int i = 0; i < n; ++i)
                    brick->clone()->setParent(model->getWorkspace());
                window.render(*view);
                window.render(*view);
                counts.push_back(view->lastFrameTriangles());
            }
        }
        const int perBrick = counts[1] - counts[0];
        EXPECT_GE(perBrick, 12) << "a brick draws at least its box";
        EXPECT_LE(perBrick, 4000);
        EXPECT_EQ(counts[2] - counts[0], 4 * perBrick) << counts[0] << " then " << counts[1] << " then " << counts[2];
        // The plate and the sky box come on top of the one brick.
        EXPECT_GE(counts[0], perBrick + 2 * 12);
        {
            VNT::DataModel::Lock lock(model);
            view.reset();
        }
    }
    VNT::DataModel::close(model, true);
}

}  // namespace
