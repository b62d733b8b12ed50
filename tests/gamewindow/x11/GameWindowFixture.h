// A top-level window holding one game window over the plate-and-brick
// place, for the game window's tests on the X display.
#pragma once

#include "gamewindow/CVantorWnd.h"

#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "world/model/DataModel.h"

#include <gtest/gtest.h>

#include <memory>

namespace VNT {

class GameWindowFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, "frame", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr));
        ASSERT_TRUE(
            game.Create(nullptr, "game", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 320, 240}, &frame, 1));
        model = DataModel::create(false);
        DataModel::Lock lock(model);
        model->loadFile(VANTOR_FIXTURES "/render/plate_brick.vntl");
    }
    void TearDown() override {
        game.DestroyWindow();
        frame.DestroyWindow();
        if (model)
            DataModel::close(model, true);
    }
    // Paints now, without running the window's timers.
    void paint() {
        win::InvalidateRect(game.m_hWnd, nullptr, win::FALSE);
        win::UpdateWindow(game.m_hWnd);
    }

    win::CWnd frame;
    CVantorWnd game;
    std::shared_ptr<DataModel> model;
};

}  // namespace VNT
