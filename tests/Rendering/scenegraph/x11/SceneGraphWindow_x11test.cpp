// The scene-graph back end of a game window: the plate-and-brick place
// drawn through its view, and the render window following a resize.
#include "EngineFixture.h"

#include "Rendering/scenegraph/EngineDriver.h"
#include "Rendering/scenegraph/SceneGraphWindow.h"
#include "Rendering/scenegraph/VisualEngine.h"
#include "Rendering/core/ViewBase.h"

#include "characters/registerCharacters.h"
#include "core/content/ContentProvider.h"
#include "world/model/DataModel.h"

#include <OgreRenderWindow.h>

#include <memory>

namespace {

class SceneGraphWindowTest : public sgt::EngineTest {};

TEST_F(SceneGraphWindowTest, DrawsThePlaceAndFollowsTheWindowSize)
{
    VNT::registerCharacters();
    VNT::ContentProvider::setAssetFolder(VANTOR_CONTENT_FOLDER);
    win::HWND top = win::CreateWindowEx(0, "SceneGraphTestWindow", "", win::WS_POPUP, 0, 0, 320, 240, nullptr,
                                        nullptr, nullptr, nullptr);
    win::HWND game = win::CreateWindowEx(0, "SceneGraphTestWindow", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 320,
                                         240, top, nullptr, nullptr, nullptr);
    tops.push_back(top);
    win::ShowWindow(top, win::SW_SHOW);
    uitest::Screen::pump();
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

}  // namespace
