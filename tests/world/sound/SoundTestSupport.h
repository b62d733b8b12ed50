// The sound tests run a data model whose sound system is the trace back
// end, with the shipped stock sounds as the asset folder; the messages
// printed meanwhile are kept.
#pragma once

#include "core/content/ContentProvider.h"
#include "core/ServiceProvider.h"
#include "core/settings/DebugSettings.h"
#include "core/StandardOut.h"
#include "platform/sound/Trace.h"
#include "world/model/GameSettings.h"
#include "world/sound/SoundService.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace VNT {
namespace test {

struct Messages : Listener<StandardOut, StandardOutMessage> {
    Messages() { StandardOut::singleton()->addListener(this); }
    ~Messages() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override { all.push_back(m); }
    std::vector<std::string> of(MessageType type) const {
        std::vector<std::string> texts;
        for (const auto& m : all)
            if (m.type == type)
                texts.push_back(m.message);
        return texts;
    }
    std::vector<StandardOutMessage> all;
};

class TracedSound : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VANTOR_SOUND_TRACE", "1", 1);
        FMOD::Trace::reset();
        ContentProvider::setAssetFolder(std::string(VANTOR_FIXTURES) + "/../../content");
        GameSettings::singleton()->soundEnabled = true;
        DebugSettings::singleton()->setSoundWarnings(false);
    }
    void TearDown() override {
        game.reset();
        GameSettings::singleton()->soundEnabled = true;
        unsetenv("VANTOR_SOUND_TRACE");
    }

    // A new data model; its sound service starts with it.
    Soundscape::SoundService* open() {
        game.reset();
        game.reset(new OpenDataModel);
        return service();
    }
    Soundscape::SoundService* service() const { return ServiceProvider::find<Soundscape::SoundService>(game->get()); }

    Messages messages;
    std::unique_ptr<OpenDataModel> game;
};

}  // namespace test
}  // namespace VNT
