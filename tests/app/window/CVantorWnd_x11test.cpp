/*
 * Drives a game window by painting and by sending it messages, and checks its graphics mode, when
 * its frames are presented and how its view is tied to the data model's run service. The tests
 * share the fixture's window, frame and model, and attach the model before they look at frames or
 * views. Sizes and timer ticks go through SendMessage, which returns after they are handled, so a
 * check can follow directly.
 */
#include "GameWindowFixture.h"

#include "app/window/CVantorWnd.h"

#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/x11/X11Backend.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace VNT {
namespace {

using GameWindow = GameWindowFixture;

TEST_F(GameWindow, DrawsThePlaceInOpenGLStable) {
    EXPECT_EQ(game.windowMode(), GraphicsOpenGLStable);
    EXPECT_EQ(game.fallbackCount(), 0);
    game.setDataModel(model);
    ASSERT_NE(game.view(), nullptr);
    paint();
    paint();
    uitest::Screen::pump();
    EXPECT_GE(game.framesPresented(), 1);
    win::PixelBuffer pixels;
    ASSERT_TRUE(win::x11ReadBack(frame.m_hWnd, &pixels));
    std::set<std::uint32_t> colours;
    // Every fourth pixel each way is sampled, and the mask drops the top byte so that pixels
    // differing in it alone count as one colour. More than two colours means more than a plain
    // background was drawn.
    for (int y = 0; y < pixels.height(); y += 4)
        for (int x = 0; x < pixels.width(); x += 4)
            colours.insert(pixels.pixel(x, y) & 0xffffffu);
    EXPECT_GT(colours.size(), 2u);
}

TEST_F(GameWindow, ALaterChangeOfTheGraphicsModeKeepsLaterWindowsAsTheyWere) {
    // The reader names another mode just while the window is constructed. The window still comes
    // up in OpenGL stable, because main latched the process's mode before the tests ran.
    setGraphicsModeReader([] { return int(GraphicsOpenGLExperimental); });
    CVantorWnd later;
    setGraphicsModeReader([] { return int(GraphicsOpenGLStable); });
    ASSERT_TRUE(later.Create(nullptr, "later", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 50, 50}, &frame, 2));
    EXPECT_EQ(later.windowMode(), GraphicsOpenGLStable);
    EXPECT_EQ(later.fallbackCount(), 0);
    // Too small a window is made 100 x 100.
    win::RECT client{};
    later.GetClientRect(&client);
    EXPECT_EQ(client.right - client.left, 100);
    EXPECT_EQ(client.bottom - client.top, 100);
    later.DestroyWindow();
}

TEST_F(GameWindow, ASizeOutOfRangeChangesNothing) {
    game.setDataModel(model);
    paint();
    ASSERT_FALSE(game.swapAtOnce());
    // WM_SIZE carries the width in the low 16 bits and the height in the high 16, so these are 0 x
    // 600 and 9000 x 600, one width too small and one too large.
    for (const win::LPARAM size : {win::LPARAM(0 | (600 << 16)), win::LPARAM(9000 | (600 << 16))}) {
        win::SendMessage(game.m_hWnd, win::WM_SIZE, 0, size);
        EXPECT_FALSE(game.swapAtOnce());
    }
    // A real size makes the next frame show at once.
    win::SendMessage(game.m_hWnd, win::WM_SIZE, 0, win::LPARAM(200 | (150 << 16)));
    EXPECT_TRUE(game.swapAtOnce());
}

TEST_F(GameWindow, ARunningWorldsFrameWaitsForTheNextPaintOrTheTimer) {
    FrameQualitySettings settings = CVantorWnd::qualitySettings();
    settings.delaySwapBuffer = true;
    CVantorWnd::setQualitySettings(settings);
    game.setDataModel(model);
    {
        DataModel::Lock lock(model);
        model->getRunService()->setRunState(RS_RUNNING);
    }
    paint();  // the first frame shows at once
    EXPECT_FALSE(game.framePending());
    paint();
    EXPECT_TRUE(game.framePending());
    // The timer alone presents the held frame; no further paint is needed.
    win::SendMessage(game.m_hWnd, win::WM_TIMER, 0, 0);
    EXPECT_FALSE(game.framePending());
    // A real resize: the next frame is presented at once again.
    win::SendMessage(game.m_hWnd, win::WM_SIZE, 0, win::LPARAM(300 | (200 << 16)));
    paint();
    EXPECT_FALSE(game.framePending());
    {
        DataModel::Lock lock(model);
        model->getRunService()->setRunState(RS_PAUSED);
    }
}

TEST_F(GameWindow, DetachingReleasesAFrameTheRunServiceWaitsFor) {
    game.setDataModel(model);
    RunService* run = model->getRunService();
    // No message is pumped, so the requested frame stays pending.
    run->requestFrame();
    // One request counts as one pending frame. Detaching must bring it back to 0, or the run
    // service would go on waiting for a view that is gone.
    ASSERT_EQ(run->getPendingFrames(), 1);
    game.setDataModel(nullptr);
    EXPECT_EQ(run->getPendingFrames(), 0);
    EXPECT_EQ(game.view(), nullptr);
    // With no view registered, a request waits for nobody.
    run->requestFrame();
    EXPECT_EQ(run->getPendingFrames(), 0);

    // Attaching the same data model twice does the work once.
    game.setDataModel(model);
    ViewBase* first = game.view();
    game.setDataModel(model);
    EXPECT_EQ(game.view(), first);
}

}  // namespace
}  // namespace VNT
