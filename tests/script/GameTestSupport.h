// A data model with its script context, held locked for the test, whose
// Workspace runs the scripts put under it as a server does.
#pragma once

#include "script/Script.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"

#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace VNT {
namespace ScriptTest {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        newContext();
        game = DataModel::create(false);
        lock = std::make_unique<DataModel::Lock>(game);
        scripts = game->ServiceProvider::create<ScriptContext>();
        workspace = game->getWorkspace();
    }
    void TearDown() override {
        lock.reset();
        DataModel::close(game, false);
    }

    std::shared_ptr<Script> newScript(const std::string& source, const std::string& name = "S") {
        auto script = Creatable<Instance>::createInstance<Script>();
        script->setName(name);
        script->setSource(source);
        return script;
    }
    void startGame() { game->getRunService()->setRunState(RS_RUNNING); }
    void beat(int n = 1) {
        for (int i = 0; i < n; ++i)
            scripts->onHeartbeat(Heartbeat{1.0f, 0.1f});
    }

    std::shared_ptr<DataModel> game;
    std::unique_ptr<DataModel::Lock> lock;
    ScriptContext* scripts = nullptr;
    Workspace* workspace = nullptr;
    Capture capture;
};

}  // namespace ScriptTest
}  // namespace VNT
