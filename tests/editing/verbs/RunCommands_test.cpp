// Run, stop and reset.
#include "editing/verbs/RunCommands.h"

#include "core/Name.h"
#include "core/Security.h"
#include "editing/verbs/VerbScene.h"
#include "network/players/Players.h"
#include "world/model/RunService.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace VNT;
using namespace VNT::test;

TEST(RunCommands, RunStopAndResetFollowTheRunState) {
    VerbScene scene;
    RunCommand run(scene.dataModel.get());
    StopCommand stop(scene.dataModel.get());
    ResetCommand reset(scene.dataModel.get());
    RunService* service = ServiceProvider::create<RunService>(scene.dataModel.get());
    struct Expect {
        bool run, stop, reset;
    };
    // The three flags stand for run, stop and reset in that order. Stopped allows only run,
    // running allows stop and reset, and paused allows run and reset.
    auto check = [&](Expect e) {
        EXPECT_EQ(e.run, run.isEnabled());
        EXPECT_EQ(e.stop, stop.isEnabled());
        EXPECT_EQ(e.reset, reset.isEnabled());
    };
    SCOPED_TRACE("stopped");
    check({true, false, false});
    run.doIt(&scene.state);
    EXPECT_EQ(RS_RUNNING, service->getRunState());
    check({false, true, true});
    // Stepping while running gives the reset something to clear. Without it the check for a game
    // time of zero would prove little.
    service->stepped(0.5f);
    stop.doIt(&scene.state);
    EXPECT_EQ(RS_PAUSED, service->getRunState());
    check({true, false, true});
    reset.doIt(&scene.state);
    EXPECT_EQ(RS_STOPPED, service->getRunState());
    EXPECT_EQ(0.0, service->getGameTime());
    EXPECT_FALSE(scene.state.dirty) << "run state is no edit";
    EXPECT_EQ(0u, scene.edits());
}

TEST(RunCommands, ALocalPlayerDisablesResetAndAClientRun) {
    VerbScene scene;
    RunCommand run(scene.dataModel.get());
    ResetCommand reset(scene.dataModel.get());
    RunService* service = ServiceProvider::create<RunService>(scene.dataModel.get());
    service->setRunState(RS_RUNNING);
    // The service goes through running to paused, a state in which both run and reset are allowed,
    // so each later refusal has a single cause.
    service->setRunState(RS_PAUSED);
    EXPECT_TRUE(reset.isEnabled());
    {
        // The impersonation lasts to the end of this block, so it covers making the local player
        // and none of the checks below.
        Security::Impersonator trusted(4);
        ServiceProvider::create<Network::Players>(scene.dataModel.get())->createLocalPlayer(1);
    }
    EXPECT_FALSE(reset.isEnabled());
    // A local player alone blocks reset but not run. Only the client service added next blocks run
    // as well.
    EXPECT_TRUE(run.isEnabled());
    ServiceProvider::findOrCreateService(scene.dataModel.get(), Name::declare("NetworkClient"));
    EXPECT_FALSE(run.isEnabled()) << "paused, but on a network client";
    // Unlike verbs that quietly do nothing when disabled, run throws here, and the run state must
    // still be paused afterwards.
    EXPECT_THROW(run.doIt(&scene.state), std::runtime_error);
    EXPECT_EQ(RS_PAUSED, service->getRunState());
}
