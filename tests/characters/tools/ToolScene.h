// A character that belongs to a player, for the tool and mouse tests.
#pragma once

#include "characters/backpack/Backpack.h"
#include "characters/CharacterScene.h"
#include "characters/StandInPlayers.h"
#include "characters/tools/Tool.h"
#include "core/reflection/SignalDescriptor.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace VNT {
namespace test {

// A new tool with a 1 x 1 x 4 handle at the point, placed under the parent
// when one is given.
inline std::shared_ptr<Tool> toolAt(const V3D::Vector3& at, Instance* parent, const char* name = "Tool") {
    auto tool = make<Tool>();
    tool->setName(name);
    brick("Handle", V3D::Vector3(1, 1, 4), at, tool.get());
    if (parent)
        tool->setParent(parent);
    return tool;
}

// The standard character of a player with a backpack, in a solo game (or,
// with the client flag, a client); the player is the local one unless told
// otherwise. The character stands at the origin facing -z.
class ToolScene : public CharacterScene {
public:
    explicit ToolScene(bool local = true, bool client = false) {
        registerStandIns();
        if (client)
            make<StandInNetworkClient>()->setParent(dataModel.get());
        players = make<StandInPlayers>();
        players->setParent(dataModel.get());
        player = make<StandInPlayer>();
        player->character = character;
        player->setParent(players.get());
        backpack = make<Backpack>();
        backpack->setParent(player.get());
        if (local) {
            players->localPlayer = player.get();
            players->localCharacter = character.get();
        }
    }
    PartInstance* rightArm() const { return static_cast<PartInstance*>(character->findFirstChildByName("Right Arm")); }
    PartInstance* leftLeg() const { return static_cast<PartInstance*>(character->findFirstChildByName("Left Leg")); }

    std::shared_ptr<StandInPlayers> players;
    std::shared_ptr<StandInPlayer> player;
    std::shared_ptr<Backpack> backpack;
};

// Records reflected signals of instances by name, in the order they fire,
// in one log. A signal with an instance argument keeps the last one; one
// with a text argument is recorded as "Name text".
class SignalLog {
public:
    SignalLog() = default;
    SignalLog(const SignalLog&) = delete;
    SignalLog& operator=(const SignalLog&) = delete;
    ~SignalLog() {
        for (const auto& c : connections)
            c.disconnect();
    }

    // A signal without arguments and the name the log records it by (the
    // name scripts know it by).
    typedef std::pair<const Reflection::TSignalDesc<>*, const char*> Named;

    void watch(Instance* source, const std::vector<Named>& signals) {
        for (const Named& signal : signals) {
            const char* name = signal.second;
            connections.push_back(signal.first->connect(source, [this, name] { fired.push_back(name); }));
        }
    }
    void watchInstance(Instance* source, const Reflection::TSignalDesc<std::shared_ptr<Instance>>& signal,
                       const char* name) {
        connections.push_back(signal.connect(source, [this, name](std::shared_ptr<Instance> value) {
            fired.push_back(name);
            argument = value;
        }));
    }
    void watchText(Instance* source, const Reflection::TSignalDesc<std::string>& signal, const char* name) {
        connections.push_back(signal.connect(
            source, [this, name](std::string text) { fired.push_back(std::string(name) + " " + text); }));
    }

    // The names fired since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(fired);
        return out;
    }
    bool anyConnected() const {
        for (const auto& c : connections)
            if (c.connected())
                return true;
        return false;
    }

    std::vector<std::string> fired;
    std::shared_ptr<Instance> argument;

private:
    std::vector<Reflection::Connection> connections;
};

// The signals of a tool; Equipped keeps its mouse.
struct ToolSignals : SignalLog {
    explicit ToolSignals(Tool* tool) {
        watchInstance(tool, Tool::equippedSignal(), "Equipped");
        watch(tool, {{&Tool::unequippedSignal(), "Unequipped"},
                     {&Tool::activatedSignal(), "Activated"},
                     {&Tool::deactivatedSignal(), "Deactivated"}});
    }
    const std::shared_ptr<Instance>& mouse() const { return argument; }
};

}  // namespace test
}  // namespace VNT
