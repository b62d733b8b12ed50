/*
 * Checks that changes to the drawn world ask for a frame while a FrameRequests object lives, and
 * that they ask for none after it is gone. A counting view is added to the game's RunService, and
 * requests arrive at its invalidate(). The tests change parts, the selection and the run state,
 * then look at the count.
 */
#include "programs/vnthost/host/FrameRequests.h"

#include "core/Creatable.h"
#include "core/ServiceProvider.h"
#include "editing/Selection.h"
#include "editing/registerEditing.h"
#include "world/interfaces/IRunView.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/parts/PartInstance.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace VNT;

namespace {

// Counts the frames asked of it.
struct CountingView : IRunView {
    RunService* run = nullptr;
    int asked = 0;
    void invalidate() override { ++asked; }
    void setFrameTimeError(double) override {}
};

class Requests : public testing::Test {
protected:
    void SetUp() override {
        registerEditing();
        game = DataModel::create(false);
        lock = std::make_unique<DataModel::Lock>(game);
        view.run = game->getRunService();
        view.run->addView(&view);
        part = Creatable<Instance>::createInstance<PartInstance>();
    }
    // Undoes SetUp in reverse: the view leaves while the lock is held, and the lock is released
    // before the game is closed.
    void TearDown() override {
        view.run->removeView(&view);
        lock.reset();
        DataModel::close(game, true);
    }

    std::shared_ptr<DataModel> game;
    std::unique_ptr<DataModel::Lock> lock;
    CountingView view;
    std::shared_ptr<PartInstance> part;
};

TEST_F(Requests, WhatChangesTheDrawnWorldAsksForAFrame) {
    Selection* selection = ServiceProvider::create<Selection>(game.get());
    // The order matters, because each case starts from the state the one before it left: the part
    // is in the workspace before it is selected, and is removed last.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a part added", [&] { part->setParent(game->getWorkspace()); }},
        {"a part moved", [&] { part->setName("Moved"); }},
        {"a part selected", [&] { selection->setSelection(part.get()); }},
        {"the selection cleared", [&] { selection->clearSelection(); }},
        {"a step of the running world",
         [&] {
             view.run->setRunState(RS_RUNNING);
             game->step(1.0f / 30);
             view.run->setRunState(RS_PAUSED);
         }},
        {"a part removed", [&] { part->setParent(nullptr); }},
    };
    FrameRequests requests(*game);
    for (const auto& c : cases) {
        const int before = view.asked;
        c.change();
        EXPECT_GT(view.asked, before) << c.what;
        // The frame is drawn before the next change.
        EXPECT_EQ(1, view.run->getPendingFrames()) << c.what;
        // Settles the pending frame, so the next case must ask anew and the count of one pending
        // frame holds each time.
        view.run->viewRendered(&view);
    }
}

TEST_F(Requests, NothingIsAskedOnceTheRequestsEnd) {
    { FrameRequests requests(*game); }
    // The object died at the end of its block, so changes like those in the test above must leave
    // the count at 0.
    part->setParent(game->getWorkspace());
    ServiceProvider::create<Selection>(game.get())->setSelection(part.get());
    view.run->setRunState(RS_RUNNING);
    game->step(1.0f / 30);
    view.run->setRunState(RS_PAUSED);
    EXPECT_EQ(0, view.asked);
}

}  // namespace
